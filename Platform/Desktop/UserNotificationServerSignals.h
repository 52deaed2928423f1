#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Receives the notification server's signals on the bus and hands them on; only the
// owner of the server's name reaches it.
class UserNotificationServerSignals : public QObject {
    Q_OBJECT
public:
    std::function<void(uint id, const QString& actionKey)> actionInvoked;
    std::function<void(uint id, uint reason)> notificationClosed;
    std::function<void(uint id, const QString& text)> notificationReplied;

public Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey) {
        if (actionInvoked) {
            actionInvoked(id, actionKey);
        }
    }
    void onNotificationClosed(uint id, uint reason) {
        if (notificationClosed) {
            notificationClosed(id, reason);
        }
    }
    void onNotificationReplied(uint id, const QString& text) {
        if (notificationReplied) {
            notificationReplied(id, text);
        }
    }
};
