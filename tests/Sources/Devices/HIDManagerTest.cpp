/*
 * Checks how the HID manager turns headset status reports into a locked state and an alert, with
 * time moved by hand. A test sets a device's status in the simulation, and the manager asks the
 * fixture's Application about the window, the selected devices and the alert. Application only
 * forwards to the fixture's fields, so tests steer its answers through them and read the outcome
 * from two counters and the manager's set of locked devices. Results are checked after pending
 * events are processed, which the status and advance helpers do.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Services/KXHIDService.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3HIDManager.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

// The HID manager on the SDK's HID service, whose headsets the simulation drives.
class HIDManagerTest : public ::testing::Test {
protected:
    // The clock and the Application go in before the manager is created, so whatever it asks for
    // from its construction on comes from the test. One Application object fills four roles, which
    // are installed separately.
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        const auto application = std::make_shared<Application>(*this);
        VQX3HIDManager::installEnvironment(application);
        VQX3HIDManager::installSelectedDevices(application);
        VQX3Devices::installCalls(application);
        VQX3AlertService::setShared(application);
        service = KXHIDService::create();
        manager = VQX3HIDManager::create(service);
    }

    void status(const QString& device, unsigned value) {
        SimulatedMediaDevices::sharedInstance().setHIDDeviceStatus(device, value);
        TestSupport::processEvents();
    }
    void advance(double seconds) {
        clock->advance(seconds);
        TestSupport::processEvents();
    }

    // The windows, the calls, the device choice and the alerts, as the test sets them.
    struct Application : VQX3HIDManager::Environment,
                         VQX3HIDManager::SelectedDevices,
                         VQX3Devices::Calls,
                         VQX3NoAlertService {
        // Keeps a reference to the fixture instead of copies, so a field changed in the middle of
        // a test counts from the next query on.
        explicit Application(HIDManagerTest& test) : t(test) {}
        bool isMainWindowShown() override { return t.mainWindowShown; }
        bool isSharedControlEnabled() override { return t.sharedControl; }
        QStringList selectedDeviceNames() override { return t.selected; }
        void showHIDDeviceLockedAlert() override { ++t.alerts; }
        void requestUserAttention() override { ++t.attention; }
        HIDManagerTest& t;
    };

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<KXHIDService> service;
    std::shared_ptr<VQX3HIDManager> manager;
    bool mainWindowShown = true;
    bool sharedControl = false;
    QStringList selected = {QStringLiteral("Headset A"), QStringLiteral("Headset B")};
    int alerts = 0;
    int attention = 0;
};

namespace {
const QString HeadsetA = QStringLiteral("Headset A");
const QString HeadsetB = QStringLiteral("Headset B");
} // namespace

TEST_F(HIDManagerTest, ALockedHeadsetIsToldApartFromAnUnplugASecondLater) {
    status(HeadsetA, VQX3HIDManager::StatusFailed);
    advance(1.0);
    status(HeadsetA, VQX3HIDManager::StatusDisconnected);
    // Three seconds after the failure there is still no alert: the disconnect at 1.0 ended the
    // wait.
    advance(2.0);
    EXPECT_EQ(alerts, 0);
    EXPECT_FALSE(manager->lockedDevices().contains(HeadsetA));

    status(HeadsetA, VQX3HIDManager::StatusFailed);
    advance(1.0);
    EXPECT_EQ(alerts, 0);
    // The wait runs out between 1.0 and 2.1 seconds after the failure. The extra tenth keeps the
    // check off the exact limit.
    advance(1.1);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(attention, 1);
    EXPECT_TRUE(manager->lockedDevices().contains(HeadsetA));

    // A status that is not "locked" ends the lock, and also a wait for an unplug.
    status(HeadsetA, 0);
    EXPECT_FALSE(manager->lockedDevices().contains(HeadsetA));
    status(HeadsetA, VQX3HIDManager::StatusFailed);
    status(HeadsetA, 0);
    advance(2.1);
    EXPECT_EQ(alerts, 1);
    EXPECT_FALSE(manager->lockedDevices().contains(HeadsetA));
}

TEST_F(HIDManagerTest, EachHeadsetIsWaitedOnByItself) {
    status(HeadsetA, VQX3HIDManager::StatusFailed);
    advance(0.5);
    status(HeadsetB, VQX3HIDManager::StatusFailed);
    // B's unplug does not end A's wait.
    advance(0.5);
    status(HeadsetB, VQX3HIDManager::StatusDisconnected);
    // A failed at 0, B failed at 0.5 and was unplugged at 1.0. Now, at 2.1, only A's wait has run
    // out.
    advance(1.1);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(manager->lockedDevices(), QSet<QString>({HeadsetA}));

    // Both locked within the wait: both are reported.
    status(HeadsetB, VQX3HIDManager::StatusFailed);
    // A is already locked, so a disconnect clears it first and the next failure starts a fresh
    // wait. Two new alerts on top of the earlier one make three.
    status(HeadsetA, VQX3HIDManager::StatusDisconnected);
    status(HeadsetA, VQX3HIDManager::StatusFailed);
    advance(2.1);
    EXPECT_EQ(alerts, 3);
    EXPECT_EQ(manager->lockedDevices(), QSet<QString>({HeadsetA, HeadsetB}));
}

TEST_F(HIDManagerTest, StatusesWaitForTheMainWindowOnePerHeadset) {
    mainWindowShown = false;
    status(HeadsetA, VQX3HIDManager::StatusFailed);
    status(HeadsetB, VQX3HIDManager::StatusFailed);
    status(HeadsetA, VQX3HIDManager::StatusDisconnected);
    // Longer than the wait, yet no wait has begun, because the reports are held back. A's
    // disconnect has taken the place of its earlier failure.
    advance(3.0);
    EXPECT_FALSE(manager->isWaitingForUnplugOfDevice(HeadsetA));
    mainWindowShown = true;
    NotificationCenter::defaultCenter().post(VQX3MainWindowDidOpen);
    EXPECT_FALSE(manager->isWaitingForUnplugOfDevice(HeadsetA));
    EXPECT_TRUE(manager->isWaitingForUnplugOfDevice(HeadsetB));
    // The wait counts from the opening of the window at 3.0, not from B's report at 0.
    advance(2.1);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(manager->lockedDevices(), QSet<QString>({HeadsetB}));
}

TEST_F(HIDManagerTest, TheAlertShowsOnlyForASelectedHeadsetAndAsTheUserAllows) {
    selected = {QStringLiteral("Speakers"), QString()};
    status(HeadsetA, VQX3HIDManager::StatusFailed);
    advance(2.1);
    EXPECT_EQ(alerts, 0);
    EXPECT_TRUE(manager->lockedDevices().contains(HeadsetA)) << "tracked also when no alert is shown";

    // Choosing the locked headset shows the alert a second later, once for two choices.
    selected = {HeadsetA, QString()};
    const QVariantMap changed{{VQX3DeviceEffectivelyChangedNotificationKey, true}};
    NotificationCenter::defaultCenter().post(VQX3SpeakerDeviceChanged, HeadsetA, changed);
    advance(0.5);
    NotificationCenter::defaultCenter().post(VQX3MicrophoneDeviceChanged, HeadsetA, changed);
    // This is 1.4 seconds after the first choice but only 0.9 after the second. No alert yet means
    // the second choice started the delay anew.
    advance(0.9);
    EXPECT_EQ(alerts, 0);
    advance(0.2);
    EXPECT_EQ(alerts, 1);

    sharedControl = true;
    NotificationCenter::defaultCenter().post(VQX3SpeakerDeviceChanged, HeadsetA, changed);
    advance(1.1);
    EXPECT_EQ(alerts, 1);
    sharedControl = false;
    // Shared control is off again, so the user's stored choice is the only thing left that can
    // hold back the alert.
    VQX3UserDefaultsUtil::disableShowingAlertForKey(QStringLiteral("VQX3DontShowAgainCallControlLockedAlert"));
    NotificationCenter::defaultCenter().post(VQX3SpeakerDeviceChanged, HeadsetA, changed);
    advance(1.1);
    EXPECT_EQ(alerts, 1);
}

TEST_F(HIDManagerTest, UnhandledButtonsBecomeNotificationsAndOthersAreOnlyLogged) {
    QStringList posted;
    auto token = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& notification) {
        if (notification.name.startsWith(QStringLiteral("VQX3HIDService"))) {
            posted << notification.name;
        }
    });
    SimulatedMediaDevices::sharedInstance().pressHIDButton(HeadsetA, 5);
    SimulatedMediaDevices::sharedInstance().pressHIDButton(HeadsetA, 6);
    SimulatedMediaDevices::sharedInstance().setHIDActive(true);
    TestSupport::processEvents();
    // The exact list also proves the silence of button 6: a notification for it would add a third
    // name.
    EXPECT_EQ(posted, QStringList({VQX3HIDServiceRedialButtonNotification, VQX3HIDServiceDidBecomeActiveNotification}));

    // A new user's service takes over; the old one no longer reaches the manager.
    auto next = KXHIDService::create();
    manager->setHIDService(next);
    EXPECT_EQ(service->delegate(), nullptr);
    EXPECT_EQ(next->delegate(), manager);
}
