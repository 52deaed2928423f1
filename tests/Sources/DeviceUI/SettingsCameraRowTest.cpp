/*
 * Runs the camera row and the video-calling switch row for a registered user, with calls, the
 * popover and the row's preview competing for one video capturer. SetUp puts devices and client in
 * the default container, registers the user, and joins them in a session whose call manager places
 * the calls. showCameraRow ties the row to the updater and starts its preview. The tests then plug
 * cameras, post notifications or place calls, using runUntil for results that arrive through the
 * event loop. Process-wide state, such as the simulated cameras and the default container, is put
 * back in TearDown.
 */
#include "fixtures/CallEngine/GivenCallsSession.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/Simulation/Telephony/SimulatedRemotePartyScript.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCapturerOSX.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/DeviceUI/VQX3CellWithCheckBox.h"
#include "Sources/DeviceUI/VQX3CellWithVideoDevice.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsViewController.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/DeviceUI/VQX3VideoPreviewView.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "support/TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The settings page's camera row and video-calling row over the simulated cameras, for
// a user signed in on the simulated call server.
class SettingsCameraRowTest : public ::testing::Test {
protected:
    inline static const QString Alice = QStringLiteral("alice@lorimel.test");
    inline static const QString BuiltIn = QStringLiteral("Simulated Camera");
    inline static const QString Usb = QStringLiteral("USB Camera");

    // Reads devices and client from the fixture when definitions() runs, so both must be assigned
    // before the container is built; otherwise the factories would capture null pointers.
    class Graph : public VQX3Assembly {
    public:
        explicit Graph(SettingsCameraRowTest& test) : m_test(test) {}
        QString assemblyName() const override { return QStringLiteral("SettingsCameraRowGraph"); }
        QList<VQX3Definition> definitions() const override {
            auto devices = m_test.devices;
            auto client = m_test.client;
            return {
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton,
                                                       [devices](VQX3Resolution&) { return devices; }),
                VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQXLClient>(QStringLiteral("client"), VQX3Scope::LazySingleton,
                                                      [client](VQX3Resolution&) { return client; })};
        }

