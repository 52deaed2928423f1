/*
 * Exercises the device model, VQX3Devices, and some helpers around it: headset session, capture
 * permission, camera equality. In the fixture a test changes the simulated device set or calls the
 * model; the model posts notifications, which the fixture records in order, and the test reads
 * both the record and the model's selection. The container, the calls object, the screen source
 * and the environment variable are process-wide, so SetUp puts them in place before it builds and
 * attaches the model. The three media start tests need a process where the engine has not started,
 * so their bodies run in a child process and report by exit code and a "faults: [...]" line.
 * Camera opening and the first device read finish later, so tests wait with runUntil before
 * checking them.
 */
#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Media/KXAudioInterface.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCapturerOSX.h"
#include "Platform/VornuKexcore/Media/KXMediaEngine.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXSoundServer.h"
#include "Sources/Devices/VQX3QtSoundPlayer.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/KXVideoCaptureDevice+VQX3Compare.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceInteractionController.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

// The one-button alerts the device model shows, handed to the test as title and message.
class RecordedAlerts : public VQX3NoAlertService {
public:
    using Record = std::function<void(const QString& title, const QString& message)>;
    explicit RecordedAlerts(Record record) : m_record(std::move(record)) {}
    using VQX3NoAlertService::showAlertWithTitle;
    // The using-declaration above keeps the base's other overloads callable, which this override
    // would otherwise hide. The button text and the handler are dropped, so a button handler
    // passed here never runs.
    void showAlertWithTitle(const QString& title, const QString& message, const QString&, ButtonHandler) override {
        m_record(title, message);
    }

private:
    Record m_record;
};

// The client library, as the application's object graph gives it.
class ClientAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("ClientAssembly"); }
    // One definition with lazy singleton scope, whose factory ignores the resolution it is handed,
    // since the client needs nothing but the shared device data.
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQXLClient>(
            QStringLiteral("client"), VQX3Scope::LazySingleton,
            [](VQX3Resolution&) { return std::make_shared<VQXLClient>(VQX3DeviceData::sharedInstance()); })};
    }
};

} // namespace

using Kind = SimulatedMediaDevices::Kind;
using SimDevice = SimulatedMediaDevices::Device;

// The device model attached to the simulated device set, with a switch for "an
// established call exists" and a record of what the model posts.
class DeviceModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the model is built and attached, so that the attach finds the simulated
        // devices and not the machine's own.
        qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
        VQX3Container::containerWithAssemblies({std::make_shared<ClientAssembly>()})->makeDefault();
        VQX3Devices::installCalls(std::make_shared<FixtureCalls>(*this));
        ScreenStateSource::setCurrent(screen);
        // Observing begins before the model exists, so nothing it posts from its construction on
        // is missed. The handler keeps every notification it is given, and the helpers below
        // filter by name.
        recorder = NotificationCenter::defaultCenter().addObserver(QString(),
                                                                   [this](const Notification& n) { posted.append(n); });
        devices = std::make_unique<VQX3Devices>();
        devices->setupMediaInterfaces();
        // Attaching posts notifications of its own. Dropping them here means a test's record
        // starts with what the test itself causes.
        posted.clear();
    }
    void TearDown() override {
        // The model goes first, while the variable is still set and the record that its
        // notifications may be written to still exists.
        devices.reset();
        qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    }

    static SimulatedMediaDevices& sim() { return SimulatedMediaDevices::sharedInstance(); }
    // Plugs in a microphone and a speaker that share a name but not an identifier: "usb-headset"
    // gives "usb-headset-in" and "usb-headset-out". The shared name is what makes the pair a
    // headset to the model. The microphone goes in first, so the speaker already has its partner
    // when it arrives.
    static void plugHeadset(const QString& name, const QString& id) {
        sim().plugIn(Kind::Microphone, SimDevice{name, id + QStringLiteral("-in"), 3, false});
        sim().plugIn(Kind::Speaker, SimDevice{name, id + QStringLiteral("-out"), 3, false});
    }
    // The objects of the notifications with this name, as text and in posting order. It suits
    // those that carry a device's name. An object that does not convert to text still adds an
    // empty entry, so the size of the result is a valid count for any notification.
    QStringList objectsOf(const QString& name) const {
        QStringList objects;
        for (const auto& n : posted) {
            if (n.name == name) {
                objects << n.object.toString();
            }
        }
        return objects;
    }
    // For notifications whose object is an audio device and not a name. The pointer is
    // dereferenced unchecked, so the name passed must be one posted with a KXAudioDevice, such as
    // VQX3ConnectedSpeaker.
    QStringList connectedAudioIds(const QString& name) const {
        QStringList ids;
        for (const auto& n : posted) {
            if (n.name == name) {
                ids << n.object.value<std::shared_ptr<KXAudioDevice>>()->guid();
            }
        }
        return ids;
    }
    // Needs a selected microphone, as the pointer is not checked; speakerName has the same need
    // for a speaker.
    QString micName() const { return devices->selectedMicrophoneDevice()->name(); }
    QString speakerName() const { return devices->selectedSpeakerDevice()->name(); }
    // The SDK's side of a selection. Tests compare it with the model's to see that a choice was
    // handed on and not just remembered.
    std::shared_ptr<KXAudioInterface> audio() const {
        return KXMediaServicesInstance::sharedInstance()->audioInterface();
    }

    // The established call: whether there is one, and whether it sends video.
    struct FixtureCalls : VQX3Devices::Calls {
        explicit FixtureCalls(DeviceModelTest& test) : t(test) {}
        bool activeCallExists() override { return t.inCall; }
        bool activeCallSendsVideo() override { return t.sendsVideo; }
        // A reference and not a copy of the flags, so a test can flip inCall or sendsVideo at any
        // point and the model's next question gets the new answer.
        DeviceModelTest& t;
    };

    // Changing this tells the model nothing. A test that ends a call clears it and then posts
    // VQX3CallDidEndNotification itself.
    bool inCall = false;
    bool sendsVideo = false;
    // The same object is handed to ScreenStateSource in SetUp, so events a test delivers here
    // reach the model.
    std::shared_ptr<ScreenStateSource> screen = std::make_shared<ScreenStateSource>();
    QList<Notification> posted;
    // Its handler appends to posted, which is declared earlier and therefore outlives this token.
    ObserverToken recorder;
    std::unique_ptr<VQX3Devices> devices;
};

