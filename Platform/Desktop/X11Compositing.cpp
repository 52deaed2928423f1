/*
 * Opens a short-lived connection of its own to the X server and asks who owns the compositing
 * selection of that connection's default screen.
 */
#include "X11Compositing.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

bool X11Compositing::isCompositingManagerRunning() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        return false;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even on failure, and it still has to be disconnected to be
    // freed.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screenNumber);
    bool owned = false;
    // The 1 asks for an existing atom only: if nobody has created the name, nobody owns the
    // selection.
    auto* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(selection.size()), selection.c_str()), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        auto* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return owned;
}
