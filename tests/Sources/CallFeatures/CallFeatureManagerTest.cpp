#include "CallFeaturesFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallFeaturesSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include "support/TestSupport.h"

#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXCallForwardingStatus.h"
#include "Platform/VornuKexcore/Services/KXEnhancedCallForwardingStatus.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3EnhancedCallForwardingStatus.h"
#include "Sources/CallFeatures/VQX3IncomingCallFeatureSet.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

using Request = SimulatedCallFeatures::Request;

namespace {

bool enabledIn(const Notification& n) { return n.userInfo.value(VQX3FeatureEnabledKey).toBool(); }

} // namespace

TEST_F(CallFeaturesTest, ForwardingGoesOnAndOffAndRemembersTheDestinationAsTheServerKeepsIt) {
    provision({KXCallFeatureService::CallForwarding, KXCallFeatureService::CallForwardingBusyNoAnswer});
    ASSERT_TRUE(manager->isCallForwardingAllowed());
    std::optional<Error> result = Error();
    manager->enableCallForwarding(true, QString(), QStringLiteral(" 555-01 23 "),
                                  [&](const std::optional<Error>& e) { result = e; });
    settle();
    EXPECT_FALSE(result);
    EXPECT_TRUE(manager->isCallForwardingEnabled());
    EXPECT_EQ(manager->callForwardingDestination(), QStringLiteral("5550123"));
    EXPECT_EQ(manager->lastForwardedDestination(), QStringLiteral("5550123")) << "the server's form";
    auto on = recorder->named(VQX3CallFeatureManagerDidChangeCallForwardingNotification);
    ASSERT_EQ(on.size(), 1) << "a first report of on is announced";
    EXPECT_TRUE(enabledIn(on.first()));
    EXPECT_FALSE(on.first().userInfo.contains(VQX3FeatureOwnerExtensionKey));

    manager->enableCallForwarding(false, QString(), QString());
    settle();
    EXPECT_FALSE(manager->isCallForwardingEnabled());
    EXPECT_EQ(manager->lastForwardedDestination(), QStringLiteral("5550123")) << "switching off stores nothing";
    auto off = recorder->named(VQX3CallFeatureManagerDidChangeCallForwardingNotification);
    ASSERT_EQ(off.size(), 2);
    EXPECT_FALSE(enabledIn(off.last()));

    manager->enableCallForwardingBusyNoAnswer(true, QString(), QStringLiteral("6000"));
    settle();
    EXPECT_EQ(manager->lastForwardedDestination(), QStringLiteral("6000")) << "both kinds share the last destination";
    ASSERT_TRUE(preferences());
    EXPECT_EQ(preferences()->calls().lastCallForwardingDestination(), QStringLiteral("6000"));
}

TEST_F(CallFeaturesTest, TheFirstOffReportAfterTheServiceBecameUsableIsAbsorbed) {
    const auto service = user->callFeatureService();
    manager->callFeatureServiceDidChangeSendAllCallsStatus(service, false, QString());
    EXPECT_TRUE(recorder->notifications.isEmpty());
    manager->callFeatureServiceDidChangeSendAllCallsStatus(service, false, QString());
    ASSERT_EQ(recorder->named(VQX3CallFeatureManagerDidChangeSendAllCallsNotification).size(), 1);
    EXPECT_EQ(recorder->notifications.last().userInfo.value(VQX3FeatureTypeKey).toInt(), 1);

    // Another user's extension reaches listeners only as a status change.
    manager->callFeatureServiceDidChangeSendAllCallsStatus(service, true, QStringLiteral("2002"));
    EXPECT_EQ(recorder->named(VQX3CallFeatureManagerDidChangeSendAllCallsNotification).size(), 1);

    manager->callFeatureServiceDidBecomeUnavailable(service);
    manager->callFeatureServiceDidBecomeAvailable(service);
    recorder->clear();
    manager->callFeatureServiceDidChangeCallForwardingStatus(service, false, QString(), QString());
    manager->callFeatureServiceDidChangeAutoCallbackStatus(service, false);
    EXPECT_TRUE(recorder->notifications.isEmpty()) << "the rule starts again";
    manager->callFeatureServiceDidChangeAutoCallbackStatus(service, true);
    EXPECT_EQ(recorder->names(), QStringList{VQX3CallFeatureDidChangeAutomaticCallback});

    // QV900 reported before it is offered is only marked as seen.
    manager->callFeatureServiceDidChangeQV900Status(service, false);
    EXPECT_EQ(recorder->notifications.size(), 1);
    provision({KXCallFeatureService::QV900});
    recorder->clear();
    manager->callFeatureServiceDidChangeQV900Status(service, false);
    EXPECT_EQ(recorder->names(), QStringList{VQX3CallFeatureManagerDidChangeQV900Notification});
}

