#pragma once

#include "VQX3AbstractNotificationView.h"
#include <QString>

inline const QString VQX3AutomationPickupAlertingNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationPickupAlertingNotificationViewIdentifier");
inline const QString VQX3AutomationPickupButtonIdentifier = QStringLiteral("VQX3AutomationPickupButtonIdentifier");
inline const QString VQX3AutomationPickupIgnoreButtonIdentifier =
    QStringLiteral("VQX3AutomationPickupIgnoreButtonIdentifier");
inline const QString VQX3AutomationPickupNameIdentifier = QStringLiteral("VQX3AutomationPickupNameIdentifier");
inline const QString VQX3AutomationPickupNumberIdentifier = QStringLiteral("VQX3AutomationPickupNumberIdentifier");
inline const QString VQX3AutomationPickupTitleIdentifier = QStringLiteral("VQX3AutomationPickupTitleIdentifier");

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
