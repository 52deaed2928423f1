#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QWidget;

// View operations: pinning a view into its parent, fitting at an aspect ratio,
// snapshots and emptying. See README.md for the layout approach.
namespace VQX3NSViewExtension {

inline const QString ClassName = QStringLiteral("NSView+VQX3Extension");

// Pins the view to all four edges of its parent (inset by the offset) in the parent's
// grid layout, made with zero margins when the parent has none. Nothing without a
// parent; from another thread it runs later on the main thread.
void fitView(QWidget* view, int offset = 0);
// Centres the view in its parent's grid layout at its preferred size.
void centerView(QWidget* view);

// The aspect ratio as the fitting compares it: rounded half away from zero to two
// decimals, in single precision.
float roundedRatio(double ratio);
enum class VQX3AspectArrangement { Wide, Tall };
struct VQX3AspectFit {
    float ratio;
    VQX3AspectArrangement arrangement;
    QRectF frame; // in the container, top-left origin
};
// Content (w, h) in a container: wide content spans the width and is centred
// vertically; tall content spans the height and is centred horizontally. Nothing
// when h or the container's height is 0.
std::optional<VQX3AspectFit> aspectFit(const QSizeF& content, const QSizeF& container);
// Keeps the view inside its parent at the content's aspect ratio, as large as fits
// and centred, from now on as the parent resizes. A second call with another ratio
// replaces the first; a ratio within 0.001 of the current one changes nothing.
void fitViewAndKeepAspectRatio(QWidget* view, const QSizeF& content);

QImage imageRepresentation(QWidget* view);
// Takes every child widget out of the view; they are deleted once control returns
// to the event loop.
void removeAllSubviews(QWidget* view);
// Lays out at once what waits for the event loop from the view up to its window: a size
// changed on a frame of an animation goes up one parent per pass of the loop, and each
// pass in between paints the places half-settled. Called after the frame's changes, the
// frame is painted once, where it ends.
void layoutSubtreeIfNeeded(QWidget* view);

} // namespace VQX3NSViewExtension
