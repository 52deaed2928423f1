/*
 * Drives the device settings popover against a simulated call server: choosing between computer,
 * desk phone and other phones, the video switch, the mode pictures and tooltips, and how the
 * popover grows and closes. The fixture registers one user, builds the shared-control and
 * other-phone managers from that user's services and hands them to the view controller through
 * static hooks before the popover is shown. Tests act through the menu or the controller, then
 * wait on the event loop until server, managers, saved preferences and picker agree. Hooks and
 * value providers are static and outlive a test, so they have to be reset when it ends.
 */
#include "fixtures/CallEngine/GivenCallsSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Platform/Simulation/Telephony/SimulatedRemotePartyScript.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/DeviceUI/VQX3CallingModeImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/DeviceUI/VQX3ComboBoxAvSettings.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsViewController.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3TooltipHandler.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The smaller graph that SetUp installs: a settings factory and the devices, with no definition
// for a client or a connection. Tests that need other phones on offer replace it with the
// signed-in graph below.
class CallingModeAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("CallingModeAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton)};
    }
};

// The object graph of a signed-in user for whom other phones may be offered.
class SignedInCallingModeAssembly : public VQX3Assembly {
public:
    SignedInCallingModeAssembly(std::shared_ptr<VQXLClient> client, std::shared_ptr<VQX3ConnectionManager> connection)
        : m_client(std::move(client)), m_connection(std::move(connection)) {}
    QString assemblyName() const override { return QStringLiteral("SignedInCallingModeAssembly"); }
    QList<VQX3Definition> definitions() const override {
        // Local copies let the factories below capture the shared pointers themselves instead of
        // this, so a definition keeps its object alive even after the assembly is gone.
        auto client = m_client;
        auto connection = m_connection;
        return {VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQXLClient>(QStringLiteral("client"), VQX3Scope::LazySingleton,
                                                      [client](VQX3Resolution&) { return client; }),
                VQX3Definition::withClass<VQX3ConnectionManager>(QStringLiteral("connectionManager"),
                                                                 VQX3Scope::LazySingleton,
                                                                 [connection](VQX3Resolution&) { return connection; })};
    }

private:
    std::shared_ptr<VQXLClient> m_client;
    std::shared_ptr<VQX3ConnectionManager> m_connection;
};

// Runs the event loop thirty times because handling one event can queue the next. It does not wait
// between passes and reports nothing, so work that depends on elapsed time or must be confirmed
// needs runUntil() instead.
void settleEvents() {
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
    }
}

