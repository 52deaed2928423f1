#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>

// The placement rules of the presenter's sharing window and toolbar, in the desktop's
// top-left coordinates. Pure; table-tested.
namespace VQX3SharingGeometry {
inline constexpr int ToolbarWidth = 295;
inline constexpr int ToolbarStripHeight = 42;
inline constexpr int RemoteControlBarHeight = 18;
inline constexpr int TopMargin = 23;
inline constexpr int RegionInset = 10;
inline constexpr QSize MinimumRegion{540, 300};
inline constexpr QSize InitialRegion{560, 300};

// The region sent for a frame window: its frame inset by 10 on every side, relative
// to the display it lies on.
QRect regionToSend(const QRect& windowFrame, const QRect& display);
// The region the sharing-type menu starts with: 560 x 300 centred on the display.
QRect initialRegion(const QRect& display);
// The region the menu's "Part of screen" asks for, in the shared display's coordinates:
// 560 x 300 with its origin at ((W - 560) / 2, (H - 300) / 2) for the main screen's size.
QRect menuRegion(const QSize& mainScreen);
// Keeps a region's frame window on its screen: its top 23 below the screen's top, its
// right, left and bottom edges inside, no larger than the screen (less the 23), and,
// when both sides are below the smallest region, that smallest size.
QRect clampRegion(const QRect& windowFrame, const QRect& screen);
// The display (by index into the list) that holds the frame's centre, or else the
// one it overlaps most; -1 for none.
int displayIndexForFrame(const QRect& frame, const QList<QRect>& displays);
struct ToolbarPlacement {
    // The toolbar window: the 42-high strip over the 18-high remote-control bar.
    QRect window;
    // True: above the frame; false: inside it along its top edge.
    bool up = true;
};
ToolbarPlacement toolbarPlacement(const QRect& windowFrame, const QRect& screen, bool region);
// The grant list under the toolbar window: 240 x 280, centred on the toolbar, its top
// half the toolbar window's height below the toolbar's bottom edge.
QRect grantListFrame(const QRect& toolbarWindow);
// The pointer window: 72 x 48 with its bottom-left corner at the frame's centre, and its
// 72 x 24 picture along its bottom edge.
QRect pointerWindowFrame(const QRect& windowFrame);
QRect pointerPictureFrame();

// The frame window's border: 4 wide along the window's edges around a display or an
// application window; for a region, the border band 3 to 7 in from the edges with a
// 12 x 12 marker disc in each corner.
inline constexpr int BorderWidth = 4;
inline constexpr int RegionBorderInset = 3;
inline constexpr int CornerMarkerSize = 12;
// What the frame window shows (and where it takes the pointer): its border and the state
// label, nothing of the shared content inside, so that what lies beneath shows through
// unchanged on any desktop. The label may be empty.
QRegion frameShape(const QSize& window, bool region, const QRect& label);
// Which edges a press at the point resizes in a region's frame window of that size: the
// border band's side, or both sides at a corner marker; none elsewhere.
Qt::Edges resizeEdges(const QPoint& point, const QSize& window);
// The frame after dragging those edges by the offset: the opposite edges stay, and no
// side goes below the smallest size.
QRect resizedFrame(const QRect& start, Qt::Edges edges, const QPoint& offset, const QSize& minimum);
} // namespace VQX3SharingGeometry
