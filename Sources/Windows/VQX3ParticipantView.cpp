#include "VQX3ParticipantView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

VQX3ParticipantView::VQX3ParticipantView(QWidget* parent) : QWidget(parent) {
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void VQX3ParticipantView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (auto delegate = m_delegate.lock()) {
        delegate->menuRequestedAtLocation(mapTo(window(), event->position()));
    }
}

void VQX3ParticipantView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
