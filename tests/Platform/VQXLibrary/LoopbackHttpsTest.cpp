// A settings file served by a loopback HTTPS server configures a client; the server's
// certificate is trusted only through the explicit CA setting.

#include "ScriptedClientDelegate.h"
#include "support/SecretStoreTesting.h"
#include "support/TestSupport.h"

#include "Platform/Desktop/SecretStore.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLDnsServiceDiscoverer.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLGimloAccountDiscoverer.h"
#include "Platform/VQXLibrary/VQXLUserData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool openssl(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers every request with the settings file, or 401 without the expected credentials.
class SettingsServer {
public:
    SettingsServer(const QSslCertificate& certificate, const QSslKey& key, QByteArray body, QByteArray authorization)
        : m_body(std::move(body)), m_authorization(std::move(authorization)) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    int requests = 0;

private:
    void answer(QSslSocket* socket) {
        m_buffers[socket] += socket->readAll();
        const QByteArray& request = m_buffers[socket];
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        ++requests;
        const bool authorized = request.contains("Authorization: Basic " + m_authorization);
        const QByteArray body = authorized ? m_body : QByteArray();
        QByteArray response = authorized
                                  ? "HTTP/1.1 200 OK\r\n"
                                  : "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"settings\"\r\n";
        response += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_buffers.remove(socket);
        socket->write(response);
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QByteArray m_body;
    QByteArray m_authorization;
    QHash<QSslSocket*, QByteArray> m_buffers;
};

class LoopbackHttpsTest : public testing::Test {
protected:
    void SetUp() override {
        SecretStore::setApplicationScope(QStringLiteral("LorimelTest-%1").arg(QCoreApplication::applicationPid()));
        const QString dir = folder.path();
        ASSERT_TRUE(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                             "-days", "2", "-subj", "/CN=Lorimel Test CA"},
                            dir));
        ASSERT_TRUE(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                             "-subj", "/CN=localhost"},
                            dir));
        QFile extensions(folder.filePath(QStringLiteral("san.ext")));
        ASSERT_TRUE(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        extensions.close();
        ASSERT_TRUE(openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                             "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.ext"},
                            dir));
        ca = QSslCertificate(readFile(folder.filePath(QStringLiteral("ca.pem"))));
        const QSslCertificate certificate(readFile(folder.filePath(QStringLiteral("server.pem"))));
        const QSslKey key(readFile(folder.filePath(QStringLiteral("server.key"))), QSsl::Rsa);
        const QByteArray settings = R"({"lorimelSettings": 1, "sections": {
            "sipConfiguration": {"sipUsername": "7001", "sipDomain": "corp.example"},
            "voiceMailConfiguration": {"pstnVoicemailNumber": {"value": "+15550199", "locked": true}}}})";
        server = std::make_unique<SettingsServer>(certificate, key, settings, QByteArray("gwen:gwen-pw").toBase64());
        ASSERT_TRUE(server->listen());
        delegate = std::make_shared<ScriptedClientDelegate>();
        client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        client->setDelegate(delegate);
        client->configurationProcessManager()->setConfigurationMethod(
            VQXLConfigurationProcessManager::MethodWebAddress);
        address = QStringLiteral("https://localhost:%1/settings.json").arg(server->port());
    }
    void TearDown() override {
        VQXLConfigurationRetriever::setAdditionalCaCertificates({});
        for (const QString& service : VQXLCredentialServiceNames::all()) {
            SecretStoreTesting::removeAll(service);
        }
    }

    QTemporaryDir folder;
    QSslCertificate ca;
    std::unique_ptr<SettingsServer> server;
    std::shared_ptr<ScriptedClientDelegate> delegate;
    std::shared_ptr<VQXLClient> client;
    QString address;
};

TEST_F(LoopbackHttpsTest, SettingsFileOverHttpsConfiguresTheClient) {
    VQXLConfigurationRetriever::setAdditionalCaCertificates({ca});
    delegate->webAddresses = {{0, address}};
    delegate->credentials = {{0, QStringLiteral("gwen"), QStringLiteral("gwen-pw")}};
    client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->signedIn; }, 15000))
        << delegate->events.join(QLatin1Char(' ')).toStdString();
    const auto data = client->configurationManager()->configurationData();
    EXPECT_EQ(data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")), QStringLiteral("7001"));
    EXPECT_TRUE(data->itemForKeyPath(QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"))->locked());
    EXPECT_TRUE(delegate->saw(QStringLiteral("credential:VornuAutoConfig")));
    EXPECT_EQ(server->requests, 2);
}

TEST_F(LoopbackHttpsTest, UntrustedCertificateIsAProcessErrorNotASignIn) {
    delegate->webAddresses = {{0, address}};
    client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !delegate->processErrors.isEmpty(); }, 15000));
    // An untrusted server, not one that could not be reached.
    EXPECT_EQ(delegate->processErrors.first().domain(), KXErrorDomain);
    EXPECT_EQ(delegate->processErrors.first().code(), KXErrorServerUntrusted);
    EXPECT_FALSE(delegate->signedIn);
    EXPECT_EQ(server->requests, 0);
    EXPECT_NE(client->state(), VQXLClientState::SignedIn);
}

