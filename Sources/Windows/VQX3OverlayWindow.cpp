/*
 * Covers a window with a frameless tool window and passes activation on to the window beneath. The
 * constructor copies that window's position and size and adds a shade view, which resizeEvent()
 * keeps at full size until remove() discards it. When the overlay becomes active it calls
 * becomeKeyWindow() beneath, through which a main window hands the keyboard to its glued alert.
 */
#include "VQX3OverlayWindow.h"

#include "Sources/Windows/VQX3BaseWindow.h"

#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include <QResizeEvent>

VQX3OverlayWindow::VQX3OverlayWindow(QWidget* windowBeneath)
    // A window of the window beneath: it stays above that window and goes with it.
    : QWidget(windowBeneath ? windowBeneath->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint),
      m_windowBeneath(windowBeneath) {
    setObjectName(VQX3AutomationOverlayWindowIdentifier);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (windowBeneath) {
        setGeometry(QRect(windowBeneath->frameGeometry().topLeft(), windowBeneath->size()));
    }
    m_overlayView = VQX3NSWindowExtension::shadeWindowWithBackgroundColor(this, QColor(Qt::red), 0.01);
}

VQX3OverlayWindow::~VQX3OverlayWindow() = default;

void VQX3OverlayWindow::remove() {
    if (m_overlayView) {
        // Hidden first because deleteLater() acts only once the event loop runs; the null pointer
        // makes a second remove() or a later resize skip the view.
        m_overlayView->hide();
        m_overlayView->deleteLater();
        m_overlayView = nullptr;
    }
    hide();
}

void VQX3OverlayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_overlayView) {
        m_overlayView->setGeometry(rect());
    }
}

void VQX3OverlayWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (auto* beneath = qobject_cast<VQX3BaseWindow*>(m_windowBeneath.data())) {
            beneath->becomeKeyWindow();
        }
    }
}
