#pragma once

#include "VQX3UniversalNotificationView.h"

// The message that other-phone (telecommuter) mode is on, naming the other phone.
class VQX3TelecommuterNotificationView : public VQX3UniversalNotificationView {
public:
    explicit VQX3TelecommuterNotificationView(QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;
};
