#include "VQX3CallStackDragAndDropItemView.h"

#include "VQX3CallStackRules.h"

#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Toolkit/VQX3Tables.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// The drag's picture from its data of the first type it carries; false when it carries
// neither and keeps its picture. A drag carries one item, so the first item changed is
// this one.
bool setDraggingImage(QDrag* drag, const QString& type, const QString& otherwise) {
    const bool changed = VQX3NSImageExtension::setDraggingImageWithType(drag, type) ||
                         VQX3NSImageExtension::setDraggingImageWithType(drag, otherwise);
    if (changed) {
        VQX3RunningDrag::showPicture(drag);
    }
    return changed;
}
} // namespace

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

VQX3CallStackDraggingInfo VQX3CallStackDragAndDropItemView::draggingInfo(const QDropEvent* event) {
    // Qt names the source of a drag this program runs; a marked drag is one of them.
    const QMimeData* data = event->mimeData();
    return {data, event->source() != nullptr || VQX3RunningDrag::carrying(data)};
}

bool VQX3CallStackDragAndDropItemView::asksDelegate(const VQX3CallStackDraggingInfo& info) const {
    return m_acceptsTypes && carriesKnownType(info.data) && m_dragDelegate &&
           m_dragDelegate->callAcceptsDropWithDraggingInfo(info);
}

void VQX3CallStackDragAndDropItemView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag this program runs is reached for its picture and pointer.
    m_enteredDrag = VQX3RunningDrag::carrying(event->mimeData());
    const VQX3CallStackDraggingInfo info = draggingInfo(event);
    m_enteredData = info.data;
    m_enteredFromThisProgram = info.startedInThisProgram;
    m_lastAnswer = asksDelegate(info);
    showOverlay(m_lastAnswer);
    if (m_lastAnswer) {
        // The call's drop picture, or a contact's staging one.
        setDraggingImage(m_enteredDrag, VQX3CallStackRules::CallDropImagePasteboardType,
                         VQX3StagingAreaDropImagePasteboardType);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else if (m_acceptsTypes && carriesKnownType(info.data)) {
        // The pointer shows again, as the platform's not-allowed pointer, in place of the
        // one the drag has for places that refuse it, kept to give back. The row hears
        // the drag's moves and its leaving only when it takes the entry: it does, with no
        // operation, and refuses every move, so that the drop is never made here.
        if (m_enteredDrag) {
            m_pointerBeforeRefusal = m_enteredDrag->dragCursor(Qt::IgnoreAction);
            m_enteredDrag->setDragCursor(QPixmap(), Qt::IgnoreAction);
        }
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    } else {
        event->ignore(); // drags of other kinds are none of the row's business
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
        if (asksDelegate({m_enteredData.data(), m_enteredFromThisProgram})) {
            // The call's drag picture again, or a contact's.
            setDraggingImage(m_enteredDrag, VQX3CallStackRules::CallDragImagePasteboardType,
                             VQX3DraggedContactsPasteboardType);
        }
        // A row that refused the drag as it came gives the drag its own pointer back, also
        // when the answer has turned since: the not-allowed pointer must not outlive the row.
        restorePointer();
    }
    m_enteredData = nullptr;
    m_enteredDrag = nullptr;
    m_pointerBeforeRefusal.reset();
    showOverlay(false);
    m_lastAnswer = false;
    QWidget::dragLeaveEvent(event);
}

void VQX3CallStackDragAndDropItemView::restorePointer() {
    // The arrow, hidden again as the drag had it: the drag's own pointer comes back.
    if (m_enteredDrag && m_pointerBeforeRefusal) {
        m_enteredDrag->setDragCursor(*m_pointerBeforeRefusal, Qt::IgnoreAction);
    }
}

void VQX3CallStackDragAndDropItemView::dropEvent(QDropEvent* event) {
    m_enteredData = nullptr;
    m_enteredDrag = nullptr;
    m_pointerBeforeRefusal.reset();
    showOverlay(false);
    const VQX3CallStackDraggingInfo info = draggingInfo(event);
    const bool taken = m_acceptsTypes && m_dragDelegate && m_dragDelegate->performCallDropOperation(info, window());
    m_lastAnswer = false;
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
