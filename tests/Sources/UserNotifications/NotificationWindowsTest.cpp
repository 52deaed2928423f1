// The two notification windows and their providers: rows by kind, heights, the
// panels' buttons, the placement rules, and a look at both windows.

#include "UserNotificationsFixture.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/UserNotifications/VQX3PickupAlertingNotificationView.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/UserNotifications/VQX3CustomNotificationWindow.h"
#include "Sources/UserNotifications/VQX3CustomScreenNotificationDataProvider.h"
#include "Sources/UserNotifications/VQX3DeviceConnectedNotificationView.h"
#include "Sources/UserNotifications/VQX3IncomingCallNotificationView.h"
#include "Sources/UserNotifications/VQX3NotificationTableView.h"
#include "Sources/UserNotifications/VQX3NotificationWindowGeometry.h"
#include "Sources/UserNotifications/VQX3PresenceACLRequestNotificationView.h"
#include "Sources/UserNotifications/VQX3SharedControlReminderNotificationView.h"
#include "Sources/UserNotifications/VQX3TelecommuterNotificationView.h"
#include "Sources/UserNotifications/VQX3UniversalNotificationView.h"
#include "Sources/UserNotifications/VQX3UserNotificationDataProvider.h"
#include "Sources/UserNotifications/VQX3UserNotificationServices.h"
#include "Sources/UserNotifications/VQX3UserNotificationsWindow.h"
#include "Sources/UserNotifications/VQX3NotificationWindowScreens.h"
#include "Sources/UserNotifications/VQX3AbstractNotificationView.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <optional>

using Type = VQX3UserNotificationType;

namespace {

// The home directory of the test run is used when the variable is not set. mkpath also succeeds on
// a directory that already exists, so several tests can call this in one run.
QString shotsDirectory() {
    const QString dir = qEnvironmentVariable("LORIMEL_SHOTS_DIR", TestSupport::homeDirectory());
    QDir().mkpath(dir);
    return dir;
}

// Sets the kind and the message and nothing else. Tests add the device name, connection state or
// user info before handing the record to the manager or a view, since those read the record when
// they lay out a row.
VQX3UserNotificationPtr newRecord(Type type, const QString& message = QString()) {
    auto notification = std::make_shared<VQX3UserNotification>();
    notification->setNotificationType(type);
    notification->setMessage(message);
    return notification;
}

// A window delegate that keeps what it was told.
struct HeightRecorder : VQX3UserNotificationDataProviderDelegate {
    // Appends instead of keeping just the latest height, so a test can check the last value and
    // also, by the size of the list, that a step told the window nothing. No window is resized
    // here.
    void resizeNotificationWindowToHeight(double height) override { heights << height; }
    QList<double> heights;
};

} // namespace

// The list window stands at the bottom right and the custom window at the top right. Both
// functions take the available screen area, whose origin need not be zero, and a height that has
// already been settled.
TEST(NotificationWindowGeometryTest, WindowsStandAtTheirCornersAndGrowUpToHalfTheScreen) {
    using namespace VQX3NotificationWindowGeometry;
    // The area starts at y 24 and ends at 24 + 1056 = 1080. The list window's left edge is 1920 -
    // 307 = 1613 and its width 237, which leaves 70 free on the right; its top is 1080 - 20 - 106
    // = 954. The custom window starts at x 1550 with width 350, which leaves 20 on the right, and
    // its top is 24 + 20 = 44.
    const QRect visible(0, 24, 1920, 1056);
    EXPECT_EQ(downWindowFrame(visible, 106), QRect(1920 - 307, 24 + 1056 - 20 - 106, 237, 106));
    EXPECT_EQ(customWindowFrame(visible, 70), QRect(1920 - 370, 44, 350, 70));
    EXPECT_EQ(downWindowFrame(QRect(), 1), QRect(-307, -21, 237, 1)); // no screen: against an empty frame
    // A request of 0 is raised to 1, and a large one is held at half the area: 1056 / 2 = 528.
    // With an empty area that half is 0, and the upper limit wins over the minimum of 1.
    EXPECT_EQ(heightForRequestedHeight(0, visible), 1);
    EXPECT_EQ(heightForRequestedHeight(212, visible), 212);
    EXPECT_EQ(heightForRequestedHeight(5000, visible), 528);
    EXPECT_EQ(heightForRequestedHeight(100, QRect()), 0);
}

// Puts a recording set of services behind the notification manager, so provider tests can see
// which pickup action ran and can choose the feature state and presence answers. The lists of rows
// belong to the manager; each test builds its own provider on top of it.
class NotificationProvidersTest : public UserNotificationsTest {
protected:
    // Pickup's two actions recorded; the feature state and presence a test gives.
    struct Answers final : VQX3UserNotificationServices {
        // Holds a reference to the fixture's list, so a test reads the recorded actions directly
        // from its own member and the Answers object must not be used after the fixture is gone.
        explicit Answers(QStringList& actions) : actions(actions) {}
        void pickupGroupCall() override { actions << QStringLiteral("pickup"); }
        void dismissPickupAlert() override { actions << QStringLiteral("dismiss"); }
        std::optional<FeatureState> featureState() override { return features; }
        bool presenceServiceAvailable() override { return presenceAvailable; }
        QStringList& actions;
        // Left empty until a test assigns it, which makes featureState() answer that no state is
        // known. Presence likewise starts as not available.
        std::optional<FeatureState> features;
        bool presenceAvailable = false;
    };
    // The recording services are put in place before notificationManager() is called, so the
    // manager is obtained with them already set.
    void SetUp() override {
        UserNotificationsTest::SetUp();
        answers = std::make_shared<Answers>(actions);
        services = answers;
        manager = notificationManager();
    }
    // Undone in reverse: the manager is let go first, then the shared instances are reset, and the
    // base fixture is torn down last because the other two were built on top of it.
    void TearDown() override {
        manager.reset();
        resetSharedInstances();
        UserNotificationsTest::TearDown();
    }
    std::shared_ptr<VQX3UserNotificationManager> manager;
    QStringList actions;
    std::shared_ptr<Answers> answers;
};

