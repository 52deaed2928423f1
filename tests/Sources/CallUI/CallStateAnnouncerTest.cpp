#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Sources/CallUI/VQX3CallStateAnnouncer.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallTransfers.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/User/KXUser.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using Change = VQX3CallStateAnnouncer::Change;

TEST(CallStateAnnouncerTextTest, EveryChangeIsSaidInWordsWithOrWithoutAName) {
    const struct {
        Change change;
        const char* named;
        const char* unnamed;
    } cases[] = {
        {Change::Calling, "Calling Ann Lee", "Calling"},
        {Change::Ringing, "Ringing Ann Lee", "Ringing"},
        {Change::Connected, "Call with Ann Lee connected", "Call connected"},
        {Change::Held, "Call with Ann Lee on hold", "Call on hold"},
        {Change::Resumed, "Call with Ann Lee resumed", "Call resumed"},
        {Change::Ended, "Call with Ann Lee ended", "Call ended"},
        {Change::Incoming, "Incoming call from Ann Lee", "Incoming call"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3CallStateAnnouncer::textForChange(c.change, QStringLiteral(" Ann Lee ")), c.named);
        EXPECT_EQ(VQX3CallStateAnnouncer::textForChange(c.change, QStringLiteral("  ")), c.unnamed);
    }
    // A name is an argument, never a format.
    EXPECT_EQ(VQX3CallStateAnnouncer::textForChange(Change::Incoming, QStringLiteral("%@ %d")),
              "Incoming call from %@ %d");
}

class CallStateAnnouncerTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        announcer = std::make_unique<VQX3CallStateAnnouncer>(
            [this](qint64 callId) {
                const auto session = manager->callSessionWithID(callId);
                return session ? session->identity().remoteDisplayName() : QString();
            },
            [this](const QString& text) { spoken << text; },
            [this](qint64 callId) { return manager->isMergingCall(callId); });
    }
    void TearDown() override {
        manager->endAllCalls();
        settle();
        announcer.reset();
        CallEngineTest::TearDown();
    }

    std::unique_ptr<VQX3CallStateAnnouncer> announcer;
    QStringList spoken;
};

TEST_F(CallStateAnnouncerTest, APlacedCallIsSaidConnectedHeldAndEndedByTheFarEndEachOnce) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const QString name = session->identity().remoteDisplayName().trimmed();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(spoken.contains("Call with " + name + " connected")) << spoken.join(" | ").toStdString();
    EXPECT_EQ(spoken.count("Call with " + name + " connected"), 1);

    spoken.clear();
    manager->holdCallWithId(session->callId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !spoken.isEmpty(); }));
    EXPECT_EQ(spoken, QStringList{"Call with " + name + " on hold"});
    spoken.clear();
    manager->unholdCallWithId(session->callId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !spoken.isEmpty(); }));
    EXPECT_EQ(spoken, QStringList{"Call with " + name + " resumed"});

    // The far end hangs up: the call is gone from the engine, its name is not.
    spoken.clear();
    ASSERT_TRUE(server->remoteHangUp(server->dialogIds().last()));
    ASSERT_TRUE(TestSupport::runUntil([&] { return spoken.contains("Call with " + name + " ended"); }))
        << spoken.join(" | ").toStdString();
}

TEST_F(CallStateAnnouncerTest, AnIncomingCallerIsSaidOnceThoughTheEngineRepeatsIt) {
    auto session = receiveCall(QStringLiteral("hank@lorimel.test"), QStringLiteral("Hank Hill"));
    ASSERT_TRUE(session);
    EXPECT_EQ(spoken.count("Incoming call from Hank Hill"), 1) << spoken.join(" | ").toStdString();
    NotificationCenter::defaultCenter().post(VQX3IncomingCall, session->callId());
    EXPECT_EQ(spoken.count("Incoming call from Hank Hill"), 1);
    // Notifications of something other than a call say nothing.
    NotificationCenter::defaultCenter().post(VQX3CallDidEndNotification, QStringLiteral("not a call"));
    EXPECT_EQ(spoken.filter("ended").size(), 0);
}

// A second client of the server that takes the call offered to it.
class AnnouncerTestFarEnd : public KXCallServiceDelegate {
public:
    void callServiceDidReceiveIncomingCall(const Service&, const Call& call) override { incoming = call; }
    std::shared_ptr<KXCall> incoming;
};

TEST_F(CallStateAnnouncerTest, ACallMergedIntoAnotherIsNotSaidToEndButTheConferenceIs) {
    auto farEnd = std::make_shared<AnnouncerTestFarEnd>();
    auto bob = registerFarEnd(QStringLiteral("bob@lorimel.test"), QStringLiteral("Bob Brandt"), farEnd);
    ASSERT_TRUE(bob);
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    const QString name = first->identity().remoteDisplayName().trimmed();
    first->holdCall();
    settle();
    auto second = manager->startCallWithNumber(QStringLiteral("bob@lorimel.test"), std::nullopt, nullptr);
    ASSERT_TRUE(waitUntilStarted(second));
    ASSERT_TRUE(TestSupport::runUntil([&] { return farEnd->incoming != nullptr; }));
    farEnd->incoming->accept();
    ASSERT_TRUE(TestSupport::runUntil([&] { return second->callState() == KXCallState::Established; }));

    // The held call joins the active one's conference: its row goes, the talk does not.
    spoken.clear();
    first->transfers().addToCall(*second);
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return second->isConference() && !manager->callSessionWithID(first->callId()); }));
    settle();
    EXPECT_TRUE(spoken.filter(QStringLiteral("ended")).isEmpty()) << spoken.join(" | ").toStdString();
    EXPECT_FALSE(manager->isMergingCall(first->callId()));

    // The conference itself ending is said.
    second->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return spoken.filter(QStringLiteral("ended")).size() == 1; }))
        << spoken.join(" | ").toStdString();
    EXPECT_FALSE(spoken.contains("Call with " + name + " ended")) << spoken.join(" | ").toStdString();
    farEnd->incoming.reset();
    bob->stop();
    settle();
}
