// The manager's collections, lifetimes and the expiry sweep on a manual clock, and
// the rules from application events to records, as a table.

#include "UserNotificationsFixture.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Platform/VornuKexcore/Media/KXAudioDevice.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/UserNotifications/VQX3UserNotificationServices.h"

#include "support/TestSupport.h"

#include <limits>

namespace names = VQX3UserNotificationObservedNames;
using Type = VQX3UserNotificationType;

namespace {

// Sets the type and nothing else. Tests that need dates of their own set them before adding the
// record; otherwise the manager fills them in from the duration given to the add.
VQX3UserNotificationPtr record(Type type) {
    auto notification = std::make_shared<VQX3UserNotification>();
    notification->setNotificationType(type);
    return notification;
}

} // namespace

using UserNotificationManagerTest = UserNotificationsTest;

// Covers both ways a list record gets its dates: from the duration given to the add, or from dates
// it already carries. A duration of 10 gives an expiry of start plus 10 s, while a record dated
// beforehand keeps its own expiry.
TEST_F(UserNotificationManagerTest, ListNotificationsAreDatedByTheirDuration) {
    auto manager = notificationManager();
    // The clock is moved by hand, so this reading still equals the current time at each add below.
    // That is why the dates can be compared for exact equality.
    const QDateTime start = clock->now();
    struct Case {
        double duration;
        QDateTime expected;
    };
    // The largest double stands for a record that does not expire by time. Doubles of this size
    // lie about 2e292 apart, so taking 0.0005 away rounds back to the same value, and the first
    // two rows both expect distantFuture(). The 0.5 row shows that fractions of a second survive
    // as milliseconds.
    const double largest = std::numeric_limits<double>::max();
    const QList<Case> cases = {{largest, VQX3UserNotificationManager::distantFuture()},
                               {largest - 0.0005, VQX3UserNotificationManager::distantFuture()},
                               {10.0, start.addSecs(10)},
                               {0.5, start.addMSecs(500)}};
    for (const auto& c : cases) {
        auto notification = record(Type::PickupAlerting);
        manager->addUserNotification(notification, c.duration);
        EXPECT_EQ(notification->occurenceDate(), start);
        EXPECT_EQ(notification->expireDate(), c.expected) << c.duration;
    }
    // Both dates already set: kept (the conference capability row lives 5 s, not 10 s).
    auto dated = record(Type::ConferenceCapability);
    // An occurrence one second in the past and an expiry five seconds ahead both differ from what
    // a duration of 10 would give (start and start plus 10 s), so an overwritten expiry would show
    // up in the check.
    dated->setOccurenceDate(start.addSecs(-1));
    dated->setExpireDate(start.addSecs(5));
    manager->addUserNotification(dated, 10.0);
    EXPECT_EQ(dated->expireDate(), start.addSecs(5));
    // A second add changes nothing in the collection but still announces.
    recorder->take();
    manager->addUserNotification(dated, 10.0);
    EXPECT_EQ(manager->currentUserNotifications().count(dated), 1);
    EXPECT_EQ(recorder->take(), QStringList{VQX3UserNotificationsRefreshList});
}

// Three records with different ends share one clock: a list row due at 3 s, a custom row due at 4
// s and a custom row with no duration. The two collections announce removals under different
// names, so the recorded names also tell which collection the sweep changed.
TEST_F(UserNotificationManagerTest, TheSweepRemovesWhatHasExpiredOnceASecondAndPostsOnlyWhenItRemoved) {
    auto manager = notificationManager();
    auto list = record(Type::ConferenceCapability);
    manager->addUserNotification(list, 3.0);
    auto custom = record(Type::VoiceMail);
    manager->addCustomUserNotification(custom, 4.0);
    auto lasting = record(Type::PresenceACLRequest);
    // Added without a duration, so no sweep below may take it, not even after the extra hour.
    manager->addCustomUserNotification(lasting);
    // Drops the names posted by the three adds. The later checks compare the whole recorded list,
    // so leftovers would make them fail.
    recorder->take();

    advance(2.0);
    EXPECT_TRUE(recorder->take().isEmpty()); // sweeps that remove nothing post nothing
    advance(1.0);                            // expires exactly now: removed by this sweep
    EXPECT_FALSE(manager->currentUserNotifications().contains(list));
    EXPECT_EQ(recorder->take(), QStringList{VQX3UserNotificationsRefreshList});
    // The clock now stands at 4 s, when the custom row is due. The list row went a second earlier,
    // so the refresh name must not appear again beside the custom removal.
    advance(1.0);
    EXPECT_EQ(manager->currentCustomUserNotifications(), QList<VQX3UserNotificationPtr>{lasting});
    EXPECT_EQ(recorder->take(), QStringList{VQX3CustomUserNotificationRemovedNotification});
    advance(3600.0);
    EXPECT_EQ(manager->currentCustomUserNotifications(), QList<VQX3UserNotificationPtr>{lasting});

    // Expiring a type announces even when it removed nothing.
    manager->expireCustomUserNotificationsWithType(Type::Camera);
    EXPECT_EQ(recorder->take(), QStringList{VQX3CustomUserNotificationRemovedNotification});
}