TEST_F(CallFeaturesTest, SendAllCallsForTheOwnLineAndForAnotherExtension) {
    provision({KXCallFeatureService::SendAllCalls});
    QList<SimulatedFeatureButton> buttons = features().featureButtons(Alice);
    buttons.append({9, KXCallFeatureService::SendAllCalls, QStringLiteral("2002"), QStringLiteral("Bob"), 0, false});
    features().setFeatureButtons(Alice, buttons);
    settle();

    manager->enableSendAllCalls(true, QStringLiteral("   "));
    settle();
    EXPECT_TRUE(features().sendAllCalls(Alice)) << "a blank extension means the own one";
    EXPECT_TRUE(manager->isSendAllCallsEnabled());
    EXPECT_EQ(recorder->named(VQX3CallFeatureManagerDidChangeSendAllCallsNotification).size(), 1);

    ASSERT_TRUE(manager->thirdPartyExtensions().contains(QStringLiteral("2002")));
    EXPECT_TRUE(manager->thirdPartyExtensions().value(QStringLiteral("2002"))->sendAllCallsFeature().available());
    manager->enableSendAllCalls(true, QStringLiteral("2002"));
    settle();
    EXPECT_TRUE(features().sendAllCalls(Alice, QStringLiteral("2002")));
    const auto status = recorder->named(VQX3CallFeatureManagerDidChangeFeatureStatusNotification);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().userInfo.value(VQX3FeatureOwnerExtensionKey).toString(), QStringLiteral("2002"));
    EXPECT_TRUE(enabledIn(status.first()));
    EXPECT_TRUE(manager->thirdPartyExtensions().value(QStringLiteral("2002"))->sendAllCallsFeature().enabled());
    EXPECT_EQ(recorder->named(VQX3CallFeatureManagerDidChangeSendAllCallsNotification).size(), 1);
}

TEST_F(CallFeaturesTest, EnhancedForwardingIsSentOnlyWhenAConditionDiffers) {
    provision({KXCallFeatureService::EnhancedCallForwarding});
    // The dialog's working copy of what the server holds: no destinations anywhere.
    VQX3EnhancedCallForwardingStatus edited(manager->enhancedCallForwardingStatusForExtension(QString()));
    EXPECT_TRUE(edited.isEqualToKXEnhancedCallForwardingStatus(manager->enhancedCallForwardingStatusForExtension({})))
        << "absent and empty destinations and owners are the same";
    edited.setOwnerExtension(QString(""));
    EXPECT_TRUE(edited.isEqualToKXEnhancedCallForwardingStatus(manager->enhancedCallForwardingStatusForExtension({})));

    edited.noReplyCallForwardingStatus().setEnabledForExternalCalls(true);
    edited.noReplyCallForwardingStatus().setDestinationForExternalCalls(QStringLiteral("+1 555 0100"));
    edited.setFeatureEnabled(true);
    ASSERT_FALSE(edited.isEqualToKXEnhancedCallForwardingStatus(manager->enhancedCallForwardingStatusForExtension({})));
    manager->setEnhancedCallForwardingStatus(edited.kxsdkEnhancedCallForwardingStatus(), QString());
    settle();
    EXPECT_EQ(features().requestCount(Alice, Request::EnhancedCallForwarding), 1);
    const auto stored = features().enhancedForwarding(Alice);
    EXPECT_TRUE(stored.enabled);
    EXPECT_TRUE(stored.noReply.externalEnabled);
    EXPECT_EQ(stored.noReply.externalDestination, QStringLiteral("+15550100"));
    EXPECT_FALSE(stored.busy.internalEnabled);
    EXPECT_TRUE(manager->isEnhancedCallForwardingEnabled());
    const auto posted = recorder->named(VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification);
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_TRUE(enabledIn(posted.last()));

    // The server's form of the destination reads back equal to what the dialog would
    // show after a reload; the flag alone is not compared.
    VQX3EnhancedCallForwardingStatus reloaded(manager->enhancedCallForwardingStatusForExtension(QString()));
    reloaded.setFeatureEnabled(false);
    EXPECT_TRUE(
        reloaded.isEqualToKXEnhancedCallForwardingStatus(manager->enhancedCallForwardingStatusForExtension({})));
    auto sdk = reloaded.kxsdkEnhancedCallForwardingStatus();
    EXPECT_EQ(sdk->status(), KXFeatureStatus::Off);
}

