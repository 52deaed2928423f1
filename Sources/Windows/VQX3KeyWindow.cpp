/*
 * Frameless windows that activate and raise themselves on every show event, the second of which
 * hosts one replaceable content widget in a margin-free grid cell.
 */
#include "VQX3KeyWindow.h"

#include <QGridLayout>

VQX3KeyWindow::VQX3KeyWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setFocusPolicy(Qt::StrongFocus);
}

void VQX3KeyWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    activateWindow();
    raise();
}

VQX3WindowWithViewController::VQX3WindowWithViewController(QWidget* parent) : VQX3KeyWindow(parent) {
    // The keyboard goes to the content's controls; the window is no stop between them.
    setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
}

void VQX3WindowWithViewController::setViewController(QWidget* controller) {
    if (m_viewController == controller) {
        return;
    }
    // The QPointer reads null if the old content was already destroyed. Deletion waits for the
    // event loop, so content may replace itself from its own handler.
    if (m_viewController) {
        m_viewController->deleteLater();
    }
    m_viewController = controller;
    if (controller) {
        controller->setParent(this);
        static_cast<QGridLayout*>(layout())->addWidget(controller, 0, 0);
        controller->show();
    }
}
