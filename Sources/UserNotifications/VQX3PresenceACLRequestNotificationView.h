#pragma once

#include "VQX3AbstractNotificationView.h"
#include <QString>

inline const QString VQX3AutomationPresenceACLRequestNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceACLRequestNotificationViewIdentifier");
inline const QString VQX3AutomationPresenceRequestDownButtonIdentifier =
    QStringLiteral("VQX3AutomationPresenceRequestDownButtonIdentifier");
inline const QString VQX3AutomationPresenceRequestTextIdentifier =
    QStringLiteral("VQX3AutomationPresenceRequestTextIdentifier");
inline const QString VQX3AutomationPresenceRequestUpButtonIdentifier =
    QStringLiteral("VQX3AutomationPresenceRequestUpButtonIdentifier");

class QLabel;
class QPushButton;

// A follower request as the presence manager posts it: its text (a remote name, shown
// as plain text) and its two buttons with their handlers.
class VQX3PresenceACLRequestNotificationView : public VQX3AbstractNotificationView {
public:
    explicit VQX3PresenceACLRequestNotificationView(QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;

    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }

private:
    void run(const QString& key, const QString& handlerKey);

    QLabel* m_text;
    QPushButton* m_up;
    QPushButton* m_down;
};
