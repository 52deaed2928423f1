#include "VQX3ConferenceCapabilityNotificationView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

VQX3ConferenceCapabilityNotificationView::VQX3ConferenceCapabilityNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationConferenceCapabilityNotificationViewIdentifier);
    setCardColors(QStringLiteral("VQX3CallForwardNotificationBorderColor"),
                  QStringLiteral("VQX3CallForwardNotificationBackgroundColor"));
    m_text = makeTextLabel(VQX3AutomationConferenceCapabilityTextIdentifier,
                           QStringLiteral("VQX3CallForwardNotificationDescriptionTextColor"));
    m_text->setTextFormat(Qt::RichText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 12);
    layout->addWidget(m_text, 1);
    layout->addWidget(makeCloseButton(), 0, Qt::AlignTop);
}

void VQX3ConferenceCapabilityNotificationView::configureWithConferenceCapabilityNotification(
    const VQX3UserNotificationPtr& notification) {
    configureWithUserNotification(notification);
    m_text->setText(notification ? notification->attributedMessage() : QString());
}
