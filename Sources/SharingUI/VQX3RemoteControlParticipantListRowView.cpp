#include "VQX3RemoteControlParticipantListRowView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
QColor grantRowColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }
} // namespace

VQX3RemoteControlParticipantListRowView::VQX3RemoteControlParticipantListRowView(QWidget* parent) : QWidget(parent) {
    setFixedHeight(RowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    m_selectionImageView = new QLabel(this);
    m_selectionImageView->setFixedSize(16, 16);
    m_selectionImageView->setScaledContents(true);
    m_selectionImageView->setPixmap(
        QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-selected-n"))));
    // Hidden means not ticked; it keeps its room so that the names stay in line.
    QSizePolicy keepRoom = m_selectionImageView->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_selectionImageView->setSizePolicy(keepRoom);
    m_selectionImageView->hide();
    row->addWidget(m_selectionImageView);
    m_avatarImageView = new VQX3RoundImageView(this);
    m_avatarImageView->setFixedSize(24, 24);
    m_avatarImageView->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("kx_default_avatar")));
    row->addWidget(m_avatarImageView);
    m_participantNameLabel = new QLabel(this);
    m_participantNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_participantNameLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(grantRowColour(QStringLiteral("VQX3White")).name()));
    row->addWidget(m_participantNameLabel, 1);
}

void VQX3RemoteControlParticipantListRowView::configureForParticipant(std::shared_ptr<KXParticipant> participant) {
    m_participant = std::move(participant);
    m_participantNameLabel->setText(m_participant ? m_participant->displayName() : QString());
}

bool VQX3RemoteControlParticipantListRowView::isTicked() const { return !m_selectionImageView->isHidden(); }

void VQX3RemoteControlParticipantListRowView::deselectRow() {
    m_selectionImageView->hide();
    setBackground(Qt::transparent);
}

void VQX3RemoteControlParticipantListRowView::toggleSelection() {
    const bool ticked = !isTicked();
    m_selectionImageView->setVisible(ticked);
    setBackground(grantRowColour(ticked ? QStringLiteral("VQX3MidOrange") : QStringLiteral("VQX3BlueGray")));
    if (m_delegate) {
        m_delegate->rowViewSelectionDidChangeForParticipant(this, ticked ? m_participant : nullptr);
    }
}

void VQX3RemoteControlParticipantListRowView::enterEvent(QEnterEvent* event) {
    setBackground(grantRowColour(QStringLiteral("VQX3BlueGray")));
    QWidget::enterEvent(event);
}

void VQX3RemoteControlParticipantListRowView::leaveEvent(QEvent* event) {
    setBackground(isTicked() ? grantRowColour(QStringLiteral("VQX3MidOrange")) : QColor(Qt::transparent));
    QWidget::leaveEvent(event);
}

void VQX3RemoteControlParticipantListRowView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void VQX3RemoteControlParticipantListRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggleSelection();
    }
    event->accept();
}

void VQX3RemoteControlParticipantListRowView::setBackground(const QColor& colour) {
    m_background = colour;
    update();
}

void VQX3RemoteControlParticipantListRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}