// Item texts in picker order, so a comparison checks the sequence of the modes as well as their
// presence.
QStringList pickerItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// Matches on the object name rather than the visible text, and looks at the menu's own entries
// without descending into submenus. A null result means the mode is not offered; the first test
// relies on that, and callers that trigger the result directly need the entry to exist.
QAction* menuAction(QMenu* menu, const QString& identifier) {
    for (auto* action : menu->actions()) {
        if (action->objectName() == identifier) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// The calling-mode section of the full layout, driving the shared-control and
// other-phone managers of a user signed in on the simulated call server.
class DeviceSettingsCallingModeTest : public ::testing::Test {
protected:
    inline static const QString Alice = QStringLiteral("alice@lorimel.test");
    // Given to the server in connectDeskPhone() and expected back from
    // server->sharedControl(Alice) once the desk phone is in use.
    inline static const QString Desk = QStringLiteral("sip:desk4711@lorimel.test");

    // The order matters: the container becomes the default before components are looked up in it,
    // the account exists before the user registers, and the service hooks are set before the
    // window that uses them is built. A failed ASSERT leaves SetUp at that point and skips the
    // test body, but TearDown still runs with the later members null.
    void SetUp() override {
        Clock::setCurrent(clock);
        ScreenStateSource::setCurrent(screen);
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
        VQX3Container::containerWithAssemblies({std::make_shared<CallingModeAssembly>()})->makeDefault();
        VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
        mainWindow = std::make_unique<VQX3BaseWindow>();
        mainWindow->setObjectName(VQX3MainWindowIdentifier);
        mainWindow->resize(480, 320);
        mainWindow->show();
        KXUserConfiguration configuration;
        configuration.address = Alice;
        configuration.password = QStringLiteral("alice-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        SimulatedRemotePartyScript answers;
        answers.alertDelay = 0.1;
        answers.answerDelay = 0.2;
        // The number the video switch test dials. The two delays put alerting and answering after
        // the dialling, so that test has to wait for the call state to change.
        server->addRemoteParty(QStringLiteral("5000"), answers);
        user = KXUser::create(configuration, server);
        // The user's session over this graph, whose call sessions are the test's.
        auto container = VQX3Container::defaultContainer();
        userSession = std::make_shared<TestSupport::GivenCallsSession>(nullptr);
        userSession->deviceManager = container->component<VQX3Devices>();
        userSession->libraryClient = container->component<VQXLClient>();
        userSession->configuration = container->component<VQX3ConfigFactory>();
        // Session and call manager refer to each other: the manager is built from the session, and
        // only then can it be stored in the session's calls.
        manager = std::make_shared<VQX3CallSessionManager>(userSession, VQX3AudioHelper::sharedInstance());
        userSession->calls = manager;
        manager->setUser(user);
        user->start();
        ASSERT_TRUE(TestSupport::runUntil([this] { return user->isRegistered(); }));
        const auto settings = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
        sharedControl =
            VQX3SharedControlManager::create(user->sharedControlService(), settings, VQX3ErrorCenter::sharedInstance());
        otherPhone = VQX3OtherPhoneManager::create(user->otherPhoneService(), settings);
        // The lambdas capture the fixture and read its members at each call. A test can therefore
        // set calls and have the new number seen straight away, but the hooks must be reset before
        // the fixture is destroyed.
        VQX3DeviceSettingsViewController::setCallingModeServices(
            {[this] { return sharedControl; }, [this] { return otherPhone; }, [this] { return calls; }});
        window = std::make_unique<VQX3DeviceSettingsWindow>(userSession, VQX3AlertHandler::sharedInstance(),
                                                            VQXLApplicationMode::Full);
        window->showRelativeToRect(QRectF(0, 0, 40, 20), mainWindow.get());
        TestSupport::runUntil([this] { return window->isVisible(); });
        settleEvents();
        controller = window->deviceSettingsViewController();
    }
    // Takes things down from the user interface inwards. The window goes while the managers it
    // reaches through the hooks still exist, shared control is switched off while the user is
    // still running, and events settle before the managers and then the user are released. The
    // null check on sharedControl covers a SetUp that stopped early.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        window.reset();
        VQX3DeviceSettingsViewController::resetCallingModeServices();
        if (sharedControl && sharedControl->isSharedControlEnabled()) {
            sharedControl->enableSharedControl(false);
        }
        settleEvents();
        sharedControl.reset();
        otherPhone.reset();
        manager.reset();
        user->stop();
        settleEvents();
        user.reset();
        mainWindow.reset();
        server.reset();
        VQX3UserDefaultsUtil::setCurrentUserIdProvider({});
    }

    // Goes through whichever container is the default at the time of the call, so after a test
    // installs another graph this reads that graph's settings.
    static std::shared_ptr<VQX3Config> preferences() {
        return VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    }
    VQX3ComboBoxAvSettings* picker() const { return controller->sharedControlComboBox(); }
    // Makes a desk phone available without choosing it: the server gets the phone, then the wait
    // lasts until the shared-control manager sees an endpoint it could control. Selecting the mode
    // is left to the test. A failed ASSERT in here returns from this helper alone, and the calling
    // test carries on.
    void connectDeskPhone() {
        server->addDeskPhone(Alice, QStringLiteral("Desk 4711"), Desk);
        ASSERT_TRUE(TestSupport::runUntil([this] { return sharedControl->isActiveControllableEndpointAvailable(); }));
        settleEvents();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ScreenStateSource> screen = std::make_shared<ScreenStateSource>();
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3SharedControlManager> sharedControl;
    std::shared_ptr<VQX3OtherPhoneManager> otherPhone;
    std::shared_ptr<TestSupport::GivenCallsSession> userSession;
    std::shared_ptr<VQX3CallSessionManager> manager;
    std::unique_ptr<VQX3BaseWindow> mainWindow;
    std::unique_ptr<VQX3DeviceSettingsWindow> window;
    // Taken from window and not owned here, so it must not be used after window is reset.
    VQX3DeviceSettingsViewController* controller = nullptr;
    // The call count the controller gets through the third hook; it is set by hand and is
    // independent of the calls manager really holds.
    int calls = 0;
};

// Goes from computer to desk phone, to an other phone and back to the computer. Each step is
// checked from several sides, since the manager's state, the mode saved in the preferences and the
// picker's text are separate things that could drift apart.
TEST_F(DeviceSettingsCallingModeTest, TheThreeModesSwitchOnTheCallServer) {
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(pickerItems(picker()), QStringList({QStringLiteral("This Computer"), QStringLiteral("Other Phones")}))
        << "no desk phone is offered yet";
    EXPECT_EQ(menuAction(controller->callingModeMenu(), VQX3AutomationCallingModeDeskPhoneItemIdentifier), nullptr);

    connectDeskPhone();
    // Run again because the desk phone arrived after the popover was first shown; the picker and
    // the menu are read after this refresh.
    controller->popoverDidOpen();
    // The baseline for the size and edge checks below, taken while the notice is still hidden.
    const QRect closedNotice = window->geometry();
    EXPECT_EQ(picker()->count(), 3);
    QAction* desk = menuAction(controller->callingModeMenu(), VQX3AutomationCallingModeDeskPhoneItemIdentifier);
    ASSERT_NE(desk, nullptr);
    desk->trigger();
    ASSERT_TRUE(TestSupport::runUntil([this] { return sharedControl->isConnectedToEndpoint(); }));
    settleEvents();
    EXPECT_EQ(server->sharedControl(Alice), Desk);
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::DeskPhoneMode);
    EXPECT_EQ(picker()->currentText(), QStringLiteral("My Desk Phone"));
    EXPECT_EQ(controller->callingModeTooltip(), QStringLiteral("Place and receive calls using My Desk Phone"));
    EXPECT_TRUE(controller->sharedControlNoticeTextField()->isVisibleTo(controller));
    // The notice grows into its place; the popover keeps the edge at its anchor.
    QLabel* notice = controller->sharedControlNoticeTextField();
    // The notice reaches its height gradually, so the window is measured after the full height is
    // there; an earlier reading would catch it halfway.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return notice->height() == VQX3DeviceSettingsViewController::SharedControlNoticeHeight; }));
    settleEvents();
    EXPECT_GE(window->height(), closedNotice.height() + VQX3DeviceSettingsViewController::SharedControlNoticeHeight);
    // The edge next to the anchor must stay put. For a popover above its anchor that is the
    // bottom, so with a notice of 40 a window spanning 200 to 499 would become 160 to 499. On the
    // other edges the top is held and the growth goes downwards.
    if (window->chosenEdge() == VQX3PopoverPlacement::Above) {
        EXPECT_EQ(window->geometry().bottom(), closedNotice.bottom());
    } else {
        EXPECT_EQ(window->geometry().top(), closedNotice.top());
    }
    // For looking at, not a check: the result of save() is ignored, so a picture that cannot be
    // written does not fail the test.
    window->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/device-popover-desk-phone.png")));

    // An other phone takes the calls from the desk phone.
    controller->changeOtherPhoneMode(QStringLiteral("+49301234567"), QStringLiteral("Home"));
    // Two waits because these are two managers: the other phone becomes active in one, and the
    // desk phone is let go in the other. Neither state stands for the other.
    ASSERT_TRUE(TestSupport::runUntil([this] { return otherPhone->isOtherPhoneActivated(); }));
    ASSERT_TRUE(TestSupport::runUntil([this] { return !sharedControl->isConnectedToEndpoint(); }));
    settleEvents();
    EXPECT_TRUE(server->sharedControl(Alice).isEmpty());
    // Being disconnected is not enough. Shared control itself must be off as well, so the desk
    // phone is no longer the chosen mode.
    EXPECT_FALSE(sharedControl->isSharedControlEnabled());
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::OtherPhoneMode);
    EXPECT_EQ(picker()->currentText(), QStringLiteral("Other Phones (Home)"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !notice->isVisibleTo(controller); }));
    settleEvents();
    // An upper bound rather than an exact height. With a closed height of 300 and a notice of 40,
    // anything below 340 passes, which leaves room for other parts of the layout to differ.
    EXPECT_LT(window->height(), closedNotice.height() + VQX3DeviceSettingsViewController::SharedControlNoticeHeight)
        << "the popover gives the notice's room back";
    if (window->chosenEdge() == VQX3PopoverPlacement::Above) {
        EXPECT_EQ(window->geometry().bottom(), closedNotice.bottom());
    } else {
        EXPECT_EQ(window->geometry().top(), closedNotice.top());
    }

    // Back to this computer: the other phone is left.
    menuAction(controller->callingModeMenu(), VQX3AutomationCallingModeThisComputerItemIdentifier)->trigger();
    ASSERT_TRUE(TestSupport::runUntil([this] { return !otherPhone->isOtherPhoneActivated(); }));
    settleEvents();
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::ComputerMode);
    EXPECT_EQ(picker()->currentText(), QStringLiteral("This Computer"));
}

