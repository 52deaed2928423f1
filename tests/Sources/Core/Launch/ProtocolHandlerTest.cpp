/*
 * Drives the shared protocol handler from both ends: texts posted to the URL event center come out
 * through the event, buffer and logger blocks, and scheme registration is read back from the
 * desktop's defaults. While paused, the handler holds links back until start(), which hands over
 * the last one with the time it arrived. A manual clock makes those times exact, and the fixture's
 * lists collect what each block received.
 */
#include "Sources/Core/Launch/VQX3ProtocolHandler.h"

#include "LaunchTestSupport.h"
#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Desktop/XdgMime.h"
#include "Platform/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class ProtocolHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        LaunchTestSupport::useGenericDesktop();
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        handler = VQX3ProtocolHandler::sharedInstance();
        // The blocks capture the fixture and write into its lists, so they have to be installed
        // before a test posts its first URL.
        handler->setLoggerBlock([this](const QString& message) { messages.append(message); });
        handler->setEventBlock([this](const QUrl& url, const QDateTime& date) { delivered.append({url, date}); });
        handler->setBufferBlock([this](const QUrl& url) { buffered.append(url); });
    }
    // Takes the manual clock out of the shared slot, where tests that run afterwards would still
    // find it.
    void TearDown() override { Clock::setCurrent(nullptr); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<VQX3ProtocolHandler> handler;
    QStringList messages;
    QList<QPair<QUrl, QDateTime>> delivered;
    QList<QUrl> buffered;
};

} // namespace

TEST_F(ProtocolHandlerTest, KeepsOnlyTheLastURLWhilePausedAndDeliversItWithItsArrivalDate) {
    EXPECT_TRUE(handler->isPaused());
    URLEventCenter::shared().post(QStringLiteral("vornu://call?MeetingID=1"));
    clock->advance(5);
    // Read between the two advances, so this date differs from the first link's arrival, 5
    // earlier, and from the moment of start(), 5 later. A handler that used either of those would
    // fail the comparison below.
    const QDateTime secondArrival = clock->now();
    URLEventCenter::shared().post(QStringLiteral("vornu://call?MeetingID=2"));
    clock->advance(5);
    // The buffer block hears of both links, although the second replaces the first in the buffer.
    EXPECT_EQ(buffered.size(), 2);
    EXPECT_TRUE(delivered.isEmpty());

    handler->start();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.at(0).first, QUrl(QStringLiteral("vornu://call?MeetingID=2")));
    EXPECT_EQ(delivered.at(0).second, secondArrival);
    // Delivery empties the buffer, so the same link cannot be handed over from it twice.
    EXPECT_TRUE(handler->bufferURL().isEmpty());
    EXPECT_TRUE(messages.contains(QStringLiteral("Clearing buffer")));

    // Running: delivered at once with the current date; a second start only warns.
    URLEventCenter::shared().post(QStringLiteral("tel:+15551234"));
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered.at(1).second, clock->now());
    handler->start();
    EXPECT_EQ(delivered.size(), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("WARNING: Trying to start ProtocolHandler when it's not paused!"));
}

TEST_F(ProtocolHandlerTest, StartWithoutABufferedURLCallsNothingAndBadTextsAreDropped) {
    // The IPv6 bracket is never closed, so the text does not parse as a URL. It is dropped before
    // it reaches the buffer, which leaves start() below with nothing to deliver.
    URLEventCenter::shared().post(QStringLiteral("http://[::1"));
    EXPECT_TRUE(buffered.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Failed to decode URL from event descriptor"));
    handler->start();
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("There is no URL buffered"));
    // The handler is running after start(), so the first pause takes effect and logs, while the
    // second finds it already paused. The count matches whole entries, which allows exactly one
    // "Paused" line.
    handler->pause();
    handler->pause();
    EXPECT_EQ(messages.count(QStringLiteral("Paused")), 1);
}

