#pragma once

class QEvent;
class QWidget;

// The opacity at which a widget that honours it draws all of itself: a fade that needs no
// off-screen render of the widget on each frame, as an opacity effect makes. The toolkit's
// hover buttons honour it (their overlays are widgets of their own); 1 until set.
namespace VQX3ContentOpacity {
double of(const QWidget* widget);
// Clamped to 0..1; a change repaints the widget. At 0 it draws nothing.
void set(QWidget* widget, double opacity);
// Whether the event a widget receives says that its opacity was set: a widget whose parts
// are widgets of their own passes it on to them there, not while it paints (a part changed
// while the window paints is painted again in a pass of its own).
bool isChange(const QEvent* event);
} // namespace VQX3ContentOpacity
