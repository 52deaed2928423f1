#pragma once

#include "VQX3AbstractNotificationView.h"

#include <functional>

class QLabel;
class QPushButton;

// The handler of a follower-request button, as the request's user info carries it.
using VQX3PresenceACLRequestHandler = std::function<void()>;

// A follower request: its text and its two buttons, and the dismiss handler when the
// row is closed.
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

Q_DECLARE_METATYPE(VQX3PresenceACLRequestHandler)
