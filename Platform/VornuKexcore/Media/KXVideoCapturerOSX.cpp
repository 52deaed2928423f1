/*
 * Keeps the camera list in step with the device catalog and runs one open camera in one of two
 * ways. For a simulated camera a repeating timer draws a synthetic frame and hands it to both
 * sinks; a real one is opened through the media engine, whose pictures reach the same sinks
 * through a Forwarder. The open device, format, timer and engine handle are shared state that
 * opening, closing, unplugging and engine failures change. Timer and engine callbacks hold the
 * capturer weakly, so it must be owned by a shared_ptr for frames and events to arrive.
 */
#include "KXVideoCapturerOSX.h"

#include "KXDeviceList.h"
#include "KXMediaEngine.h"
#include "KXSyntheticVideo.h"
#include "KXVideoCaptureDevice.h"
#include "KXVideoCaptureFormat.h"
#include "KXVideoCapturerDelegate.h"
#include "KXVideoSink.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <algorithm>

using Kind = KXMediaDeviceCatalog::Kind;

// Hands a camera's pictures to the capturer's sinks as they are set now.
class KXVideoCapturerOSX::Forwarder : public KXVideoSink {
public:
    explicit Forwarder(std::weak_ptr<KXVideoCapturerOSX> capturer) : m_capturer(std::move(capturer)) {}

    void handleVideoFrame(const KXVideoFrame& frame) override {
        if (auto self = m_capturer.lock()) {
            if (auto sink = self->m_sink.lock()) {
                sink->handleVideoFrame(frame);
            }
            if (auto sink = self->m_localSink.lock()) {
                sink->handleVideoFrame(frame);
            }
        }
    }

private:
    const std::weak_ptr<KXVideoCapturerOSX> m_capturer;
};

KXVideoCapturerOSX::KXVideoCapturerOSX() {
    // No weak reference to this object can be had inside its constructor, so the callback captures
    // this; the catalog is a member and is destroyed with the capturer.
    m_catalog = std::make_unique<KXMediaDeviceCatalog>([this](Kind kind) {
        if (kind == Kind::Camera) {
            refresh();
        }
    });
    // Fills the list now, so that availableDevices() need not wait for the first catalog change.
    refresh();
}

KXVideoCapturerOSX::~KXVideoCapturerOSX() {
    stopFrames();
    stopCamera();
}

void KXVideoCapturerOSX::refresh() {
    // The rebuild changes m_cameras in place, and observers are given both the new and the old
    // list.
    const Cameras old = m_cameras;
    const bool changed =
        KXDeviceList::rebuild(m_cameras, m_catalog->entries(Kind::Camera), [](const KXMediaDeviceCatalog::Entry& e) {
            return std::make_shared<KXVideoCaptureDevice>(e.name, e.id, e.simulated);
        });
    if (!changed) {
        return;
    }
    KXDeviceList::tell(m_observers, m_cameras, old);
    // Matching is by identifier, so an open camera whose list entry became a new object still
    // counts as present. Observers have already been told of the new list by the time the delegate
    // hears of the loss.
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

// The capturer keeps only a weak reference to the observer; the returned observation is what keeps
// it alive, so the caller must hold it for as long as it wants changes.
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
    // The order matters: a null or unlisted device is settled first, so the later branches can use
    // the pointer. A non-zero injected value becomes the error code as it is. A format with rates
    // 30 to 15 or a width of 0 gives FormatNotFound, while a null format passes and is replaced by
    // the defaults below.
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
        // A real camera is opened by the media engine, which starts for the first one.
        KXMediaDeviceCatalog::startEngine([weak = weak_from_this(), device,
                                           format = format ? format : std::make_shared<KXVideoCaptureFormat>(),
                                           completion = std::move(completion)] {
            if (auto self = weak.lock()) {
                self->openCamera(device, format, completion);
            }
        });
        // The completion has been moved into the engine callback, which now answers for this
        // request, so the code below must not run.
        return;
    }
    if (!error) {
        // The previous camera may have been a real one; its engine handle has to go before
        // synthetic frames take over.
        stopCamera();
        m_open = device;
        m_format = format ? format : std::make_shared<KXVideoCaptureFormat>();
        if (!m_timer) {
            std::weak_ptr<KXVideoCapturerOSX> weak = weak_from_this();
            // The interval is the inverse of the highest rate, with the rate held at one a second
            // or more: 30 gives about 33 ms, 0.5 gives a full second.
            m_timer = Clock::current().schedule(1.0 / std::max(1.0, m_format->maxRate()), true, [weak] {
                if (auto self = weak.lock()) {
                    self->deliverFrame();
                }
            });
        }
    }
    // A request refused by the checks above has not touched the open camera, its timer or its
    // handle, so whatever was running carries on.
    if (completion) {
        dispatchMain([completion, error] { completion(error); });
    }
}

