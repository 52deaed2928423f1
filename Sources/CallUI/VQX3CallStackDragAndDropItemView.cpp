#include "VQX3CallStackDragAndDropItemView.h"

#include "VQX3CallStackRules.h"

#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

VQX3CallStackDragAndDropItemView::VQX3CallStackDragAndDropItemView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    // Laid over the whole row, frontmost while it shows, and hidden while no drop would
    // be taken. The row sizes it itself, so that a row no drag passes over does nothing
    // more for it than keep its size.
    m_overlay = new VQX3OverlayView(this);
    m_overlay->setObjectName(VQX3AutomationCallStackDropOverlayIdentifier);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setAlphaValue(0.0);
    m_overlay->setGeometry(rect());
}

void VQX3CallStackDragAndDropItemView::setAcceptsDraggedTypes(bool accepts) {
    m_acceptsTypes = accepts;
    setAcceptDrops(accepts);
}

bool VQX3CallStackDragAndDropItemView::overlayShown() const { return m_overlay->targetAlphaValue() > 0; }

bool VQX3CallStackDragAndDropItemView::carriesKnownType(const QMimeData* data) {
    return data && (data->hasFormat(VQX3CallStackRules::CallIdPasteboardType) ||
                    data->hasFormat(VQX3DraggedContactsPasteboardType));
}

void VQX3CallStackDragAndDropItemView::showOverlay(bool shown) {
    if (m_overlay->targetAlphaValue() != (shown ? 1.0 : 0.0)) {
        m_overlay->raise();
        m_overlay->animateAlphaValue(shown ? 1.0 : 0.0);
    }
}

void VQX3CallStackDragAndDropItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

bool VQX3CallStackDragAndDropItemView::asksDelegate(const VQX3CallStackDraggingInfo& info) const {
    return m_acceptsTypes && carriesKnownType(info.data) && m_dragDelegate &&
           m_dragDelegate->callAcceptsDropWithDraggingInfo(info);
}

void VQX3CallStackDragAndDropItemView::dragEnterEvent(QDragEnterEvent* event) {
    const VQX3CallStackDraggingInfo info{event->mimeData(), event->source() != nullptr};
    m_enteredData = info.data;
    m_enteredFromThisProgram = info.startedInThisProgram;
    m_lastAnswer = asksDelegate(info);
    showOverlay(m_lastAnswer);
    if (m_lastAnswer) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQX3CallStackDragAndDropItemView::dragMoveEvent(QDragMoveEvent* event) {
    if (m_lastAnswer) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQX3CallStackDragAndDropItemView::dragLeaveEvent(QDragLeaveEvent* event) {
    // The delegate is asked again as the drag leaves, with what it carried when it came.
    // Whatever the answer, the veil goes: no other event would take it away, as a drop
    // target hears nothing of a drag that ends elsewhere.
    if (m_enteredData) {
        asksDelegate({m_enteredData.data(), m_enteredFromThisProgram});
    }
    m_enteredData = nullptr;
    showOverlay(false);
    m_lastAnswer = false;
    QWidget::dragLeaveEvent(event);
}

void VQX3CallStackDragAndDropItemView::dropEvent(QDropEvent* event) {
    m_enteredData = nullptr;
    showOverlay(false);
    const VQX3CallStackDraggingInfo info{event->mimeData(), event->source() != nullptr};
    const bool taken = m_acceptsTypes && m_dragDelegate && m_dragDelegate->performCallDropOperation(info, window());
    m_lastAnswer = false;
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
