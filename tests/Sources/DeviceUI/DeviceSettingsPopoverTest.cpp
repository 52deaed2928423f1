/*
 * Exercises the device settings popover, the Audio/Video menu and the settings page's device rows
 * against one real device model fed by simulated devices. The fixture restores a fixed device set,
 * puts the model into the default container and opens the popover beside a host button; tests then
 * plug, unplug or choose devices and compare the UI with the model, the preferences and the posted
 * notifications. The sign-in check stands apart: it runs in a child process over the machine's own
 * devices and reports through its exit code and stderr. The simulated devices and the default
 * container are shared by the whole process, so set-up and tear-down both put them back.
 */
#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/DeviceUI/VQX3AudioVideoMainMenuController.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/DeviceUI/VQX3ComboBoxAvSettings.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsViewController.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Sliders.h"

#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QVBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using Kind = SimulatedMediaDevices::Kind;
using SimDevice = SimulatedMediaDevices::Device;
using Controller = VQX3DeviceSettingsViewController;

// The device model, as the application's object graph gives it.
class DeviceModelAssembly : public VQX3Assembly {
public:
    // The client is optional. Left null, definitions() leaves out the client entry altogether
    // instead of registering one that yields null.
    explicit DeviceModelAssembly(std::shared_ptr<VQX3Devices> devices, std::shared_ptr<VQXLClient> client = nullptr)
        : m_devices(std::move(devices)), m_client(std::move(client)) {}
    QString assemblyName() const override { return QStringLiteral("DeviceModelAssembly"); }
    // The device lambda captures a shared_ptr copy, so it hands out the very instance the test
    // holds: a change made through the UI shows up in the fixture's own pointer. The configFactory
    // entry gives no such lambda, so its creation is left to the container.
    QList<VQX3Definition> definitions() const override {
        auto devices = m_devices;
        QList<VQX3Definition> list{
            VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton,
                                                   [devices](VQX3Resolution&) { return devices; }),
            VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton)};
        if (auto client = m_client) {
            list << VQX3Definition::withClass<VQXLClient>(QStringLiteral("client"), VQX3Scope::LazySingleton,
                                                          [client](VQX3Resolution&) { return client; });
        }
        return list;
    }

private:
    std::shared_ptr<VQX3Devices> m_devices;
    std::shared_ptr<VQXLClient> m_client;
};

// Keeps the picker's order, so comparing against a list checks the order as well as the content. A
// placeholder text is not an item and gives no entry.
QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// Picks an item the way a user does: the list's activation of that row.
void choose(QComboBox* combo, const QString& text) {
    // findText gives -1 for an unknown text. The assertion then leaves this helper only; the
    // calling test goes on, so its next expectations may fail too.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // Setting the index from code does not emit activated, which Qt keeps for a user's pick, so
    // the signal is sent by hand. The index goes first, so that a handler reading the current item
    // sees the new one.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

// The popover over the simulated device set, opened next to a button of a host window.
class DeviceSettingsPopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
        // Runs after the variable is set and before the model is built, so the model starts from
        // the three built-in devices whatever the test before it did.
        restoreDefaultDevices();
        ScreenStateSource::setCurrent(screen);
        devices = std::make_shared<VQX3Devices>();
        // The model goes into the default container before its media interfaces are set up and
        // before any window or menu controller is built.
        VQX3Container::containerWithAssemblies({std::make_shared<DeviceModelAssembly>(devices)})->makeDefault();
        devices->setupMediaInterfaces();
        host.resize(400, 300);
        // The host is the parent and owns the button, which is why tear-down does not delete this
        // pointer.
        button = new QPushButton(QStringLiteral("A/V"), &host);
        button->setCheckable(true);
        // In the 400x300 host this covers x 10 to 69 and y 260 to 289, the lower left corner. The
        // headset alert test relies on its sample points lying outside this area.
        button->setGeometry(10, 260, 60, 30);
        host.show();
    }
    // Takes things down in the reverse order of their use: the popover while the container and the
    // model still exist, then the container with its reference to the model, then the fixture's
    // own reference. The device set is restored while the simulation variable is still set.
    void TearDown() override {
        window.reset();
        VQX3Container::resetDefaultContainer();
        devices.reset();
        restoreDefaultDevices();
        qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    }

    // Builds, anchors and shows a popover and returns its controller. A second call in one test
    // builds the new window first and then destroys the previous one, so pointers obtained from
    // the earlier call must not be used afterwards.
    Controller* open(VQXLApplicationMode applicationMode) {
        window =
            std::make_unique<VQX3DeviceSettingsWindow>(std::make_shared<TestSupport::DefaultContainerCallsSession>(),
                                                       VQX3AlertHandler::sharedInstance(), applicationMode);
        // The button is checked by hand, as a click on it would leave it. The closing tests depend
        // on this, since they expect the popover to uncheck it.
        window->setActivationButton(button);
        button->setChecked(true);
        // The rectangle is in the button's own coordinates, which is why the button is passed
        // along with it.
        window->showRelativeToRect(QRectF(button->rect()), button);
        TestSupport::runUntil([this] { return window->isVisible(); });
        // One more round of events after the window shows, so that work queued during the opening
        // is done before a test looks at the controls.
        TestSupport::processEvents();
        return window->deviceSettingsViewController();
    }
    static SimulatedMediaDevices& sim() { return SimulatedMediaDevices::sharedInstance(); }
    // The built-in set only, whatever an earlier test plugged or unplugged.
    static void restoreDefaultDevices() {
        // Devices are matched by the second field, the unique id. The name plays no part in
        // deciding whether a built-in is present.
        const QList<std::pair<Kind, SimDevice>> builtIns = {
            {Kind::Microphone,
             SimDevice{QStringLiteral("Built-in Microphone"), QStringLiteral("simulated-microphone-builtin"), 4, true}},
            {Kind::Speaker,
             SimDevice{QStringLiteral("Built-in Speakers"), QStringLiteral("simulated-speaker-builtin"), 4, true}},
            {Kind::Camera,
             SimDevice{QStringLiteral("Simulated Camera"), QStringLiteral("simulated-camera-1"), 4, true}}};
        // For each kind, unplugs whatever is not the built-in and notes whether the built-in was
        // seen. With microphones simulated-microphone-builtin and desk-in, desk-in goes and
        // nothing is plugged in; with an empty list the built-in is plugged in again.
        for (const auto& [kind, builtIn] : builtIns) {
            bool present = false;
            for (const auto& device : sim().devices(kind)) {
                if (device.uniqueId == builtIn.uniqueId) {
                    present = true;
                } else {
                    sim().unplug(kind, device.uniqueId);
                }
            }
            // Plugging in only when missing keeps the built-in from being added a second time.
            if (!present) {
                sim().plugIn(kind, builtIn);
            }
        }
    }
    // Saves a picture for a person to look at. No expectation reads it and the result of save is
    // ignored, so a failed write does not fail the test.
    void grab(const QString& name) {
        const QString dir = QDir::temp().filePath(QStringLiteral("lorimel-grabs"));
        QDir().mkpath(dir);
        window->grab().save(QDir(dir).filePath(name));
    }

    // GoogleTest builds a new fixture object for each test, so each test has its own screen source
    // and host. Members are destroyed in reverse order, which puts the window before the host it
    // is anchored to, even if tear-down had not reset it.
    std::shared_ptr<ScreenStateSource> screen = std::make_shared<ScreenStateSource>();
    std::shared_ptr<VQX3Devices> devices;
    QWidget host;
    QPushButton* button = nullptr;
    std::unique_ptr<VQX3DeviceSettingsWindow> window;
};

