/*
 * Lists, raises and restacks top-level X11 windows by talking to the X server directly. Apart from
 * the icon parser, which works only on the words passed to it, each public function opens a
 * private WindowListDisplay and closes it on return, so no state is kept between calls and a
 * window may vanish at any point in between. Functions that change something send a client message
 * to the root for the window manager and a plain X request for the case without one, then call
 * sync() before the connection closes.
 */
#include "X11WindowList.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Owns one connection for the length of a call. The connection is null when there is no display or
// connecting failed, and the other methods use it unchecked, so callers must test it first.
struct WindowListDisplay {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    WindowListDisplay() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            return;
        }
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // xcb_connect() reports the default screen's number, and the roots are walked to it: for
        // display ":0.1" the number is 1, so one step is taken.
        for (int i = 0; i < screenNumber && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        root = it.data->root;
    }
    ~WindowListDisplay() {
        if (connection) {
            xcb_disconnect(connection);
        }
    }
    // Sends what was asked and waits until the server has done it: requests still in
    // the socket when the connection closes may be dropped with it, so a restack or
    // activation made just before would sometimes never happen.
    void sync() const { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
    // A copy would disconnect the same connection a second time.
    WindowListDisplay(const WindowListDisplay&) = delete;
    WindowListDisplay& operator=(const WindowListDisplay&) = delete;

    xcb_atom_t atom(const char* name) const {
        // The 0 makes the server create the atom if it doesn't exist yet, so XCB_ATOM_NONE comes
        // back only when the request fails.
        auto* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return result;
    }

    // The property's bytes, at most the length asked (in 32-bit units).
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, quint32 longLength = 1u << 16) const {
        // Reads from offset 0 without deleting the property. If the property is missing or has
        // another type, the server sends no value, and the result is empty just as it is for a
        // vanished window. The default limit of 65536 units is 256 KiB.
        auto* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, longLength), nullptr);
        if (!reply) {
            return {};
        }
        // Copies the value, since it lies inside the reply that is freed next.
        QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return bytes;
    }
};

// Reads the bytes as 32-bit words in host order; an incomplete word at the end is dropped, so 10
// bytes give 2 words.
QList<quint32> propertyWords(const QByteArray& bytes) {
    QList<quint32> result(bytes.size() / 4);
    if (!result.isEmpty()) { // an empty list has no storage to copy into
        std::memcpy(result.data(), bytes.constData(), result.size() * 4);
    }
    return result;
}
} // namespace

// Walks the entries once, remembering the start of the largest one that fits and of the smallest
// one overall. With a preferred size of 64, entries of 32, 48 and 128 give 48, while 128 and 256
// alone give 128.
QImage X11WindowList::iconFromProperty(const quint32* data, qsizetype count, int preferredSize) {
    qsizetype best = -1;
    quint32 bestSize = 0;
    qsizetype smallest = -1;
    quint32 smallestSize = 0;
    for (qsizetype i = 0; i + 2 <= count;) {
        const quint32 width = data[i];
        const quint32 height = data[i + 1];
        // Widened before multiplying, so that large values from the property don't overflow 32
        // bits.
        const qsizetype pixels = qsizetype(width) * height;
        // The data comes from another program. An entry that is empty, larger than 1024 on a side
        // or longer than the remaining words ends the walk, because the start of the next one
        // can't be relied on; entries found before it still count.
        if (width == 0 || height == 0 || width > 1024 || height > 1024 || i + 2 + pixels > count) {
            break;
        }
        const quint32 size = qMax(width, height);
        if (size <= quint32(preferredSize) && size > bestSize) {
            best = i;
            bestSize = size;
        }
        if (smallest < 0 || size < smallestSize) {
            smallest = i;
            smallestSize = size;
        }
        // Skips the two size words and the pixels: a 32 by 32 entry takes 2 + 1024 words, so the
        // next starts 1026 further on.
        i += 2 + pixels;
    }
    const qsizetype chosen = best >= 0 ? best : smallest;
    if (chosen < 0) {
        return {};
    }
    const int width = int(data[chosen]);
    const int height = int(data[chosen + 1]);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // Row y starts y * width words after the two size words. Each word is already laid out as
        // Format_ARGB32 expects, so no conversion is needed.
        std::memcpy(line, data + chosen + 2 + qsizetype(y) * width, size_t(width) * 4);
    }
    return image;
}

