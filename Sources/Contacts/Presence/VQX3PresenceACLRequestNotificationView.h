#pragma once

#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The follower-request toast: the "Pending Follow Request" title line, the body and
// two buttons, all taken from the payload the presence manager posts. Remote texts
// are shown as plain text.
class VQX3PresenceACLRequestNotificationView : public QWidget {
public:
    explicit VQX3PresenceACLRequestNotificationView(QWidget* parent = nullptr);

    // Takes body, buttons and handlers from the payload of a type-21 notification;
    // other types only run the common configuration.
    void configureWithUserNotification(int type, const QVariantMap& userInfo);
    void setupNotificationWithText(const QString& text);
    // What discards the shown notification (the notification window's part).
    void setDiscardHandler(std::function<void()> handler) { m_discard = std::move(handler); }

    void didClickUpButton();
    void didClickDownButton();
    void didClickDismissButton();

    QLabel* notificationTitle() const { return m_title; }
    QLabel* notificationText() const { return m_text; }
    QPushButton* buttonUp() const { return m_buttonUp; }
    QPushButton* buttonDown() const { return m_buttonDown; }
    QPushButton* dismissButton() const { return m_dismiss; }

private:
    void run(const std::function<void()>& handler);

    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_buttonUp = nullptr;
    QPushButton* m_buttonDown = nullptr;
    QPushButton* m_dismiss = nullptr;
    std::function<void()> m_handlerUp;
    std::function<void()> m_handlerDown;
    std::function<void()> m_handlerDismiss;
    std::function<void()> m_discard;
};
