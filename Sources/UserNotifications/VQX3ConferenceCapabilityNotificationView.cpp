/*
 * Lays out a conference capability message beside a close button and fills it from the
 * notification it is given.
 */
#include "VQX3ConferenceCapabilityNotificationView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

VQX3ConferenceCapabilityNotificationView::VQX3ConferenceCapabilityNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationConferenceCapabilityNotificationViewIdentifier);
    setCardColors(QStringLiteral("VQX3CallForwardNotificationBorderColor"),
                  QStringLiteral("VQX3CallForwardNotificationBackgroundColor"));
    setCornerRadius(0); // a square card: border and ground only
    m_descriptionLabel = makeTextLabel(VQX3AutomationConferenceCapabilityTextIdentifier,
                                       QStringLiteral("VQX3CallForwardNotificationDescriptionTextColor"));
    // Set explicitly so that the label always reads the attributed message as rich text instead of
    // guessing the format from its content.
    m_descriptionLabel->setTextFormat(Qt::RichText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 12);
    layout->addWidget(m_descriptionLabel, 1);
    layout->addWidget(makeCloseButton([this] { closeButtonClicked(); }), 0, Qt::AlignTop);
}

void VQX3ConferenceCapabilityNotificationView::configureWithConferenceCapabilityNotification(
    const VQX3UserNotificationPtr& notification) {
    // The base stores the notification first.
    configureWithUserNotification(notification);
    // The QPointer becomes null if the label is deleted, and setDescriptionLabel() may also clear
    // it; a null notification empties the text.
    if (m_descriptionLabel) {
        m_descriptionLabel->setText(notification ? notification->attributedMessage() : QString());
    }
}