QList<X11Window> X11WindowList::windows() {
    WindowListDisplay display;
    if (!display.connection) {
        return {};
    }
    const xcb_atom_t clientList = display.atom("_NET_CLIENT_LIST");
    const xcb_atom_t netName = display.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = display.atom("UTF8_STRING");
    const xcb_atom_t netIcon = display.atom("_NET_WM_ICON");
    const xcb_atom_t netPid = display.atom("_NET_WM_PID");

    QList<quint32> ids = propertyWords(display.property(display.root, clientList, XCB_ATOM_WINDOW));
    // An empty or missing client list is taken to mean that no window manager runs, and the root's
    // children are used instead.
    const bool managed = !ids.isEmpty();
    if (!managed) {
        auto* tree =
            xcb_query_tree_reply(display.connection, xcb_query_tree(display.connection, display.root), nullptr);
        if (tree) {
            const auto* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                ids.append(children[i]);
            }
            std::free(tree);
        }
    }

    QList<X11Window> result;
    for (quint32 id : ids) {
        if (!managed) {
            // Without a window manager: mapped windows only, and no menus or tooltips.
            auto* attributes = xcb_get_window_attributes_reply(
                display.connection, xcb_get_window_attributes(display.connection, id), nullptr);
            // Override-redirect marks windows that bypass window management, as menus and tooltips
            // do. A missing reply means the window has gone, and it is skipped.
            const bool listed =
                attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect;
            std::free(attributes);
            if (!listed) {
                continue;
            }
        }
        X11Window window;
        window.windowId = id;
        window.title = QString::fromUtf8(display.property(id, netName, utf8));
        if (window.title.isEmpty()) {
            // Older programs set only the Latin-1 WM_NAME.
            window.title = QString::fromLatin1(display.property(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
        }
        if (window.title.isEmpty()) {
            continue;
        }
        // WM_CLASS: instance and class, each ending in a zero byte.
        const QList<QByteArray> wmClass = display.property(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
        // "xterm", zero, "XTerm", zero splits into "xterm", "XTerm" and an empty part, so the
        // class "XTerm" is taken. Without a separator the only part is used.
        window.applicationName = QString::fromLatin1(wmClass.size() > 1 ? wmClass.at(1) : wmClass.value(0));
        const QList<quint32> pid = propertyWords(display.property(id, netPid, XCB_ATOM_CARDINAL, 1));
        window.processId = pid.isEmpty() ? 0 : pid.first();
        // The limit of 2^20 words is 4 MiB. If longer data is cut off, iconFromProperty() stops at
        // the incomplete entry and chooses among those before it.
        const QByteArray icon = display.property(id, netIcon, XCB_ATOM_CARDINAL, 1u << 20);
        window.icon = iconFromProperty(reinterpret_cast<const quint32*>(icon.constData()), icon.size() / 4);
        auto* geometry = xcb_get_geometry_reply(display.connection, xcb_get_geometry(display.connection, id), nullptr);
        if (geometry) {
            // The geometry's position is relative to the parent, which under a reparenting window
            // manager is the frame rather than the root. The window's origin is therefore
            // translated to root coordinates, with the untranslated position as the fallback.
            auto* translated = xcb_translate_coordinates_reply(
                display.connection, xcb_translate_coordinates(display.connection, id, display.root, 0, 0), nullptr);
            window.frame = QRect(translated ? translated->dst_x : geometry->x,
                                 translated ? translated->dst_y : geometry->y, geometry->width, geometry->height);
            std::free(translated);
            std::free(geometry);
        }
        result.append(window);
    }
    return result;
}

bool X11WindowList::isViewable(quint32 windowId) {
    WindowListDisplay display;
    if (!display.connection) {
        return false;
    }
    auto* attributes = xcb_get_window_attributes_reply(
        display.connection, xcb_get_window_attributes(display.connection, windowId), nullptr);
    // Viewable requires all ancestors to be mapped too, so a mapped window inside an unmapped
    // frame counts as false, as does one that no longer exists.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

void X11WindowList::activate(quint32 windowId) {
    WindowListDisplay display;
    if (!display.connection) {
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windowId;
    event.type = display.atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // from a pager: the window manager obeys
    xcb_map_window(display.connection, windowId);
    const quint32 stackMode = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(display.connection, windowId, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode);
    // The message goes to the root with the substructure masks, which is where a window manager
    // listens; event.window names the window that is meant.
    xcb_send_event(display.connection, 0, display.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    display.sync();
}

namespace {
// Asks the window manager to add or remove the always-on-top state (EWMH _NET_WM_STATE).
void sendAboveState(const WindowListDisplay& display, quint32 windowId, bool above) {
    // The message is only queued here, so the caller must sync() before its display closes. The
    // zeroed event leaves data32[2] at 0, meaning no second state is changed.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windowId;
    event.type = display.atom("_NET_WM_STATE");
    event.data.data32[0] = above ? 1 : 0; // add or remove
    event.data.data32[1] = display.atom("_NET_WM_STATE_ABOVE");
    // The source indication: 2 stands for a pager, as in activate().
    event.data.data32[3] = 2;
    xcb_send_event(display.connection, 0, display.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}
} // namespace

void X11WindowList::stackJustAbove(quint32 windowId, quint32 siblingId) {
    WindowListDisplay display;
    if (!display.connection || !windowId || !siblingId) {
        return;
    }
    // Leaves the always-on-top layer first, since a window manager that keeps layers would
    // otherwise hold the window above ordinary ones whatever sibling is named.
    sendAboveState(display, windowId, false);
    // A window manager restacks on request (EWMH _NET_RESTACK_WINDOW, from a pager)...
    xcb_client_message_event_t restack{};
    restack.response_type = XCB_CLIENT_MESSAGE;
    restack.format = 32;
    restack.window = windowId;
    restack.type = display.atom("_NET_RESTACK_WINDOW");
    restack.data.data32[0] = 2;
    restack.data.data32[1] = siblingId;
    restack.data.data32[2] = XCB_STACK_MODE_ABOVE;
    xcb_send_event(display.connection, 0, display.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&restack));
    // ...and without one the server does it; under a reparenting manager the two are not
    // siblings and the server refuses this part, which changes nothing.
    const quint32 values[] = {siblingId, XCB_STACK_MODE_ABOVE};
    // The values must follow the order of the mask bits, lowest first: the sibling, then the stack
    // mode.
    xcb_configure_window(display.connection, windowId, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    display.sync();
}

void X11WindowList::keepAbove(quint32 windowId) {
    WindowListDisplay display;
    if (!display.connection || !windowId) {
        return;
    }
    sendAboveState(display, windowId, true);
    const quint32 stackMode = XCB_STACK_MODE_ABOVE;
    // With no sibling named, "above" means on top of all siblings; this is what raises the window
    // when no manager handles the state message.
    xcb_configure_window(display.connection, windowId, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode);
    display.sync();
}

QList<quint32> X11WindowList::stackingOrder() {
    WindowListDisplay display;
    QList<quint32> order;
    if (!display.connection) {
        return order;
    }
    auto* tree = xcb_query_tree_reply(display.connection, xcb_query_tree(display.connection, display.root), nullptr);
    if (!tree) {
        return order;
    }
    // Points into the reply, so the ids are copied out before it is freed. The server lists
    // children bottom to top, unmapped ones included.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        order.append(children[i]);
    }
    std::free(tree);
    return order;
}
