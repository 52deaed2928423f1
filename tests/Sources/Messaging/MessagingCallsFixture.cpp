#include "MessagingCallsFixture.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"

#include "support/TestSupport.h"

#include <QCoreApplication>

namespace {
class MessagingCallsAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("MessagingCallsAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3CallSessionManager>(QStringLiteral("callSessionManager"),
                                                                  VQX3Scope::LazySingleton)};
    }
};
} // namespace

bool saveGrab(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage();
    const QString keep = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!keep.isEmpty()) {
        image.save(keep + QLatin1Char('/') + name);
    }
    return !image.isNull() && image.save(TestSupport::homeDirectory() + QLatin1Char('/') + name);
}

void MessagingCallsTest::SetUp() {
    clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    server = SimulatedCallServer::sharedInstance();
    server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
    SimulatedRemotePartyScript answers;
    answers.displayName = QStringLiteral("Test Line");
    answers.alertDelay = 0.5;
    answers.answerDelay = 2.0;
    server->addRemoteParty(AnswersNumber, answers);
    SimulatedRemotePartyScript silent;
    silent.behavior = SimulatedRemotePartyScript::Behavior::NoAnswer;
    for (const char* number : {"5100", "5101", "5110", "5120", "7000"}) {
        server->addRemoteParty(QString::fromLatin1(number), silent);
    }
    VQX3Container::containerWithAssemblies({std::make_shared<MessagingCallsAssembly>()})->makeDefault();
    configuration.insert(QStringLiteral("conferenceConfiguration.conferenceFactoryUri"), QStringLiteral("7000"));
    VQX3CallEngineSettings::setConfigurationValueProvider(
        [this](const QString& keyPath) { return configuration.value(keyPath); });
    sounds = std::make_shared<SoundEvents>();
    VQX3AudioHelper::sharedInstance().setPlayer(sounds);
    mainWindow = std::make_unique<VQX3BaseWindow>();
    mainWindow->setObjectName(VQX3MainWindowIdentifier);
    mainWindow->resize(480, 320);
    anchor = new QPushButton(QStringLiteral("Call"), mainWindow.get());
    anchor->setGeometry(20, 20, 60, 24);
    mainWindow->show();

    KXUserConfiguration configuration;
    configuration.address = Alice;
    configuration.password = QStringLiteral("alice-secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    user = KXUser::create(configuration, server);
    calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    ASSERT_TRUE(calls);
    calls->setUser(user);
    user->start();
    ASSERT_TRUE(TestSupport::runUntil([this] { return user->isRegistered(); }));
    settle();
}

void MessagingCallsTest::TearDown() {
    if (calls) {
        calls->endAllCalls();
    }
    settle();
    calls.reset();
    if (user) {
        user->stop();
    }
    settle();
    user.reset();
    mainWindow.reset();
    VQX3CallEngineSettings::setConfigurationValueProvider({});
    VQX3Container::containerWithAssemblies({})->makeDefault();
    server.reset();
}

void MessagingCallsTest::settle() { TestSupport::settle(); }

void MessagingCallsTest::advance(double seconds) { TestSupport::advance(*clock, seconds); }

bool MessagingCallsTest::dialled(const QString& number) const {
    return TestSupport::runUntil([&] { return server->lastDialogTo(number) != 0; }, 3000);
}
