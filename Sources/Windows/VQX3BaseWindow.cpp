/*
 * Keeps one shade widget over the window while requests outnumber dismissals, and fits it again
 * whenever the window is resized. Shading of the content area alone is passed on to two installed
 * callbacks and has no count here. The lookup for glued windows sits in one slot that all windows
 * share, so a newly installed lookup replaces the earlier one for all of them.
 */
#include "VQX3BaseWindow.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include <QResizeEvent>

VQX3BaseWindow::VQX3BaseWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

namespace {
VQX3BaseWindow::GluedWindowLookup& gluedWindowLookup() {
    static SharedSlot<VQX3BaseWindow::GluedWindowLookup> slot;
    return *slot;
}
} // namespace

void VQX3BaseWindow::setGluedWindowLookup(GluedWindowLookup lookup) { gluedWindowLookup() = std::move(lookup); }

QWidget* VQX3BaseWindow::windowGluedTo(const QWidget* window) {
    return gluedWindowLookup() ? gluedWindowLookup()(window) : nullptr;
}

QWidget* VQX3BaseWindow::requestShadeView() { return requestShadeViewConsumingMouseEvents(false); }

QWidget* VQX3BaseWindow::requestShadeViewConsumingMouseEvents(bool consumeMouseEvents) {
    // The count rises even if no shade can be made below, so the request still needs its
    // dismissal. Two requests and one dismissal leave a count of 1 and the shade in place.
    ++m_shadeCount;
    // Only a new shade takes the mouse flag; later requests only count.
    if (!m_shade) {
        auto* shade = VQX3NSWindowExtension::shadeWindow(this);
        if (shade) {
            shade->setConsumeMouseEvents(consumeMouseEvents);
            shade->setGeometry(rect());
            shade->raise();
        }
        m_shade = shade;
    }
    return m_shade;
}

void VQX3BaseWindow::dismissShadeView() {
    // A surplus dismissal is dropped; a negative count would cancel out a later request.
    if (m_shadeCount == 0) {
        return;
    }
    if (--m_shadeCount == 0 && m_shade) {
        m_shade->hide();
        // Deletion waits for the event loop, so a dismissal made while the shade handles an event
        // doesn't destroy it under its own handler.
        m_shade->deleteLater();
        m_shade = nullptr;
    }
}

void VQX3BaseWindow::setContentShadeHandlers(std::function<void()> request, std::function<void()> dismiss) {
    m_requestContentShade = std::move(request);
    m_dismissContentShade = std::move(dismiss);
}

void VQX3BaseWindow::requestContentShadeView() {
    if (m_requestContentShade) {
        m_requestContentShade();
    }
}

void VQX3BaseWindow::dismissContentShadeView() {
    if (m_dismissContentShade) {
        m_dismissContentShade();
    }
}

void VQX3BaseWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_shade) {
        m_shade->setGeometry(rect());
    }
}
