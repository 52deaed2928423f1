/*
 * Talks to the X server through XCB to show one coloured window and to turn the input it receives
 * into short strings. The constructor connects to the server that DISPLAY names, creates the
 * window and its graphics context, and ends in map(). Later calls share that one connection, which
 * Connection closes on destruction. When connecting fails the window id stays 0 and isValid() is
 * false; check it first, as the drawing and event calls use the connection unconditionally.
 */
#include "X11TestWindow.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

struct X11TestWindow::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    QRect frame;

    ~Connection() {
        if (connection) {
            if (window) {
                xcb_destroy_window(connection, window);
                xcb_flush(connection);
            }
            xcb_disconnect(connection);
        }
    }
};

namespace {
// Packs the colour as 0xRRGGBB, the layout of a 24-bit TrueColor visual, and drops alpha: red 255,
// green 128, blue 0 gives 0xFF8000.
quint32 pixel(const QColor& colour) {
    return quint32(colour.red()) << 16 | quint32(colour.green()) << 8 | quint32(colour.blue());
}
} // namespace

X11TestWindow::X11TestWindow(const QRect& frame, const QString& title, const QColor& colour)
    : m_connection(std::make_unique<Connection>()) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and that object must still be released.
    // Connection has not taken it over yet, so it is released here.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    auto& c = *m_connection;
    c.connection = connection;
    c.frame = frame;
    c.screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    c.window = xcb_generate_id(connection);
    // The values must stand in the order of their mask bits, back pixel before event mask. The
    // server itself paints exposed areas with the back pixel, so no expose handler is needed.
    const quint32 values[] = {pixel(colour), XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_KEY_PRESS |
                                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, c.window, c.screen->root, qint16(frame.x()), qint16(frame.y()),
                      quint16(frame.width()), quint16(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      c.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const QByteArray name = title.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, c.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        quint32(name.size()), name.constData());
    c.gc = xcb_generate_id(connection);
    xcb_create_gc(connection, c.gc, c.window, 0, nullptr);
    map();
}

X11TestWindow::~X11TestWindow() = default;

bool X11TestWindow::isValid() const { return m_connection->window != 0; }

quint32 X11TestWindow::windowId() const { return m_connection->window; }

void X11TestWindow::map() {
    auto& c = *m_connection;
    xcb_map_window(c.connection, c.window);
    xcb_flush(c.connection);
    // Wait until the server has mapped it.
    QElapsedTimer timer;
    timer.start();
    // Mapping is asynchronous, so the state is polled, for about two seconds at most; running out
    // of time is not reported. A null reply counts as not yet viewable.
    while (timer.elapsed() < 2000) {
        auto* attributes =
            xcb_get_window_attributes_reply(c.connection, xcb_get_window_attributes(c.connection, c.window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable) {
            break;
        }
        QThread::msleep(5);
    }
    // Drops what arrived so far, input included, so that the next takeEvents() reports only what
    // follows the mapping.
    takeEvents();
}

void X11TestWindow::unmap() {
    xcb_unmap_window(m_connection->connection, m_connection->window);
    xcb_flush(m_connection->connection);
}

void X11TestWindow::fill(const QColor& colour) {
    auto& c = *m_connection;
    const quint32 value = pixel(colour);
    xcb_change_gc(c.connection, c.gc, XCB_GC_FOREGROUND, &value);
    // Window coordinates: the fill starts at 0,0 wherever the frame lies on the screen.
    const xcb_rectangle_t rect{0, 0, quint16(c.frame.width()), quint16(c.frame.height())};
    xcb_poly_fill_rectangle(c.connection, c.window, c.gc, 1, &rect);
    // A round trip, so that the drawing is on the screen when this returns.
    std::free(xcb_get_input_focus_reply(c.connection, xcb_get_input_focus(c.connection), nullptr));
}

QStringList X11TestWindow::takeEvents() {
    QStringList events;
    auto& c = *m_connection;
    // The server sends events and replies in order, so once this reply is in, every event
    // generated before it is already queued and the non-blocking poll below finds it.
    std::free(xcb_get_input_focus_reply(c.connection, xcb_get_input_focus(c.connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c.connection)) {
        // The top bit marks events made with SendEvent; masking it treats them like real ones, so
        // 0x84 becomes 4, a button press.
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS: {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            events << QStringLiteral("press %1 at %2,%3").arg(e->detail).arg(e->event_x).arg(e->event_y);
            break;
        }
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
            events << QStringLiteral("release %1").arg(e->detail);
            break;
        }
        case XCB_KEY_PRESS: {
            auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
            events << QStringLiteral("key %1").arg(e->detail);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            events << QStringLiteral("motion %1,%2").arg(e->event_x).arg(e->event_y);
            break;
        }
        default:
            break;
        }
        // XCB hands over ownership of each polled event.
        std::free(event);
    }
    return events;
}