// Follows one list through its whole life: rows are added, one grows, the first is removed, and
// the rest are closed through the provider's button methods. The table and the recorder are
// declared before the provider that receives pointers to them, so they outlive it.
TEST_F(NotificationProvidersTest, ListRowsMeasureByKindAndExtraHeightsBelongToTheirNotification) {
    VQX3NotificationTableView table;
    table.resize(237, 10);
    HeightRecorder window;
    VQX3UserNotificationDataProvider provider(&table, &window, manager);
    // The provider reports a height as soon as it is built, even with no rows. The whole list is
    // compared, so a second report at this point would fail too.
    EXPECT_EQ(window.heights, QList<double>{0});

    auto shortTitle = newRecord(Type::PickupAlerting);
    shortTitle->setUserInfo({{VQX3PickupAlertingCalledNameKey, QStringLiteral("Ann")},
                             {VQX3PickupAlertingCallingNameKey, QStringLiteral("Bob Brandt")}});
    manager->addUserNotification(shortTitle, VQX3UserNotificationManager::NeverExpires);
    // A pickup row with a short called name is 106 high, and as the only row it is also the
    // window's whole height.
    EXPECT_EQ(window.heights.last(), 106);
    // One call with details shows its caller's picture and name.
    auto* pickup = dynamic_cast<VQX3PickupAlertingNotificationView*>(table.viewAtRow(0));
    ASSERT_TRUE(pickup);
    auto* avatar = pickup->findChild<QWidget*>(VQX3AutomationPickupAvatarIdentifier);
    ASSERT_TRUE(avatar);
    EXPECT_TRUE(avatar->isVisibleTo(pickup));
    auto* caller = pickup->findChild<QLabel*>(VQX3AutomationPickupNameIdentifier);
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->text(), QStringLiteral("Bob Brandt"));
    advance(1);
    auto longTitle = newRecord(Type::PickupAlerting);
    longTitle->setUserInfo(
        {{VQX3PickupAlertingCalledNameKey, QStringLiteral("Bartholomew Maximilian Featherstonehaugh-Smythe")}});
    manager->addUserNotification(longTitle, VQX3UserNotificationManager::NeverExpires);
    // The long called name makes its row 5 higher, 111 instead of 106, and the window is told the
    // sum of both rows, 217.
    EXPECT_EQ(window.heights.last(), 106 + 111);

    // A panel grows its row after the refresh has told the window its height (a late
    // line-owner name needs a second title line): the window is told the new total, or
    // the grown row would be cut off at the bottom until the next refresh. The same
    // height asked for again changes nothing and tells nothing.
    provider.increaseHeightBy(20, 0);
    // The row is now 106 + 20 = 126 and the window total 126 + 111 = 237. The extra height is a
    // value that is set for the notification, not one that is added up: asking for 20 again leaves
    // 126, where adding would give 146.
    EXPECT_EQ(provider.tableViewHeightOfRow(table, 0), 126);
    EXPECT_EQ(window.heights.last(), 126 + 111);
    const qsizetype told = window.heights.size();
    provider.increaseHeightBy(20, 0);
    EXPECT_EQ(window.heights.size(), told);
    // Once the first row's notification goes, the one now in row 0 keeps its own height.
    manager->removeUserNotification(shortTitle);
    // The extra 20 was asked for by row index but is kept with the notification in that row. Were
    // it kept by index, the row that moved up to 0 would now measure 131.
    EXPECT_EQ(provider.tableViewHeightOfRow(table, 0), 111);

    // Buttons: pickup rows pick up or dismiss and go; a conference capability row
    // has no call, logs the kind and still goes.
    provider.acceptCallForNotificationID(0);
    // The id passed to the provider is the row's index. Accepting row 0 runs the pickup action
    // once and removes the long-title row, which leaves the list empty for the next step.
    EXPECT_EQ(actions, QStringList{QStringLiteral("pickup")});
    auto capability = newRecord(Type::ConferenceCapability);
    // Becomes row 0, as the pickup rows are both gone by now.
    manager->addUserNotification(capability, 10);
    TestSupport::LogCapture log;
    provider.ignoreCallForNotificationID(0);
    // The log names the kind by its number, 11 for ConferenceCapability. The row is removed all
    // the same, so a kind without a call cannot leave a card that its button will not close.
    EXPECT_TRUE(log.contains(QStringLiteral("Unsupported notification type: 11")));
    EXPECT_TRUE(provider.userNotifications().isEmpty());
    EXPECT_EQ(window.heights.last(), 0);
    // An id beyond the rows does nothing.
    provider.acceptCallForNotificationID(4);
    // With no rows left, index 4 is out of range: the provider logs the index and the count and
    // returns without running an action.
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid notification index: 4 count: 0")));
}

// Covers the custom window's list: row order, the view class chosen for each kind, and the path
// from a device row's button to the device selection.
TEST_F(NotificationProvidersTest, CustomRowsAreDrawnByKindAndAcceptingADeviceSelectsIt) {
    VQX3NotificationTableView table;
    table.resize(350, 10);
    HeightRecorder window;
    VQX3CustomScreenNotificationDataProvider provider(&table, &window, manager);
    auto request = newRecord(Type::PresenceACLRequest);
    // Added without a duration, unlike the microphone records, which are given 15. That makes it
    // the undated row, which sorts last although it was added first.
    manager->addCustomUserNotification(request);
    auto connected = newRecord(Type::Microphone, QStringLiteral("Connected"));
    connected->setConnected(true);
    connected->setDeviceName(QStringLiteral("Built-in Microphone"));
    connected->setAllowsDeviceChange(true);
    manager->addCustomUserNotification(connected, 15);
    // The sum of a 70 high device row and a 90 high follower request.
    EXPECT_EQ(window.heights.last(), 160);
    // The undated follower request stands after the dated rows.
    ASSERT_EQ(table.numberOfRows(), 2);
    auto* deviceRow = dynamic_cast<VQX3DeviceConnectedNotificationView*>(table.viewAtRow(0));
    ASSERT_TRUE(deviceRow);
    EXPECT_TRUE(deviceRow->selectDeviceButton()->isVisibleTo(deviceRow));
    // The button text is "Use " and the device name, and the description is the record's message
    // followed by the device name. The button is visible because the record is connected and
    // allows a device change.
    EXPECT_EQ(deviceRow->selectDeviceButton()->text(), QStringLiteral("Use Built-in Microphone"));
    EXPECT_EQ(deviceRow->descriptionTextField()->text(), QStringLiteral("Connected Built-in Microphone"));

    auto disconnected = newRecord(Type::Microphone, QStringLiteral("Disconnected"));
    disconnected->setDeviceName(QStringLiteral("USB Mic"));
    manager->addCustomUserNotification(disconnected, 15);
    QWidget* secondRow = table.viewAtRow(1);
    ASSERT_TRUE(secondRow);
    // typeid compares the exact class, whereas a dynamic_cast would also accept a class derived
    // from the universal view. The null check has to come first, because typeid on a dereferenced
    // null pointer throws. The new record is dated too, so it stands at row 1, ahead of the
    // follower request.
    EXPECT_EQ(typeid(*secondRow), typeid(VQX3UniversalNotificationView));

    // "Use" selects the device and closes the row; a feature row changes nothing.
    auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
    devices->setupMediaInterfaces();
    bool read = false;
    // The devices are read asynchronously, so the test waits for the callback before it clicks;
    // the limit is generous because reading can be slow on a real machine.
    devices->readMediaDevices([&] { read = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return read; }, 60000));
    QTest::mouseClick(deviceRow->selectDeviceButton(), Qt::LeftButton);
    ASSERT_TRUE(devices->selectedMicrophoneDevice());
    EXPECT_EQ(devices->selectedMicrophoneDevice()->name(), QStringLiteral("Built-in Microphone"));
    EXPECT_FALSE(manager->currentCustomUserNotifications().contains(connected));
    // Taken after the click, so it already holds the effect of choosing the microphone. A
    // SendAllCalls record names no device, and the list must come out the same.
    const QStringList preferred = devices->preferredInputDeviceNames();
    provider.changeDevice(newRecord(Type::SendAllCalls));
    EXPECT_EQ(devices->preferredInputDeviceNames(), preferred);
    // Pairs with setupMediaInterfaces() above, so the interfaces do not stay set up for the tests
    // that follow.
    devices->clearMediaInterfaces();
}

