#include "VQX3CallLogItemInDetailView.h"

#include "VQX3CallHistoryImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSDate.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>

VQX3CallLogItemInDetailView::VQX3CallLogItemInDetailView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCallLogRowDetailsViewIdentifier);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);
    setFixedHeight(38);
    const QFont font = VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize"));
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(VQX3AutomationCallLogsDetailsDateIdentifier);
    m_dateLabel->setFont(font);
    m_callTypeButton = new VQX3HoverButton(this);
    m_callTypeButton->setObjectName(VQX3AutomationCallLogsCallTypeButtonIdentifier);
    m_callTypeButton->setAccessibleName(VQX3LocalizedString("VQX3CallLogRowView.callType", "Call type"));
    m_callTypeButton->setFixedSize(16, 16);
    m_callTypeButton->setFocusPolicy(Qt::NoFocus);
    m_durationLabel = new QLabel(this);
    m_durationLabel->setObjectName(VQX3AutomationCallLogsDetailsDurationIdentifier);
    m_durationLabel->setFont(font);
    m_durationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addWidget(m_callTypeButton);
    row->addWidget(m_dateLabel, 1);
    row->addWidget(m_durationLabel);
}

void VQX3CallLogItemInDetailView::configureWithCallLogArray(const QList<VQX3CallLogItemPtr>& members, qsizetype index) {
    if (index < 0 || index >= members.size() || !members.at(index)) {
        return;
    }
    const auto& member = members.at(index);
    const bool missed = member->actionType() == KXCallLogActionType::Missed;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText,
                     VQX3ColorExtension::colorForKeyPath(missed ? QStringLiteral("VQX3PresenceRed")
                                                                : QStringLiteral("VQX3BlueGray")));
    m_dateLabel->setPalette(palette);
    m_durationLabel->setPalette(palette);
    if (member->startDate().isValid()) {
        m_dateLabel->setText(VQX3NSDate::formattedDateTimeString(member->startDate()));
    }
    const QString image = VQX3CallLogItem::imageForCallLogItemType(member->actionType());
    m_callTypeButton->setNormalImage(VQX3CallHistoryImages::imageNamed(cocoaFormat(QStringLiteral("%@-n"), image)));
    // The picture says the kind of call; a screen reader says it in words.
    m_callTypeButton->setAccessibleName(VQX3CallLogItem::descriptionForCallLogItemType(member->actionType()));
    m_durationLabel->setText(missed ? VQX3LocalizedString("VQX3CallLogActionTypeMissed", "Missed")
                                    : member->durationDescription());
}
