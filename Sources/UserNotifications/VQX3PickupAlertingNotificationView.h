#pragma once

#include "VQX3AbstractNotificationView.h"

class QLabel;
class QPushButton;

// The panel of a pickup-group alert: title, caller and the pick-up and ignore buttons.
class VQX3PickupAlertingNotificationView : public VQX3AbstractNotificationView {
public:
    static constexpr int LeftPadding = 12;
    static constexpr int RightPadding = 12;

    explicit VQX3PickupAlertingNotificationView(QWidget* parent = nullptr);
    void configureWithDataSource(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                 VQX3IncomingCallNotificationControlDelegate* delegate, quint64 notificationId);
    int lateralPadding() const { return LeftPadding + RightPadding; }
    QLabel* titleLabel() const { return m_title; }

private:
    VQX3IncomingCallNotificationControlDelegate* m_controlDelegate = nullptr;
    quint64 m_notificationId = 0;
    QLabel* m_title;
    QLabel* m_name;
    QLabel* m_number;
};
