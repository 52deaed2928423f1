#pragma once

// Whether the X11 display has a compositing manager: one owns the selection
// "_NET_WM_CM_S<screen>" of the default screen (EWMH). Without one, a window's
// transparent pixels are not see-through: they show black over what lies beneath.
// False without a display. One short round trip.
namespace X11Compositing {
bool isCompositingManagerRunning();
} // namespace X11Compositing
