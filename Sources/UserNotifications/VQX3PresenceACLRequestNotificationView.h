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

// A follower request as the presence manager posts it: the title line "Pending Follow
// Request" over its body (which holds a remote name, escaped, never read as markup),
// its two buttons with their handlers, and the close button, whose handler is the
// payload's "onDismiss".
class VQX3PresenceACLRequestNotificationView : public VQX3AbstractNotificationView {
public:
    explicit VQX3PresenceACLRequestNotificationView(QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;
    void setupNotificationWithText(const QString& text);
    QLabel* notificationText() const { return m_text; }

    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }

private:
    void run(const QString& key, const QString& handlerKey);

    QLabel* m_text;
    QPushButton* m_up;
    QPushButton* m_down;
};
