#pragma once

#include "KXKeyValueObservation.h"

#include "Platform/Foundation/Error.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KXMediaDeviceCatalog;
namespace KXMediaEngine {
class Handle;
} // namespace KXMediaEngine
class KXVideoCaptureDevice;
class KXVideoCaptureFormat;
class KXVideoCapturerDelegate;
class KXVideoSink;
class ScheduledTimer;

// The camera: its observable list, and one open camera at a time whose frames go to
// the call's sink and to the preview sink. Opening another camera switches without
// a close. Completions arrive later on the main thread. Cameras of the machine run
// through the media engine (Qt Multimedia); simulated ones give synthetic frames.
class KXVideoCapturerOSX : public std::enable_shared_from_this<KXVideoCapturerOSX> {
public:
    enum ErrorCode {
        RuntimeError = 1,
        DeviceNotFound = 2,
        CameraNotAvailable = 3,
        FormatNotFound = 4,
        Unknown = 5,
        // The system refused access to the camera.
        NotAuthorized = 8
    };
    using Cameras = QList<std::shared_ptr<KXVideoCaptureDevice>>;
    using CamerasObserver = std::function<void(const Cameras& newValue, const Cameras& oldValue)>;

    KXVideoCapturerOSX();
    ~KXVideoCapturerOSX();
    KXVideoCapturerOSX(const KXVideoCapturerOSX&) = delete;
    KXVideoCapturerOSX& operator=(const KXVideoCapturerOSX&) = delete;

    Cameras availableDevices() const { return m_cameras; }
    [[nodiscard]] KXKeyValueObservation observeAvailableDevices(CamerasObserver observer);

    void openVideoCaptureDevice(const std::shared_ptr<KXVideoCaptureDevice>& device,
                                const std::shared_ptr<KXVideoCaptureFormat>& format,
                                std::function<void(const std::optional<Error>& error)> completion);
    void closeVideoCaptureDeviceWithCompletion(std::function<void()> completion);
    std::shared_ptr<KXVideoCaptureDevice> openDevice() const { return m_open; }

    void setVideoSink(std::weak_ptr<KXVideoSink> sink) { m_sink = std::move(sink); }
    void setLocalVideoSink(std::weak_ptr<KXVideoSink> sink) { m_localSink = std::move(sink); }
    void setDelegate(std::weak_ptr<KXVideoCapturerDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    void refresh();
    void stopFrames();
    // A machine's camera through the media engine; simulated cameras get synthetic frames.
    void openCamera(const std::shared_ptr<KXVideoCaptureDevice>& device,
                    const std::shared_ptr<KXVideoCaptureFormat>& format,
                    std::function<void(const std::optional<Error>& error)> completion);
    void stopCamera();
    void deliverFrame();

    std::unique_ptr<KXMediaDeviceCatalog> m_catalog;
    Cameras m_cameras;
    std::vector<std::weak_ptr<CamerasObserver>> m_observers;
    std::shared_ptr<KXVideoCaptureDevice> m_open;
    std::shared_ptr<KXVideoCaptureFormat> m_format;
    std::weak_ptr<KXVideoSink> m_sink;
    std::weak_ptr<KXVideoSink> m_localSink;
    std::weak_ptr<KXVideoCapturerDelegate> m_delegate;
    std::shared_ptr<ScheduledTimer> m_timer;
    class Forwarder;
    std::shared_ptr<Forwarder> m_forwarder;
    std::unique_ptr<KXMediaEngine::Handle> m_camera;
    quint64 m_frameNumber = 0;
};