// Removal by class compares the exact runtime type of a record. It is tried in both directions:
// the derived type must leave base records alone, and the base type must leave derived records
// alone. A test by inheritance, such as a dynamic cast, would fail the second half.
TEST_F(UserNotificationManagerTest, RemovingByKindOfRecordTakesOnlyThatExactKindAndTellsOnlyWhenOneWent) {
    // Adds no members; it exists to have a typeid different from its base.
    struct DeviceRecord : VQX3UserNotification {};
    auto manager = notificationManager();
    auto plain = record(Type::ConferenceCapability);
    auto device = std::make_shared<DeviceRecord>();
    // Gives the derived record the same notification type as the plain one, so a removal that went
    // by notificationType() instead of by class would take both and fail.
    device->setNotificationType(Type::ConferenceCapability);
    manager->addUserNotification(plain, 10.0);
    manager->addUserNotification(device, 10.0);
    auto customPlain = record(Type::VoiceMail);
    auto customDevice = std::make_shared<DeviceRecord>();
    manager->addCustomUserNotification(customPlain);
    manager->addCustomUserNotification(customDevice);
    recorder->take();

    // With one derived and one plain row in the list, the first call removes one and posts a
    // refresh. The second finds no match and must stay silent, unlike expiring custom rows by
    // type, which announces even when nothing went.
    manager->removeUserNotificationsWithClass(typeid(DeviceRecord));
    EXPECT_EQ(manager->currentUserNotifications(), QList<VQX3UserNotificationPtr>{plain}) << "not the plain record";
    EXPECT_EQ(recorder->take(), QStringList{VQX3UserNotificationsRefreshList});
    manager->removeUserNotificationsWithClass(typeid(DeviceRecord));
    EXPECT_TRUE(recorder->take().isEmpty()) << "none left: nothing told";

    manager->removeCustomUserNotificationsWithClass(typeid(VQX3UserNotification));
    EXPECT_EQ(manager->currentCustomUserNotifications(), QList<VQX3UserNotificationPtr>{customDevice})
        << "exactly the kind: one made from it stays";
    EXPECT_EQ(recorder->take(), QStringList{VQX3CustomUserNotificationRemovedNotification});
    manager->removeCustomUserNotificationsWithClass(typeid(VQX3UserNotification));
    EXPECT_TRUE(recorder->take().isEmpty());
}

// --- Rules ------------------------------------------------------------------------------