TEST_F(CallFeaturesTest, ARefusalOfEachSwitchReachesTheCallerOnceWithAnAlert) {
    provision({KXCallFeatureService::SendAllCalls, KXCallFeatureService::CallForwarding,
               KXCallFeatureService::CallForwardingBusyNoAnswer, KXCallFeatureService::EnhancedCallForwarding,
               KXCallFeatureService::QV900, KXCallFeatureService::AutomaticCallback, KXCallFeatureService::Exclusion});
    preferences()->calls().setLastCallForwardingDestination(QStringLiteral("4000"));
    using Run = std::function<void(VQX3CallFeatureManager&, VQX3CallFeatureManager::Completion)>;
    struct Case {
        const char* name;
        Request request;
        Run run;
    };
    const QList<Case> cases = {
        {"send all calls", Request::SendAllCalls, [](auto& m, auto c) { m.enableSendAllCalls(true, {}, c); }},
        {"forwarding", Request::CallForwarding,
         [](auto& m, auto c) { m.enableCallForwarding(true, {}, QStringLiteral("5000"), c); }},
        {"busy or no answer", Request::CallForwardingBusyNoAnswer,
         [](auto& m, auto c) { m.enableCallForwardingBusyNoAnswer(true, {}, QStringLiteral("5000"), c); }},
        {"enhanced forwarding", Request::EnhancedCallForwarding,
         [](auto& m, auto c) {
             VQX3EnhancedCallForwardingStatus status;
             status.setFeatureEnabled(true);
             status.busyCallForwardingStatus().setEnabledForInternalCalls(true);
             status.busyCallForwardingStatus().setDestinationForInternalCalls(QStringLiteral("5000"));
             m.setEnhancedCallForwardingStatus(status.kxsdkEnhancedCallForwardingStatus(), {}, c);
         }},
        {"QV900", Request::QV900, [](auto& m, auto c) { m.enableQV900(true, c); }},
        {"automatic callback", Request::AutoCallback, [](auto& m, auto c) { m.enableAutomaticCallback(true, c); }},
        {"exclusion", Request::Exclusion, [](auto& m, auto c) { m.enableExclusion(true, c); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        features().setRequestFailure(Alice, c.request, KXErrorRejected);
        int calls = 0;
        std::optional<Error> error;
        c.run(*manager, [&](const std::optional<Error>& e) {
            ++calls;
            error = e;
        });
        settle();
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), KXErrorRejected);
        EXPECT_EQ(openAlerts(), 1);
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        features().clearRequestFailure(Alice, c.request);
    }
    EXPECT_FALSE(manager->isSendAllCallsEnabled());
    EXPECT_FALSE(manager->isExclusionEnabled()) << "a failed switch changes nothing";
    EXPECT_EQ(manager->lastForwardedDestination(), QStringLiteral("4000"));

    // Without a feature service each switch answers once that there is none.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    const auto unserved =
        VQX3CallFeatureManager::create(nullptr, VQX3AlertHandler::sharedInstance(), VQX3AudioHelper::sharedInstance(),
                                       TestSupport::defaultContainerCallsSession());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int answers = 0;
        std::optional<Error> answer;
        c.run(*unserved, [&](const std::optional<Error>& e) {
            ++answers;
            answer = e;
        });
        settle();
        EXPECT_EQ(answers, 1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->domain(), VQX3CallFeatureManager::noServiceError().domain());
        EXPECT_EQ(answer->code(), VQX3CallFeatureManager::noServiceError().code());
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
    }
    EXPECT_FALSE(unserved->isExclusionEnabled());

    // The caller hears the end of its request also when the manager went away.
    int calls = 0;
    std::optional<Error> error;
    auto shortLived =
        VQX3CallFeatureManager::create(user->callFeatureService(), VQX3AlertHandler::sharedInstance(),
                                       VQX3AudioHelper::sharedInstance(), TestSupport::defaultContainerCallsSession());
    shortLived->enableQV900(true, [&](const std::optional<Error>& e) {
        ++calls;
        error = e;
    });
    shortLived.reset();
    settle();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VQX3CallFeatureManagerErrorDomain);
    EXPECT_EQ(openAlerts(), 0);
}

