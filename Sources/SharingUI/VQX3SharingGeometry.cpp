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

QRect menuRegion(const QSize& mainScreen) {
    return QRect((mainScreen.width() - InitialRegion.width()) / 2, (mainScreen.height() - InitialRegion.height()) / 2,
                 InitialRegion.width(), InitialRegion.height());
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
    // Without a screen there is no room above: the toolbar goes inside.
    const bool up = !screen.isEmpty() && top - ToolbarStripHeight >= screen.y();
    const int x = windowFrame.x() + windowFrame.width() / 2 - ToolbarWidth / 2;
    const int stripTop = up ? top - ToolbarStripHeight : top;
    return {QRect(x, stripTop, ToolbarWidth, ToolbarStripHeight + RemoteControlBarHeight), up};
}

QRect grantListFrame(const QRect& toolbarWindow) {
    return QRect(toolbarWindow.x() + toolbarWindow.width() / 2 - 120,
                 toolbarWindow.y() + toolbarWindow.height() + toolbarWindow.height() / 2, 240, 280);
}

QRect pointerWindowFrame(const QRect& windowFrame) {
    return QRect(windowFrame.x() + windowFrame.width() / 2, windowFrame.y() + windowFrame.height() / 2 - 48, 72, 48);
}

QRect pointerPictureFrame() { return QRect(0, 24, 72, 24); }

QRegion frameShape(const QSize& window, bool region, const QRect& label) {
    const QRect all(QPoint(0, 0), window);
    const int outer = region ? RegionBorderInset : 0;
    const QRect ring = all.adjusted(outer, outer, -outer, -outer);
    const QRect hole = ring.adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
    QRegion shape = QRegion(ring).subtracted(hole.isValid() ? QRegion(hole) : QRegion());
    if (region) {
        const QSize disc(CornerMarkerSize, CornerMarkerSize);
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(window.width() - CornerMarkerSize, 0), QPoint(0, window.height() - CornerMarkerSize),
              QPoint(window.width() - CornerMarkerSize, window.height() - CornerMarkerSize)}) {
            shape += QRegion(QRect(corner, disc), QRegion::Ellipse);
        }
    }
    if (!label.isEmpty()) {
        shape += label;
    }
    return shape.intersected(all);
}

Qt::Edges resizeEdges(const QPoint& point, const QSize& window) {
    const QRect all(QPoint(0, 0), window);
    if (!all.contains(point)) {
        return {};
    }
    const int x = point.x();
    const int y = point.y();
    const int right = window.width() - 1 - x;
    const int bottom = window.height() - 1 - y;
    // A corner marker takes both of its sides.
    const bool left = x < CornerMarkerSize;
    const bool top = y < CornerMarkerSize;
    const bool nearRight = right < CornerMarkerSize;
    const bool nearBottom = bottom < CornerMarkerSize;
    if ((left || nearRight) && (top || nearBottom)) {
        return Qt::Edges(left ? Qt::LeftEdge : Qt::RightEdge) | (top ? Qt::TopEdge : Qt::BottomEdge);
    }
    // Elsewhere only the border band, up to its inner line.
    const int band = RegionBorderInset + BorderWidth;
    Qt::Edges edges;
    if (x < band) {
        edges |= Qt::LeftEdge;
    } else if (right < band) {
        edges |= Qt::RightEdge;
    }
    if (y < band) {
        edges |= Qt::TopEdge;
    } else if (bottom < band) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

QRect resizedFrame(const QRect& start, Qt::Edges edges, const QPoint& offset, const QSize& minimum) {
    int left = start.left();
    int top = start.top();
    int right = start.x() + start.width();
    int bottom = start.y() + start.height();
    if (edges & Qt::LeftEdge) {
        left = std::min(left + offset.x(), right - minimum.width());
    } else if (edges & Qt::RightEdge) {
        right = std::max(right + offset.x(), left + minimum.width());
    }
    if (edges & Qt::TopEdge) {
        top = std::min(top + offset.y(), bottom - minimum.height());
    } else if (edges & Qt::BottomEdge) {
        bottom = std::max(bottom + offset.y(), top + minimum.height());
    }
    return QRect(left, top, right - left, bottom - top);
}

} // namespace VQX3SharingGeometry
