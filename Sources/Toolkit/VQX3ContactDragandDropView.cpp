#include "VQX3ContactDragandDropView.h"

#include "VQX3ContactPasteboardTypes.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

VQX3ContactDragandDropView::VQX3ContactDragandDropView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationContactDragandDropViewIdentifier);
}

Qt::DropAction VQX3ContactDragandDropView::draggingEntered(const QMimeData* data) {
    m_draggedData = data;
    if (const auto delegate = m_delegate.lock()) {
        const Qt::DropAction offered = delegate->draggingEntered(data);
        if (offered != Qt::CopyAction) {
            return offered;
        }
    }
    // Taken (or nobody to ask): the staging drop image the drag carries, where it carries one.
    if (data && data->hasFormat(VQX3StagingAreaDropImagePasteboardType)) {
        m_draggingImage = QImage::fromData(data->data(VQX3StagingAreaDropImagePasteboardType));
    }
    update();
    return Qt::CopyAction;
}

void VQX3ContactDragandDropView::draggingUpdated(const QPoint& position) {
    m_dragPosition = position;
    update();
}

void VQX3ContactDragandDropView::draggingExited(const QMimeData* given) {
    // Without data, the drag that entered (it lives until the drag ends).
    const QMimeData* data = given ? given : m_draggedData;
    // The drag shows its own badge again.
    if (data && data->hasFormat(VQX3DraggedContactsPasteboardType)) {
        m_draggingImage = QImage();
    }
    m_draggedData = nullptr;
    update();
    if (const auto delegate = m_delegate.lock()) {
        delegate->draggingExited(data);
    }
}

void VQX3ContactDragandDropView::draggingEnded(const QMimeData* data) {
    m_draggingImage = QImage();
    m_draggedData = nullptr;
    update();
    if (const auto delegate = m_delegate.lock()) {
        delegate->draggingEnded(data);
    }
}

bool VQX3ContactDragandDropView::performDragOperation(const QMimeData* data) {
    const auto delegate = m_delegate.lock();
    return delegate && delegate->performDragOperation(data);
}

void VQX3ContactDragandDropView::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction action = draggingEntered(event->mimeData());
    m_dragPosition = event->position().toPoint();
    if (action == Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQX3ContactDragandDropView::dragMoveEvent(QDragMoveEvent* event) {
    draggingUpdated(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3ContactDragandDropView::dragLeaveEvent(QDragLeaveEvent* event) {
    draggingExited(m_draggedData);
    event->accept();
}

void VQX3ContactDragandDropView::dropEvent(QDropEvent* event) {
    const bool taken = performDragOperation(event->mimeData());
    draggingEnded(event->mimeData());
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQX3ContactDragandDropView::paintEvent(QPaintEvent*) {
    if (m_draggingImage.isNull()) {
        return;
    }
    QPainter painter(this);
    const QPoint topLeft = m_dragPosition - QPoint(m_draggingImage.width() / 2, m_draggingImage.height() / 2);
    painter.drawImage(topLeft, m_draggingImage);
}
