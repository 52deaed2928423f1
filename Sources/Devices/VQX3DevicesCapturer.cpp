#include "VQX3Devices.h"
#include "KXVideoCaptureDevice+VQX3Compare.h"
#include "VQX3MediaCaptureAuthorizationHandler.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureFormat.h"
#include "Platform/VornuKexcore/Media/KXVideoCapturerOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Sources/Core/VQX3AlertService.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool devicesCapturerOnMainThread() {
    const auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

const QString DevicesCapturerCaller = QStringLiteral("VQX3Devices capturer");

} // namespace

QString VQX3Devices::stringForCapturerState(CapturerState state) {
    switch (state) {
    case CapturerStopped:
        return QStringLiteral("VQX3CapturerStateStopped");
    case CapturerStopping:
        return QStringLiteral("VQX3CapturerStateStopping");
    case CapturerStarted:
        return QStringLiteral("VQX3CapturerStateStarted");
    case CapturerStarting:
        return QStringLiteral("VQX3CapturerStateStarting");
    default:
        return QStringLiteral("Unknown");
    }
}

QString VQX3Devices::stringForCapturerRequest(CapturerRequest request) {
    switch (request) {
    case CapturerRequestNone:
        return QStringLiteral("VQX3CapturerRequestNone");
    case CapturerRequestStart:
        return QStringLiteral("VQX3CapturerRequestStart");
    case CapturerRequestStop:
        return QStringLiteral("VQX3CapturerRequestStop");
    default:
        return QStringLiteral("Unknown");
    }
}

std::shared_ptr<KXVideoCaptureFormat> VQX3Devices::videoCaptureFormat() {
    if (!m_captureFormat) {
        m_captureFormat = std::make_shared<KXVideoCaptureFormat>();
        m_captureFormat->setMinRate(15.0);
        m_captureFormat->setMaxRate(30.0);
        m_captureFormat->setMaxWidth(1280);
        m_captureFormat->setMaxHeight(720);
    }
    return m_captureFormat;
}

void VQX3Devices::startVideoCapturer(const std::shared_ptr<KXVideoCaptureDevice>& camera) {
    if (!devicesCapturerOnMainThread()) {
        dispatchMain([this, alive = std::weak_ptr<int>(m_alive), camera] {
            if (alive.lock()) {
                startVideoCapturer(camera);
            }
        });
        return;
    }
    readMediaDevices();
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("startVideoCapturer"));
    if (m_capturerState == CapturerStopping || m_capturerState == CapturerStarting) {
        VQX3Log::warn("[%@] Video capturer is in wrong state for starting! (%@). { Called from: %@ }", ClassName,
                      stringForCapturerState(m_capturerState), DevicesCapturerCaller);
        m_capturerRequest = CapturerRequestStart;
        m_requestedDevice = camera;
        return;
    }
    if (!camera) {
        VQX3Log::warn("[%@] No capture device provided!. { Called from: %@ }", ClassName, DevicesCapturerCaller);
        return;
    }
    if (!m_capturer) {
        VQX3Log::warn("[%@] No video capturer. { Called from: %@ }", ClassName, DevicesCapturerCaller);
        return;
    }
    if (m_openedDevice && VQX3Compare::isEqual(m_openedDevice, camera) && m_capturerState == CapturerStarted) {
        VQX3Log::info("[%@] Video capturer device already opened. { Called from: %@ }", ClassName,
                      DevicesCapturerCaller);
        return;
    }
    m_capturerState = CapturerStarting;
    const auto format = videoCaptureFormat();
    VQX3Log::info("[%@] Opening video capturer [%@]. { Called from: %@ }", ClassName, camera->localizedName(),
                  DevicesCapturerCaller);
    VQX3Log::info("[%@] Capture format [%@] %.1lf-%.1lf fps %dx%d resolution. { Called from: %@ }", ClassName,
                  QStringLiteral("KXVideoCaptureFormat"), format->minRate(), format->maxRate(), format->maxWidth(),
                  format->maxHeight(), DevicesCapturerCaller);
    m_capturer->openVideoCaptureDevice(
        camera, format, [this, alive = std::weak_ptr<int>(m_alive), camera](const std::optional<Error>& error) {
            // The capturer answers on the main thread; a detach in between drops it.
            if (alive.lock()) {
                videoCapturerDidOpen(camera, error);
            }
        });
}

void VQX3Devices::videoCapturerDidOpen(const std::shared_ptr<KXVideoCaptureDevice>& camera,
                                       const std::optional<Error>& error) {
    if (error) {
        VQX3Log::error("[%@] Video capturer failed to open with error %@. { Called from: %@ }", ClassName,
                       error->localizedDescription(), DevicesCapturerCaller);
        m_capturerState = CapturerStopped;
        // Nothing is open after a failed open, whatever was open before.
        m_openedDevice.reset();
        if (error->code() == KXVideoCapturerOSX::NotAuthorized) {
            VQX3MediaCaptureAuthorizationHandler::setDeniedBySystem(VQX3MediaCaptureAuthorizationHandler::Video, true);
            VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(
                VQX3MediaCaptureAuthorizationHandler::Video);
        } else {
            videoCapturerRuntimeError(*error);
        }
    } else {
        VQX3MediaCaptureAuthorizationHandler::setDeniedBySystem(VQX3MediaCaptureAuthorizationHandler::Video, false);
        VQX3Log::info("[%@] Video capturer open successfuly. { Called from: %@ }", ClassName, DevicesCapturerCaller);
        m_capturerState = CapturerStarted;
        m_openedDevice = camera;
        NotificationCenter::defaultCenter().post(VQX3DevicesDidStartCameraNotification);
    }
    if (m_capturerRequest == CapturerRequestStart) {
        VQX3Log::info("[%@] Video capturer triggered start request. { Called from: %@ }", ClassName,
                      DevicesCapturerCaller);
        m_capturerRequest = CapturerRequestNone;
        const auto requested = std::exchange(m_requestedDevice, nullptr);
        if (!(requested && m_openedDevice && VQX3Compare::isEqual(requested, m_openedDevice))) {
            startVideoCapturer(requested);
        }
    } else if (m_capturerRequest == CapturerRequestStop) {
        VQX3Log::info("[%@] Video capturer triggered stop request. { Called from: %@ }", ClassName,
                      DevicesCapturerCaller);
        m_capturerRequest = CapturerRequestNone;
        stopVideoCapturer();
    }
}

