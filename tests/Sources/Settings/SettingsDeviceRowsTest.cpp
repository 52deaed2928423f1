// The settings window's audio and camera rows: their drop-downs are the toolkit's combo
// box, and a device is chosen from them with the mouse, the keyboard and a screen reader.

#include "fixtures/ComponentAssembly/DefaultContainerSettingsSession.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Sources/Configuration/ScriptedSettingsSources.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/DeviceUI/VQX3CellWithVideoDevice.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Settings/VQX3ConfigurationRightSettingDataSource.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = SimulatedMediaDevices::Kind;

// Hands the container the VQX3Devices that the fixture has already built, so the object behind the
// default container is the one whose tempSettings the tests read. The configFactory definition has
// no factory of its own and is left to the container to create.
class DeviceRowsGraph : public VQX3Assembly {
public:
    explicit DeviceRowsGraph(std::shared_ptr<VQX3Devices> devices) : m_devices(std::move(devices)) {}
    QString assemblyName() const override { return QStringLiteral("SettingsDeviceRowsGraph"); }
    QList<VQX3Definition> definitions() const override {
        // The lambda captures this local copy and not the graph itself, so the definition keeps
        // the devices alive on its own.
        auto devices = m_devices;
        return {
            VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton,
                                                   [devices](VQX3Resolution&) { return devices; }),
            VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton)};
    }

private:
    std::shared_ptr<VQX3Devices> m_devices;
};

// The window over this client; camera settings may not change (as during a call).
class DeviceRowsClient final : public VQX3SettingsHosts::DefaultConfiguration {
public:
    explicit DeviceRowsClient(std::shared_ptr<VQXLClient> client)
        : DefaultConfiguration(TestSupport::defaultContainerSettingsSession()), m_client(std::move(client)) {}
    std::shared_ptr<VQXLClient> client() override { return m_client; }

private:
    std::shared_ptr<VQXLClient> m_client;
};
class DeviceRowsCalls final : public VQX3SettingsHosts::DefaultCalls {
public:
    DeviceRowsCalls() : DefaultCalls(TestSupport::defaultContainerSettingsSession()) {}
    // This answer is what locks the camera row in the second test; the microphone row stays open
    // to changes.
    bool allowsChangeCameraSettings() override { return false; }
    bool allowsSettingsCameraPreview() override { return false; }
};
class DeviceRowsDevices final : public VQX3SettingsHosts::DefaultDevices {
public:
    DeviceRowsDevices() : DefaultDevices(TestSupport::defaultContainerSettingsSession()) {}
    bool isRecording() override { return false; }
};

// SetUp plugs in only the headset, so the simulation has to supply a microphone of exactly this
// name itself. The microphone test asserts that both names are listed before it relies on them.
const QString BuiltInMicrophone = QStringLiteral("Built-in Microphone");
const QString UsbHeadset = QStringLiteral("USB Headset");

} // namespace

