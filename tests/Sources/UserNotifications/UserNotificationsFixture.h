#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/UserNotifications/VQX3UserNotificationManager.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class FakeNotificationServer;
class KXUser;
class SimulatedCallServer;
class VQX3CallSession;
class VQX3CallSessionManager;
class VQX3UserNotificationServices;

// Every notification the manager posts about its collections, by name.
class CollectionRecorder {
public:
    CollectionRecorder();
    QStringList take() { return std::exchange(names, {}); }
    QStringList names;

private:
    std::vector<ObserverToken> m_tokens;
};

// A manual clock, the private notification server, and a container that gives the
// user-notification manager with the call session manager and the device model.
class UserNotificationsTest : public ::testing::Test {
protected:
    UserNotificationsTest();
    ~UserNotificationsTest() override;
    void SetUp() override;
    void TearDown() override;

    void settle();
    void advance(double seconds);
    std::shared_ptr<VQX3UserNotificationManager> notificationManager() const;
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;

    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<FakeNotificationServer> notificationServer;
    std::unique_ptr<CollectionRecorder> recorder;
    // The call features and presence the manager is made with (its own when none is set
    // before its first fetch).
    std::shared_ptr<VQX3UserNotificationServices> services;
    // Whether the program is in front (the manager's source of it).
    bool applicationActive = false;
};

// The same with a signed-in user on the simulated call server.
class SignedInUserNotificationsTest : public UserNotificationsTest {
protected:
    inline static const QString Alice = QStringLiteral("alice@lorimel.test");

    void SetUp() override;
    void TearDown() override;
    std::shared_ptr<VQX3CallSession> receiveCall(const QString& from, const QString& displayName);

    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    qint64 lastDialogId = 0;
};
