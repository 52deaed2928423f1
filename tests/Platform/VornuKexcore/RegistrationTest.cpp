#include "TelephonyFixture.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXChallenge.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Platform/VornuKexcore/User/KXCredentialProvider.h"
#include "Platform/VornuKexcore/User/KXRegistrationGroup.h"
#include "Platform/VornuKexcore/User/KXSignalingServer.h"
#include "Platform/VornuKexcore/User/KXSignalingServerGroup.h"
#include "Platform/VornuKexcore/User/KXUserAdminEventDelegate.h"
#include "Platform/VornuKexcore/User/KXUserExternalAppInterfaceDelegate.h"

#include "support/TestSupport.h"

#include <QThread>

using RegistrationTest = TelephonyTest;

TEST_F(RegistrationTest, StartReportsOnlyThroughTheDelegateLaterAndStopUnregisters) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    user->setRegistrationDelegate(recorder);
    user->start();
    EXPECT_TRUE(recorder->events.isEmpty()) << "nothing may be reported inside start()";
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"registering", "registered", "registeredAll"}));
    EXPECT_TRUE(user->isRegistered());
    EXPECT_TRUE(server->isRegistered(Alice));
    EXPECT_EQ(user->signalingServer()->hostName(), QStringLiteral("registrar.lorimel.test"));

    user->stop();
    EXPECT_TRUE(recorder->events.isEmpty());
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"unregistered", "unregisteredAll"}));
    EXPECT_FALSE(server->isRegistered(Alice));
    EXPECT_TRUE(recorder->onMainThreadOnly);
}

TEST_F(RegistrationTest, FailuresCarryTheServersCodeAndWhetherItRetries) {
    struct Case {
        const char* name;
        QString password;
        int scriptedCode;
        bool scriptedRetry;
        int expectedCode;
        bool expectedRetry;
    };
    const Case cases[] = {
        {"wrong password", QStringLiteral("wrong"), 0, false, KXErrorAuthenticationFailure, false},
        {"server ended", QStringLiteral("alice-secret"), KXErrorServerEnded, false, KXErrorServerEnded, false},
        {"too many registrations", QStringLiteral("alice-secret"), KXErrorMaximumRegistrationsExceeded, false,
         KXErrorMaximumRegistrationsExceeded, false},
        {"temporary trouble", QStringLiteral("alice-secret"), 301, true, 301, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRegistrationFailure(Alice);
        if (c.scriptedCode != 0) {
            server->setRegistrationFailure(Alice, c.scriptedCode, c.scriptedRetry);
        }
        auto recorder = std::make_shared<TelephonyRecorder>();
        auto user = makeUser(Alice, c.password);
        user->setRegistrationDelegate(recorder);
        user->start();
        settle();
        EXPECT_EQ(recorder->take(), QStringList({"registering", QStringLiteral("failed:%1").arg(c.expectedCode),
                                                 c.expectedRetry ? "failedAll:retry" : "failedAll"}));
        ASSERT_TRUE(recorder->lastError);
        EXPECT_EQ(recorder->lastError->domain(), KXErrorDomain);
        EXPECT_FALSE(user->isRegistered());
        user->stop();
        settle();
    }
}

TEST_F(RegistrationTest, AFailureThatWillRetryRegistersOnceTheServerRecovers) {
    server->setRegistrationFailure(Alice, 301, true);
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    user->setRegistrationDelegate(recorder);
    user->start();
    settle();
    recorder->take();
    server->clearRegistrationFailure(Alice);
    advance(30);
    EXPECT_EQ(recorder->take(), QStringList({"registering", "registered", "registeredAll"}));
}

namespace {

// Answers from a worker thread, as a keychain lookup would.
class ThreadedProvider : public KXCredentialProvider {
public:
    explicit ThreadedProvider(QString password) : m_password(std::move(password)) {}
    void credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>& challenge,
                                               CredentialHandler completionHandler) override {
        ++challenges;
        realm = challenge->realm();
        const QString password = m_password;
        dispatchGlobal([completionHandler, password] {
            completionHandler(std::make_shared<KXCredential>(QStringLiteral("alice"), password));
            completionHandler(nullptr); // a second answer is ignored
        });
    }
    void credentialProviderDidReceiveCredentialAccepted(const std::shared_ptr<KXChallenge>&) override { ++accepted; }

    std::atomic<int> challenges{0};
    std::atomic<int> accepted{0};
    QString realm;

private:
    QString m_password;
};

class ExternalAppRecorder : public KXUserExternalAppInterfaceDelegate {
public:
    void userDidRegisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString& id) override {
        events << "register:" + id;
    }
    void userDidUnregisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString& id) override {
        events << "unregister:" + id;
    }
    QStringList events;
};

} // namespace

