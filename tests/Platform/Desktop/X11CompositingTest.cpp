#include "Platform/Desktop/X11Compositing.h"

#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// A display has a compositing manager while some client owns its "_NET_WM_CM_S0".
TEST(X11CompositingTest, FollowsTheOwnerOfTheScreensCompositingSelection) {
    XvfbServer display;
    ASSERT_TRUE(display.isRunning());
    EXPECT_FALSE(X11Compositing::isCompositingManagerRunning());

    xcb_connection_t* manager = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(manager));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
    const xcb_window_t owner = xcb_generate_id(manager);
    xcb_create_window(manager, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char* name = "_NET_WM_CM_S0";
    auto* atom = xcb_intern_atom_reply(manager, xcb_intern_atom(manager, 0, std::strlen(name), name), nullptr);
    ASSERT_TRUE(atom);
    xcb_set_selection_owner(manager, owner, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    std::free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
    EXPECT_TRUE(X11Compositing::isCompositingManagerRunning());

    // The manager goes: its selection goes with it.
    xcb_disconnect(manager);
    EXPECT_TRUE(TestSupport::runUntil([] { return !X11Compositing::isCompositingManagerRunning(); }));
}

TEST(X11CompositingTest, WithoutADisplayThereIsNone) {
    const QByteArray previous = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(X11Compositing::isCompositingManagerRunning());
    if (!previous.isEmpty()) {
        qputenv("DISPLAY", previous);
    }
}
