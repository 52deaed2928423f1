#pragma once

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

// The screen a frame opens on: the one holding its centre, else the one it overlaps
// most, else the primary screen.
QScreen* screenForFrame(const QRect& frame);

// Clamps the window's frame into its screen's available area.
void keepOnScreen(QWidget* window);

// From now on every ordinary window and dialog is clamped as it is shown, and the shown
// ones again when a screen comes, goes or changes its available area. Answers the
// object that does it (the same on every call); deleting it ends the clamping.
QObject* keepAllWindowsOnScreen();

} // namespace VQX3WindowPlacement