TEST_F(DeviceSettingsPopoverTest, TheLayoutFollowsTheApplicationMode) {
    // The no-device text widens the pickers only when it does not fit in their text room.
    EXPECT_EQ(Controller::adjustedWidthConstant(150, 160), std::nullopt);
    EXPECT_EQ(Controller::adjustedWidthConstant(160, 160), std::nullopt);
    // The first argument is the text's width, the second the room for it. An exact fit of 160 in
    // 160 still needs no change; 170 in 160 does and gives 232, that is 62 more than the text.
    EXPECT_EQ(Controller::adjustedWidthConstant(170, 160), 232);
    EXPECT_EQ(Controller::layoutNameForApplicationMode(VQXLApplicationMode::Full), Controller::FullLayoutName);
    EXPECT_EQ(Controller::layoutNameForApplicationMode(VQXLApplicationMode::Guest), Controller::MeetingOnlyLayoutName);
    EXPECT_EQ(Controller::layoutNameForApplicationMode(VQXLApplicationMode::NamedMeetingOnly),
              Controller::MeetingOnlyLayoutName);

    // This controller belongs to the first window and is used only until the second open() below
    // replaces that window.
    auto* meetingOnly = open(VQXLApplicationMode::Guest);
    // In the meeting-only layout the ringing accessors return null, so code that serves both
    // layouts has to check them before use.
    EXPECT_EQ(meetingOnly->ringingComboBox(), nullptr);
    EXPECT_EQ(meetingOnly->ringingSlider(), nullptr);
    // The operations of a control the layout lacks do nothing.
    meetingOnly->selectDeviceItemWithName(QStringLiteral("Built-in Speakers"), Controller::Ringing);
    EXPECT_EQ(itemsOf(meetingOnly->microphoneComboBox()), QStringList({QStringLiteral("Built-in Microphone")}));
    grab(QStringLiteral("device-popover-meeting-only.png"));

    auto* full = open(VQXLApplicationMode::Full);
    ASSERT_NE(full->ringingComboBox(), nullptr);
    EXPECT_EQ(full->window()->objectName(), VQX3DeviceSettingsWindow::Identifier);
    for (auto* combo :
         {full->microphoneComboBox(), full->speakerComboBox(), full->ringingComboBox(), full->videoComboBox()}) {
        EXPECT_FALSE(combo->accessibleName().isEmpty());
        EXPECT_TRUE(combo->isEnabled());
        // An index of -1 would mean that nothing is selected, so this asks for a real selection in
        // each picker right after opening.
        EXPECT_GE(combo->currentIndex(), 0) << combo->objectName().toStdString();
    }
    EXPECT_EQ(full->widthConstant(), std::nullopt) << "the English text fits";
    // The speaker's mute button shows its picture, no stand-in sign.
    EXPECT_FALSE(full->speakerMuteButton()->icon().isNull());
    EXPECT_TRUE(full->speakerMuteButton()->text().isEmpty());
    for (auto* combo : {full->microphoneComboBox(), full->videoComboBox()}) {
        // The arrow's holder is a square as wide as the picker is high, set against the right edge
        // and one pixel short at the bottom. A picker of 200x24 gives x 176, y 0, width 24 and
        // height 23.
        EXPECT_EQ(combo->arrowHolder()->geometry(),
                  QRect(combo->width() - combo->height(), 0, combo->height(), combo->height() - 1))
            << combo->objectName().toStdString() << " " << combo->width() << "x" << combo->height();
        EXPECT_TRUE(combo->arrowHolder()->isVisibleTo(combo));
    }
    EXPECT_EQ(full->videoComboBox()->currentText(), QStringLiteral("Simulated Camera"));
    EXPECT_FALSE(full->coverView()->isVisible());
    // The camera's frames show in the preview, fitted into it.
    auto* preview = full->previewView();
    ASSERT_NE(preview, nullptr);
    // Frames arrive through the event loop, some time after the opening. These waits are
    // assertions because the picture grabbed below means nothing without a frame and a finished
    // fade.
    ASSERT_TRUE(TestSupport::runUntil([preview] { return preview->framesReceived() > 0; }));
    // The picture fades in once the first frame's size is known.
    ASSERT_TRUE(TestSupport::runUntil([preview] { return preview->previewAlpha() >= 1.0; }));
    TestSupport::processEvents();
    // Taken at full opacity, so the picture stands out from the background colour. An empty ink
    // rectangle would mean that nothing but that background was drawn.
    const QImage shot = preview->grab().toImage();
    const QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    EXPECT_FALSE(TestSupport::inkBounds(shot, background).isNull()) << "the preview shows no picture";
    grab(QStringLiteral("device-popover-full.png"));

    // Closing hides the window but does not destroy it, so the preview pointer can still be read
    // in the checks that follow.
    window->closePopover();
    TestSupport::runUntil([this] { return !window->isVisible(); });
    EXPECT_TRUE(preview->currentFrame().isNull()) << "no stale picture for the next opening";
    EXPECT_EQ(preview->previewAlpha(), 0.0) << "the next opening fades in again";
}

