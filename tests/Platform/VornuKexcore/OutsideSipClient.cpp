#include "OutsideSipClient.h"

#include "KamailioServer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

OutsideSipClient::OutsideSipClient() = default;

OutsideSipClient::~OutsideSipClient() { stop(); }

bool OutsideSipClient::isInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("baresip")).isEmpty(); }

bool OutsideSipClient::start(const QString& user, const QString& password, const QString& contactAddress, int port) {
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no folder for the client's configuration");
        return false;
    }
    // Its own port beside the server's, on loopback (the only network of the test's
    // namespace, which it takes only when named); sound through the bridge, since the sine source
    // runs only at 48 kHz and ends the call by itself otherwise.
    QByteArray modules;
    QString media;
    if (m_options.ice) {
        modules += "module ice.so\n";
        media += QStringLiteral(";medianat=ice");
    }
    if (!m_options.mediaPorts.isEmpty()) {
        modules += "rtp_ports " + m_options.mediaPorts.toUtf8() + "\n";
    }
    if (!m_options.mediaEncryption.isEmpty()) {
        modules += "module srtp.so\n";
        media += QStringLiteral(";mediaenc=") + m_options.mediaEncryption;
    }
    const QByteArray config = "poll_method epoll\n"
                              "sip_listen 127.0.0.1:" +
                              QByteArray::number(port) +
                              "\n"
                              "audio_player aubridge,x\n"
                              "audio_source aubridge,x\n"
                              "audio_alert aubridge,x\n"
                              "module_path /usr/lib/baresip/modules\n"
                              "module stdio.so\n"
                              "module g711.so\n"
                              "module aubridge.so\n"
                              "module_app account.so\n" +
                              modules +
                              "module_app contact.so\n"
                              "module_app menu.so\n";
    const QByteArray account = QStringLiteral("<sip:%1@localhost;transport=tcp>;auth_pass=%2;"
                                              "outbound=\"sip:127.0.0.1:%3;transport=tcp\";regint=600%4\n")
                                   .arg(user, password)
                                   .arg(KamailioServer::Port)
                                   .arg(media)
                                   .toUtf8();
    const QByteArray contacts = QStringLiteral("\"Far end\" <sip:%1>\n").arg(contactAddress).toUtf8();
    if (!writeFile(m_folder.filePath(QStringLiteral("config")), config) ||
        !writeFile(m_folder.filePath(QStringLiteral("accounts")), account) ||
        !writeFile(m_folder.filePath(QStringLiteral("contacts")), contacts)) {
        m_error = QStringLiteral("the client's configuration cannot be written");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-4"), QStringLiteral("-n"), QStringLiteral("127.0.0.1"), QStringLiteral("-f"),
                          m_folder.path()};
    if (m_options.sipTrace) {
        arguments << QStringLiteral("-s");
    }
    m_process->start(QStringLiteral("baresip"), arguments);
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("baresip does not start: ") + m_process->errorString();
        return false;
    }
    // "reg: sip:carol@localhost: 200 OK" or, in other versions, "... {0/TCP/v4} 200 OK".
    if (!TestSupport::runUntil([this] { return output().contains(QStringLiteral("200 OK")); }, 15000)) {
        m_error = QStringLiteral("baresip did not register: ") + output();
        return false;
    }
    return true;
}

void OutsideSipClient::stop() {
    if (!m_process || m_process->state() == QProcess::NotRunning) {
        return;
    }
    command(QStringLiteral("/quit"));
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

void OutsideSipClient::command(const QString& line) {
    if (m_process && m_process->state() == QProcess::Running) {
        m_process->write((line + QLatin1Char('\n')).toUtf8());
    }
}

QString OutsideSipClient::output() {
    if (m_process) {
        m_output += QString::fromUtf8(m_process->readAll());
    }
    return m_output;
}
