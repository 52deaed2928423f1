// The built programs, run as the desktop runs them, against a loopback HTTPS portal.

#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Launch/VQX3SingleInstance.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

// The build's folder of programs (written by the build).
extern const char lorimelProgramsPath[];

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

const QString Programs = QString::fromUtf8(lorimelProgramsPath);

struct Received {
    QByteArray method;
    QByteArray target;
    QByteArray contentType;
    QByteArray body;
};

// An HTTPS server on 127.0.0.1 with a certificate made for this run; it answers
// every request with the status it is given and records what came.
class LoopbackPortal {
public:
    explicit LoopbackPortal(const QString& folder) {
        const QString key = folder + QStringLiteral("/key.pem");
        m_certificatePath = folder + QStringLiteral("/cert.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", m_certificatePath,
                       "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        openssl.waitForFinished(60000);
        QFile keyFile(key);
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate::fromPath(m_certificatePath).value(0));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            while (auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString certificatePath() const { return m_certificatePath; }
    quint16 port() const { return m_server.serverPort(); }
    const QList<Received>& requests() const { return m_requests; }

private:
    void read(QSslSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Received request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                length = value.toLongLong();
            } else if (name == "content-type") {
                request.contentType = value;
            }
        }
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        m_requests.append(request);
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QString m_certificatePath;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QList<Received> m_requests;
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        home = TestSupport::homeDirectory();
        QDir().mkpath(home + QStringLiteral("/run"));
        portal = std::make_unique<LoopbackPortal>(home);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), home + QStringLiteral("/system/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/system/etc"));
        // The portal's certificate is trusted by the started programs only, for this run.
        environment.insert(QStringLiteral("SSL_CERT_FILE"), portal->certificatePath());
        environment.remove(QStringLiteral("LORIMEL_RESOURCES_DIR"));
    }
    void TearDown() override {
        for (auto& process : processes) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    QProcess* start(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(Programs + QLatin1Char('/') + program, arguments);
        process->waitForStarted();
        processes.push_back(std::move(process));
        return processes.back().get();
    }
    // What the application publishes (the same class that the application compiles).
    void publish() {
        VQX3PublishedConfiguration configuration;
        configuration.setAppName(QStringLiteral("Vornu Lorimel 1.0.0"));
        configuration.setAppVersion(QStringLiteral("1.0.0.1"));
        configuration.setSIPDomain(QStringLiteral("sip.example.com"));
        configuration.setLogDirectory(home + QStringLiteral("/logs"));
        configuration.setExecutablePath(Programs + QStringLiteral("/LorimelApp"));
        configuration.setVideoCapable(true);
        configuration.setRazuruCapable(false);
        configuration.setSIPReady(true);
        configuration.setRazuRuOnly(false);
        configuration.setPortalHost(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(configuration.saveToFile());
    }
    QString logText() const {
        QFile file(home + QStringLiteral("/logs/LorimelInstallManager.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool isHandler() const {
        QFile file(home + QStringLiteral("/.config/mimeapps.list"));
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().contains("x-scheme-handler/vornuim=com.vornu.lorimel.installmanager.desktop");
    }

    QString home;
    std::unique_ptr<LoopbackPortal> portal;
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(ProgramTest, ALinkGivenToASecondStartIsPostedByTheRunningInstance) {
    publish();
    QProcess* first = start(QStringLiteral("LorimelInstallManager"), {"dont-add-to-login-items"});
    ASSERT_TRUE(TestSupport::runUntil([this] { return isHandler(); }, 10000));
    ASSERT_TRUE(TestSupport::runUntil(
        [this] { return QFileInfo::exists(home + QStringLiteral("/run/com.vornu.lorimel.installmanager.urls")); }));

    const QString address =
        QStringLiteral("https://127.0.0.1:%1/portal/join?x=1&session_id=SESSION42&y=2").arg(portal->port());
    QProcess* second =
        start(QStringLiteral("LorimelInstallManager"),
              {QStringLiteral("vornuim://join?portalURI=") + QString::fromLatin1(QUrl::toPercentEncoding(address))});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(TestSupport::runUntil([this] { return !portal->requests().isEmpty(); }, 15000))
        << logText().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    const Received request = portal->requests().at(0);
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.target, QByteArray("/portal/join?x=1&session_id=SESSION42&y=2"));
    EXPECT_EQ(request.contentType, QByteArray("application/x-www-form-urlencoded"));
    QUrlQuery form(QString::fromUtf8(request.body));
    EXPECT_EQ(form.queryItems().size(), 3);
    EXPECT_EQ(form.queryItemValue("command"), QStringLiteral("set_data"));
    EXPECT_EQ(form.queryItemValue("session_id"), QStringLiteral("SESSION42"));
    const QJsonObject info = QJsonDocument::fromJson(form.queryItemValue("data", QUrl::FullyDecoded).toUtf8()).object();
    EXPECT_EQ(info, QJsonDocument::fromJson(R"({"appName":"Vornu Lorimel 1.0.0","appVersion":"1.0.0.1",
        "isRazuRuOnly":false,"razuruCapable":0,"videoCapable":1,"SIPready":1,"SIPDomain":"sip.example.com"})")
                        .object());

    ASSERT_TRUE(TestSupport::runUntil([this] { return logText().contains(QLatin1String("successfully sent")); }));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QLatin1String("has been successfully sent with HTTP status code: 200")));
    EXPECT_FALSE(log.contains(QLatin1String("SESSION42")));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.config/autostart")));
    // The log is the user's alone; the list of handlers is read by other programs.
    EXPECT_EQ(modeOf(home + QStringLiteral("/logs/LorimelInstallManager.log")), 0600u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/.config/mimeapps.list")), 0644u);

    // A link longer than a connection may carry is handed over as its notice: the
    // running instance refuses it with its exact length, and the later start still ends
    // (it was taken) rather than becoming an instance of its own.
    const QString longLink = QStringLiteral("vornuim://join?portalURI=") + QString(130000, QLatin1Char('a'));
    // Two of them are more than a socket's buffer holds at once.
    QProcess* third = start(QStringLiteral("LorimelInstallManager"), {longLink, longLink + QLatin1Char('b')});
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_EQ(third->exitCode(), 0);
    for (qsizetype length : {longLink.size(), longLink.size() + 1}) {
        const QString refusal = QStringLiteral("Refused a link of %1 bytes").arg(length);
        ASSERT_TRUE(TestSupport::runUntil([&] { return logText().contains(refusal); }, 10000))
            << logText().toStdString();
    }
    EXPECT_EQ(logText().count(QLatin1String("Refused a link")), 2);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramTest, ALinkToAPlainHttpPortalIsRefused) {
    publish();
    const QString address = QStringLiteral("http://127.0.0.1:%1/p?session_id=S9").arg(portal->port());
    start(QStringLiteral("LorimelInstallManager"),
          {"dont-add-to-login-items", QStringLiteral("vornuim://join?portalURI=") + address});
    ASSERT_TRUE(TestSupport::runUntil([this] { return logText().contains(QLatin1String("Request refused")); }, 10000))
        << logText().toStdString();
    TestSupport::processEvents();
    EXPECT_TRUE(portal->requests().isEmpty());
}

TEST_F(ProgramTest, ALinkToAPortalOtherThanTheConfiguredOneIsRefused) {
    publish();
    // The same server under another name than the configured portal's.
    const QString address = QStringLiteral("https://localhost:%1/p?session_id=S10").arg(portal->port());
    start(QStringLiteral("LorimelInstallManager"),
          {"dont-add-to-login-items", QStringLiteral("vornuim://join?portalURI=") + address});
    ASSERT_TRUE(TestSupport::runUntil(
        [this] { return logText().contains(QLatin1String("is not the configured meeting portal")); }, 10000))
        << logText().toStdString();
    TestSupport::processEvents();
    EXPECT_TRUE(portal->requests().isEmpty());
}

// Asked for its usage or version it answers and ends at once, changing nothing: no login
// item, no link handler, no instance left running; an unknown option is refused.
TEST_F(ProgramTest, HelpAndVersionAnswerAndEndWithoutChangingAnything) {
    const struct {
        QStringList arguments;
        int status;
        const char* says;
    } cases[] = {{{"--help"}, 0, "Usage: LorimelInstallManager"},
                 {{"-h"}, 0, "dont-add-to-login-items"},
                 {{"--version"}, 0, "1.0"},
                 {{"--frobnicate"}, 2, ""}};
    for (const auto& c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(Programs + QStringLiteral("/LorimelInstallManager"), c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000)) << c.arguments.join(' ').toStdString() << " stays running";
        EXPECT_EQ(process.exitCode(), c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).contains(QString::fromLatin1(c.says)))
            << c.arguments.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.config/autostart"))) << "no login item written";
    EXPECT_FALSE(isHandler());
}

