#include "VQX3TooltipWindow.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3MouseDownMonitor.h"

#include <QPointer>

VQX3TooltipWindow::VQX3TooltipWindow() {
    setObjectName(VQX3AutomationTooltipWindowIdentifier);
    setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightBlue")));
    setFloatingLevel(true);
    setArrowHeight(0);
    setArrowWidth(0);
    setClosesWhenAnyWindowDisappears(true);
    setClosesWhenOtherWindowsAcceptKey(true);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
}

VQX3TooltipWindow::~VQX3TooltipWindow() { removeEventMonitor(); }

void VQX3TooltipWindow::showRelativeToRect(const QRectF& rect, QWidget* view) {
    addEventMonitor();
    VQX3Popover::showRelativeToRect(rect, view);
}

void VQX3TooltipWindow::close() {
    removeEventMonitor();
    VQX3Popover::close();
}

void VQX3TooltipWindow::addEventMonitor() {
    if (m_localEventMonitor) {
        return;
    }
    QPointer<VQX3TooltipWindow> weak(this);
    m_localEventMonitor = std::make_unique<VQX3MouseDownMonitor>(
        [weak](const QPoint&) {
            if (weak && weak->isVisible()) {
                weak->closePopover();
            }
        },
        std::function<void()>());
}

void VQX3TooltipWindow::removeEventMonitor() { m_localEventMonitor.reset(); }
