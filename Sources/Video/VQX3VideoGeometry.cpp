#include "VQX3VideoGeometry.h"

#include <algorithm>
#include <cmath>

namespace VQX3VideoGeometry {

double ratioForFrameSize(double width, double height) {
    if (!(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !(width > 0)) {
        return DefaultRatio;
    }
    return width / height;
}

QRectF videoRectInContainer(const QSizeF& container, double tileRatio, double videoRatio) {
    if (container.isEmpty() || !(videoRatio > 0) || !std::isfinite(videoRatio)) {
        return QRectF();
    }
    if (tileRatio > videoRatio) {
        const double width = container.height() * videoRatio;
        return QRectF((container.width() - width) / 2, 0, width, container.height());
    }
    const double height = container.width() / videoRatio;
    return QRectF(0, (container.height() - height) / 2, container.width(), height);
}

QPointF normalisedPoint(const QPointF& location, const QSizeF& size) {
    if (!(size.width() > 0) || !(size.height() > 0)) {
        return QPointF(0, 0);
    }
    return QPointF(std::clamp(location.x() / size.width(), 0.0, 1.0),
                   std::clamp(location.y() / size.height(), 0.0, 1.0));
}

bool isVideoPinningAllowed(bool verdakLayoutInitialized, bool auxilliaryViewIsHovered, double width) {
    return verdakLayoutInitialized && !auxilliaryViewIsHovered && width >= PinningMinimumWidth;
}

double selfViewHeight(ComponentMode mode, double componentHeight) {
    if (mode == ComponentMode::Roster) {
        return 65.0;
    }
    return double(0.13333334f) * componentHeight + 36.0;
}

QSizeF selfViewSize(ComponentMode mode, double componentHeight, const QSizeF& frameSize) {
    const double height = selfViewHeight(mode, componentHeight);
    return QSizeF(height * ratioForFrameSize(frameSize.width(), frameSize.height()), height);
}

Corner cornerForCenter(const QPointF& selfViewCenter, const QPointF& componentCenter) {
    // Lower half: the self-view's centre lies below the component's (strictly).
    const bool lower = selfViewCenter.y() > componentCenter.y();
    const bool left = componentCenter.x() > selfViewCenter.x();
    if (lower) {
        return left ? Corner::BottomLeft : Corner::BottomRight;
    }
    return left ? Corner::TopLeft : Corner::TopRight;
}

QRectF selfViewRectInCorner(Corner corner, const QSizeF& component, const QSizeF& selfView, double topEdge,
                            double bottomBarTop) {
    const bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    const double x = left ? SelfViewInset : component.width() - SelfViewInset - selfView.width();
    const double y = top ? topEdge + SelfViewInset : bottomBarTop - SelfViewInset - selfView.height();
    return QRectF(QPointF(x, y), selfView);
}

bool isBadgeClick(const QPointF& down, const QPointF& up) {
    const float dx = float(up.x() - down.x());
    const float dy = float(up.y() - down.y());
    return std::sqrt(dx * dx + dy * dy) < float(BadgeDragDistance);
}

} // namespace VQX3VideoGeometry
