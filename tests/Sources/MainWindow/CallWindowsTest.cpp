#include "fixtures/CallEngine/CallSessionAnswers.h"
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "support/TestSupport.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3BasicConferenceWindowController.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

namespace {

// Two screens side by side, as the window manager sees them.
const QRect LeftScreen(0, 0, 1280, 800);
const QRect RightScreen(1280, 0, 1280, 800);

class CallWindowsTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
        ASSERT_TRUE(devices);
        devices->setupMediaInterfaces(); // the simulated camera
        windows = makeWindowManager();
    }
    void TearDown() override {
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        windows.reset();
        CallEngineTest::TearDown();
    }
    std::unique_ptr<VQX3WindowManager> makeWindowManager() {
        auto made = std::make_unique<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
        made->setCallSessionManager(manager);
        made->setScreenFramesProvider([] { return QList<QRect>{LeftScreen, RightScreen}; });
        return made;
    }
    std::shared_ptr<VQX3CallSession> placeVideoCall() {
        auto session = placeAnsweredCall();
        if (session) {
            session->media().escalateCallToVideo();
            settle();
        }
        return session;
    }
    // Saves a look at the window when LORIMEL_GRAB_DIR names a folder.
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    std::unique_ptr<VQX3WindowManager> windows;
};

} // namespace

TEST_F(CallWindowsTest, AVideoCallOpensItsWindowWhereTheLastOneWasAndEndingClosesIt) {
    // Remembered nearer the right screen: the window opens there, inside its frame.
    VQX3DeviceDefaults::savePreferredVideoWindowPosition(QPointF(1500, 300));
    auto audioOnly = placeAnsweredCall();
    ASSERT_TRUE(audioOnly);
    EXPECT_TRUE(windows->videoCallWindowCallIds().isEmpty()) << "an audio call has no window";

    audioOnly->media().escalateCallToVideo();
    settle();
    ASSERT_TRUE(audioOnly->media().callHasVideo());
    QWidget* first = windows->videoCallWindowWithCallId(audioOnly->callId());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->objectName(), VQX3P2PVideoCallWindowIdentifier);
    EXPECT_EQ(first->geometry(), QRect(1280, 165, 480, 270)) << "a 16:9 window at least 480 x 270";
    EXPECT_EQ(windows->windowWithIdentifier(VQX3P2PVideoCallWindowIdentifier), first);
    grab(first, QStringLiteral("video-call-window"));

    // The user moves it; a second video call opens centred where the first was put,
    // over it, and the first stays where it is.
    first->setGeometry(QRect(200, 150, 480, 270));
    auto second = placeVideoCall();
    ASSERT_TRUE(second);
    ASSERT_NE(second->callId(), audioOnly->callId());
    QWidget* secondWindow = windows->videoCallWindowWithCallId(second->callId());
    ASSERT_TRUE(secondWindow);
    EXPECT_NE(secondWindow, first);
    EXPECT_EQ(secondWindow->geometry(), QRect(200, 150, 480, 270));
    EXPECT_EQ(first->geometry(), QRect(200, 150, 480, 270));
    EXPECT_EQ(windows->windowsWithIdentifier(VQX3P2PVideoCallWindowIdentifier).size(), 2);

    manager->endAllCalls();
    settle();
    EXPECT_TRUE(windows->videoCallWindowCallIds().isEmpty());
    EXPECT_TRUE(windows->windowsWithIdentifier(VQX3P2PVideoCallWindowIdentifier).isEmpty());
}

TEST_F(CallWindowsTest, TheWindowPlaceIsRestoredAtTheNextStart) {
    auto session = placeVideoCall();
    ASSERT_TRUE(session);
    QWidget* window = windows->videoCallWindowWithCallId(session->callId());
    ASSERT_TRUE(window);
    window->setGeometry(QRect(1600, 300, 480, 270));
    manager->endAllCalls();
    settle();

    // A new start: a new window manager reads the stored place.
    windows = makeWindowManager();
    auto next = placeVideoCall();
    ASSERT_TRUE(next);
    QWidget* reopened = windows->videoCallWindowWithCallId(next->callId());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->geometry(), QRect(1600, 300, 480, 270));
}

