#pragma once

#include "VQX3UniversalNotificationView.h"
#include <QString>

inline const QString VQX3AutomationTelecommuterNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationTelecommuterNotificationViewIdentifier");

// The message that other-phone (telecommuter) mode is on, naming the other phone.
class VQX3TelecommuterNotificationView : public VQX3UniversalNotificationView {
public:
    explicit VQX3TelecommuterNotificationView(QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;
};