class NotificationRulesTest : public UserNotificationsTest {
protected:
    // The call features and presence as each case sets them; the pickup tone's stops counted.
    struct Answers final : VQX3UserNotificationServices {
        // Keeps a reference to the fixture rather than copies of its values. A test can therefore
        // change featureState or presenceAvailable between two posts, and the manager gets the new
        // answer at its next question without being rebuilt.
        explicit Answers(NotificationRulesTest& test) : test(test) {}
        // An empty optional is a different answer from a state with everything off: the table
        // expects no record for the first and an "is Off" record for the second.
        std::optional<FeatureState> featureState() override { return test.featureState; }
        bool presenceServiceAvailable() override { return test.presenceAvailable; }
        void stopPickupAlerting() override { ++test.pickupToneStops; }
        NotificationRulesTest& test;
    };
    // The base fixture is set up first, then services is replaced, and the manager is obtained
    // last, so the answers of this fixture are in place by the time it is made.
    void SetUp() override {
        UserNotificationsTest::SetUp();
        services = std::make_shared<Answers>(*this);
        manager = notificationManager();
    }
    // Undoes the set-up in reverse: the test lets go of its manager before the shared instances
    // are reset and the base fixture is taken down.
    void TearDown() override {
        manager.reset();
        resetSharedInstances();
        UserNotificationsTest::TearDown();
    }
    // Sends an event through the default notification center, where the manager listens. The tests
    // look at the manager right after a post without running an event loop, so they rely on
    // delivery being complete when this returns.
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& info = {}) {
        NotificationCenter::defaultCenter().post(name, object, info);
    }
    // Joins both collections, list rows first and custom rows after them. It returns a new list on
    // each call, so iterators must come from one saved result.
    QList<VQX3UserNotificationPtr> all() const {
        return manager->currentUserNotifications() + manager->currentCustomUserNotifications();
    }

    std::shared_ptr<VQX3UserNotificationManager> manager;
    // Starts as a present, default state, so feature events produce records unless a case sets it
    // to nullopt.
    std::optional<VQX3UserNotificationServices::FeatureState> featureState =
        VQX3UserNotificationServices::FeatureState{};
    bool presenceAvailable = true;
    int pickupToneStops = 0;
};

