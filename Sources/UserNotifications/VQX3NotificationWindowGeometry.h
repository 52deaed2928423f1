#pragma once

#include <QRect>

// Where the two notification windows stand, in screen pixels with the origin at the
// top left: the down window 237 wide, its right edge 70 inside the visible frame's
// right edge and its bottom 20 above the visible frame's bottom, growing upward; the
// custom window 350 wide, its right edge 20 inside and its top 20 below the visible
// frame's top, growing downward. An absent screen counts as an empty frame.
namespace VQX3NotificationWindowGeometry {

constexpr int DownWindowWidth = 237;
constexpr int DownWindowRightMargin = 70;
constexpr int DownWindowBottomMargin = 20;
constexpr int CustomWindowWidth = 350;
constexpr int CustomWindowRightMargin = 20;
constexpr int CustomWindowTopMargin = 20;

QRect downWindowFrame(const QRect& visibleFrame, int height);
QRect customWindowFrame(const QRect& visibleFrame, int height);
// The height a window takes for the rows' total height: at least 1, at most half
// the main screen's visible height (0 without a main screen).
int heightForRequestedHeight(double requested, const QRect& mainScreenVisibleFrame);

} // namespace VQX3NotificationWindowGeometry