namespace {

// Run in a process of its own, where the media engine has not started: the model
// attached at launch, then asked for its devices.
void attachThenReadTheMachinesDevices() {
    // The variable may be inherited from the parent's environment. Unset, the model reads the
    // machine's devices, which is the case under test.
    qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    VQX3Container::containerWithAssemblies({std::make_shared<ClientAssembly>()})->makeDefault();
    QStringList posted;
    // In place before the attach, so a connected notification posted at any point from here on is
    // caught by the check further down.
    auto recorder = NotificationCenter::defaultCenter().addObserver(
        QString(), [&](const Notification& n) { posted.append(n.name); });
    VQX3Devices devices;
    devices.setupMediaInterfaces();
    QStringList faults;
    // Attaching must stay cheap: neither the engine nor the device read may begin until somebody
    // asks for the devices.
    if (KXMediaServicesInstance::isMediaEngineStarted() || devices.hasReadMediaDevices()) {
        faults << QStringLiteral("the engine started with the attach");
    }
    if (devices.selectedMicrophoneDevice() || devices.selectedCameraDevice()) {
        faults << QStringLiteral("a device was chosen before the machine's devices were read");
    }
    // Two requests are made before the first can be answered. Each must get its own answer, so the
    // wait below is for a count of 2; a model that kept just the latest handler would stop at 1.
    int answered = 0;
    devices.readMediaDevices([&] { ++answered; });
    devices.readMediaDevices([&] { ++answered; });
    // Reading is asynchronous. Right after the two requests the model must still report that
    // nothing has been read.
    if (devices.hasReadMediaDevices()) {
        faults << QStringLiteral("the devices were read at once");
    }
    if (!TestSupport::runUntil([&] { return answered == 2; }, 60000)) {
        faults << QStringLiteral("the devices were never read");
    }
    // A camera has to be listed, but a selected one is not demanded here, unlike the microphone
    // and the speaker.
    if (devices.inputDeviceNames().isEmpty() || devices.outputDeviceNames().isEmpty() ||
        devices.cameraDeviceNames().isEmpty() || !devices.selectedMicrophoneDevice() ||
        !devices.selectedSpeakerDevice()) {
        faults << QStringLiteral("no device of some kind is listed or selected");
    }
    // Going from no list to the first list must not look like devices being plugged in, or the
    // rules for newly plugged headsets would act on devices that were present from the start.
    for (const QString& connected :
         {VQX3ConnectedMicrophone, VQX3ConnectedSpeaker, VQX3ConnectedRingingDevice, VQX3NotificationConnectedCamera}) {
        if (posted.contains(connected)) {
            faults << connected + QStringLiteral(" posted for a device that was there all along");
        }
    }
    // The first read still has to announce the changed lists, because whoever displayed them
    // before the read displayed empty ones.
    if (!posted.contains(VQX3MicrophoneDeviceListChanged) || !posted.contains(VQX3CameraDeviceListChanged)) {
        faults << QStringLiteral("the lists shown were not told");
    }
    int late = 0;
    // Once the devices are read, a request is answered inside the call itself. The count is
    // checked with no event processing in between, so a queued answer would be a fault.
    devices.readMediaDevices([&] { ++late; });
    if (late != 1) {
        faults << QStringLiteral("a later ask was not answered at once");
    }
    // The parent matches this line. With no faults it reads "faults: []"; with two it reads
    // "faults: [first; second]", which the pattern does not match, and the test's output then
    // shows what went wrong.
    std::fprintf(stderr, "faults: [%s]\n", qPrintable(faults.join(QStringLiteral("; "))));
    std::fflush(stderr);
    // _Exit runs no destructors and no exit handlers, so the model and the engine are not torn
    // down here. It need not flush streams either, hence the flush just before.
    std::_Exit(faults.isEmpty() ? 0 : 1);
}

// Run in a process of its own: the media engine starts without its module (Qt
// Multimedia), as on a machine where it is missing.
void readTheDevicesWithoutTheMediaModule() {
    qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    // Has to precede anything that starts the engine, since the search path matters when the
    // module is loaded. The one path given does not exist, so no module is found.
    KXMediaEngine::searchIn({QStringLiteral("/nonexistent/LorimelMediaEngine.so")});
    VQX3Container::containerWithAssemblies({std::make_shared<ClientAssembly>()})->makeDefault();
    QStringList logged;
    // Installed before the model is built, so the failure is caught whenever the load is first
    // tried. Keeping just the lines about the module leaves unrelated logging out of the count
    // below.
    const int observer = KXULoggerFactory::addObserver([&](KXULogLevel, const QString& line) {
        if (line.contains(QLatin1String("media engine's module"))) {
            logged << line;
        }
    });
    VQX3Devices devices;
    devices.setupMediaInterfaces();
    VQX3QtSoundPlayer sounds;
    // A sound asked for while there is no module must neither crash nor count as playing; the
    // check on sound 1 comes after the read.
    sounds.play(1, QStringLiteral("/nonexistent/ring.wav"), true);
    bool answered = false;
    devices.readMediaDevices([&] { answered = true; });
    QStringList faults;
    if (!TestSupport::runUntil([&] { return answered; }, 60000)) {
        faults << QStringLiteral("the devices were never read");
    }
    // Lets work that is still queued run before the observer is removed, so a second, repeated log
    // line would be noticed.
    TestSupport::processEvents(5);
    KXULoggerFactory::removeObserver(observer);
    // Takes its list by value because sort works in place. Sorting both sides makes the comparison
    // one of contents, whatever order the devices are listed in.
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    const auto simulated = [&sorted](SimulatedMediaDevices::Kind kind) {
        QStringList names;
        for (const auto& device : SimulatedMediaDevices::sharedInstance().devices(kind)) {
            names << device.name;
        }
        return sorted(names);
    };
    // The variable is unset, so finding the simulated names here shows that the model fell back to
    // that set by itself. Microphones and cameras are compared; speakers are not.
    if (sorted(devices.inputDeviceNames()) != simulated(SimulatedMediaDevices::Kind::Microphone) ||
        sorted(devices.cameraDeviceNames()) != simulated(SimulatedMediaDevices::Kind::Camera)) {
        faults << QStringLiteral("the lists are not the simulated set's: ") +
                      devices.inputDeviceNames().join(QLatin1Char(','));
    }
    if (sounds.isPlaying(1)) {
        faults << QStringLiteral("a sound plays without the module");
    }
    if (KXMediaEngine::entry()) {
        faults << QStringLiteral("a module was loaded");
    }
    // Exactly one line, naming the path that was tried. No line would leave the cause hidden and
    // two would mean the failure is reported again and again; in either case the fault quotes what
    // was captured.
    const QStringList notLoaded = logged.filter(QLatin1String("Could not load the media engine's module"));
    if (notLoaded.size() != 1 || !notLoaded.first().contains(QLatin1String("/nonexistent/LorimelMediaEngine.so"))) {
        faults << QStringLiteral("the log says: ") + logged.join(QLatin1String(" | "));
    }
    std::fprintf(stderr, "faults: [%s]\n", qPrintable(faults.join(QStringLiteral("; "))));
    std::fflush(stderr);
    std::_Exit(faults.isEmpty() ? 0 : 1);
}

// Run in a process of its own: without the sound server's module the lists cannot ask
// the server, so they are the media engine's, read once it has started.
void readTheDevicesWithoutTheSoundServersModule() {
    qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    // Must come before the first device read, which is when the lists would ask the server. The
    // media engine's own search path is left alone, so that module can still be found.
    KXSoundServer::searchIn({QStringLiteral("/nonexistent/LorimelSoundServer.so")});
    VQX3Container::containerWithAssemblies({std::make_shared<ClientAssembly>()})->makeDefault();
    QStringList logged;
    const int observer = KXULoggerFactory::addObserver([&](KXULogLevel, const QString& line) {
        if (line.contains(QLatin1String("sound server's module"))) {
            logged << line;
        }
    });
    VQX3Devices devices;
    devices.setupMediaInterfaces();
    bool answered = false;
    devices.readMediaDevices([&] { answered = true; });
    QStringList faults;
    if (!TestSupport::runUntil([&] { return answered; }, 60000)) {
        faults << QStringLiteral("the devices were never read");
    }
    KXULoggerFactory::removeObserver(observer);
    // With no server to ask, the engine is the other source of the audio lists, so an answer that
    // arrives without the engine running cannot have come from the right place.
    if (!KXMediaServicesInstance::isMediaEngineStarted()) {
        faults << QStringLiteral("the lists were read without the server and without the media engine");
    }
    if (devices.inputDeviceNames().isEmpty() || devices.outputDeviceNames().isEmpty()) {
        faults << QStringLiteral("no microphone or speaker is listed");
    }
    // The observer already keeps just the lines about this module, so the size alone shows that
    // the failure was logged once.
    if (logged.size() != 1 || !logged.first().contains(QLatin1String("/nonexistent/LorimelSoundServer.so"))) {
        faults << QStringLiteral("the log says: ") + logged.join(QLatin1String(" | "));
    }
    std::fprintf(stderr, "faults: [%s]\n", qPrintable(faults.join(QStringLiteral("; "))));
    std::fflush(stderr);
    std::_Exit(faults.isEmpty() ? 0 : 1);
}

} // namespace

