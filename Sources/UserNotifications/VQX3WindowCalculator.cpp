/*
 * Computes where the bar sits on a screen edge, which edge a dropped bar takes, and how another
 * window's frame makes room for it. It is pure arithmetic on rectangles and screen lists, with no
 * state between calls. A drop goes from the four edge distances to the nearest edge, and from
 * there frameForEdge() gives the bar's place and autohiddenFrameForEdge() cuts the thin strip out
 * of that.
 */
#include "VQX3WindowCalculator.h"

#include <limits>

namespace {
// Edges as lines between pixels.
int rightOf(const QRect& r) { return r.x() + r.width(); }
// QRect::bottom() names the last pixel inside, one less than this sum: y 0 with height 1080 gives
// 1080 here, not 1079. Mixing the two would shift frames by a pixel.
int bottomOf(const QRect& r) { return r.y() + r.height(); }
// Widened before multiplying so that a large area cannot overflow int; an empty intersection
// counts as 0.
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
    // QMap iterates by key, so the distances are visited as Bottom, Top, Left, Right whatever the
    // order here; shortestEdge() settles ties by that.
    return {{Bottom, bottomEdgeDistanceForFrame(frame, visibleFrame)},
            {Top, topEdgeDistanceForFrame(frame, visibleFrame)},
            {Left, leftEdgeDistanceForFrame(frame, visibleFrame)},
            {Right, rightEdgeDistanceForFrame(frame, visibleFrame)}};
}

double VQX3WindowCalculator::shortestEdgeDistance(const QMap<int, double>& distances) {
    // Also the answer for an empty map, which is then far above any snap distance.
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
    // A negative distance is the shortest of all: a bar reaching 20 pixels beyond the right edge
    // has -20 there and snaps to Right. A distance of exactly 100 does not snap.
    return shortestEdgeDistance(distances) < SnapDistance ? shortestEdge(distances) : int(None);
}

// For a visible frame at (0, 25) of 1920 by 1055 the centre is (960, 552), so the bottom bar
// starts at x 960 - 312 = 648 and y 1080 - 50 = 1030.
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

// The strip keeps the bar's length and its outer side. A right bar from x 1870 to 1920 leaves a
// strip starting at 1916.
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
    // Moves the frame without resizing it. Only the top is limited; the other sides may leave the
    // screen during a drag.
    if (moved.y() < mainVisibleFrame.y()) {
        moved.moveTop(mainVisibleFrame.y());
    }
    return moved;
}

// Compares full frames for exact equality, unlike the lookups below, which use the visible frames.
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
        // Strictly greater, so the first of equally shared screens wins and a frame that touches
        // no screen leaves -1.
        if (shared > bestArea) {
            bestArea = shared;
            best = i;
        }
    }
    return best;
}

// Its own inverse: with bounds from 0 to 1000, a rectangle at y 100 that is 200 high goes to 1000
// - 300 = 700, and from there to 1000 - 900 = 100.
QRect VQX3WindowCalculator::flipCoordinates(const QRect& rect, const QRect& bounds) {
    return QRect(rect.x(), bottomOf(bounds) - bottomOf(rect), rect.width(), rect.height());
}

int VQX3WindowCalculator::screenContainingPoint(const QPoint& point, const QList<Screen>& screens) {
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i].visibleFrame.contains(point)) {
            return i;
        }
    }
    return -1;
}

QRect VQX3WindowCalculator::newFrameForFrame(const QRect& frame, const QRect& barFrame, int edge,
                                             const QList<Screen>& screens) {
    // Rectangles that merely touch do not intersect, so a frame already moved clear of the bar is
    // left as it is.
    if (!frame.intersects(barFrame)) {
        return frame;
    }
    const auto visibleFrameAt = [&screens](int index) { return index >= 0 ? screens[index].visibleFrame : QRect(); };
    // An absent screen counts as an empty rectangle.
    const QRect overlap = frame.intersected(barFrame);
    const QRect beside = visibleFrameAt(screenContainingFrame(frame, screens));
    switch (edge) {
    case Bottom:
    case Top: {
        // Away from the bar by the overlap, shortened rather than pushed out of the
        // visible frame of the screen that holds the window's top left corner.
        const QRect visible = visibleFrameAt(screenContainingPoint(frame.topLeft(), screens));
        if (edge == Bottom) {
            // With the bar's top at 1030 and the visible top at 25, a window from 500 to 1050
            // overlaps by 20 and moves up to 480 at full height. One from 25 to 1080 cannot move
            // up, so it stays at 25 and shrinks to 1005.
            const int bottom = bottomOf(frame) - overlap.height();
            const int top = qMax(bottom - frame.height(), visible.y());
            return QRect(frame.x(), top, frame.width(), qMax(bottom - top, 0));
        }
        // The mirror case: a window from 25 to 1080 under a bar that ends at 75 starts at 75 and
        // is cut to 1005 high.
        const int top = frame.y() + overlap.height();
        return QRect(frame.x(), top, frame.width(), qMax(qMin(frame.height(), bottomOf(visible) - top), 0));
    }
    case Left:
        // Right of the bar by the overlap, no wider than the room right of the bar.
        return QRect(frame.x() + overlap.width(), frame.y(),
                     qMax(qMin(frame.width(), rightOf(beside) - rightOf(barFrame)), 0), frame.height());
    case Right:
        // Left of the bar (never past x 0), no wider than the room left of the bar.
        return QRect(qMax(frame.x() - (rightOf(frame) - barFrame.x()), 0), frame.y(),
                     qMax(qMin(frame.width(), barFrame.x() - beside.x()), 0), frame.height());
    default:
        return frame;
    }
}