// Each row of the table is one event with its inputs and the single record it should leave, or
// none. A new rule can usually be covered by adding a row; rules that depend on several events in
// sequence have their own tests below.
TEST_F(NotificationRulesTest, EventsBecomeRecordsOfTheirKindTextAndLifetime) {
    VQX3UserNotificationServices::FeatureState on;
    on.sendAllCallsEnabled = true;
    on.callForwardingEnabled = true;
    on.callForwardingDestination = QStringLiteral("5550100");
    const VQX3UserNotificationServices::FeatureState off;
    // Connection events carry the state as the posted object and the error in the info map under
    // this key. Shared control failures instead pass the Error itself as the object.
    const QVariantMap connectionError{
        {QStringLiteral("VQXNotificationUserInfoErrorKey"), QVariant::fromValue(Error(QStringLiteral("KX"), 5))}};
    const QVariantMap reminder{{QStringLiteral("title"), QStringLiteral("Other phone mode is active")}};
    struct Case {
        QString event;
        QVariant object;
        QVariantMap info;
        std::optional<VQX3UserNotificationServices::FeatureState> features;
        bool presence;
        // Expected: no record at all when type is None.
        Type type;
        // True when the record belongs in currentUserNotifications(), false when it belongs in the
        // custom collection.
        bool inList;
        QString message;
        double lifetime; // seconds; < 0 never expires by time
    };
    const double never = -1;
    // Several rows differ from a neighbour in one input to show what the rule depends on. Error
    // 811 produces a desk phone message while 810 produces nothing. State 1 with an error produces
    // a loss, but not without the error, nor when the state arrives as the text "1", although that
    // text could be converted to a number.
    const QList<Case> cases = {
        {VQX3CallFeatureManagerDidChangeSendAllCallsNotification,
         {},
         {},
         on,
         true,
         Type::SendAllCalls,
         false,
         "Send All Calls is On",
         10},
        {VQX3CallFeatureManagerDidChangeSendAllCallsNotification,
         {},
         {},
         off,
         true,
         Type::SendAllCalls,
         false,
         "Send All Calls is Off",
         10},
        {VQX3CallFeatureManagerDidChangeCallForwardingNotification,
         {},
         {},
         on,
         true,
         Type::CallForwarding,
         false,
         "Calls are being forwarded to\n5550100",
         10},
        {VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification,
         {},
         {},
         off,
         true,
         Type::CallForwardingBusyNoAnswer,
         false,
         "Call Forwarding when busy or no answer is Off",
         10},
        {VQX3CallFeatureManagerDidChangeQV900Notification, {}, {}, off, true, Type::QV900, false, "QV900 is Off", 10},
        {VQX3CallFeatureManagerDidChangeSendAllCallsNotification, {}, {}, std::nullopt, true, Type::None, false, "", 0},
        {VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification,
         {},
         {},
         off,
         true,
         Type::ExtendCall,
         false,
         "Extend Call has been initiated",
         10},
        {VQX3CallFeatureManagerDidCancelExtendActiveCallNotification,
         {},
         {},
         off,
         true,
         Type::ExtendCall,
         false,
         "Extend Call has been deactivated",
         10},
        {VQX3DisconnectedMicrophone,
         QStringLiteral("USB Mic"),
         {},
         off,
         true,
         Type::Microphone,
         false,
         "Disconnected",
         15},
        {VQX3NotificationDisconnectedCamera,
         QStringLiteral("Webcam"),
         {},
         off,
         true,
         Type::Camera,
         false,
         "Disconnected",
         15},
        {VQX3VoiceMailNewMessageAvailable,
         {},
         {},
         off,
         true,
         Type::VoiceMail,
         false,
         "You have new messages waiting",
         15},
        {VQX3SharedControlManagerDidConnectToEndpointNotification,
         {},
         {},
         off,
         true,
         Type::SharedControl,
         false,
         "Your desk phone will be used for calls.",
         10},
        {VQX3SharedControlManagerDidFailToConnectToEndpointNotification,
         QVariant::fromValue(Error(QStringLiteral("KX"), 811)),
         {},
         off,
         true,
         Type::SharedControl,
         false,
         "Connection to the desk phone was lost. Retrying... you will get a notification when reconnected",
         10},
        {VQX3SharedControlManagerDidFailToConnectToEndpointNotification,
         QVariant::fromValue(Error(QStringLiteral("KX"), 810)),
         {},
         off,
         true,
         Type::None,
         false,
         "",
         0},
        {VQX3SharedControlManagerDidDisconnectFromEndpointNotification,
         {},
         {},
         off,
         true,
         Type::SharedControl,
         false,
         "This computer will be used for calls.",
         10},
        {VQX3SharedControlManagerWillShowReminderNotification,
         {},
         reminder,
         off,
         true,
         Type::SharedControlReminder,
         false,
         "",
         30},
        {VQX3TelecommuterModeChangeNotification, {}, {}, off, true, Type::Telecommuter, false, "", 10},
        {VQX3ConnectionStateChangeNotification, 1, connectionError, off, true, Type::ConnectionLost, false,
         "Connection to phone server lost", 10},
        {VQX3ConnectionStateChangeNotification, 1, {}, off, true, Type::None, false, "", 0},
        {VQX3ConnectionStateChangeNotification, QStringLiteral("1"), connectionError, off, true, Type::None, false, "",
         0},
        {VQX3PresenceManager::RequestShowNotification,
         {},
         {{QStringLiteral("text"), QStringLiteral("Ann asks")}},
         off,
         true,
         Type::PresenceACLRequest,
         false,
         "",
         never},
        {VQX3PresenceManager::RequestShowNotification, {}, {}, off, false, Type::None, false, "", 0},
        {names::ConferenceDidChangeCapability,
         {},
         {{QStringLiteral("title"), QStringLiteral("Recording")}, {QStringLiteral("message"), QStringLiteral("On")}},
         off,
         true,
         Type::ConferenceCapability,
         true,
         "On",
         5},
        {VQX3CallFeatureCallEmptyPickupAlertingNotification,
         {},
         {},
         off,
         true,
         Type::EmptyPickupAlerting,
         true,
         "",
         never},
        {VQX3CallFeatureCallPickupAlertingNotification,
         {},
         {{VQX3PickupAlertingCallingNameKey, QStringLiteral("Zed")}},
         off,
         true,
         Type::PickupAlerting,
         true,
         "",
         never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.toStdString() + " " + c.message.toStdString());
        // Empties both collections, so that the count of exactly one record below belongs to this
        // row and not to an earlier one.
        manager->removeAllUserNotifications();
        // The answers must be set before the event is posted, because the manager asks for them
        // while handling it.
        featureState = c.features;
        presenceAvailable = c.presence;
        // This also runs for the connection rows that expect no record. Their empty result is then
        // due to the missing error or the textual state, and not to the lack of an earlier
        // connection.
        if (c.event == VQX3ConnectionStateChangeNotification) {
            post(VQX3ConnectionStateChangeNotification,
                 int(VQX3ConnectionState::Connected)); // a loss needs a connection
        }
        post(c.event, c.object, c.info);
        const auto records = all();
        if (c.type == Type::None) {
            EXPECT_TRUE(records.isEmpty());
            continue;
        }
        // An assertion rather than an expectation, because first() must not be called on an empty
        // list. A failure here ends the whole test, so the remaining rows are not run.
        ASSERT_EQ(records.size(), 1);
        const auto& r = records.first();
        EXPECT_EQ(r->notificationType(), c.type);
        EXPECT_EQ(manager->currentUserNotifications().contains(r), c.inList);
        EXPECT_EQ(r->message(), c.message);
        // Where a row supplies info, the record should carry the same map as its userInfo. The
        // conference row is left out, its message being checked instead, and so is the lost
        // connection, whose info holds the error.
        if (!c.info.isEmpty() && c.type != Type::ConferenceCapability && c.type != Type::ConnectionLost) {
            EXPECT_EQ(r->userInfo(), c.info);
        }
        // A record without an end may either have no valid expiry or be dated to the distant
        // future; both are accepted.
        if (c.lifetime < 0) {
            EXPECT_TRUE(!r->expireDate().isValid() || r->expireDate() == VQX3UserNotificationManager::distantFuture());
        } else {
            // Measures from the record's own occurrence, so the result does not depend on the
            // clock's reading. A lifetime of 5 must give 5000 ms.
            EXPECT_EQ(r->occurenceDate().msecsTo(r->expireDate()), qint64(c.lifetime * 1000));
        }
    }
}