// Checks the texts of three view classes without a provider or table: each view is built with the
// manager's session and given a record directly.
TEST_F(NotificationProvidersTest, AUniversalRowOfAnUnsupportedKindKeepsItsContent) {
    VQX3UniversalNotificationView row(manager->session());
    row.configureWithUserNotification(newRecord(Type::VoiceMail, QStringLiteral("You have new messages waiting")));
    TestSupport::LogCapture log;
    // The row already shows a voicemail text when it is given a kind it cannot draw. It must keep
    // that text and log an error with the kind's number, 10 for IncomingCall. The capture starts
    // after the first configuration, so what it holds comes from this call.
    row.configureWithUserNotification(newRecord(Type::IncomingCall, QStringLiteral("other")));
    EXPECT_EQ(row.descriptionTextField()->text(), QStringLiteral("You have new messages waiting"));
    EXPECT_TRUE(log.contains(QStringLiteral("unsupported type: 10"), KXULogLevel::Error));

    // The other-phone notice names the phone, a long name shortened.
    VQX3TelecommuterNotificationView otherPhone(manager->session());
    auto mode = newRecord(Type::Telecommuter);
    mode->setUserInfo({{QStringLiteral("itemLabel"), QStringLiteral("Home")}});
    otherPhone.configureWithUserNotification(mode);
    EXPECT_EQ(otherPhone.descriptionTextField()->text(),
              QStringLiteral("Your other phone (Home) will be used for calls."));
    // The same record and the same view are used again, so this also shows that configuring reads
    // the user info afresh. The dots stand inside the brackets: the label is shortened, not the
    // sentence around it.
    mode->setUserInfo({{QStringLiteral("itemLabel"), QStringLiteral("The phone on the desk in the upstairs study")}});
    otherPhone.configureWithUserNotification(mode);
    EXPECT_TRUE(otherPhone.descriptionTextField()->text().contains(QStringLiteral("...) will be used for calls.")))
        << otherPhone.descriptionTextField()->text().toStdString();
    // The sentence wraps to at most two lines, the second cut with an ellipsis.
    const QFont sentenceFont = otherPhone.descriptionTextField()->font();
    const QString sentence = otherPhone.descriptionTextField()->text();
    // Wide enough for the whole sentence and 10 more, so twoLineText has nothing to cut and
    // returns it unchanged.
    const int wide = QFontMetrics(sentenceFont).horizontalAdvance(sentence) + 10;
    EXPECT_EQ(VQX3TelecommuterNotificationView::twoLineText(sentence, sentenceFont, wide), sentence);
    // A quarter of that width would need about four lines. Two are kept, so there is exactly one
    // line break and the second line ends in an ellipsis. For a sentence 400 wide, the full width
    // is 410 and the quarter 102.
    const QString cut = VQX3TelecommuterNotificationView::twoLineText(sentence, sentenceFont, wide / 4);
    EXPECT_EQ(cut.count(QLatin1Char('\n')), 1) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)) || cut.endsWith(QStringLiteral("..."))) << cut.toStdString();

    VQX3SharedControlReminderNotificationView reminder(manager->session());
    reminder.configureWithUserNotification(newRecord(Type::SharedControlReminder));
    EXPECT_EQ(reminder.descriptionTextField()->text(), QStringLiteral("Desk phone mode is active."));
    EXPECT_EQ(reminder.descriptionFooterTitleTextField()->text(),
              QStringLiteral("Do you want to switch to computer mode?"));
    EXPECT_EQ(reminder.phoneImageName(), QStringLiteral("notifications-deskphone-mode"));
    // The record carries no user info, so there is no phone to name and the subtitle stays empty,
    // without an empty pair of brackets.
    EXPECT_TRUE(reminder.descriptionSubTitleTextField()->text().isEmpty());
    const QFont font = reminder.descriptionSubTitleTextField()->font();
    // The label and number together do not fit in 200, so the label is shortened before the colon
    // while the brackets stay around the whole.
    const QString subtitle = VQX3SharedControlReminderNotificationView::subtitleText(
        QStringLiteral("A very long other phone label indeed"), QStringLiteral("+44 20 7946 0000 1234"), font, 200);
    EXPECT_TRUE(subtitle.startsWith(QStringLiteral("(")) && subtitle.endsWith(QStringLiteral(")")));
    EXPECT_TRUE(subtitle.contains(QStringLiteral("...:"))) << subtitle.toStdString();
}

namespace {
// A panel's data source whose line-appearance answer comes when the test says, or at
// once with the owner it is given.
class LateLineOwner : public VQX3IncomingCallNotificationViewDataSource {
public:
    QString remoteParticipantAddressForNotificationID(quint64) override { return address; }
    // There are three states. With no immediateOwner the handler is stored, and the panel waits
    // until the test calls it. With a value, the handler runs before this method returns, so the
    // answer arrives while the panel is still being configured. An empty string is also a value:
    // an immediate answer that there is no owner.
    void lineAppearanceDisplayNameForNotificationID(quint64, std::function<void(const QString&)> handler) override {
        if (immediateOwner) {
            handler(*immediateOwner);
            return;
        }
        pending << handler;
    }
    QString titleForNotificationID(quint64) override { return QStringLiteral("Incoming Call"); }
    // When no name is set, the id is part of the text, so calls can be told apart. A name set to a
    // null string is returned as it is, which is how a test plays a caller without a name.
    QString displayNameForNotificationID(quint64 id) override {
        return name ? *name : QStringLiteral("Caller %1").arg(id);
    }
    QString displayNumberForNotificationID(quint64) override { return number; }
    qint64 notificationTypeForNotificationID(quint64) override { return type; }
    // Shifted by 500 so that a call id is never equal to the notification id it was asked with,
    // and a mix-up of the two would show.
    qint64 callIDForNotificationID(quint64 id) override { return qint64(id) + 500; }
    bool canAcceptVideoCallForNotificationID(quint64) override { return false; }
    bool isConferenceCallForNotificationID(quint64) override { return conference; }
    std::shared_ptr<VQX3ContactsManager> contactsManager() override { return contacts; }
    // Adds up the requests, unlike the real provider, which sets a value. A panel that asks twice
    // for the same extra height therefore shows up here as double.
    void increaseHeightBy(double extra, quint64) override { raised += extra; }
    QString callForwarderDisplayNameForNortificationID(quint64) override { return forwarder; }
    qint64 callForwarderCauseForNortificationID(quint64) override { return cause; }
    QList<std::function<void(const QString&)>> pending;
    std::optional<QString> immediateOwner;
    std::optional<QString> name;
    QString number = QStringLiteral("100");
    QString address;
    std::shared_ptr<VQX3ContactsManager> contacts;
    QString forwarder;
    // With cause 3 a forwarder's name is ignored and the plain title is shown, so a source left at
    // its defaults has no forwarding title.
    qint64 cause = 3;
    // The number of the IncomingCall kind, the same 10 that the universal row logs when it refuses
    // that kind.
    qint64 type = 10;
    bool conference = false;
    double raised = 0;
};
} // namespace

