/*
 * Ties the program's windows to its desktop entry by giving Qt the desktop file name and leaving
 * the rest to event filters on the application object. One filter writes the X11 class property as
 * each top-level window gets its platform surface; the other sets the icon after a first window is
 * shown, then deletes itself. Both are children of the application object, which must therefore
 * exist before install() runs, and they see only events delivered after that.
 */
#include "WindowIdentity.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// Gives every top-level window the program's window class as soon as the window system
// has it, before it is first mapped (a window manager reads the class when it maps a
// window).
class WindowClassFilter : public QObject {
public:
    explicit WindowClassFilter(QByteArray value, QObject* parent) : QObject(parent), m_value(std::move(value)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(object); window && window->isTopLevel()) {
                setWindowClass(window);
            }
        }
        // False lets the event continue to the window, which still has to handle it.
        return false;
    }

private:
    void setWindowClass(QWindow* window) const {
        // The connection belongs to Qt, so it is used here but not closed.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) {
            return;
        }
        // Format 8 means the length is counted in bytes, including both terminating zeros.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                            XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(m_value.size()),
                            m_value.constData());
        xcb_flush(connection);
    }

    QByteArray m_value;
};

// Gives the application its icon on the event loop's next turn after the first top-level
// window is shown, then goes.
class FirstWindowIconFilter : public QObject {
public:
    FirstWindowIconFilter(std::function<QIcon()> makeIcon, QObject* parent)
        : QObject(parent), m_makeIcon(std::move(makeIcon)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_shown) {
            if (auto* window = qobject_cast<QWindow*>(object); window && window->isTopLevel()) {
                // Set before the call is queued, so a second window shown in the meantime doesn't
                // queue another.
                m_shown = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        const QIcon icon = m_makeIcon();
                        if (!icon.isNull()) {
                            QGuiApplication::setWindowIcon(icon);
                        }
                        deleteLater();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    std::function<QIcon()> m_makeIcon;
    bool m_shown = false;
};

} // namespace

// For "app" the result is the eight bytes "app", zero, "app", zero. The zeros are appended
// explicitly because QByteArray's own terminator is not part of size().
QByteArray WindowIdentity::windowClassValue(const QString& desktopFileName) {
    const QByteArray name = desktopFileName.toLatin1();
    QByteArray value = name;
    value.append('\0');
    value.append(name);
    value.append('\0');
    return value;
}

void WindowIdentity::install(const QString& desktopFileName, std::function<QIcon()> makeIcon) {
    QGuiApplication::setDesktopFileName(desktopFileName);
    if (makeIcon) {
        qApp->installEventFilter(new FirstWindowIconFilter(std::move(makeIcon), qApp));
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        qApp->installEventFilter(new WindowClassFilter(windowClassValue(desktopFileName), qApp));
    }
}