// Stops both kinds of camera without asking which one ran; with nothing open these steps do
// nothing and the completion is still called.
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
    auto answer = [completion](const std::optional<Error>& error) {
        if (completion) {
            dispatchMain([completion, error] { completion(error); });
        }
    };
    const auto* module = KXMediaEngine::entry();
    // Without a module the list is empty, so the search fails and the return below also guards the
    // later use of the module pointer. The device is looked up again because this runs only after
    // the engine has started.
    const auto cameras = module ? module->devices(KXMediaEngine::Kind::Camera) : QList<KXMediaEngine::Device>();
    if (std::none_of(cameras.cbegin(), cameras.cend(),
                     [&device](const KXMediaEngine::Device& camera) { return camera.id == device->uniqueID(); })) {
        answer(Error(KXVideoCaptureErrorDomain, DeviceNotFound));
        return;
    }
    stopFrames();
    stopCamera();
    m_format = format;
    // The completion sits in a slot shared by both events, and whichever comes first empties it. A
    // failure before opening therefore answers the request, while a failure after it finds the
    // slot empty and goes to the delegate.
    auto pending = std::make_shared<std::function<void(const std::optional<Error>&)>>(answer);
    std::weak_ptr<KXVideoCapturerOSX> weak = weak_from_this();
    KXMediaEngine::CameraEvents events;
    events.opened = [weak, device, pending] {
        auto self = weak.lock();
        if (self && *pending) {
            self->m_open = device;
            std::exchange(*pending, nullptr)(std::nullopt);
        }
    };
    events.failed = [weak, pending](bool refused) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Access refused by the system reads as such; anything else as busy or gone.
        const Error error(KXVideoCaptureErrorDomain, refused ? NotAuthorized : CameraNotAvailable);
        self->m_open.reset();
        if (*pending) {
            std::exchange(*pending, nullptr)(error);
        } else if (auto delegate = self->m_delegate.lock()) {
            delegate->videoCapturerRuntimeError(error);
        }
        // The handle is released in a later main-thread step, as dropping it here would destroy
        // the camera from inside its own callback.
        dispatchMain([weak] {
            if (auto owner = weak.lock()) {
                owner->stopCamera();
            }
        });
    };
    // The sinks are read again for each picture: a sink set later still gets them.
    auto sinks = std::make_shared<Forwarder>(weak);
    KXMediaEngine::CameraResult result = KXMediaEngine::CameraResult::Opening;
    // The second sink is left empty because the Forwarder already serves the preview.
    m_camera = module->openCamera(device->uniqueID(), format->maxWidth(), format->maxHeight(), format->minRate(), sinks,
                                  std::weak_ptr<KXVideoSink>(), std::move(events), &result);
    m_forwarder = std::move(sinks);
    // Only refusals known at once are answered here; any other result leaves the answer to the
    // events above.
    if (result == KXMediaEngine::CameraResult::DeviceNotFound) {
        answer(Error(KXVideoCaptureErrorDomain, DeviceNotFound));
    } else if (result == KXMediaEngine::CameraResult::FormatNotFound) {
        answer(Error(KXVideoCaptureErrorDomain, FormatNotFound));
    }
}

void KXVideoCapturerOSX::stopCamera() {
    // The camera goes before the Forwarder it feeds.
    m_camera.reset();
    m_forwarder.reset();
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
    // Each side is capped separately: the default 1280 by 720 becomes 640 by 360, and 320 by 720
    // becomes 320 by 360. The frame number is never set back, so it runs on across cameras.
    const QSize size(std::min(m_format->maxWidth(), 640), std::min(m_format->maxHeight(), 360));
    const KXVideoFrame frame = KXSyntheticVideo::frame(m_open->localizedName(), m_frameNumber++, size);
    if (auto sink = m_sink.lock()) {
        sink->handleVideoFrame(frame);
    }
    if (auto sink = m_localSink.lock()) {
        sink->handleVideoFrame(frame);
    }
}