    private:
        SettingsCameraRowTest& m_test;
    };

    void SetUp() override {
        qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
        // The camera set is shared by the process, so each test first drops cameras that an
        // earlier one may have left plugged.
        unplugExtraCameras();
        ScreenStateSource::setCurrent(screen);
        devices = std::make_shared<VQX3Devices>();
        client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        VQX3Container::containerWithAssemblies({std::make_shared<Graph>(*this)})->makeDefault();
        devices->setupMediaInterfaces();
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
        SimulatedRemotePartyScript answers;
        answers.alertDelay = 0.1;
        answers.answerDelay = 0.2;
        // The remote party alerts and then answers by itself, so a test that calls 5000 just has
        // to wait for Established.
        server->addRemoteParty(QStringLiteral("5000"), answers);
        KXUserConfiguration configuration;
        configuration.address = Alice;
        configuration.password = QStringLiteral("alice-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        // The user's session over this graph's devices and client, whose call sessions
        // are the test's.
        userSession = std::make_shared<TestSupport::GivenCallsSession>(nullptr);
        userSession->deviceManager = devices;
        userSession->libraryClient = client;
        userSession->configuration = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
        // The manager takes the session in its constructor and the session then gets the manager
        // in calls, so the session must exist first, with its devices, client and configuration
        // already filled in.
        manager = std::make_shared<VQX3CallSessionManager>(userSession, VQX3AudioHelper::sharedInstance());
        userSession->calls = manager;
        // The manager gets the user before start(), so it is attached by the time registration
        // happens.
        manager->setUser(user);
        user->start();
        // A failure here leaves SetUp early. GoogleTest then skips the test body but still runs
        // TearDown, which has to cope with an updater and a page that were never created.
        ASSERT_TRUE(TestSupport::runUntil([this] { return user->isRegistered(); }));

        updater = VQX3ConfigurationDevicesUpdater::create(userSession);
        page = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(page.get());
        cameraRow = new VQX3CellWithVideoDevice(page.get());
        videoRow = new VQX3CellWithCheckBox(page.get());
        videoRow->setMenuLabel(QStringLiteral("Enable Video"));
        layout->addWidget(cameraRow);
        layout->addWidget(videoRow);
        page->show();
    }
    void TearDown() override {
        // The updater is released before the page, because the page owns the rows the updater
        // works on.
        updater.reset();
        page.reset();
        manager.reset();
        if (user) {
            user->stop();
        }
        // Lets events queued by stop() run while the user and the server still exist.
        TestSupport::processEvents();
        user.reset();
        server.reset();
        VQX3Container::resetDefaultContainer();
        devices.reset();
        unplugExtraCameras();
        qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    }
    static void unplugExtraCameras() {
        auto& sim = SimulatedMediaDevices::sharedInstance();
        for (const auto& device : sim.devices(SimulatedMediaDevices::Kind::Camera)) {
            // The camera to keep is recognised by name, the others are unplugged by id, so the
            // built-in one stays whatever its id is.
            if (device.name != BuiltIn) {
                sim.unplug(SimulatedMediaDevices::Kind::Camera, device.uniqueId);
            }
        }
    }
    // What the settings data source does when it shows the camera row.
    void showCameraRow() {
        auto item = std::make_shared<VQX3XSDConfigurationItem>();
        // Holds the item beyond this function, so it lives as long as the fixture whatever kind of
        // reference the updater keeps.
        cameraItem = item;
        updater->updateVideoDeviceCell(cameraRow, item);
        updater->setCameraCellView(cameraRow);
        updater->setCameraConfigurationItem(item);
        cameraRow->setEnabled(true);
        // Comes last because it reads the camera name from the drop-down, which
        // updateVideoDeviceCell has to fill first.
        updater->startPreviewRenderingFromCameraWithName(cameraRow->customComboBox()->currentText());
    }
    QStringList cameraNames() const { return cameraRow->customComboBox()->deviceNames(); }
    bool previewRuns() {
        // Waits for the count to grow instead of testing for more than zero: frames from an
        // earlier preview stay counted, so with 12 received before, it takes a 13th to prove that
        // the preview runs now. Returns false when the wait times out.
        const quint64 before = cameraRow->videoPreview()->framesReceived();
        return TestSupport::runUntil([&] { return cameraRow->videoPreview()->framesReceived() > before; });
    }
    // True when the cover is up and no preview is active. Its negation therefore does not prove a
    // running picture, which is why the tests also call previewRuns(). isVisibleTo asks about the
    // cover within the row, whether or not the page is on screen.
    bool coverShown() const { return cameraRow->coverView()->isVisibleTo(cameraRow) && !cameraRow->hasActivePreview(); }

    std::shared_ptr<ScreenStateSource> screen = std::make_shared<ScreenStateSource>();
    std::shared_ptr<VQX3Devices> devices;
    std::shared_ptr<VQXLClient> client;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<TestSupport::GivenCallsSession> userSession;
    std::shared_ptr<VQX3CallSessionManager> manager;
    std::shared_ptr<VQX3ConfigurationDevicesUpdater> updater;
    std::shared_ptr<VQX3XSDConfigurationItem> cameraItem;
    std::unique_ptr<QWidget> page;
    // Both rows belong to the page, so these pointers dangle once TearDown has reset it.
    VQX3CellWithVideoDevice* cameraRow = nullptr;
    VQX3CellWithCheckBox* videoRow = nullptr;
};

