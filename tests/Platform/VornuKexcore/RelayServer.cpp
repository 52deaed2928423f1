#include "RelayServer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString relayProgram() { return QStandardPaths::findExecutable(QStringLiteral("turnserver")); }

// How long the relay may take to start on a machine with every core busy.
constexpr int RelayPatienceMilliseconds = 30000;

bool acceptsOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

RelayServer::RelayServer() = default;

RelayServer::~RelayServer() { stop(); }

bool RelayServer::isInstalled() { return !relayProgram().isEmpty(); }

bool RelayServer::start(const QString& user, const QString& password, const QString& relayAddress) {
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no folder for the relay's configuration");
        return false;
    }
    // Long-term credentials (RFC 5389) in the realm the test names; peers on loopback
    // are allowed, since every address of the test's namespace is one. The relay
    // reports each session's use as it goes.
    const QStringList lines = {
        QStringLiteral("listening-ip=") + Address,
        QStringLiteral("listening-port=") + QString::number(Port),
        QStringLiteral("relay-ip=") + relayAddress,
        QStringLiteral("min-port=") + RelayPorts.section(QLatin1Char('-'), 0, 0),
        QStringLiteral("max-port=") + RelayPorts.section(QLatin1Char('-'), 1, 1),
        QStringLiteral("lt-cred-mech"),
        QStringLiteral("user=%1:%2").arg(user, password),
        QStringLiteral("realm=localhost"),
        QStringLiteral("no-tls"),
        QStringLiteral("no-dtls"),
        QStringLiteral("no-cli"),
        QStringLiteral("allow-loopback-peers"),
        QStringLiteral("log-file=stdout"),
        QStringLiteral("simple-log"),
        QStringLiteral("verbose"),
        QStringLiteral("pidfile=") + m_folder.filePath(QStringLiteral("turn.pid")),
        QStringLiteral("userdb=") + m_folder.filePath(QStringLiteral("turndb")),
    };
    const QString configuration = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QFile file(m_folder.filePath(QStringLiteral("turnserver.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration.toUtf8()) < 0) {
        m_error = QStringLiteral("the relay's configuration cannot be written");
        return false;
    }
    file.close();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(relayProgram(), {QStringLiteral("-c"), file.fileName()});
    if (!m_process->waitForStarted(RelayPatienceMilliseconds)) {
        m_error = QStringLiteral("turnserver does not start: ") + m_process->errorString();
        return false;
    }
    const bool listening = TestSupport::runUntil(
        [this] {
            return m_process->state() == QProcess::NotRunning ||
                   (acceptsOn(Port) && output().contains(QStringLiteral("UDP listener opened")));
        },
        RelayPatienceMilliseconds);
    if (!listening || m_process->state() == QProcess::NotRunning) {
        m_error = QStringLiteral("turnserver did not start listening: ") + output();
        stop();
        return false;
    }
    return true;
}

void RelayServer::stop() {
    if (!m_process || m_process->state() == QProcess::NotRunning) {
        return;
    }
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(RelayPatienceMilliseconds);
    }
}

QString RelayServer::output() {
    if (m_process) {
        m_output += QString::fromUtf8(m_process->readAll());
    }
    return m_output;
}

RelayServer::Usage RelayServer::usage() {
    // "session 001000000000000001: peer usage: realm=<localhost>, username=<alice>,
    // rp=12, rb=2064, sp=11, sb=1892": the packets the relay received from the session's
    // peers and sent to them, counted from the session's start.
    static const QRegularExpression report(
        QStringLiteral(R"(session (\d+): peer usage: .*\brp=(\d+), rb=\d+, sp=(\d+))"));
    QHash<QString, Usage> sessions;
    auto matches = report.globalMatch(output());
    while (matches.hasNext()) {
        const auto match = matches.next();
        sessions[match.captured(1)] = {match.captured(3).toLongLong(), match.captured(2).toLongLong()};
    }
    Usage total;
    for (const Usage& session : sessions) {
        total.toPeers += session.toPeers;
        total.fromPeers += session.fromPeers;
    }
    return total;
}
