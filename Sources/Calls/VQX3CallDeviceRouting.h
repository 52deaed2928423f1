#pragma once

#include "Platform/VornuKexcore/Media/KXVideoInterfaceDelegate.h"

#include <memory>
#include <optional>

class KXVideoInterface;
class VQX3CallSessionManager;

// What the calls ask of the devices: the telephony headsets' lamps, the display-sleep
// inhibit while a call is established, the camera list, and the video interface's
// channel callbacks, which it moves to the main thread. The call session manager
// derives from it.
class VQX3CallDeviceRouting : public KXVideoInterfaceDelegate {
public:
    // The telephony headsets' lamps follow the calls: off-hook while a call of this
    // device is up (held included), ringing while one rings, muted while the active
    // call's microphone is muted. Each change is handed to the user's HID service.
    struct HeadsetLamps {
        bool offHook = false;
        bool ringing = false;
        bool muted = false;
        bool operator==(const HeadsetLamps&) const = default;
    };
    HeadsetLamps headsetLamps() const;
    void updateHeadsetLamps();

    // --- Display sleep ----------------------------------------------------------------
    void enableSystemSleepLock(bool enable);
    bool systemSleepLocked() const { return m_systemSleepLocked; }

    // Without a camera the active call's outgoing video is blocked.
    void cameraDeviceListChanged();

    // --- KXVideoInterfaceDelegate (any thread) ---------------------------------------
    void videoInterfaceOnVideoInactiveForChannelId(const std::shared_ptr<KXVideoInterface>& videoInterface,
                                                   qint32 channelId) override;
    void videoInterfaceOnVideoResumedForChannelId(const std::shared_ptr<KXVideoInterface>& videoInterface,
                                                  qint32 channelId) override;

protected:
    VQX3CallDeviceRouting() = default;
    ~VQX3CallDeviceRouting();

    // Becomes the delegate of the media services' video interface, once per interface.
    void attachVideoInterface(const std::shared_ptr<KXVideoInterface>& videoInterface);
    // A new user's headsets start from the calls as they are.
    void resetHeadsetLamps() { m_headsetLamps.reset(); }

private:
    VQX3CallSessionManager& manager();
    const VQX3CallSessionManager& manager() const;

    bool m_systemSleepLocked = false;
    std::shared_ptr<KXVideoInterface> m_videoInterface;
    std::optional<HeadsetLamps> m_headsetLamps;
};
