#include "VQX3CallLogConferenceParticipantRowView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QHBoxLayout>
#include <QLabel>

VQX3CallLogConferenceParticipantRowView::VQX3CallLogConferenceParticipantRowView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCallLogParticipantRowViewIdentifier);
    setFixedHeight(rowViewHeight());
    m_name = new QLabel(this);
    m_name->setObjectName(VQX3AutomationCallLogConferenceParticipantRowViewParticipantDisplayNameIdentifier);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_name->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_name);
}

void VQX3CallLogConferenceParticipantRowView::setParticipantName(const QString& name) {
    if (name.isNull()) {
        return;
    }
    m_name->setText(name);
    m_name->setAccessibleName(name);
}
