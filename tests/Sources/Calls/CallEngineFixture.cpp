/*
 * Puts a signed-in user and a call session manager on the simulated call server, with time that
 * moves only when a test advances it. SetUp installs the clock, the scripted far ends, the
 * container, the configuration provider and the sound player before it starts the user, then waits
 * for the registration. The recorder comes last, so sign-in leaves no entries in it. Tests place
 * or receive calls through the helpers, which combine settle() for pending work with advance() for
 * clock time. TearDown lets work drain before and after stopping the user, while the objects still
 * exist.
 */
#include "CallEngineFixture.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// The local preferences, as the application's object graph gives them.
class CallEngineTestAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("CallEngineTestAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton)};
    }
};
} // namespace

// Looks in the default container, which SetUp fills from the assembly above, and gives null when
// no factory is found there.
std::shared_ptr<VQX3Config> CallEngineTest::preferences() {
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    return factory ? factory->currentConfig() : nullptr;
}

void RecordingPlayer::play(int audioType, const QString&, bool) {
    // The application object's thread stands for the main thread. The flag only ever goes to false
    // here, so one play from elsewhere stays visible to the end of the test.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        onMainThreadOnly = false;
    }
    events << QStringLiteral("play:%1").arg(audioType);
}

void RecordingPlayer::stop(int audioType) { events << QStringLiteral("stop:%1").arg(audioType); }

// Each call gets its own cookie, 41 for the first and 42 for the next, and held counts the
// inhibits not yet given back.
uint FakeScreenSaver::Inhibit(const QString& application, const QString& reason) {
    calls << QStringLiteral("Inhibit:%1:%2").arg(application, reason);
    ++held;
    return m_next++;
}

void FakeScreenSaver::UnInhibit(uint cookie) {
    calls << QStringLiteral("UnInhibit:%1").arg(cookie);
    --held;
}

CallNotificationRecorder::CallNotificationRecorder() {
    m_token = NotificationCenter::defaultCenter().addObserver(QString(), [this](const Notification& notification) {
        const QString& name = notification.name;
        // Tested before the prefixes below, so these names are dropped even where a prefix would
        // let them in.
        if (name == VQX3CallDidCahngeCurrentTimeNotification || name == VQX3CallDisplayNameChanged ||
            name == VQX3CallDidCahngeNetworkQualityNotification) {
            return;
        }
        if (name.startsWith(QStringLiteral("VQX3Call")) || name.startsWith(QStringLiteral("VQX3Notification")) ||
            name == VQX3IncomingCall || name.startsWith(QStringLiteral("kNotification"))) {
            // Both lists grow together, but take() empties names alone, so their indexes match
            // only until the first take().
            names << name;
            notifications << notification;
        }
    });
}

void CallEngineTest::SetUp() {
    // Installed first, so that whatever asks for the current clock during the rest of the set-up
    // gets the one advance() moves.
    clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    server = SimulatedCallServer::sharedInstance();
    server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));

    SimulatedRemotePartyScript answers;
    answers.displayName = QStringLiteral("Test Line");
    // placeAnsweredCall() advances by these same two delays, 0.5 and then 2.0 seconds; change them
    // together.
    answers.alertDelay = 0.5;
    answers.answerDelay = 2.0;
    server->addRemoteParty(AnswersNumber, answers);
    SimulatedRemotePartyScript busy;
    busy.behavior = SimulatedRemotePartyScript::Behavior::Busy;
    busy.alertDelay = 0.2;
    server->addRemoteParty(BusyNumber, busy);
    SimulatedRemotePartyScript rejects;
    rejects.behavior = SimulatedRemotePartyScript::Behavior::Reject;
    rejects.answerDelay = 1.0;
    rejects.protocolCode = 403;
    server->addRemoteParty(Rejects403Number, rejects);
    // Starts as a copy of the rejecting script, so it keeps the 1.0 second delay and differs only
    // in its code.
    SimulatedRemotePartyScript declines = rejects;
    declines.protocolCode = 603;
    server->addRemoteParty(DeclinesNumber, declines);
    SimulatedRemotePartyScript silent;
    silent.behavior = SimulatedRemotePartyScript::Behavior::NoAnswer;
    server->addRemoteParty(NeverAnswersNumber, silent);

    VQX3Container::containerWithAssemblies({std::make_shared<CallEngineTestAssembly>()})->makeDefault();
    // Reads the map at each lookup, so a test can change a setting midway. The whole dotted path
    // is one key: nested maps are not searched.
    VQX3CallEngineSettings::setConfigurationValueProvider(
        [this](const QString& keyPath) { return configuration.value(keyPath); });

    player = std::make_shared<RecordingPlayer>();
    VQX3AudioHelper::sharedInstance().setPlayer(player);
    mainWindow = std::make_unique<VQX3BaseWindow>();
    mainWindow->setObjectName(VQX3MainWindowIdentifier);
    mainWindow->resize(480, 320);
    mainWindow->show();

    KXUserConfiguration userConfiguration;
    userConfiguration.address = Alice;
    userConfiguration.password = QStringLiteral("alice-secret");
    userConfiguration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    user = KXUser::create(userConfiguration, server);
    manager = std::make_shared<VQX3CallSessionManager>();
    // The manager is given its user before start(), so it is already attached when registration
    // begins.
    manager->setUser(user);
    user->start();
    ASSERT_TRUE(TestSupport::runUntil([this] { return user->isRegistered(); }));
    settle();
    recorder = std::make_unique<CallNotificationRecorder>();
}

void CallEngineTest::TearDown() {
    settle();
    recorder.reset();
    manager.reset();
    if (user) {
        user->stop();
    }
    settle();
    user.reset();
    mainWindow.reset();
    server.reset();
}

void CallEngineTest::settle() { TestSupport::settle(); }

void CallEngineTest::advance(double seconds) { TestSupport::advance(*clock, seconds); }

// Any state but Idle counts as started, so a call that has already failed does too. The result is
// false when the wait runs out.
bool CallEngineTest::waitUntilStarted(const std::shared_ptr<VQX3CallSession>& session) {
    const bool started = TestSupport::runUntil([&] { return session->callState() != KXCallState::Idle; });
    settle();
    return started;
}

std::shared_ptr<VQX3CallSession> CallEngineTest::placeAnsweredCall() {
    auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
    if (!session) {
        return nullptr;
    }
    settle();
    EXPECT_TRUE(waitUntilStarted(session));
    // Two steps follow the script: the first reaches the ringing, the second the answer. The check
    // after them does not stop the test, so the session is returned even when it fails; callers
    // test for null only.
    advance(0.5);
    advance(2.0);
    EXPECT_EQ(session->callState(), KXCallState::Established);
    return session;
}

std::shared_ptr<VQX3CallSession> CallEngineTest::receiveCall(const QString& from, const QString& displayName) {
    const auto before = manager->sortedCallSessions();
    if (server->placeIncomingCall(from, displayName, Alice) == 0) {
        return nullptr;
    }
    TestSupport::runUntil([&] { return manager->sortedCallSessions().size() > before.size(); });
    settle();
    const auto after = manager->sortedCallSessions();
    // Sessions are sorted newest first, so the call that just arrived is at the front.
    return after.isEmpty() ? nullptr : after.first();
}
