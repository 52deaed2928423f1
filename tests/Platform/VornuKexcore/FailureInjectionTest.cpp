#include "TelephonyFixture.h"

#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

using FailureInjectionTest = TelephonyTest;
using Request = SimulatedCallServer::CallRequest;

namespace {

int codeOf(const std::optional<Error>& error) { return error ? error->code() : 0; }

} // namespace

TEST_F(FailureInjectionTest, EveryCallRequestFailsWithTheInjectedCodeAndLeavesTheCallsAsTheyWere) {
    SimulatedRemotePartyScript quick;
    quick.displayName = QStringLiteral("Second Line");
    quick.alertDelay = 0;
    quick.answerDelay = 0;
    server->addRemoteParty(QStringLiteral("6000"), quick);
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto connected = [&](const QString& number) {
        auto call = dial(user, number, recorder);
        call->start();
        advance(0);
        advance(0);
        EXPECT_EQ(call->state(), KXCallState::Established);
        return call;
    };

    struct Case {
        Request request;
        int code;
    };
    const QList<Case> cases = {
        {Request::Hold, KXErrorMediaCreationFailure}, {Request::Answer, KXErrorMediaStartFailure},
        {Request::Transfer, KXErrorInvalidState},     {Request::Merge, KXErrorMediaStartFailure},
        {Request::Escalation, KXErrorFailed},         {Request::MediaChange, KXErrorMediaCreationFailure}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.request));
        server->setRequestFailure(c.request, c.code);
        std::optional<Error> result;
        QList<std::shared_ptr<KXCall>> calls;
        switch (c.request) {
        case Request::Hold: {
            auto call = connected(QStringLiteral("6000"));
            call->holdWithCompletionHandler([&](const std::optional<Error>& e) { result = e; });
            settle();
            EXPECT_EQ(call->state(), KXCallState::Established);
            EXPECT_FALSE(server->isHeldByClient(server->lastDialogTo(QStringLiteral("6000"))));
            calls << call;
            break;
        }
        case Request::Answer: {
            const qint64 dialog = server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), "Carol", Alice);
            settle();
            auto call = recorder->incoming;
            call->accept([&](const std::optional<Error>& e) { result = e; });
            settle();
            EXPECT_EQ(call->state(), KXCallState::Alerting);
            EXPECT_EQ(server->dialogState(dialog), SimulatedCallServer::DialogState::Alerting);
            calls << call;
            break;
        }
        case Request::Transfer: {
            auto call = connected(QStringLiteral("6000"));
            call->transferToRemoteAddress(Bob, [&](KXTransferStatus status, const std::optional<Error>& e) {
                if (status == KXTransferStatus::None) {
                    result = e;
                }
            });
            settle();
            EXPECT_EQ(call->state(), KXCallState::Established);
            calls << call;
            break;
        }
        case Request::Merge: {
            auto first = connected(QStringLiteral("6000"));
            auto second = connected(QStringLiteral("6000"));
            ASSERT_EQ(first->state(), KXCallState::Held) << "placing the second call holds the first";
            second->conference()->addParticipantFromCall(first, [&](const std::optional<Error>& e) { result = e; });
            settle();
            EXPECT_EQ(first->state(), KXCallState::Held);
            EXPECT_FALSE(second->isConference());
            calls << first << second;
            break;
        }
        case Request::Escalation: {
            auto call = connected(QStringLiteral("6000"));
            call->conference()->addParticipant(QStringLiteral("5000"),
                                               [&](const std::optional<Error>& e) { result = e; });
            settle();
            EXPECT_FALSE(call->isConference());
            calls << call;
            break;
        }
        case Request::MediaChange: {
            auto call = connected(QStringLiteral("6000"));
            call->setVideoMode(KXVideoMode::SendReceive, [&](const std::optional<Error>& e) { result = e; });
            settle();
            EXPECT_EQ(call->state(), KXCallState::Established);
            EXPECT_TRUE(call->videoChannels().isEmpty());
            calls << call;
            break;
        }
        }
        EXPECT_EQ(codeOf(result), c.code);
        server->clearRequestFailure(c.request);
        for (const auto& call : calls) {
            call->end();
        }
        settle();
    }
}

TEST_F(FailureInjectionTest, CallsToAnAddressFailWithOneTimePinAndMediaCodes) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    for (int code :
         {KXErrorOneTimePinRequired, KXErrorForbiddenOneTimePinRequired, KXErrorOneTimePINRequiredForVirtualRoomAccess,
          KXErrorOneTimePINRequiredForOwnerVirtualRoomAccess, KXErrorMediaCreationFailure, KXErrorMediaStartFailure}) {
        server->setCallFailure(QStringLiteral("7100@lorimel.test"), code);
        auto call = dial(user, QStringLiteral("7100"), recorder);
        call->start();
        settle();
        EXPECT_EQ(call->state(), KXCallState::Failed) << code;
        EXPECT_EQ(codeOf(recorder->lastError), code);
        call->end();
        settle();
    }
    server->clearCallFailure(QStringLiteral("7100@lorimel.test"));
    auto call = dial(user, QStringLiteral("5000"), recorder);
    call->start();
    advance(2.5);
    EXPECT_EQ(call->state(), KXCallState::Established) << "other addresses are not touched";
}

TEST_F(FailureInjectionTest, ANetworkOutageDropsCallsAndRegistrationUntilItIsOver) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto call = dial(user, QStringLiteral("5000"), recorder);
    call->start();
    advance(2.5);
    ASSERT_EQ(call->state(), KXCallState::Established);
    recorder->take();

    server->setNetworkOutage(true);
    settle();
    EXPECT_EQ(call->state(), KXCallState::Ended);
    EXPECT_FALSE(user->isRegistered());
    EXPECT_EQ(server->dialogState(server->lastDialogTo(QStringLiteral("5000"))),
              SimulatedCallServer::DialogState::Ended);
    const QStringList dropped = recorder->take();
    EXPECT_TRUE(dropped.contains("end:1")) << dropped.join(',').toStdString();
    EXPECT_TRUE(dropped.contains(QStringLiteral("failed:%1").arg(KXErrorConnectionFailure)));
    EXPECT_TRUE(dropped.contains("failedAll:retry"));

    advance(30);
    EXPECT_FALSE(user->isRegistered());
    EXPECT_TRUE(recorder->take().contains("failedAll:retry")) << "still down: it keeps trying";
    server->setNetworkOutage(false);
    advance(30);
    EXPECT_TRUE(user->isRegistered());
    EXPECT_TRUE(server->isRegistered(Alice));
}

TEST_F(FailureInjectionTest, AFailedUnregistrationIsReportedAndTheServerKeepsTheRegistration) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    server->setUnregistrationFailure(Alice, KXErrorTimeout);
    user->stop();
    settle();
    EXPECT_EQ(recorder->take(), QStringList({QStringLiteral("unregisterFailed:%1").arg(KXErrorTimeout),
                                             QStringLiteral("unregisteredAll")}));
    EXPECT_FALSE(user->isRegistered());
    EXPECT_TRUE(server->isRegistered(Alice));
    // A call the stale registration still brings is turned away, not shown.
    const qint64 stale =
        server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), QStringLiteral("Carol"), Alice);
    settle();
    EXPECT_FALSE(recorder->incoming);
    EXPECT_EQ(server->dialogState(stale), SimulatedCallServer::DialogState::Failed);
}
