#include "VQX3PIPBadgeButton.h"

#include "Sources/Video/VQX3VideoGeometry.h"

#include <QMouseEvent>

VQX3PIPBadgeButton::VQX3PIPBadgeButton(QWidget* parent) : VQX3HoverButton(parent) {}

void VQX3PIPBadgeButton::mousePressEvent(QMouseEvent* event) {
    m_mouseDownLocation = event->globalPosition();
    VQX3HoverButton::mousePressEvent(event);
}

void VQX3PIPBadgeButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        VQX3HoverButton::mouseReleaseEvent(event);
        return;
    }
    const bool click = VQX3VideoGeometry::isBadgeClick(m_mouseDownLocation, event->globalPosition());
    setDown(false);
    if (click) {
        emit clicked(false);
    }
    event->accept();
}