TEST_F(DeviceSettingsPopoverTest, AChosenDeviceReachesTheModelAndThePreferredLists) {
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("USB Headset"), QStringLiteral("usb-in"), 3, false});
    // The speaker has the same name as the microphone but another id. The checks on usb-out below
    // therefore show that an output device was picked, which the name alone could not.
    sim().plugIn(Kind::Speaker, SimDevice{QStringLiteral("USB Headset"), QStringLiteral("usb-out"), 3, false});
    // Fixes the starting selection by name, so that choosing the headset below is a real change
    // whatever plugging it in did to the selection.
    devices->changeMicrophoneDevice(QStringLiteral("Built-in Microphone"));
    devices->changeSpeakerDevice(QStringLiteral("Built-in Speakers"));
    auto* controller = open(VQXLApplicationMode::Full);
    EXPECT_EQ(controller->microphoneComboBox()->currentText(), QStringLiteral("Built-in Microphone"));

    // Counting starts after the opening, so notifications from the set-up are left out. The
    // observer writes to this local by reference; it is declared later and so is destroyed
    // earlier.
    int microphoneChanges = 0;
    auto counter = NotificationCenter::defaultCenter().addObserver(VQX3MicrophoneDeviceChanged,
                                                                   [&](const Notification&) { ++microphoneChanges; });
    choose(controller->microphoneComboBox(), QStringLiteral("USB Headset"));
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("USB Headset"));
    // Kept by the device's name.
    EXPECT_EQ(VQX3DeviceDefaults::preferredAudioInputDevices().value(0).toString(), QStringLiteral("USB Headset"));
    // The model's own notification re-selects the item without a second change.
    EXPECT_EQ(microphoneChanges, 1);
    EXPECT_EQ(controller->microphoneComboBox()->currentText(), QStringLiteral("USB Headset"));

    choose(controller->speakerComboBox(), QStringLiteral("USB Headset"));
    EXPECT_EQ(devices->selectedSpeakerDevice()->guid(), QStringLiteral("usb-out"));
    // value(0) gives a default value when the list is empty, so a preference that was never
    // written fails the comparison and does not read past the end.
    EXPECT_EQ(VQX3DeviceDefaults::preferredAudioOutputDevices().value(0).toString(), QStringLiteral("USB Headset"));
    // Ringing picks from the output devices too, hence the same id as the speaker, but it has a
    // selection and a preferred list of its own.
    choose(controller->ringingComboBox(), QStringLiteral("USB Headset"));
    EXPECT_EQ(devices->selectedRingingDevice()->guid(), QStringLiteral("usb-out"));
    EXPECT_EQ(VQX3DeviceDefaults::preferredAudioRingingDevices().value(0).toString(), QStringLiteral("USB Headset"));

    // The level sliders draw their knob picture over the bar.
    for (auto* slider : {controller->microphoneSlider(), controller->speakerSlider(), controller->ringingSlider()}) {
        EXPECT_FALSE(slider->knobImage().isNull()) << slider->objectName().toStdString();
    }
    // A level set on the slider goes to the selected device.
    controller->speakerSlider()->triggerAction(QAbstractSlider::SliderToMinimum);
    // triggerAction works like a key press or a click on the slider: it also emits
    // actionTriggered, which a plain setValue does not.
    EXPECT_DOUBLE_EQ(devices->volumes().getSpeakerLevel(), 0.0);
    EXPECT_EQ(controller->speakerImageName(), QStringLiteral("avsett-output-muted-n"));
    // The key identifies the icon's contents. It is kept from before the click, since the button
    // holds another picture afterwards.
    const qint64 mutedIcon = controller->speakerMuteButton()->icon().cacheKey();
    EXPECT_FALSE(controller->speakerMuteButton()->icon().isNull());
    // A click while muted brings back some level above zero. The test does not fix which one; it
    // only asks that model, picture and slider agree on it.
    controller->speakerMuteButton()->click();
    EXPECT_GT(devices->volumes().getSpeakerLevel(), 0.0);
    EXPECT_EQ(controller->speakerImageName(), QStringLiteral("avsett-output-n"));
    EXPECT_FALSE(controller->speakerMuteButton()->icon().isNull());
    EXPECT_NE(controller->speakerMuteButton()->icon().cacheKey(), mutedIcon) << "the button's picture follows";
    // The slider counts from 0 to 100 and the model from 0.0 to 1.0, so a level of 0.75 belongs at
    // 75. Rounding, not truncating, avoids being one step low when the product falls just under a
    // whole number.
    EXPECT_EQ(controller->speakerSlider()->value(), int(std::lround(devices->volumes().getSpeakerLevel() * 100)));

    // A selection the controller makes itself is no choice of the user's.
    controller->selectDeviceItemWithName(QStringLiteral("Built-in Microphone"), Controller::Microphone);
    // The picker was moved from code, without an activated signal, so the device chosen earlier
    // has to stay selected in the model.
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("USB Headset"));
}

