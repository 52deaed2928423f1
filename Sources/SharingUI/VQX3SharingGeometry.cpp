#include "VQX3SharingGeometry.h"

#include <algorithm>

namespace VQX3SharingGeometry {

QRect regionToSend(const QRect& windowFrame, const QRect& display) {
    return windowFrame.adjusted(RegionInset, RegionInset, -RegionInset, -RegionInset).translated(-display.topLeft());
}

QRect initialRegion(const QRect& display) {
    const QSize size = InitialRegion.boundedTo(display.size());
    return QRect(display.x() + (display.width() - size.width()) / 2,
                 display.y() + (display.height() - size.height()) / 2, size.width(), size.height());
}

QRect clampRegion(const QRect& windowFrame, const QRect& screen) {
    int x = windowFrame.x();
    int y = windowFrame.y();
    int w = windowFrame.width();
    int h = windowFrame.height();
    if (y <= screen.y() + TopMargin) {
        y = screen.y() + TopMargin;
    }
    if (x + w >= screen.x() + screen.width()) {
        x = screen.x() + screen.width() - w;
    }
    x = std::max(x, screen.x());
    if (y + h > screen.y() + screen.height()) {
        y = std::max(screen.y() + TopMargin, screen.y() + screen.height() - h);
    }
    w = std::min(w, screen.width());
    h = std::min(h, screen.height() - TopMargin);
    if (w < MinimumRegion.width() && h < MinimumRegion.height()) {
        w = MinimumRegion.width();
        h = MinimumRegion.height();
    }
    return QRect(x, y, w, h);
}

int displayIndexForFrame(const QRect& frame, const QList<QRect>& displays) {
    for (int i = 0; i < displays.size(); ++i) {
        if (displays.at(i).contains(frame.center())) {
            return i;
        }
    }
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < displays.size(); ++i) {
        const QRect common = displays.at(i).intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

ToolbarPlacement toolbarPlacement(const QRect& windowFrame, const QRect& screen, bool region) {
    const int top = windowFrame.y() + (region ? 3 : 0);
    const bool up = top - ToolbarStripHeight >= screen.y();
    const int x = windowFrame.x() + windowFrame.width() / 2 - ToolbarWidth / 2;
    const int stripTop = up ? top - ToolbarStripHeight : top;
    return {QRect(x, stripTop, ToolbarWidth, ToolbarStripHeight + RemoteControlBarHeight), up};
}

QRect pointerWindowFrame(const QRect& windowFrame) { return QRect(windowFrame.center(), QSize(72, 48)); }

} // namespace VQX3SharingGeometry
