/*
 * Checks that a devices updater keeps three things in step: the unsaved edits, the rows' sliders
 * and drop-downs, and the levels and selections held by VQX3Devices. SetUp puts the devices in the
 * default container, fixes a starting level and gives each row an item through the updater. The
 * tests change one side, through the updater and rows or through the devices and posted
 * notifications, and read the others back. Edits wait in the temporary settings until
 * applyTemporaryDeviceChoices hands them to the devices. The environment variable, the simulated
 * device set and the default container are shared by the process, so TearDown undoes them.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Devices/VQX3Devices.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The settings page's microphone, speaker and ringer rows over the simulated device
// set, while levels and selections change elsewhere (popover, menu, headset).
class SettingsAudioRowsTest : public ::testing::Test {
protected:
    using Kind = SimulatedMediaDevices::Kind;
    using SimDevice = SimulatedMediaDevices::Device;

    // Serves the fixture's own devices object as the container's component, so code that resolves
    // it and the test's assertions look at the same instance.
    class Graph : public VQX3Assembly {
    public:
        explicit Graph(std::shared_ptr<VQX3Devices> devices) : m_devices(std::move(devices)) {}
        QString assemblyName() const override { return QStringLiteral("SettingsAudioRowsGraph"); }
        QList<VQX3Definition> definitions() const override {
            // The factory captures this local copy instead of `this`, so it can run after the
            // assembly is gone.
            auto devices = m_devices;
            return {VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton,
                                                           [devices](VQX3Resolution&) { return devices; }),
                    VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"),
                                                                 VQX3Scope::LazySingleton)};
        }

    private:
        std::shared_ptr<VQX3Devices> m_devices;
    };

    void SetUp() override {
        qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
        // The headset has one name but a separate id per kind: selections go by name, unplugging
        // in TearDown by id.
        sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("USB Headset"), QStringLiteral("usb-in"), 3, false});
        sim().plugIn(Kind::Speaker, SimDevice{QStringLiteral("USB Headset"), QStringLiteral("usb-out"), 3, false});
        devices = std::make_shared<VQX3Devices>();
        // The container becomes the default before the media interfaces and the updater are set
        // up, so a lookup during either finds this graph.
        VQX3Container::containerWithAssemblies({std::make_shared<Graph>(devices)})->makeDefault();
        devices->setupMediaInterfaces();
        // A known start for every test: built-in devices selected, all levels at 0.5. Levels are
        // kept per role as well as per device name, since speaker and ringer share "Built-in
        // Speakers" and still take different levels later.
        devices->changeMicrophoneDevice(QStringLiteral("Built-in Microphone"));
        devices->changeSpeakerDevice(QStringLiteral("Built-in Speakers"));
        devices->changeRingingDevice(QStringLiteral("Built-in Speakers"));
        devices->volumes().setMicrophoneVolume(0.5, QStringLiteral("Built-in Microphone"));
        devices->volumes().setSpeakerVolume(0.5, QStringLiteral("Built-in Speakers"));
        devices->volumes().setRingingVolume(0.5, QStringLiteral("Built-in Speakers"));
        // Runs events left over from plugging and selecting before the updater exists, so the rows
        // do not meet them as changes made elsewhere.
        TestSupport::processEvents();

        updater = VQX3ConfigurationDevicesUpdater::create(session);
        auto* layout = new QVBoxLayout(&page);
        for (int type : {VQX3ConfigurationDevicesUpdater::Microphone, VQX3ConfigurationDevicesUpdater::Speaker,
                         VQX3ConfigurationDevicesUpdater::Ringer}) {
            auto* row = new VQX3CellWithAudioDevice(&page);
            layout->addWidget(row);
            auto item = std::make_shared<VQX3XSDConfigurationItem>();
            item->setAudioDeviceConfigurationType(type);
            // Keeps the item alive for the whole test, whatever kind of reference the updater
            // holds.
            items.push_back(item);
            updater->updateAudioDeviceCell(row, item);
            rows[type] = row;
        }
    }
    void TearDown() override {
        // The updater goes first, while the rows, the container and the devices it works with
        // still exist.
        updater.reset();
        VQX3Container::resetDefaultContainer();
        devices.reset();
        for (Kind kind : {Kind::Microphone, Kind::Speaker}) {
            // Tries every id on both kinds, because "desk" is plugged as a speaker and as a
            // microphone. unplug therefore also gets ids that a kind does not have, such as
            // "usb-out" for microphones.
            for (const QString& id : {QStringLiteral("usb-in"), QStringLiteral("usb-out"), QStringLiteral("desk")}) {
                sim().unplug(kind, id);
            }
        }
        qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    }
    static SimulatedMediaDevices& sim() { return SimulatedMediaDevices::sharedInstance(); }
    int slider(int type) const { return rows[type]->volumeSlider()->value(); }

    std::shared_ptr<VQX3Devices> devices;
    const std::shared_ptr<TestSupport::DefaultContainerCallsSession> session =
        std::make_shared<TestSupport::DefaultContainerCallsSession>();
    std::shared_ptr<VQX3ConfigurationDevicesUpdater> updater;
    // A widget held by value, so a QApplication must exist before the fixture is constructed. It
    // is the parent of the rows and deletes them after TearDown has dropped the updater.
    QWidget page;
    // Indexed directly by the updater's type constants, which must stay within 0 to 3. Three of
    // the four slots are filled; the other stays null.
    VQX3CellWithAudioDevice* rows[4] = {};
    std::vector<std::shared_ptr<VQX3XSDConfigurationItem>> items;
};

TEST_F(SettingsAudioRowsTest, LevelsChangedElsewhereMoveTheSlidersAndAreWhatDoneApplies) {
    using U = VQX3ConfigurationDevicesUpdater;
    // A slider shows the level times 100, so the 0.5 from SetUp reads 50.
    EXPECT_EQ(slider(U::Microphone), 50);
    EXPECT_EQ(slider(U::Speaker), 50);
    EXPECT_EQ(slider(U::Ringer), 50);

    // Unsaved edits on the page, then the popover (or a headset) sets other levels.
    updater->didChangeInputVolume(0.2f);
    updater->didChangeOutputVolume(0.7f);
    updater->didChangeRingerVolume(0.9f);
    // Each new level differs from both the 0.5 start and the unsaved edit, so 60, 30 and 10 below
    // can come from these calls alone. No events are processed in between: the rows must follow at
    // once.
    devices->volumes().setMicrophoneVolume(0.6, QStringLiteral("Built-in Microphone"));
    devices->volumes().setSpeakerVolume(0.3, QStringLiteral("Built-in Speakers"));
    devices->volumes().setRingingVolume(0.1, QStringLiteral("Built-in Speakers"));
    EXPECT_EQ(slider(U::Microphone), 60);
    EXPECT_EQ(slider(U::Speaker), 30);
    EXPECT_EQ(slider(U::Ringer), 10);
    EXPECT_EQ(rows[U::Speaker]->imageName(), QStringLiteral("configuration-speaker-active"));
    ASSERT_TRUE(devices->tempSettings().tempMicrophoneVolume() && devices->tempSettings().tempSpeakerVolume() &&
                devices->tempSettings().tempRingerVolume());
    // The pending edit is replaced, not dropped: 0.2 has become 0.6. The tolerance of 0.01 is one
    // slider step.
    EXPECT_NEAR(*devices->tempSettings().tempMicrophoneVolume(), 0.6, 0.01);
    EXPECT_NEAR(*devices->tempSettings().tempSpeakerVolume(), 0.3, 0.01);
    EXPECT_NEAR(devices->tempSettings().lastTempSpeakerVolume(), 0.3, 0.01);
    EXPECT_NEAR(*devices->tempSettings().tempRingerVolume(), 0.1, 0.01);

    // The speaker muted elsewhere: slider at 0, muted icon; the row's own unmute then
    // brings back the model's default for a muted level.
    devices->volumes().toggleMuteSpeaker();
    EXPECT_EQ(slider(U::Speaker), 0);
    EXPECT_EQ(rows[U::Speaker]->imageName(), QStringLiteral("configuration-speaker-muted"));
    rows[U::Speaker]->deviceImageButton()->click();
    // The slider returns to 50, not to the 30 it showed before the mute.
    EXPECT_EQ(slider(U::Speaker), 50);
    EXPECT_EQ(rows[U::Speaker]->imageName(), QStringLiteral("configuration-speaker-active"));

    // Done applies what the sliders show, not the edits made before.
    VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(*session);
    EXPECT_NEAR(devices->volumes().getMicrophoneLevel(), 0.6, 0.01);
    // The speaker's 0.5 comes from the unmute click, the other two from the levels set elsewhere,
    // so Done takes the latest value of each row.
    EXPECT_NEAR(devices->volumes().getSpeakerLevel(), 0.5, 0.01);
    EXPECT_NEAR(devices->volumes().getRingerLevel(), 0.1, 0.01);
}

TEST_F(SettingsAudioRowsTest, TheModelRepeatingALevelItAlreadyHadKeepsTheUnsavedEdits) {
    using U = VQX3ConfigurationDevicesUpdater;
    updater->didChangeInputVolume(0.2f);
    // The speaker's slider is moved and the updater told separately. For the microphone the
    // updater alone is told, and its slider is still expected at 20 below.
    rows[U::Speaker]->volumeSlider()->setValue(70);
    updater->didChangeOutputVolume(0.7f);
    // A plugged speaker re-selects the kinds: the model re-applies and re-posts the
    // levels and selections it already had.
    sim().plugIn(Kind::Speaker, SimDevice{QStringLiteral("Desk Speaker"), QStringLiteral("desk"), 2, false});
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("Desk Mic"), QStringLiteral("desk"), 2, false});
    // Lets the handling of both plugs run first; without it the checks below could pass before
    // anything had tried to overwrite the edits.
    TestSupport::processEvents();
    // Writes back the model's own level, still 0.5 because nothing was applied. Being no change,
    // it must not pull the slider from 70 to 50.
    devices->volumes().setSpeakerVolume(devices->volumes().getSpeakerLevel(), QStringLiteral("Built-in Speakers"));
    EXPECT_EQ(slider(U::Microphone), 20);
    EXPECT_EQ(slider(U::Speaker), 70);
    ASSERT_TRUE(devices->tempSettings().tempSpeakerVolume().has_value());
    // Much tighter than one slider step: the edit itself must survive, and 1e-6 leaves room just
    // for the float to double conversion of 0.7f.
    EXPECT_NEAR(*devices->tempSettings().tempSpeakerVolume(), 0.7, 1e-6);
    EXPECT_NEAR(*devices->tempSettings().tempMicrophoneVolume(), 0.2, 1e-6);
}

TEST_F(SettingsAudioRowsTest, ASelectionMadeElsewhereMovesTheRowAndReplacesTheUnsavedChoice) {
    using U = VQX3ConfigurationDevicesUpdater;
    updater->didChangeInputDevice(QStringLiteral("USB Headset"));
    EXPECT_EQ(rows[U::Microphone]->customComboBox()->currentText(), QStringLiteral("USB Headset"));

    // A notification without a device name changes nothing.
    NotificationCenter::defaultCenter().post(VQX3MicrophoneDeviceChanged, QVariant());
    EXPECT_EQ(rows[U::Microphone]->customComboBox()->currentText(), QStringLiteral("USB Headset"));
    EXPECT_EQ(devices->tempSettings().tempMicrophoneDevice(), QStringLiteral("USB Headset"));

    // The menu chooses the built-in microphone again: the row follows, and Done does
    // not take that choice back.
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("Desk Mic"), QStringLiteral("desk"), 2, false});
    TestSupport::processEvents();
    EXPECT_EQ(rows[U::Microphone]->customComboBox()->currentText(), QStringLiteral("USB Headset")) << "a plug only";
    devices->changeMicrophoneDevice(QStringLiteral("Desk Mic"));
    EXPECT_EQ(rows[U::Microphone]->customComboBox()->currentText(), QStringLiteral("Desk Mic"));
    // Empty means no pending choice. Had "USB Headset" stayed here, the Done below would select it
    // over "Desk Mic".
    EXPECT_TRUE(devices->tempSettings().tempMicrophoneDevice().isEmpty());
    VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(*session);
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("Desk Mic"));

    page.resize(480, 130);
    const QString dir = QDir::temp().filePath(QStringLiteral("lorimel-grabs"));
    QDir().mkpath(dir);
    // Grabbing renders the page though it was never shown. The result of save is not checked, so
    // an unwritable directory does not fail the test.
    page.grab().save(QDir(dir).filePath(QStringLiteral("settings-audio-rows.png")));
}

TEST_F(SettingsAudioRowsTest, OnlyTheMicrophoneRowShowsALevelAndReadsItWhileShown) {
    using U = VQX3ConfigurationDevicesUpdater;
    EXPECT_EQ(rows[U::Speaker]->levelMeter(), nullptr);
    EXPECT_EQ(rows[U::Ringer]->levelMeter(), nullptr);
    QProgressBar* meter = rows[U::Microphone]->levelMeter();
    ASSERT_NE(meter, nullptr);
    // The meter can be found from the page by its object name, which is the automation identifier.
    EXPECT_EQ(page.findChild<QProgressBar*>(VQX3AutomationSettingsMicrophoneLevelIdentifier), meter);
    EXPECT_EQ(meter->accessibleName(), QStringLiteral("Microphone level"));
    EXPECT_FALSE(rows[U::Microphone]->isReadingLevel()) << "the page is not shown yet";

    page.show();
    // Checked without processing events, so reading must start within the show itself.
    EXPECT_TRUE(rows[U::Microphone]->isReadingLevel());
    rows[U::Microphone]->setLevel(0.42);
    EXPECT_EQ(meter->value(), 42);
    // A level above 1 has to be capped before it reaches the bar: QProgressBar ignores a value
    // outside its range, so an uncapped 700 would leave the meter at 42.
    rows[U::Microphone]->setLevel(7.0);
    EXPECT_EQ(meter->value(), meter->maximum());
    // The page left: reading stops and the meter falls back to nothing.
    page.hide();
    EXPECT_FALSE(rows[U::Microphone]->isReadingLevel());
    EXPECT_EQ(meter->value(), 0);
}
