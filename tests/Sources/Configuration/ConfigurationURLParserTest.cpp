// Configuration links.

#include "Sources/Configuration/VQX3ConfigurationURLParser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ConfigurationURLParserTest, Links) {
    struct Case {
        const char* link;
        bool valid;
        const char* address;
        bool reset;
    };
    const Case cases[] = {
        {"VORNU:///CONFIG?host.example.org/settings.xml&RESET", true, "https://host.example.org/settings.xml", true},
        {"vornu:config?http://host.example.org/a.xml", true, "http://host.example.org/a.xml", false},
        {"vornu://config?intranet/settings", true, "intranet/settings", false},
        {"vornu://config", false, "", false},
        {"vornu://config?", false, "", false},
        {"vornu://config?a.example.org&&reset&bogus", true, "https://a.example.org", true},
        // An encoded "&" stays part of the address, an encoded space is decoded.
        {"vornu://config?a.example.org/s.xml%3Fuser%3Dx%26y&reset", true, "https://a.example.org/s.xml?user=x&y", true},
        {"vornu://config?a.example.org/my%20file.xml", true, "https://a.example.org/my file.xml", false},
        {"vornu://config?a.example.org/%zz", false, "", false},
        {"https://config?a.example.org", false, "", false},
        {"vornu://im?a.example.org", false, "", false},
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const auto data = VQX3ConfigurationURLParser::parse(QString::fromUtf8(c.link));
        // Stops the whole test on the first mismatch, so later rows do not run; the trace above
        // names the link at fault.
        ASSERT_EQ(data != nullptr, c.valid);
        if (data) {
            // The first row writes CONFIG and still expects 1, although actionForString in the
            // next test answers 0 for Config: parse forgives letter case, the lookup does not.
            EXPECT_EQ(data->action, 1u);
            EXPECT_EQ(data->configurationFileURL, QString::fromUtf8(c.address));
            EXPECT_EQ(data->shouldReset, c.reset);
        }
    }
}

TEST(ConfigurationURLParserTest, LogsRefusalsAndSkippedParameters) {
    TestSupport::LogCapture log;
    EXPECT_FALSE(VQX3ConfigurationURLParser::parse(QStringLiteral("vornu://config?%zz")));
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid URL - Unsupported action!"), KXULogLevel::Error));
    // Splitting at & gives a.example.org, an empty field and bogus. The last two are each logged
    // as a warning and passed over, so the link is still accepted.
    EXPECT_TRUE(VQX3ConfigurationURLParser::parse(QUrl(QStringLiteral("vornu://config?a.example.org&&bogus"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid URL - Invalid parameter: ''"), KXULogLevel::Warn));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping unsupported parameter: '*****'"), KXULogLevel::Warn));
    EXPECT_EQ(VQX3ConfigurationURLParser::actionForString(QStringLiteral("config")), 1u);
    EXPECT_EQ(VQX3ConfigurationURLParser::actionForString(QStringLiteral("Config")), 0u);
}

// The capture has to exist before parse runs, or its lines would be missed. The log may name a
// parameter such as pw, but values, the address and the fragment must appear masked.
TEST(ConfigurationURLParserTest, LogsNoValueOfTheLink) {
    TestSupport::LogCapture log;
    const auto data = VQX3ConfigurationURLParser::parse(
        QStringLiteral("vornu://config?a.example.org/s.xml%3Ftoken%3DsecretToken&reset&pw=hunter2#frag-secret"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->shouldReset);
    for (const char* secret : {"secretToken", "hunter2", "frag-secret", "a.example.org"}) {
        EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
    }
    EXPECT_TRUE(
        log.contains(QStringLiteral("Parsing URL: 'vornu://config?*****&*****&pw=*****#*****'"), KXULogLevel::Debug));
    EXPECT_TRUE(log.contains(QStringLiteral("Parameter: 'reset' received"), KXULogLevel::Debug));
}

TEST(ConfigurationURLParserTest, HostileLinksParseSafely) {
    // Bytes that are not UTF-8 cannot be decoded: refused like any malformed escape.
    EXPECT_FALSE(VQX3ConfigurationURLParser::parse(QStringLiteral("vornu:config?a.example.org/%ff%fe")));
    // An escape cut short at the end of the text.
    EXPECT_FALSE(VQX3ConfigurationURLParser::parse(QStringLiteral("vornu:config?a.example.org/%4")));
    // Encoded separators stay inside the address; an encoded "reset" field still counts.
    auto data = VQX3ConfigurationURLParser::parse(QStringLiteral("vornu:config%3Fa.example.org&%72eset"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->configurationFileURL, QStringLiteral("https://?a.example.org"));
    EXPECT_TRUE(data->shouldReset);
    // A very long link with many fields is read in one pass.
    QString link = QStringLiteral("vornu://config?a.example.org/") + QString(200000, QLatin1Char('x'));
    // Puts 5000 unsupported fields before reset, which therefore counts only if parsing goes on to
    // the very end.
    for (int i = 0; i < 5000; ++i) {
        link += QStringLiteral("&p");
    }
    link += QStringLiteral("&reset");
    data = VQX3ConfigurationURLParser::parse(link);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->shouldReset);
    EXPECT_EQ(data->configurationFileURL.size(), 8 + 200014);
    // A link through QUrl keeps its escapes until the fields are split.
    data = VQX3ConfigurationURLParser::parse(QUrl(QStringLiteral("vornu://config?a.example.org/s%26t.xml&reset")));
    ASSERT_TRUE(data);
    // Decoding %26 too early would cut the address at s and leave t.xml as a field of its own.
    EXPECT_EQ(data->configurationFileURL, QStringLiteral("https://a.example.org/s&t.xml"));
    EXPECT_TRUE(data->shouldReset);
}