// A phone server that was never reached was not lost; one reached since sign-in was.
TEST_F(NotificationRulesTest, OnlyAConnectionThatCameUpIsLost) {
    // The error is plain text here, not an Error object as in the table. The loss is still
    // reported, so the rule needs an error to be present but does not insist on its type.
    const QVariantMap connectionError{{QStringLiteral("VQXNotificationUserInfoErrorKey"), QStringLiteral("refused")}};
    const auto lostRows = [&] {
        // The joined list is saved first because all() builds a new one each time; cbegin() and
        // cend() from two calls would belong to different lists.
        const auto records = all();
        return std::count_if(records.cbegin(), records.cend(),
                             [](const auto& r) { return r->notificationType() == Type::ConnectionLost; });
    };
    post(VQX3ConnectionStateChangeNotification, int(VQX3ConnectionState::Disconnected), connectionError);
    EXPECT_EQ(lostRows(), 0) << "never connected";
    post(VQX3ConnectionStateChangeNotification, int(VQX3ConnectionState::Connected));
    post(VQX3ConnectionStateChangeNotification, int(VQX3ConnectionState::Disconnected), connectionError);
    EXPECT_EQ(lostRows(), 1) << "connected, then lost";
    // Disconnecting both clears the existing loss row and forgets that a connection had been up.
    // The next Disconnected event therefore adds no row, even though it carries the same error as
    // the one that did.
    post(VQX3ConnectionStateChangeNotification, int(VQX3ConnectionState::Disconnecting));
    post(VQX3ConnectionStateChangeNotification, int(VQX3ConnectionState::Disconnected), connectionError);
    EXPECT_EQ(lostRows(), 0) << "signed out and in again, not yet connected";
}

