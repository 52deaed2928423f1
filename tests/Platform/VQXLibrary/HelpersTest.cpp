// Small library helpers: redirect parsers, e-mail validator, password string, account discovery.

#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLEmailValidator.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLGimloAccountDiscoverer.h"
#include "Platform/VQXLibrary/VQXLOAuthAuthenticationManager.h"
#include "Platform/VQXLibrary/VQXLPasswordString.h"
#include "Platform/VQXLibrary/VQXLPrukAuthenticationManager.h"
#include "Platform/VQXLibrary/VQXLUserDefaultsUtil.h"

#include <gtest/gtest.h>

TEST(HelpersTest, RedirectParsers) {
    const QUrl location(QStringLiteral("https://app.example/callback"));
    EXPECT_EQ(VQXLOAuthAuthenticationManager::parseAuthenticationRedirectRequest(
                  QUrl(QStringLiteral("https://app.example/callback?code=a%2Bb&state=1")), location),
              QStringLiteral("a+b"));
    EXPECT_TRUE(VQXLOAuthAuthenticationManager::parseAuthenticationRedirectRequest(
                    QUrl(QStringLiteral("https://evil.example/callback?code=x")), location)
                    .isEmpty());
    EXPECT_TRUE(VQXLOAuthAuthenticationManager::parseAuthenticationRedirectRequest(
                    QUrl(QStringLiteral("https://app.example/callback?error=denied&code=x")), location)
                    .isEmpty());
    EXPECT_EQ(VQXLPrukAuthenticationManager::parseAuthenticationRedirectRequest(
                  QUrl(QStringLiteral("lorimel://cloud#access_token=tok&x=1"))),
              QStringLiteral("tok"));
    EXPECT_TRUE(
        VQXLPrukAuthenticationManager::parseAuthenticationRedirectRequest(QUrl(QStringLiteral("lorimel://cloud")))
            .isEmpty());
}

TEST(HelpersTest, EmailValidatorAndPasswordString) {
    for (const char* good : {"alice@demo.lorimel.test", "a.b+c@x-y.org"}) {
        EXPECT_TRUE(VQXLEmailValidator::isValidEmailAddress(QLatin1String(good))) << good;
    }
    for (const char* bad : {"", "alice", "alice@", "@x.org", "a@b", "a..b@x.org", "a@-x.org", "a b@x.org"}) {
        EXPECT_FALSE(VQXLEmailValidator::isValidEmailAddress(QLatin1String(bad))) << bad;
    }
    const VQXLPasswordString password(QStringLiteral("secret"));
    EXPECT_EQ(password.description(), QStringLiteral("*****"));
    EXPECT_EQ(password.string(), QStringLiteral("secret"));
    VQXLCredentialCache cache(QStringLiteral("VornuSipService"), {});
    cache.setPassword(QStringLiteral("secret"));
    EXPECT_FALSE(cache.description().contains(QStringLiteral("secret")));
    VQXLCredentialCache other(QStringLiteral("VornuSipService"), {});
    other.updateFromDump(cache.dump());
    EXPECT_EQ(other.password(), QStringLiteral("secret"));
}

TEST(HelpersTest, UserDefaultsRefuseMalformedServerInfo) {
    EXPECT_TRUE(VQXLUserDefaultsUtil::configurationEmailAddress().isNull());
    EXPECT_TRUE(VQXLUserDefaultsUtil::setPelqPrimaryServerInfo(QStringLiteral("pelq.example:5061:tls")));
    EXPECT_FALSE(VQXLUserDefaultsUtil::setPelqSecondaryServerInfo(QStringLiteral("pelq.example:http")));
    EXPECT_EQ(VQXLUserDefaultsUtil::pelqPrimaryServerInfo(), QStringLiteral("pelq.example:5061:tls"));
    EXPECT_TRUE(VQXLUserDefaultsUtil::pelqSecondaryServerInfo().isEmpty());
}

TEST(HelpersTest, OnlineMeetingsDiscoveryFindsTheDemoPortalOrNoAccount) {
    struct Case {
        QString email;
        QString portal;
        int code;
    };
    for (const Case& c :
         {Case{QStringLiteral("alice@demo.lorimel.test"), QStringLiteral("https://meet.demo.lorimel.test"), -1},
          Case{QStringLiteral("nobody@demo.lorimel.test"), QString(), 2}, Case{QStringLiteral("bad"), QString(), 1}}) {
        VQXLGimloAccountDiscoverer discoverer;
        bool done = false;
        QUrl portal;
        std::optional<Error> error;
        discoverer.discoverConferencePortalURIWithEmailAddress(c.email, QString(),
                                                               [&](const QUrl& url, std::optional<Error> e) {
                                                                   portal = url;
                                                                   error = e;
                                                                   done = true;
                                                               });
        EXPECT_FALSE(done);
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
        EXPECT_EQ(portal.toString(), c.portal);
        EXPECT_EQ(error ? int(error->code()) : -1, c.code) << c.email.toStdString();
    }
}
