#include "CallFeaturesFixture.h"

#include "support/TestSupport.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"

namespace {

SimulatedPickupAlert ringing(const QString& callId, const QString& callingNumber = QString()) {
    SimulatedPickupAlert alert;
    alert.callId = callId;
    alert.callingNumber = callingNumber;
    alert.callingName = callingNumber.isEmpty() ? QString() : QStringLiteral("Carol");
    return alert;
}

SimulatedPickupAlert stopped() {
    SimulatedPickupAlert alert;
    alert.status = 2;
    return alert;
}

} // namespace

TEST_F(CallFeaturesTest, OneCallThroughThreeReportsIsAnnouncedOnceAndTwoCallsAsSeveral) {
    struct Case {
        const char* name;
        QList<SimulatedPickupAlert> reports;
        QStringList announced;
    };
    const QString details = VQX3CallFeatureCallPickupAlertingNotification;
    const QString empty = VQX3CallFeatureCallEmptyPickupAlertingNotification;
    const QString several = VQX3CallFeatureCallPickupMultipleAlertingNotification;
    const QList<Case> cases = {
        {"one call with details", {ringing("c1", "5551"), ringing("c1", "5551"), ringing("c1", "5551")}, {details}},
        {"one call without details", {ringing("c1"), ringing("c1"), ringing("c1")}, {empty}},
        {"two calls",
         {ringing("c1", "5551"), ringing("c2", "5552"), ringing("c1", "5551"), ringing("c2", "5552")},
         {details, several}},
        {"two calls without details", {ringing("c1"), ringing("c2"), ringing("c1")}, {empty, several}},
        {"without the enhanced alert",
         {[] {
             auto a = ringing("c1", "5551");
             a.enhancedPickupAlertOn = false;
             return a;
         }()},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->clear();
        for (const auto& report : c.reports) {
            features().sendPickupAlert(Alice, report);
        }
        settle();
        QStringList announcements;
        for (const auto& name : recorder->names()) {
            if (name == details || name == empty || name == several) {
                announcements << name;
            }
        }
        EXPECT_EQ(announcements, c.announced);
        EXPECT_EQ(recorder->named(VQX3CallFeatureDidChangeCallPickupAlertStatusNotification).size(), c.reports.size());
        EXPECT_TRUE(manager->callPickUpStatusAlerting());
        features().sendPickupAlert(Alice, stopped());
        settle();
        EXPECT_FALSE(manager->callPickUpStatusAlerting());
        EXPECT_EQ(recorder->named(VQX3CallFeatureCallPickupStoppedAlertingNotification).size(), 1);
        EXPECT_EQ(manager->callPickupAlertsCounter(), 0u);
        EXPECT_TRUE(manager->pickupAlertingDictionary().isEmpty());
    }
}

TEST_F(CallFeaturesTest, ThePickupAlertCarriesTheCallersDetailsAndComesBackAfterIgnoringACall) {
    features().sendPickupAlert(Alice, ringing("c1", "5551"));
    settle();
    const auto announced = recorder->named(VQX3CallFeatureCallPickupAlertingNotification);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().object.toLongLong(), 11);
    EXPECT_EQ(announced.first().userInfo.value(VQX3PickupAlertingCallingNumberKey).toString(), QStringLiteral("5551"));
    EXPECT_EQ(announced.first().userInfo.value(VQX3PickupAlertingCallbackTypeKey).toInt(), 3);

    recorder->clear();
    player->take();
    manager->didIgnoreAllAlertingCalls();
    const auto again = recorder->named(VQX3CallFeatureCallPickupAlertingNotification);
    ASSERT_EQ(again.size(), 1) << "announced again by the stored type";
    EXPECT_FALSE(again.first().object.isValid());
    EXPECT_EQ(again.first().userInfo.value(VQX3PickupAlertingCallingNameKey).toString(), QStringLiteral("Carol"));
    EXPECT_TRUE(player->take().isEmpty()) << "an alert with details has no tone to start";

    // Dismissed: further reports of the call stay quiet; the next alert is announced.
    manager->dismissPickupAlert();
    recorder->clear();
    features().sendPickupAlert(Alice, ringing("c1", "5551"));
    settle();
    EXPECT_TRUE(recorder->named(VQX3CallFeatureCallPickupAlertingNotification).isEmpty());
    features().sendPickupAlert(Alice, stopped());
    features().sendPickupAlert(Alice, ringing("c3", "5553"));
    settle();
    EXPECT_EQ(recorder->named(VQX3CallFeatureCallPickupAlertingNotification).size(), 1);

    // With no alert running, ignoring a call repeats nothing.
    features().sendPickupAlert(Alice, stopped());
    settle();
    recorder->clear();
    manager->didIgnoreAllAlertingCalls();
    EXPECT_TRUE(recorder->notifications.isEmpty());
}