TEST_F(CallWindowsTest, ClosingTheVideoWindowTakesVideoOutOfTheCall) {
    auto session = placeVideoCall();
    ASSERT_TRUE(session);
    QWidget* window = windows->videoCallWindowWithCallId(session->callId());
    ASSERT_TRUE(window);

    EXPECT_FALSE(window->close()) << "the window stays until the call reports audio only";
    TestSupport::runUntil([&] { return !session->media().callHasVideo(); });
    settle();
    EXPECT_FALSE(session->media().callHasVideo());
    EXPECT_TRUE(windows->videoCallWindowCallIds().isEmpty());
    EXPECT_EQ(session->callState(), KXCallState::Established) << "the call goes on";
}

// The close is refused for every call there is; only a window without a call closes.
TEST_F(CallWindowsTest, AVideoWindowClosesOnlyWithoutACallAndNotOverACallHeldBeforeItOpened) {
    // The far end holds the call before its window opens: the window starts closed to the user.
    auto session = placeVideoCall();
    ASSERT_TRUE(session);
    ASSERT_FALSE(server->dialogIds().isEmpty());
    windows->closeVideoCallWindow(session->callId());
    settle();
    ASSERT_TRUE(server->remoteHold(server->dialogIds().last(), true));
    settle();
    ASSERT_TRUE(session->progress().callHeldRemotely());
    auto held = windows->p2pVideoCallWindowControllerForCallId(session->callId());
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->closeButtonEnabled());
    EXPECT_EQ(held->callWindow()->toolTip(), QStringLiteral("Resume the call before closing the video window"));
    EXPECT_FALSE(held->callWindow()->close());
    settle();
    EXPECT_TRUE(session->media().callHasVideo()) << "the held call keeps its video";

    // A call without video refuses too.
    auto audio = placeAnsweredCall();
    ASSERT_TRUE(audio);
    ASSERT_FALSE(audio->media().callHasVideo());
    auto audioWindow = windows->p2pVideoCallWindowControllerForCallId(audio->callId());
    ASSERT_TRUE(audioWindow);
    EXPECT_FALSE(audioWindow->callWindow()->close());

    // A call id nobody knows: an empty window that closes at once.
    auto unknown = windows->p2pVideoCallWindowControllerForCallId(987654);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->callWindow()->findChildren<QWidget*>().isEmpty()) << "nothing to show or to press";
    EXPECT_TRUE(unknown->callWindow()->windowTitle().isEmpty());
    EXPECT_TRUE(unknown->closeButtonEnabled());
    EXPECT_TRUE(unknown->callWindow()->close());
}

TEST_F(CallWindowsTest, ConferenceWindowsNeedASessionAndCloseWithTheirCall) {
    EXPECT_FALSE(windows->conferenceWindowControllerForCallId(987654)) << "no call, no window";

    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    // A two-party call without content gets no conference window when asked to show one.
    windows->showConferenceWindowForConferenceCallSession(session);
    EXPECT_TRUE(windows->conferenceWindowCallIds().isEmpty());

    // Asked for by id (menus, collaboration), the window is made but not shown.
    auto controller = windows->conferenceWindowControllerForCallId(session->callId());
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(windows->conferenceWindowControllerForCallId(session->callId()), controller);
    EXPECT_TRUE(windows->bringWindowWithIdentifierToFront(VQX3ConferenceWindowIdentifier));
    EXPECT_TRUE(controller->isVisible());
    grab(controller->window(), QStringLiteral("conference-window"));

    // Closed on the turn after the call ends.
    manager->endAllCalls();
    TestSupport::runUntil([&] { return windows->conferenceWindowCallIds().isEmpty(); });
    EXPECT_TRUE(windows->conferenceWindowCallIds().isEmpty());
    EXPECT_FALSE(controller->isVisible());
}

TEST_F(CallWindowsTest, WindowsAreFoundShownAndClosedByTheirIdentifiers) {
    EXPECT_FALSE(windows->windowWithIdentifier(VQX3SplashScreenWindowIdentifier)) << "not made yet";
    EXPECT_FALSE(windows->showWindowWithIdentifier(VQX3SplashScreenWindowIdentifier));

    windows->showSplashScreenWindow();
    QWidget* splash = windows->windowWithIdentifier(VQX3SplashScreenWindowIdentifier);
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash, windows->splashScreenWindow());
    grab(splash, QStringLiteral("splash-window"));
    EXPECT_TRUE(windows->closeWindowWithIdentifier(VQX3SplashScreenWindowIdentifier));
    EXPECT_FALSE(splash->isVisible());
    EXPECT_TRUE(windows->showWindowWithIdentifier(VQX3SplashScreenWindowIdentifier));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(windows->bringWindowWithIdentifierToFront(VQX3SplashScreenWindowIdentifier));
    EXPECT_FALSE(windows->closeWindowWithIdentifier(QStringLiteral("NoSuchWindowIdentifier")));
    windows->closeSplashScreenWindow();
}

