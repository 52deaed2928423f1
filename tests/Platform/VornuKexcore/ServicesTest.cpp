#include "TelephonyFixture.h"

#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureServiceDelegate.h"
#include "Platform/VornuKexcore/Services/KXControllableEndpoint.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Platform/VornuKexcore/Services/KXOtherPhoneService.h"
#include "Platform/VornuKexcore/Services/KXSharedControlDelegate.h"
#include "Platform/VornuKexcore/Services/KXSharedControlService.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingService.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingServiceDelegate.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingStatus.h"

namespace {

class ServiceRecorder : public KXCallFeatureServiceDelegate,
                        public KXSharedControlDelegate,
                        public KXVoiceMessagingServiceDelegate {
public:
    QStringList events;
    void callFeatureServiceDidChangeCallForwardingStatus(const KXCallFeatureServiceDelegate::Service&, bool on,
                                                         const QString&, const QString& destination) override {
        events << QStringLiteral("forwarding:%1:%2").arg(on).arg(destination);
    }
    void sharedControlServiceDidFindControllableEndpoints(const KXSharedControlDelegate::Service&,
                                                          const QList<Endpoint>& endpoints) override {
        events << QStringLiteral("deskPhones:%1").arg(endpoints.size());
    }
    void sharedControlServiceDidConnectToEndpoint(const KXSharedControlDelegate::Service&,
                                                  const Endpoint& endpoint) override {
        events << "connected:" + endpoint->displayName();
    }
    void sharedControlServiceDidDisconnectFromEndpoint(const KXSharedControlDelegate::Service&,
                                                       const Endpoint& endpoint, const Error& error) override {
        events << QStringLiteral("disconnected:%1:%2").arg(endpoint->displayName()).arg(error.code());
    }
    void sharedControlServiceDidUpdateControllableEndpoints(const KXSharedControlDelegate::Service&,
                                                            const QList<Endpoint>& endpoints) override {
        events << QStringLiteral("deskPhonesUpdated:%1").arg(endpoints.size());
    }
    void
    sharedControlServiceDidDetectAllControllableEndpointsUnavailable(const KXSharedControlDelegate::Service&) override {
        events << "noDeskPhones";
    }
    void voiceMessagingServiceDidBecomeAvailable(const KXVoiceMessagingServiceDelegate::Service&) override {
        events << "voicemailAvailable";
    }
    void
    voiceMessagingServiceDidChangeVoiceMessagingStatus(const KXVoiceMessagingServiceDelegate::Service&,
                                                       const std::shared_ptr<KXVoiceMessagingStatus>& status) override {
        events << QStringLiteral("waiting:%1:%2").arg(status->isMessageWaiting()).arg(status->newMessageCount());
    }
};

} // namespace

using ServicesTest = TelephonyTest;

TEST_F(ServicesTest, ForwardingNeedsTheProvisionedFeatureAndADestination) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto features = user->callFeatureService();
    auto services = std::make_shared<ServiceRecorder>();
    features->setDelegate(services);
    std::optional<Error> result;
    auto keep = [&](const std::optional<Error>& error) { result = error; };

    features->setCallForwardingEnabled(true, QStringLiteral("5000"), keep);
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), KXErrorCapabilityDenied);

    server->callFeatures().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::CallForwarding, QString(), QStringLiteral("Forward"), 0, true}});
    features->setCallForwardingEnabled(true, QStringLiteral("  "), keep);
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), KXErrorInvalidParameter);
    features->setCallForwardingEnabled(true, QStringLiteral("50 00"), keep);
    settle();
    EXPECT_FALSE(result);
    EXPECT_TRUE(features->isCallForwardingEnabled());
    EXPECT_EQ(features->callForwardingDestination(), QStringLiteral("5000"));
    features->setCallForwardingEnabled(false, QString(), keep);
    settle();
    EXPECT_EQ(services->events, QStringList({"forwarding:1:5000", "forwarding:0:"}));
}

TEST_F(ServicesTest, OtherPhoneModeChecksTheNumberAndTheRegistration) {
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    auto otherPhone = user->otherPhoneService();
    std::optional<Error> result;
    auto keep = [&](const std::optional<Error>& error) { result = error; };
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+1 555 0100"), keep);
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), KXErrorInvalidState);

    auto recorder = std::make_shared<TelephonyRecorder>();
    user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    otherPhone = user->otherPhoneService();
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("call me; rm -rf"), keep);
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), KXErrorInvalidParameter);
    EXPECT_TRUE(otherPhone->otherPhoneNumber().isNull());
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+1 555 0100"), keep);
    settle();
    EXPECT_FALSE(result);
    EXPECT_EQ(otherPhone->otherPhoneNumber(), QStringLiteral("+1 555 0100"));
}

TEST_F(ServicesTest, MailboxAndDeskPhonesComeFromTheServer) {
    server->setVoicemailNumber(Alice, QStringLiteral("8000"));
    server->addDeskPhone(Alice, QStringLiteral("Desk 4711"), QStringLiteral("sip:desk4711@lorimel.test"));
    auto services = std::make_shared<ServiceRecorder>();
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    user->voiceMessagingService()->setDelegate(services);
    user->sharedControlService()->setSharedControlDelegate(services);
    user->start();
    settle();
    EXPECT_EQ(user->voiceMessagingService()->voicemailNumber(), QStringLiteral("8000"));
    server->setMessageWaiting(Alice, true, 2);
    settle();
    auto deskPhones = user->sharedControlService()->controllableEndpoints();
    ASSERT_EQ(deskPhones.size(), 1);
    user->sharedControlService()->activateSharedControlWithControllableEndpoint(deskPhones.first(), nullptr);
    settle();
    EXPECT_EQ(services->events,
              QStringList({"deskPhones:1", "voicemailAvailable", "waiting:1:2", "connected:Desk 4711"}));
}