TEST(DeviceModelMediaStart, TheMachinesDevicesAreReadWhenFirstAskedForAndNoneCountsAsPluggedIn) {
    // In the threadsafe style the child runs the test binary afresh instead of continuing a fork
    // of this process. That gives the engine a process where it has not started, whatever tests
    // ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both conditions must hold: exit code 0 and a match on the child's stderr. The brackets are
    // escaped because the text is a regular expression, in which a bare pair would be a character
    // class.
    EXPECT_EXIT(attachThenReadTheMachinesDevices(), testing::ExitedWithCode(0), "faults: \\[\\]");
}

TEST(DeviceModelMediaStart, WithoutTheSoundServersModuleTheListsAreTheMediaEnginesAndTheLogSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child also keeps the altered search path to itself; set in this process, it would carry
    // over to later tests.
    EXPECT_EXIT(readTheDevicesWithoutTheSoundServersModule(), testing::ExitedWithCode(0), "faults: \\[\\]");
}

TEST(DeviceModelMediaStart, WithoutTheMediaModuleTheSimulatedDevicesAreListedAndTheLogSaysWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readTheDevicesWithoutTheMediaModule(), testing::ExitedWithCode(0), "faults: \\[\\]");
}

TEST_F(DeviceModelTest, AHeadsetPluggedDuringACallTakesOverOnlyAtTheCallsEnd) {
    ASSERT_EQ(speakerName(), QStringLiteral("Built-in Speakers"));
    // From here the model is told that an established call exists, so the devices plugged in next
    // may be announced but not taken.
    inCall = true;
    plugHeadset(QStringLiteral("USB Headset"), QStringLiteral("usb-headset"));
    EXPECT_EQ(connectedAudioIds(VQX3ConnectedMicrophone), QStringList({QStringLiteral("usb-headset-in")}));
    EXPECT_EQ(connectedAudioIds(VQX3ConnectedSpeaker), QStringList({QStringLiteral("usb-headset-out")}));
    // Speakers double as ringing devices, so one plugged speaker is announced twice under two
    // names, with the same device.
    EXPECT_EQ(connectedAudioIds(VQX3ConnectedRingingDevice), QStringList({QStringLiteral("usb-headset-out")}));
    // The established call keeps its devices.
    EXPECT_EQ(micName(), QStringLiteral("Built-in Microphone"));
    EXPECT_EQ(speakerName(), QStringLiteral("Built-in Speakers"));

    // Another call still established: nothing yet.
    NotificationCenter::defaultCenter().post(VQX3CallDidEndNotification);
    EXPECT_EQ(speakerName(), QStringLiteral("Built-in Speakers"));

    // The flag is cleared before the notification is posted because the model asks about remaining
    // calls when it hears that one ended. The same notification a few lines up changed nothing
    // while the flag was still true.
    inCall = false;
    NotificationCenter::defaultCenter().post(VQX3CallDidEndNotification);
    EXPECT_EQ(micName(), QStringLiteral("USB Headset"));
    EXPECT_EQ(speakerName(), QStringLiteral("USB Headset"));
    EXPECT_EQ(devices->selectedRingingDevice()->guid(), QStringLiteral("usb-headset-out"));
    // The take-over has to reach the audio interface as well; a selection kept in the model alone
    // would leave the SDK on the built-in devices.
    EXPECT_EQ(audio()->userRequestedSpeaker()->guid(), QStringLiteral("usb-headset-out"));
    EXPECT_EQ(audio()->userRequestedMicrophone()->guid(), QStringLiteral("usb-headset-in"));
    // The audio helper's ringer is given by identifier, although its accessor speaks of a name.
    EXPECT_EQ(VQX3AudioHelper::sharedInstance().ringerDeviceName(), QStringLiteral("usb-headset-out"));
}

