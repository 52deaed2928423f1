/*
 * Drives the updater and its manager from a settings section to the update a user is shown. A
 * section goes into the manager's setup, which sets the updater's interval and automatic checks; a
 * check then fetches the feed, and the manager picks one item that reaches the presenter. The
 * tests take this path in pieces: choosing among items, reading settings, a complete check against
 * a local HTTPS server, and refusing bad feeds. Where the updater runs checks itself, the manager
 * is set as its delegate before setup is called.
 */
#include "Platform/Desktop/AppcastUpdater.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/VQXLibrary/VQXLXSDAutomaticSoftwareUpdatesConfiguration.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/ConfigurationUI/VQX3UpdateAvailableWindow.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace {

// Builds only the fields that choosing an update depends on. Leaving out the minimum gives a null
// string, which the tests treat as no demand on the system version.
AppcastItem updateItem(const QString& version, const QString& os, const QString& minimum = QString()) {
    AppcastItem item;
    item.versionString = version;
    item.displayVersionString = version;
    item.operatingSystem = os;
    item.minimumSystemVersion = minimum;
    return item;
}

// Fills the section by key path through its owning configuration data, the interval being in days.
// The section is fetched again after the writes, so the caller gets the one that the data holds at
// that point.
std::shared_ptr<VQXLXSDAutomaticSoftwareUpdatesConfiguration> updateSection(bool enabled, const QString& url,
                                                                            double days) {
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    auto section = data->automaticSoftwareUpdatesConfiguration();
    EXPECT_TRUE(section);
    data->setValueForKeyPath(QStringLiteral("automaticSoftwareUpdatesConfiguration.appCastEnabled"), enabled);
    data->setValueForKeyPath(QStringLiteral("automaticSoftwareUpdatesConfiguration.appCastUrl"), url);
    data->setValueForKeyPath(QStringLiteral("automaticSoftwareUpdatesConfiguration.appCastCheckInterval"), days);
    return data->automaticSoftwareUpdatesConfiguration();
}

// Holds one item that qualifies and two that must lose despite higher versions: 2.0 is for macOS,
// and 9 needs system 99.0.0. For an application at 1.2 on system 6.1.0 that leaves 1.5. The script
// element, the escaped ampersand and the spaces around 99.0.0 are there for the checks on notes
// and parsing.
const QByteArray Feed = R"FEED(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:u="http://www.example.invalid/appcast">
<channel><title>Lorimel</title>
<item><title>Lorimel 2.0 for another system</title>
  <enclosure url="https://downloads.lorimel.test/2.0.dmg" u:version="2.0" u:os="macOS"/></item>
<item><title>Lorimel 1.5</title><link>https://lorimel.test/releases/1.5</link>
  <description><![CDATA[<h2>Changes</h2><p>Faster &amp; calmer <script>alert(1)</script></p>]]></description>
  <u:tags><u:critical/></u:tags>
  <enclosure url="https://downloads.lorimel.test/1.5.deb" u:version="1.5" u:shortVersionString="1.5 (build 7)"
             u:os="Linux"/></item>
<item><title>Lorimel 9 for a future kernel</title><u:minimumSystemVersion> 99.0.0 </u:minimumSystemVersion>
  <enclosure url="https://downloads.lorimel.test/9.deb" u:version="9" u:os="Linux"/></item>
</channel></rss>)FEED";

// A loopback HTTPS server with a certificate made for this run; answers every request
// with the feed.
class LoopbackFeedServer {
public:
    // Makes a key and certificate with the openssl command, loads them and starts listening. It
    // returns false as soon as one of these steps fails, so callers must check the result before
    // using the feed address.
    bool start() {
        const QString home = TestSupport::homeDirectory();
        QProcess openssl;
        // The alternative name includes localhost, the host used in feedURL(), so host name
        // verification can succeed. The -nodes option leaves the key unencrypted, which lets
        // QSslKey read it below without a passphrase.
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                       "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", home + "/feed.key", "-out",
                       home + "/feed.crt"});
        // Waits up to 20 seconds for the process to end. A program that could not be started also
        // counts as not running, so opening the two files afterwards is a further test that they
        // exist.
        if (!TestSupport::runUntil([&] { return openssl.state() == QProcess::NotRunning; }, 20000) ||
            openssl.exitCode() != 0) {
            return false;
        }
        QFile certificateFile(home + "/feed.crt");
        QFile keyFile(home + "/feed.key");
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            return false;
        }
        // Kept as a member because the test later hands this same certificate to the updater as a
        // trusted one.
        certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // the server asks no client certificate
        server.setSslConfiguration(tls);
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto answer = [this, socket] {
                    // Headers may arrive in several pieces, so bytes are gathered until the blank
                    // line that ends them. The buffer belongs to the server and not to the socket,
                    // so requests have to come one after another.
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n")) {
                        return;
                    }
                    ++requests;
                    // Content-Length counts the bytes of the feed, which tells the client when the
                    // body is complete.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(Feed.size()) + "\r\n\r\n" + Feed);
                    // The socket closes only after the pending bytes are written, so the answer is
                    // not cut off.
                    socket->disconnectFromHost();
                    request.clear();
                };
                QObject::connect(socket, &QTcpSocket::readyRead, socket, answer);
                // Data that arrived before readyRead was connected may bring no further signal, so
                // it is handled at once.
                if (socket->bytesAvailable() > 0) {
                    answer();
                }
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Without a port argument the system picks a free one, so runs do not collide over a fixed
        // number.
        return server.listen(QHostAddress::LocalHost);
    }
    // Valid only after start() has succeeded, since the port is unknown until the server listens.
    QString feedURL() const { return QStringLiteral("https://localhost:%1/appcast.xml").arg(server.serverPort()); }

    QSslServer server;
    QSslCertificate certificate;
    QByteArray request;
    // Counts complete requests, not connections: a client that leaves before sending its headers
    // adds nothing.
    int requests = 0;
};

} // namespace

