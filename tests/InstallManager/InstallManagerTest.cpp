#include "InstallManager/VQX3IMAppDelegate.h"

#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Launch/VQX3SimpleLogger.h"

#include "Platform/Foundation/Bundle.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class InstallManagerTest : public testing::Test {
protected:
    void SetUp() override {
        Bundle::setMainBundle(VQX3IMAppDelegate::resourcePath());
        delegate.applicationWillFinishLaunching();
    }
    VQX3IMAppDelegate delegate;
};

} // namespace

TEST_F(InstallManagerTest, ParsesThePortalAddressAndTheFirstWellFormedSessionID) {
    struct Case {
        const char* link;
        const char* portal; // null: parsing fails
        const char* session;
    };
    const Case cases[] = {
        {"vornuim://x?portalURI=https://p.example/j?a=1&session_id=S1&b=2", "https://p.example/j?a=1&session_id=S1&b=2",
         "S1"},
        // The portal address carried encoded is decoded once, so its query is found.
        {"vornuim://x?portalURI=https%3A%2F%2Fp.example%2Fj%3Fsession_id%3DS2%26b%3D2",
         "https://p.example/j?session_id=S2&b=2", "S2"},
        {"vornuim://x?portalURI=https://p.example/j%3Fsession_id%3DS3", "https://p.example/j?session_id=S3", "S3"},
        // An address that shows its query keeps its own escapes.
        {"vornuim://x?portalURI=https://p.example/j?n=a%26b&session_id=S4", "https://p.example/j?n=a%26b&session_id=S4",
         "S4"},
        {"vornuim://x?portalURI=https://p/"
         "j?session_id=&session_id&Session_id=x&session_id=a=b&session_id=S5&session_id=S6",
         "https://p/j?session_id=&session_id&Session_id=x&session_id=a=b&session_id=S5&session_id=S6", "S5"},
        // The session id ends where its query value ends: a fragment is no part of it.
        {"vornuim://x?portalURI=https://p/j?session_id=abcd#efgh", "https://p/j?session_id=abcd#efgh", "abcd"},
        {"vornuim://x?portalURI=https://p/j?session_id=ab%26cd", "https://p/j?session_id=ab%26cd", "ab&cd"},
        {"vornuim://x?portalURI=https://p/j%3Fsession_id%3Dab%0Dcd", "https://p/j?session_id=ab\rcd", "ab\rcd"},
        {"vornuim://x?portalURI=https://p/j%3Fsession_id%3Dab%23cd", "https://p/j?session_id=ab#cd", "ab"},
        {"vornuim://x?portalURI=https://p/j?a=1#session_id=abc", nullptr, nullptr},
        {"vornuim://x?portalURI=https://p/j", nullptr, nullptr},
        {"vornuim://x?portalURI=", nullptr, nullptr},
        {"vornuim://x?portalURI=h", nullptr, nullptr},
        {"vornuim://x?portal=https://p/j?session_id=1", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const auto parsed = delegate.parse(QUrl(QString::fromUtf8(c.link)));
        if (!c.portal) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->value("portalURI").toString(), QString::fromUtf8(c.portal));
        EXPECT_EQ(parsed->value("session_id").toString(), QString::fromUtf8(c.session));
    }
}

TEST(InstallManagerMaskingTest, EveryLogTextMasksTheWholeSessionIDAndNoControlCharacter) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"https://p/j?session_id=abcd#efgh", "https://p/j?session_id=*****#efgh"},
        // A later "#" is escaped in the link, so it is part of the value.
        {"x#y?session_id=ab#cd&e", "x#y?session_id=*****&e"},
        // An escaped "&" after a raw "=" is part of the value the parse decodes.
        {"https://p/j?session_id=ab%26cd&b=1", "https://p/j?session_id=*****&b=1"},
        {"x?session_id%3Dab%26cd", "x?session_id%3D*****%26cd"},
        {"x?session_id%3Dab%0Dcd", "x?session_id%3D*****"},
        {"https://p/j?session_id=ab\rcd", "https://p/j?session_id=*****"},
        {"x?session_id%253Dab%2541%26cd", "x?session_id%253D*****%26cd"},
        // Any character of the name may be escaped; the link is decoded before it is split.
        {"x?session%5Fid=abc&y x?%73ession_id%3dabc", "x?session%5Fid=*****&y x?%73ession_id%3d*****"},
        {"x?session_id=?a&session_id=&b=2", "x?session_id=?a&session_id=&b=2"},
        {"line\nforged\r\t\x7f end", "line%0Aforged%0D%09%7F end"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3IMAppDelegate::maskedSessionID(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
    }
    EXPECT_EQ(VQX3IMAppDelegate::maskedSessionID(QStringLiteral("a\u2028b\u0085c")),
              QStringLiteral("a%E2%80%A8b%C2%85c"));
}