TEST_F(DeviceSettingsPopoverTest, DevicesPluggedAndUnpluggedWhileOpenShowAtOnce) {
    auto* controller = open(VQXLApplicationMode::Full);
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("Desk Mic"), QStringLiteral("desk-in"), 3, false});
    TestSupport::processEvents();
    EXPECT_TRUE(itemsOf(controller->microphoneComboBox()).contains(QStringLiteral("Desk Mic")));
    // Compared with the model, not with a fixed name: whether a newly plugged device takes over
    // the selection is the model's decision, and the picker has to show the same one.
    EXPECT_EQ(controller->microphoneComboBox()->currentText(), devices->selectedMicrophoneName());

    // Without any microphone the picker says so and, with its slider, is disabled.
    sim().unplug(Kind::Microphone, QStringLiteral("desk-in"));
    sim().unplug(Kind::Microphone, QStringLiteral("simulated-microphone-builtin"));
    TestSupport::processEvents();
    // The notice for an empty list is placeholder text and not a row, so the count stays 0 and the
    // text cannot be chosen as a device.
    EXPECT_EQ(controller->microphoneComboBox()->count(), 0);
    EXPECT_EQ(controller->microphoneComboBox()->placeholderText(), QStringLiteral("No device available"));
    EXPECT_FALSE(controller->microphoneComboBox()->isEnabled());
    // Runs the opening step by hand while the list is empty, so that the slider's disabled state
    // is checked after that step as well.
    controller->popoverDidOpen();
    EXPECT_FALSE(controller->microphoneSlider()->isEnabled());

    // Without a camera the preview's cover shows.
    sim().unplug(Kind::Camera, QStringLiteral("simulated-camera-1"));
    TestSupport::processEvents();
    EXPECT_TRUE(controller->coverView()->isVisible());
    EXPECT_EQ(controller->coverView()->messageTextField()->text(), QStringLiteral("Camera preview is not available"));
    {
        // White words straight on the cover, with no block of another colour behind them.
        auto* cover = controller->coverView();
        QLabel* message = cover->messageTextField();
        EXPECT_EQ(message->palette().color(QPalette::WindowText),
                  VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        const QImage shot = cover->grab().toImage();
        // A point near the cover's corner, away from the message, gives the cover's own colour for
        // the comparisons below.
        const QColor around = shot.pixelColor(2, 2);
        // A widget's geometry is in its parent's coordinates. Using it on the grabbed picture
        // works while the label is a direct child of the cover and one picture pixel equals one
        // widget pixel.
        const QRect words = message->geometry();
        // Looks just inside two opposite corners of the label, where no letter reaches. A label
        // that painted its own background would show another colour there.
        EXPECT_EQ(shot.pixelColor(words.left() + 1, words.top() + 1), around);
        EXPECT_EQ(shot.pixelColor(words.right() - 1, words.bottom() - 1), around);
        EXPECT_FALSE(TestSupport::inkBounds(shot.copy(words), around).isNull()) << "the message is drawn";
    }
    grab(QStringLiteral("device-popover-no-devices.png"));

    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("Desk Mic"), QStringLiteral("desk-in"), 3, false});
    TestSupport::processEvents();
    EXPECT_TRUE(controller->microphoneComboBox()->isEnabled());
    // Nothing was chosen: the first listed, which is the only microphone.
    EXPECT_EQ(controller->microphoneComboBox()->currentText(), QStringLiteral("Desk Mic"));
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("Desk Mic"));
    // popoverDidOpen is not called this time: plugging in a device has to be enough to enable the
    // slider again.
    EXPECT_TRUE(controller->microphoneSlider()->isEnabled());
}

