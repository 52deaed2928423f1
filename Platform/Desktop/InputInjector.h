#pragma once

#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

class PortalRemoteDesktop;

// Puts pointer and key events into the X11 display as if they came from its own
// devices (the XTest extension), for a remote participant who controls the shared
// screen. In a Wayland session they go through the desktop portal's remote desktop
// instead, which first asks the person to allow it: events until then wait (the
// newest few hundred), and when the person declines none is sent. Positions are root
// (desktop) coordinates. Main thread; each call flushes.
class InputInjector {
public:
    InputInjector();
    ~InputInjector();
    InputInjector(const InputInjector&) = delete;
    InputInjector& operator=(const InputInjector&) = delete;

    // False without a display or without the extension (in a Wayland session, without
    // the portal, or once the person declined).
    bool isAvailable() const;
    bool movePointer(const QPoint& rootPosition);
    // Buttons 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    bool button(int button, bool pressed);
    // A key by its X key symbol; false when the keyboard has no key for it.
    bool key(quint32 keysym, bool pressed);

private:
    struct Connection;
    void throughPortal(std::function<void(PortalRemoteDesktop&)> event);

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<PortalRemoteDesktop> m_portal;
    bool m_portalRefused = false;
    std::vector<std::function<void(PortalRemoteDesktop&)>> m_waiting;
};
