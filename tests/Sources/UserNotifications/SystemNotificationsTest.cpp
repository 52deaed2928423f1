// System notifications through the tests' own notification server on the private
// session bus: a ringing call from the simulated call server, its buttons, its end.

#include "UserNotificationsFixture.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include "support/FakeNotificationServer.h"
#include "support/TestSupport.h"

namespace {

QList<VQX3UserNotificationPtr> incomingRows(const VQX3UserNotificationManager& manager) {
    QList<VQX3UserNotificationPtr> rows;
    for (const auto& notification : manager.currentUserNotifications()) {
        if (notification->notificationType() == VQX3UserNotificationType::IncomingCall) {
            rows << notification;
        }
    }
    return rows;
}

} // namespace

class IncomingCallSystemNotificationTest : public SignedInUserNotificationsTest {
protected:
    void SetUp() override {
        SignedInUserNotificationsTest::SetUp();
        if (!notificationServer->isRunning()) {
            GTEST_SKIP() << "no session bus (run the tests through scripts/test)";
        }
    }
    // The notification the server shows for the ringing call.
    FakeNotificationServer::Shown ringing() {
        EXPECT_TRUE(TestSupport::runUntil([this] { return !notificationServer->notified.isEmpty(); }));
        return notificationServer->notified.isEmpty() ? FakeNotificationServer::Shown{}
                                                      : notificationServer->notified.last();
    }
};

TEST_F(IncomingCallSystemNotificationTest, AnsweringFromTheNotificationAnswersTheCallAndClosesIt) {
    auto session = receiveCall(QStringLiteral("bob@lorimel.test"), QStringLiteral("Bob Baker"));
    ASSERT_TRUE(session);
    auto manager = notificationManager();
    ASSERT_EQ(incomingRows(*manager).size(), 1);
    EXPECT_EQ(incomingRows(*manager).first()->callId(), session->callId());

    const auto shown = ringing();
    EXPECT_EQ(shown.summary, QStringLiteral("Incoming Call"));
    EXPECT_TRUE(shown.body.contains(QStringLiteral("Bob Baker")));
    EXPECT_EQ(shown.actions,
              (QStringList{QStringLiteral("default"), QString(), QStringLiteral("answer"), QStringLiteral("Answer"),
                           QStringLiteral("ignore"), QStringLiteral("Ignore")}));

    QVariantMap reposted;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3UserNotificationDidActivateActionButtonNotification,
        [&](const Notification& notification) { reposted = notification.userInfo; });
    notificationServer->invokeAction(shown.id, QStringLiteral("answer"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }))
        << int(session->callState());
    EXPECT_EQ(reposted.value(VQX3UserNotificationActionKey).toString(), QStringLiteral("answer"));
    EXPECT_EQ(reposted.value(VQX3UserNotificationCallIdKey).toLongLong(), session->callId());

    // The answered call's row goes, and with it the system notification.
    EXPECT_TRUE(incomingRows(*manager).isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->closed.contains(shown.id); }));
    EXPECT_TRUE(notificationServer->open().isEmpty());
}

TEST_F(IncomingCallSystemNotificationTest, TheCallersHangUpClosesTheNotification) {
    auto session = receiveCall(QStringLiteral("carol@lorimel.test"), QStringLiteral("Carol"));
    ASSERT_TRUE(session);
    const auto shown = ringing();
    ASSERT_TRUE(server->remoteHangUp(lastDialogId));
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->closed.contains(shown.id); }));
    EXPECT_TRUE(incomingRows(*notificationManager()).isEmpty());
    EXPECT_TRUE(notificationManager()->systemNotificationForCallId(session->callId()) == nullptr);
}

TEST_F(IncomingCallSystemNotificationTest, IgnoringFromTheNotificationIgnoresTheCall) {
    auto session = receiveCall(QStringLiteral("dave@lorimel.test"), QStringLiteral("Dave"));
    ASSERT_TRUE(session);
    const auto shown = ringing();
    notificationServer->invokeAction(shown.id, QStringLiteral("ignore"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->closed.contains(shown.id); }));
    EXPECT_NE(session->callState(), KXCallState::Established);
    EXPECT_TRUE(incomingRows(*notificationManager()).isEmpty());
}

TEST_F(IncomingCallSystemNotificationTest, ClicksAndDismissalsAreRepostedAndADismissedCallStillRings) {
    auto session = receiveCall(QStringLiteral("erin@lorimel.test"), QStringLiteral("Erin"));
    ASSERT_TRUE(session);
    const auto shown = ringing();
    QStringList names;
    auto content = NotificationCenter::defaultCenter().addObserver(VQX3UserNotificationDidActivateContentNotification,
                                                                   [&](const Notification& n) { names << n.name; });
    auto dismiss = NotificationCenter::defaultCenter().addObserver(VQX3UserNotificationDidDismissNotification,
                                                                   [&](const Notification& n) { names << n.name; });
    notificationServer->invokeAction(shown.id, QStringLiteral("default"));
    notificationServer->dismiss(shown.id);
    ASSERT_TRUE(TestSupport::runUntil([&] { return names.size() == 2; }));
    EXPECT_EQ(names, (QStringList{VQX3UserNotificationDidActivateContentNotification,
                                  VQX3UserNotificationDidDismissNotification}));
    // The row stays: the call still rings; an action for the closed id does nothing.
    EXPECT_EQ(incomingRows(*notificationManager()).size(), 1);
    notificationServer->invokeAction(shown.id, QStringLiteral("answer"));
    settle();
    EXPECT_NE(session->callState(), KXCallState::Established);
}

