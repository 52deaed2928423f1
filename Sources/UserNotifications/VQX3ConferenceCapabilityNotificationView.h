#pragma once

#include "VQX3AbstractNotificationView.h"
#include <QLabel>
#include <QPointer>
#include <QString>

inline const QString VQX3AutomationConferenceCapabilityNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceCapabilityNotificationViewIdentifier");
inline const QString VQX3AutomationConferenceCapabilityTextIdentifier =
    QStringLiteral("VQX3AutomationConferenceCapabilityTextIdentifier");

// A conference capability message: a bold title line and the message, with a close button.
class VQX3ConferenceCapabilityNotificationView : public VQX3AbstractNotificationView {
public:
    explicit VQX3ConferenceCapabilityNotificationView(QWidget* parent = nullptr);
    void configureWithConferenceCapabilityNotification(const VQX3UserNotificationPtr& notification);
    // The close button: the delegate discards the row's notification.
    void closeButtonClicked() { closeAction(); }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    void setDescriptionLabel(QLabel* label) { m_descriptionLabel = label; }

private:
    QPointer<QLabel> m_descriptionLabel;
};
