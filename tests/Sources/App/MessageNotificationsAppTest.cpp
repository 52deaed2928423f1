#include "DemoClientLaunch.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

namespace {

QStringList messageNotificationTitles() {
    QStringList titles;
    for (const auto& notification : UserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications()) {
        if (notification->userInfo.value(VQX3UserNotificationTypeKey).toInt() ==
            VQX3QIBMessagingManager::MessagingUserNotificationType) {
            titles << notification->title;
        }
    }
    return titles;
}

} // namespace

// Carol's question waits unread in alice's demo conversations: signing in tells of it
// once, under her name (the contacts answer one source after the other, the first
// without her), and signing in again does not tell of it again.
TEST(MessageNotificationsAppTest, AnUnreadMessageAtSignInIsNotifiedOnceUnderItsSendersName) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    ASSERT_TRUE(TestSupport::runUntil([] { return !messageNotificationTitles().isEmpty(); }, 10000));
    EXPECT_EQ(messageNotificationTitles(), QStringList{QStringLiteral("Carol Castillo")});
    DemoClientLaunch::endSignedInRun(app);
    app.reset();
    auto center = UserNotificationCenter::defaultUserNotificationCenter();
    for (const auto& notification : center->deliveredNotifications()) {
        center->removeDeliveredNotification(notification);
    }

    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    // The conversations have come (the dashboard lists them) and nothing was told anew.
    EXPECT_FALSE(TestSupport::runUntil([] { return !messageNotificationTitles().isEmpty(); }, 4000))
        << messageNotificationTitles().join(QStringLiteral(", ")).toStdString();
    DemoClientLaunch::endSignedInRun(app);
}
