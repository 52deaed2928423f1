#pragma once

#include "VQX3AbstractNotificationView.h"
#include <QString>

inline const QString VQX3AutomationConferenceCapabilityNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceCapabilityNotificationViewIdentifier");
inline const QString VQX3AutomationConferenceCapabilityTextIdentifier =
    QStringLiteral("VQX3AutomationConferenceCapabilityTextIdentifier");

class QLabel;

// A conference capability message: a bold title line and the message, with a close button.
class VQX3ConferenceCapabilityNotificationView : public VQX3AbstractNotificationView {
public:
    explicit VQX3ConferenceCapabilityNotificationView(QWidget* parent = nullptr);
    void configureWithConferenceCapabilityNotification(const VQX3UserNotificationPtr& notification);

private:
    QLabel* m_text;
};