TEST_F(CallFeaturesTest, ExtendingTheCallIsPendingUntilTheServerAnswersAndNotAcrossSignIns) {
    provision({KXCallFeatureService::ExtendCall, KXCallFeatureService::Exclusion});
    recorder->clear();
    manager->extendActiveCall();
    EXPECT_TRUE(manager->isExtendActiveCallRequestPending());
    settle();
    EXPECT_FALSE(manager->isExtendActiveCallRequestPending());
    EXPECT_EQ(recorder->names(), QStringList({VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification,
                                              VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification}));

    features().setRequestFailure(Alice, Request::CancelExtendCall, KXErrorRejected);
    manager->cancelExtendingActiveCall();
    settle();
    EXPECT_EQ(openAlerts(), 1);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    manager->enableExclusion(true);
    settle();
    EXPECT_TRUE(manager->isExclusionEnabled());
    EXPECT_FALSE(manager->isExtendActiveCallAllowed()) << "not while exclusion is on";

    // A sign-out while a request is under way leaves nothing pending for the next user.
    features().setRequestFailure(Alice, Request::ExtendCall, 0);
    manager->extendActiveCall();
    manager->setCallFeatureService(signIn(Bob)->callFeatureService());
    EXPECT_FALSE(manager->isExtendActiveCallRequestPending());
    EXPECT_FALSE(manager->isExclusionEnabled());
    EXPECT_FALSE(manager->isCallFeatureServiceAvailable());
}

TEST_F(CallFeaturesTest, TheConnectionManagerKeepsOneManagerAndRetargetsItAtEachSignIn) {
    features().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::CallForwarding, QStringLiteral("2002"), QString(), 0, false}});
    settle();
    VQX3CallFeatureManager::installInConnectionManager(
        std::make_shared<TestSupport::DefaultContainerCallFeaturesSession>());
    auto connection = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    EXPECT_FALSE(connection->callFeatureManager());
    ASSERT_TRUE(connection->configureConnectionForUser(user, QStringLiteral("alice"), nullptr));
    const auto first = connection->callFeatureManager();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->callFeatureService(), user->callFeatureService());
    EXPECT_EQ(first->thirdPartyExtensions().size(), 1);
    connection->clearConfiguration();
    settle();

    auto bob = signIn(Bob);
    ASSERT_TRUE(connection->configureConnectionForUser(bob, QStringLiteral("bob"), nullptr));
    EXPECT_EQ(connection->callFeatureManager(), first);
    EXPECT_EQ(first->callFeatureService(), bob->callFeatureService());
    EXPECT_EQ(bob->callFeatureService()->delegate(), first);
    EXPECT_TRUE(first->thirdPartyExtensions().isEmpty()) << "Alice's extensions are not Bob's";
    connection->clearConfiguration();
    VQX3ConnectionHosts::install(std::shared_ptr<VQX3ConnectionHosts::CallFeatures>());
}