TEST_F(NotificationRulesTest, NewerStatesReplaceOlderOnesAndReconnectionOrSignOutClearRows) {
    post(VQX3CallFeatureManagerDidChangeSendAllCallsNotification);
    post(VQX3CallFeatureManagerDidChangeSendAllCallsNotification);
    post(VQX3VoiceMailNewMessageAvailable);
    post(VQX3VoiceMailNewMessageAvailable); // voicemail rows are not replaced
    // Two Send All Calls events leave one row, since the newer replaces the older, and two
    // voicemail events leave two: 1 + 2 = 3.
    EXPECT_EQ(manager->currentCustomUserNotifications().size(), 3);

    post(VQX3TelecommuterModeChangeNotification);
    post(VQX3SharedControlManagerDidFailToConnectToEndpointNotification,
         QVariant::fromValue(Error(QStringLiteral("KX"), 810)));
    for (const auto& r : manager->currentCustomUserNotifications()) {
        EXPECT_NE(r->notificationType(), Type::Telecommuter); // 810 removes it and shows nothing
    }

    post(VQX3ConnectionStateChangeNotification, 3); // connected, then lost
    post(VQX3ConnectionStateChangeNotification, 1,
         {{QStringLiteral("VQXNotificationUserInfoErrorKey"), QVariant::fromValue(Error(QStringLiteral("KX"), 5))}});
    // Taken after the loss, so it includes the loss row. Comparing with this count shows that
    // reconnecting removes one row and leaves the others, without fixing how many there are.
    const int before = int(manager->currentCustomUserNotifications().size());
    post(VQX3ConnectionStateChangeNotification, 3);
    EXPECT_EQ(manager->currentCustomUserNotifications().size(), before - 1);

    // Puts a row in the list collection next to the custom rows, so the empty result after signing
    // out shows that both collections were cleared.
    post(VQX3CallFeatureCallEmptyPickupAlertingNotification);
    post(VQX3ConnectionStateChangeNotification, 4); // signing out
    EXPECT_TRUE(all().isEmpty());
}

// The presence manager takes a follower toast away by its kind, and every custom row
// when its service goes; a kind that is not a number takes nothing.
TEST_F(NotificationRulesTest, ThePresenceManagersExpiryTakesItsKindOrEveryCustomRow) {
    const auto expire = [&](const QVariantMap& info) {
        post(VQX3PresenceManager::ExpireCustomUserNotificationsNotification, {}, info);
    };
    // Lists the types in the order the collection holds them, so the comparisons below also check
    // that rows stay in the order they were added.
    const auto kinds = [&] {
        QList<Type> types;
        for (const auto& r : manager->currentCustomUserNotifications()) {
            types.append(r->notificationType());
        }
        return types;
    };
    const QVariantMap toast{{QStringLiteral("text"), QStringLiteral("Ann asks")}};
    post(VQX3PresenceManager::RequestShowNotification, {}, toast);
    post(VQX3VoiceMailNewMessageAvailable);
    ASSERT_EQ(kinds(), (QList<Type>{Type::PresenceACLRequest, Type::VoiceMail}));

    expire({{QStringLiteral("type"), QStringLiteral("toast")}});
    EXPECT_EQ(kinds().size(), 2);
    recorder->take();
    // The numeric kind selects the presence request row and leaves the voicemail row, with one
    // removal announced. Compare the text "toast" above, which matched nothing.
    expire({{QStringLiteral("type"), VQX3PresenceManager::FollowerRequestNotificationType}});
    EXPECT_EQ(kinds(), QList<Type>{Type::VoiceMail});
    EXPECT_EQ(recorder->take(), QStringList{VQX3CustomUserNotificationRemovedNotification});

    // Brings the toast back so that two different types are present. The info without a type that
    // follows must then remove both, the voicemail row included.
    post(VQX3PresenceManager::RequestShowNotification, {}, toast);
    expire({});
    EXPECT_TRUE(kinds().isEmpty());
}