// The panel is given a second call while the owner lookup of the first is still open. Both
// handlers lead to the same panel, so it has to remember which call each answer was asked for and
// drop the one that no longer matches.
TEST(IncomingCallPanelTest, ALateLineOwnerAnswerLandsOnlyOnThePanelOfItsOwnCall) {
    LateLineOwner source;
    VQX3IncomingCallNotificationView panel;
    panel.configureWithDataSource(&source, nullptr, 0);
    panel.configureWithDataSource(&source, nullptr, 1); // reused for another call
    ASSERT_EQ(source.pending.size(), 2);
    // The older answer comes while the panel shows call 1, so the title must stay as it is. If it
    // were let through, the card would name the wrong line.
    source.pending[0](QStringLiteral("Owner of the first call"));
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Incoming Call"));
    source.pending[1](QStringLiteral("Owner of the second call"));
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("Owner of the second call"));
    EXPECT_TRUE(panel.showsLineOwner());
}

// The title has three sources in order of weight: a forwarder with a known cause, then the line
// owner, then the plain "Incoming Call". Each table row gives the inputs and what title, tooltip,
// extra height, cut and position must come out.
TEST(IncomingCallPanelTest, TheTitleNamesWhoForwardedTheCallOrWhoseBridgedLineRingsAndGrowsTheRowOnce) {
    struct Row {
        const char* forwarder;
        qint64 cause;
        const char* owner;
        const char* title;
        const char* tooltip;
        double raised;
        Qt::TextElideMode cut; // how the title's last line is cut
        int centre;            // the title's centre from the band's
    };
    constexpr auto Tail = Qt::ElideRight;
    constexpr auto Middle = Qt::ElideMiddle;
    // The cause picks both the verb in the tooltip and the suffix in the title: 0 is forwarded
    // with no suffix, 1 transferred with (Busy), 2 redirected with (Unavailable). So "Ann" with
    // cause 1 gives "Call for", a line break and " Ann (Busy)". Each forwarding title asks for 7
    // more height. It is cut in the middle, which keeps the suffix readable, while other titles
    // are cut at the end.
    const Row rows[] = {
        {"", 3, "", "Incoming Call", "", 0, Tail, 0},
        {"Ann", 0, "", "Call for\n Ann", "Call forwarded from Ann", 7, Middle, 0},
        {"Ann", 1, "", "Call for\n Ann (Busy)", "Call transferred from Ann (Busy)", 7, Middle, 0},
        {"Ann", 2, "", "Call for\n Ann (Unavailable)", "Call redirected from Ann (Unavailable)", 7, Middle, 0},
        {"Ann", 3, "", "Incoming Call", "", 0, Tail, 0}, // no forwarding information for an unknown cause
        {"", 3, "Support Line", "Support Line", "", 0, Tail, -21},
        // An owner known at once gives way to the forwarding title (its centre stays).
        {"Ann", 1, "Support Line", "Call for\n Ann (Busy)", "Call transferred from Ann (Busy)", 7, Middle, -21},
    };
    for (const Row& row : rows) {
        LateLineOwner source;
        source.forwarder = QString::fromUtf8(row.forwarder);
        source.cause = row.cause;
        // For an empty owner this is still a set value, so the lookup answers at once with no
        // owner and the panel is finished when configureWithDataSource returns.
        source.immediateOwner = QString::fromUtf8(row.owner);
        VQX3IncomingCallNotificationView panel;
        panel.resize(260, 106);
        panel.configureWithDataSource(&source, nullptr, 0);
        EXPECT_EQ(panel.titleLabel()->text(), QString::fromUtf8(row.title)) << row.title;
        EXPECT_EQ(panel.titleContainerView()->toolTip(), QString::fromUtf8(row.tooltip)) << row.title;
        EXPECT_EQ(source.raised, row.raised) << row.title;
        EXPECT_EQ(panel.titleLabel()->truncation(), row.cut) << row.title;
        EXPECT_EQ(panel.titleLabel()->maximumLineCount(), 2);
        EXPECT_EQ(panel.titleCentreOffset(), row.centre) << row.title;
        // The line break is for the drawn title and has to be taken out of the name that a screen
        // reader speaks.
        EXPECT_FALSE(panel.titleLabel()->accessibleName().contains(QLatin1Char('\n')));
        // Pictures are written only when the folder variable is set. Two table rows have cause 1
        // and save under the same name, so the file left at the end shows the case that also has a
        // line owner.
        if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty() && row.cause == 1) {
            panel.show();
            panel.grab().save(folder + QStringLiteral("/incoming-call-forwarded.png"));
        }
        // Configured again, the row does not grow a second time.
        panel.configureWithDataSource(&source, nullptr, 0);
        // The source adds up the requests, so a second one would make 14 out of 7.
        EXPECT_EQ(source.raised, row.raised) << row.title;
    }
    // An unknown name stays empty beside the number; a name that is the number has no
    // second line, and the field keeps what it showed.
    LateLineOwner unnamed;
    // A set but null name. An unset one would make the source answer "Caller 0" instead.
    unnamed.name = QString();
    unnamed.immediateOwner = QString();
    VQX3IncomingCallNotificationView caller;
    caller.configureWithDataSource(&unnamed, nullptr, 0);
    EXPECT_EQ(caller.displayNameTextField()->text(), QString());
    EXPECT_EQ(caller.additionalInfoTextField()->text(), QStringLiteral("100"));
    unnamed.name = QStringLiteral("100");
    caller.configureWithDataSource(&unnamed, nullptr, 0);
    EXPECT_EQ(caller.displayNameTextField()->text(), QStringLiteral("100"));
    // The info field still holds "100" from the configuration before, so its text cannot tell
    // whether a second line is shown. The offset can: 0 means the name is centred alone.
    EXPECT_EQ(caller.nameCenterOffset(), 0);
    EXPECT_EQ(caller.additionalInfoTextField()->text(), QStringLiteral("100"));
    // The name's last line is cut at its tail, and a long forwarding title in its middle.
    caller.resize(200, 106);
    caller.displayNameTextField()->setText(QStringLiteral("Alexandra Konstantinopoulou-Wetherby of the Lakes"));
    // At 120 by 40 the long name needs more than the two lines it may have, so the second line has
    // to end in an ellipsis.
    caller.displayNameTextField()->resize(120, 40);
    const QStringList nameLines = caller.displayNameTextField()->shownLines();
    ASSERT_EQ(nameLines.size(), 2);
    EXPECT_TRUE(nameLines.last().endsWith(QChar(0x2026)));
    caller.titleLabel()->setText(QStringLiteral("Call for\n Alexandra Konstantinopoulou (Unavailable)"));
    caller.titleLabel()->setTruncation(Qt::ElideMiddle);
    caller.titleLabel()->resize(120, 27);
    const QStringList titleLines = caller.titleLabel()->shownLines();
    ASSERT_EQ(titleLines.size(), 2);
    // The line break in the title is kept as a break, so the first line is "Call for" alone and
    // the cut falls on the second line. Cutting in the middle leaves both ends standing, which is
    // why that line still ends in "e)" from "(Unavailable)".
    EXPECT_EQ(titleLines.first(), QStringLiteral("Call for"));
    EXPECT_TRUE(titleLines.last().contains(QChar(0x2026)) && titleLines.last().endsWith(QStringLiteral("e)")))
        << titleLines.last().toStdString();

    LateLineOwner meeting;
    // The source still offers the number "100", so seeing "Moderator" shows that the conference
    // flag comes before the number for the second line.
    meeting.conference = true;
    meeting.immediateOwner = QString();
    VQX3IncomingCallNotificationView panel;
    panel.configureWithDataSource(&meeting, nullptr, 0);
    EXPECT_EQ(panel.additionalInfoTextField()->text(), QStringLiteral("Moderator"));
}

