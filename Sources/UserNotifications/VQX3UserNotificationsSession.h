#pragma once

#include <memory>

class VQX3UserNotificationManager;

// What the screens that show the user's notices ask of the signed-in user's session: the
// manager of the in-application and system notifications. The application's session
// answers the one its object graph made with the notification windows; nullptr where
// the graph has none (a test's).
class VQX3UserNotificationsSession {
public:
    virtual ~VQX3UserNotificationsSession() = default;
    virtual std::shared_ptr<VQX3UserNotificationManager> userNotificationManager() = 0;
};
