#include "UserNotificationCenter.h"

UserNotificationCenter& UserNotificationCenter::defaultUserNotificationCenter() {
    static UserNotificationCenter center;
    return center;
}

void UserNotificationCenter::deliverNotification(UserNotification notification) {
    if (notification.identifier.isEmpty()) {
        notification.identifier = QStringLiteral("lorimel-notification-%1").arg(m_next++);
    }
    m_delivered.removeIf([&](const UserNotification& n) { return n.identifier == notification.identifier; });
    m_delivered.append(notification);
    if (m_show) {
        m_show(notification);
    }
}

void UserNotificationCenter::removeDeliveredNotification(const UserNotification& notification) {
    const qsizetype removed =
        m_delivered.removeIf([&](const UserNotification& n) { return n.identifier == notification.identifier; });
    if (removed > 0 && m_withdraw) {
        m_withdraw(notification);
    }
}

void UserNotificationCenter::removeAllDeliveredNotifications() {
    const auto delivered = std::exchange(m_delivered, {});
    if (m_withdraw) {
        for (const auto& notification : delivered) {
            m_withdraw(notification);
        }
    }
}

void UserNotificationCenter::setPresenters(Presenter show, Presenter withdraw) {
    m_show = std::move(show);
    m_withdraw = std::move(withdraw);
}

void UserNotificationCenter::reset() {
    m_delivered.clear();
    m_show = {};
    m_withdraw = {};
    m_next = 1;
}