TEST_F(CallWindowsTest, AnotherDeviceTakingTheExtensionSignsOutOnceAfterTheLastCall) {
    int signOuts = 0;
    windows->setSignOutHandler([&] { ++signOuts; });
    auto& alerts = VQX3AlertHandler::sharedInstance();

    // With a call: the user is told, and the sign-out waits for the call to end.
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    NotificationCenter::defaultCenter().post(VQX3NotificationDisconnectedFromServerBecauseOfMDA);
    NotificationCenter::defaultCenter().post(VQX3NotificationDisconnectedFromServerBecauseOfMDA);
    EXPECT_TRUE(windows->isMDADisconnectionRequested());
    EXPECT_EQ(alerts.openAlerts().size(), 1) << "a repeat adds no alert";
    EXPECT_EQ(signOuts, 0);
    alerts.closeAllAlerts();
    manager->endAllCalls();
    TestSupport::runUntil([&] { return signOuts > 0; });
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(windows->isMDADisconnectionRequested());

    // Without a call: signed out at once, whether or not the alert is ever answered,
    // and only once for repeated notices.
    NotificationCenter::defaultCenter().post(VQX3NotificationDisconnectedFromServerBecauseOfMDA);
    NotificationCenter::defaultCenter().post(VQX3NotificationDisconnectedFromServerBecauseOfMDA);
    EXPECT_EQ(signOuts, 2);
    EXPECT_LE(alerts.openAlerts().size(), 1);
    alerts.closeAllAlerts();
}

TEST_F(CallWindowsTest, ReceivedContentMovesAVideoCallIntoAConferenceWindowAndBack) {
    VQX3CallSession::CollaborationState sharing;
    VQX3CallSessionHosts::install(CallSessionAnswers::collaborations([&](qint64) { return sharing; }));
    auto session = placeVideoCall();
    ASSERT_TRUE(session);
    const qint64 id = session->callId();
    ASSERT_TRUE(windows->videoCallWindowWithCallId(id));

    // The dial pad is open.
    QWidget host;
    host.show();
    QPointer<VQX3DialPadWindowController> pad = windows->dialPadWindowController();
    pad->showDialPadWindowOfType(VQX3DialPadWindowController::MainWindowType, VQX3DialPadWindowController::NoCallMode,
                                 &host, host.rect(), nullptr);
    ASSERT_TRUE(pad->isShown());

    // Content starts: the video window gives way to a conference window, and the dial
    // pad is hidden, not dropped: the one controller stays, with its history.
    sharing = {true, true, true};
    NotificationCenter::defaultCenter().post(VQX3NotificationEscalationToBFCPConference, QVariant::fromValue(id));
    settle();
    EXPECT_FALSE(windows->videoCallWindowWithCallId(id));
    auto conference = windows->conferenceWindowControllerForCallId(id);
    ASSERT_TRUE(conference);
    EXPECT_TRUE(conference->isVisible());
    ASSERT_TRUE(pad);
    EXPECT_FALSE(pad->isShown());
    EXPECT_EQ(windows->madeDialPadWindowController(), pad.data());
    settle();
    EXPECT_TRUE(pad) << "not deleted";

    // Content ends: the conference window closes, the fall-back is announced before
    // the video update, and the video window comes back.
    sharing = {};
    QStringList order;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& n) {
        if (n.name == VQX3ConferenceDidDeescalateToP2PCallNotification ||
            n.name == VQX3CallDidUpdateVideoChannelsNotification) {
            order << n.name;
        }
    });
    windows->closeBFCPConferenceWindowForCallID(id);
    EXPECT_EQ(order, (QStringList{VQX3ConferenceDidDeescalateToP2PCallNotification,
                                  VQX3CallDidUpdateVideoChannelsNotification}));
    EXPECT_FALSE(conference->isVisible());
    EXPECT_TRUE(windows->conferenceWindowCallIds().isEmpty());
    EXPECT_TRUE(windows->videoCallWindowWithCallId(id));
}