TEST_F(DeviceSettingsPopoverTest, ClosingHandsBackTheButtonAndTheExtraAreaLeavesNothingStale) {
    auto* controller = open(VQXLApplicationMode::Full);
    int posts = 0;
    // Registered after the opening, so the single post expected at the end can only come from the
    // closing.
    auto counter = NotificationCenter::defaultCenter().addObserver(
        VQX3DeviceSettingsWindow::ChangeMediaOptionsButtonStateNotification, [&](const Notification&) { ++posts; });
    EXPECT_EQ(controller->additionalControlsContainer()->height(), 0);
    auto* extra = new QLabel(QStringLiteral("Room controls"));
    controller->setAdditionalControlView(extra);
    EXPECT_EQ(extra->parentWidget(), controller->additionalControlsContainer());
    // Passing null takes the view out and collapses the area without deleting the view. The
    // ownership returns to the caller, which is why the label is deleted below; a controller that
    // deleted it here would cause a double deletion.
    controller->setAdditionalControlView(nullptr);
    EXPECT_EQ(controller->additionalControlsContainer()->maximumHeight(), 0);
    EXPECT_EQ(controller->additionalControlsContainer()->findChildren<QWidget*>().size(), 0);
    delete extra;

    window->closePopover();
    TestSupport::runUntil([this] { return !window->isVisible(); });
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(posts, 1);
    // Closing also has to stop the camera, not only hide its preview.
    EXPECT_FALSE(devices->isVideoCapturerRunning());
}

TEST_F(DeviceSettingsPopoverTest, AHeadsetAlertGluedToThePopoverKeepsItOpenUntilItIsGone) {
    host.setObjectName(VQX3NSWindowExtension::MainWindowIdentifier);
    open(VQXLApplicationMode::Full);
    EXPECT_FALSE(window->isLocked());
    EXPECT_TRUE(window->hidesOnDeactivate());
    int posts = 0;
    auto counter = NotificationCenter::defaultCenter().addObserver(
        VQX3DeviceSettingsWindow::ChangeMediaOptionsButtonStateNotification, [&](const Notification&) { ++posts; });
    // A press in the anchor's window away from the button and the popover.
    QPoint away;
    // Where the popover lands depends on the screen, so the first of four points outside both
    // popover and button is taken. The popover's frame is in global coordinates, the button's
    // geometry in the host's, hence the two forms of each point.
    for (const QPoint& local : {QPoint(390, 5), QPoint(5, 5), QPoint(390, 290), QPoint(200, 5)}) {
        const QPoint global = host.mapToGlobal(local);
        if (!window->frameGeometry().contains(global) && !button->geometry().contains(local)) {
            away = global;
            break;
        }
    }
    // A default QPoint is null and so stands for "no point found".
    ASSERT_FALSE(away.isNull()) << "the popover covers the whole host";
    // Stands for an unrelated window in the calls below. It is never shown; only its address
    // matters.
    QWidget other;
    other.resize(50, 50);

    auto alert = VQX3ReadyMadeAlerts::showHIDDeviceLockedAlert(VQX3AlertHandler::sharedInstance());
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->isGlued());
    TestSupport::processEvents();
    // A glued alert locks the popover, and the lock also switches off hiding on deactivation.
    EXPECT_TRUE(window->isLocked());
    EXPECT_FALSE(window->hidesOnDeactivate());
    // Tries each way of closing in turn while locked: a press outside, the application losing
    // focus, another window becoming key, another window closing, and a direct closePopover. All
    // have to be ignored, the direct call included.
    window->onMouseDown(away);
    window->applicationDidResignActiveNotification();
    window->windowDidBecomeKey(&other);
    window->windowWillClose(&other);
    window->closePopover();
    TestSupport::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(button->isChecked());
    // A refused close must not announce a button change either, or listeners would take the
    // popover for closed.
    EXPECT_EQ(posts, 0);

    alert->pressButton(0);
    TestSupport::processEvents();
    EXPECT_FALSE(window->isLocked());
    EXPECT_TRUE(window->hidesOnDeactivate());
    // The same press that was ignored above now closes the popover, so the alert's lock was what
    // held it open.
    window->onMouseDown(away);
    TestSupport::runUntil([this] { return !window->isVisible(); });
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(button->isChecked());
    // One post in all: the attempts made under the lock were dropped, not kept and carried out
    // once it was lifted.
    EXPECT_EQ(posts, 1);

    // Unlocked, switching to another application closes it as well.
    open(VQXLApplicationMode::Full);
    window->applicationDidResignActiveNotification();
    // Checked without waiting for events, so on this path the window must be hidden by the time
    // the call returns.
    EXPECT_FALSE(window->isVisible());
}