void VQX3Devices::stopVideoCapturer() {
    if (!devicesCapturerOnMainThread()) {
        dispatchMain([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock()) {
                stopVideoCapturer();
            }
        });
        return;
    }
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("stopVideoCapturer"));
    if (m_capturerState == CapturerStarted && m_capturer) {
        m_capturerState = CapturerStopping;
        // A preview started later never feeds a call that no longer sends video.
        m_capturer->setVideoSink(std::weak_ptr<KXVideoSink>());
        m_capturer->closeVideoCaptureDeviceWithCompletion([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock()) {
                videoCapturerDidClose();
            }
        });
        return;
    }
    VQX3Log::warn("[%@] Video capturer is in wrong state for closing! (%@). { Called from: %@ }", ClassName,
                  stringForCapturerState(m_capturerState), DevicesCapturerCaller);
    if (m_capturerState == CapturerStarting) {
        m_capturerRequest = CapturerRequestStop;
    }
}

void VQX3Devices::videoCapturerDidClose() {
    VQX3Log::info("[%@] Video capturer stopped. { Called from: %@ }", ClassName, DevicesCapturerCaller);
    m_openedDevice.reset();
    m_capturerState = CapturerStopped;
    if (m_capturerRequest == CapturerRequestStart) {
        VQX3Log::info("[%@] Video capturer triggered start request. { Called from: %@ }", ClassName,
                      DevicesCapturerCaller);
        m_capturerRequest = CapturerRequestNone;
        startVideoCapturer(std::exchange(m_requestedDevice, nullptr));
    } else {
        m_capturerRequest = CapturerRequestNone;
    }
}

void VQX3Devices::connectVideoCapturerWithLocalSink(std::weak_ptr<KXVideoSink> sink) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("connectVideoCapturerWithLocalSink"));
    if (m_capturer) {
        m_capturer->setLocalVideoSink(std::move(sink));
    }
}

void VQX3Devices::connectVideoCapturerWithVideoChannel(qint32 channelId) {
    if (!m_capturer || !m_videoInterface) {
        setupMediaInterfaces();
    }
    if (!m_capturer) {
        return;
    }
    m_videoChannel = channelId;
    auto sink = m_videoInterface ? m_videoInterface->getLocalVideoSink(channelId) : nullptr;
    VQX3Log::info("[%@] Video sink: %@ for channel id: %d. { Called from: %@ }", ClassName,
                  sink ? QStringLiteral("present") : QStringLiteral("none"), channelId, DevicesCapturerCaller);
    m_capturer->setVideoSink(sink);
    updateSelectedCameraDevice(false);
    // The call engine connects a channel only for a call that sends video.
    if (m_selectedCamera) {
        startVideoCapturer(m_selectedCamera);
    } else {
        VQX3Log::warn("[%@] No camera to send video on channel %d", ClassName, channelId);
    }
}

void VQX3Devices::refreshVideoDevicesIfNeeded() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("refreshVideoDevicesIfNeeded"));
    if (calls().activeCallSendsVideo() && m_selectedCamera) {
        startVideoCapturer(m_selectedCamera);
    }
}

void VQX3Devices::videoCapturerRuntimeError(const Error& error) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("videoCapturerRuntimeError"));
    VQX3Log::error("[%@] Video capturer runtime error: %@. { Called from: %@ }", ClassName,
                   error.localizedDescription(), DevicesCapturerCaller);
    const QString genericTitle = VQX3LocalizedString("VQX3CapturerErrorTitle", "Capturer runtime error");
    QString title = genericTitle;
    QString message;
    switch (error.code()) {
    case 1:
        message = VQX3LocalizedString("VQX3CapturerRuntimeErrorDescription", "");
        break;
    case 2:
        message = VQX3LocalizedString("VQX3CapturerDeviceNotFoundDescription", "Camera device not found");
        break;
    case 3:
        title = VQX3LocalizedString("VQX3CapturerCameraNotAvailableTitle", "Camera not available");
        message =
            VQX3LocalizedString("VQX3CapturerCameraNotAvailableDescription",
                                "Please check that your camera is connected and not being used by another application");
        break;
    case 4:
        message = VQX3LocalizedString("VQX3CapturerFormatNotFoundDescription", "Camera format not found");
        break;
    case 5:
        message = VQX3LocalizedString("VQX3CapturerUnknownErrorDescription", "Unknown error");
        break;
    case 6:
        message = VQX3LocalizedString("VQX3CapturerUnsupportedInputDescription", "Unsupported input");
        break;
    case 7:
        message = VQX3LocalizedString("VQX3CapturerUnsupportedOutputDescription", "Unsupported output");
        break;
    default:
        return;
    }
    VQX3AlertService::shared().showAlertWithTitle(title, message);
}

bool VQX3Devices::isVideoCapturerRunning() const {
    return m_capturerState == CapturerStarted || m_capturerState == CapturerStarting;
}