TEST_F(DeviceModelTest, WithoutACallAPluggedHeadsetIsUsedAtBothEnds) {
    plugHeadset(QStringLiteral("USB Headset"), QStringLiteral("usb-headset"));
    EXPECT_EQ(micName(), QStringLiteral("USB Headset"));
    EXPECT_EQ(speakerName(), QStringLiteral("USB Headset"));
    // A preferred device present wins over the headset rule.
    devices->changeSpeakerDevice(QStringLiteral("Built-in Speakers"));
    // The choice just made put the built-in speakers on the preferred list. Unplugging and
    // replugging the headset's speaker makes it a fresh arrival whose microphone is still there,
    // so the headset rule would apply if the preference did not come first.
    sim().unplug(Kind::Speaker, QStringLiteral("usb-headset-out"));
    sim().plugIn(Kind::Speaker, SimDevice{QStringLiteral("USB Headset"), QStringLiteral("usb-headset-out"), 3, false});
    EXPECT_EQ(speakerName(), QStringLiteral("Built-in Speakers"));
}

TEST_F(DeviceModelTest, UnpluggingTheSelectedSpeakerDuringACallFallsBackAndTakesItBackOnReturn) {
    const SimDevice desk{QStringLiteral("Desk Speaker"), QStringLiteral("desk-1"), 2, false};
    sim().plugIn(Kind::Speaker, desk);
    devices->changeSpeakerDevice(desk.name);
    ASSERT_EQ(speakerName(), desk.name);
    // Plugging in and choosing the desk speaker posted notifications too. From here the record
    // holds what the unplugging causes.
    posted.clear();

    inCall = true;
    // A call normally keeps its devices, but a device that is gone cannot be kept, so the model
    // must pick another at once and not wait for the call to end.
    sim().unplug(Kind::Speaker, desk.uniqueId);
    EXPECT_EQ(objectsOf(VQX3DisconnectedSpeaker), QStringList({desk.name}));
    EXPECT_EQ(speakerName(), QStringLiteral("Built-in Speakers"));
    EXPECT_EQ(audio()->userRequestedSpeaker()->guid(), QStringLiteral("simulated-speaker-builtin"));

    // An unrelated device plugged in during the call changes nothing; the lost one
    // coming back is taken at once.
    sim().plugIn(Kind::Speaker, SimDevice{QStringLiteral("Monitor"), QStringLiteral("hdmi-1"), 2, false});
    EXPECT_EQ(speakerName(), QStringLiteral("Built-in Speakers"));
    // The same name and identifier as the speaker lost during this call. That is why it is taken
    // although the call goes on, while the monitor before it was ignored.
    sim().plugIn(Kind::Speaker, desk);
    EXPECT_EQ(speakerName(), desk.name);
}

TEST_F(DeviceModelTest, TwoDevicesSwappedInOneChangeAreReportedByIdentifier) {
    // The microphone half of headset B is present beforehand, so when its speaker arrives in the
    // swap the pair is complete and counts as a headset.
    sim().plugIn(Kind::Microphone, SimDevice{QStringLiteral("Headset B"), QStringLiteral("b-in"), 3, false});
    sim().plugIn(Kind::Speaker, SimDevice{QStringLiteral("Speaker A"), QStringLiteral("a-out"), 2, false});
    posted.clear();
    // The count stays the same: A leaves and the headset B arrives.
    sim().swap(Kind::Speaker, QStringLiteral("a-out"),
               SimDevice{QStringLiteral("Headset B"), QStringLiteral("b-out"), 3, false});
    // One speaker left and one arrived, so comparing the number of devices would see no change.
    // Both events are found because the old and new lists are compared by identifier: "a-out" is
    // missing, "b-out" is new.
    EXPECT_EQ(connectedAudioIds(VQX3ConnectedSpeaker), QStringList({QStringLiteral("b-out")}));
    EXPECT_EQ(objectsOf(VQX3DisconnectedSpeaker), QStringList({QStringLiteral("Speaker A")}));
    EXPECT_EQ(objectsOf(VQX3DisconnectedRingingDevice), QStringList({QStringLiteral("Speaker A")}));
    // The arrival counts as plugged in, so the headset rule sees it.
    EXPECT_EQ(speakerName(), QStringLiteral("Headset B"));

    // Identifiers are compared exactly: a pattern-like identifier matches only itself.
    sim().plugIn(Kind::Speaker, SimDevice{QStringLiteral("Odd"), QStringLiteral("b-*"), 2, false});
    posted.clear();
    // Read as a wildcard, the remaining "b-*" would match "b-out" and the departure would go
    // unnoticed.
    sim().unplug(Kind::Speaker, QStringLiteral("b-out"));
    EXPECT_EQ(objectsOf(VQX3DisconnectedSpeaker), QStringList({QStringLiteral("Headset B")}));
}

TEST_F(DeviceModelTest, OfTwoCamerasWithOneNameTheChosenOneStaysSelected) {
    sim().plugIn(Kind::Camera, SimDevice{QStringLiteral("Studio Cam"), QStringLiteral("cam-a"), 0, false});
    sim().plugIn(Kind::Camera, SimDevice{QStringLiteral("Studio Cam"), QStringLiteral("cam-b"), 0, false});
    // These notifications are merely counted here; their objects are not looked at.
    EXPECT_EQ(objectsOf(VQX3NotificationConnectedCamera).size(), 2);
    devices->changeCameraDeviceWithUID(QStringLiteral("cam-b"));
    ASSERT_EQ(devices->selectedCameraDevice()->uniqueID(), QStringLiteral("cam-b"));
    // Cameras are remembered by identifier, whereas audio devices are remembered by name. With two
    // cameras called "Studio Cam", a name could not tell which one was chosen.
    EXPECT_EQ(devices->preferredCameraDeviceNames().value(0), QStringLiteral("cam-b"));

    // Choosing by the shared name, a re-attach and another plug keep it.
    devices->changeCameraDevice(QStringLiteral("Studio Cam"));
    devices->setupMediaInterfaces();
    sim().plugIn(Kind::Camera, SimDevice{QStringLiteral("Other Cam"), QStringLiteral("cam-c"), 0, false});
    EXPECT_EQ(devices->selectedCameraDevice()->uniqueID(), QStringLiteral("cam-b"));

    // Unplugged during a call: the next camera; back in the same call: taken back.
    inCall = true;
    posted.clear();
    // The other "Studio Cam", cam-a, is still plugged in. The fallback goes to simulated-camera-1
    // all the same, so sharing a name with the lost camera gives no claim to replace it.
    sim().unplug(Kind::Camera, QStringLiteral("cam-b"));
    EXPECT_EQ(objectsOf(VQX3NotificationDisconnectedCamera), QStringList({QStringLiteral("Studio Cam")}));
    EXPECT_EQ(devices->selectedCameraDevice()->uniqueID(), QStringLiteral("simulated-camera-1"));
    sim().plugIn(Kind::Camera, SimDevice{QStringLiteral("Studio Cam"), QStringLiteral("cam-b"), 0, false});
    EXPECT_EQ(devices->selectedCameraDevice()->uniqueID(), QStringLiteral("cam-b"));

    // No camera left: none selected, announced without an object.
    for (const QString id : {"cam-a", "cam-b", "cam-c", "simulated-camera-1"}) {
        // Removing the cameras one by one makes the selection move on until simulated-camera-1,
        // the last one, goes and nothing is left to take.
        sim().unplug(Kind::Camera, id);
    }
    EXPECT_FALSE(devices->selectedCameraDevice());
    // The very last notification is examined, so the announcement of the empty selection must come
    // after the one for the disconnected camera.
    EXPECT_FALSE(posted.last().object.isValid());
}

