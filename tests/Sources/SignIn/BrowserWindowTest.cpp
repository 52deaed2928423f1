#include "Platform/Simulation/Provisioning/SimulatedIdentityProvider.h"
#include "Platform/VQXLibrary/VQXLAuthenticationChallenge.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLOAuthAuthenticationManager.h"
#include "Sources/SignIn/VQX3BrowserWindowController.h"
#include "Sources/Toolkit/VQX3WebView.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The sign-in browser against a web sign-in page on loopback HTTPS, with a certificate
// made for this run and named as the deployment's own.
class BrowserWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The browser's sandbox cannot run as root, and these machines have no GPU.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        }
    }
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const QString key = folder.filePath(QStringLiteral("idp-key.pem"));
        const QString certificate = folder.filePath(QStringLiteral("idp-cert.pem"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                    {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                     QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                     key, QStringLiteral("-out"), certificate, QStringLiteral("-days"),
                                     QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                     QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")}),
                  0);
        QFile certificateFile(certificate);
        QFile keyFile(key);
        ASSERT_TRUE(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate cert(certificateFile.readAll(), QSsl::Pem);
        identityProvider = std::make_unique<SimulatedIdentityProvider>(cert, QSslKey(keyFile.readAll(), QSsl::Rsa));
        identityProvider->addUser(QStringLiteral("dana"), QStringLiteral("dana-pw"));
        ASSERT_TRUE(identityProvider->start());
        VQXLConfigurationRetriever::setAdditionalCaCertificates({cert});
        client = std::make_shared<VQXLClient>(nullptr);
    }
    void TearDown() override {
        if (window) {
            window->close();
        }
        TestSupport::processEvents();
        VQXLConfigurationRetriever::setAdditionalCaCertificates({});
    }
    std::shared_ptr<VQXLChallenge> oAuthChallenge(const QUrl& location) {
        VQXLAuthenticationChallenge server;
        server.setAuthTokenSupported(true);
        server.setLocation(location);
        return std::make_shared<VQXLChallenge>(
            client->credentialMediator()->credentialCacheForService(QStringLiteral("VornuOAuthService")), server,
            QVariantMap());
    }
    void open(const QUrl& location) {
        window = new VQX3BrowserWindowController(oAuthChallenge(location), QUrl(), true,
                                                 [this](int code, const QString&, const QString& result) {
                                                     answers.append({code, result});
                                                 });
        window->show();
    }
    QString runJavaScript(const QString& script) {
        QString value;
        bool done = false;
        window->webView()->runJavaScript(script, [&](const QVariant& result) {
            value = result.toString();
            done = true;
        });
        TestSupport::runUntil([&] { return done || !window; }, 10000);
        return value;
    }
    bool pageShowsForm() {
        return TestSupport::runUntil(
            [&] {
                return window && runJavaScript(QStringLiteral("document.getElementById('login') ? 'yes' : 'no'")) ==
                                     QLatin1String("yes");
            },
            20000);
    }
    void signIn(const QString& user, const QString& password) {
        runJavaScript(QStringLiteral("document.getElementById('user').value = '%1';"
                                     "document.getElementById('password').value = '%2';"
                                     "document.getElementById('login').submit(); 'sent'")
                          .arg(user, password));
    }
    void shoot(const QString& name) {
        const QString folderName = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR");
        if (!folderName.isEmpty() && window) {
            QDir().mkpath(folderName);
            window->grab().save(folderName + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }

    QTemporaryDir folder;
    std::unique_ptr<SimulatedIdentityProvider> identityProvider;
    std::shared_ptr<VQXLClient> client;
    QPointer<VQX3BrowserWindowController> window;
    QList<QPair<int, QString>> answers;
};

} // namespace

TEST_F(BrowserWindowTest, TheCodeOfTheExactRedirectIsTakenAndItsNavigationNeverLoads) {
    open(identityProvider->authorizeUrl());
    ASSERT_TRUE(pageShowsForm());
    shoot(QStringLiteral("browser-login"));
    signIn(QStringLiteral("dana"), QStringLiteral("wrong"));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return runJavaScript(QStringLiteral("document.getElementById('error') ? 'yes' : 'no'")) == "yes"; },
        10000));
    EXPECT_TRUE(answers.isEmpty());
    signIn(QStringLiteral("dana"), QStringLiteral("dana-pw"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !answers.isEmpty(); }, 15000));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().first, 0);
    EXPECT_EQ(answers.first().second, identityProvider->lastResult());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window; }));
    TestSupport::processEvents();
    EXPECT_FALSE(identityProvider->redirectWasLoaded()) << "the result's navigation is cancelled";
    EXPECT_EQ(answers.size(), 1) << "closing after the result answers nothing more";
}

TEST_F(BrowserWindowTest, AnImplicitGrantTokenInTheFragmentAndClosingWithoutAResult) {
    open(identityProvider->authorizeUrl(true));
    ASSERT_TRUE(pageShowsForm());
    signIn(QStringLiteral("dana"), QStringLiteral("dana-pw"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !answers.isEmpty(); }, 15000));
    EXPECT_EQ(answers.first(), qMakePair(0, identityProvider->lastResult()));

    answers.clear();
    open(identityProvider->authorizeUrl());
    ASSERT_TRUE(pageShowsForm());
    window->close();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first(), qMakePair(3, QString()));
}

TEST(BrowserWindowRulesTest, RedirectsMatchExactlyAndTheErrorPageIsEscaped) {
    const QUrl page(QStringLiteral("https://idp.example:8443/oauth/authorize?client_id=x"));
    const QUrl location = VQX3BrowserWindowController::locationUri(page);
    EXPECT_EQ(location, QUrl(QStringLiteral("https://idp.example:8443/oauth/")));
    const struct {
        const char* url;
        const char* result;
    } cases[] = {
        {"https://idp.example:8443/oauth/?code=abc", "abc"},
        {"https://idp.example:8443/oauth/#access_token=t0k", "t0k"},
        {"https://idp.example:8443/oauth/?code=abc&error=denied", ""},
        {"https://idp.example:8443/oauth/extra?code=abc", ""},
        {"https://idp.example:8444/oauth/?code=abc", ""},
        {"http://idp.example:8443/oauth/?code=abc", ""},
        {"https://idp.example.evil:8443/oauth/?code=abc", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQXLOAuthAuthenticationManager::parseAuthenticationRedirectRequest(QUrl(QString::fromLatin1(c.url)),
                                                                                     location),
                  QString::fromLatin1(c.result))
            << c.url;
    }
    const QString html = VQX3BrowserWindowController::errorPageHtml(
        QStringLiteral("Can't Open the Page"), QStringLiteral("<script>alert(1)</script> at evil&host"));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; at evil&amp;host")));
    EXPECT_TRUE(html.contains(QStringLiteral("Can&#x27;t Open the Page")) ||
                html.contains(QStringLiteral("Can't Open the Page")));
    EXPECT_EQ(VQX3BrowserWindowController::localizedTitleForLoadError(-105, true),
              QStringLiteral("Can't Find the Server"));
    EXPECT_EQ(VQX3BrowserWindowController::localizedTitleForLoadError(-7, false),
              QStringLiteral("Can't Open the Page"));
}
