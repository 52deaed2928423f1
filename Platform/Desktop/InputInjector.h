#pragma once

#include <QPoint>

#include <memory>

// Puts pointer and key events into the X11 display as if they came from its own
// devices (the XTest extension), for a remote participant who controls the shared
// screen. Positions are root coordinates. Main thread; each call flushes.
class InputInjector {
public:
    InputInjector();
    ~InputInjector();
    InputInjector(const InputInjector&) = delete;
    InputInjector& operator=(const InputInjector&) = delete;

    // False without a display or without the extension.
    bool isAvailable() const;
    bool movePointer(const QPoint& rootPosition);
    // Buttons 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    bool button(int button, bool pressed);
    // A key by its X key symbol; false when the keyboard has no key for it.
    bool key(quint32 keysym, bool pressed);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