TEST_F(CallFeaturesTest, ARingOnlyAlertPlaysItsToneUntilTheAlertEnds) {
    struct Case {
        int ringPattern;
        int ringType;
        QStringList sounds;
    };
    // Audio type 6 sounds once and the others loop, each until the alert ends; ring type 5
    // and a ring outside the table sound nothing.
    const QList<Case> cases = {{1, 9, {"play:6", "stop:6"}},
                               {1, 6, {"play:7", "stop:7"}},
                               {2, 6, {"play:11", "stop:11"}},
                               {1, 5, {}},
                               {3, 7, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("pattern %1, type %2").arg(c.ringPattern).arg(c.ringType).toStdString());
        SimulatedPickupAlert alert = ringing("c1");
        alert.pickupRingerOn = true;
        alert.ringPattern = c.ringPattern;
        alert.ringType = c.ringType;
        player->take();
        features().sendPickupAlert(Alice, alert);
        features().sendPickupAlert(Alice, alert);
        settle();
        features().sendPickupAlert(Alice, stopped());
        settle();
        EXPECT_EQ(player->take(), c.sounds) << "the tone starts once for a call that keeps ringing";
    }
}

TEST_F(CallFeaturesTest, PickupOfAGroupCallTakesTheCallRingingAtAColleague) {
    QList<SimulatedFeatureButton> buttons{{1, KXCallFeatureService::GroupCallPickup, QString(), QString(), 0, false}};
    features().setFeatureButtons(Alice, buttons);
    features().setPickupGroup(Alice, 4);
    features().setPickupGroup(Bob, 4);
    auto bob = signIn(Bob);
    auto bobCalls = std::make_shared<CreatedCalls>();
    bob->callService()->setDelegate(bobCalls);
    auto aliceCalls = std::make_shared<CreatedCalls>();
    user->callService()->setDelegate(aliceCalls);
    settle();

    std::optional<Error> result;
    int calls = 0;
    auto keep = [&](const std::optional<Error>& e) {
        ++calls;
        result = e;
    };
    manager->pickupGroupCallWithCompletionHandler(keep);
    settle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result) << "nothing rings in the group";
    EXPECT_EQ(openAlerts(), 0) << "pickup errors are the caller's to show";

    const qint64 dialog =
        server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), QStringLiteral("Carol"), Bob);
    ASSERT_NE(dialog, 0);
    settle();
    ASSERT_EQ(bobCalls->incoming.size(), 1);
    manager->pickupGroupCallWithCompletionHandler(keep);
    settle();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result);
    ASSERT_EQ(aliceCalls->created.size(), 1);
    EXPECT_EQ(aliceCalls->created.first()->state(), KXCallState::Established);
    EXPECT_EQ(aliceCalls->created.first()->remoteDisplayName(), QStringLiteral("Carol"));
    EXPECT_EQ(server->dialogState(dialog), SimulatedCallServer::DialogState::Connected);
    EXPECT_EQ(server->dialogCallee(dialog), Alice);
    EXPECT_NE(bobCalls->incoming.first()->state(), KXCallState::Alerting) << "it stopped ringing at Bob's";

    features().setRequestFailure(Alice, SimulatedCallFeatures::Request::PickupGroupCall, KXErrorRejected);
    manager->pickupGroupCallWithCompletionHandler(keep);
    settle();
    EXPECT_EQ(calls, 3);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), KXErrorRejected);
}

TEST_F(CallFeaturesTest, IgnoringTheLastRingingCallBringsThePickupAlertBackAndSignOutEndsIt) {
    features().sendPickupAlert(Alice, ringing("c1", "5551"));
    settle();
    const qint64 dialog =
        server->placeIncomingCall(QStringLiteral("dave@elsewhere.test"), QStringLiteral("Dave"), Alice);
    ASSERT_NE(dialog, 0);
    settle();
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    auto incoming = calls->findIncomingCall();
    ASSERT_TRUE(incoming);
    recorder->clear();
    calls->ignoreCallWithId(incoming->callId());
    settle();
    const auto again = recorder->named(VQX3CallFeatureCallPickupAlertingNotification);
    ASSERT_EQ(again.size(), 1);
    EXPECT_FALSE(again.first().object.isValid());

    // Signed out while it rings: nobody will report the end of the alert.
    recorder->clear();
    user->stop();
    settle();
    EXPECT_FALSE(manager->callPickUpStatusAlerting());
    EXPECT_EQ(recorder->named(VQX3CallFeatureCallPickupStoppedAlertingNotification).size(), 1);
}