class SettingsDeviceRowsTest : public ::testing::Test {
protected:
    // The order matters: simulation first, then devices and default container, then the hosts, and
    // the window last, because it is built over all of them.
    void SetUp() override {
        // The variable belongs to the whole process, so it is set before this fixture first
        // touches the simulation and removed again in TearDown.
        qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
        // The id "usb-in" is the handle that later unplugs this device, while its name is what the
        // drop-down shows.
        sim().plugIn(Kind::Microphone, SimulatedMediaDevices::Device{UsbHeadset, QStringLiteral("usb-in"), 3, false});
        devices = std::make_shared<VQX3Devices>();
        VQX3Container::containerWithAssemblies({std::make_shared<DeviceRowsGraph>(devices)})->makeDefault();
        devices->setupMediaInterfaces();
        // A known starting choice makes picking the headset a real change, and gives the "not
        // before Done" check a name to compare with.
        devices->changeMicrophoneDevice(BuiltInMicrophone);
        TestSupport::processEvents();
        client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        sources = ScriptedSettingsSources::make();
        auto& provider = sources->fields();
        // The lambda captures the fixture and reads its client member at each call, so the sources
        // must not be asked for a client after the fixture is gone.
        provider.client = [this] { return client; };
        provider.launchOnLogin = [] { return false; };
        provider.analyticsManualOptOut = [] { return true; };
        provider.certificates = [] { return QList<QSslCertificate>(); };
        provider.cloudAccountExists = [] { return false; };
        provider.presenceACLPolicy = [] { return 2; };
        VQX3SettingsHosts::install(std::make_shared<DeviceRowsClient>(client));
        VQX3SettingsHosts::install(std::make_shared<DeviceRowsCalls>());
        VQX3SettingsHosts::install(std::make_shared<DeviceRowsDevices>());
        window = std::make_unique<VQX3ConfigurationWindowController>(sources);
        window->window()->resize(720, 560);
        // Opening straight on the audio and video category puts the device rows in the right-hand
        // table, where row() searches for them.
        window->showWindow(QStringLiteral("userPreferencesCategoryTitleKey"),
                           QStringLiteral("audioVideoCategoryTitleKey"), VQXLApplicationMode::Full, {});
        window->window()->show();
        TestSupport::processEvents();
    }
    // Takes things down from the top: the window goes first, while the hosts, container and
    // devices it was built over still exist.
    void TearDown() override {
        window.reset();
        // The empty pointers are typed because the type tells install which of the three hosts to
        // clear.
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Configuration>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Calls>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Devices>());
        VQX3Container::resetDefaultContainer();
        devices.reset();
        // The simulation is shared by the whole process, so a headset left plugged in would still
        // be there for the next test.
        sim().unplug(Kind::Microphone, QStringLiteral("usb-in"));
        qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    }
    static SimulatedMediaDevices& sim() { return SimulatedMediaDevices::sharedInstance(); }

    // The row of the item of that type (and, for audio, that device kind).
    template <class Cell>
    std::pair<Cell*, std::shared_ptr<VQX3XSDConfigurationItem>> row(int itemType, qint64 audioType = 0) {
        auto& table = *window->configurationViewController()->rightMenuTableView();
        const auto right = window->configurationViewController()->rightSettingsDataSource();
        for (int r = 0; r < table.numberOfRows(); ++r) {
            const auto item = right->configItemForRow(r);
            // The first match wins. For the camera row the default audioType of 0 has to equal the
            // item's value too, not just the item type.
            if (item && item->itemType() == itemType && item->audioDeviceConfigurationType() == audioType) {
                // The cast yields null if the row's view is of another class, so the cell can be
                // null beside a valid item; callers assert on the cell first.
                return {qobject_cast<Cell*>(table.viewAtRow(r)), item};
            }
        }
        return {nullptr, nullptr};
    }

    std::shared_ptr<VQX3Devices> devices;
    std::shared_ptr<VQXLClient> client;
    std::shared_ptr<ScriptedSettingsSources> sources;
    std::unique_ptr<VQX3ConfigurationWindowController> window;
};

