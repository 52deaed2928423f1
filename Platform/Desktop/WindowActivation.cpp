#include "WindowActivation.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The tokens as the process was started: Qt's X11 platform takes "DESKTOP_STARTUP_ID"
// out of the environment when the application object is made.
const QString startEnvironment[] = {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"),
                                    qEnvironmentVariable("DESKTOP_STARTUP_ID")};

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return value;
}

xcb_window_t rootWindow(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data->root : XCB_WINDOW_NONE;
}

// A startup-notification message: its text with the ending zero, in pieces of 20 bytes
// sent to the root window, the first as "_NET_STARTUP_INFO_BEGIN".
void sendStartupMessage(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                        const QByteArray& message) {
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) {
        return;
    }
    const QByteArray bytes = message + '\0';
    for (qsizetype offset = 0; offset < bytes.size(); offset += 20) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.constData() + offset, size_t(qMin<qsizetype>(20, bytes.size() - offset)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

void activateOnX11(QWindow* window, const QString& token) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = rootWindow(connection, 0);
    const QByteArray startupId = token.toUtf8();
    const xcb_atom_t startupIdAtom = atom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    if (startupIdAtom != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, startupIdAtom, utf8, 8,
                            static_cast<uint32_t>(startupId.size()), startupId.constData());
    }
    // The request of the user's own time, which a window manager grants over the focus
    // of the window the user is in.
    if (const quint32 time = WindowActivation::startupTime(token); time != 0 && root != XCB_WINDOW_NONE) {
        if (const xcb_atom_t active = atom(connection, "_NET_ACTIVE_WINDOW"); active != XCB_ATOM_NONE) {
            xcb_client_message_event_t event;
            std::memset(&event, 0, sizeof event);
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = id;
            event.type = active;
            event.data.data32[0] = 1; // from an application
            event.data.data32[1] = time;
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        }
    }
    if (root != XCB_WINDOW_NONE) {
        QByteArray quoted = startupId;
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        sendStartupMessage(connection, root, id, "remove: ID=\"" + quoted + '"');
    }
    xcb_flush(connection);
}

} // namespace

bool WindowActivation::isUsableToken(const QString& token) {
    if (token.isEmpty() || token.size() > MaximumTokenLength) {
        return false;
    }
    for (const QChar c : token) {
        if (!c.isPrint() || c.isSpace()) {
            return false;
        }
    }
    return true;
}

QString WindowActivation::tokenFromEnvironment() {
    const QString now[] = {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), qEnvironmentVariable("DESKTOP_STARTUP_ID")};
    for (const QString* values : {now, startEnvironment}) {
        for (int i = 0; i < 2; ++i) {
            if (isUsableToken(values[i])) {
                return values[i];
            }
        }
    }
    return {};
}

quint32 WindowActivation::startupTime(const QString& startupId) {
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]+)$"));
    const QRegularExpressionMatch match = time.match(startupId);
    bool ok = false;
    const quint32 value = match.hasMatch() ? match.captured(1).toUInt(&ok) : 0;
    return ok ? value : 0;
}

void WindowActivation::activate(QWindow* window, const QString& token) {
    if (!window) {
        return;
    }
    const bool usable = isUsableToken(token);
    const QString platform = QGuiApplication::platformName();
    if (usable && platform.startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland activation takes the token from the environment and clears it.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
    window->requestActivate();
    if (usable && platform == QLatin1String("xcb")) {
        activateOnX11(window, token);
    }
}