TEST_F(ServicesTest, AMailboxThatWaitsAtSignInIsReportedAfterTheServiceBecameAvailable) {
    server->setMessageWaiting(Alice, true, 3);
    auto services = std::make_shared<ServiceRecorder>();
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    user->voiceMessagingService()->setDelegate(services);
    user->start();
    settle();
    EXPECT_EQ(services->events, QStringList({"voicemailAvailable", "waiting:1:3"}));
    ASSERT_TRUE(user->voiceMessagingService()->voiceMessagingStatus());
    EXPECT_EQ(user->voiceMessagingService()->voiceMessagingStatus()->newMessageCount(), 3);
}

TEST_F(ServicesTest, OtherPhoneModeRingsTheOtherNumberInsteadOfThisClient) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    user->otherPhoneService()->activateOtherPhoneModeWithNumber(QStringLiteral("+15550100"), nullptr);
    settle();
    const qint64 forwarded = server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), "Carol", Alice);
    ASSERT_NE(forwarded, 0);
    settle();
    EXPECT_FALSE(recorder->incoming) << "the client does not ring";
    EXPECT_EQ(server->dialogCallee(forwarded), QStringLiteral("+15550100"));
    EXPECT_EQ(server->dialogState(forwarded), SimulatedCallServer::DialogState::Alerting);

    user->otherPhoneService()->deactivateOtherPhoneModeWithCompletionHandler(nullptr);
    settle();
    server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), "Carol", Alice);
    settle();
    EXPECT_TRUE(recorder->incoming);
}

TEST_F(ServicesTest, TheMailboxTakesMessagesAndCallingItClearsMessageWaiting) {
    server->setVoicemailNumber(Alice, QStringLiteral("8000"));
    auto services = std::make_shared<ServiceRecorder>();
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    user->voiceMessagingService()->setDelegate(services);
    user->setRegistrationDelegate(recorder);
    user->start();
    settle();
    server->leaveVoicemail(Alice, QStringLiteral("carol@elsewhere.test"));
    server->leaveVoicemail(Alice, QStringLiteral("dave@elsewhere.test"));
    settle();
    EXPECT_EQ(server->voicemailCount(Alice), 2);
    EXPECT_TRUE(server->isMessageWaiting(Alice));
    auto call = dial(user, user->voiceMessagingService()->voicemailNumber(), recorder);
    call->start();
    settle();
    EXPECT_EQ(call->state(), KXCallState::Established);
    EXPECT_EQ(call->remoteDisplayName(), QStringLiteral("Voicemail"));
    call->end();
    settle();
    EXPECT_FALSE(server->isMessageWaiting(Alice));
    EXPECT_EQ(services->events, QStringList({"voicemailAvailable", "waiting:1:1", "waiting:1:2", "waiting:0:0"}));
}

TEST_F(ServicesTest, SharedControlMovesTheCallsToTheDeskPhoneAndReconnectsWhenThePhoneIsBack) {
    const QString desk = QStringLiteral("sip:desk4711@lorimel.test");
    server->addDeskPhone(Alice, QStringLiteral("Desk 4711"), desk);
    auto services = std::make_shared<ServiceRecorder>();
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    user->sharedControlService()->setSharedControlDelegate(services);
    auto before = dial(user, QStringLiteral("5000"), recorder);
    before->start();
    advance(2.5);
    const qint64 beforeDialog = server->lastDialogTo(QStringLiteral("5000"));
    EXPECT_TRUE(server->dialogDeskPhone(beforeDialog).isEmpty());

    auto control = user->sharedControlService();
    control->activateSharedControlWithControllableEndpoint(control->controllableEndpoints().value(0), nullptr);
    settle();
    EXPECT_EQ(server->dialogDeskPhone(beforeDialog), desk) << "the call moved to the desk phone";
    server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), QStringLiteral("Carol"), Alice);
    EXPECT_EQ(server->dialogDeskPhone(server->lastDialogTo(Alice)), desk);

    server->setDeskPhoneAvailable(Alice, desk, false);
    settle();
    EXPECT_FALSE(control->connectedEndpoint());
    EXPECT_TRUE(server->sharedControl(Alice).isEmpty());
    server->setDeskPhoneAvailable(Alice, desk, true);
    settle();
    ASSERT_TRUE(control->connectedEndpoint()) << "it reconnects by itself";
    EXPECT_EQ(server->sharedControl(Alice), desk);
    EXPECT_EQ(services->events, QStringList({"connected:Desk 4711", "disconnected:Desk 4711:803", "noDeskPhones",
                                             "deskPhonesUpdated:1", "connected:Desk 4711"}));

    control->deactivateSharedControlWithCompletionHandler(nullptr);
    settle();
    server->setDeskPhoneAvailable(Alice, desk, false);
    server->setDeskPhoneAvailable(Alice, desk, true);
    settle();
    EXPECT_FALSE(control->connectedEndpoint()) << "a phone the user let go stays unconnected";
    auto after = dial(user, QStringLiteral("5000"), recorder);
    after->start();
    settle();
    EXPECT_TRUE(server->dialogDeskPhone(server->lastDialogTo(QStringLiteral("5000"))).isEmpty());
}
