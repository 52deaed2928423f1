// Contacts dropped on the dial pad: their phone addresses go into the number field.

#include "VQX3DialPadView.h"

#include "Sources/Toolkit/VQX3Containers.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

namespace {

// The contacts themselves come from the contacts manager, never from the drag.
bool carriesContacts(const QDropEvent* event) {
    return event->mimeData() && event->mimeData()->hasFormat(VQX3DraggedContactsPasteboardType);
}

} // namespace

bool VQX3DialPadView::isDropOverlayShown() const { return m_dropOverlay && m_dropOverlay->targetAlphaValue() > 0.0; }

void VQX3DialPadView::dragEnterEvent(QDragEnterEvent* event) {
    if (!carriesContacts(event)) {
        event->ignore();
        return;
    }
    m_dropOverlay->animateAlphaValue(1.0);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3DialPadView::dragMoveEvent(QDragMoveEvent* event) {
    if (!carriesContacts(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3DialPadView::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    if (m_dropOverlay) {
        m_dropOverlay->animateAlphaValue(0.0);
    }
}

void VQX3DialPadView::dropEvent(QDropEvent* event) {
    if (m_dropOverlay) {
        m_dropOverlay->animateAlphaValue(0.0);
    }
    if (!carriesContacts(event) || !performDragOperation()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool VQX3DialPadView::performDragOperation() {
    const QList<VQX3ContactPtr> dragged = m_delegate ? m_delegate->draggedContacts() : QList<VQX3ContactPtr>();
    if (dragged.isEmpty()) {
        return false;
    }
    for (const auto& contact : dragged) {
        // The contact's preferred phone address as it stands (the empty text without one);
        // the last contact wins.
        setText(contact ? contact->phoneAddress() : QString());
    }
    updateButtonStates();
    return true;
}
