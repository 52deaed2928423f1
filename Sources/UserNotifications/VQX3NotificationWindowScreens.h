#pragma once

#include <QRect>

#include <functional>

class QWidget;

// What the notification windows need of the screens: the visible frames they are
// placed in, and a call whenever screens come, go or change their visible frame.
namespace VQX3NotificationWindowScreens {

// The first screen's visible frame (where the windows stand), or an empty one.
QRect firstScreenVisibleFrame();
// The primary screen's visible frame (what caps their height), or an empty one.
QRect mainScreenVisibleFrame();
// Calls refresh, in the window's context, on every change of the screens.
void followScreenChanges(QWidget* window, std::function<void()> refresh);
// Moves the window to its new frame: animated while it shows (a running move gives way
// to the new one), at once while it is hidden.
inline constexpr int FrameAnimationDuration = 200;
void setFrameAnimated(QWidget* window, const QRect& frame);
// The frame a window is on its way to, or its frame when it is not moving.
QRect targetFrame(const QWidget* window);

} // namespace VQX3NotificationWindowScreens