TEST_F(RegistrationTest, ACredentialProviderAnsweringFromAnyThreadRegistersTheUser) {
    auto provider = std::make_shared<ThreadedProvider>(QStringLiteral("alice-secret"));
    KXUserConfiguration configuration;
    configuration.userName = QStringLiteral("alice");
    configuration.domain = QStringLiteral("lorimel.test");
    configuration.credentialProvider = provider;
    auto user = KXUser::create(configuration, server);
    EXPECT_EQ(user->address(), Alice);
    auto recorder = std::make_shared<TelephonyRecorder>();
    user->setRegistrationDelegate(recorder);
    user->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return user->isRegistered(); }));
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"registering", "registered", "registeredAll"}));
    EXPECT_EQ(provider->challenges, 1);
    EXPECT_EQ(provider->accepted, 1);
    EXPECT_EQ(provider->realm, server->serverName());
    EXPECT_TRUE(recorder->onMainThreadOnly);
}

TEST_F(RegistrationTest, AnotherDeviceTakingTheAccountOverEndsTheRegistration) {
    auto first = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), first);
    auto second = std::make_shared<TelephonyRecorder>();
    auto other = signIn(Alice, QStringLiteral("alice-secret"), second);
    settle();
    EXPECT_EQ(first->take(), QStringList({"failed:302", "failedAll"}));
    EXPECT_FALSE(user->isRegistered());
    EXPECT_TRUE(other->isRegistered());
}

TEST_F(RegistrationTest, ExternalApplicationsAreReportedByTheirExactId) {
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    auto recorder = std::make_shared<ExternalAppRecorder>();
    user->setExternalAppInterfaceDelegate(recorder);
    SimulatedMediaDevices::sharedInstance().setExternalAppRegistered(QStringLiteral("Plantronics"), true);
    SimulatedMediaDevices::sharedInstance().setExternalAppRegistered(QStringLiteral("Plantronics"), false);
    EXPECT_TRUE(recorder->events.isEmpty());
    settle();
    EXPECT_EQ(recorder->events, QStringList({"register:Plantronics", "unregister:Plantronics"}));
}

namespace {

class AdminRecorder : public KXUserAdminEventDelegate {
public:
    QStringList events;
    void userDidReceiveRebootRequest(const std::shared_ptr<KXUser>&) override { events << "reboot"; }
    void userDidReceiveConfigurationReloadRequest(const std::shared_ptr<KXUser>&, const QString& reason) override {
        events << "reload:" + reason;
    }
    void userDidReceiveSignalingServerGroup(const std::shared_ptr<KXUser>&,
                                            const std::shared_ptr<KXSignalingServerGroup>& group) override {
        QStringList hosts;
        for (const auto& registrationGroup : group->registrationGroups()) {
            for (const auto& server : registrationGroup->servers()) {
                hosts << server->description();
            }
        }
        events << "group:" + hosts.join(QLatin1Char(','));
    }
};

} // namespace

TEST_F(RegistrationTest, AdministratorEventsReachTheSignedInUserLater) {
    server->setRegistrationGroups({QStringLiteral("sip1.lorimel.test"), QStringLiteral("sip2.lorimel.test")});
    auto admin = std::make_shared<AdminRecorder>();
    auto user = makeUser(Alice, QStringLiteral("alice-secret"));
    user->setUserAdminDelegate(admin);
    user->start();
    settle();
    EXPECT_EQ(admin->events, QStringList({"group:sip1.lorimel.test:5061,sip2.lorimel.test:5061"}));
    admin->events.clear();
    EXPECT_TRUE(server->sendRebootRequest(Alice));
    EXPECT_TRUE(server->sendConfigurationReloadRequest(Alice, QStringLiteral("new dial plan")));
    EXPECT_TRUE(admin->events.isEmpty());
    settle();
    EXPECT_EQ(admin->events, QStringList({"reboot", "reload:new dial plan"}));
    EXPECT_FALSE(server->sendRebootRequest(Bob)) << "Bob has no client signed in";
}
