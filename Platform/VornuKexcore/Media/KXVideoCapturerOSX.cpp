#include "KXVideoCapturerOSX.h"

#include "KXDeviceList.h"
#include "KXQtVideoFrames.h"
#include "KXSyntheticVideo.h"
#include "KXVideoCaptureDevice.h"
#include "KXVideoCaptureFormat.h"
#include "KXVideoCapturerDelegate.h"
#include "KXVideoSink.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

using Kind = KXMediaDeviceCatalog::Kind;

KXVideoCapturerOSX::KXVideoCapturerOSX() {
    m_catalog = std::make_unique<KXMediaDeviceCatalog>([this](Kind kind) {
        if (kind == Kind::Camera) {
            refresh();
        }
    });
    refresh();
}

KXVideoCapturerOSX::~KXVideoCapturerOSX() {
    stopFrames();
    stopCamera();
}

void KXVideoCapturerOSX::refresh() {
    const Cameras old = m_cameras;
    const bool changed =
        KXDeviceList::rebuild(m_cameras, m_catalog->entries(Kind::Camera), [](const KXMediaDeviceCatalog::Entry& e) {
            return std::make_shared<KXVideoCaptureDevice>(e.name, e.id, e.simulated);
        });
    if (!changed) {
        return;
    }
    KXDeviceList::tell(m_observers, m_cameras, old);
    if (m_open && !std::any_of(m_cameras.cbegin(), m_cameras.cend(),
                               [this](const auto& camera) { return camera->isEqual(m_open); })) {
        // The open camera was unplugged.
        stopFrames();
        m_open.reset();
        if (auto delegate = m_delegate.lock()) {
            delegate->videoCapturerRuntimeError(Error(KXVideoCaptureErrorDomain, CameraNotAvailable));
        }
    }
}

KXKeyValueObservation KXVideoCapturerOSX::observeAvailableDevices(CamerasObserver observer) {
    auto shared = std::make_shared<CamerasObserver>(std::move(observer));
    m_observers.push_back(shared);
    return shared;
}

void KXVideoCapturerOSX::openVideoCaptureDevice(const std::shared_ptr<KXVideoCaptureDevice>& device,
                                                const std::shared_ptr<KXVideoCaptureFormat>& format,
                                                std::function<void(const std::optional<Error>&)> completion) {
    std::optional<Error> error;
    const bool listed = device && std::any_of(m_cameras.cbegin(), m_cameras.cend(),
                                              [&](const auto& camera) { return camera->isEqual(device); });
    if (!listed) {
        error = Error(KXVideoCaptureErrorDomain, DeviceNotFound);
    } else if (const int injected = device->isSimulated()
                                        ? SimulatedMediaDevices::sharedInstance().cameraOpenError(device->uniqueID())
                                        : 0) {
        error = Error(KXVideoCaptureErrorDomain, injected);
    } else if (format && (format->maxWidth() <= 0 || format->maxHeight() <= 0 || format->maxRate() <= 0 ||
                          format->minRate() > format->maxRate())) {
        error = Error(KXVideoCaptureErrorDomain, FormatNotFound);
    }
    if (!error && !device->isSimulated()) {
        openCamera(device, format ? format : std::make_shared<KXVideoCaptureFormat>(), std::move(completion));
        return;
    }
    if (!error) {
        stopCamera();
        m_open = device;
        m_format = format ? format : std::make_shared<KXVideoCaptureFormat>();
        if (!m_timer) {
            std::weak_ptr<KXVideoCapturerOSX> weak = weak_from_this();
            m_timer = Clock::current().schedule(1.0 / std::max(1.0, m_format->maxRate()), true, [weak] {
                if (auto self = weak.lock()) {
                    self->deliverFrame();
                }
            });
        }
    }
    if (completion) {
        dispatchMain([completion, error] { completion(error); });
    }
}

void KXVideoCapturerOSX::closeVideoCaptureDeviceWithCompletion(std::function<void()> completion) {
    stopFrames();
    stopCamera();
    m_open.reset();
    if (completion) {
        dispatchMain(std::move(completion));
    }
}

