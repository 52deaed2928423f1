#pragma once

#include <QString>

#include <memory>

class KXHIDService;

// A telephony headset's events, on the main thread. Buttons: 0 end, 1 flash, 2 hook
// switch, 3 ignore, 4 mute, 5 redial. Status: 1 failed or locked, 2 disconnected.
class KXHIDServiceDelegate {
public:
    using Service = std::shared_ptr<KXHIDService>;

    virtual ~KXHIDServiceDelegate() = default;
    virtual void hidServiceDidActivate(const Service&) {}
    virtual void hidServiceDidDeactivate(const Service&) {}
    virtual void hidServiceButtonPressUnhandled(const Service&, unsigned /*button*/) {}
    virtual void hidServiceDeviceNameDidChangeConnectionStatus(const Service&, const QString&, unsigned /*status*/) {}
};
