#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// The top-level windows of the X11 display that could be shared: the window
// manager's client list (EWMH "_NET_CLIENT_LIST") with each window's title, icon and
// place on the screen; without a window manager, the mapped children of the root that
// have a title. Empty without a display. Blocking but short: a few requests per window.
struct X11Window {
    quint32 windowId = 0;
    QString title;
    QString applicationName;
    qint64 processId = 0;
    QImage icon;
    QRect frame;
};

namespace X11WindowList {
QList<X11Window> windows();
// Whether the window is still there and mapped.
bool isViewable(quint32 windowId);
// Raises and maps the window through the window manager (or directly without one).
void activate(quint32 windowId);
// Stacks the window just above the sibling and out of the always-on-top layer: through
// the window manager's restack request, or directly without one.
void stackJustAbove(quint32 windowId, quint32 siblingId);
// Puts the window back into the always-on-top layer and on top.
void keepAbove(quint32 windowId);
// The root's children, bottom to top (the top-level windows without a window manager,
// their frames with one). Empty without a display.
QList<quint32> stackingOrder();
// The icon of _NET_WM_ICON's data (width, height, then ARGB pixels, repeated for
// each size): the largest not above the size asked, else the smallest. Pure.
QImage iconFromProperty(const quint32* data, qsizetype count, int preferredSize = 64);
} // namespace X11WindowList
