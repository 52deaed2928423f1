#include "VQX3ErrorCenterWindow.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3MouseDownMonitor.h"

#include <QPointer>

VQX3ErrorCenterWindow::VQX3ErrorCenterWindow() {
    setObjectName(VQX3AutomationErrorCenterWindowIdentifier);
    setPreferredArrowPosition(0.5);
    setArrowHeight(ArrowHeight);
    setArrowWidth(ArrowWidth);
    setVerticalOffset(VerticalOffset);
    setEdgeMask(VQX3PopoverPlacement::Below);
    setDefaultEdge(VQX3PopoverPlacement::Below);
    setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

VQX3ErrorCenterWindow::~VQX3ErrorCenterWindow() { removeEventMonitors(); }

void VQX3ErrorCenterWindow::showRelativeToRect(const QRectF& rect, QWidget* view) {
    removeEventMonitors();
    // A press in another application shows here as the application losing the focus.
    QPointer<VQX3ErrorCenterWindow> weak(this);
    m_eventMonitor = std::make_unique<VQX3MouseDownMonitor>(
        [weak](const QPoint& position) {
            if (weak) {
                weak->onMouseDown(position);
            }
        },
        [weak] {
            if (weak && weak->isVisible()) {
                weak->closePopover();
            }
        });
    VQX3Popover::showRelativeToRect(rect, view);
}

void VQX3ErrorCenterWindow::onMouseDown(const QPoint& globalPosition) {
    if (!isVisible()) {
        return;
    }
    const auto inside = [&globalPosition](const QWidget* widget) {
        return widget && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(globalPosition);
    };
    if (inside(this) || inside(shownRelativeToView())) {
        return;
    }
    closePopover();
}

void VQX3ErrorCenterWindow::removeEventMonitors() { m_eventMonitor.reset(); }

void VQX3ErrorCenterWindow::close() {
    removeEventMonitors();
    VQX3Popover::close();
}