// Calls the manager's choice directly on prepared lists, without a feed or a network.
TEST(UpdatesManagerTest, TheBestUpdateIsTheNewestItemForThisSystem) {
    auto updater = std::make_shared<AppcastUpdater>();
    VQX3UpdatesManager manager(updater);
    manager.setCurrentVersions(QStringLiteral("1.2"), QStringLiteral("6.1.0"));
    struct Row {
        const char* name;
        QList<AppcastItem> items;
        QString best; // empty: none
    };
    // 1.4 and 1.4.0 compare as equal, so this pair shows that a tie keeps the earlier item.
    AppcastItem firstOfTwo = updateItem("1.4", "Linux");
    firstOfTwo.title = "first";
    AppcastItem secondOfTwo = updateItem("1.4.0", "Linux");
    secondOfTwo.title = "second";
    // The system name must match exactly, so "linux" and an empty name are both passed over.
    // Spaces around a minimum do not hide it: " 7.0 " still rules out system 6.1.0, while 6.1
    // equals 6.1.0 and lets the item through.
    const Row rows[] = {
        {"newest for Linux",
         {updateItem("1.3", "Linux"), updateItem("2.0", "Linux"), updateItem("1.9", "Linux")},
         "2.0"},
        {"other systems and none", {updateItem("3.0", "macOS"), updateItem("3.0", ""), updateItem("1.3", "linux")}, ""},
        {"not newer than this one", {updateItem("1.2", "Linux"), updateItem("1.1", "Linux")}, ""},
        {"system too old", {updateItem("2.0", "Linux", " 7.0 ")}, ""},
        {"system new enough", {updateItem("2.0", "Linux", "6.1")}, "2.0"},
        {"equal versions: the first", {firstOfTwo, secondOfTwo}, "1.4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AppcastItem best = manager.bestValidUpdateInAppcast(row.items, *updater);
        // When nothing qualifies, the returned item has an empty version string, which is how a
        // caller recognises that there is no update.
        EXPECT_EQ(best.versionString, row.best);
        if (QString(row.name).startsWith("equal")) {
            EXPECT_EQ(best.title, "first");
        }
    }
    // Parts compare as numbers, so 9 is below 10 although the text "1.9" would sort after "1.10".
    // Missing parts count as zero, and a letter suffix marks a version before the plain one.
    EXPECT_LT(AppcastUpdater::compareVersions("1.9", "1.10"), 0);
    EXPECT_EQ(AppcastUpdater::compareVersions("1.2", "1.2.0"), 0);
    EXPECT_GT(AppcastUpdater::compareVersions("1.0", "1.0b2"), 0);
}

TEST(UpdatesManagerTest, SettingsDecideTheFeedTheIntervalAndAutomaticChecks) {
    auto updater = std::make_shared<AppcastUpdater>();
    auto manager = std::make_shared<VQX3UpdatesManager>(updater);
    updater->setDelegate(manager);
    // An interval of 0 still leaves a usable feed, hence the true result, but it turns automatic
    // checks off.
    EXPECT_TRUE(manager->setupApplicationUpdates(updateSection(true, "https://localhost:1/feed", 0)));
    EXPECT_EQ(updater->updateCheckInterval(), 0.0);
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
    EXPECT_FALSE(updater->isChecking()) << "no background check at an interval of 0";

    EXPECT_TRUE(manager->setupApplicationUpdates(updateSection(true, "https://localhost:1/feed", 2)));
    // Days become seconds: 2 days are 172800.
    EXPECT_DOUBLE_EQ(updater->updateCheckInterval(), 2 * 86400);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    EXPECT_TRUE(updater->isChecking()) << "never checked: a background check starts";
    // Lets the background check finish, so that a later isChecking() cannot report this one.
    TestSupport::runUntil([&] { return !updater->isChecking(); }, 10000);

    TestSupport::LogCapture log;
    // This is a new section object with equal values, so sameness is judged by content and not by
    // identity.
    EXPECT_TRUE(manager->setupApplicationUpdates(updateSection(true, "https://localhost:1/feed", 2)));
    EXPECT_FALSE(updater->isChecking()) << "the same section changes nothing";
    EXPECT_FALSE(log.contains("Updates configuration:"));

    EXPECT_FALSE(manager->setupApplicationUpdates(updateSection(true, "", 1)));
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
    // A disabled section clears the feed address and the interval even though it carries both.
    EXPECT_FALSE(manager->setupApplicationUpdates(updateSection(false, "https://localhost:1/feed", 1)));
    EXPECT_TRUE(manager->feedURL().isEmpty());
    EXPECT_EQ(updater->updateCheckInterval(), 0.0);
}

TEST(UpdatesManagerTest, AnUpdateFromAVerifiedHttpsFeedIsShownAndNothingIsDownloaded) {
    LoopbackFeedServer server;
    ASSERT_TRUE(server.start());
    auto updater = std::make_shared<AppcastUpdater>();
    auto manager = std::make_shared<VQX3UpdatesManager>(updater);
    updater->setDelegate(manager);
    manager->setCurrentVersions(QStringLiteral("1.2"), QStringLiteral("6.1.0"));
    std::optional<AppcastItem> shown;
    // Records the offered item in place of opening a window, so the test can inspect it.
    manager->setUpdatePresenter([&](const AppcastItem& item, const QString&) { shown = item; });
    // The interval of 0 keeps setup from starting a check of its own; both checks below are
    // explicit.
    ASSERT_TRUE(manager->setupApplicationUpdates(updateSection(true, server.feedURL(), 0)));

    // Without the run's certificate among the trusted ones the peer is refused.
    TestSupport::LogCapture log;
    manager->checkForUpdates();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !updater->isChecking(); }, 10000));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(log.contains("did abort with error"));

    updater->addTrustedCertificates({server.certificate});
    manager->checkForUpdates();
    ASSERT_TRUE(TestSupport::runUntil([&] { return shown.has_value(); }, 10000))
        << log.textsAt(KXULogLevel::Debug).join("\n").toStdString();
    EXPECT_EQ(shown->versionString, QStringLiteral("1.5"));
    EXPECT_EQ(shown->displayVersionString, QStringLiteral("1.5 (build 7)"));
    EXPECT_EQ(shown->tags, QStringList{"critical"});
    // The refused attempt sent no complete request, so only the second check counts. Fetching the
    // item's enclosure would have added to other traffic, but this server sees just the feed.
    EXPECT_EQ(server.requests, 1) << "the feed only: nothing is downloaded";
    EXPECT_TRUE(updater->lastUpdateCheckDate().isValid());

    // What the user sees: the version, plain notes, and a link to the https page.
    VQX3UpdateAvailableWindow window(*shown, QStringLiteral("1.2"));
    EXPECT_TRUE(window.versionLabel()->text().contains("1.5 (build 7)"));
    // The script element vanishes together with its content, the entity is decoded, and heading
    // and paragraph become separate lines.
    EXPECT_EQ(window.notesView()->toPlainText(), QStringLiteral("Changes\nFaster & calmer"));
    EXPECT_EQ(window.linkURL(), QUrl("https://lorimel.test/releases/1.5"));
    EXPECT_TRUE(window.linkButton()->isEnabled());

    AppcastItem plain = *shown;
    plain.infoURL = QUrl("http://lorimel.test/releases/1.5");
    EXPECT_FALSE(VQX3UpdateAvailableWindow(plain, "1.2").linkButton()->isEnabled()) << "https pages only";
}

