#include "VQX3NotificationWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace VQX3NotificationWindowGeometry {

namespace {
// The visible frame's right and bottom edges, as lines between pixels.
int rightEdge(const QRect& frame) { return frame.x() + frame.width(); }
int bottomEdge(const QRect& frame) { return frame.y() + frame.height(); }
} // namespace

QRect downWindowFrame(const QRect& visibleFrame, int height) {
    const int x = rightEdge(visibleFrame) - DownWindowRightMargin - DownWindowWidth;
    const int y = bottomEdge(visibleFrame) - DownWindowBottomMargin - height;
    return QRect(x, y, DownWindowWidth, height);
}

QRect customWindowFrame(const QRect& visibleFrame, int height) {
    const int x = rightEdge(visibleFrame) - CustomWindowRightMargin - CustomWindowWidth;
    return QRect(x, visibleFrame.y() + CustomWindowTopMargin, CustomWindowWidth, height);
}

int heightForRequestedHeight(double requested, const QRect& mainScreenVisibleFrame) {
    const double limit = 0.5 * mainScreenVisibleFrame.height();
    return int(std::floor(std::min(std::max(requested, 1.0), limit)));
}

} // namespace VQX3NotificationWindowGeometry