namespace {
// Counts the loads, so a test can wait until the contact list is in before it looks a contact up.
class ContactListLoads : public VQX3ContactsManagerDelegate {
public:
    void contactsListDidFinishLoading() override { ++loads; }
    int loads = 0;
};

// The panel's buttons and the calling modes it reads.
class PanelControls : public VQX3IncomingCallNotificationControlDelegate {
public:
    void acceptCallForNotificationID(quint64) override {}
    void acceptVideoCallForNotificationID(quint64) override {}
    void ignoreCallForNotificationID(quint64) override {}
    bool isSharedControlEnabled() const override { return sharedControl; }
    bool isOtherPhoneActivated() const override { return otherPhone; }
    int callsInProgress() const override { return calls; }
    bool sharedControl = false;
    bool otherPhone = false;
    // Counts the ringing call itself, so 1 means that the user has no other call.
    int calls = 1;
};
} // namespace

// Runs the panels against a real contacts manager on simulated directory data. The lookup answers
// later, so each part first checks what shows without a contact and then waits for the answer, or
// lets time pass to show that a stale one is ignored.
TEST_F(UserNotificationsTest, TheCallersContactNamesThePanelAndTheMatchingEndpointsTypeIsTheSecondLine) {
    const QString alice = QStringLiteral("alice@demo.lorimel.test");
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    SimulatedDirectoryPerson person;
    // Takes the first person with a mobile number who is not the signed-in user. If there is none,
    // person keeps its empty number and the assertion after the loop stops the test.
    for (const auto& candidate : directory.people()) {
        if (!candidate.mobilePhone.isEmpty() && candidate.lineAddress != alice) {
            person = candidate;
            break;
        }
    }
    ASSERT_FALSE(person.mobilePhone.isEmpty());
    SimulatedPersonalContact personal;
    personal.person = person;
    // Stored before the service starts, so the person is already among the user's contacts when
    // the list is first loaded.
    directory.storePersonalContact(alice, personal);
    auto service = KXContactService::create(alice, TestSupport::homeDirectory() + QStringLiteral("/panel.sqlite"));
    auto contacts = std::make_shared<VQX3ContactsManager>();
    auto loaded = std::make_shared<ContactListLoads>();
    contacts->setDelegate(loaded);
    contacts->setContactService(service);
    // Started last, with the delegate and the service already attached, so that the first load
    // cannot finish unnoticed.
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return loaded->loads > 0; }));

    // The caller shows with the number as name: no second line until the contact answers.
    LateLineOwner source;
    source.immediateOwner = QString();
    source.contacts = contacts;
    // Number, address and name are all the mobile number. The equal name and number leave the
    // second line empty at first, and the address is what the lookup matches to an endpoint, which
    // is why "Mobile" appears later.
    source.number = person.mobilePhone;
    source.address = person.mobilePhone;
    source.name = person.mobilePhone;
    VQX3IncomingCallNotificationView panel;
    panel.configureWithDataSource(&source, nullptr, 0);
    EXPECT_EQ(panel.displayNameTextField()->text(), person.mobilePhone);
    EXPECT_TRUE(panel.additionalInfoTextField()->text().isEmpty());
    EXPECT_EQ(panel.nameCenterOffset(), 0);
    // The second line is empty until the contact answers, so its first text marks the moment when
    // the name, the endpoint type and the picture can be checked.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !panel.additionalInfoTextField()->text().isEmpty(); }));
    EXPECT_EQ(panel.displayNameTextField()->text(), person.firstName + QLatin1Char(' ') + person.lastName);
    EXPECT_EQ(panel.additionalInfoTextField()->text(), QStringLiteral("Mobile"));
    // With a second line below it, the name moves off the centre by a fixed offset; before the
    // answer the offset was 0.
    EXPECT_EQ(panel.nameCenterOffset(), VQX3IncomingCallNotificationView::AdditionalInfoNameOffset);
    EXPECT_FALSE(panel.avatarImageView()->image().isNull());

    // A pickup alert of the same caller names the contact and follows its picture when
    // the contact's picture arrives later.
    LateLineOwner pickupSource = source;
    pickupSource.type = 16;
    VQX3PickupAlertingNotificationView pickup;
    pickup.configureWithDataSource(&pickupSource, nullptr, 0);
    auto* pickupName = pickup.findChild<QLabel*>(VQX3AutomationPickupNameIdentifier);
    auto* pickupAvatar = pickup.findChild<VQX3RoundImageView*>(VQX3AutomationPickupAvatarIdentifier);
    ASSERT_TRUE(pickupName && pickupAvatar);
    // The alert's own lookup must have answered before the picture change is posted, or it would
    // not yet know that the change concerns its caller.
    ASSERT_TRUE(TestSupport::runUntil([&] { return pickupName->text() == panel.displayNameTextField()->text(); }));
    VQX3ContactPtr resolved;
    contacts->resolveContact(person.mobilePhone, 0,
                             [&](const VQX3ContactPtr& contact, const std::optional<Error>&) { resolved = contact; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return resolved != nullptr; }));
    // The image is one colour throughout, so a single pixel from its middle is enough to show that
    // the new picture took the place of the old.
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    resolved->setAvatarImage(red);
    // The picture is set on the contact first and the change posted after, so whoever reads the
    // contact on receiving the notification finds the new image.
    NotificationCenter::defaultCenter().post(VQX3ContactAvatarDidChangeNotification, QVariant::fromValue(resolved));
    EXPECT_EQ(pickupAvatar->image().pixelColor(4, 4), QColor(Qt::red)) << "the later picture is followed";

    // A contact answer that comes once the panel shows another call stays off it.
    LateLineOwner other;
    other.immediateOwner = QString();
    other.name = QStringLiteral("Walk-in");
    other.number = QStringLiteral("5550000");
    // The lookup for the first caller is started and the panel is given another call straight
    // away. The second source has no contacts manager, so any contact name that turned up after
    // settle() would come from the first lookup.
    panel.configureWithDataSource(&source, nullptr, 0);
    panel.configureWithDataSource(&other, nullptr, 1);
    settle();
    EXPECT_EQ(panel.displayNameTextField()->text(), QStringLiteral("Walk-in"));
    EXPECT_EQ(panel.additionalInfoTextField()->text(), QStringLiteral("5550000"));

    // A meeting call is from its moderator and no contact is looked up.
    LateLineOwner meeting;
    meeting.immediateOwner = QString();
    meeting.conference = true;
    // The meeting gets a contacts manager and an address that would lead to the known contact.
    // That the name stays "Weekly" therefore shows that a conference is not looked up at all.
    meeting.contacts = contacts;
    meeting.name = QStringLiteral("Weekly");
    meeting.address = person.mobilePhone;
    panel.configureWithDataSource(&meeting, nullptr, 2);
    settle();
    EXPECT_EQ(panel.displayNameTextField()->text(), QStringLiteral("Weekly"));
    EXPECT_EQ(panel.additionalInfoTextField()->text(), QStringLiteral("Moderator"));
}