TEST_F(DeviceModelTest, PreferredListsAreNewestFirstUniqueBoundedAndKept) {
    for (int i = 0; i < 11; ++i) {
        sim().plugIn(Kind::Speaker,
                     SimDevice{QStringLiteral("Speaker %1").arg(i), QStringLiteral("s-%1").arg(i), 2, false});
        devices->changeSpeakerDevice(QStringLiteral("Speaker %1").arg(i));
    }
    devices->changeSpeakerDevice(QStringLiteral("Speaker 10"));
    // Choosing an entry that is already listed moves it to the front and does not add a second
    // one. Speaker 10 was in front already, so repeating it changes nothing; Speaker 5 leaves its
    // place between 6 and 4.
    devices->changeSpeakerDevice(QStringLiteral("Speaker 5"));
    // A choice that names nothing is not taken in.
    devices->changeSpeakerDevice(QString());
    // Kept by name; the oldest choice went when the eleventh came.
    QStringList expected;
    // Choosing 0 to 10 in turn gives 10, 9, ... 1, 0, cut to ten entries, so 0 drops out. Moving 5
    // to the front then gives 5, 10, 9, 8, 7, 6, 4, 3, 2, 1.
    for (int i : {5, 10, 9, 8, 7, 6, 4, 3, 2, 1}) {
        expected << QStringLiteral("Speaker %1").arg(i);
    }
    EXPECT_EQ(devices->preferredOutputDeviceNames(), expected);
    EXPECT_EQ(speakerName(), QStringLiteral("Speaker 5"));
    // The stored list keeps the same bound as the one in memory.
    EXPECT_EQ(VQX3DeviceDefaults::preferredAudioOutputDevices().size(), 10);

    // A new model reads the list back and selects by it.
    VQX3Devices again;
    // The new model was told of no choice, so the order and the selection it shows can come from
    // nowhere but the stored list.
    again.setupMediaInterfaces();
    EXPECT_EQ(again.preferredOutputDeviceNames(), expected);
    EXPECT_EQ(again.selectedSpeakerDevice()->name(), QStringLiteral("Speaker 5"));
}