TEST_F(ProgramTest, TheProgramPutsItselfIntoTheLoginItemsOnce) {
    const QString entry = home + QStringLiteral("/.config/autostart/com.vornu.lorimel.installmanager.desktop");
    QProcess* first = start(QStringLiteral("LorimelInstallManager"), {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return QFileInfo::exists(entry); }, 10000));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(("Exec=" + Programs + "/LorimelInstallManager").toUtf8()));
    EXPECT_EQ(modeOf(entry), 0644u); // the desktop reads it
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(5000));

    start(QStringLiteral("LorimelInstallManager"), {});
    ASSERT_TRUE(TestSupport::runUntil([this] { return isHandler(); }, 10000));
    TestSupport::runUntil([] { return false; }, 300);
    EXPECT_EQ(QDir(home + QStringLiteral("/.config/autostart")).entryList(QDir::Files).size(), 1);
}

TEST_F(ProgramTest, ASecondStartOfTheApplicationHandsItsLinkToTheRunningOneAndEnds) {
    // This process is the running application: it holds the lock and takes links
    // through the program's URL receiver, as the application does.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
    QList<QUrl> received;
    const auto handler = VQX3ProtocolHandler::sharedInstance();
    handler->setEventBlock([&](const QUrl& url, const QDateTime&) { received.append(url); });
    handler->start();
    {
        VQX3SingleInstance running(QStringLiteral("com.vornu.lorimel"));
        ASSERT_EQ(running.claim({}), VQX3SingleInstance::Outcome::First);
        ASSERT_TRUE(running.receive({}));

        QProcess* second = start(QStringLiteral("LorimelApp"), {QStringLiteral("tel:1002")});
        ASSERT_TRUE(TestSupport::runUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received, QList<QUrl>{QUrl(QStringLiteral("tel:1002"))});

        // Without a link a second start ends as well, and hands nothing.
        QProcess* third = start(QStringLiteral("LorimelApp"), {});
        ASSERT_TRUE(TestSupport::runUntil([&] { return third->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(third->exitCode(), 0);
        EXPECT_EQ(received.size(), 1);
    }
    // Once the running one is gone, the lock is free again.
    VQX3SingleInstance next(QStringLiteral("com.vornu.lorimel"));
    EXPECT_EQ(next.claim({}), VQX3SingleInstance::Outcome::First);
    handler->setEventBlock({});
    handler->pause();
    if (runtime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
}