TEST_F(ProtocolHandlerTest, LogsLinksWithTheirQueryValuesMasked) {
    URLEventCenter::shared().post(QStringLiteral("vornu://call?MeetingPasscode=4321&session_id=secret"));
    // All lines are joined so that a value leaking into any message is caught, not just one in the
    // line about the new URL. Keys stay readable, and the mask has a fixed length: the four
    // characters of "4321" and the six of "secret" both become five asterisks.
    const QString all = messages.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QLatin1String("4321")));
    EXPECT_FALSE(all.contains(QLatin1String("secret")));
    EXPECT_TRUE(all.contains(QLatin1String("New URL received: 'vornu://call?MeetingPasscode=*****&session_id=*****'")));
}

TEST_F(ProtocolHandlerTest, SchemesComeFromTheBundleAndOthersAreInvalid) {
    EXPECT_EQ(handler->supportedURLSchemes(), (QSet<QString>{"vornu", "tel", "callto", "sip", "sips"}));
    EXPECT_EQ(handler->bundleIdentifier(), QStringLiteral("com.vornu.lorimel"));
    // Schemes are compared with their case: "vornu" is supported and "VORNU" is not. A refused
    // scheme must also leave the desktop's default handler unset, as checked below.
    EXPECT_FALSE(handler->registerForURLScheme(QStringLiteral("VORNU")));
    EXPECT_FALSE(handler->registerForURLScheme(QString()));
    EXPECT_TRUE(messages.contains(QStringLiteral("Failed to register for 'VORNU' scheme. Invalid scheme")));
    EXPECT_TRUE(XdgMime::defaultSchemeHandler(QStringLiteral("VORNU")).isEmpty());
    // An empty set holds no scheme that could fail, so both the question and the request answer
    // true.
    EXPECT_TRUE(handler->isRegisteredForURLSchemes({}));
    EXPECT_TRUE(handler->registerForURLSchemes({}));
}

TEST_F(ProtocolHandlerTest, RegistersThroughItsDesktopEntryAndGivesTheSchemeBack) {
    EXPECT_FALSE(handler->isRegisteredForAllSupportedURLSchemes());
    ASSERT_TRUE(handler->registerForAllSupportedURLSchemes());
    EXPECT_TRUE(handler->isRegisteredForAllSupportedURLSchemes());
    const QString entry = LaunchTestSupport::readFile(
        TestSupport::homeDirectory() + QStringLiteral("/.local/share/applications/com.vornu.lorimel.desktop"));
    // arg() fills only numbered markers, so %u stays in the expected text as the place where the
    // desktop puts the URL.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=%1 %u").arg(QCoreApplication::applicationFilePath())));
    EXPECT_TRUE(entry.contains(QLatin1String("x-scheme-handler/sips;")));
    EXPECT_EQ(XdgMime::defaultSchemeHandler(QStringLiteral("sip")), QStringLiteral("com.vornu.lorimel.desktop"));

    // The only handler of a scheme cannot give it away.
    EXPECT_FALSE(handler->unregisterFromURLScheme(QStringLiteral("callto")));
    EXPECT_TRUE(handler->isRegisteredForURLScheme(QStringLiteral("callto")));

    // With others, the last listed one that can be set takes over.
    LaunchTestSupport::installApplication(QStringLiteral("aaa-phone.desktop"), {"sip"});
    LaunchTestSupport::installApplication(QStringLiteral("zzz-phone.desktop"), {"sip"});
    EXPECT_TRUE(handler->unregisterFromURLScheme(QStringLiteral("sip")));
    EXPECT_EQ(XdgMime::defaultSchemeHandler(QStringLiteral("sip")), QStringLiteral("zzz-phone.desktop"));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Successfully registered 'zzz-phone' as new default handler for 'sip' scheme")));

    // Not the default handler any more: nothing to do.
    messages.clear();
    // The goal is already met, so the answer is true, and the handler that took over stays the
    // default.
    EXPECT_TRUE(handler->unregisterFromURLScheme(QStringLiteral("sip")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Application is not registered for 'sip' scheme")));
    EXPECT_EQ(XdgMime::defaultSchemeHandler(QStringLiteral("sip")), QStringLiteral("zzz-phone.desktop"));
}
