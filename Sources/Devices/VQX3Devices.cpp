#include "VQX3Devices.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Media/KXAudioInterface.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCapturerOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Platform/VornuKexcore/User/KXClient.h"
#include "Sources/Core/Container/VQX3Container.h"

namespace {

template <class Devices>
QStringList namesOf(const Devices& devices) {
    QStringList names;
    for (const auto& device : devices) {
        names << device->name();
    }
    return names;
}

} // namespace

VQX3Devices::VQX3Devices() = default;

VQX3Devices::~VQX3Devices() = default;

void VQX3Devices::setupMediaInterfaces() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("setupMediaInterfaces"));
    // The client is made here when it does not exist yet.
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto sdk = client ? client->sdkClient() : nullptr;
    auto services = sdk ? sdk->mediaServices() : KXMediaServicesInstance::sharedInstance();
    m_audioInterface = services ? services->audioInterface() : nullptr;
    m_videoInterface = services ? services->videoInterface() : nullptr;
    if (!m_capturer) {
        m_capturer = std::make_shared<KXVideoCapturerOSX>();
    }
}

void VQX3Devices::clearMediaInterfaces() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("clearMediaInterfaces"));
    m_audioInterface.reset();
}

QStringList VQX3Devices::inputDeviceNames() const {
    return m_audioInterface ? namesOf(m_audioInterface->availableRecordDevices()) : QStringList();
}

QStringList VQX3Devices::outputDeviceNames() const {
    return m_audioInterface ? namesOf(m_audioInterface->availablePlayDevices()) : QStringList();
}

QStringList VQX3Devices::ringingDeviceNames() const { return outputDeviceNames(); }

QStringList VQX3Devices::cameraDeviceNames() const {
    QStringList names;
    if (m_capturer) {
        for (const auto& camera : m_capturer->availableDevices()) {
            names << camera->localizedName();
        }
    }
    return names;
}

std::shared_ptr<KXSpeakerDevice> VQX3Devices::selectedSpeakerDevice() const {
    return m_audioInterface ? m_audioInterface->userRequestedSpeaker() : nullptr;
}

void VQX3Devices::startAudioDevices() {
    if (!m_audioInterface) {
        setupMediaInterfaces();
    }
}

void VQX3Devices::connectVideoCapturerWithVideoChannel(qint32 channelId) {
    if (!m_capturer || !m_videoInterface) {
        setupMediaInterfaces();
    }
    if (!m_capturer) {
        return;
    }
    m_capturer->setVideoSink(m_videoInterface ? m_videoInterface->getLocalVideoSink(channelId) : nullptr);
    if (m_capturer->openDevice()) {
        return;
    }
    const auto cameras = m_capturer->availableDevices();
    if (cameras.isEmpty()) {
        VQX3Log::warn("[%@] No camera to send video on channel %d", ClassName, channelId);
        return;
    }
    m_capturer->openVideoCaptureDevice(cameras.first(), nullptr, [](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error("[%@] The camera could not be opened: %@", ClassName, error->localizedDescription());
        }
    });
}

void VQX3Devices::stopVideoCapturer() {
    if (!m_capturer || !m_capturer->openDevice()) {
        return;
    }
    m_capturer->setVideoSink(std::weak_ptr<KXVideoSink>());
    m_capturer->closeVideoCaptureDeviceWithCompletion({});
}

bool VQX3Devices::isVideoCapturerRunning() const { return m_capturer && m_capturer->openDevice(); }