TEST_F(DeviceModelTest, AChoiceOfAnAbsentAudioDeviceHeadsItsListAndKeepsTheSelection) {
    // The headset rule makes this pair the selected microphone and speaker. It is not the first
    // device listed, so falling back to the first one would show up as a changed selection.
    plugHeadset(QStringLiteral("Desk Headset"), QStringLiteral("desk"));
    // Wraps the calls for one kind of device, so the loop below can put microphone, speaker and
    // ringer through the same checks.
    struct Case {
        const char* name;
        std::function<void(const QString&)> choose;
        std::function<QStringList()> preferred;
        std::function<QString()> selected;
        QString changed;
    };
    const Case cases[] = {
        {"Gone Mic", [&](const QString& n) { devices->changeMicrophoneDevice(n); },
         [&] { return devices->preferredInputDeviceNames(); }, [&] { return micName(); }, VQX3MicrophoneDeviceChanged},
        {"Gone Speaker", [&](const QString& n) { devices->changeSpeakerDevice(n); },
         [&] { return devices->preferredOutputDeviceNames(); }, [&] { return speakerName(); },
         VQX3SpeakerDeviceChanged},
        {"Gone Ringer", [&](const QString& n) { devices->changeRingingDevice(n); },
         [&] { return devices->preferredRingingDeviceNames(); },
         [&] { return devices->selectedRingingDevice()->name(); }, VQX3RingingDeviceChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the choice, because the selection is expected to be the same afterwards.
        const QString before = c.selected();
        posted.clear();
        // Scoped to one pass of the loop, so a warning logged for the microphone cannot satisfy
        // the check for the speaker or the ringer.
        TestSupport::LogCapture log;
        c.choose(QString::fromUtf8(c.name));
        EXPECT_EQ(c.selected(), before);
        ASSERT_FALSE(c.preferred().isEmpty());
        EXPECT_EQ(c.preferred().first(), QString::fromUtf8(c.name)) << "taken when it comes back";
        EXPECT_TRUE(
            log.contains(QStringLiteral("Index of given audio device object not found in array"), KXULogLevel::Warn));
        QList<Notification> changed;
        std::copy_if(posted.cbegin(), posted.cend(), std::back_inserter(changed),
                     [&](const Notification& n) { return n.name == c.changed; });
        // Stops the test here unless there is exactly one, as the checks that follow read the
        // first element.
        ASSERT_EQ(changed.size(), 1);
        // The kinds differ in what the notification names. For microphone and speaker it is the
        // absent device that was asked for, marked as no effective change; for the ringer it is
        // the device still selected.
        if (c.changed != VQX3RingingDeviceChanged) {
            EXPECT_EQ(changed.first().object.toString(), QString::fromUtf8(c.name));
            EXPECT_FALSE(changed.first().userInfo.value(VQX3DeviceEffectivelyChangedNotificationKey).toBool());
        } else {
            EXPECT_EQ(changed.first().object.toString(), before) << "the re-selection names what it chose";
        }
    }
}

TEST_F(DeviceModelTest, WithNothingPreferredTheFirstListedDeviceIsTakenAndAnEmptyListKeepsTheOldOne) {
    const SimDevice desk{QStringLiteral("Desk Speaker"), QStringLiteral("desk-1"), 2, false};
    sim().plugIn(Kind::Speaker, desk);
    // Not a headset (no microphone of that name) and nothing chosen: the first listed.
    EXPECT_EQ(speakerName(), QStringLiteral("Built-in Speakers"));
    const QStringList ringing = devices->ringingDeviceNames();
    EXPECT_EQ(ringing, devices->outputDeviceNames());
    // Despite its name this list holds identifiers, in the same order as the devices are listed.
    EXPECT_EQ(devices->playbackDevicesNamesArray(),
              QStringList({QStringLiteral("simulated-speaker-builtin"), desk.uniqueId}));

    // A list stored by an earlier version named the system's default and kept devices
    // by identifier: it is read as names.
    VQX3DeviceDefaults::savePreferredAudioOutputDevices({QStringLiteral("@DEFAULT_DEVICE@"), desk.uniqueId});
    VQX3Devices again;
    again.setupMediaInterfaces();
    // Of the two stored entries the default marker is dropped, and "desk-1" is turned into the
    // name of the speaker that has that identifier, which leaves "Desk Speaker".
    EXPECT_EQ(again.preferredOutputDeviceNames(), QStringList({desk.name}));
    EXPECT_EQ(again.selectedSpeakerDevice()->guid(), desk.uniqueId);

    // With no play device left the device selected before stays, and it is announced
    // as no effective change.
    posted.clear();
    // The second model had the desk speaker selected, so this first step moves it to the built-in
    // speakers. The next step empties the list while those are selected.
    sim().unplug(Kind::Speaker, desk.uniqueId);
    sim().unplug(Kind::Speaker, QStringLiteral("simulated-speaker-builtin"));
    EXPECT_TRUE(again.ringingDeviceNames().isEmpty());
    // The model goes on holding a device that is no longer listed. Callers may therefore not take
    // a selected speaker as proof that one is present.
    ASSERT_TRUE(again.selectedSpeakerDevice());
    EXPECT_EQ(again.selectedSpeakerDevice()->guid(), QStringLiteral("simulated-speaker-builtin"));
    ASSERT_FALSE(posted.isEmpty());
    // Searched from the end because the two unpluggings announce more than one speaker change, and
    // the earlier move from the desk speaker to the built-in one is not the announcement meant
    // here.
    const auto last = std::find_if(posted.crbegin(), posted.crend(),
                                   [](const Notification& n) { return n.name == VQX3SpeakerDeviceChanged; });
    ASSERT_NE(last, posted.crend());
    EXPECT_EQ(last->object.toString(), QStringLiteral("Built-in Speakers"));
    EXPECT_FALSE(last->userInfo.value(VQX3DeviceEffectivelyChangedNotificationKey).toBool());
}

TEST_F(DeviceModelTest, PreferenceOrderOfTwoDevices) {
    // Puts "Built-in Microphone" at the head of the preferred list. The device built below has
    // that name but a different identifier, so its rank can come from the name alone.
    devices->changeMicrophoneDevice(QStringLiteral("Built-in Microphone"));
    // The preferred list names the device.
    const auto builtIn =
        std::make_shared<KXAudioDevice>(QStringLiteral("Built-in Microphone"), QStringLiteral("other-id"), 4, true);
    const auto usbA = std::make_shared<KXAudioDevice>(QStringLiteral("USB A"), QStringLiteral("a"), 3, false);
    const auto usbB = std::make_shared<KXAudioDevice>(QStringLiteral("USB B"), QStringLiteral("b"), 3, false);
    const auto otherBuiltIn = std::make_shared<KXAudioDevice>(QStringLiteral("Other"), QStringLiteral("o"), 4, true);
    // Asks whether a ranks ahead of b. A listed device beats an unlisted one, so builtIn wins over
    // usbA and over nothing. With neither listed, one that is not built in beats one that is, so
    // usbA wins over otherBuiltIn. Otherwise it is a tie and the answer is false: usbA against
    // usbB, or against nothing.
    struct Case {
        std::shared_ptr<KXAudioDevice> a, b;
        bool preferred;
    };
    // Nothing selected stands in no list and is not built in.
    for (const auto& c : {Case{builtIn, usbA, true}, Case{usbA, builtIn, false}, Case{usbA, otherBuiltIn, true},
                          Case{usbA, usbB, false}, Case{builtIn, nullptr, true}, Case{usbA, nullptr, false}}) {
        EXPECT_EQ(devices->isMicrophoneDevice(c.a, c.b), c.preferred)
            << c.a->name().toStdString() << " vs " << (c.b ? c.b->name().toStdString() : "none");
    }
    // Cameras by identifier only: an unlisted camera is never preferred.
    devices->changeCameraDeviceWithUID(devices->selectedCameraDevice()->uniqueID());
    const auto listed = devices->selectedCameraDevice();
    // Has the listed camera's name and a foreign identifier, so it would pass for listed if names
    // counted.
    const auto sameName = std::make_shared<KXVideoCaptureDevice>(listed->localizedName(), QStringLiteral("elsewhere"));
    EXPECT_TRUE(devices->isCameraDevice(listed, sameName));
    EXPECT_TRUE(devices->isCameraDevice(listed, nullptr));
    EXPECT_FALSE(devices->isCameraDevice(sameName, listed));
    EXPECT_FALSE(devices->isCameraDevice(sameName, nullptr));
}

TEST(DevicesTest, TheDeviceListsFollowTheMediaInterfaces) {
    VQX3Container::containerWithAssemblies({std::make_shared<ClientAssembly>()})->makeDefault();
    VQX3Devices devices;
    // Before the attach the model must answer with empty lists and no selection; asking is allowed
    // at any time.
    EXPECT_TRUE(devices.inputDeviceNames().isEmpty());
    EXPECT_TRUE(devices.cameraDeviceNames().isEmpty());
    EXPECT_FALSE(devices.selectedSpeakerDevice());

    devices.setupMediaInterfaces();
    ASSERT_TRUE(devices.hasMediaInterfaces());
    // The machine's devices, or the simulated set where it has none, once read.
    bool read = false;
    // The request may be answered after this call returns, so the flag is waited for before the
    // lists are examined.
    devices.readMediaDevices([&] { read = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return read; }, 60000));
    EXPECT_FALSE(devices.inputDeviceNames().isEmpty());
    EXPECT_FALSE(devices.outputDeviceNames().isEmpty());
    EXPECT_FALSE(devices.cameraDeviceNames().isEmpty());
    // The ringing list mirrors the speakers in content and order.
    EXPECT_EQ(devices.ringingDeviceNames(), devices.outputDeviceNames());

    // Detached before the SDK client shuts down: the audio lists are gone.
    devices.clearMediaInterfaces();
    // Detaching after a completed read must take the audio lists back to empty, as they were
    // before the attach.
    EXPECT_FALSE(devices.hasMediaInterfaces());
    EXPECT_TRUE(devices.inputDeviceNames().isEmpty());
    EXPECT_TRUE(devices.outputDeviceNames().isEmpty());
}

