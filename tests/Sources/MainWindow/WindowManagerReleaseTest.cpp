/*
 * Checks who keeps a window alive and in front once the window manager has made it. The first test
 * takes an answered call to video, makes the manager forget the call's window, and follows both
 * that window and its successor until they close. The second covers the sign-in browser window.
 * Both build on the call engine fixture and hold windows through QPointer, which turns null when
 * the object is destroyed.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "support/TestSupport.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/SignIn/VQX3BrowserWindowController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

class WindowManagerReleaseTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // Video is switched on before the window manager and any call exist.
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
        ASSERT_TRUE(devices);
        devices->setupMediaInterfaces();
        windows = std::make_unique<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
        windows->setCallSessionManager(manager);
        // A fixed screen keeps window placement independent of the machine's real display.
        windows->setScreenFramesProvider([] { return QList<QRect>{QRect(0, 0, 1280, 800)}; });
    }
    void TearDown() override {
        if (manager) {
            // Calls end and settle while the window manager still exists, so it can close their
            // windows itself.
            manager->endAllCalls();
        }
        settle();
        windows.reset();
        CallEngineTest::TearDown();
    }
    std::unique_ptr<VQX3WindowManager> windows;
};

} // namespace

TEST_F(WindowManagerReleaseTest, AForgottenVideoWindowStaysOpenUntilItIsClosedAndTheCallGetsANewOne) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    session->media().escalateCallToVideo();
    settle();
    ASSERT_TRUE(session->media().callHasVideo());
    QPointer<QWidget> window = windows->videoCallWindowWithCallId(session->callId());
    ASSERT_TRUE(window);

    windows->closeVideoCallWindowWithCallId(session->callId());
    settle();
    EXPECT_TRUE(windows->videoCallWindowCallIds().isEmpty());
    EXPECT_FALSE(windows->videoCallWindowWithCallId(session->callId()));
    ASSERT_TRUE(window) << "the window is not destroyed with its entry";
    EXPECT_TRUE(window->isVisible());
    // The lookup by identifier still finds the window although the lookup by call no longer does:
    // forgetting removes only the link to the call.
    EXPECT_EQ(windows->windowWithIdentifier(VQX3P2PVideoCallWindowIdentifier), window.data());
    windows->closeVideoCallWindowWithCallId(session->callId()); // nothing left to forget
    EXPECT_TRUE(window);

    // The call's next window is a new one.
    auto next = windows->p2pVideoCallWindowControllerForCallId(session->callId());
    ASSERT_TRUE(next);
    EXPECT_NE(next->callWindow(), window.data());
    EXPECT_EQ(windows->windowsWithIdentifier(VQX3P2PVideoCallWindowIdentifier).size(), 2);

    // Ending the call closes the window it owns, not the forgotten one.
    session.reset();
    manager->endAllCalls();
    settle();
    EXPECT_TRUE(windows->videoCallWindowCallIds().isEmpty());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    // The user closes it: it goes for good.
    EXPECT_TRUE(window->close());
    // Destruction may come later than close(), so it is polled; the next line reports a timeout.
    TestSupport::runUntil([&] { return window.isNull(); });
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(windows->windowsWithIdentifier(VQX3P2PVideoCallWindowIdentifier).isEmpty());
}

TEST_F(WindowManagerReleaseTest, TheBrowserWindowIsBroughtInFrontOfTheOthers) {
    EXPECT_FALSE(windows->signInWindows().bringToFrontBrowserWindow()) << "no browser window";

    // A request the browser cannot serve still makes its window, without a page.
    windows->signInWindows().showBrowserWindowWithChallenge(nullptr, QUrl(), false, {});
    QPointer<VQX3BrowserWindowController> browser = windows->signInWindows().browserWindowController();
    ASSERT_TRUE(browser);
    QWidget other;
    other.setObjectName(QStringLiteral("OtherWindow"));
    other.show();
    other.raise();
    other.activateWindow();
    TestSupport::runUntil([&] { return QApplication::activeWindow() == &other; });
    // Proves the other window really is active, so the later change can only come from bringing
    // the browser forward.
    ASSERT_EQ(QApplication::activeWindow(), &other);

    // Minimized as well, so the call has to restore the window and not just raise it.
    browser->showMinimized();
    ASSERT_TRUE(windows->signInWindows().bringToFrontBrowserWindow());
    TestSupport::runUntil([&] { return QApplication::activeWindow() == browser.data(); });
    EXPECT_EQ(QApplication::activeWindow(), browser.data());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->isMinimized());
    windows->signInWindows().closeBrowserWindow();
    TestSupport::runUntil([&] { return browser.isNull(); });
}
