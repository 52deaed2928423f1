#pragma once

// Paints each window at most once per frame. Qt paints a window as soon as the event loop
// comes to the request that something in it changed, so an animation's frame, a typed
// character, the text cursor and a pointer's press each get a paint pass of their own, a
// few milliseconds apart, and every pass waits for the display server before it draws into
// the shared image and sends it again. A request that comes within half a refresh of the
// window's last pass waits for the next tick of the clock that drives all animations (at
// most a refresh and a half) and is painted with that frame, together with whatever else
// changed meanwhile. A frame of the animations, and the first change after a quiet spell,
// is painted at once, as before: no frame of an animation is left out.
class QWidget;

namespace VQX3FramePacing {
// Paces the top-level window for as long as it lives, on the display server's platform;
// nothing on one that paints into memory only (offscreen), whose passes wait for nothing.
// Only the paced windows' own events go through the pacing; every other window is painted
// as Qt paints it.
void pace(QWidget* window);
// The same on any platform, and the end of all pacing (tests).
void paceOnAnyPlatform(QWidget* window);
void uninstall();
} // namespace VQX3FramePacing
