/*
 * Provides a popover that closes itself on certain mouse presses, and a rounded bubble with an
 * optional arrow. Showing the popover installs a mouse monitor, whose callback compares a press in
 * global coordinates with the popover, its anchor and the anchor's window; closing or destroying
 * the popover removes the monitor. The bubble works apart from this: a column layout stacks the
 * arrow image on a body that paints itself.
 */
#include "VQX3ToggledPopover.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "VQX3MouseDownMonitor.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QHBoxLayout>
#include <QVBoxLayout>

VQX3ToggledPopover::VQX3ToggledPopover(quint64 styleMask) : VQX3Popover(styleMask) {}

VQX3ToggledPopover::~VQX3ToggledPopover() { removeEventMonitors(); }

void VQX3ToggledPopover::showRelativeToRect(const QRectF& rect, QWidget* view) {
    addEventMonitors();
    VQX3Popover::showRelativeToRect(rect, view);
}

void VQX3ToggledPopover::addEventMonitors() {
    // Showing again while a monitor exists keeps that one, so a press is not handled twice.
    if (m_eventMonitor) {
        return;
    }
    // The weak pointer turns a callback that outlives the popover into a no-op.
    QPointer<VQX3ToggledPopover> self(this);
    m_eventMonitor = std::make_unique<VQX3MouseDownMonitor>(
        [self](const QPoint& position) {
            if (self) {
                self->onMouseDown(position);
            }
        },
        nullptr);
}

void VQX3ToggledPopover::removeEventMonitors() { m_eventMonitor.reset(); }

void VQX3ToggledPopover::close() {
    removeEventMonitors();
    VQX3Popover::close();
}

void VQX3ToggledPopover::applicationDidResignActiveNotification() {
    if (isVisible()) {
        close();
    }
}

// Closes only for a press inside the anchor's window but outside the anchor, the popover and the
// extra area. With the window at (100, 100) sized 800 by 600 and the anchor at (200, 150) sized 80
// by 24, presses at (210, 160), on the anchor, and (50, 50), outside the window, leave it open;
// one at (700, 600) closes it unless the popover or extra area lies there.
void VQX3ToggledPopover::onMouseDown(const QPoint& globalPosition) {
    QWidget* anchor = shownRelativeToView();
    if (!anchor || !isVisible()) {
        return;
    }
    auto global = [](QWidget* widget, const QRectF& rect) {
        return QRectF(QPointF(widget->mapToGlobal(rect.topLeft().toPoint())), rect.size());
    };
    QWidget* content = subViewController() ? subViewController() : this;
    const QRectF popoverRect = global(this, QRectF(rect()));
    const QRectF anchorRect = global(anchor, QRectF(anchor->rect()));
    QWidget* anchorWindow = anchor->window();
    const QRectF anchorWindowRect = global(anchorWindow, QRectF(anchorWindow->rect()));
    // The extra area is in the content's coordinates. An empty one becomes a null rectangle, which
    // contains no point.
    const QRectF extraRect =
        m_additionalNonClosingArea.isEmpty() ? QRectF() : global(content, m_additionalNonClosingArea);
    const QPointF point(globalPosition);
    if (anchorWindowRect.contains(point) && !anchorRect.contains(point) && !popoverRect.contains(point) &&
        !extraRect.contains(point)) {
        closePopover();
    }
}

namespace {
// The bubble's body: a rounded rectangle in one colour.
class DecoratedBody : public QWidget {
public:
    DecoratedBody(const QColor& color, double radius, QWidget* parent)
        : QWidget(parent), m_color(color), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, m_color);
    }

private:
    QColor m_color;
    double m_radius;
};
} // namespace

VQX3DecoratedView::VQX3DecoratedView(QWidget* parent)
    : VQX3DecoratedView(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3OffWhite")), QImage(), 5, parent) {}

VQX3DecoratedView::VQX3DecoratedView(const QColor& backgroundColor, const QImage& arrowImage, double cornerRadius,
                                     QWidget* parent)
    : QWidget(parent), m_backgroundColor(backgroundColor), m_cornerRadius(cornerRadius) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The arrow sits over the body's left part, pointing up at what the bubble explains.
    auto* arrowRow = new QHBoxLayout;
    arrowRow->setContentsMargins(16, 0, 0, 0);
    m_arrowView = new VQX3ImageView(this);
    m_arrowView->setImage(arrowImage);
    // Without an image the arrow takes 0 by 0, so the body starts at the top.
    m_arrowView->setFixedSize(arrowImage.isNull() ? QSize(0, 0) : arrowImage.size());
    arrowRow->addWidget(m_arrowView);
    arrowRow->addStretch(1);
    column->addLayout(arrowRow);
    m_containerView = new DecoratedBody(backgroundColor, cornerRadius, this);
    column->addWidget(m_containerView, 1);
}

VQX3DecoratedView* VQX3DecoratedView::bubbleView(QWidget* parent) {
    // The parent owns the bubble; with a null parent the caller must delete it.
    return new VQX3DecoratedView(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3OffWhite")),
                                 VQX3ToolkitImages::imageNamed(QStringLiteral("bubble-view-triangle-arrow")), 5,
                                 parent);
}