namespace {

// Run in a process of its own, over the machine's devices (the simulated set only where
// it has none of a kind): each sign-in rebuilds the Audio/Video menu's device items from
// the device model, which reads its lists without starting the media engine.
void signInAndReadTheAudioVideoMenu() {
    // No fixture runs in this process, so the variable, the container and the model are set up
    // here. The variable goes before the model is built, because this check is about the machine's
    // own devices.
    qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    auto devices = std::make_shared<VQX3Devices>();
    VQX3Container::containerWithAssemblies({std::make_shared<DeviceModelAssembly>(devices)})->makeDefault();
    devices->setupMediaInterfaces();
    QMenu menu;
    auto* controller =
        new VQX3AudioVideoMainMenuController(&menu, std::make_shared<TestSupport::DefaultContainerCallsSession>(),
                                             nullptr, VQX3AlertHandler::sharedInstance());
    using Menu = VQX3AudioVideoMainMenuController;
    // Reads the submenu afresh at each call, so it can be used both for polling and for the
    // comparison afterwards.
    const auto items = [controller](int kind) {
        QStringList titles;
        for (auto* action : controller->devicesListMenuItem(kind)->menu()->actions()) {
            titles << action->text();
        }
        return titles;
    };
    QStringList faults;
    // Two rounds, because the first alone would not show that a later sign-in builds the items
    // again.
    for (int signIn = 1; signIn <= 2; ++signIn) {
        NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientDidLoginNotification"));
        // The device lists are read in the background, so this polls for both the model's lists
        // and the menu's items. A timeout is noted as a fault and the round goes on, so the report
        // still covers all four kinds.
        if (!TestSupport::runUntil([&] { return devices->hasReadMediaDevices() && !items(Menu::Microphone).isEmpty(); },
                                   30000)) {
            faults << QStringLiteral("sign-in %1: the microphones never came").arg(signIn);
        }
        // The expected names come from the model after the wait, since they differ from machine to
        // machine. Speaker and ringer share the output list.
        const std::pair<int, QStringList> expected[] = {{Menu::Microphone, devices->inputDeviceNames()},
                                                        {Menu::Speaker, devices->outputDeviceNames()},
                                                        {Menu::Ringer, devices->outputDeviceNames()},
                                                        {Menu::Camera, devices->cameraDeviceNames()}};
        for (const auto& [kind, names] : expected) {
            // An empty list counts as a fault of its own; otherwise an empty menu would agree with
            // an empty model and the check would prove nothing.
            if (names.isEmpty() || items(kind) != names) {
                // The two name lists go into one arg call, which fills %3 and %4 together. Filled
                // one after the other, a device name containing "%4" would be replaced by mistake.
                faults << QStringLiteral("sign-in %1, kind %2: [%3] against the model's [%4]")
                              .arg(signIn)
                              .arg(kind)
                              .arg(items(kind).join(QLatin1Char(',')), names.join(QLatin1Char(',')));
            }
        }
        // The next sign-in builds them again from the model.
        for (const int kind : {Menu::Microphone, Menu::Speaker, Menu::Ringer, Menu::Camera}) {
            // Emptied so that the next round cannot pass on items left over from this one.
            controller->devicesListMenuItem(kind)->menu()->clear();
        }
    }
    if (KXMediaServicesInstance::isMediaEngineStarted()) {
        faults << QStringLiteral("the media engine started");
    }
    // The parent process matches this line, so its wording and the pattern in the test below have
    // to change together.
    std::fprintf(stderr, "faults: [%s]\n", qPrintable(faults.join(QStringLiteral("; "))));
    std::fflush(stderr);
    // Ends at once, without destructors or exit handlers, so nothing in the take-down can alter
    // the result. It does not promise to write out buffered output, hence the flush before it.
    std::_Exit(faults.isEmpty() ? 0 : 1);
}

} // namespace

TEST(AudioVideoMenuMediaStart, EachSignInBuildsTheDeviceItemsFromTheModelWithoutTheMediaEngine) {
    // The threadsafe style starts the test program again for the child instead of going on from a
    // fork, so the child does not inherit a half-copied state of threads and libraries.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both parts have to hold: exit code 0 and a fault list with nothing between its brackets.
    EXPECT_EXIT(signInAndReadTheAudioVideoMenu(), testing::ExitedWithCode(0), "faults: \\[\\]");
}

