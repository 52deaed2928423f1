/*
 * Drives the connection manager through sign-in, registration, failure and sign-out against a
 * simulated call server, and checks what it posts, logs, stores and asks of the layers above it.
 * The usual path is configureConnectionForUser, connectToServer, then disconnect or
 * clearConfiguration; registration finishes later, so tests pump with runUntil before they assert.
 * Most tests share a fixture that records notifications, and the wiring test adds one recorder
 * standing in for all the host interfaces. The last two tests work without the fixture: one calls
 * the state manager directly, the other feeds server groups to a manager that has no user. The
 * server, notification centre, error centre and user defaults are reached through shared access
 * points, so tests use distinct addresses, clear entries or compare with a baseline.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VQXLibrary/VQXLUserDefaultsUtil.h"
#include "Platform/VornuKexcore/User/KXRegistrationGroup.h"
#include "Platform/VornuKexcore/User/KXSignalingServer.h"
#include "Platform/VornuKexcore/User/KXSignalingServerGroup.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3ConnectionStateManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Splits what the notification centre delivers into two records: state changes as their integer
// values, and the names of other notifications that begin with VQX3. Keeping them apart lets a
// test compare the exact state sequence without listing the unrelated names posted in between.
struct ConnectionLifecycleFixture : ::testing::Test {
    std::shared_ptr<SimulatedCallServer> server = SimulatedCallServer::sharedInstance();
    QList<int> states;
    QStringList posted;
    // Declared after both lists because the callback writes to them: members are built in
    // declaration order and destroyed in reverse, so the lists exist before the observer is added
    // and outlive the token. The empty name subscribes to more than one notification, which is why
    // the callback sorts by name itself.
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(QString(), [this](const Notification& n) {
        if (n.name == VQX3ConnectionStateChangeNotification) {
            states << n.object.toInt();
        } else if (n.name.startsWith(QStringLiteral("VQX3"))) {
            posted << n.name;
        }
    });

    // The account is added to the server before the user is created, with the same password on
    // both sides, so a later registration for this address can succeed. A test that wants a
    // failure sets it on the server by address afterwards.
    std::shared_ptr<KXUser> makeUser(const QString& address) {
        server->addAccount(address, QStringLiteral("secret"));
        KXUserConfiguration configuration;
        configuration.address = address;
        configuration.password = QStringLiteral("secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        return KXUser::create(configuration, server);
    }
    // The provider is set through a static call and would otherwise carry over into the next test.
    // An empty function removes it.
    void TearDown() override { VQX3CallEngineSettings::setConfigurationValueProvider({}); }
};

} // namespace

TEST_F(ConnectionLifecycleFixture, SignInRegistersAndSignOutUnregistersWithEveryStatePosted) {
    auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    EXPECT_EQ(manager->connectionState(), VQX3ConnectionState::None);
    auto user = makeUser(QStringLiteral("carol@lorimel.test"));
    ASSERT_TRUE(manager->configureConnectionForUser(user, QStringLiteral("carol"), nullptr));
    auto sharedControl = manager->sharedControlManager();
    auto otherPhone = manager->otherPhoneManager();
    auto voiceMail = manager->voiceMailManager();
    ASSERT_TRUE(sharedControl && otherPhone && voiceMail);
    EXPECT_EQ(sharedControl->sharedControlService(), user->sharedControlService());

    // Stays empty until the completion callback runs, so the wait can tell "not finished" from
    // "finished, not fatal", which a plain bool starting at false could not.
    std::optional<bool> outcome;
    manager->connectToServer(true, [&](bool fatal) { outcome = fatal; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(manager->connectionState(), VQX3ConnectionState::Connected);
    EXPECT_FALSE(manager->shouldReportTimeSinceLastRegistration());
    EXPECT_EQ(posted.count(VQX3ConnectedToServer), 1);
    EXPECT_EQ(posted.count(VQX3UserDidRegisterNotification), 1);

    manager->disconnect();
    // Waits for the notification rather than checking at once, because the sign-out completes
    // while the loop is pumped. Only after it has arrived is the state sequence below complete.
    ASSERT_TRUE(TestSupport::runUntil([&] { return posted.contains(VQX3DisconnectedToServer); }));
    // 2 is connecting, 3 connected, 4 the step on the way out and 1 disconnected. Configuring the
    // user posts no state, so the list starts with the connect call.
    EXPECT_EQ(states, QList<int>({2, 3, 4, 1}));
    manager->clearConfiguration();
    EXPECT_FALSE(manager->user());
    EXPECT_EQ(states, QList<int>({2, 3, 4, 1})) << "nothing more to post";
    // The local pointers hold the first sign-in's managers alive, so these comparisons, and the
    // inequality after the second sign-in, are about object identity and cannot be fooled by a
    // freed address being reused.
    EXPECT_EQ(manager->sharedControlManager(), sharedControl) << "kept through the sign-out";
    EXPECT_EQ(manager->voiceMailManager(), voiceMail) << "kept until the next sign-in replaces it";

    // A second sign-in re-targets the shared-control and other-phone managers at the new
    // user's services and makes a new voicemail box.
    auto second = makeUser(QStringLiteral("dave@lorimel.test"));
    ASSERT_TRUE(manager->configureConnectionForUser(second, QStringLiteral("dave"), nullptr));
    EXPECT_EQ(manager->sharedControlManager(), sharedControl);
    // The same manager object now answers with the second user's service, so code that keeps a
    // pointer to it across sign-ins follows the new user without fetching it again.
    EXPECT_EQ(sharedControl->sharedControlService(), second->sharedControlService());
    EXPECT_EQ(manager->otherPhoneManager(), otherPhone);
    EXPECT_EQ(otherPhone->otherPhoneService(), second->otherPhoneService());
    ASSERT_TRUE(manager->voiceMailManager());
    EXPECT_NE(manager->voiceMailManager(), voiceMail);

    // The sign-out undoes the wiring and leaves the state as the registration callbacks
    // left it: the SDK user's stop (the client library's part of a sign-out) posts 4, then 1.
    manager->connectToServer(false, {});
    // No completion callback was passed this time, so the state itself is what the wait watches.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Connected; }));
    manager->clearConfiguration();
    EXPECT_EQ(manager->connectionState(), VQX3ConnectionState::Connected);
    // The first four entries, 2, 3, 4, 1, belong to the first sign-in. Skipping them leaves 2, 3
    // for this one, which shows that clearConfiguration added neither 4 nor 1.
    EXPECT_EQ(states.mid(4), QList<int>({2, 3}));
}

namespace {

// What the layers above the call engine are asked at sign-in and sign-out, in order.
struct SignInRecorder final : VQX3ConnectionHosts::CallFeatures,
                              VQX3ConnectionHosts::CallLog,
                              VQX3ConnectionHosts::Portal,
                              VQX3ConnectionHosts::Messaging,
                              VQX3ConnectionHosts::Presence,
                              VQX3ConnectionHosts::Contacts,
                              VQX3ConnectionHosts::Calendar,
                              VQX3ConnectionHosts::Application {
    // One list serves all the interfaces, so the order of calls across different hosts can be
    // compared, not just the order within one.
    QStringList steps;
    bool launchAtLogin = false;
    QString displayName = QStringLiteral("Carol Example");
    // Taken at the moment the contact list is cleared, because the call session manager is not a
    // recorded host and its place in the order would not show in the steps.
    std::shared_ptr<KXUser> userOfTheCallsAtClearing;
    // Remembered from the presence call, the one that stores the user, so that the sign-out can
    // look at the user's delegate. Being weak, it has to be locked before use and may come back
    // empty.
    std::weak_ptr<KXUser> signedIn;

    std::shared_ptr<VQX3CallFeatureManager>
    callFeatureManagerForService(const std::shared_ptr<VQX3CallFeatureManager>& existing,
                                 const std::shared_ptr<KXCallFeatureService>&) override {
        steps << QStringLiteral("callFeatures");
        // Handing back what was passed in adds no manager of the recorder's own; the connection
        // manager has to get through the sign-in with whatever it already had.
        return existing;
    }
    std::shared_ptr<VQX3CallLogsManager> callLogsManagerForService(const std::shared_ptr<VQX3CallLogsManager>& existing,
                                                                   const std::shared_ptr<KXCallLogService>&) override {
        steps << QStringLiteral("callLog");
        return existing;
    }
    void signOutCallLogsManager(const std::shared_ptr<VQX3CallLogsManager>&) override {
        steps << QStringLiteral("callLogSignOut");
    }
    std::shared_ptr<VQX3UnifiedPortalJoinService>
    unifiedPortalManagerForService(const std::shared_ptr<VQX3UnifiedPortalJoinService>& existing,
                                   const std::shared_ptr<KXUnifiedPortalService>&) override {
        steps << QStringLiteral("portal");
        return existing;
    }
    std::shared_ptr<VQX3QIBMessagingManager> messagingManagerForUser(const std::shared_ptr<VQX3QIBMessagingManager>&,
                                                                     const std::shared_ptr<KXUser>&) override {
        steps << QStringLiteral("messaging");
        return nullptr;
    }
    // The sign-out reaches this even though messagingManagerForUser returned null, so the step
    // records that the clean-up was requested, not that a manager existed.
    void endMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>&) override {
        steps << QStringLiteral("messagingCleanUp");
    }
    void messagingManagerDidUnregister(const std::shared_ptr<VQX3QIBMessagingManager>&) override {}
    std::shared_ptr<VQX3PresenceManager> presenceManagerForUser(const std::shared_ptr<KXUser>& user) override {
        steps << QStringLiteral("presence");
        signedIn = user;
        return nullptr;
    }
    void cleanUpPresenceManager(const std::shared_ptr<VQX3PresenceManager>&) override {
        steps << QStringLiteral("presenceCleanUp");
    }
    std::shared_ptr<VQX3ContactsManager> contactsManagerForService(const std::shared_ptr<VQX3ContactsManager>& existing,
                                                                   const std::shared_ptr<KXContactService>&) override {
        steps << QStringLiteral("contactService");
        return existing;
    }
    void removeContactService(const std::shared_ptr<VQX3ContactsManager>&) override {
        // The user no longer reports to the connection by then.
        const auto user = signedIn.lock();
        // The extra step is added only if the user is still alive and its registration delegate is
        // already null. If the delegate were cleared after this call, the step would be missing
        // and the expected sign-out list would not match.
        if (user && !user->registrationDelegate()) {
            steps << QStringLiteral("delegatesCleared");
        }
        steps << QStringLiteral("noContactService");
    }
    void clearContactList(const std::shared_ptr<VQX3ContactsManager>&) override {
        // Goes through the default container so that it sees the same call session manager the
        // sign-in has just given the user to. A container without one yields null here, which is
        // recorded as no user.
        auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
        userOfTheCallsAtClearing = calls ? calls->user() : nullptr;
        steps << QStringLiteral("clearContactList");
    }
    // Adds no step, as do launchOnLogin and messagingManagerDidUnregister, so the expected lists
    // need not account for these calls.
    QString userDisplayName(const std::shared_ptr<VQX3ContactsManager>&) override { return displayName; }
    std::shared_ptr<VQX3EWSProvider> startMeetingsManager(const std::shared_ptr<VQX3EWSProvider>& existing) override {
        steps << QStringLiteral("calendarStart");
        return existing;
    }
    void stopMeetingsManager(const std::shared_ptr<VQX3EWSProvider>&) override {
        steps << QStringLiteral("calendarStop");
    }
    bool launchOnLogin() override { return launchAtLogin; }
    void setLaunchOnLogin(bool launch) override {
        // The bool is written as a number, so turning the login item on gives "launchOnLogin:1".
        // Storing the value as well makes the next launchOnLogin call report it, which the later
        // sign-in with a matching preference relies on.
        steps << QStringLiteral("launchOnLogin:%1").arg(launch);
        launchAtLogin = launch;
    }
    void clearLastLogoutError() override { steps << QStringLiteral("clearLastLogoutError"); }
};

// Supplies the two components the wiring test looks up by type. Both are lazy singletons, so the
// test, the recorder and the code under test get the same configuration and the same call session
// manager, and a change made through one is seen by the others.
class SignInTestAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("SignInTestAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3CallSessionManager>(
                    QStringLiteral("callSessionManager"), VQX3Scope::LazySingleton, [](VQX3Resolution&) {
                        return std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                                        VQX3AudioHelper::sharedInstance());
                    })};
    }
};

} // namespace

TEST_F(ConnectionLifecycleFixture, TheSignInWiresTheUsersServicesInOrderAndTheFirstOneSetsTheLoginItem) {
    // Has to come before the configuration is fetched and before the manager signs in, since both
    // use the default container.
    VQX3Container::containerWithAssemblies({std::make_shared<SignInTestAssembly>()})->makeDefault();
    auto recorder = std::make_shared<SignInRecorder>();
    // The recorder converts to eight host interfaces, so each cast states which one is being
    // registered. The casts share ownership of a single object, so all the calls end in the same
    // step list.
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::CallFeatures>(recorder));
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::CallLog>(recorder));
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::Portal>(recorder));
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::Messaging>(recorder));
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::Presence>(recorder));
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::Contacts>(recorder));
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::Calendar>(recorder));
    VQX3ConnectionHosts::install(std::static_pointer_cast<VQX3ConnectionHosts::Application>(recorder));
    auto config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    ASSERT_TRUE(config);
    // The preference is on while the recorder's login item starts off, and this mismatch is what
    // makes the first sign-in change the item. With the two equal, as in the later sign-in below,
    // nothing is set.
    config->application().setFirstLogIn(true);
    config->application().setApplicationAutoStart(true);

    auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    auto user = makeUser(QStringLiteral("carol@lorimel.test"));
    // Created before the configure call because the login message is written during it.
    TestSupport::LogCapture log;
    ASSERT_TRUE(manager->configureConnectionForUser(user, QStringLiteral("carol"), nullptr));
    // The contact service comes before every per-user manager, the contact list is
    // emptied only once the calls have the user.
    EXPECT_EQ(recorder->steps,
              QStringList({QStringLiteral("contactService"), QStringLiteral("callFeatures"), QStringLiteral("presence"),
                           QStringLiteral("callLog"), QStringLiteral("portal"), QStringLiteral("messaging"),
                           QStringLiteral("clearContactList"), QStringLiteral("calendarStart"),
                           QStringLiteral("launchOnLogin:1")}));
    EXPECT_EQ(recorder->userOfTheCallsAtClearing, user);
    EXPECT_TRUE(log.contains(QStringLiteral("First login attempt, launch on login will be changed to '1'")));
    EXPECT_FALSE(config->application().firstLogIn());
    // The stored name is the display name supplied by the contacts host, not the "carol" passed as
    // the user name.
    EXPECT_EQ(VQX3AccountDefaults::lastUsedVerdakUserName(), QStringLiteral("Carol Example"));

    // Emptied before each phase so that the next check sees only the steps of that phase.
    recorder->steps.clear();
    manager->connectToServer(false, {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Connected; }));
    EXPECT_TRUE(recorder->steps.contains(QStringLiteral("clearLastLogoutError")));

    recorder->steps.clear();
    manager->clearConfiguration();
    // The first two entries come from a single removeContactService call: the recorder notes the
    // cleared delegate and then the call itself.
    EXPECT_EQ(recorder->steps, QStringList({QStringLiteral("delegatesCleared"), QStringLiteral("noContactService"),
                                            QStringLiteral("messagingCleanUp"), QStringLiteral("presenceCleanUp"),
                                            QStringLiteral("calendarStop"), QStringLiteral("callLogSignOut")}));
    EXPECT_FALSE(VQX3Container::defaultContainer()->component<VQX3CallSessionManager>()->user())
        << "the calls let the signed-out user go";
    recorder->steps.clear();
    manager->clearConfiguration();
    EXPECT_TRUE(recorder->steps.isEmpty()) << "signed out already: nothing to undo";
    // The shared-control manager is kept, with the desk-phone mode a stored preference;
    // with nobody signed in no calls are on a desk phone whatever it says.
    ASSERT_TRUE(manager->sharedControlManager());
    config->calls().setSharedControlMode(VQX3SharedControlManager::DeskPhoneMode);
    // The two objects answer differently by design of the check: the shared-control manager goes
    // by the stored mode alone, while the connection manager also needs a signed-in user.
    EXPECT_TRUE(manager->sharedControlManager()->isSharedControlEnabled());
    EXPECT_FALSE(manager->isSharedControlEnabled());
    // Puts the mode back so that the next sign-in does not start in desk-phone mode.
    config->calls().setSharedControlMode(0);

    // A later first sign-in whose preference already matches the login item changes
    // nothing and logs nothing, but still ends the first sign-in.
    config->application().setFirstLogIn(true);
    recorder->displayName = QString();
    recorder->steps.clear();
    // The earlier capture already holds the first-login message, so its absence can only be shown
    // with a new one.
    TestSupport::LogCapture second;
    ASSERT_TRUE(manager->configureConnectionForUser(makeUser(QStringLiteral("dave@lorimel.test")),
                                                    QStringLiteral("dave"), nullptr));
    EXPECT_FALSE(recorder->steps.contains(QStringLiteral("launchOnLogin:1")));
    EXPECT_FALSE(second.contains(QStringLiteral("First login attempt")));
    EXPECT_FALSE(config->application().firstLogIn());
    EXPECT_TRUE(VQX3AccountDefaults::lastUsedVerdakUserName().isNull()) << "an unknown name removes the stored one";
}

TEST_F(ConnectionLifecycleFixture, AnAdministratorsReloadRequestAsksForTheForcedUpdate) {
    auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    const QString address = QStringLiteral("gina@lorimel.test");
    ASSERT_TRUE(manager->configureConnectionForUser(makeUser(address), QStringLiteral("gina"), nullptr));
    manager->connectToServer(false, {});
    // The request is sent to a registered user, so the test waits for the connection first.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Connected; }));
    TestSupport::LogCapture log;
    ASSERT_TRUE(server->sendConfigurationReloadRequest(address, QStringLiteral("admin")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return log.contains(QStringLiteral("Received configuration reload")); }));
    // The log is the evidence that the request was passed on: the forced update was asked for and
    // turned down because the feature is off, rather than the request stopping at the first
    // message.
    EXPECT_TRUE(log.contains(QStringLiteral("Mirrowel is not enabled. Ignore forceUpdateAndRestart request.")));
    manager->clearConfiguration();
}

TEST_F(ConnectionLifecycleFixture, ASecondConfigurationIsRefusedAndChangesNothing) {
    auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    auto first = makeUser(QStringLiteral("erin@lorimel.test"));
    ASSERT_TRUE(manager->configureConnectionForUser(first, QStringLiteral("erin"), nullptr));
    TestSupport::LogCapture log;
    EXPECT_FALSE(manager->configureConnectionForUser(makeUser(QStringLiteral("frank@lorimel.test")),
                                                     QStringLiteral("frank"), nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("Server connection already configured"), KXULogLevel::Error));
    // The refusal comes before any field is written: user and user name both still belong to the
    // first sign-in.
    EXPECT_EQ(manager->user(), first);
    EXPECT_EQ(manager->username(), QStringLiteral("erin"));
    EXPECT_FALSE(manager->configureConnectionForUser(nullptr, QStringLiteral("x"), nullptr));
    manager->clearConfiguration();
    // The null user was refused above while a configuration was in place, which alone could
    // explain it. After clearing, only the null can be the reason.
    EXPECT_FALSE(manager->configureConnectionForUser(nullptr, QStringLiteral("x"), nullptr));
    // The name also survives clearConfiguration, so a non-empty username does not mean that
    // somebody is signed in; user() tells that.
    EXPECT_EQ(manager->username(), QStringLiteral("erin")) << "a refused user leaves every field";
}

TEST_F(ConnectionLifecycleFixture, FailuresOnAllServersReportTheFatalOnesOnlyWhenTheSdkGivesUp) {
    struct Case {
        int code;
        bool willRetry;
        // Empty means the failure is not fatal, and the expected outcome and notifications are
        // both derived from it.
        QString fatalNotification;
    };
    // Fatal needs both a particular code and no retry. 302 without retry is fatal, the same 302
    // with a retry pending is not, and 500 is not even though no retry follows.
    const QList<Case> cases = {
        {302, false, VQX3NotificationDisconnectedFromServerBecauseOfMDA},
        {304, false, VQX3NotificationUnrecoverableServerConnectionFailure},
        {302, true, QString()},
        {500, false, QString()},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        posted.clear();
        // Gives fail0 to fail3, one address per case, because the server is shared and keeps its
        // failures by address.
        const QString address = QStringLiteral("fail%1@lorimel.test").arg(index++);
        auto user = makeUser(address);
        // Must be in place before connectToServer, as the registration started there is what picks
        // up the failure.
        server->setRegistrationFailure(address, c.code, c.willRetry);
        auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
        ASSERT_TRUE(manager->configureConnectionForUser(user, QStringLiteral("u"), nullptr));
        std::optional<bool> outcome;
        TestSupport::LogCapture log;
        manager->connectToServer(false, [&](bool fatal) { outcome = fatal; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return outcome.has_value(); }));
        // The line gives each server's whole error, not its code alone.
        const auto failed =
            log.textsAt(KXULogLevel::Debug).filter(QStringLiteral("Failed to register with all servers"));
        ASSERT_EQ(failed.size(), 1);
        // The space after the number closes it, so "Code=302 " would not match a longer code such
        // as 3020.
        EXPECT_TRUE(failed.first().contains(QStringLiteral("Error Domain=")) &&
                    failed.first().contains(QStringLiteral("Code=%1 ").arg(c.code)))
            << failed.first().toStdString();
        EXPECT_EQ(*outcome, !c.fatalNotification.isEmpty());
        EXPECT_EQ(manager->connectionState(), VQX3ConnectionState::Disconnected);
        // For 304 without retry this becomes the unrecoverable failure followed by the failed
        // registration, and the callback gets true. For 500 it is the failed registration alone,
        // and the callback gets false.
        QStringList expected;
        if (!c.fatalNotification.isEmpty()) {
            expected << c.fatalNotification;
        }
        expected << VQX3UserDidFailToRegisterNotification;
        // The successful registration is listed too, so that one posted by mistake stays in the
        // list and fails the comparison. Other VQX3 names are dropped, and the order of the rest
        // is kept.
        const QStringList outcomes = {VQX3NotificationDisconnectedFromServerBecauseOfMDA,
                                      VQX3NotificationUnrecoverableServerConnectionFailure,
                                      VQX3UserDidFailToRegisterNotification, VQX3UserDidRegisterNotification};
        posted.removeIf([&](const QString& name) { return !outcomes.contains(name); });
        EXPECT_EQ(posted, expected);
        // Expected in every case: a failure that is not fatal still leaves an entry in the error
        // centre.
        EXPECT_TRUE(
            VQX3ErrorCenter::sharedInstance().hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType));
        server->clearRegistrationFailure(address);
        manager->clearConfiguration();
    }
}

TEST(ConnectionStateManagerTest, TransitionsPostOnceAndADisconnectionErrorIsNeverLost) {
    // Uses the same shared error centre that is inspected below, so entries the state manager adds
    // or removes can be read from there. The calls post before they return, so no pumping is
    // needed.
    VQX3ConnectionStateManager state(VQX3ErrorCenter::sharedInstance());
    QList<int> objects;
    QList<bool> withError;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ConnectionStateChangeNotification, [&](const Notification& n) {
            objects << n.object.toInt();
            withError << n.userInfo.contains(QStringLiteral("VQXNotificationUserInfoErrorKey"));
        });
    auto& center = VQX3ErrorCenter::sharedInstance();
    state.connecting();
    state.connected();
    state.connected();
    state.disconnectedWithError(Error(QStringLiteral("KXErrorDomain"), 500));
    // Four calls, three posts: the second connected() repeats the current state and is silent.
    // Only the last post carries an error in its user info.
    EXPECT_EQ(objects, QList<int>({2, 3, 1}));
    EXPECT_EQ(withError, QList<bool>({false, false, true}));
    EXPECT_TRUE(center.hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType));
    // Removed by hand so that the entry found after the next call can only come from error 501,
    // not from the 500 before it.
    center.removeNotification(VQX3ConnectionStateManager::SIPConnectionErrorType);
    state.disconnectedWithError(Error(QStringLiteral("KXErrorDomain"), 501));
    EXPECT_EQ(objects.size(), 3) << "already disconnected: nothing posted";
    EXPECT_TRUE(center.hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType)) << "but the error is kept";
    // A new attempt withdraws the error of the last one.
    state.connecting();
    EXPECT_FALSE(center.hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType));
}

TEST(ConnectionManagerServerGroupTest, AWellFormedGroupIsStoredAndTheHostComparesWithoutCase) {
    const QVariantList controllers = {QVariantMap{{QStringLiteral("hostname"), QStringLiteral("sip.Lorimel.test")}}};
    // Answers a single key path and returns an invalid variant for others. It refers to the local
    // controller list by reference, so it must be removed before this test returns.
    VQX3CallEngineSettings::setConfigurationValueProvider([&](const QString& keyPath) -> QVariant {
        if (keyPath == QStringLiteral("sipConfiguration.sipControllerList")) {
            return controllers;
        }
        return {};
    });
    auto server = [](const QString& host, QMap<int, int> ports) {
        return std::make_shared<KXSignalingServer>(host, std::move(ports));
    };
    // Builds two registration groups of one server each, the primary first and the backup second.
    // The primary's ports are fixed, so a caller varies only the hosts and the backup's ports.
    auto group = [&](const QString& primaryHost, const QString& backupHost, QMap<int, int> backupPorts) {
        return std::make_shared<KXSignalingServerGroup>(QList<std::shared_ptr<KXRegistrationGroup>>{
            std::make_shared<KXRegistrationGroup>(
                QList<std::shared_ptr<KXSignalingServer>>{server(primaryHost, {{2, 5061}})}),
            std::make_shared<KXRegistrationGroup>(
                QList<std::shared_ptr<KXSignalingServer>>{server(backupHost, backupPorts)})});
    };
    VQX3ConnectionManager manager(TestSupport::defaultContainerCallsSession());
    // Joins both stored entries with a bar, so one comparison covers the pair and shows which of
    // the two changed.
    const auto stored = [] {
        return VQXLUserDefaultsUtil::pelqPrimaryServerInfo() + QLatin1Char('|') +
               VQXLUserDefaultsUtil::pelqSecondaryServerInfo();
    };
    // The defaults may already hold values, so the refused groups are checked against this
    // baseline rather than against empty strings.
    const QString before = stored();
    // Each refused group differs from the accepted one further down in one respect: here the
    // primary host is not a configured controller, then the backup host is empty, then the backup
    // has no ports. The last call passes no group at all.
    manager.processSignalingServerGroupInfoReceived(
        group(QStringLiteral("other.lorimel.test"), QStringLiteral("b.lorimel.test"), {{1, 5060}}));
    manager.processSignalingServerGroupInfoReceived(group(QStringLiteral("SIP.lorimel.TEST"), QString(), {{1, 5060}}));
    manager.processSignalingServerGroupInfoReceived(
        group(QStringLiteral("SIP.lorimel.TEST"), QStringLiteral("b.lorimel.test"), {}));
    manager.processSignalingServerGroupInfoReceived(nullptr);
    EXPECT_EQ(stored(), before) << "malformed groups store nothing";
    manager.processSignalingServerGroupInfoReceived(
        group(QStringLiteral("SIP.lorimel.TEST"), QStringLiteral("b.lorimel.test"), {{1, 5060}}));
    // Each entry reads host, port, then the key of the port map, so {2, 5061} becomes ":5061:2".
    // The host keeps the spelling of the received group, not that of the configured controller it
    // matched.
    EXPECT_EQ(stored(), QStringLiteral("SIP.lorimel.TEST:5061:2|b.lorimel.test:5060:1"));
    VQX3CallEngineSettings::setConfigurationValueProvider({});
}
