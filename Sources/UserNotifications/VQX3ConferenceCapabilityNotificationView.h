#pragma once

#include "VQX3AbstractNotificationView.h"

class QLabel;

// A conference capability message: a bold title line and the message, with a close button.
class VQX3ConferenceCapabilityNotificationView : public VQX3AbstractNotificationView {
public:
    explicit VQX3ConferenceCapabilityNotificationView(QWidget* parent = nullptr);
    void configureWithConferenceCapabilityNotification(const VQX3UserNotificationPtr& notification);

private:
    QLabel* m_text;
};
