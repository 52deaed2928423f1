#include "VQX3UserPopupWindow.h"

#include "VQX3UserPopupWindowController.h"

#include <QKeyEvent>
#include <QVBoxLayout>

VQX3UserPopupWindow::VQX3UserPopupWindow(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(VQX3AutomationUserPopupWindowIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void VQX3UserPopupWindow::orderOut() { hide(); }

void VQX3UserPopupWindow::setVisible(bool visible) {
    if (!visible && isVisible()) {
        // The first responder goes first: an edit of the note ends (and is published)
        // while the window still shows.
        if (QWidget* focused = focusWidget()) {
            focused->clearFocus();
        }
    }
    QWidget::setVisible(visible);
}

void VQX3UserPopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_windowController) {
        orderOut();
        return;
    }
    QWidget::keyPressEvent(event);
}