TEST_F(CallFeaturesTest, CapabilityQueriesFollowTheServer) {
    EXPECT_FALSE(manager->isAnyCallFeatureAvailable());
    EXPECT_FALSE(manager->callFeatureCapabilityAllowed(19)) << "no busy lamps";
    EXPECT_FALSE(manager->callFeatureCapabilityAllowed(23));
    features().setBusyIndicators(Alice, {{1, QStringLiteral("2002"), false}});
    features().setAutodials(Alice, {{2, QStringLiteral("Reception"), QStringLiteral("100"), true}});
    provision({KXCallFeatureService::CallUnpark});
    features().setCapabilityDenied(Alice, KXCallFeatureService::QV900, true);
    provision({KXCallFeatureService::QV900});
    EXPECT_TRUE(manager->callFeatureCapabilityAllowed(19));
    EXPECT_TRUE(manager->callFeatureCapabilityAllowed(20));
    EXPECT_FALSE(manager->callFeatureCapabilityAllowed(21));
    EXPECT_TRUE(manager->isFeaturesCollectionAvailable());
    EXPECT_FALSE(manager->isQV900Allowed()) << "offered, yet not for this user";
    EXPECT_TRUE(VQX3CallFeatureManager::featureSupportThirdPartyControl(18));
    EXPECT_FALSE(VQX3CallFeatureManager::featureSupportThirdPartyControl(5));
    EXPECT_EQ(VQX3CallFeatureManager::featureTypesForFeatureMask(1 | 8), QSet<int>({2, 1}));

    // The cache of other extensions is built once and dropped when the features change.
    QList<SimulatedFeatureButton> buttons = features().featureButtons(Alice);
    buttons.append({9, KXCallFeatureService::CallForwarding, QStringLiteral("2002"), QString(), 0, false});
    features().setFeatureButtons(Alice, buttons);
    settle();
    EXPECT_EQ(manager->thirdPartyExtensions().size(), 1);
    buttons.append({10, KXCallFeatureService::CallForwarding, QStringLiteral("2003"), QString(), 0, false});
    buttons.append({11, KXCallFeatureService::QV900, QStringLiteral("2003"), QString(), 0, false});
    features().setFeatureButtons(Alice, buttons);
    EXPECT_EQ(manager->thirdPartyExtensions().size(), 1) << "not before the server says so";
    settle();
    EXPECT_EQ(manager->thirdPartyExtensions().size(), 2);
}

TEST_F(CallFeaturesTest, ACapabilityChangeOfTheServerIsAnnouncedOnce) {
    provision({KXCallFeatureService::QV900});
    settle();
    ASSERT_TRUE(manager->isQV900Allowed());
    auto announced = [&] { return recorder->named(VQX3CallFeatureManagerDidChangeServiceAvailabilityNotification); };
    struct Step {
        bool denied;
        int announcements;
    };
    // Denying twice changes nothing the second time.
    for (const Step& step : {Step{true, 1}, Step{true, 0}, Step{false, 1}}) {
        recorder->clear();
        features().setCapabilityDenied(Alice, KXCallFeatureService::QV900, step.denied);
        settle();
        ASSERT_EQ(announced().size(), step.announcements) << step.denied;
        EXPECT_EQ(manager->isQV900Allowed(), !step.denied);
        if (step.announcements) {
            EXPECT_TRUE(announced().first().userInfo.isEmpty());
            EXPECT_FALSE(announced().first().object.isValid());
        }
    }
}

TEST_F(CallFeaturesTest, FeatureStatusChangesCarryTheirOwnerAndHuntGroupsTheirNumber) {
    const auto service = user->callFeatureService();
    auto report = [&](int type, int status, const QString& owner, int huntGroup) {
        manager->callFeatureServiceDidChangeFeatureStatus(
            service, std::make_shared<KXFeatureStatusParameters>(3, type, KXFeatureStatus(status), owner, QString(),
                                                                 QString(), QString(), false, nullptr, huntGroup));
    };
    report(21, 0, QString(), 7);
    report(21, 1, QString(), 0);
    EXPECT_TRUE(recorder->notifications.isEmpty()) << "a hunt group needs a status and a number";
    report(21, 1, QString(), 7);
    ASSERT_EQ(recorder->notifications.size(), 1);
    const auto& hunt = recorder->notifications.first().userInfo;
    EXPECT_EQ(hunt.value(VQX3FeatureHuntGroupNumberKey).toInt(), 7);
    EXPECT_EQ(hunt.value(VQX3FeatureStatusKey).toInt(), 1);
    EXPECT_FALSE(hunt.contains(VQX3FeatureOwnerExtensionKey)) << "the own extension carries no owner";

    report(4, 1, QString(), 0);
    EXPECT_TRUE(manager->isExclusionEnabled());
    report(4, 3, QString(), 0);
    EXPECT_TRUE(manager->isExclusionEnabled()) << "neither on nor off leaves it";
    report(4, 2, QString(), 0);
    EXPECT_FALSE(manager->isExclusionEnabled());
    report(2, 1, QStringLiteral("2002"), 0);
    EXPECT_EQ(recorder->notifications.last().userInfo.value(VQX3FeatureOwnerExtensionKey).toString(),
              QStringLiteral("2002"));
}
