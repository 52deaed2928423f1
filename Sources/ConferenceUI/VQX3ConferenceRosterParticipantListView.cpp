#include "VQX3ConferenceRosterParticipantListView.h"

#include "VQX3ConferenceRosterParticipantListHeaderView.h"
#include "VQX3ConferenceRosterParticipantTableView.h"
#include "VQX3RosterSupport.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

VQX3ConferenceRosterParticipantListView::VQX3ConferenceRosterParticipantListView(
    std::weak_ptr<VQX3ConferenceRosterParticipantListViewDelegate> delegate, QWidget* parent)
    : QWidget(parent), m_delegate(std::move(delegate)) {
    m_headerView = new VQX3ConferenceRosterParticipantListHeaderView(this);
    m_headerView->setDelegate(m_delegate);
    m_tableView = new VQX3ConferenceRosterParticipantTableView(this);
    m_tableView->setMinimumHeight(50);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headerView);
    column->addWidget(m_tableView, 1);
    m_overlay = new QWidget(this);
    m_overlay->setObjectName(VQX3AutomationConferenceRosterDropOverlayIdentifier);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setAutoFillBackground(true);
    QPalette palette = m_overlay->palette();
    QColor shade = VQX3RosterSupport::color("VQX3MidOrange");
    shade.setAlphaF(0.25);
    palette.setColor(QPalette::Window, shade);
    m_overlay->setPalette(palette);
    m_overlay->hide();
    setAcceptDrops(true);
}

bool VQX3ConferenceRosterParticipantListView::isOverlayShown() const { return !m_overlay->isHidden(); }

void VQX3ConferenceRosterParticipantListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3RosterSupport::color("VQX3White"));
}

void VQX3ConferenceRosterParticipantListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(m_tableView->geometry());
}

void VQX3ConferenceRosterParticipantListView::dragEnterEvent(QDragEnterEvent* event) {
    auto delegate = m_delegate.lock();
    if (!event->mimeData()->hasFormat(ContactDragType) || !delegate ||
        !delegate->callAcceptsDropWithDraggingInfo(event->mimeData())) {
        m_overlay->hide();
        event->ignore();
        return;
    }
    m_overlay->setGeometry(m_tableView->geometry());
    m_overlay->show();
    m_overlay->raise();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VQX3ConferenceRosterParticipantListView::dragLeaveEvent(QDragLeaveEvent* event) {
    m_overlay->hide();
    QWidget::dragLeaveEvent(event);
}

void VQX3ConferenceRosterParticipantListView::dropEvent(QDropEvent* event) {
    m_overlay->hide();
    auto delegate = m_delegate.lock();
    if (delegate && delegate->callAcceptsDropWithDraggingInfo(event->mimeData()) &&
        delegate->performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}