// Covers what stops a mode change: a number with characters that are not allowed, an empty number,
// and a call in progress. In each case the mode must stay on this computer.
TEST_F(DeviceSettingsCallingModeTest, ARefusedNumberShowsItsAlertAndACallLocksThePicker) {
    controller->changeOtherPhoneMode(QStringLiteral("not a number"), QStringLiteral("Home"));
    ASSERT_TRUE(TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    const auto alert = VQX3AlertHandler::sharedInstance().openAlerts().first();
    // It names exactly what the other phone's number field takes.
    const QString allowed = QStringLiteral("+*#0123456789 and spaces");
    // Compares the end of the message alone, so the sentence before the list of characters can
    // change without breaking this check.
    EXPECT_TRUE(alert->message().endsWith(QStringLiteral("You can use only:\n") + allowed))
        << alert->message().toStdString();
    // Cutting at the first space leaves "+*#0123456789", thirteen characters that are tried one by
    // one. The words "and spaces" are not characters to test, so the space gets its own check
    // below, and a hyphen serves as the counterexample.
    for (const QChar c : allowed.left(allowed.indexOf(QLatin1Char(' ')))) {
        EXPECT_TRUE(VQX3ConfigurationItemTelecommuter::isPhoneCharacter(c)) << QString(c).toStdString();
    }
    EXPECT_TRUE(VQX3ConfigurationItemTelecommuter::isPhoneCharacter(QLatin1Char(' ')));
    EXPECT_FALSE(VQX3ConfigurationItemTelecommuter::isPhoneCharacter(QLatin1Char('-')));
    EXPECT_FALSE(otherPhone->isOtherPhoneActivated());
    EXPECT_EQ(picker()->currentText(), QStringLiteral("This Computer"));
    // "Update number" opens the settings at the other phones.
    QList<QStringList> opened;
    // The opener writes into the local list by reference, so it is cleared again below before that
    // list goes out of scope.
    VQX3DeviceSettingsViewController::setSettingsWindowOpener([&](const QString& category, const QString& subcategory) {
        opened << QStringList{category, subcategory};
    });
    const QStringList otherPhonesPage{QStringLiteral("userPreferencesCategoryTitleKey"),
                                      QStringLiteral("otherPhonesCategoryTitleKey")};
    alert->pressButton(0);
    // Comparing the whole list also proves that the button opened the settings exactly once.
    EXPECT_EQ(opened, QList<QStringList>{otherPhonesPage});
    VQX3DeviceSettingsViewController::setSettingsWindowOpener({});

    // A number-less entry starts nothing.
    controller->changeOtherPhoneMode(QString(), QStringLiteral("Empty"));
    // There is no change to wait for here, so the queued work gets its chance to run before the
    // mode is checked.
    settleEvents();
    EXPECT_FALSE(otherPhone->isOtherPhoneActivated());

    // Hovering the picker says which mode is in use, and during a call why it is locked.
    auto* tooltips = controller->tooltipHandler();
    ASSERT_NE(tooltips, nullptr);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(picker(), &enter);
    // Either state is accepted because a tooltip may still be waiting to appear. After the leave
    // event both must be gone, so a pending one has to be cancelled too.
    EXPECT_TRUE(tooltips->isTooltipPending() || tooltips->isTooltipShown());
    EXPECT_EQ(controller->callingModeTooltip(), QStringLiteral("Place and receive calls using This Computer"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(picker(), &leave);
    EXPECT_FALSE(tooltips->isTooltipPending() || tooltips->isTooltipShown());

    // The count alone does not lock the picker. The notification makes the controller look at it
    // again, and the same holds for unlocking when the count returns to zero below.
    calls = 1;
    NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidCreateCallNotification);
    EXPECT_EQ(controller->callingModeTooltip(), QStringLiteral("You must end your calls before changing this setting"));
    EXPECT_FALSE(picker()->isEnabled());
    // Called directly because Qt delivers no clicks to a disabled widget; this shows that
    // showPopup() itself refuses to open the menu.
    picker()->showPopup();
    EXPECT_FALSE(controller->callingModeMenu()->isVisible()) << "no mode change during a call";
    calls = 0;
    NotificationCenter::defaultCenter().post(VQX3CallDidEndNotification);
    EXPECT_TRUE(picker()->isEnabled());
}

// Follows one call through the video switch: hidden while no call is bound, visible but unchecked
// once one is, and disabled after the call has ended and the controller has let go of it.
TEST_F(DeviceSettingsCallingModeTest, TheVideoSwitchLetsGoOfItsCallWhenTheCallEnds) {
    ASSERT_NE(controller->videoSwitch(), nullptr);
    EXPECT_FALSE(controller->videoSwitch()->isVisibleTo(controller)) << "the main window binds no call";
    auto session = manager->startCallWithNumber(QStringLiteral("5000"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    // Leaving Idle is enough here. The switch is bound to the session explicitly below and need
    // not wait for an answer.
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() != KXCallState::Idle; }));
    settleEvents();
    controller->configureVideoSwitchWithCallSession(session);
    EXPECT_TRUE(controller->videoSwitch()->isVisibleTo(controller));
    EXPECT_FALSE(controller->videoSwitch()->checked());
    window->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/device-popover-in-call.png")));

    session->endCall();
    // The controller gives up the session on its own after endCall(), so the test waits for the
    // reference to clear. Reading the switch straight away could still find the old call.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->videoSwitchCallSession(); }));
    EXPECT_FALSE(controller->videoSwitch()->isEnabled());
    controller->changeVideoConference(); // nothing to act on any more
}

// The side that runs out first sets the scale. The container's ratio is 232 / 130, about 1.785. A
// 1280 by 720 frame has 1.778, so height limits it and the width becomes about 231.1; 1920 by 720
// has 2.667, so width limits it and the height becomes 87. A zero in the frame or in the
// container's height gives no size at all, which also avoids a division by zero.
TEST(DeviceSettingsPreviewFitTest, TheFrameFitsInsideTheContainerWithItsAspect) {
    struct Case {
        QSizeF frame;
        QSizeF container;
        std::optional<QSizeF> expected;
    };
    const QList<Case> cases = {
        {{1280, 720}, {232, 130}, QSizeF(130 * 1280.0 / 720.0, 130)},
        {{1920, 720}, {232, 130}, QSizeF(232, 232 / (1920.0 / 720.0))},
        {{640, 480}, {232, 130}, QSizeF(130 * 640.0 / 480.0, 130)},
        {{0, 720}, {232, 130}, std::nullopt},
        {{1280, 0}, {232, 130}, std::nullopt},
        {{1280, 720}, {232, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto fitted = VQX3DeviceSettingsViewController::sizePreviewToFit(c.frame, c.container);
        // Checked first, so that the expected value is read below only when there is one.
        ASSERT_EQ(fitted.has_value(), c.expected.has_value());
        if (fitted) {
            EXPECT_NEAR(fitted->width(), c.expected->width(), 1e-9);
            EXPECT_NEAR(fitted->height(), c.expected->height(), 1e-9);
            // The tolerance absorbs floating-point rounding where the fitted side should equal the
            // container's side exactly.
            EXPECT_LE(fitted->width(), c.container.width() + 1e-9);
            EXPECT_LE(fitted->height(), c.container.height() + 1e-9);
        }
    }
}

// The switch may be used when the bridge allows video or the local user moderates. The rows cover
// neither, moderator alone and bridge alone, so 7101 is the one that must stay disabled.
TEST_F(DeviceSettingsCallingModeTest, AConferenceThatForbidsVideoKeepsTheVideoSwitchOffUnlessItMayAllowIt) {
    struct Case {
        const char* number;
        bool bridgeAllowsVideo;
        bool localUserModerates; // a moderator may allow video
        bool switchEnabled;
    };
    const QList<Case> cases = {
        {"7101", false, false, false},
        {"7102", false, true, true},
        {"7103", true, false, true},
    };
    // Video calling is on for this user.
    VQX3CallEngineSettings::setConfigurationValueProvider([](const QString& keyPath) {
        return keyPath == QStringLiteral("videoConfiguration.enableVideo") ? QVariant(true) : QVariant();
    });
    // A scope guard: a shared_ptr built with a deleter runs it even when the pointer is null,
    // which a unique_ptr would not do. The provider is thus reset on every way out, including a
    // failed ASSERT in the loop.
    const std::shared_ptr<void> restore(nullptr,
                                        [](void*) { VQX3CallEngineSettings::setConfigurationValueProvider({}); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto bridge = server->addConference(QString::fromLatin1(c.number), QStringLiteral("Weekly Planning"));
        bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
        bridge->setVideoAllowed(c.bridgeAllowsVideo);
        if (!c.localUserModerates) {
            // Only those who know the moderator passcode moderate.
            bridge->setModeratorPasscode(QStringLiteral("2468"));
        }
        auto session = manager->startCallWithNumber(QString::fromLatin1(c.number), std::nullopt, nullptr);
        ASSERT_TRUE(session);
        // An established call is not enough. The moderator role is read from the conference, so
        // the conference and its local participant have to be there as well.
        ASSERT_TRUE(TestSupport::runUntil([&] {
            return session->callState() == KXCallState::Established && session->call()->conference() &&
                   session->call()->conference()->localParticipant();
        }));
        settleEvents();
        ASSERT_TRUE(session->isConference());
        // Confirms the setup before the switch is judged: the role must match the row, and the
        // call itself must be able to take video. A disabled switch can then be put down to the
        // conference.
        ASSERT_EQ(session->call()->conference()->isLocalUserModerator(), c.localUserModerates);
        ASSERT_TRUE(session->videoFeatureManager() &&
                    session->videoFeatureManager()->callCanBeEscalatedToVideo(*session))
            << "the call itself could take video";
        controller->configureVideoSwitchWithCallSession(session);
        EXPECT_FALSE(controller->videoSwitch()->checked());
        EXPECT_EQ(controller->videoSwitch()->isEnabled(), c.switchEnabled);
        // A capability change of another call leaves the switch as it is.
        controller->videoSwitch()->setEnabled(!c.switchEnabled);
        NotificationCenter::defaultCenter().post(VQX3CallDidChangeCapabilitiesNotification,
                                                 QVariant::fromValue(session->callId() + 1000));
        EXPECT_EQ(controller->videoSwitch()->isEnabled(), !c.switchEnabled);
        NotificationCenter::defaultCenter().post(VQX3ConferenceDidUpdateCapabilitiesNotification,
                                                 QVariant::fromValue(session->callId()));
        EXPECT_EQ(controller->videoSwitch()->isEnabled(), c.switchEnabled);
        // Ends this call and waits until the controller has released it, so the next row starts
        // with no session bound to the switch.
        session->endCall();
        ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->videoSwitchCallSession(); }));
        settleEvents();
    }
}

// First checks the six drawings on their own, then builds a signed-in user with a desk phone and
// two other phones so that all three modes are offered, and follows the pictures and tooltips
// through the menu and the picker.
TEST_F(DeviceSettingsCallingModeTest, EveryCallingModeHasItsPictureAndTheOtherPhoneInUseItsTooltips) {
    // Each drawing exists and draws something.
    for (const char* name : {"shc-computer-n", "shc-computer-h", "shc-deskphone-n", "shc-deskphone-h",
                             "TCmode_menu_normal", "TCmode_menu_hover"}) {
        const QImage image = VQX3CallingModeImages::imageNamed(QString::fromLatin1(name));
        ASSERT_FALSE(image.isNull()) << name;
        // Without a size argument the lookup gives a square of IconSize; the sheet below asks for
        // 64 instead.
        EXPECT_EQ(image.size(), QSize(VQX3CallingModeImages::IconSize, VQX3CallingModeImages::IconSize));
        EXPECT_FALSE(TestSupport::inkBounds(image, Qt::transparent).isNull()) << name << " is empty";
    }
    EXPECT_TRUE(VQX3CallingModeImages::imageNamed(QStringLiteral("no-such-picture")).isNull());
    {
        // A large sheet of all six, for looking at.
        QImage sheet(6 * 72, 72, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
        QPainter painter(&sheet);
        int x = 4;
        for (const char* name : {"shc-computer-n", "shc-computer-h", "shc-deskphone-n", "shc-deskphone-h",
                                 "TCmode_menu_normal", "TCmode_menu_hover"}) {
            painter.drawImage(x, 4, VQX3CallingModeImages::imageNamed(QString::fromLatin1(name), 64));
            x += 72;
        }
        // Painting has to finish before the image is saved.
        painter.end();
        QDir().mkpath(QDir::temp().filePath(QStringLiteral("lorimel-grabs")));
        sheet.save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/calling-mode-pictures.png")));
    }

    // A signed-in user with a desk phone and two other phones.
    connectDeskPhone();
    // Replaces the value provider with one that switches on the SIP setting, which is part of
    // preparing for allowOtherPhones() further down.
    VQX3CallEngineSettings::setConfigurationValueProvider([](const QString& keyPath) {
        return keyPath == QStringLiteral("sipConfiguration.sipEnabled") ? QVariant(true) : QVariant();
    });
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    client->setState(VQXLClientState::SignedIn);
    auto connection = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    ASSERT_TRUE(connection->configureConnectionForUser(user, QStringLiteral("alice"), nullptr));
    VQX3Container::containerWithAssemblies({std::make_shared<SignedInCallingModeAssembly>(client, connection)})
        ->makeDefault();
    // SetUp filled the session from the earlier container, and replacing the default container
    // does not touch those fields. They are therefore set by hand to the same client and
    // connection that the new graph hands out.
    userSession->libraryClient = client;
    userSession->connection = connection;
    auto provider = userSession->otherPhonesProvider();
    // The phones are edited in the working list first and take effect with saveCurrentPhones().
    provider->workingList() = {{QStringLiteral("Home"), QStringLiteral("+49301234567")},
                               {QStringLiteral("Mobile"), QStringLiteral("+491701234567")}};
    ASSERT_TRUE(provider->saveCurrentPhones());
    // Empties the saved phones and resets the provider when the test ends, even after a failed
    // ASSERT, so later tests do not find Home and Mobile. The deleter runs although the pointer is
    // null.
    const std::shared_ptr<void> restore(nullptr, [provider](void*) {
        provider->workingList().clear();
        provider->saveCurrentPhones();
        VQX3CallEngineSettings::setConfigurationValueProvider({});
    });
    // A check of the setup: if other phones were not allowed for this session, the menu checks
    // below would fail for a reason that is hard to see.
    ASSERT_TRUE(VQX3OtherPhonesProvider::allowOtherPhones(*userSession));
    controller->popoverDidOpen();

    QMenu* menu = controller->callingModeMenu();
    // The desk phone and the other phones must both be on offer by now, so a missing entry stops
    // the test before its icon is used.
    for (const QString& identifier :
         {VQX3AutomationCallingModeThisComputerItemIdentifier, VQX3AutomationCallingModeDeskPhoneItemIdentifier,
          VQX3AutomationCallingModeOtherPhonesItemIdentifier}) {
        QAction* mode = menuAction(menu, identifier);
        ASSERT_NE(mode, nullptr) << identifier.toStdString();
        const QIcon icon = mode->icon();
        ASSERT_FALSE(icon.isNull()) << identifier.toStdString();
        // Highlighted rows show the light variant.
        EXPECT_NE(icon.pixmap(VQX3CallingModeImages::IconSize, QIcon::Normal).toImage(),
                  icon.pixmap(VQX3CallingModeImages::IconSize, QIcon::Active).toImage())
            << identifier.toStdString();
    }
    EXPECT_FALSE(picker()->itemIcon(picker()->currentIndex()).isNull());

    const QString dir = QDir::temp().filePath(QStringLiteral("lorimel-grabs"));
    QDir().mkpath(dir);
    // popup() returns at once, unlike exec(), so the test can carry on, wait for the menu and take
    // its picture.
    menu->popup(mainWindow->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(TestSupport::runUntil([menu] { return menu->isVisible(); }));
    QAction* phones = menuAction(menu, VQX3AutomationCallingModeOtherPhonesItemIdentifier);
    // Highlights the row so that the saved picture shows the active variant of its icon.
    menu->setActiveAction(phones);
    settleEvents();
    menu->grab().save(QDir(dir).filePath(QStringLiteral("calling-mode-menu.png")));
    // Opens the submenu by hand at the upper right corner of its row, translated to screen
    // coordinates as popup() expects.
    phones->menu()->popup(menu->mapToGlobal(menu->actionGeometry(phones).topRight()));
    ASSERT_TRUE(TestSupport::runUntil([phones] { return phones->menu()->isVisible(); }));
    phones->menu()->grab().save(QDir(dir).filePath(QStringLiteral("calling-mode-other-phones.png")));
    phones->menu()->hide();
    menu->hide();

    // The picker shows the chosen mode's picture.
    controller->changeOtherPhoneMode(QStringLiteral("+491701234567"), QStringLiteral("Mobile"));
    ASSERT_TRUE(TestSupport::runUntil([this] { return otherPhone->isOtherPhoneActivated(); }));
    settleEvents();
    EXPECT_EQ(picker()->currentText(), QStringLiteral("Other Phones (Mobile)"));
    // The picker must show the hover drawing pixel for pixel, not the normal one.
    EXPECT_EQ(picker()->itemIcon(picker()->currentIndex()).pixmap(VQX3CallingModeImages::IconSize).toImage(),
              VQX3CallingModeImages::imageNamed(QStringLiteral("TCmode_menu_hover")));
    window->grab().save(QDir(dir).filePath(QStringLiteral("device-popover-other-phone.png")));
    // The tooltips name the phone in use, and during a call why it stays.
    EXPECT_EQ(controller->callingModeTooltip(), QStringLiteral("Place and receive calls using Mobile (+491701234567)"));
    // No notification is posted this time: the tooltip text is worked out on request from the
    // current count. With an other phone in use its wording differs from the one shown during a
    // call on this computer.
    calls = 1;
    EXPECT_EQ(controller->callingModeTooltip(), QStringLiteral("Cannot change Other Phone mode during an active call"));
    calls = 0;
    // Leaves the other phone again so the mode is back on this computer before TearDown takes the
    // managers apart.
    menuAction(menu, VQX3AutomationCallingModeThisComputerItemIdentifier)->trigger();
    ASSERT_TRUE(TestSupport::runUntil([this] { return !otherPhone->isOtherPhoneActivated(); }));
    settleEvents();
    connection.reset();
}

// While the menu is open, the popover keeps an extra area in which a press does not close it. The
// test checks that area before, during and after the menu, then presses the same point with and
// without it.
TEST_F(DeviceSettingsCallingModeTest, APressOnTheCallingModeMenuDoesNotCloseThePopover) {
    controller->popoverDidOpen();
    EXPECT_TRUE(window->additionalNonClosingArea().isEmpty());
    ASSERT_TRUE(window->isVisible());
    picker()->showPopup();
    QMenu* menu = controller->callingModeMenu();
    ASSERT_TRUE(TestSupport::runUntil([menu] { return menu->isVisible(); }));
    const QRectF area = window->additionalNonClosingArea();
    // The expected strip in the controller's coordinates: it starts at the picker's lower left
    // corner, is as wide as the picker and has a fixed height. The menu's screen position is
    // mapped into the same coordinates below, because the area is expressed in them.
    const QRect pickerArea(
        picker()->mapTo(controller, QPoint(0, picker()->height())),
        QSize(picker()->width(), VQX3DeviceSettingsViewController::SharedControlMenuNonClosingHeight));
    EXPECT_TRUE(area.contains(QRectF(pickerArea))) << "the strip below the picker";
    EXPECT_TRUE(area.contains(QRectF(QPointF(controller->mapFromGlobal(menu->pos())), QSizeF(menu->size()))))
        << "and the whole menu";

    // A press on the menu, beyond the popover but inside the anchor's window, keeps it open.
    const QPoint onMenu = menu->geometry().bottomRight() - QPoint(2, 2);
    window->onMouseDown(onMenu);
    EXPECT_TRUE(window->isVisible());
    menu->hide();
    EXPECT_TRUE(window->additionalNonClosingArea().isEmpty()) << "the area goes with the menu";
    // The same point as before, so the closing can be put down to the area having gone with the
    // menu.
    window->onMouseDown(onMenu);
    EXPECT_TRUE(TestSupport::runUntil([this] { return !window->isVisible(); })) << "there, a press closes it now";
}

// The counterpart to the first test's edge check, with the popover forced above its anchor so that
// this branch is certain to run whatever the screen layout.
TEST_F(DeviceSettingsCallingModeTest, APopoverAboveItsAnchorGrowsUpwardsForTheNotice) {
    // The popover from SetUp is already placed, so it is closed and the wait lets it disappear
    // before new edges are set and it is shown again.
    window->closePopover();
    ASSERT_TRUE(TestSupport::runUntil([this] { return !window->isVisible(); }));
    // Moves the anchor down the screen to leave room above it for the popover and its notice.
    mainWindow->move(0, 560);
    window->setEdgeMask(VQX3PopoverPlacement::Above);
    window->setDefaultEdge(VQX3PopoverPlacement::Above);
    window->showRelativeToRect(QRectF(0, 0, 40, 20), mainWindow.get());
    ASSERT_TRUE(TestSupport::runUntil([this] { return window->isVisible(); }));
    settleEvents();
    // Without this the bottom-edge check could fail merely because another edge was chosen.
    ASSERT_EQ(window->chosenEdge(), VQX3PopoverPlacement::Above);
    connectDeskPhone();
    controller->popoverDidOpen();
    settleEvents();
    // Taken after the desk phone is on offer but before it is chosen, so the difference below
    // comes from the change of mode.
    const QRect before = window->geometry();
    menuAction(controller->callingModeMenu(), VQX3AutomationCallingModeDeskPhoneItemIdentifier)->trigger();
    ASSERT_TRUE(TestSupport::runUntil([this] { return sharedControl->isConnectedToEndpoint(); }));
    QLabel* notice = controller->sharedControlNoticeTextField();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return notice->height() == VQX3DeviceSettingsViewController::SharedControlNoticeHeight; }));
    settleEvents();
    EXPECT_GE(window->height(), before.height() + VQX3DeviceSettingsViewController::SharedControlNoticeHeight);
    // Growth must go upwards: if the height rises by 40, the top moves up by 40 and the bottom
    // keeps its value.
    EXPECT_EQ(window->geometry().bottom(), before.bottom()) << "the arrow stays on its anchor";
}
