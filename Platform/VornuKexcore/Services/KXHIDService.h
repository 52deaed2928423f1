#pragma once

#include <memory>

class KXHIDServiceDelegate;

// Telephony headsets attached to the machine (simulated where none are).
class KXHIDService : public std::enable_shared_from_this<KXHIDService> {
public:
    static std::shared_ptr<KXHIDService> create();

    std::shared_ptr<KXHIDServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXHIDServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isActive() const { return m_active; }

private:
    KXHIDService() = default;
    std::weak_ptr<KXHIDServiceDelegate> m_delegate;
    std::shared_ptr<void> m_events;
    bool m_active = false;
};
