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

#include <algorithm>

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

    // The title names the caller; the call is urgent and of the incoming-call kind.
    const auto shown = ringing();
    EXPECT_EQ(shown.summary, QStringLiteral("Bob Baker"));
    EXPECT_TRUE(shown.body.startsWith(QStringLiteral("Incoming Call"))) << shown.body.toStdString();
    EXPECT_EQ(shown.actions,
              (QStringList{QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("answer"),
                           QStringLiteral("Answer"), QStringLiteral("ignore"), QStringLiteral("Ignore")}));
    const QVariant urgency = shown.hints.value(QStringLiteral("urgency"));
    EXPECT_EQ(urgency.typeId(), QMetaType::UChar);
    EXPECT_EQ(urgency.toInt(), 2);
    EXPECT_EQ(shown.hints.value(QStringLiteral("category")).toString(), QStringLiteral("call.incoming"));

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
    EXPECT_TRUE(TestSupport::runUntil([&] { return incomingRows(*manager).isEmpty(); }));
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

// One surface at a time: the card while the program is in front, the system notification
// while it is behind, changing over as the program comes forward or goes back.
TEST_F(IncomingCallSystemNotificationTest, ARingingCallShowsOnOneSurfaceThatFollowsTheProgram) {
    auto manager = notificationManager();
    const auto cardShown = [&] {
        const auto shown = manager->userNotificationsForMainDisplay();
        return std::any_of(shown.cbegin(), shown.cend(), [](const VQX3UserNotificationPtr& n) {
            return n->notificationType() == VQX3UserNotificationType::IncomingCall;
        });
    };
    applicationActive = true;
    manager->applicationActivityDidChange();
    auto session = receiveCall(QStringLiteral("hana@lorimel.test"), QStringLiteral("Hana Hill"));
    ASSERT_TRUE(session);
    settle();
    EXPECT_TRUE(cardShown());
    EXPECT_TRUE(notificationServer->notified.isEmpty());

    applicationActive = false;
    manager->applicationActivityDidChange();
    const auto shown = ringing();
    EXPECT_EQ(shown.summary, QStringLiteral("Hana Hill"));
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(incomingRows(*manager).size(), 1); // the call still rings

    applicationActive = true;
    manager->applicationActivityDidChange();
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->closed.contains(shown.id); }));
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(manager->systemNotificationForCallId(session->callId()), nullptr);
    EXPECT_EQ(notificationServer->notified.size(), 1);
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
    // The row goes once the answer has gone round the notifications.
    EXPECT_TRUE(TestSupport::runUntil([&] { return incomingRows(*notificationManager()).isEmpty(); }));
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
    UserNotificationCenter::defaultUserNotificationCenter()->setDesktopEntry(QStringLiteral("com.vornu.lorimel"));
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
    // The sound is the sound theme's, by its name; the server files it under the program's entry.
    EXPECT_EQ(notificationServer->notified[0].hints.value(QStringLiteral("sound-name")).toString(),
              QStringLiteral("message-new-instant"));
    EXPECT_EQ(notificationServer->notified[0].hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("com.vornu.lorimel"));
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

// Every button has its label: the reply button stands for the action button, and an
// action button without a title shows the usual one.
TEST_F(ConferenceSystemNotificationTest, EveryActionHasALabelAndTheReplyButtonIsOne) {
    struct Case {
        bool actionButton;
        QString actionTitle;
        bool replyButton;
        QStringList expected;
    };
    const QString open = QStringLiteral("Open");
    const QList<Case> cases{
        {false, {}, false, {QStringLiteral("default"), open}},
        {true, {}, false, {QStringLiteral("default"), open, QStringLiteral("action"), QStringLiteral("Show")}},
        {true,
         QStringLiteral("Refuse"),
         false,
         {QStringLiteral("default"), open, QStringLiteral("action"), QStringLiteral("Refuse")}},
        {true, {}, true, {QStringLiteral("default"), open, QStringLiteral("inline-reply"), QStringLiteral("Reply")}},
    };
    for (const Case& c : cases) {
        UserNotification notification;
        notification.hasActionButton = c.actionButton;
        notification.actionButtonTitle = c.actionTitle;
        notification.hasReplyButton = c.replyButton;
        EXPECT_EQ(UserNotificationCenter::actionsOf(notification), c.expected) << c.expected.join(' ').toStdString();
    }
}

// A server without typed replies shows Reply as a button: it opens the conversation. A
// notification delivered again replaces the one on screen.
TEST_F(ConferenceSystemNotificationTest, AReplyPressedWithoutTypedRepliesOpensAndADeliveryAgainReplaces) {
    if (!notificationServer->isRunning()) {
        GTEST_SKIP() << "no session bus";
    }
    notificationManager();
    auto center = UserNotificationCenter::defaultUserNotificationCenter();
    auto message = std::make_shared<UserNotification>();
    message->title = QStringLiteral("Bob Baker");
    message->informativeText = QStringLiteral("Ping");
    message->hasActionButton = true;
    message->hasReplyButton = true;
    message->responsePlaceholder = QStringLiteral("Reply");
    center->deliverNotification(message);
    ASSERT_TRUE(TestSupport::runUntil([&] { return message->isPresented; }));
    const auto first = notificationServer->notified.last();
    EXPECT_EQ(first.hints.value(QStringLiteral("x-kde-reply-placeholder-text")).toString(), QStringLiteral("Reply"));

    QStringList names;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3UserNotificationDidActivateContentNotification,
                                                                 [&](const Notification& n) { names << n.name; });
    notificationServer->invokeAction(first.id, QStringLiteral("inline-reply"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !names.isEmpty(); }));
    EXPECT_EQ(message->activationType, UserNotification::ActivationType::ContentsClicked);

    message->informativeText = QStringLiteral("Ping again");
    center->deliverNotification(message);
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->notified.size() == 2; }));
    EXPECT_EQ(notificationServer->notified.last().replacesId, first.id);
    EXPECT_EQ(notificationServer->open(), QList<uint>{first.id});
    settle();
    center->removeDeliveredNotification(message);
    ASSERT_TRUE(TestSupport::runUntil([&] { return notificationServer->open().isEmpty(); }));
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
