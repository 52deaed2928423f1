#include "Platform/Desktop/X11WindowList.h"

#include "support/X11TestWindow.h"
#include "support/XvfbServer.h"

#include <QColor>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {
// Writes the root window's _NET_CLIENT_LIST as a window manager with no clients
// leaves it: present, of type WINDOW, and empty.
bool writeEmptyClientList() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char* name = "_NET_CLIENT_LIST";
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom) {
        xcb_disconnect(connection);
        return false;
    }
    auto cookie = xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32,
                                              0, nullptr);
    std::free(atom);
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    const bool written = !error;
    std::free(error);
    xcb_disconnect(connection);
    return written;
}
} // namespace

// An empty client list (and a window without _NET_WM_PID) reads as no words: the
// list falls back to the root's mapped, titled children.
TEST(X11WindowListTest, AnEmptyClientListFallsBackToTheMappedTitledWindows) {
    XvfbServer display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb cannot be started";
    }
    ASSERT_TRUE(writeEmptyClientList());
    X11TestWindow shown(QRect(40, 30, 200, 100), QStringLiteral("Quarterly figures"), Qt::blue);
    X11TestWindow hidden(QRect(300, 30, 200, 100), QStringLiteral("Hidden"), Qt::red);
    ASSERT_TRUE(shown.isValid() && hidden.isValid());
    hidden.unmap();

    const QList<X11Window> windows = X11WindowList::windows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first().windowId, shown.windowId());
    EXPECT_EQ(windows.first().title, QStringLiteral("Quarterly figures"));
    EXPECT_EQ(windows.first().processId, 0);
    EXPECT_EQ(windows.first().frame, QRect(40, 30, 200, 100));
}