void KXVideoCapturerOSX::openCamera(const std::shared_ptr<KXVideoCaptureDevice>& device,
                                    const std::shared_ptr<KXVideoCaptureFormat>& format,
                                    std::function<void(const std::optional<Error>&)> completion) {
    QCameraDevice chosen;
    for (const auto& camera : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(camera.id()) == device->uniqueID()) {
            chosen = camera;
        }
    }
    auto answer = [completion](const std::optional<Error>& error) {
        if (completion) {
            dispatchMain([completion, error] { completion(error); });
        }
    };
    if (chosen.isNull()) {
        answer(Error(KXVideoCaptureErrorDomain, DeviceNotFound));
        return;
    }
    // The largest size within the format's bounds that reaches its lowest rate.
    QCameraFormat best;
    for (const auto& candidate : chosen.videoFormats()) {
        const QSize size = candidate.resolution();
        if (size.width() > format->maxWidth() || size.height() > format->maxHeight() ||
            candidate.maxFrameRate() < format->minRate()) {
            continue;
        }
        if (best.isNull() || size.width() * size.height() > best.resolution().width() * best.resolution().height()) {
            best = candidate;
        }
    }
    if (best.isNull() && !chosen.videoFormats().isEmpty()) {
        answer(Error(KXVideoCaptureErrorDomain, FormatNotFound));
        return;
    }
    stopFrames();
    stopCamera();
    m_camera = std::make_unique<QCamera>(chosen);
    if (!best.isNull()) {
        m_camera->setCameraFormat(best);
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_qtSink = std::make_unique<QVideoSink>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_qtSink.get());
    m_format = format;
    auto pending = std::make_shared<std::function<void(const std::optional<Error>&)>>(answer);
    std::weak_ptr<KXVideoCapturerOSX> weak = weak_from_this();
    QObject::connect(m_qtSink.get(), &QVideoSink::videoFrameChanged, m_qtSink.get(),
                     [weak](const QVideoFrame& picture) {
                         if (auto self = weak.lock()) {
                             const KXVideoFrame frame = KXQtVideoFrames::frameOf(picture);
                             if (auto sink = self->m_sink.lock()) {
                                 sink->handleVideoFrame(frame);
                             }
                             if (auto sink = self->m_localSink.lock()) {
                                 sink->handleVideoFrame(frame);
                             }
                         }
                     });
    QObject::connect(m_camera.get(), &QCamera::activeChanged, m_camera.get(), [weak, device, pending](bool active) {
        auto self = weak.lock();
        if (self && active && *pending) {
            self->m_open = device;
            std::exchange(*pending, nullptr)(std::nullopt);
        }
    });
    QObject::connect(m_camera.get(), &QCamera::errorOccurred, m_camera.get(),
                     [weak, pending](QCamera::Error, const QString& text) {
                         auto self = weak.lock();
                         if (!self) {
                             return;
                         }
                         // Access refused by the system reads as such; anything else as busy or gone.
                         const bool refused = text.contains(QLatin1String("permission"), Qt::CaseInsensitive) ||
                                              text.contains(QLatin1String("denied"), Qt::CaseInsensitive);
                         const Error error(KXVideoCaptureErrorDomain, refused ? NotAuthorized : CameraNotAvailable);
                         self->m_open.reset();
                         if (*pending) {
                             std::exchange(*pending, nullptr)(error);
                         } else if (auto delegate = self->m_delegate.lock()) {
                             delegate->videoCapturerRuntimeError(error);
                         }
                         dispatchMain([weak] {
                             if (auto owner = weak.lock()) {
                                 owner->stopCamera();
                             }
                         });
                     });
    m_camera->start();
}

void KXVideoCapturerOSX::stopCamera() {
    if (m_camera) {
        m_camera->stop();
    }
    m_session.reset();
    m_qtSink.reset();
    m_camera.reset();
}

void KXVideoCapturerOSX::stopFrames() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
}

void KXVideoCapturerOSX::deliverFrame() {
    if (!m_open) {
        stopFrames();
        return;
    }
    const QSize size(std::min(m_format->maxWidth(), 640), std::min(m_format->maxHeight(), 360));
    const KXVideoFrame frame = KXSyntheticVideo::frame(m_open->localizedName(), m_frameNumber++, size);
    if (auto sink = m_sink.lock()) {
        sink->handleVideoFrame(frame);
    }
    if (auto sink = m_localSink.lock()) {
        sink->handleVideoFrame(frame);
    }
}
