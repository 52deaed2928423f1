/*
 * Builds and clears away the signed-in environment the call-feature tests run in. SetUp installs a
 * small object graph as the default container, swaps in a recording tone player, shows a main
 * window and signs Alice in on the simulated server; the manager under test comes out of the
 * connection manager during that sign-in. Server, container, audio helper and alert handler are
 * reached through shared instances, so TearDown closes alerts and clears the connection before the
 * next test. Tests change state, call settle() and then read the manager, the notifications or the
 * tones.
 */
#include "CallFeaturesFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallFeaturesSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include "support/TestSupport.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QCoreApplication>

namespace {

class CallFeaturesTestAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("CallFeaturesTestAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3CallSessionManager>(
                    QStringLiteral("callSessionManager"), VQX3Scope::LazySingleton,
                    [](VQX3Resolution&) {
                        return std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                                        VQX3AudioHelper::sharedInstance());
                    }),
                VQX3Definition::withClass<VQX3ConnectionManager>(
                    QStringLiteral("connectionManager"), VQX3Scope::LazySingleton, [](VQX3Resolution&) {
                        return std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
                    })};
    }
};

} // namespace

// The observer is registered with an empty name and the prefix is tested in the lambda, so a new
// notification with that prefix is recorded without a change here. The lambda holds this, so the
// recorder must stay at its address while it observes.
FeatureNotificationRecorder::FeatureNotificationRecorder() {
    m_token = NotificationCenter::defaultCenter().addObserver(QString(), [this](const Notification& notification) {
        if (notification.name.startsWith(QStringLiteral("VQX3CallFeature"))) {
            notifications << notification;
        }
    });
}

QStringList FeatureNotificationRecorder::names() const {
    QStringList list;
    for (const auto& n : notifications) {
        list << n.name;
    }
    return list;
}

// Keeps the order of arrival and repeated notifications; the list is empty when none has that
// name.
QList<Notification> FeatureNotificationRecorder::named(const QString& name) const {
    QList<Notification> list;
    for (const auto& n : notifications) {
        if (n.name == name) {
            list << n;
        }
    }
    return list;
}

void CallFeaturesTest::SetUp() {
    server = SimulatedCallServer::sharedInstance();
    server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
    server->addAccount(Bob, QStringLiteral("bob-secret"), QStringLiteral("Bob Baker"));
    // The graph has to be the default before the sign-in below, whose callback looks the
    // connection manager up in it.
    VQX3Container::containerWithAssemblies({std::make_shared<CallFeaturesTestAssembly>()})->makeDefault();
    player = std::make_shared<FeatureTonePlayer>();
    VQX3AudioHelper::sharedInstance().setPlayer(player);
    mainWindow = std::make_unique<VQX3BaseWindow>();
    mainWindow->setObjectName(VQX3MainWindowIdentifier);
    mainWindow->resize(480, 320);
    mainWindow->show();

    // Comes before the sign-in, since the callback there takes the feature manager from the
    // connection manager.
    VQX3CallFeatureManager::installInConnectionManager(
        std::make_shared<TestSupport::DefaultContainerCallFeaturesSession>());
    user = signIn(Alice, [this](const std::shared_ptr<KXUser>& alice) {
        // As at sign-in: the managers take the user's services before it registers.
        auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
        ASSERT_TRUE(connection->configureConnectionForUser(alice, QStringLiteral("alice"), nullptr));
        manager = connection->callFeatureManager();
    });
    ASSERT_TRUE(manager->isCallFeatureServiceAvailable());
    // Created last, so the notifications of the sign-in itself are not in the list a test starts
    // with.
    recorder = std::make_unique<FeatureNotificationRecorder>();
}

// The order matters: alerts close while the main window still exists, and users are stopped before
// the second settle() so that what their stopping sets off is handled while window and server are
// alive.
void CallFeaturesTest::TearDown() {
    settle();
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    recorder.reset();
    manager.reset();
    if (auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>()) {
        connection->clearConfiguration();
    }
    for (auto& u : others) {
        u->stop();
    }
    if (user) {
        user->stop();
    }
    settle();
    others.clear();
    user.reset();
    mainWindow.reset();
    server.reset();
}

// The wire callback runs between create() and start(), so it can attach delegates before
// registration begins. Users other than Alice go into others, which keeps them alive and lets
// TearDown stop them.
std::shared_ptr<KXUser> CallFeaturesTest::signIn(const QString& address,
                                                 const std::function<void(const std::shared_ptr<KXUser>&)>& wire) {
    KXUserConfiguration configuration;
    configuration.address = address;
    configuration.password = address == Alice ? QStringLiteral("alice-secret") : QStringLiteral("bob-secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    auto signedIn = KXUser::create(configuration, server);
    if (wire) {
        wire(signedIn);
    }
    signedIn->start();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(TestSupport::runUntil([&] { return signedIn->isRegistered(); }));
    settle();
    if (address != Alice) {
        others.push_back(signedIn);
    }
    return signedIn;
}

void CallFeaturesTest::settle() { TestSupport::settle(); }

void CallFeaturesTest::provision(const QList<int>& featureTypes) {
    QList<SimulatedFeatureButton> buttons = features().featureButtons(Alice);
    // Reads the present buttons, appends and writes the whole list back, so calls add up. With two
    // buttons there already, two more types get locations 3 and 4.
    int location = buttons.size() + 1;
    for (int type : featureTypes) {
        buttons.append({location++, type, QString(), QString(), 0, true});
    }
    features().setFeatureButtons(Alice, buttons);
    settle();
}

// Null when the default container has no config factory.
std::shared_ptr<VQX3Config> CallFeaturesTest::preferences() {
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    return factory ? factory->currentConfig() : nullptr;
}

int CallFeaturesTest::openAlerts() const { return int(VQX3AlertHandler::sharedInstance().openAlerts().size()); }
