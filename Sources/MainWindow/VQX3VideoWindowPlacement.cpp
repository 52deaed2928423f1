#include "VQX3VideoWindowPlacement.h"

#include "Sources/Support/VQX3NumericHelpers.h"

#include <cmath>

namespace VQX3VideoWindowPlacement {

namespace {

// Centre of a rectangle in the same half-open measure as its size.
QPointF centerOf(const QRect& frame) { return {frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0}; }

} // namespace

int nearestScreenIndex(const QPointF& rememberedCenter, const QList<QRect>& visibleFrames) {
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < visibleFrames.size(); ++i) {
        const QPointF delta = centerOf(visibleFrames.at(i)) - rememberedCenter;
        const double distance = delta.x() * delta.x() + delta.y() * delta.y();
        // Only a strictly nearer screen replaces the choice: the first one wins a tie.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QRect frameForWindow(const QPointF& rememberedCenter, const QSize& windowSize, const QList<QRect>& visibleFrames) {
    const int index = nearestScreenIndex(rememberedCenter, visibleFrames);
    const QRect visible = index >= 0 ? visibleFrames.at(index) : QRect(0, 0, 0, 0);
    const double w = windowSize.width();
    const double h = windowSize.height();
    // The lower bound wins for a window larger than the frame.
    const double cx = VQX3ClampValue(rememberedCenter.x(), visible.x() + w / 2, visible.x() + visible.width() - w / 2);
    const double cy = VQX3ClampValue(rememberedCenter.y(), visible.y() + h / 2, visible.y() + visible.height() - h / 2);
    return QRect(int(std::lround(cx - w / 2)), int(std::lround(cy - h / 2)), windowSize.width(), windowSize.height());
}

} // namespace VQX3VideoWindowPlacement
