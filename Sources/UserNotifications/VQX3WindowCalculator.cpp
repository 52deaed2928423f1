#include "VQX3WindowCalculator.h"

#include <limits>

namespace {
// Edges as lines between pixels.
int rightOf(const QRect& r) { return r.x() + r.width(); }
int bottomOf(const QRect& r) { return r.y() + r.height(); }
qint64 area(const QRect& r) { return r.isValid() ? qint64(r.width()) * r.height() : 0; }
} // namespace

// The design measures from the bottom left; in Qt's top-left screen pixels its top
// distance is measured downward from the visible top and its bottom one upward from the
// visible bottom, which gives the same numbers.
double VQX3WindowCalculator::rightEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame) {
    return double(rightOf(visibleFrame) - rightOf(frame));
}

double VQX3WindowCalculator::leftEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame) {
    return double(frame.x() - visibleFrame.x());
}

double VQX3WindowCalculator::topEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame) {
    return double(frame.y() - visibleFrame.y());
}

double VQX3WindowCalculator::bottomEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame) {
    return double(bottomOf(visibleFrame) - bottomOf(frame));
}

QMap<int, double> VQX3WindowCalculator::getEdgeDistancesForFrame(const QRect& frame, const QRect& visibleFrame) {
    return {{Bottom, bottomEdgeDistanceForFrame(frame, visibleFrame)},
            {Top, topEdgeDistanceForFrame(frame, visibleFrame)},
            {Left, leftEdgeDistanceForFrame(frame, visibleFrame)},
            {Right, rightEdgeDistanceForFrame(frame, visibleFrame)}};
}

double VQX3WindowCalculator::shortestEdgeDistance(const QMap<int, double>& distances) {
    float shortest = std::numeric_limits<float>::max();
    for (const double distance : distances) {
        if (float(distance) < shortest) {
            shortest = float(distance);
        }
    }
    return shortest;
}

int VQX3WindowCalculator::shortestEdge(const QMap<int, double>& distances) {
    float shortest = std::numeric_limits<float>::max();
    int edge = None;
    for (auto it = distances.constBegin(); it != distances.constEnd(); ++it) {
        if (float(it.value()) < shortest) {
            shortest = float(it.value());
            edge = it.key();
        }
    }
    return edge;
}

int VQX3WindowCalculator::getNearestEdgeForFrame(const QRect& frame, const QRect& visibleFrame) {
    const auto distances = getEdgeDistancesForFrame(frame, visibleFrame);
    return shortestEdgeDistance(distances) < SnapDistance ? shortestEdge(distances) : int(None);
}

QRect VQX3WindowCalculator::frameForEdge(int edge, const QRect& v) {
    const int centreX = v.x() + v.width() / 2;
    const int centreY = v.y() + v.height() / 2;
    switch (edge) {
    case Right:
        return QRect(rightOf(v) - BarThickness, centreY - BarLength / 2, BarThickness, BarLength);
    case Left:
        return QRect(v.x(), centreY - BarLength / 2, BarThickness, BarLength);
    case Top:
        return QRect(centreX - BarLength / 2, v.y(), BarLength, BarThickness);
    case Bottom:
        return QRect(centreX - BarLength / 2, bottomOf(v) - BarThickness, BarLength, BarThickness);
    default:
        return QRect();
    }
}

QRect VQX3WindowCalculator::autohiddenFrameForEdge(int edge, const QRect& visibleFrame) {
    const QRect frame = frameForEdge(edge, visibleFrame);
    switch (edge) {
    case Right:
        return QRect(rightOf(frame) - AutohiddenThickness, frame.y(), AutohiddenThickness, frame.height());
    case Left:
        return QRect(frame.x(), frame.y(), AutohiddenThickness, frame.height());
    case Top:
        return QRect(frame.x(), frame.y(), frame.width(), AutohiddenThickness);
    case Bottom:
        return QRect(frame.x(), bottomOf(frame) - AutohiddenThickness, frame.width(), AutohiddenThickness);
    default:
        return QRect();
    }
}

QRect VQX3WindowCalculator::draggedFrame(const QRect& frame, const QPoint& pointer, const QPoint& grabbedAt,
                                         const QRect& mainVisibleFrame) {
    QRect moved = frame.translated(pointer - grabbedAt);
    if (moved.y() < mainVisibleFrame.y()) {
        moved.moveTop(mainVisibleFrame.y());
    }
    return moved;
}

int VQX3WindowCalculator::screenWithFrame(const QRect& frame, const QList<Screen>& screens) {
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i].frame == frame) {
            return i;
        }
    }
    return -1;
}

int VQX3WindowCalculator::screenContainingFrame(const QRect& frame, const QList<Screen>& screens) {
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i].visibleFrame.contains(frame)) {
            return i;
        }
    }
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 shared = area(screens[i].visibleFrame.intersected(frame));
        if (shared > bestArea) {
            bestArea = shared;
            best = i;
        }
    }
    return best;
}

QRect VQX3WindowCalculator::flipCoordinates(const QRect& rect, const QRect& bounds) {
    return QRect(rect.x(), bottomOf(bounds) - bottomOf(rect), rect.width(), rect.height());
}