TEST_F(SettingsCameraRowTest, ACameraChoiceIsPreviewedAndWaitsForDone) {
    showCameraRow();
    EXPECT_EQ(cameraRow->customComboBox()->currentText(), BuiltIn);
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(cameraRow->customComboBox());
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Camera"));
    EXPECT_EQ(spoken->text(QAccessible::Value), BuiltIn);
    ASSERT_TRUE(previewRuns());
    EXPECT_FALSE(coverShown());
    // The picture fades in once the frames' size is known.
    EXPECT_TRUE(TestSupport::runUntil([&] { return cameraRow->videoPreview()->previewAlpha() >= 1.0; }));

    // A camera plugged while the page is open joins the list; the shown camera stays.
    SimulatedMediaDevices::sharedInstance().plugIn(SimulatedMediaDevices::Kind::Camera,
                                                   {Usb, QStringLiteral("usb-camera"), 3, false});
    // The plug reaches the drop-down through the event loop, hence the wait.
    ASSERT_TRUE(TestSupport::runUntil([&] { return cameraNames().contains(Usb); }));
    EXPECT_EQ(cameraRow->customComboBox()->currentText(), BuiltIn);

    // Stands in for the user's pick. It stores a temporary choice and switches the preview, while
    // the selected camera stays as it was until Done.
    updater->didSelectCameraDevice(Usb);
    EXPECT_EQ(devices->tempSettings().tempCameraDevice(), Usb);
    ASSERT_TRUE(TestSupport::runUntil([&] {
        // The capturer may have no open device while it switches cameras, so null counts as not
        // ready yet.
        auto camera = devices->videoCapturer()->openDevice();
        return camera && camera->localizedName() == Usb;
    })) << "the page previews its choice";
    EXPECT_EQ(devices->selectedCameraDevice()->localizedName(), BuiltIn) << "not before Done";
    // A list change keeps the unsaved choice shown.
    NotificationCenter::defaultCenter().post(VQX3CameraDeviceListChanged);
    // didSelectCameraDevice is the row's report of a pick, so the drop-down is set to the same
    // camera here. The next list change then has an unsaved choice to keep.
    cameraRow->customComboBox()->showDevice(Usb);
    NotificationCenter::defaultCenter().post(VQX3CameraDeviceListChanged);
    EXPECT_EQ(cameraRow->customComboBox()->currentText(), Usb);
    // A selection made elsewhere moves the drop-down; an object that is no name does not.
    NotificationCenter::defaultCenter().post(VQX3DevicesDidChangeCameraNotification, BuiltIn);
    EXPECT_EQ(cameraRow->customComboBox()->currentText(), BuiltIn);
    // A QVariant holding 7 can be converted to the text "7", which names no camera, so the row
    // must not act on it.
    NotificationCenter::defaultCenter().post(VQX3DevicesDidChangeCameraNotification, 7);
    EXPECT_EQ(cameraRow->customComboBox()->currentText(), BuiltIn);
    page->resize(300, 230);
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("lorimel-grabs")));
    page->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/settings-camera-row.png")));

    // The notification moved the drop-down to the built-in camera but left the temporary choice at
    // "USB Camera", as nothing else was picked. Done goes by the temporary choice, so the USB
    // camera becomes the selected one and the choice is cleared.
    VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(*userSession);
    EXPECT_EQ(devices->selectedCameraDevice()->localizedName(), Usb);
    EXPECT_TRUE(devices->tempSettings().tempCameraDevice().isEmpty());

    // Leaving the page ends its preview.
    ASSERT_TRUE(TestSupport::runUntil([&] { return devices->isVideoCapturerRunning(); }));
    // The capturer was seen running just before, so the stop awaited next is a real change and not
    // a gap left by switching cameras.
    updater->clearDevicesToUpdate();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !devices->isVideoCapturerRunning(); }));
}

TEST_F(SettingsCameraRowTest, CallsAndThePopoverPreviewTakeTheCameraFromTheRow) {
    // Plugged in advance so that the choice made during the call names a camera that exists; its
    // refusal is then due to the call.
    SimulatedMediaDevices::sharedInstance().plugIn(SimulatedMediaDevices::Kind::Camera,
                                                   {Usb, QStringLiteral("usb-camera"), 3, false});
    showCameraRow();
    ASSERT_TRUE(previewRuns());

    // The popover's own preview covers the row; when it ends the row previews again.
    NotificationCenter::defaultCenter().post(VQX3DeviceSettingsPopUpDidStartLocalPreviewNotification);
    EXPECT_TRUE(coverShown());
    EXPECT_EQ(cameraRow->videoPreview()->previewAlpha(), 0.0) << "the next preview fades in again";
    EXPECT_EQ(cameraRow->coverView()->messageTextField()->text(), QStringLiteral("Camera preview is not available"));
    NotificationCenter::defaultCenter().post(VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification);
    // The cover goes as soon as the notification is posted, but frames need the event loop, so the
    // preview is checked by waiting.
    EXPECT_FALSE(coverShown());
    ASSERT_TRUE(previewRuns());

    // During a call camera settings cannot change: the row is disabled and covered.
    auto session = manager->startCallWithNumber(QStringLiteral("5000"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    // The row may react to the call in a queued event, so one more round runs before it is
    // checked.
    TestSupport::processEvents();
    // This call was started without video, so a plain audio call is enough to lock the row.
    EXPECT_FALSE(cameraRow->customComboBox()->isEnabled());
    EXPECT_TRUE(coverShown());
    page->resize(300, 230);
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("lorimel-grabs")));
    page->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-grabs/settings-camera-row-in-call.png")));
    // A popover closed during the call leaves the cover in place.
    NotificationCenter::defaultCenter().post(VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification);
    EXPECT_TRUE(coverShown());
    // A camera chosen during the call is not applied by Done.
    updater->didSelectCameraDevice(Usb);
    VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(*userSession);
    EXPECT_EQ(devices->selectedCameraDevice()->localizedName(), BuiltIn);

    session->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return cameraRow->customComboBox()->isEnabled(); }));
    // Read right after the drop-down is enabled again, with no further wait: the cover must be
    // lifted in the same step.
    EXPECT_FALSE(coverShown());
    EXPECT_TRUE(previewRuns()) << "the preview restarts from the shown camera";
}

