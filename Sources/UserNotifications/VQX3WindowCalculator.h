#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>

// The screen-edge geometry of the engagement bar, in Qt's screen pixels (origin at
// the top left). A screen is its full frame and its visible frame (without panels);
// lookups answer an index into the given list, or -1. An absent screen counts as an
// empty frame.
class VQX3WindowCalculator {
public:
    enum Edge : int { Bottom = 0, Top = 1, Left = 2, Right = 3, None = 4 };
    struct Screen {
        QRect frame;
        QRect visibleFrame;
    };
    // The bar's size along and across its edge.
    static constexpr int BarLength = 624;
    static constexpr int BarThickness = 50;
    // The strip an autohidden bar leaves at its edge.
    static constexpr int AutohiddenThickness = 4;
    // Closer than this to an edge, a dropped bar takes it.
    static constexpr double SnapDistance = 100;

    // Signed distances of the frame from each edge of the visible frame: negative
    // where the frame reaches beyond that edge.
    static QMap<int, double> getEdgeDistancesForFrame(const QRect& frame, const QRect& visibleFrame);
    static double rightEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame);
    static double leftEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame);
    static double topEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame);
    static double bottomEdgeDistanceForFrame(const QRect& frame, const QRect& visibleFrame);
    static double shortestEdgeDistance(const QMap<int, double>& distances);
    // The edge of the smallest distance (the first of tied ones in edge order); None
    // without distances.
    static int shortestEdge(const QMap<int, double>& distances);
    // The edge of the shortest distance when it is below the snap distance, else None.
    static int getNearestEdgeForFrame(const QRect& frame, const QRect& visibleFrame);

    // The bar's frame on an edge of the visible frame; an empty rectangle for None.
    static QRect frameForEdge(int edge, const QRect& visibleFrame);
    // An autohidden bar: the thin strip of its frame that lies against the edge; an
    // empty rectangle for None.
    static QRect autohiddenFrameForEdge(int edge, const QRect& visibleFrame);
    // Where a drag puts the bar: the grabbed point follows the pointer, but the bar
    // never rises above the main screen's visible top.
    static QRect draggedFrame(const QRect& frame, const QPoint& pointer, const QPoint& grabbedAt,
                              const QRect& mainVisibleFrame);

    static int screenWithFrame(const QRect& frame, const QList<Screen>& screens);
    // The first screen whose visible frame holds the rectangle, else the one that
    // shares the largest area with it (an area of 0 never wins).
    static int screenContainingFrame(const QRect& frame, const QList<Screen>& screens);
    // The first screen whose visible frame holds the point.
    static int screenContainingPoint(const QPoint& point, const QList<Screen>& screens);
    // Another window's frame moved and narrowed (or shortened) so that it no longer
    // overlaps the bar's frame on the edge; unchanged when they do not overlap or for
    // None. Nothing moves other applications' windows with it (they are theirs).
    static QRect newFrameForFrame(const QRect& frame, const QRect& barFrame, int edge, const QList<Screen>& screens);
    // A rectangle measured from the top of the bounds turned to one measured from
    // their bottom, and back.
    static QRect flipCoordinates(const QRect& rect, const QRect& bounds);
};
