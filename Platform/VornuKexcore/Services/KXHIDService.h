#pragma once

#include <memory>

class KXHIDServiceDelegate;
class KXHIDTelephonyDevices;

// Telephony headsets: those attached to the machine, read through hidraw, and the
// simulated ones that tests and the demo deployment plug in. Events of both reach the
// delegate on the main thread.
class KXHIDService : public std::enable_shared_from_this<KXHIDService> {
public:
    static std::shared_ptr<KXHIDService> create();

    std::shared_ptr<KXHIDServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXHIDServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isActive() const { return m_active; }
    // The attached headsets that are read.
    int attachedHeadsetCount() const;
    // The off-hook, ring and mute lamps of the attached headsets that have them.
    void setLamps(bool offHook, bool ringing, bool muted);

private:
    KXHIDService() = default;
    std::weak_ptr<KXHIDServiceDelegate> m_delegate;
    std::shared_ptr<void> m_events;
    std::shared_ptr<KXHIDTelephonyDevices> m_devices;
    bool m_active = false;
};
