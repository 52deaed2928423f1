#pragma once

#include <memory>

#include "VQX3AbstractNotificationView.h"

#include "Platform/Foundation/Notifications.h"
#include <QString>

class VQX3Contact;

inline const QString VQX3AutomationPickupAvatarIdentifier = QStringLiteral("VQX3AutomationPickupAvatarIdentifier");
inline const QString VQX3AutomationPickupAlertingNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationPickupAlertingNotificationViewIdentifier");
inline const QString VQX3AutomationPickupButtonIdentifier = QStringLiteral("VQX3AutomationPickupButtonIdentifier");
inline const QString VQX3AutomationPickupIgnoreButtonIdentifier =
    QStringLiteral("VQX3AutomationPickupIgnoreButtonIdentifier");
inline const QString VQX3AutomationPickupNameIdentifier = QStringLiteral("VQX3AutomationPickupNameIdentifier");
inline const QString VQX3AutomationPickupTitleIdentifier = QStringLiteral("VQX3AutomationPickupTitleIdentifier");

class QLabel;
class VQX3RoundImageView;
class QPushButton;

// The panel of a pickup-group alert: title, caller and the pick-up and ignore buttons.
class VQX3PickupAlertingNotificationView : public VQX3AbstractNotificationView {
public:
    static constexpr int LeftPadding = 12;
    static constexpr int RightPadding = 12;
    static constexpr int AvatarSize = 40;

    explicit VQX3PickupAlertingNotificationView(QWidget* parent = nullptr);
    void configureWithDataSource(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                 VQX3IncomingCallNotificationControlDelegate* delegate, quint64 notificationId);
    int lateralPadding() const { return LeftPadding + RightPadding; }
    QLabel* titleLabel() const { return m_title; }

private:
    VQX3IncomingCallNotificationControlDelegate* m_controlDelegate = nullptr;
    quint64 m_notificationId = 0;
    QLabel* m_title;
    QWidget* m_callerView;
    VQX3RoundImageView* m_callerAvatar;
    QLabel* m_name;
    // Which configuration a late contact answer belongs to.
    std::shared_ptr<int> m_configuration = std::make_shared<int>(0);
    std::unique_ptr<ObserverToken> m_avatarObserver;
    void followContactAvatar(const std::shared_ptr<VQX3Contact>& contact);
};