// OpenSSL looks the system's roots up when a handshake needs one only while a TLS
// configuration's authorities are left as the default's: setting or adding any list,
// even an empty one, turns that off. The extra certificates are checked apart.
TEST_F(LoopbackHttpsTest, RequestsLeaveTheDefaultAuthoritiesAndReachAServerOfAnExtraAuthority) {
    VQXLConfigurationRetriever::setAdditionalCaCertificates({ca});
    auto keepsDefaultAuthorities = [](const QObject& owner) -> testing::AssertionResult {
        const auto replies = owner.findChildren<QNetworkReply*>();
        if (replies.size() != 1) {
            return testing::AssertionFailure() << replies.size() << " replies";
        }
        const QSslConfiguration tls = replies.first()->request().sslConfiguration();
        QSslConfiguration expected = QSslConfiguration::defaultConfiguration();
        expected.setPeerVerifyMode(tls.peerVerifyMode());
        if (tls != expected) {
            return testing::AssertionFailure() << tls.caCertificates().size() << " authorities set";
        }
        return testing::AssertionSuccess();
    };
    std::optional<VQXLConfigurationRetriever::Result> fetched;
    VQXLConfigurationRetriever retriever;
    retriever.fetch(QUrl(address), QString(), QString(), [&](const auto& result) { fetched = result; });
    EXPECT_TRUE(keepsDefaultAuthorities(retriever)) << "settings";
    VQXLGimloAccountDiscoverer gimlo;
    gimlo.discoverConferencePortalURIWithEmailAddress(QStringLiteral("gwen@corp.invalid"), address,
                                                      [](const QUrl&, std::optional<Error>) {});
    EXPECT_TRUE(keepsDefaultAuthorities(gimlo)) << "meeting account discovery";
    VQXLDnsServiceDiscoverer discoverer;
    discoverer.discover(QStringLiteral("gwen@corp.invalid"), [](const auto&, std::optional<Error>) {});
    EXPECT_TRUE(keepsDefaultAuthorities(discoverer)) << "settings discovery";

    // The server, whose authority is only an extra certificate, answers: it asks for credentials.
    ASSERT_TRUE(TestSupport::runUntil([&] { return fetched.has_value(); }, 15000));
    EXPECT_EQ(fetched->outcome, VQXLConfigurationRetriever::OutcomeAuthenticationRequired)
        << fetched->error.localizedDescription().toStdString();
}

// Over plain http a settings address may be read, but credentials are never sent: a
// fetch with them fails before anything reaches the server.
TEST(LoopbackHttpTest, CredentialsAreNeverSentOverPlainHttp) {
    QTcpServer server;
    QList<QByteArray> requests;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&requests, socket] {
                requests.append(socket->readAll());
                socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"settings\"\r\n"
                              "Connection: close\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/settings.json").arg(server.serverPort()));
    VQXLConfigurationRetriever retriever;
    std::optional<VQXLConfigurationRetriever::Result> fetched;
    retriever.fetch(address, QString(), QString(), [&](const auto& result) { fetched = result; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return fetched.has_value(); }, 15000));
    EXPECT_EQ(fetched->outcome, VQXLConfigurationRetriever::OutcomeAuthenticationRequired);
    ASSERT_EQ(requests.size(), 1);

    for (const auto& [account, password] : {std::pair{"gwen", "gwen-pw"}, std::pair{"", "token"}}) {
        fetched.reset();
        retriever.fetch(address, QString::fromLatin1(account), QString::fromLatin1(password),
                        [&](const auto& result) { fetched = result; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return fetched.has_value(); }, 15000)) << account;
        EXPECT_EQ(fetched->outcome, VQXLConfigurationRetriever::OutcomeFailed) << account;
        EXPECT_EQ(fetched->error.domain(), VQXLConfigurationRetrieverErrorDomain);
        EXPECT_EQ(fetched->error.code(), VQXLConfigurationRetrieverErrorInvalidAddress);
    }
    TestSupport::processEvents();
    EXPECT_EQ(requests.size(), 1) << "nothing more reached the server";
    for (const QByteArray& request : requests) {
        EXPECT_FALSE(request.contains("Authorization")) << request.constData();
    }
}

} // namespace