// Follows the rows through one sequence: an empty alert is filled in by the first detailed one, a
// second detailed one adds a row, and a multiple alert changes the type of the first row. Each
// stop then removes one row, so the count goes 2, 1, 0.
TEST_F(NotificationRulesTest, PickupAlertsFollowTheirSequence) {
    post(VQX3CallFeatureCallEmptyPickupAlertingNotification);
    post(VQX3CallFeatureCallEmptyPickupAlertingNotification); // one empty row only
    ASSERT_EQ(manager->currentUserNotifications().size(), 1);
    const QVariantMap details{{VQX3PickupAlertingCallingNameKey, QStringLiteral("Yann")}};
    post(VQX3CallFeatureCallPickupAlertingNotification, {}, details); // the empty row gains the details
    ASSERT_EQ(manager->currentUserNotifications().size(), 1);
    EXPECT_EQ(manager->currentUserNotifications().first()->notificationType(), Type::PickupAlerting);
    EXPECT_EQ(manager->currentUserNotifications().first()->userInfo(), details);
    post(VQX3CallFeatureCallPickupAlertingNotification, {}, details); // a second detailed alert adds a row
    EXPECT_EQ(manager->currentUserNotifications().size(), 2);
    post(VQX3CallFeatureCallPickupMultipleAlertingNotification);
    EXPECT_EQ(manager->currentUserNotifications().first()->notificationType(), Type::MultiplePickupAlerting);

    post(VQX3CallFeatureCallPickupStoppedAlertingNotification);
    EXPECT_EQ(manager->currentUserNotifications().size(), 1);
    // The tone is stopped with each row removed, not just when the last one goes: one stop while a
    // row remains, two once the list is empty.
    EXPECT_EQ(pickupToneStops, 1);
    post(VQX3CallFeatureCallPickupStoppedAlertingNotification);
    post(VQX3CallFeatureCallPickupStoppedAlertingNotification); // none left: the tone is not touched
    EXPECT_TRUE(manager->currentUserNotifications().isEmpty());
    EXPECT_EQ(pickupToneStops, 2);
    // Capturing must begin before the post. With no row left to change, the multiple alert is
    // expected to leave an Info line in the log.
    TestSupport::LogCapture log;
    post(VQX3CallFeatureCallPickupMultipleAlertingNotification);
    EXPECT_TRUE(log.contains(QStringLiteral("callPickUpAlerting notification is absent"), KXULogLevel::Info));
}

TEST_F(NotificationRulesTest, AConnectedDeviceIsOfferedUnlessItWouldBeChosenAnyway) {
    auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
    devices->setupMediaInterfaces();
    // The test later reads the name of the selected microphone through this pointer, so it cannot
    // go on without one.
    ASSERT_TRUE(devices->selectedMicrophoneDevice());
    // Neither listed: a device is more preferred than a built-in selected one.
    auto headset =
        std::make_shared<KXMicrophoneDevice>(QStringLiteral("Headset"), QStringLiteral("guid-headset"), 2, false);
    // The cast to the base pointer matters because QVariant stores the exact type it is given. A
    // variant holding a shared pointer to KXMicrophoneDevice would not be found by a receiver
    // asking for one to KXAudioDevice.
    post(VQX3ConnectedMicrophone, QVariant::fromValue(std::static_pointer_cast<KXAudioDevice>(headset)));
    EXPECT_TRUE(all().isEmpty());
    // Once the selected one is the user's choice, a new one is not: offered, with the
    // change allowed.
    devices->changeMicrophoneDevice(devices->selectedMicrophoneDevice()->name());
    auto second = std::make_shared<KXMicrophoneDevice>(QStringLiteral("Second Mic"), QStringLiteral("guid-2"), 4, true);
    post(VQX3ConnectedMicrophone, QVariant::fromValue(std::static_pointer_cast<KXAudioDevice>(second)));
    ASSERT_EQ(all().size(), 1);
    EXPECT_EQ(all().first()->notificationType(), Type::Microphone);
    // The record must allow the change and name the new device, as it is an offer to switch and
    // not just news of a connection. The disconnection rows in the table use the same Microphone
    // type.
    EXPECT_TRUE(all().first()->allowsDeviceChange());
    EXPECT_EQ(all().first()->deviceName(), QStringLiteral("Second Mic"));
    // One the user chose while it was away heads the list: it will be chosen when it
    // comes, so it is not offered.
    devices->changeMicrophoneDevice(QStringLiteral("Returning Mic"));
    auto returning =
        std::make_shared<KXMicrophoneDevice>(QStringLiteral("Returning Mic"), QStringLiteral("guid-3"), 3, false);
    post(VQX3ConnectedMicrophone, QVariant::fromValue(std::static_pointer_cast<KXAudioDevice>(returning)));
    // Still one row, the offer for "Second Mic" from before; the returning microphone added none.
    EXPECT_EQ(all().size(), 1);
    // Pairs with setupMediaInterfaces() at the start of the test.
    devices->clearMediaInterfaces();
}
