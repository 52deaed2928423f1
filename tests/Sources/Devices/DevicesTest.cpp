#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceInteractionController.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The client library, as the application's object graph gives it.
class ClientAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("ClientAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQXLClient>(
            QStringLiteral("client"), VQX3Scope::LazySingleton,
            [](VQX3Resolution&) { return std::make_shared<VQXLClient>(VQX3DeviceData::sharedInstance()); })};
    }
};

} // namespace

TEST(DevicesTest, TheDeviceListsFollowTheMediaInterfaces) {
    VQX3Container::containerWithAssemblies({std::make_shared<ClientAssembly>()})->makeDefault();
    VQX3Devices devices;
    EXPECT_TRUE(devices.inputDeviceNames().isEmpty());
    EXPECT_TRUE(devices.cameraDeviceNames().isEmpty());
    EXPECT_FALSE(devices.selectedSpeakerDevice());

    devices.setupMediaInterfaces();
    ASSERT_TRUE(devices.hasMediaInterfaces());
    // The machine's devices, or the simulated set where it has none.
    EXPECT_FALSE(devices.inputDeviceNames().isEmpty());
    EXPECT_FALSE(devices.outputDeviceNames().isEmpty());
    EXPECT_FALSE(devices.cameraDeviceNames().isEmpty());
    EXPECT_EQ(devices.ringingDeviceNames(), devices.outputDeviceNames());

    // Detached before the SDK client shuts down: the audio lists are gone.
    devices.clearMediaInterfaces();
    EXPECT_FALSE(devices.hasMediaInterfaces());
    EXPECT_TRUE(devices.inputDeviceNames().isEmpty());
    EXPECT_TRUE(devices.outputDeviceNames().isEmpty());
}

TEST(DevicesTest, TheHeadsetSessionEndsOnceAtCleanUp) {
    VQX3EnhancedAudioDeviceInteractionController controller;
    EXPECT_TRUE(controller.isSessionOpen());
    controller.cleanUp();
    controller.cleanUp();
    EXPECT_FALSE(controller.isSessionOpen());
}

TEST(DevicesTest, CapturePermissionIsGrantedLaterOnTheMainQueue) {
    QList<bool> answers;
    VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
        VQX3MediaCaptureAuthorizationHandler::Audio, [&](bool granted) { answers << granted; });
    VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
        VQX3MediaCaptureAuthorizationHandler::Video);
    EXPECT_TRUE(answers.isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool>({true}));
}
