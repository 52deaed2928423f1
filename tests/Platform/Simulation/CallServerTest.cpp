/*
 * Drives the simulated call server through its public requests, with recording clients as
 * endpoints and a manual clock in place of real time. The server's callbacks arrive through the Qt
 * event loop, so a request is followed by processing events, and by moving the clock where a delay
 * is involved, before the outcome is read. One test checks that order itself: no client may be
 * called back while its own request is still running. The others cover the feature buttons with
 * their error codes, and lines that have a colleague call back.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Telephony/SimulatedCallEndpoint.h"
#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A client that notes every server callback and whether one came while a request of
// its own was still running.
class CallServerTestEndpoint : public SimulatedCallEndpoint {
public:
    QStringList calls;
    bool inRequest = false;
    // Latches: once a callback has come during a request it stays true, so one check at the end
    // covers the whole scenario.
    bool calledInsideRequest = false;
    // The id of the latest dialog offered to this client, needed to answer it. Zero means that
    // nothing was offered yet.
    qint64 offered = 0;

    // Runs the work with the flag raised, so that a callback made directly from inside the server
    // call is seen by note(). The result is stored before the flag drops, so the work has to
    // return a value; a void lambda does not compile.
    template <typename Request>
    auto request(Request work) {
        inRequest = true;
        auto result = work();
        inRequest = false;
        return result;
    }
    void note(const QString& what) {
        calledInsideRequest = calledInsideRequest || inRequest;
        calls << what;
    }
    void dialogOffered(qint64 id, const QString&, const QString&) override {
        offered = id;
        note("offered");
    }
    void dialogAlerting(qint64) override { note("alerting"); }
    void dialogAnswered(qint64) override { note("answered"); }
    void dialogFailed(qint64, int, int) override { note("failed"); }
    void dialogEnded(qint64) override { note("ended"); }
    // Two different words, so that the recorded list shows the direction of the change as well as
    // its place in the order.
    void dialogRemoteHoldChanged(qint64, bool held) override { note(held ? "held" : "unheld"); }
    void dialogJoinedConference(qint64, const std::shared_ptr<SimulatedConferenceBridge>&) override { note("joined"); }
    void dialogReplaced(qint64, qint64, bool) override { note("replaced"); }
    void messageWaitingChanged(bool, int) override { note("mailbox"); }
};

// Handling one event may post another, so a single pass could stop halfway; twenty passes let such
// chains run out. The manual clock does not move here, so a test that waits for a delay has to
// advance it itself.
void settleCallServer() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(CallServerTest, NoClientHearsOfItsOwnRequestBeforeTheRequestReturned) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto server = std::make_shared<SimulatedCallServer>();
    server->addAccount(QStringLiteral("ann@lorimel.test"), QStringLiteral("a"), QStringLiteral("Ann"));
    server->addAccount(QStringLiteral("ben@lorimel.test"), QStringLiteral("b"), QStringLiteral("Ben"));
    // Set before Ann registers, which is why "mailbox" is the first thing she hears. Ben has no
    // such state and gets no such callback.
    server->setMessageWaiting(QStringLiteral("ann@lorimel.test"), true, 1);
    SimulatedRemotePartyScript line;
    line.answerDelay = 0;
    line.alertDelay = 0;
    server->addRemoteParty(QStringLiteral("5000"), line);
    server->addConference(QStringLiteral("7000"), QStringLiteral("Planning"));
    auto ann = std::make_shared<CallServerTestEndpoint>();
    auto ben = std::make_shared<CallServerTestEndpoint>();

    ann->request([&] { return server->registerEndpoint(QStringLiteral("ann@lorimel.test"), "a", ann).code; });
    ben->request([&] { return server->registerEndpoint(QStringLiteral("ben@lorimel.test"), "b", ben).code; });
    const qint64 toBen =
        ann->request([&] { return server->placeCall(QStringLiteral("ann@lorimel.test"), ann, QStringLiteral("ben")); });
    settleCallServer();
    // Relies on the events processed just before: until the offer has been delivered, the dialog
    // id is still zero and there is nothing to answer.
    ben->request([&] { return server->answerDialog(ben->offered, ben.get()); });
    settleCallServer();
    const qint64 toLine = ann->request(
        [&] { return server->placeCall(QStringLiteral("ann@lorimel.test"), ann, QStringLiteral("5000")); });
    clock->advance(0.1);
    settleCallServer();
    // Ben's call is put on hold before the merge, so the merge also has to take a held dialog
    // back; that is the later "unheld" in his list.
    ann->request([&] { return server->holdDialog(toBen, ann.get(), true); });
    settleCallServer();
    EXPECT_EQ(ann->request([&] { return server->mergeDialogs(toLine, toBen, ann.get()); }), 0);
    settleCallServer();
    const qint64 toMeeting = ann->request(
        [&] { return server->placeCall(QStringLiteral("ann@lorimel.test"), ann, QStringLiteral("7000")); });
    settleCallServer();
    ann->request([&] { return server->hangUpDialog(toMeeting, ann.get()); });
    settleCallServer();

    EXPECT_FALSE(ann->calledInsideRequest) << ann->calls.join(',').toStdString();
    EXPECT_FALSE(ben->calledInsideRequest) << ben->calls.join(',').toStdString();
    // The conference number answers without ringing, hence three "answered" but two "alerting".
    // Ann's own hold and hang-up are not echoed to her: there is no "held" and no "ended".
    EXPECT_EQ(ann->calls,
              QStringList({"mailbox", "alerting", "answered", "alerting", "answered", "joined", "joined", "answered"}));
    // His own answer is not reported back to him. "held" comes from Ann's hold, and the last three
    // come from her merge, in this order.
    EXPECT_EQ(ben->calls, QStringList({"offered", "held", "replaced", "unheld", "joined"}));
    // Takes the manual clock out again, so that later tests in the same process do not run on one
    // that stands still.
    Clock::setCurrent(nullptr);
}

TEST(CallServerFeaturesTest, FeatureRequestsFollowTheButtonsAndTheInjectedFailures) {
    SimulatedCallServer server;
    const QString alice = QStringLiteral("alice@lorimel.test");
    auto& features = server.callFeatures();
    EXPECT_EQ(features.setSendAllCalls(alice, QString(), true), 22) << "no button, no feature";
    features.addDemoFeatures(alice);
    // An empty extension stands for the user's own line, as the state read back for alice shows.
    EXPECT_EQ(features.setSendAllCalls(alice, QString(), true), 0);
    EXPECT_TRUE(features.sendAllCalls(alice));
    EXPECT_EQ(features.setSendAllCalls(alice, QStringLiteral("2002"), true), 22) << "not another extension's";
    // The target is kept as its digits, "(555) 01-23" becoming 5550123. Text without digits is
    // refused further down with 200, and the earlier target stays.
    EXPECT_EQ(features.setCallForwarding(alice, QString(), true, QStringLiteral("(555) 01-23")), 0);
    EXPECT_EQ(features.callForwarding(alice), QStringLiteral("5550123"));
    EXPECT_EQ(features.setCallForwarding(alice, QString(), true, QStringLiteral("call me")), 200);
    EXPECT_EQ(features.callForwarding(alice), QStringLiteral("5550123")) << "a refused request changes nothing";
    // The injected code wins over the server's own check: the same request gives 305 now and 22,
    // for the missing button, once the failure is cleared.
    features.setRequestFailure(alice, SimulatedCallFeatures::Request::QV900, 305);
    EXPECT_EQ(features.setQV900(alice, true), 305);
    features.clearRequestFailure(alice, SimulatedCallFeatures::Request::QV900);
    EXPECT_EQ(features.setQV900(alice, true), 22) << "the demo user has no QV900";
    EXPECT_EQ(features.setHuntGroupBusy(alice, 301, true), 0);
    EXPECT_EQ(features.huntGroupStatus(alice, 301), 1);
    // The demo features include hunt group 301 but not 302, so the second request is refused.
    EXPECT_EQ(features.setHuntGroupBusy(alice, 302, true), 1409);
    EXPECT_EQ(features.pickupGroupCall(alice), 5) << "nothing rings in the group";
    // Refused requests count too: one forwarding was accepted and one was turned down.
    EXPECT_EQ(features.requestCount(alice, SimulatedCallFeatures::Request::CallForwarding), 2);
}

// A line that calls back: whoever calls it is called back from the line's colleague
// after the delay, even when the first call was never answered; a line without a
// colleague to call from calls nobody back.
TEST(CallServerTest, ACallBackLineHasItsColleagueCallTheCallerBack) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto server = std::make_shared<SimulatedCallServer>();
    server->addAccount(QStringLiteral("ann@lorimel.test"), QStringLiteral("a"), QStringLiteral("Ann"));
    auto ann = std::make_shared<CallServerTestEndpoint>();
    server->registerEndpoint(QStringLiteral("ann@lorimel.test"), "a", ann);
    SimulatedRemotePartyScript line;
    line.behavior = SimulatedRemotePartyScript::Behavior::NoAnswer;
    line.callBackAfter = 3.0;
    line.callBackAddress = QStringLiteral("ben@lorimel.test");
    line.callBackDisplayName = QStringLiteral("Ben");
    server->addRemoteParty(QStringLiteral("5002"), line);
    // Copies the delay along with the rest, so if this line did call back, its call would come at
    // the same moment as the other's.
    SimulatedRemotePartyScript nobody = line;
    nobody.callBackAddress.clear();
    server->addRemoteParty(QStringLiteral("5003"), nobody);

    const qint64 first = server->placeCall(QStringLiteral("ann@lorimel.test"), ann, QStringLiteral("5002"));
    server->placeCall(QStringLiteral("ann@lorimel.test"), ann, QStringLiteral("5003"));
    settleCallServer();
    // Hanging up before the delay has passed shows that the call back does not depend on the first
    // call still being there.
    server->hangUpDialog(first, ann.get());
    // The two steps lie on either side of the 3.0 seconds: 2.9 is just too early, and 2.9 + 0.2 =
    // 3.1 is just past it.
    clock->advance(2.9);
    settleCallServer();
    EXPECT_EQ(ann->offered, 0) << "no call back before the delay";
    clock->advance(0.2);
    settleCallServer();
    // Stops the test here if no call came, since the dialog asked about next would not exist.
    ASSERT_NE(ann->offered, 0);
    EXPECT_EQ(server->dialogCaller(ann->offered), QStringLiteral("ben@lorimel.test"));
    // Both lines were called but one offer arrived, so the line without a colleague stayed silent.
    EXPECT_EQ(ann->calls.count("offered"), 1);
    Clock::setCurrent(nullptr);
}