TEST_F(SettingsCameraRowTest, TheVideoCallingRowFollowsEachNewConfiguration) {
    const QString enableVideo = QStringLiteral("videoConfiguration.enableVideo");
    auto current = std::make_shared<VQXLXSDConfigurationData>();
    // The client's own configuration says false and the posted one below says true, so the switch
    // shows which of the two was used.
    current->setValueForKeyPath(enableVideo, false);
    client->configurationManager()->setConfigurationData(current);
    auto item = std::make_shared<VQX3XSDConfigurationItem>();
    // The row's item wraps this library value. A new configuration must reach both the switch and
    // the value, so the test checks the pair.
    auto library = std::make_shared<VQXLXSDConfigItemBool>(false);
    item->setVqxlConfig(library);
    updater->setVideoEnabledCellView(videoRow);
    updater->setVideoEnabledConfigurationItem(item);
    // The switch rows stay when the device rows are dropped.
    updater->clearDevicesToUpdate();

    auto received = std::make_shared<VQXLXSDConfigurationData>();
    received->setValueForKeyPath(enableVideo, true);
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientReceivedNewConfiguration"),
                                             QVariant::fromValue(received));
    // Read straight after the post, so the observer has to update the row synchronously.
    EXPECT_TRUE(videoRow->switchCheckBox()->checked());
    EXPECT_TRUE(library->value().toBool());

    // Another kind of object is ignored.
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientReceivedNewConfiguration"),
                                             QStringLiteral("not a configuration"));
    EXPECT_TRUE(videoRow->switchCheckBox()->checked());

    // Posted without its data, the client's own configuration counts.
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientReceivedNewConfiguration"));
    // The switch was on from the earlier post. It can go off here just by reading the client's own
    // configuration, where the value is false.
    EXPECT_FALSE(videoRow->switchCheckBox()->checked());
    EXPECT_FALSE(library->value().toBool());
}

TEST_F(SettingsCameraRowTest, APopoverOpenedDuringAVideoCallLeavesTheCameraToTheCall) {
    auto session = manager->startVideoCallWithNumber(QStringLiteral("5000"), std::nullopt, nullptr,
                                                     userSession->videoFeatureManager().preferredVideoType());
    ASSERT_TRUE(session);
    // All three conditions matter: an established call may not be sending video yet, and until the
    // capturer runs the popover would not meet a camera in use.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return session->callState() == KXCallState::Established && session->media().callHasOutgoingVideo() &&
               devices->isVideoCapturerRunning();
    }));
    // The precondition of the whole test: if a settings preview were allowed now, the popover
    // could rightly take the camera.
    ASSERT_FALSE(userSession->videoFeatureManager().allowsSettingsCameraPreview());
    int started = 0;
    int ended = 0;
    auto& center = NotificationCenter::defaultCenter();
    // The observers capture the counters by reference, so the counters are declared first and
    // outlive both tokens.
    auto startToken = center.addObserver(VQX3DeviceSettingsPopUpDidStartLocalPreviewNotification,
                                         [&](const Notification&) { ++started; });
    auto endToken = center.addObserver(VQX3DeviceSettingsPopUpDidEndLocalPreviewNotification,
                                       [&](const Notification&) { ++ended; });

    auto window = std::make_unique<VQX3DeviceSettingsWindow>(userSession, VQX3AlertHandler::sharedInstance(),
                                                             VQXLApplicationMode::Full);
    window->showRelativeToRect(QRectF(0, 0, 40, 20), page.get());
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->isVisible(); }));
    // Gives a preview started by mistake the chance to run before the zero frame count is checked.
    TestSupport::processEvents();
    auto* popover = window->deviceSettingsViewController();
    EXPECT_TRUE(popover->coverView()->isVisible());
    EXPECT_EQ(popover->previewView()->framesReceived(), 0u) << "the call's camera is not shown here";
    window->closePopover();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    TestSupport::processEvents();
    EXPECT_EQ(started, 0);
    // Closing posts the end even though no start was posted, so an observer cannot rely on the two
    // coming in pairs. This is why a covered row has to check for a call before it uncovers
    // itself.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(devices->isVideoCapturerRunning()) << "the call keeps sending its camera";
    session->endCall();
    // The result is ignored on purpose: the wait lets the call wind down before TearDown, and is
    // bounded so that a slow ending does not fail the test.
    TestSupport::runUntil([&] { return session->callState() == KXCallState::Idle; }, 1000);
}
