#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the parts of the video views go, in the widgets' own coordinates (origin at
// the top left, y growing downwards). Every rule here is a pure function, so that the
// views only apply what these answer.
namespace VQX3VideoGeometry {

inline constexpr double DefaultRatio = 16.0 / 9.0;
// The self-view's distance from the edges it is anchored to.
inline constexpr double SelfViewInset = 6.0;
inline constexpr double PinningMinimumWidth = 470.0;
// A press on the self-view badge that moves this far is a drag, not a click.
inline constexpr double BadgeDragDistance = 5.0;

// The corners of the self-view, numbered as the user defaults and tests know them.
enum class Corner : unsigned { TopLeft = 1, TopRight = 2, BottomRight = 3, BottomLeft = 4 };

// Where the video component is shown: in a window of its own, as the conference
// window's main content, or in the roster panel.
enum class ComponentMode : int { Detached = 0, Main = 1, Roster = 2 };

// Width over height of a frame; 16:9 for a frame without a height (or not finite).
double ratioForFrameSize(double width, double height);

// The rectangle the video takes inside a tile's container: a tile wider than the video
// fills the height and centres horizontally, any other fills the width and centres
// vertically; the bars left over show the tile's black.
QRectF videoRectInContainer(const QSizeF& container, double tileRatio, double videoRatio);

// A location on a video surface as fractions of its size, (0, 0) at the top left and
// (1, 1) at the bottom right; clamped to the surface, (0, 0) for an empty surface.
QPointF normalisedPoint(const QPointF& location, const QSizeF& size);

// Pinning inside the server's composed picture is offered when the server's layouts
// are in use, the self-view is not under the pointer and the view is wide enough.
bool isVideoPinningAllowed(bool verdakLayoutInitialized, bool auxilliaryViewIsHovered, double width);

// The self-view's height: 65 in the roster panel (mode 2), else a share of the
// component's height; its width follows the camera frame's ratio.
double selfViewHeight(ComponentMode mode, double componentHeight);
QSizeF selfViewSize(ComponentMode mode, double componentHeight, const QSizeF& frameSize);

// The corner nearest to the self-view's centre. A centre exactly on a middle line
// counts as top or right.
Corner cornerForCenter(const QPointF& selfViewCenter, const QPointF& componentCenter);

// The self-view resting in a corner: the top corners below the top edge (where the
// buttons overlay ends), the bottom ones above the bottom bar's top edge.
QRectF selfViewRectInCorner(Corner corner, const QSizeF& component, const QSizeF& selfView, double topEdge,
                            double bottomBarTop);

// Whether a press on the badge released at `up` clicks it (it moved less than 5).
bool isBadgeClick(const QPointF& down, const QPointF& up);

} // namespace VQX3VideoGeometry