TEST(DevicesTest, TheHeadsetSessionEndsOnceAtCleanUp) {
    auto controller = VQX3EnhancedAudioDeviceInteractionController::create();
    // Creating the controller opens the session; no separate call is needed.
    EXPECT_TRUE(controller->isSessionOpen());
    controller->cleanUp();
    // Cleaning up again after the session has ended must do no harm, since more than one owner's
    // shutdown path may ask for it.
    controller->cleanUp();
    EXPECT_FALSE(controller->isSessionOpen());
}

TEST(DevicesTest, CapturePermissionIsGrantedLaterOnTheMainQueue) {
    QList<bool> answers;
    VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
        VQX3MediaCaptureAuthorizationHandler::Audio, [&](bool granted) { answers << granted; });
    // The handler is optional, and a request without one must not add an answer to the list.
    VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
        VQX3MediaCaptureAuthorizationHandler::Video);
    // The answer never arrives inside the request itself, so callers can finish their own setup
    // first. It takes the event processing in runUntil to deliver it.
    EXPECT_TRUE(answers.isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>({true}));
}

TEST_F(DeviceModelTest, TheCapturerOpensFailsToOpenAndCloses) {
    QStringList alerts;
    // Records titles and ignores messages, so one alert adds one entry to the list.
    VQX3AlertService::setShared(
        std::make_shared<RecordedAlerts>([&](const QString& title, const QString&) { alerts << title; }));
    sim().plugIn(Kind::Camera, SimDevice{QStringLiteral("USB Cam"), QStringLiteral("usb-cam"), 0, false});
    const auto builtIn = devices->cameraDeviceWithUID(QStringLiteral("simulated-camera-1"));
    const auto usb = devices->cameraDeviceWithUID(QStringLiteral("usb-cam"));
    ASSERT_TRUE(builtIn && usb);
    // Waits for either resting state, as opening can succeed or fail. This works straight after a
    // start or stop because the model enters Starting or Stopping within the call; otherwise the
    // old state could end the wait too early.
    auto settled = [&] {
        return TestSupport::runUntil([&] {
            const auto state = devices->capturerState();
            return state == VQX3Devices::CapturerStarted || state == VQX3Devices::CapturerStopped;
        });
    };

    devices->startVideoCapturer(builtIn);
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStarting);
    ASSERT_TRUE(settled());
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStarted);
    // Compares pointers: the model must report the very object it was asked to open.
    EXPECT_EQ(devices->openedDevice(), builtIn);
    EXPECT_EQ(objectsOf(VQX3DevicesDidStartCameraNotification).size(), 1);

    devices->stopVideoCapturer();
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStopping);
    ASSERT_TRUE(settled());
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStopped);
    // The model's record and the capturer's are checked separately, because they could disagree
    // about whether a camera is open.
    EXPECT_FALSE(devices->openedDevice());
    EXPECT_FALSE(devices->videoCapturer()->openDevice());

    // A camera that cannot be opened: Stopped with nothing open, and the alert.
    sim().setCameraOpenError(QStringLiteral("usb-cam"), 3);
    devices->startVideoCapturer(usb);
    ASSERT_TRUE(settled());
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStopped);
    EXPECT_FALSE(devices->openedDevice());
    EXPECT_EQ(alerts, QStringList({QStringLiteral("Camera not available")}));
    // An error of 0 lets the camera open again. Starting the same camera now shows that the
    // earlier failure left nothing behind that blocks a retry.
    sim().setCameraOpenError(QStringLiteral("usb-cam"), 0);
    devices->startVideoCapturer(usb);
    ASSERT_TRUE(settled());
    EXPECT_EQ(devices->openedDevice(), usb);

    // Detaching closes the camera and starts the state machine afresh.
    devices->clearMediaInterfaces();
    // Checked without waiting, unlike after stopVideoCapturer: a detach reaches Stopped before it
    // returns.
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStopped);
    EXPECT_FALSE(devices->openedDevice());
}

TEST_F(DeviceModelTest, RequestsDuringABusyCapturerAreServedWhenItSettles) {
    sim().plugIn(Kind::Camera, SimDevice{QStringLiteral("USB Cam"), QStringLiteral("usb-cam"), 0, false});
    const auto a = devices->cameraDeviceWithUID(QStringLiteral("simulated-camera-1"));
    const auto b = devices->cameraDeviceWithUID(QStringLiteral("usb-cam"));
    struct Case {
        const char* name;
        std::function<void()> act;
        VQX3Devices::CapturerState state;
        std::shared_ptr<KXVideoCaptureDevice> opened;
    };
    // The comma operator issues both requests with no event processing between them, so the second
    // one always meets a capturer that is still starting.
    const QList<Case> cases = {
        {"start A then B", [&] { devices->startVideoCapturer(a), devices->startVideoCapturer(b); },
         VQX3Devices::CapturerStarted, b},
        {"start A twice", [&] { devices->startVideoCapturer(a), devices->startVideoCapturer(a); },
         VQX3Devices::CapturerStarted, a},
        {"start A then stop", [&] { devices->startVideoCapturer(a), devices->stopVideoCapturer(); },
         VQX3Devices::CapturerStopped, nullptr},
        {"stop then start B",
         [&] {
             devices->startVideoCapturer(a);
             // The first start has to complete here. Then the stop leaves the capturer in
             // Stopping, and the start that follows arrives in that state.
             TestSupport::runUntil([&] { return devices->capturerState() == VQX3Devices::CapturerStarted; });
             devices->stopVideoCapturer();
             devices->startVideoCapturer(b);
         },
         VQX3Devices::CapturerStarted, b},
    };
    for (const auto& c : cases) {
        c.act();
        // The three conditions are awaited together. In "start A then B" the state may be Started
        // while A is open and B still waits, so the state alone would end the wait too soon.
        EXPECT_TRUE(TestSupport::runUntil([&] {
            return devices->capturerState() == c.state &&
                   devices->capturerRequestState() == VQX3Devices::CapturerRequestNone &&
                   devices->openedDevice() == c.opened;
        })) << c.name;
        EXPECT_EQ(devices->videoCapturer()->openDevice(), c.opened) << c.name;
        // Brings the capturer back to Stopped, so the next case does not begin with a camera left
        // open by this one.
        devices->stopVideoCapturer();
        TestSupport::runUntil([&] { return devices->capturerState() == VQX3Devices::CapturerStopped; });
    }
}

