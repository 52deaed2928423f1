#include "VQX3InitialCollaborationView.h"

#include "Platform/Foundation/Localization.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}
} // namespace

VQX3InitialCollaborationView::VQX3InitialCollaborationView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationInitialCollaborationViewIdentifier);
    m_participantName = whiteLabel(QString(), this);
    m_participantName->setObjectName(VQX3AutomationInitialCollaborationViewParticipantNameIdentifier);
    m_description =
        whiteLabel(VQX3LocalizedString("VQX3InitialCollaborationView.description", "has something to share"), this);
    m_description->setObjectName(VQX3AutomationInitialCollaborationViewDescriptionTextFieldIdentifier);
    m_line = new QWidget(this);
    m_line->setObjectName(VQX3AutomationInitialCollaborationViewLineViewIdentifier);
    m_line->setFixedSize(200, 3);
    m_line->setAutoFillBackground(true);
    QPalette palette = m_line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.137f, 0.176f, 0.22f));
    m_line->setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(m_participantName, 0, Qt::AlignHCenter);
    column->addWidget(m_description, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addWidget(m_line, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void VQX3InitialCollaborationView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.082f, 0.102f, 0.125f));
}
