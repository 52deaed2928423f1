#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// One system notification as the application hands it to the desktop.
struct UserNotification {
    // Given by the centre on delivery when empty; a delivery with a known identifier
    // replaces the notification delivered under it.
    QString identifier;
    QString title;
    QString informativeText;
    bool hasActionButton = false;
    QString actionButtonTitle;
    QString otherButtonTitle;
    bool playsDefaultSound = false;
    QVariantMap userInfo;
};

// The notifications the application has delivered and not yet withdrawn. The
// desktop's notification service cannot list what it shows, so the centre keeps its
// own record; a presenter installed at launch shows and withdraws them on the
// desktop. Main thread only.
class UserNotificationCenter {
public:
    using Presenter = std::function<void(const UserNotification&)>;

    static UserNotificationCenter& defaultUserNotificationCenter();

    void deliverNotification(UserNotification notification);
    // Oldest first.
    QList<UserNotification> deliveredNotifications() const { return m_delivered; }
    void removeDeliveredNotification(const UserNotification& notification);
    void removeAllDeliveredNotifications();

    void setPresenters(Presenter show, Presenter withdraw);
    // Forgets everything, presenters included (tests).
    void reset();

private:
    QList<UserNotification> m_delivered;
    Presenter m_show;
    Presenter m_withdraw;
    quint64 m_next = 1;
};