TEST_F(DeviceModelTest, ACameraTheSystemRefusesRevokesVideoPermissionUntilItOpens) {
    using Handler = VQX3MediaCaptureAuthorizationHandler;
    QStringList alerts;
    // Adds title and message as two entries, so a size of 2 further down means one alert.
    VQX3AlertService::setShared(std::make_shared<RecordedAlerts>(
        [&](const QString& title, const QString& message) { alerts << title << message; }));
    EXPECT_TRUE(Handler::isVideoAuthorized());
    const auto camera = devices->selectedCameraDevice();
    // This error code stands apart from the 3 used for a camera that cannot be opened: it
    // withdraws video permission and leads to a different alert.
    sim().setCameraOpenError(camera->uniqueID(), KXVideoCapturerOSX::NotAuthorized);
    devices->startVideoCapturer(camera);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !alerts.isEmpty(); }));
    // Waiting for the alert is enough; by the time it is shown, the capturer has already settled.
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStopped);
    EXPECT_FALSE(Handler::isVideoAuthorized());
    // The refusal concerns the camera, so the permission for the microphone stays as it was.
    EXPECT_TRUE(Handler::isAudioAuthorized());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.first(), QStringLiteral("Lorimel Video Calling"));
    EXPECT_TRUE(alerts.last().contains(QStringLiteral("privacy settings")));

    QList<bool> answers;
    Handler::requestPermissionForMediaTypeIfNeeded(Handler::Video, [&](bool granted) { answers << granted; });
    Handler::requestPermissionForMediaTypeIfNeeded(Handler::MediaType(7), [&](bool granted) { answers << granted; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return !answers.isEmpty(); }));
    // Gives a wrongly queued answer for the unknown type time to arrive before the answers are
    // compared.
    TestSupport::processEvents();
    EXPECT_EQ(answers, QList<bool>({false})) << "an unknown media type is never answered";

    // The microphone alert is its own; an unknown type shows none.
    alerts.clear();
    Handler::showErrorAlertForMediaType(Handler::Audio);
    Handler::showErrorAlertForMediaType(Handler::MediaType(5));
    // Two entries are one alert, the microphone's. The unknown type would have added two more.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.first(), QStringLiteral("Lorimel Calling is Disabled"));

    sim().setCameraOpenError(camera->uniqueID(), 0);
    devices->startVideoCapturer(camera);
    ASSERT_TRUE(TestSupport::runUntil([&] { return devices->capturerState() == VQX3Devices::CapturerStarted; }));
    // Permission comes back through a successful opening; nothing else in this test grants it
    // again.
    EXPECT_TRUE(Handler::isVideoAuthorized());
}

TEST_F(DeviceModelTest, SleepDetachesAndWakeHandsTheDevicesToTheSDKAgain) {
    screen->deliver(ScreenStateEvent::ScreensSlept);
    EXPECT_FALSE(devices->hasMediaInterfaces());
    // Clears the speaker on the SDK's side, so the one found after the wake must have been handed
    // over by the wake itself.
    audio()->setUserRequestedSpeaker(nullptr);
    screen->deliver(ScreenStateEvent::ScreensWoke);
    ASSERT_TRUE(devices->hasMediaInterfaces());
    // Checked first because the next line dereferences the pointer.
    ASSERT_TRUE(audio()->userRequestedSpeaker());
    EXPECT_EQ(audio()->userRequestedSpeaker()->guid(), QStringLiteral("simulated-speaker-builtin"));
    // Detached because the SDK client shut down (a sign-out), before the sleep or
    // during it: no SDK client is there, so a wake does not attach, nor does a call
    // start.
    devices->clearMediaInterfaces();
    screen->deliver(ScreenStateEvent::ScreensSlept);
    screen->deliver(ScreenStateEvent::ScreensWoke);
    EXPECT_FALSE(devices->hasMediaInterfaces());
    // Starting the audio devices for a call must not attach as a side effect, as the model was
    // detached on purpose.
    devices->startAudioDevices();
    EXPECT_FALSE(devices->hasMediaInterfaces());
    // The reverse order: the sleep detaches first, which by itself would lead to an attach at the
    // wake. The explicit detach that follows must cancel this, although nothing is attached at
    // that moment.
    devices->setupMediaInterfaces();
    screen->deliver(ScreenStateEvent::ScreensSlept);
    devices->clearMediaInterfaces();
    screen->deliver(ScreenStateEvent::ScreensWoke);
    EXPECT_FALSE(devices->hasMediaInterfaces()) << "signed out while asleep";
}

TEST_F(DeviceModelTest, ACallSendingVideoFollowsTheChosenCamera) {
    sim().plugIn(Kind::Camera, SimDevice{QStringLiteral("USB Cam"), QStringLiteral("usb-cam"), 0, false});
    // Without a call sending video, a choice only selects.
    devices->changeCameraDeviceWithUID(QStringLiteral("usb-cam"));
    // Gives a capturer started by mistake the chance to show before the state is checked.
    TestSupport::processEvents();
    EXPECT_EQ(devices->capturerState(), VQX3Devices::CapturerStopped);

    sendsVideo = true;
    // Opens the camera selected beforehand, so the earlier choice takes effect now that video is
    // sent.
    devices->connectVideoCapturerWithVideoChannel(1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return devices->capturerState() == VQX3Devices::CapturerStarted; }));
    EXPECT_EQ(devices->openedDevice()->uniqueID(), QStringLiteral("usb-cam"));
    devices->changeCameraDeviceWithUID(QStringLiteral("simulated-camera-1"));
    // The capturer is already Started with the USB camera, so the state alone would prove nothing.
    // The identifier is included to wait until the switch has gone through.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return devices->capturerState() == VQX3Devices::CapturerStarted &&
               devices->openedDevice()->uniqueID() == QStringLiteral("simulated-camera-1");
    }));
}

TEST(CameraEqualityTest, ACameraIsTheSameObjectOrOneWithTheSameNameAndIdentifier) {
    const auto studio = std::make_shared<KXVideoCaptureDevice>(QStringLiteral("Studio Cam"), QStringLiteral("cam-a"));
    struct Case {
        const char* name;
        std::shared_ptr<KXVideoCaptureDevice> other;
        bool equal;
    };
    // Name and identifier must both match, as the two rows that differ in one of them show. The
    // second row is a separate object with equal values, so equality goes beyond comparing
    // pointers, and a null camera equals no camera that exists.
    const Case cases[] = {
        {"the same object", studio, true},
        {"the same name and identifier",
         std::make_shared<KXVideoCaptureDevice>(QStringLiteral("Studio Cam"), QStringLiteral("cam-a")), true},
        {"the same name, another identifier",
         std::make_shared<KXVideoCaptureDevice>(QStringLiteral("Studio Cam"), QStringLiteral("cam-b")), false},
        {"another name, the same identifier",
         std::make_shared<KXVideoCaptureDevice>(QStringLiteral("Desk Cam"), QStringLiteral("cam-a")), false},
        {"nothing", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VQX3Compare::isEqual(studio, c.other), c.equal);
    }
}