TEST_F(DeviceSettingsPopoverTest, TheAudioVideoMenuChoosesDevicesAndFollowsChoicesMadeElsewhere) {
    // Plugged in before the controller is built, so the headset is already there when the submenu
    // is first filled.
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("USB Headset"), QStringLiteral("usb-in"), 3, false});
    QMenu menu;
    auto* controller =
        new VQX3AudioVideoMainMenuController(&menu, std::make_shared<TestSupport::DefaultContainerCallsSession>(),
                                             nullptr, VQX3AlertHandler::sharedInstance());
    QAction* microphones = controller->devicesListMenuItem(VQX3AudioVideoMainMenuController::Microphone);
    ASSERT_NE(microphones, nullptr);
    QStringList titles;
    QList<bool> marks;
    for (auto* action : microphones->menu()->actions()) {
        titles << action->text();
        marks << action->isChecked();
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Built-in Microphone"), QStringLiteral("USB Headset")}));
    // Nothing is stored in the preferences yet: no mark, and the placeholder as title.
    EXPECT_EQ(marks, QList<bool>({false, false}));
    EXPECT_EQ(microphones->text(), QStringLiteral("No Microphone available"));

    // Row 1 is the headset. One choice has to reach three places, checked in turn below: the
    // model's selection, the stored configuration and the preferred input list.
    microphones->menu()->actions().at(1)->trigger();
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("USB Headset"));
    auto config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    EXPECT_EQ(config->devices().microphone(), QStringLiteral("USB Headset"));
    EXPECT_EQ(VQX3DeviceDefaults::preferredAudioInputDevices().value(0).toString(), QStringLiteral("USB Headset"));
    // The action is fetched from the submenu again and not kept from before, in case the choice
    // rebuilt the items.
    EXPECT_TRUE(microphones->menu()->actions().at(1)->isChecked());
    EXPECT_EQ(microphones->text(), QStringLiteral("USB Headset"));
    // A stored name that is no device keeps its title and marks nothing.
    config->devices().setSpeaker(QStringLiteral("Gone Speaker"));
    // The name was written straight into the configuration, so the submenu is set up by hand to
    // pick it up.
    controller->setupDeviceMenu(VQX3AudioVideoMainMenuController::Speaker);
    QAction* speakers = controller->devicesListMenuItem(VQX3AudioVideoMainMenuController::Speaker);
    EXPECT_EQ(speakers->text(), QStringLiteral("Gone Speaker"));
    EXPECT_FALSE(speakers->menu()->actions().at(0)->isChecked());

    // A choice in the popover moves the check mark.
    auto* popover = open(VQXLApplicationMode::Full);
    // The same two steps as choose(): set the row, then send the activated signal that marks it as
    // a user's pick.
    const int builtIn = popover->microphoneComboBox()->findText(QStringLiteral("Built-in Microphone"));
    popover->microphoneComboBox()->setCurrentIndex(builtIn);
    emit popover->microphoneComboBox()->activated(builtIn);
    EXPECT_TRUE(microphones->menu()->actions().at(0)->isChecked());
    EXPECT_FALSE(microphones->menu()->actions().at(1)->isChecked());

    // The notification sound is only a preference.
    QAction* notifications = controller->devicesListMenuItem(VQX3AudioVideoMainMenuController::Notifications);
    notifications->menu()->actions().at(0)->trigger();
    EXPECT_EQ(config->devices().notificationDevice(), QStringLiteral("Built-in Speakers"));
    EXPECT_TRUE(notifications->menu()->actions().at(0)->isChecked());
    // Triggering a checkable action toggles it, so a second trigger on a checked item would clear
    // its mark unless the controller sets it again.
    notifications->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(notifications->menu()->actions().at(0)->isChecked()) << "choosing it again keeps its mark";
    // Choosing the microphone in use again keeps its mark too.
    microphones->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(microphones->menu()->actions().at(0)->isChecked());
    EXPECT_FALSE(microphones->menu()->actions().at(1)->isChecked());

    // Without a signed-in user that may send video the switch is off and disabled.
    EXPECT_FALSE(controller->videoCallingMenuItem()->isEnabled());
    menu.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/audio-video-menu.png")));
}

TEST_F(DeviceSettingsPopoverTest, VideoCallingLockedByTheAdministratorCannotBeChangedFromTheMenu) {
    const QString enableVideo = QStringLiteral("videoConfiguration.enableVideo");
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    data->setValueForKeyPath(enableVideo, false);
    client->configurationManager()->setConfigurationData(data);
    // Read back from the manager, so that the lock goes on the data the manager works with,
    // whether or not it kept the object handed in.
    data = client->configurationManager()->configurationData();
    // An assertion, because the next line dereferences the item.
    ASSERT_TRUE(data->itemForKeyPath(enableVideo));
    data->itemForKeyPath(enableVideo)->setLocked(true);
    // Takes the place of the container made in SetUp. It holds the same device model and adds the
    // client, and it is in place before the controller is built.
    VQX3Container::containerWithAssemblies({std::make_shared<DeviceModelAssembly>(devices, client)})->makeDefault();

    QMenu menu;
    auto* controller =
        new VQX3AudioVideoMainMenuController(&menu, std::make_shared<TestSupport::DefaultContainerCallsSession>(),
                                             client, VQX3AlertHandler::sharedInstance());
    QAction* videoCalling = controller->videoCallingMenuItem();
    ASSERT_NE(videoCalling, nullptr);
    EXPECT_FALSE(videoCalling->isEnabled());
    EXPECT_FALSE(videoCalling->isChecked());
    {
        TestSupport::LogCapture log;
        // Calls the handler directly, past the disabled menu item. The refusal must sit in the
        // handler too, not only in the greyed-out action.
        controller->changeVideoCalling();
        EXPECT_TRUE(log.contains(QStringLiteral("Video calling cannot be changed here")));
    }
    EXPECT_FALSE(client->configurationManager()->configurationData()->valueForKeyPath(enableVideo).toBool());
    EXPECT_FALSE(videoCalling->isEnabled());
    EXPECT_FALSE(videoCalling->isChecked());

    // Once the administrator lifts the lock the same request goes through.
    data->itemForKeyPath(enableVideo)->setLocked(false);
    // The same call as before, with only the lock changed. It turns the stored value from false to
    // true, and the menu's mark follows.
    controller->changeVideoCalling();
    EXPECT_TRUE(client->configurationManager()->configurationData()->valueForKeyPath(enableVideo).toBool());
    EXPECT_TRUE(videoCalling->isChecked());
}