TEST(UpdatesManagerTest, PlainHttpFeedsAndMalformedFeedsAreRefused) {
    auto updater = std::make_shared<AppcastUpdater>();
    auto manager = std::make_shared<VQX3UpdatesManager>(updater);
    updater->setDelegate(manager);
    manager->setUpdatePresenter([](const AppcastItem&, const QString&) { FAIL() << "nothing to show"; });
    manager->setupApplicationUpdates(updateSection(true, "http://localhost:1/feed", 0));
    TestSupport::LogCapture log;
    manager->checkForUpdates();
    // The log is read without running the event loop, so the refusal must happen within the call
    // itself.
    EXPECT_TRUE(log.contains("must be an https address"));
    EXPECT_FALSE(updater->isChecking());

    QString failure;
    EXPECT_FALSE(AppcastUpdater::parseAppcast("<html>no feed</html>", &failure));
    // This is well-formed XML with an rss root, but it declares an external entity in its document
    // type.
    EXPECT_FALSE(AppcastUpdater::parseAppcast("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM "
                                              "\"file:///etc/passwd\">]><rss><channel/></rss>",
                                              &failure));
    // Parsing keeps all three items, including those for another system; choosing among them is a
    // later step.
    const auto items = AppcastUpdater::parseAppcast(Feed);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 3);
    EXPECT_EQ(items->at(2).minimumSystemVersion.trimmed(), QStringLiteral("99.0.0"));
}
