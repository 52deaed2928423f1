#include "support/TestSupport.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <gtest/gtest.h>

TEST(WindowManagerMainWindow, AControllerWithoutAWindowOpensNothingAndPostsNothing) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    int opened = 0;
    ObserverToken token =
        NotificationCenter::defaultCenter().addObserver(VQX3MainWindowDidOpen, [&](const Notification&) { ++opened; });
    {
        VQX3WindowManager windows;
        // Never composed: it has no window to show.
        windows.setMainWindowController(
            std::make_shared<VQX3MainWindowController>(VQX3MainWindowController::WindowNibName, QString(), QString()));
        windows.showMainWindow();
        clock->advance(0.1);
        TestSupport::processEvents();
        EXPECT_FALSE(windows.isMainWindowOpen());
        EXPECT_FALSE(windows.canShowSettingsWindow());
        EXPECT_EQ(opened, 0);
    }
    Clock::setCurrent(nullptr);
}
