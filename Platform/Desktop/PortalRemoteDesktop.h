#pragma once

#include <QPoint>
#include <QString>
#include <QVariantMap>

#include "PortalSession.h"

#include <functional>

// A remote-desktop session of the desktop portal (org.freedesktop.portal.RemoteDesktop),
// the way a Wayland desktop lets a program put pointer and key events in for someone
// controlling a shared screen: the portal asks the person to allow it (and which screen
// the pointer moves on), then takes the events. Main thread; nothing waits on the bus.
class PortalRemoteDesktop : public PortalSession {
    Q_OBJECT
public:
    // The devices asked for (the portal's device types).
    enum DeviceType : uint { Keyboard = 1, Pointer = 2 };
    // Whether the session started, and why not (empty when it did; "cancelled" when
    // the person declined).
    using ReadyHandler = std::function<void(bool ready, const QString& error)>;

    explicit PortalRemoteDesktop(QObject* parent = nullptr);
    ~PortalRemoteDesktop() override;

    static bool isAvailable(QString* reason = nullptr);

    // Opens the session for the keyboard and the pointer on one screen; the handler is
    // called once, later.
    void start(ReadyHandler ready);
    bool isReady() const { return isStarted(); }

    // Each is sent once the session is ready and dropped before. Positions are the
    // desktop's (logical pixels), turned into the chosen screen's.
    void movePointer(const QPoint& desktopPosition);
    // Linux input button codes (BTN_LEFT 0x110 …).
    void button(int code, bool pressed);
    // One step of the vertical wheel, down for positive steps.
    void scroll(int steps);
    void key(quint32 keysym, bool pressed);

private:
    void fail(const QString& error);
    void failStart(const QString& error) override { fail(error); }
    void dropStartHandler() override { m_readyHandler = nullptr; }
    void notify(const QString& method, const QList<QVariant>& arguments);

    ReadyHandler m_readyHandler;
    quint32 m_stream = 0;
    QPoint m_streamPosition;
};