// One continuous story in which each step starts from the choice the last one left: built-in,
// headset by mouse, its neighbour by key, headset again by screen reader, then unplugged and
// replugged. Done is never pressed, so the choices stay in tempSettings.
TEST_F(SettingsDeviceRowsTest, AMicrophoneIsChosenWithTheMouseTheKeyboardAndAScreenReader) {
    const auto [microphone, item] = row<VQX3CellWithAudioDevice>(VQX3XSDConfigurationItem::TypeAudioDevice, 1);
    ASSERT_TRUE(microphone);
    VQX3DeviceComboBox* box = microphone->customComboBox();
    ASSERT_TRUE(box->comboBoxMenu());
    EXPECT_EQ(box->objectName(), VQX3AutomationConfigurationAudioDevicesComboBoxIdentifier);
    EXPECT_EQ(box->placeholderString(), QStringLiteral("No device available"));
    // This copy serves as the index map for the mouse, keyboard and screen reader steps, during
    // which the set of devices does not change.
    const QStringList names = box->deviceNames();
    ASSERT_TRUE(names.contains(BuiltInMicrophone) && names.contains(UsbHeadset)) << names.join(", ").toStdString();
    EXPECT_EQ(box->currentText(), BuiltInMicrophone);
    EXPECT_EQ(box->titleTextField()->text(), BuiltInMicrophone) << "the chosen device is shown";
    // Saving a picture does not create missing folders, so the folder is made first. The result of
    // the save is not checked and does not decide the test.
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("lorimel-grabs")));
    window->window()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/settings-device-rows.png")));

    // The mouse: the box opens its list, a click on a row chooses that device for Done.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->showingPopover());
    VQX3ClickableTableView* list = box->comboBoxMenu()->tableView();
    // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // table. The position of a name in the list doubles as its model row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(int(names.indexOf(UsbHeadset)), 0)).center());
    EXPECT_FALSE(box->showingPopover());
    EXPECT_EQ(box->currentText(), UsbHeadset);
    EXPECT_EQ(devices->tempSettings().tempMicrophoneDevice(), UsbHeadset);
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), BuiltInMicrophone) << "not before Done";

    // The keyboard: the box takes the focus, Up and Down step through the devices, Space
    // opens the list.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
    box->setFocus();
    const int usbAt = int(names.indexOf(UsbHeadset));
    // Picks a neighbour on whichever side exists: with the headset at 1 it is 0, reached with Up;
    // with the headset at 0 it is 1, reached with Down. Both names were asserted above, so there
    // are at least two entries.
    const int otherAt = usbAt > 0 ? usbAt - 1 : usbAt + 1;
    QTest::keyClick(box, usbAt > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(box->currentText(), names[otherAt]);
    EXPECT_EQ(devices->tempSettings().tempMicrophoneDevice(), names[otherAt]);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->showingPopover());
    // Closed again so that the later press action has to open the list itself.
    box->closePopover();

    // A screen reader reads the row's name and the chosen device, steps to another and
    // opens the list.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(spoken && spoken->actionInterface());
    EXPECT_EQ(spoken->role(), QAccessible::ComboBox);
    EXPECT_EQ(spoken->text(QAccessible::Name), item->title());
    // Without this, an empty name would satisfy the comparison above when the title is empty too.
    EXPECT_FALSE(item->title().isEmpty());
    EXPECT_EQ(spoken->text(QAccessible::Value), names[otherAt]);
    // Increase moves to a higher index, so the action undoes the key step: from 0 back to a
    // headset at 1 it increases, from 1 back to 0 it decreases.
    spoken->actionInterface()->doAction(usbAt > otherAt ? QAccessibleActionInterface::increaseAction()
                                                        : QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(box->currentText(), UsbHeadset);
    EXPECT_EQ(devices->tempSettings().tempMicrophoneDevice(), UsbHeadset);
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(box->showingPopover());
    box->closePopover();

    // The list follows the devices: the chosen one unplugged leaves it, and the row shows
    // the model's microphone until it comes back.
    sim().unplug(Kind::Microphone, QStringLiteral("usb-in"));
    // The change may reach the box only after events have run, so the condition reads the names
    // afresh each time instead of using the earlier copy.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !box->deviceNames().contains(UsbHeadset); }));
    EXPECT_EQ(box->currentText(), BuiltInMicrophone);
    sim().plugIn(Kind::Microphone, SimulatedMediaDevices::Device{UsbHeadset, QStringLiteral("usb-in"), 3, false});
    ASSERT_TRUE(TestSupport::runUntil([&] { return box->deviceNames().contains(UsbHeadset); }));
    EXPECT_EQ(box->currentText(), UsbHeadset) << "the unsaved choice is back with its device";
}

// The lock comes from DeviceRowsCalls, which refuses changes to camera settings. The row must
// still show and announce its device while refusing mouse, direct call and screen reader actions.
TEST_F(SettingsDeviceRowsTest, TheCameraRowIsTheToolkitComboBoxAndTakesNoChoiceWhileCameraSettingsAreLocked) {
    const auto [camera, item] = row<VQX3CellWithVideoDevice>(VQX3XSDConfigurationItem::TypeVideoDevice);
    ASSERT_TRUE(camera);
    VQX3DeviceComboBox* box = camera->customComboBox();
    ASSERT_TRUE(box->comboBoxMenu());
    EXPECT_EQ(box->objectName(), VQX3AutomationConfigurationVideoDevicesComboBoxIdentifier);
    EXPECT_EQ(box->placeholderString(), QStringLiteral("No device available"));
    // A filled list shows that the box is disabled by the lock and not for want of cameras, and it
    // keeps the last index used below from being -1.
    EXPECT_FALSE(box->deviceNames().isEmpty());
    // Both the box's own flag and the Qt widget state are checked, since Qt withholds mouse and
    // key input according to the latter.
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    const QString shown = box->currentText();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->showingPopover());
    // Qt keeps clicks from a disabled widget, so the choice is also tried by a direct call, which
    // does not pass through that filter.
    box->chooseDeviceAt(box->deviceNames().size() - 1);
    EXPECT_EQ(box->currentText(), shown);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(spoken && spoken->actionInterface());
    EXPECT_EQ(spoken->text(QAccessible::Name), item->title());
    // The action interface is still present on a locked box but offers nothing to perform, while
    // the name stays readable.
    EXPECT_TRUE(spoken->actionInterface()->actionNames().isEmpty());
}