TEST(IncomingCallPanelTest, TheBadgeAndAnswerFollowTheDeskPhoneAndOtherPhoneModes) {
    struct Row {
        bool sharedControl;
        bool otherPhone;
        int calls; // the user's calls in progress, this one included
        bool badgeShown;
        const char* badge;
        bool answerEnabled;
        const char* badgeTooltip;
    };
    // The answer button is off in one case only: other-phone mode with this call as the sole one.
    // With a count of 2 it is on again. The picture name is set even where the badge is hidden, so
    // the first row expects a name together with an invisible badge.
    const Row rows[] = {
        {false, false, 1, false, "call-notification-shared-control-normal", true, ""},
        {true, false, 1, true, "call-notification-shared-control-normal", true,
         "This will send the audio to your deskphone"},
        // Without another call the other phone answers, not this panel; beside one, it does.
        {false, true, 1, true, "tc-mode-badge-outline", false, ""},
        {false, true, 2, true, "tc-mode-badge-outline", true, ""},
    };
    for (const Row& row : rows) {
        LateLineOwner source;
        source.immediateOwner = QString();
        // Source and controls are declared before the panel, which is given plain pointers to
        // both, so they are destroyed after it.
        PanelControls controls;
        controls.sharedControl = row.sharedControl;
        controls.otherPhone = row.otherPhone;
        controls.calls = row.calls;
        VQX3IncomingCallNotificationView panel;
        panel.configureWithDataSource(&source, &controls, 0);
        EXPECT_EQ(!panel.sharedControlImageView()->isHidden(), row.badgeShown) << row.badge;
        EXPECT_EQ(panel.sharedControlImageName(), QString::fromUtf8(row.badge));
        EXPECT_EQ(panel.answerButton()->isEnabled(), row.answerEnabled) << row.badge;
        EXPECT_EQ(panel.sharedControlImageView()->toolTip(), QString::fromUtf8(row.badgeTooltip));
        // Shared control switched off hides the badge even in other-phone mode.
        controls.sharedControl = false;
        panel.setSharedControlImageViewHidden(true);
        EXPECT_TRUE(panel.sharedControlImageView()->isHidden());
        // The tooltip goes with the badge. This matters for the shared-control row, which had one
        // a moment ago.
        EXPECT_TRUE(panel.sharedControlImageView()->toolTip().isEmpty());
    }
}

