// A headset whose call controls another application holds shows the locked-headset
// alert over the main window, through the hooks the application installs.

#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/Core/Container/VQX3Container.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Services/KXHIDService.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(HeadsetAlertHookTest, ALockedSelectedHeadsetShowsTheAlertOverTheMainWindow) {
    // The wait for unplugging runs on this clock, so the test decides when it ends.
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    struct HeadsetSelected : VQX3HIDManager::SelectedDevices {
        QStringList selectedDeviceNames() override { return {QStringLiteral("Headset A"), QString()}; }
    };
    VQX3HIDManager::installSelectedDevices(std::make_shared<HeadsetSelected>());
    VQX3ApplicationHooks::install(std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()));
    auto manager = VQX3HIDManager::create(KXHIDService::create());

    // Before the main window is shown the status waits for it.
    SimulatedMediaDevices::sharedInstance().setHIDDeviceStatus(QStringLiteral("Headset A"),
                                                               VQX3HIDManager::StatusFailed);
    TestSupport::processEvents();
    // The status arrived with no main window to show an alert over, so the wait for unplugging has
    // not begun.
    EXPECT_FALSE(manager->isWaitingForUnplugOfDevice(QStringLiteral("Headset A")));

    VQX3BaseWindow main;
    main.setObjectName(VQX3MainWindowIdentifier);
    main.resize(480, 320);
    main.show();
    // The test posts the opening itself. This is what makes the manager take up the status it held
    // back.
    NotificationCenter::defaultCenter().post(VQX3MainWindowDidOpen);
    EXPECT_TRUE(manager->isWaitingForUnplugOfDevice(QStringLiteral("Headset A")));
    // While the wait runs the user can still unplug the headset, so there is no alert yet.
    EXPECT_EQ(main.findChild<VQX3AlertView*>(), nullptr);
    // Goes 0.1 past the wait, so that it is over beyond doubt and not just at its limit. The alert
    // then has to hang from the main window, and the headset has to count as locked.
    clock->advance(VQX3HIDManager::UnplugWait + 0.1);
    TestSupport::processEvents();
    EXPECT_NE(main.findChild<VQX3AlertView*>(), nullptr);
    EXPECT_TRUE(manager->lockedDevices().contains(QStringLiteral("Headset A")));
}
