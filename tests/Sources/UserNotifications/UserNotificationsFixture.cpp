/*
 * Builds and takes down the surroundings of the user-notification tests: a hand-driven clock, a
 * fake desktop notification server, a silent audio player and a default container. The container
 * makes its managers lazily, so a test can still adjust the fixture's fields before it first asks
 * for one. The signed-in variant adds a simulated call server and a registered user, and turns an
 * incoming call into the session the manager made for it. Clock, notification centre and container
 * are reached through process-wide defaults, so tear-down has to let go of them before the next
 * test installs its own.
 */
#include "UserNotificationsFixture.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/UserNotifications/VQX3UserNotificationServices.h"

#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include "support/FakeNotificationServer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace {

// Accepts play and stop requests and does nothing with them, so ringing calls need no audio
// output.
class SilentPlayer : public VQX3AudioHelper::Player {
public:
    void play(int, const QString&, bool) override {}
    void stop(int) override {}
};

class UserNotificationsTestAssembly : public VQX3Assembly {
public:
    // The notification manager over the container's managers, with the test's answers.
    explicit UserNotificationsTestAssembly(const std::shared_ptr<VQX3UserNotificationServices>& services)
        : m_services(services) {}
    QString assemblyName() const override { return QStringLiteral("UserNotificationsTestAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3CallSessionManager>(
                    QStringLiteral("callSessionManager"), VQX3Scope::LazySingleton,
                    [](VQX3Resolution&) {
                        return std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                                        VQX3AudioHelper::sharedInstance());
                    }),
                VQX3Definition::withClass<VQX3UserNotificationManager>(
                    QStringLiteral("userNotificationManager"), VQX3Scope::LazySingleton, [this](VQX3Resolution&) {
                        // m_services is read when the manager is first resolved, not when the
                        // assembly is made, so a test can fill in the fixture's pointer until
                        // then.
                        return std::make_shared<VQX3UserNotificationManager>(
                            TestSupport::defaultContainerMainWindowSession(), m_services);
                    })};
    }

private:
    // A reference to the fixture's pointer rather than a copy: an assignment made after SetUp is
    // seen through it. The fixture must outlive any resolution that uses it.
    const std::shared_ptr<VQX3UserNotificationServices>& m_services;
};

} // namespace

CollectionRecorder::CollectionRecorder() {
    for (const QString& name : {VQX3UserNotificationsRefreshList, VQX3CustomUserNotificationAddedNotification,
                                VQX3CustomUserNotificationRemovedNotification}) {
        // The observer writes through this, so the recorder must stay at one address while it is
        // registered; the fixture holds it by unique_ptr.
        m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [this](const Notification& notification) { names << notification.name; }));
    }
}

UserNotificationsTest::UserNotificationsTest() = default;
// Defined here because the header only forward-declares FakeNotificationServer, and destroying the
// unique_ptr to it needs the complete type.
UserNotificationsTest::~UserNotificationsTest() = default;

void UserNotificationsTest::SetUp() {
    clock = std::make_shared<ManualClock>();
    // Installed first, so whatever is built below already finds the manual clock as the current
    // one.
    Clock::setCurrent(clock);
    notificationServer = std::make_unique<FakeNotificationServer>();
    // A centre of this test's own, so that no earlier test's registry is seen.
    UserNotificationCenter::setDefaultUserNotificationCenter(
        std::make_shared<UserNotificationCenter>(QDBusConnection::sessionBus()));
    VQX3AudioHelper::sharedInstance().setPlayer(std::make_shared<SilentPlayer>());
    // Every key is answered with an invalid QVariant, so no setting comes from a real
    // configuration.
    VQX3CallEngineSettings::setConfigurationValueProvider([](const QString&) { return QVariant(); });
    // The program is behind other windows unless a test brings it to the front.
    VQX3UserNotificationManager::setApplicationActiveSource([this] { return applicationActive; });
    VQX3Container::containerWithAssemblies({std::make_shared<UserNotificationsTestAssembly>(services)})->makeDefault();
    // Made last, so that what set-up itself posts is not recorded.
    recorder = std::make_unique<CollectionRecorder>();
}

void UserNotificationsTest::TearDown() {
    settle();
    // Whatever a test showed, every action the server was given has a label to show.
    if (notificationServer) {
        for (const auto& shown : notificationServer->notified) {
            // Actions are a flat list of key and label in turn, so labels sit at the odd indices:
            // with four entries, 1 and 3 are checked and 0 and 2 are the keys named in the
            // message.
            for (qsizetype label = 1; label < shown.actions.size(); label += 2) {
                EXPECT_FALSE(shown.actions[label].isEmpty())
                    << "'" << shown.summary.toStdString() << "': action '" << shown.actions[label - 1].toStdString()
                    << "' has no label";
            }
        }
    }
    // The source installed in SetUp captures this fixture, so it must go before the fixture does.
    VQX3UserNotificationManager::setApplicationActiveSource({});
    recorder.reset();
    VQX3Container::resetDefaultContainer();
    UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    // Lets events still queued by the objects just released run while the fake server and the
    // manual clock exist.
    settle();
    notificationServer.reset();
    Clock::setCurrent(nullptr);
}

void UserNotificationsTest::settle() { TestSupport::processEvents(30); }

void UserNotificationsTest::advance(double seconds) {
    settle();
    // Settling first lets pending work run at the old time; settling again delivers what the step
    // made due.
    clock->advance(seconds);
    settle();
}

std::shared_ptr<VQX3UserNotificationManager> UserNotificationsTest::notificationManager() const {
    return VQX3Container::defaultContainer()->component<VQX3UserNotificationManager>();
}

std::shared_ptr<VQX3CallSessionManager> UserNotificationsTest::callSessionManager() const {
    return VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
}

void SignedInUserNotificationsTest::SetUp() {
    UserNotificationsTest::SetUp();
    server = SimulatedCallServer::sharedInstance();
    server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
    KXUserConfiguration configuration;
    configuration.address = Alice;
    configuration.password = QStringLiteral("alice-secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    user = KXUser::create(configuration, server);
    callSessionManager()->setUser(user);
    // Fetched for its side effect: the lazy singleton has to exist before the user starts.
    // Services of a test's own must therefore be set before this SetUp runs.
    notificationManager();
    user->start();
    // Registration completes through the event loop. A failure here skips the test body, but
    // TearDown still runs.
    ASSERT_TRUE(TestSupport::runUntil([this] { return user->isRegistered(); }));
    settle();
}

void SignedInUserNotificationsTest::TearDown() {
    settle();
    // Null when set-up ended before the user was created.
    if (user) {
        user->stop();
    }
    settle();
    UserNotificationsTest::TearDown();
    user.reset();
    server.reset();
}

std::shared_ptr<VQX3CallSession> SignedInUserNotificationsTest::receiveCall(const QString& from,
                                                                            const QString& displayName) {
    auto manager = callSessionManager();
    // Counted before the call is placed, so growth of the list marks the new session's arrival.
    const auto before = manager->sortedCallSessions().size();
    lastDialogId = server->placeIncomingCall(from, displayName, Alice);
    // An id of 0 means the server placed no call, so there is no session to wait for.
    if (lastDialogId == 0) {
        return nullptr;
    }
    TestSupport::runUntil([&] { return manager->sortedCallSessions().size() > before; });
    settle();
    const auto after = manager->sortedCallSessions();
    return after.isEmpty() ? nullptr : after.first();
}