// Takes a call through the whole path: it arrives, the manager lists it, the window appears at its
// corner, and a click on the panel's button establishes the call, which in turn empties and hides
// the window.
TEST_F(SignedInUserNotificationsTest, TheListWindowShowsARingingCallWhosePanelAnswersIt) {
    // In front, the program's own card shows the call.
    applicationActive = true;
    // The flag is changed first and the manager told afterwards, so that it reads the new value
    // when it reacts.
    notificationManager()->applicationActivityDidChange();
    VQX3UserNotificationsWindow window(notificationManager());
    window.setAllowedOnScreen(true);
    // Being allowed on screen is not enough: with no rows the window stays hidden.
    EXPECT_FALSE(window.isVisible());
    auto session = receiveCall(QStringLiteral("hank@lorimel.test"), QStringLiteral("Hank Hill"));
    ASSERT_TRUE(session);
    ASSERT_EQ(window.tableView()->numberOfRows(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.height(), 106);
    const QRect visible = QGuiApplication::screens().first()->availableGeometry();
    // QRect::bottom() and right() give the last pixel inside, one less than the edge, hence the +
    // 1. The gaps are 20 below and 70 to the right, the same as in the geometry test, where 307 -
    // 237 = 70.
    EXPECT_EQ(window.geometry().bottom() + 1, visible.y() + visible.height() - 20);
    EXPECT_EQ(window.geometry().right() + 1, visible.x() + visible.width() - 70);
    // A change of the screens moves the shown window back to its corner, animated.
    const QRect corner = window.geometry();
    window.setGeometry(corner.translated(-200, -100));
    window.refreshWindowFrame();
    // The target is known at once while the window is still moving. The test checks the target,
    // then that the window has not jumped there, and finally waits for it to arrive.
    EXPECT_EQ(VQX3NotificationWindowScreens::targetFrame(&window), corner);
    EXPECT_NE(window.geometry(), corner) << "on its way";
    EXPECT_TRUE(TestSupport::runUntil([&] { return window.geometry() == corner; }));
    auto* panel = dynamic_cast<VQX3IncomingCallNotificationView*>(window.tableView()->viewAtRow(0));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->callId(), session->callId());
    window.grab().save(shotsDirectory() + QStringLiteral("/notifications-down-window.png"));

    auto* answer = panel->findChild<QPushButton*>(VQX3AutomationIncomingCallAnswerButtonIdentifier);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->accessibleName().isEmpty());
    // The answer and ignore pictures: the long pair for an audio-only call, the short
    // trio when the call may be answered with video.
    auto* video = panel->findChild<QPushButton*>(VQX3AutomationIncomingCallVideoButtonIdentifier);
    auto* ignore = panel->findChild<QPushButton*>(VQX3AutomationIncomingCallIgnoreButtonIdentifier);
    ASSERT_TRUE(video && ignore);
    // Whether video is offered depends on the call, so the expected form is taken from the visible
    // state of the video button. With video the answer picture is
    // "callNotificationAcceptAudioShortButton", without it
    // "callNotificationAcceptAudioLongButton".
    const QString form = video->isVisibleTo(panel) ? QStringLiteral("Short") : QStringLiteral("Long");
    EXPECT_EQ(answer->property("normalImageName").toString(),
              QStringLiteral("callNotificationAcceptAudio%1Button").arg(form));
    EXPECT_EQ(ignore->property("normalImageName").toString(),
              QStringLiteral("callNotificationReject%1Button").arg(form));
    for (auto* button : {answer, ignore}) {
        EXPECT_FALSE(VQX3ToolkitImages::imageNamed(button->property("normalImageName").toString()).isNull())
            << "a shipped picture, not the drawn stand-in";
    }
    QTest::mouseClick(answer, Qt::LeftButton);
    // The call is established asynchronously. By the time it is, the row must be gone and the
    // window hidden.
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    EXPECT_EQ(window.tableView()->numberOfRows(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SignedInUserNotificationsTest, ARingingCallsCardTakesTheKeyboardWithAnswerAndIgnoreInTheTabOrder) {
    // The program is in use: one of its windows has the keyboard.
    QWidget mainWindow;
    mainWindow.setFocusPolicy(Qt::StrongFocus);
    mainWindow.show();
    mainWindow.activateWindow();
    // Activation is up to the window system and takes time. Without this wait the card might
    // appear before the program has the keyboard, and the test would not show that the card takes
    // it over.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    applicationActive = true;
    notificationManager()->applicationActivityDidChange();

    VQX3UserNotificationsWindow window(notificationManager());
    window.setAllowedOnScreen(true);
    auto session = receiveCall(QStringLiteral("hank@lorimel.test"), QStringLiteral("Hank Hill"));
    ASSERT_TRUE(session);
    auto* panel = dynamic_cast<VQX3IncomingCallNotificationView*>(window.tableView()->viewAtRow(0));
    ASSERT_TRUE(panel);
    QPushButton* answer = panel->answerButton();
    QPushButton* ignore = panel->ignoreButton();
    // The focus also arrives some time after the row is built, so it is waited for and not checked
    // at once.
    ASSERT_TRUE(TestSupport::runUntil([&] { return answer->hasFocus(); }));
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_EQ(answer->accessibleName(), QStringLiteral("Answer"));
    EXPECT_EQ(ignore->accessibleName(), QStringLiteral("Ignore"));

    // Tab reaches Ignore (past Video when the call offers it) and Shift+Tab comes back.
    QStringList reached;
    // One press reaches Ignore on an audio-only call and two when Video lies between, so three is
    // a limit that ends the loop if the tab order is broken. The names of the widgets passed are
    // kept for the failure message.
    for (int press = 0; press < 3 && !ignore->hasFocus(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_TRUE(ignore->hasFocus()) << reached.join(", ").toStdString();
    // The limit counts the forward steps too, because both loops add to the same list: after two
    // presses forward, four are left for the way back.
    while (!answer->hasFocus() && reached.size() < 6) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_TRUE(answer->hasFocus()) << reached.join(", ").toStdString();

    // A reload of the same call leaves the focus where the user put it.
    QTest::keyClick(answer, Qt::Key_Tab);
    QWidget* moved = QApplication::focusWidget();
    window.tableView()->reloadData();
    QCoreApplication::processEvents();
    auto* reloaded = dynamic_cast<VQX3IncomingCallNotificationView*>(window.tableView()->viewAtRow(0));
    ASSERT_TRUE(reloaded);
    // The focus can be compared only when the table kept the same panel. If the reload built a new
    // one, the remembered widget belonged to the old panel.
    if (reloaded == panel) {
        EXPECT_EQ(QApplication::focusWidget(), moved);
    }

    // Return answers from the keyboard.
    reloaded->answerButton()->setFocus();
    QTest::keyClick(reloaded->answerButton(), Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
}

// Raises rows by posting the program's notifications instead of adding records, so it also covers
// how the manager turns each of them into a row.
TEST_F(NotificationProvidersTest, TheCustomWindowGrowsWithItsRowsAndIsGrabbedForALook) {
    VQX3CustomNotificationWindow window(manager);
    window.setAllowedOnScreen(true);
    VQX3UserNotificationServices::FeatureState state;
    state.callForwardingEnabled = true;
    state.callForwardingDestination = QStringLiteral("+1 555 0100");
    // The feature state and the presence answer are in place before the first post, because the
    // manager may ask for them while it handles one.
    answers->features = state;
    answers->presenceAvailable = true;
    NotificationCenter::defaultCenter().post(VQX3CallFeatureManagerDidChangeCallForwardingNotification);
    NotificationCenter::defaultCenter().post(VQX3DisconnectedSpeaker, QStringLiteral("USB Headset"));
    NotificationCenter::defaultCenter().post(VQX3SharedControlManagerWillShowReminderNotification);
    NotificationCenter::defaultCenter().post(VQX3VoiceMailNewMessageAvailable);
    // The request comes as a map: the text, and one nested map for each button with its label. No
    // handlers are given here, as the buttons are not pressed.
    NotificationCenter::defaultCenter().post(
        VQX3PresenceManager::RequestShowNotification, {},
        {{QStringLiteral("text"), QStringLiteral("Ann Archer wants to see your presence.")},
         {QStringLiteral("buttonUp"), QVariantMap{{QStringLiteral("text"), QStringLiteral("Allow")}}},
         {QStringLiteral("buttonDown"), QVariantMap{{QStringLiteral("text"), QStringLiteral("Block")}}}});
    ASSERT_EQ(window.tableView()->numberOfRows(), 5);
    // Shown, the window grows to its rows' height over a short animation.
    EXPECT_EQ(VQX3NotificationWindowScreens::targetFrame(&window).height(), 70 + 70 + 90 + 70 + 90);
    EXPECT_TRUE(TestSupport::runUntil([&] { return window.height() == 70 + 70 + 90 + 70 + 90; }));
    EXPECT_TRUE(window.isVisible());
    const QRect visible = QGuiApplication::screens().first()->availableGeometry();
    // The gap on the right is 20, from the geometry test's 370 less the width of 350.
    EXPECT_EQ(window.geometry().right() + 1, visible.x() + visible.width() - 20);
    window.grab().save(shotsDirectory() + QStringLiteral("/notifications-custom-window.png"));
    // The close button of the first row discards it.
    auto* close =
        window.tableView()->viewAtRow(0)->findChild<QPushButton*>(VQX3AutomationNotificationCloseButtonIdentifier);
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(window.tableView()->numberOfRows(), 4);
}

// Sends the same request twice, once to press its lower button and once to close it, and counts
// the two handlers separately so that each way out can be shown to run its own handler and not the
// other.
TEST_F(NotificationProvidersTest, AFollowerRequestShowsItsTitleAndTextAsWrittenAndItsButtonsAct) {
    VQX3NotificationTableView table;
    table.resize(350, 10);
    HeightRecorder window;
    VQX3CustomScreenNotificationDataProvider provider(&table, &window, manager);
    answers->presenceAvailable = true;
    int blocked = 0;
    int dismissed = 0;
    // Kept as a lambda because the request is posted twice. Its handlers hold references to the
    // two counters, and its text contains markup on purpose, to show how text from another person
    // is displayed.
    const auto post = [&] {
        NotificationCenter::defaultCenter().post(
            VQX3PresenceManager::RequestShowNotification, {},
            {{QStringLiteral("text"), QStringLiteral("<b>Mallory</b> wants to see your presence.")},
             {QStringLiteral("buttonUp"), QVariantMap{{QStringLiteral("text"), QStringLiteral("Allow")}}},
             {QStringLiteral("buttonDown"),
              QVariantMap{{QStringLiteral("text"), QStringLiteral("Block")},
                          {QStringLiteral("handler"),
                           QVariant::fromValue(VQX3PresenceNotificationHandler{[&] { ++blocked; }})}}},
             {QStringLiteral("onDismiss"),
              QVariant::fromValue(VQX3PresenceNotificationHandler{[&] { ++dismissed; }})}});
    };
    post();
    ASSERT_EQ(table.numberOfRows(), 1);
    auto* row = dynamic_cast<VQX3PresenceACLRequestNotificationView*>(table.viewAtRow(0));
    ASSERT_TRUE(row);
    // A white card without a border line.
    EXPECT_EQ(row->borderWidth(), 0);
    auto* text = row->findChild<QLabel*>(VQX3AutomationPresenceRequestTextIdentifier);
    ASSERT_TRUE(text);
    // The bold title line over the body; the remote text is shown as written, never as markup.
    QTextDocument shown;
    // The label's text is rich text, so it is parsed the way a label would draw it. The plain
    // result still contains the letters of the bold tag, which means the remote text was escaped
    // before it was put into the label.
    shown.setHtml(text->text());
    EXPECT_EQ(shown.toPlainText(),
              QStringLiteral("Pending Follow Request\n<b>Mallory</b> wants to see your presence."));
    QList<QTextFragment> fragments;
    // begin().begin() walks the fragments of the first block only. Title and body therefore have
    // to share one block, as they do with a line break between them; in two paragraphs the body
    // would not be seen here.
    for (auto it = shown.begin().begin(); !it.atEnd(); ++it) {
        fragments << it.fragment();
    }
    ASSERT_GE(fragments.size(), 2);
    EXPECT_TRUE(fragments.first().text().startsWith(QStringLiteral("Pending Follow Request")));
    EXPECT_TRUE(fragments.first().charFormat().font().bold());
    // The last fragment belongs to the body. If the tag in the remote text had been taken as
    // markup, or the title's bold had run on, the weight would give it away.
    EXPECT_FALSE(fragments.last().charFormat().font().bold());
    EXPECT_EQ(row->downButton()->accessibleName(), QStringLiteral("Block"));
    QTest::mouseClick(row->downButton(), Qt::LeftButton);
    EXPECT_EQ(blocked, 1);
    // Pressing a button also removes the row, but that removal must not count as a dismissal, or
    // both handlers would run for one decision.
    EXPECT_EQ(dismissed, 0);

    // Closing it without a button is the toast's dismissal.
    post();
    // One row and not two: the first request left the list when its button was pressed.
    ASSERT_EQ(table.numberOfRows(), 1);
    // Looked up again, since the earlier pointer belonged to the row of the first request.
    row = dynamic_cast<VQX3PresenceACLRequestNotificationView*>(table.viewAtRow(0));
    ASSERT_TRUE(row);
    auto* close = row->findChild<QPushButton*>(VQX3AutomationNotificationCloseButtonIdentifier);
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    // Still 1 from the first request, so closing the row did not run the block handler.
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(table.numberOfRows(), 0);
}

// Covers clicks on the body of a row and the reminder's checkbox. What a voicemail click does
// depends on the state of the audio features, so the test reads that state and expects the result
// that goes with it.
TEST_F(NotificationProvidersTest, AVoicemailRowCallsOnlyWhileACallCanStartAndTheReminderBoxKeepsItsPreference) {
    VQX3NotificationTableView table;
    table.resize(350, 10);
    HeightRecorder window;
    VQX3CustomScreenNotificationDataProvider provider(&table, &window, manager);
    NotificationCenter::defaultCenter().post(VQX3VoiceMailNewMessageAvailable);
    ASSERT_EQ(table.numberOfRows(), 1);
    // A click acts (calls the voicemail and discards the row) only while an audio
    // call can be started; a click on any other row does nothing.
    const bool canCall = manager->session()->audioFeatureManager().audioCallCanBeStarted();
    QTest::mouseClick(table.viewAtRow(0), Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(manager->currentCustomUserNotifications().size(), canCall ? 0 : 1);
    NotificationCenter::defaultCenter().post(VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification);
    ASSERT_GE(table.numberOfRows(), 1);
    // The voicemail row may or may not still be there, so the count is taken afresh and the last
    // row is clicked, without relying on a fixed number.
    const auto before = manager->currentCustomUserNotifications().size();
    QTest::mouseClick(table.viewAtRow(table.numberOfRows() - 1), Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(manager->currentCustomUserNotifications().size(), before);

    // The other-phone notice names the phone, a long name shortened.
    VQX3TelecommuterNotificationView otherPhone(manager->session());
    auto mode = newRecord(Type::Telecommuter);
    mode->setUserInfo({{QStringLiteral("itemLabel"), QStringLiteral("Home")}});
    otherPhone.configureWithUserNotification(mode);
    EXPECT_EQ(otherPhone.descriptionTextField()->text(),
              QStringLiteral("Your other phone (Home) will be used for calls."));
    mode->setUserInfo({{QStringLiteral("itemLabel"), QStringLiteral("The phone on the desk in the upstairs study")}});
    otherPhone.configureWithUserNotification(mode);
    EXPECT_TRUE(otherPhone.descriptionTextField()->text().contains(QStringLiteral("...) will be used for calls.")))
        << otherPhone.descriptionTextField()->text().toStdString();

    VQX3SharedControlReminderNotificationView reminder(manager->session());
    reminder.configureWithUserNotification(newRecord(Type::SharedControlReminder));
    auto config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    // Both reminders are switched on first, so that the one the checkbox turns off stands out from
    // the one it must leave alone.
    config->calls().setSharedControlReminderNotificationEnabled(true);
    config->calls().setOtherPhoneTCModeReminderNotificationEnabled(true);
    // Ticking the box writes to the preference of the mode that is active. Other-phone mode is
    // off, so the shared-control reminder goes to false and the other stays true.
    QTest::mouseClick(reminder.ignoreCheckbox(), Qt::LeftButton);
    EXPECT_FALSE(config->calls().sharedControlReminderNotificationEnabled());
    EXPECT_TRUE(config->calls().otherPhoneTCModeReminderNotificationEnabled()); // other-phone mode is off
}