TEST_F(IncomingCallSystemNotificationTest, CallerDetailsNeverReachALogLineInTheClear) {
    TestSupport::LogCapture log;
    auto session = receiveCall(QStringLiteral("5551234@lorimel.test"), QStringLiteral("Frank Secretname"));
    ASSERT_TRUE(session);
    bool sawDetails = false;
    for (const auto& [level, line] : log.lines()) {
        if (line.startsWith(QStringLiteral("[VQX3UserNotificationManager]"))) {
            EXPECT_FALSE(line.contains(QStringLiteral("5551234"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("Frank"))) << line.toStdString();
            sawDetails = sawDetails || line.contains(QStringLiteral("Call notification details"));
        }
    }
    EXPECT_TRUE(sawDetails);
}

TEST_F(SignedInUserNotificationsTest, WithoutANotificationServerTheRowsStillWork) {
    notificationServer.reset();
    auto session = receiveCall(QStringLiteral("gina@lorimel.test"), QStringLiteral("Gina"));
    ASSERT_TRUE(session);
    settle();
    EXPECT_EQ(incomingRows(*notificationManager()).size(), 1);
    callSessionManager()->acceptAudioCallWithId(session->callId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    EXPECT_TRUE(incomingRows(*notificationManager()).isEmpty());
}

TEST_F(SignedInUserNotificationsTest, ACallIdWithoutASessionGetsNoRow) {
    auto manager = notificationManager();
    NotificationCenter::defaultCenter().post(VQX3IncomingCall, qint64(987654));
    EXPECT_TRUE(incomingRows(*manager).isEmpty());
}

class ConferenceSystemNotificationTest : public UserNotificationsTest {};

TEST_F(ConferenceSystemNotificationTest, StreamingAndEncryptionChangesAreShownAndOtherTypesAreNot) {
    if (!notificationServer->isRunning()) {
        GTEST_SKIP() << "no session bus";
    }
    auto manager = notificationManager();
    TestSupport::LogCapture log;
    manager->showConferenceNotificationWithType(VQX3UserNotificationType::MeetingStreaming, true,
                                                QStringLiteral("Weekly sync"));
    manager->showConferenceNotificationWithType(VQX3UserNotificationType::MeetingEncryption, false,
                                                QStringLiteral("Weekly sync"));
    manager->showConferenceNotificationWithType(VQX3UserNotificationType::IncomingCall, true,
                                                QStringLiteral("Weekly sync"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->notified.size() == 2; }));
    settle();
    ASSERT_EQ(notificationServer->notified.size(), 2);
    EXPECT_EQ(notificationServer->notified[0].summary, QStringLiteral("Weekly sync"));
    EXPECT_EQ(notificationServer->notified[0].body, QStringLiteral("Meeting is Streamed"));
    EXPECT_EQ(notificationServer->notified[0].hints.value(QStringLiteral("sound-name")).toString(),
              QStringLiteral("incoming_im.wav"));
    EXPECT_EQ(notificationServer->notified[1].body, QStringLiteral("Meeting is not Encrypted"));
    EXPECT_TRUE(log.contains(QStringLiteral("Wrong notification type"), KXULogLevel::Info));
}

TEST_F(ConferenceSystemNotificationTest, AMeetingEndReminderOfAGoneCallIsNotPresentedOthersAre) {
    if (!notificationServer->isRunning()) {
        GTEST_SKIP() << "no session bus";
    }
    notificationManager();
    auto center = UserNotificationCenter::defaultUserNotificationCenter();
    auto reminder = std::make_shared<UserNotification>();
    reminder->title = QStringLiteral("Meeting ends soon");
    reminder->userInfo = {{VQX3UserNotificationTypeKey, VQX3ConferenceEndMeetingDateChangedNotificationIdentifier},
                          {VQX3UserNotificationCallIdKey, qint64(4242)}};
    center->deliverNotification(reminder);
    auto message = std::make_shared<UserNotification>();
    message->title = QStringLiteral("New message");
    message->userInfo = {{VQX3UserNotificationTypeKey, 3}};
    center->deliverNotification(message);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !notificationServer->notified.isEmpty(); }));
    settle();
    ASSERT_EQ(notificationServer->notified.size(), 1);
    EXPECT_EQ(notificationServer->notified[0].summary, QStringLiteral("New message"));
    // Removing all delivered notifications closes them by the server's ids.
    center->removeAllDeliveredNotifications();
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->open().isEmpty(); }));
    EXPECT_EQ(notificationServer->closed, QList<uint>{notificationServer->notified[0].id});
}

TEST_F(ConferenceSystemNotificationTest, ANotificationRemovedBeforeTheServerAnsweredIsClosedOnceItDoes) {
    if (!notificationServer->isRunning()) {
        GTEST_SKIP() << "no session bus";
    }
    notificationManager();
    auto center = UserNotificationCenter::defaultUserNotificationCenter();
    auto early = std::make_shared<UserNotification>();
    early->title = QStringLiteral("Gone at once");
    center->deliverNotification(early);
    center->removeDeliveredNotification(early); // before the server has given it an id
    ASSERT_TRUE(TestSupport::runUntil([&] { return !notificationServer->closed.isEmpty(); }));
    EXPECT_EQ(notificationServer->closed, QList<uint>{notificationServer->notified.first().id});
    EXPECT_TRUE(center->deliveredNotifications().isEmpty());
}