TEST_F(DeviceSettingsPopoverTest, SettingsRowsHoldTemporaryChoicesUntilDone) {
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("USB Headset"), QStringLiteral("usb-in"), 3, false});
    devices->changeMicrophoneDevice(QStringLiteral("Built-in Microphone"));
    // Kept to show later that moving the row's slider leaves the real level alone.
    const double before = devices->volumes().getMicrophoneLevel();
    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    auto updater = VQX3ConfigurationDevicesUpdater::create(session);
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* microphoneRow = new VQX3CellWithAudioDevice(&page);
    auto* speakerRow = new VQX3CellWithAudioDevice(&page);
    layout->addWidget(microphoneRow);
    layout->addWidget(speakerRow);
    auto microphoneItem = std::make_shared<VQX3XSDConfigurationItem>();
    // The type on the item tells the updater which device a row stands for; the two row widgets
    // are of the same class.
    microphoneItem->setAudioDeviceConfigurationType(VQX3ConfigurationDevicesUpdater::Microphone);
    auto speakerItem = std::make_shared<VQX3XSDConfigurationItem>();
    speakerItem->setAudioDeviceConfigurationType(VQX3ConfigurationDevicesUpdater::Speaker);
    updater->updateAudioDeviceCell(microphoneRow, microphoneItem);
    updater->updateAudioDeviceCell(speakerRow, speakerItem);
    EXPECT_EQ(microphoneRow->customComboBox()->currentText(), QStringLiteral("Built-in Microphone"));
    EXPECT_EQ(microphoneRow->imageName(), QStringLiteral("configuration-microphone-active"));

    // From here on there are two states: the temporary choice in tempSettings and the model's real
    // selection. Only applyTemporaryDeviceChoices carries the first over to the second.
    updater->didChangeInputDevice(QStringLiteral("USB Headset"));
    updater->didChangeInputVolume(0.25f);
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("Built-in Microphone")) << "not before Done";
    EXPECT_DOUBLE_EQ(devices->volumes().getMicrophoneLevel(), before);

    // An unrelated plug keeps the unsaved level and choice.
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("Desk Mic"), QStringLiteral("desk-in"), 3, false});
    TestSupport::processEvents();
    EXPECT_EQ(microphoneRow->customComboBox()->currentText(), QStringLiteral("USB Headset"));
    // A level of 0.25 on the 0 to 100 slider is 25. Had the plug refilled the row from the model,
    // the unsaved value would be gone.
    EXPECT_EQ(microphoneRow->volumeSlider()->value(), 25);
    // An assertion, since the optional is dereferenced right after it.
    ASSERT_TRUE(devices->tempSettings().tempMicrophoneVolume().has_value());
    // 0.25 is a power of two and has an exact float and double form, so no precision is lost on
    // the way and an exact comparison holds.
    EXPECT_DOUBLE_EQ(*devices->tempSettings().tempMicrophoneVolume(), 0.25f);

    // The speaker's mute button works on the temporary level only.
    const double speaker = devices->volumes().getSpeakerLevel();
    // The first click mutes: slider and picture change while the model's speaker level stays. The
    // second click below brings the active picture back.
    speakerRow->deviceImageButton()->click();
    EXPECT_EQ(speakerRow->volumeSlider()->value(), 0);
    EXPECT_EQ(speakerRow->imageName(), QStringLiteral("configuration-speaker-muted"));
    EXPECT_DOUBLE_EQ(devices->volumes().getSpeakerLevel(), speaker);
    speakerRow->deviceImageButton()->click();
    EXPECT_EQ(speakerRow->imageName(), QStringLiteral("configuration-speaker-active"));
    page.resize(480, 90);
    page.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/settings-device-rows.png")));

    // The step behind Done: moves the temporary device and level into the model, updates the
    // preferred list and then clears the temporary values.
    VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(*session);
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("USB Headset"));
    EXPECT_EQ(VQX3DeviceDefaults::preferredAudioInputDevices().value(0).toString(), QStringLiteral("USB Headset"));
    // The tolerance of 0.01 is one slider step, leaving room for the device to store the level
    // less finely than it was set.
    EXPECT_NEAR(devices->volumes().getMicrophoneLevel(), 0.25, 0.01);
    // The temporary values have to be empty again, so that old choices are not applied a second
    // time by a later Done.
    EXPECT_FALSE(devices->tempSettings().tempMicrophoneVolume().has_value());
    EXPECT_TRUE(devices->tempSettings().tempMicrophoneDevice().isEmpty());
}