TEST_F(InstallManagerTest, TheLoggedPayloadMasksTheDecodedSessionID) {
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/im.log");
    delegate.logger()->setPath(path);
    for (const char* link : {"vornuim://x?portalURI=https://p/j?session_id=abcd#efgh",
                             "vornuim://x?portalURI=https://p/j?session_id=ab%26cd",
                             "vornuim://x?portalURI=https://p/j%3Fsession_id%3Dab%0Dcd"}) {
        const auto parsed = delegate.parse(QUrl(QString::fromUtf8(link)));
        ASSERT_TRUE(parsed.has_value()) << link;
        ASSERT_TRUE(delegate.dataFromPayload(QVariantMap{{"session_id", parsed->value("session_id")}}));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    EXPECT_EQ(logged.count(QLatin1String("Payload string: session_id=*****\n")), 3) << logged.toStdString();
    for (const char* piece : {"abcd", "efgh", "ab&", "%26cd", "%0Dcd", "\r"}) {
        EXPECT_FALSE(logged.contains(QLatin1String(piece))) << piece;
    }
}

TEST_F(InstallManagerTest, FormEncodingEscapesSeparatorsAndKeepsThePathCharacters) {
    EXPECT_EQ(delegate.escape(QStringLiteral("a&b+c=d e\"f")), QStringLiteral("a%26b%2Bc%3Dd%20e%22f"));
    EXPECT_EQ(delegate.escape(QStringLiteral(":,/@-._~!$'()*;")), QStringLiteral(":,/@-._~!$'()*;"));
    EXPECT_EQ(delegate.escape(QStringLiteral("é")), QStringLiteral("%C3%A9"));
    EXPECT_FALSE(delegate.dataFromPayload(std::nullopt).has_value());
    const auto body =
        delegate.dataFromPayload(QVariantMap{{"data", "{\"a\":1}"}, {"session_id", "s"}, {"command", "set_data"}});
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, QByteArray("command=set_data&data=%7B%22a%22:1%7D&session_id=s"));
}

TEST_F(InstallManagerTest, ArgumentsMatchOnlyExactlyAndOnlySchemeURLsAreTakenAsLinks) {
    EXPECT_EQ(VQX3IMAppDelegate::urlArguments(
                  {"/bin/im", "dont-add-to-login-items", "vornuim://x?portalURI=1", "http://x", "--vornuim:x"}),
              QStringList{"vornuim://x?portalURI=1"});
    EXPECT_EQ(
        VQX3IMAppDelegate::maskedSessionID(QStringLiteral("https://p/j?session_id=abc&b=1 x?session_id%3Dabc%26y")),
        QStringLiteral("https://p/j?session_id=*****&b=1 x?session_id%3D*****%26y"));
    EXPECT_EQ(VQX3IMAppDelegate::generateUUIDString().size(), 36);
    const QString uuid = VQX3IMAppDelegate::generateUUIDString();
    EXPECT_EQ(uuid, uuid.toUpper());
}

TEST_F(InstallManagerTest, NoLoggedLinkShowsAUserInfoPasswordABareQueryValueOrAFragment) {
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/im-links.log");
    delegate.logger()->setPath(path);
    // Links that fail to parse, at each step, and a link that is no URL at all.
    for (const char* link : {"vornuim://user:PASSWORD1@x?BAREVALUE2#FRAGMENT3",
                             "vornuim://x?portalURI=https://u:PASSWORD4@p/j?a=VALUE5&BAREVALUE6#FRAGMENT7",
                             "vornuim://x?portalURI=https://p/j%3Fa%3DVALUE8%26BAREVALUE9%23FRAGMENT10"}) {
        EXPECT_FALSE(delegate.parse(QUrl(QString::fromUtf8(link)))) << link;
    }
    EXPECT_EQ(VQX3IMAppDelegate::linkLogDescription(QStringLiteral("::BAREVALUE11")), QStringLiteral("*****"));
    // A POST logs where it goes, and Qt's error text names the address again.
    bool finished = false;
    QObject::connect(&delegate, &VQX3IMAppDelegate::requestFinished, [&] { finished = true; });
    delegate.configuration()->setPortalHost(QStringLiteral("127.0.0.1"));
    delegate.sendRequest(
        QStringLiteral("https://u:PASSWORD12@127.0.0.1:1/p?session_id=S&k=VALUE13&BAREVALUE14#FRAGMENT15"),
        QStringLiteral("S"), QStringLiteral("{}"));
    delegate.sendRequest(QStringLiteral("http://127.0.0.1:1/p?k=VALUE16&BAREVALUE17#FRAGMENT18"), QStringLiteral("S"),
                         QStringLiteral("{}"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return finished; }, 15000));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(logged.contains(QLatin1String("Sending POST request"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QLatin1String("127.0.0.1:1/p?session_id=*****&k=*****&*****#*****")))
        << logged.toStdString();
    for (const char* secret : {"PASSWORD", "VALUE", "FRAGMENT"}) {
        EXPECT_FALSE(logged.contains(QLatin1String(secret))) << secret << "\n" << logged.toStdString();
    }
}

TEST_F(InstallManagerTest, TheClientInformationGoesOnlyToTheConfiguredPortal) {
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/im-portal.log");
    delegate.logger()->setPath(path);
    delegate.configuration()->setPortalHost(QStringLiteral("portal.example"));
    for (const char* portal :
         {"https://evil.example/j?session_id=S", "https://portal.example.evil.example/j?session_id=S",
          "https://evil.example/portal.example/j?session_id=S"}) {
        delegate.sendRequest(QString::fromLatin1(portal), QStringLiteral("S"), QStringLiteral("{}"));
    }
    delegate.configuration()->setPortalHost(QString());
    delegate.sendRequest(QStringLiteral("https://portal.example/j?session_id=S"), QStringLiteral("S"),
                         QStringLiteral("{}"));
    TestSupport::processEvents();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    EXPECT_EQ(logged.count(QLatin1String("is not the configured meeting portal")), 4) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QLatin1String("none is configured"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QLatin1String("Sending POST request"))) << logged.toStdString();
}
