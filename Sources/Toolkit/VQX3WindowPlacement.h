#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QObject;
class QScreen;
class QWidget;

// Keeps windows where the user can reach them: a window's frame, restored or default,
// lies inside the available area (the screen less its panels) of the screen it opens on.
namespace VQX3WindowPlacement {

// The frame moved, and shrunk where it is larger than the area, so that all of it lies
// inside the area. An empty area leaves the frame as it is.
QRect clampedFrame(const QRect& frame, const QRect& available);

// Where a window of that frame size opens beside its opener: to the opener's right, else
// its left, else below, else above it, the first of these that lies wholly inside the
// area and clear of every frame to keep clear of (the opener's among them), each side
// aligned with the opener's top or left edge as far as the area allows and Gap pixels
// away. Where none is clear, the one of them that covers the least of those frames.
// Without an opener the frame is centred in the area. Frames include the window
// decorations; an empty area leaves the frame where the opener's top left is.
inline constexpr int Gap = 8;
QRect besideFrame(const QSize& size, const QRect& opener, const QList<QRect>& keepClear, const QRect& available);

// The decorations the desktop puts around a window: its own once it has them, else those
// of another decorated window shown before (the largest), else none.
QMargins expectedFrameMargins(const QMargins& own, const QList<QMargins>& others);

// The available area less a strip that the program's own edge panel (the engagement bar)
// holds against one of its sides: a strip standing up against the left or right side
// takes its width off that side, one lying along the top or bottom its height; the area
// stays whole where the strip lies outside it or would leave nothing.
QRect areaOutsideReserved(const QRect& available, const QRect& reserved);

// The strip of a screen that the edge panel holds now (an empty frame or no screen: none).
// The program's windows are placed and kept outside it, the shown ones moved at once.
void setReservedFrame(QScreen* screen, const QRect& frame);
// The screen's available area less the reserved strip on it: where windows go.
QRect availableArea(QScreen* screen);

// The screen a frame opens on: the one holding its centre, else the one it overlaps
// most, else the primary screen.
QScreen* screenForFrame(const QRect& frame);

// The decorations around the window: its own once the desktop has drawn them, else those
// of the program's other decorated windows (see expectedFrameMargins).
QMargins frameMarginsOf(const QWidget* window);

// Clamps the window's frame into its screen's available area.
void keepOnScreen(QWidget* window);

// Opens the window beside its opener on the opener's screen, clear of the opener and of
// the program's other windows where there is room (see besideFrame). Without an opener,
// or one that is not shown, the window is centred on the primary screen.
void placeBeside(QWidget* window, const QWidget* opener);

// From now on every ordinary window and dialog is clamped as it is shown, and the shown
// ones again when a screen comes, goes or changes its available area. Answers the
// object that does it (the same on every call); deleting it ends the clamping.
QObject* keepAllWindowsOnScreen();

} // namespace VQX3WindowPlacement
