#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>

// Where a two-party video window opens: on the screen whose visible frame has its
// centre nearest the remembered centre point (the first screen wins a tie), with the
// centre clamped so that the window lies inside that frame. A window larger than the
// frame keeps its left and top edges on the frame's edges. With no screen the frame is
// the empty rectangle at the origin.
namespace VQX3VideoWindowPlacement {

// The index of the nearest visible frame, or -1 when there is none.
int nearestScreenIndex(const QPointF& rememberedCenter, const QList<QRect>& visibleFrames);

QRect frameForWindow(const QPointF& rememberedCenter, const QSize& windowSize, const QList<QRect>& visibleFrames);

} // namespace VQX3VideoWindowPlacement
