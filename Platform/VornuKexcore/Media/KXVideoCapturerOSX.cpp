#include "KXVideoCapturerOSX.h"

#include "KXDeviceList.h"
#include "KXSyntheticVideo.h"
#include "KXVideoCaptureDevice.h"
#include "KXVideoCaptureFormat.h"
#include "KXVideoCapturerDelegate.h"
#include "KXVideoSink.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QVideoFrame>

using Kind = KXMediaDeviceCatalog::Kind;

KXVideoCapturerOSX::KXVideoCapturerOSX() {
    m_catalog = std::make_unique<KXMediaDeviceCatalog>([this](Kind kind) {
        if (kind == Kind::Camera) {
            refresh();
        }
    });
    refresh();
}

KXVideoCapturerOSX::~KXVideoCapturerOSX() { stopFrames(); }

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
    if (!error) {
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
    m_open.reset();
    if (completion) {
        dispatchMain(std::move(completion));
    }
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
    const QVideoFrame frame = KXSyntheticVideo::frame(m_open->localizedName(), m_frameNumber++, size);
    if (auto sink = m_sink.lock()) {
        sink->handleVideoFrame(frame);
    }
    if (auto sink = m_localSink.lock()) {
        sink->handleVideoFrame(frame);
    }
}
