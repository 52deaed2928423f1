#include "VQX3VideoComponentOverlayView.h"

#include <QRegion>

VQX3VideoComponentOverlayView::VQX3VideoComponentOverlayView(VQX3VideoComponentDelegate* delegate,
                                                             QObject* delegateGuard, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_guard(delegateGuard) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void VQX3VideoComponentOverlayView::updateMask() {
    QRegion region;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isHidden()) {
            region += widget->geometry();
        }
    }
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

void VQX3VideoComponentOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}
