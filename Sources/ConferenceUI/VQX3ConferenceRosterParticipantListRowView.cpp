#include "VQX3ConferenceRosterParticipantListRowView.h"

#include "VQX3ConferenceRosterParticipantListItemView.h"
#include "VQX3RosterSupport.h"

#include <QPainter>

VQX3ConferenceRosterParticipantListRowView::VQX3ConferenceRosterParticipantListRowView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(VQX3AutomationConferenceRosterParticipantRowIdentifier);
    setFocusPolicy(Qt::StrongFocus);
}

void VQX3ConferenceRosterParticipantListRowView::setSelected(bool selected) {
    if (selected == m_selected && (!m_cell || m_cell->isSelected() == selected)) {
        return;
    }
    m_selected = selected;
    if (m_cell) {
        m_cell->setSelected(selected);
    }
    update();
}

void VQX3ConferenceRosterParticipantListRowView::setCell(VQX3ConferenceRosterParticipantListItemView* cell) {
    if (m_cell && m_cell != cell) {
        m_cell->deleteLater();
    }
    m_cell = cell;
    if (cell) {
        cell->setParent(this);
        cell->setGeometry(rect());
        cell->setSelected(m_selected);
        cell->show();
        setAccessibleName(cell->participantName());
    }
}

void VQX3ConferenceRosterParticipantListRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3RosterSupport::color(m_selected ? "VQX3LightGray" : "VQX3White"));
    if (hasFocus()) {
        painter.setPen(VQX3RosterSupport::color("VQX3MidBlue"));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void VQX3ConferenceRosterParticipantListRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_cell) {
        m_cell->setGeometry(rect());
    }
}

// A row reached by the keyboard shows its controls as the pointer would, so they can
// be tabbed to and read.
void VQX3ConferenceRosterParticipantListRowView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_cell) {
        m_cell->setHovered(true);
    }
    update();
}

void VQX3ConferenceRosterParticipantListRowView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (m_cell && !m_cell->underMouse() && !m_cell->isAncestorOf(focusWidget())) {
        m_cell->setHovered(false);
    }
    update();
}
