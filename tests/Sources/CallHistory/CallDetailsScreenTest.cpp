/*
 * Builds the call-history widgets and checks what a user would see and trigger: texts, colours,
 * heights, visibility and delegate calls. The plain tests feed hand-made log entries straight into
 * views or a manager, while one fixture signs a user in to a simulated call server and places
 * calls, and another saves one contact and lets history rows look it up. Contacts, loads, removals
 * and folding arrive later than the call that starts them, so the tests wait with
 * TestSupport::runUntil before they read the result. The default container, the clock and the
 * static providers are shared by the whole process, so a test that sets one puts it back at its
 * end.
 */
#include "CallLogEntries.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionNotesView.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionRowView.h"

#include "Sources/CallHistory/VQX3CallLogDetailsTableViewController.h"
#include "Sources/CallHistory/VQX3CallLogDetailsToolbarViewController.h"
#include "Sources/CallHistory/VQX3CallLogDetailsView.h"
#include "Sources/CallHistory/VQX3CallLogDetailsViewController.h"
#include "Sources/CallHistory/VQX3CallLogDisclosureViewController.h"
#include "Sources/CallHistory/VQX3CallLogItemInDetailView.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/CallHistory/VQX3NexboardCallLogsSectionDataProvider.h"
#include "Sources/CallHistory/VQX3PortalCallLogDetailsViewController.h"
#include "Sources/MainWindow/VQX3NexboardSectionFooterButton.h"
#include "Sources/MainWindow/VQX3NexboardSectionHeaderView.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3Definition.h"
#include "Sources/CallHistory/VQX3CallHistoryImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace details_screen {

using namespace CallLogEntries;

// The server account, the user's configuration and the SIP username provider all take this one
// constant, which keeps them from drifting apart.
const QString Alice = QStringLiteral("alice@lorimel.test");

// Counts instead of setting a flag, so a test can check that nothing has been reported yet and
// then wait for the first report.
struct DetailsRecorder : VQX3CallLogDetailsViewControllerDelegate {
    void didRemoveCallLogItem() override { ++removed; }
    int removed = 0;
};

// Stands in for the main window behind the toolbar; an expected count of exactly 1 also catches a
// click that is reported twice.
struct BackRecorder : VQX3CallLogDetailsToolbarDelegate {
    void closeCallLogDetails() override { ++closed; }
    int closed = 0;
};

// The result of saving is dropped, so a caller that depends on the picture has to check the
// returned path itself.
QString grab(QWidget& widget, const QString& name) {
    const QString path = QDir::temp().filePath(name);
    widget.grab().save(path);
    return path;
}

// Reads the colour from the palette's text role, so a colour set inside rich text would not show
// up here.
QColor textColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Expected colours come from the colour table by key, so a changed shade needs no edit in the
// tests as long as the key stays.
QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// A signed-in user on the simulated call server whose history the container's
// call-logs manager follows.
class CallDetailsScreenTest : public ::testing::Test {
protected:
    // The order counts: the clock and the account exist before the user starts, and the update
    // observer is in place before the manager gets its service, so the first load cannot slip by
    // uncounted. A fatal assertion here makes gtest skip the test body but still run TearDown,
    // which therefore has to cope with a half-finished set-up.
    void SetUp() override {
        // The log file outlives a test run. Calls left in it would join the new ones, and
        // placeThreeCalls waits for exactly one row with three merged calls.
        QFile::remove(KXCallLogService::defaultPath());
        clock = std::make_shared<ManualClock>();
        // Starting four hours back leaves room to advance the clock without passing real time: the
        // three calls of placeThreeCalls use up 244.5 seconds of the 14400.
        clock->setNow(QDateTime::currentDateTime().addSecs(-4 * 3600));
        Clock::setCurrent(clock);
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
        SimulatedRemotePartyScript answers;
        answers.displayName = QStringLiteral("Test Line");
        // Has to stay below the 1.5 seconds that placeCall lets pass before the talk time,
        // otherwise the call would not be answered by then.
        answers.answerDelay = 1.0;
        server->addRemoteParty(QStringLiteral("5000"), answers);
        // One day back lies before the clock's start four hours ago, so each call a test places
        // falls after the last logout.
        VQX3CallLogsManager::setLastLogoutDateProvider([] { return QDateTime::currentDateTime().addDays(-1); });
        // The signed-in user's own line is no bridged line.
        VQX3CallLogItem::setSipUsernameProvider([] { return Alice; });
        manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                        VQX3AlertHandler::sharedInstance());
        // Registers the very manager the tests inspect, so a lookup of this name in the default
        // container and the test's own checks see the same list.
        VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3CallLogsManager>>(
                                                   QStringLiteral("callLogsManager"), manager)})
            ->makeDefault();
        updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3CallLogManagerDidUpdateCallLogsNotification, [this](const Notification&) { ++loads; }));
        KXUserConfiguration configuration;
        configuration.address = Alice;
        configuration.password = QStringLiteral("alice-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        user->start();
        settle();
        // Registration has to be complete before the call-log service is handed over; settle has
        // just let the simulated exchange run.
        ASSERT_TRUE(user->isRegistered());
        // This starts the load that the next line waits for. Once it has been counted, a test body
        // starts from a manager that already holds the loaded history.
        manager->updateCallLogService(user->callLogService());
        ASSERT_TRUE(TestSupport::runUntil([&] { return loads > 0; }));
    }
    // Undoes the set-up from the outside in: the manager lets go of the service before the user
    // that supplied it stops, and settle lets the stop finish before the user is released. The
    // container, the two providers and the clock are emptied last, as they would otherwise reach
    // into the next test.
    void TearDown() override {
        manager->updateCallLogService(nullptr);
        user->stop();
        settle();
        user.reset();
        VQX3Container::resetDefaultContainer();
        VQX3CallLogsManager::setLastLogoutDateProvider({});
        VQX3CallLogItem::setSipUsernameProvider({});
        Clock::setCurrent(nullptr);
        server.reset();
    }

    void settle() { TestSupport::settle(); }
    // Simulated time moves only when a test asks for it, so ring times, talk times and animation
    // ticks come out the same on a slow machine.
    void advance(double seconds) { TestSupport::advance(*clock, seconds); }
    // Runs one outgoing call from start to log entry. With talk = 10 the clock moves 11.5 seconds:
    // the party answers after 1.0, and the remaining 10.5 are spent connected.
    void placeCall(const QString& number, double talk) {
        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(number);
        auto call = user->callService()->createCallWithInfo(info);
        call->start();
        advance(1.5);
        advance(talk);
        call->end();
        // Lets the end of the call work its way through the server and the services before the
        // caller moves the clock on.
        settle();
    }
    // Returns the single history item into which three calls to one number merge. A failed wait is
    // recorded but does not stop the function, because gtest's ASSERT macros need a function
    // returning void; callers therefore assert on the returned pointer before using it.
    VQX3CallLogItemPtr placeThreeCalls() {
        loads = 0;
        for (double talk : {10.0, 20.0, 30.0}) {
            placeCall(QStringLiteral("5000"), talk);
            // The minute between calls gives each its own start time, so the merged calls have a
            // definite order.
            advance(60);
        }
        // The count is tested first, so row 0 is asked for only when the list holds exactly one
        // row. Merging may lag behind the third call, hence the wait.
        EXPECT_TRUE(TestSupport::runUntil(
            [&] { return manager->callLogsCount() == 1 && manager->callLogItemForRow(0)->mergedCount() == 3; }));
        return manager->callLogItemForRow(0);
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<VQX3CallLogsManager> manager;
    std::shared_ptr<KXUser> user;
    // Declared after the manager, the user and the server, so it is destroyed before them and the
    // observer does not outlive what it watches.
    std::unique_ptr<ObserverToken> updates;
    // Update notifications seen since SetUp, or since placeThreeCalls last set it to zero.
    int loads = 0;
};

// The base height is 38 with only the name. The number line and the type line add 12 each,
// independently of one another: 38, 50, 50 and 62. The screen tests further down expect the same
// heights from the live view.
TEST(CallDetailsViews, TheTopViewGrowsByTwelvePointsForEachFilledLine) {
    struct Case {
        bool number, type;
        int height;
    };
    for (const Case& c : {Case{false, false, 38}, Case{true, false, 50}, Case{false, true, 50}, Case{true, true, 62}}) {
        // The two streamed flags tell which of the four cases failed, since the loop reports the
        // same line for each.
        EXPECT_EQ(VQX3CallLogDetailsView::topContactViewHeight(c.number, c.type), c.height) << c.number << c.type;
    }
}

TEST(CallDetailsViews, AGroupedCallRowShowsMissedInRedAndOtherCallsWithTheirDuration) {
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    // The second argument of entry picks the kind of call: here 4 reads as outgoing, while 1 below
    // reads as missed. The last one is the duration in seconds.
    auto group = std::make_shared<VQX3CallLogItem>(entry(1, 4, QStringLiteral("5001"), start, {}, 125));
    group->addCallLogItem(entry(2, 4, QStringLiteral("5001"), start.addSecs(60), {}, 10));
    // This list is separate from the group above: it puts a missed call at index 0 and an outgoing
    // one at index 1, so one row view can be switched between the two looks.
    QList<VQX3CallLogItemPtr> members{VQX3CallLogItem::member(entry(3, 1, QStringLiteral("5001"), start)),
                                      VQX3CallLogItem::member(entry(4, 4, QStringLiteral("5001"), start, {}, 125))};
    VQX3CallLogItemInDetailView row;
    row.configureWithCallLogArray(members, 0);
    EXPECT_EQ(row.durationLabel()->text(), QStringLiteral("Missed"));
    EXPECT_EQ(textColour(row.dateLabel()), theme("VQX3PresenceRed"));
    EXPECT_EQ(textColour(row.durationLabel()), theme("VQX3PresenceRed"));
    EXPECT_FALSE(row.callTypeButton()->normalImage().isNull());
    EXPECT_EQ(row.callTypeButton()->accessibleName(), QStringLiteral("Missed call"));
    // The same view is configured again on purpose: the red of the missed call has to give way to
    // the normal colour, which a view that only ever sets red would fail.
    row.configureWithCallLogArray(members, 1);
    EXPECT_EQ(row.durationLabel()->text(), members.at(1)->durationDescription());
    EXPECT_EQ(row.callTypeButton()->accessibleName(), QStringLiteral("Outgoing call"));
    EXPECT_EQ(textColour(row.dateLabel()), theme("VQX3BlueGray"));
    // An index outside the list keeps what the row shows.
    row.configureWithCallLogArray(members, 2);
    EXPECT_EQ(row.durationLabel()->text(), members.at(1)->durationDescription());

    // The table shows one row per member, the member merged last first.
    VQX3CallLogDetailsTableViewController table(group);
    // One call was added to the group, yet two rows are expected: the call the group was created
    // from counts as a member too.
    ASSERT_EQ(table.rows().size(), 2);
    EXPECT_EQ(table.rows().at(0)->durationLabel()->text(),
              group->mergedCallLogItemsArray().last()->durationDescription());
}

// The disclosed state flips at once, while the height of the wrapper follows later. The state is
// therefore checked directly after the click and the height through a wait.
TEST(CallDetailsViews, ASectionCollapsesAndComesBackExpandedAndAnEmptyTitleReadsGroup) {
    auto* content = new QLabel(QStringLiteral("content"));
    // A fixed height gives the last check its number: the wrapper must get back to at least these
    // 60 points once the section is open again.
    content->setFixedHeight(60);
    // The title is left empty to bring up the fallback text checked below.
    VQX3CallLogDisclosureViewController section(content, QString());
    section.resize(300, 100);
    section.show();
    EXPECT_EQ(section.groupNameTextField()->text(), QStringLiteral("Group"));
    EXPECT_TRUE(section.isDisclosed());
    QTest::mouseClick(section.toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(section.isDisclosed());
    EXPECT_TRUE(section.isCollapseActive());
    EXPECT_TRUE(TestSupport::runUntil([&] { return section.contentWrapperView()->height() == 0; }));
    // Opens the section through the method instead of the button, so both ways in are covered and
    // must leave the same pair of flags behind.
    section.toggleDisclosure();
    EXPECT_TRUE(section.isDisclosed());
    EXPECT_FALSE(section.isCollapseActive());
    EXPECT_TRUE(TestSupport::runUntil([&] { return section.contentWrapperView()->height() >= 60; }));
}

TEST(CallDetailsViews, APastPortalMeetingShowsItsDataAndParticipantsInSectionsThatFold) {
    // Copies the entry, so that the conference fields can be filled in on an object the test owns.
    auto meeting = std::make_shared<KXCallLogItem>(
        *entry(7, 4, QStringLiteral("room@portal"), QDateTime::currentDateTime().addSecs(-3600), {}, 1800));
    meeting->conferenceId = QStringLiteral("778899");
    meeting->virtualRoomName = QStringLiteral("Design Review");
    meeting->portalURL = QUrl(QStringLiteral("https://portal.lorimel.test"));
    // One participant is enough for the section to have content that can fold away.
    meeting->conferenceRemoteParticipants = {
        {KXCallLogParticipantSourceType::NetworkAddress, QStringLiteral("Bob Brandt"), QStringLiteral("bob")}};
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    // Calls the service callback by hand with no service behind it. The manager fills its list
    // from the given entries, so this test needs neither a server nor a signed-in user.
    manager->callLogServiceDidLoad(nullptr, {meeting}, 0);
    VQX3PortalCallLogDetailsViewController details(manager, manager->callLogItemForRow(0),
                                                   TestSupport::defaultContainerHistorySession());
    details.resize(360, 560);
    details.show();
    // Sections are found by their object names, the automation identifiers. A missing one yields
    // null, so both pointers are asserted before use.
    auto* data = details.findChild<VQX3CallLogDisclosureViewController*>(
        VQX3AutomationPortalCallLogDetailsMeetingDataIdentifier);
    auto* people = details.findChild<VQX3CallLogDisclosureViewController*>(
        VQX3AutomationPortalCallLogDetailsParticipantsIdentifier);
    ASSERT_TRUE(data);
    ASSERT_TRUE(people);
    EXPECT_EQ(data->groupNameTextField()->text(), QStringLiteral("Meeting Data"));
    EXPECT_EQ(people->groupNameTextField()->text(), QStringLiteral("List of Participants"));
    details.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-portal-details-sections.png")));
    QTest::mouseClick(people->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return people->contentWrapperView()->height() == 0; }));
    // The two sections fold independently: closing the participants must leave the meeting data
    // open.
    EXPECT_TRUE(data->isDisclosed());
}

// Keeps the row numbers in the order they arrive, so comparing with a one-element list checks both
// that the right row was reported and that it was reported once. The desk-phone answers are read
// from a field at each call, which lets a test change the mode under a row that is already
// configured.
struct LightRowRecorder : VQX3CallLogViewDelegate {
    void showCallLogDetails(quint64 row) override { details.append(row); }
    void audioCallForCallLogWithIndex(quint64 row) override { audio.append(row); }
    void videoCallForCallLogWithIndex(quint64 row) override { video.append(row); }
    bool isSharedControlEnabled() const override { return deskPhone.first; }
    bool isSharedControlConnectedToEndpoint() const override { return deskPhone.second; }
    bool isOtherPhoneActivated() const override { return false; }
    QList<quint64> details, audio, video;
    // Desk-phone mode on, and its desk phone connected.
    std::pair<bool, bool> deskPhone{false, false};
};

TEST(CallDetailsViews, TheDashboardRowOffersVideoOnARightClickOnlyWhileVideoCanBeUsed) {
    // Lets each gate pass, whatever it is asked, so that call buttons do not depend on a signed-in
    // user. The provider is static and is cleared at the end.
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    VQX3VideoType videoType = VQX3VideoType::NoVideo;
    // The lambda reads the local variable by reference: assigning to videoType changes the answer
    // without configuring the row again. For the same reason the provider must be cleared before
    // this function returns.
    VQX3LightCallLogRowView::setPreferredVideoTypeProvider([&] { return videoType; });
    auto item = std::make_shared<VQX3CallLogItem>(entry(3, 1, QStringLiteral("5001"), QDateTime::currentDateTime()));
    LightRowRecorder recorder;
    VQX3LightCallLogRowView row(TestSupport::defaultContainerHistorySession());
    // The 2 is the row number that the delegate is expected to get back from each action below.
    row.configureForNXBWithCallLogItem(item, 2, true, &recorder);
    row.resize(320, 42);
    row.show();
    EXPECT_FALSE(row.avatarImageView()->image().isNull());
    EXPECT_TRUE(row.presenceImageView()->isHidden());
    EXPECT_TRUE(row.redialButton()->buttonTitle().isEmpty()) << "the call button is its picture";
    EXPECT_FALSE(row.callTypeImageView()->normalImage().isNull());
    // The entry is of kind 1, a missed call, and that shows in the colour of the name.
    EXPECT_EQ(row.nameLabelView()->palette().color(QPalette::WindowText), theme("VQX3PresenceRed"));

    // Without video: no hint and no popover.
    EXPECT_FALSE(row.redialTooltipCondition());
    QTest::mouseClick(row.redialButton(), Qt::RightButton);
    EXPECT_FALSE(row.alternateCallMethodMenuWindow());
    // With video: the hint, and the popover's button places a video call for the row.
    videoType = VQX3VideoType::VideoEnabled;
    EXPECT_TRUE(row.redialTooltipCondition());
    EXPECT_EQ(row.redialTooltipMessage(), QStringLiteral("right click for more options"));
    QTest::mouseClick(row.redialButton(), Qt::RightButton);
    // Asserted, not just expected, because the next lines reach through the popover to its button.
    ASSERT_TRUE(row.alternateCallMethodMenuWindow());
    EXPECT_TRUE(row.alternateCallMethodMenuWindow()->isVideo());
    auto* video = row.alternateCallMethodMenuWindow()->button();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->buttonTitle(), QStringLiteral("Call using Video"));
    QTest::mouseClick(video, Qt::LeftButton);
    // The popover belongs to the row that opened it, so the video call carries that row's number.
    EXPECT_EQ(recorder.video, QList<quint64>{2});
    // Desk-phone mode without its desk phone says so.
    recorder.deskPhone = {true, false};
    EXPECT_TRUE(row.redialTooltipCondition());
    EXPECT_EQ(row.redialTooltipMessage(),
              QStringLiteral("Desk phone is not available, switch to computer mode to enable calling"));
    // A double click asks for the details; a click on the call button calls back.
    QTest::mouseDClick(&row, Qt::LeftButton, {}, QPoint(60, 20));
    // A double click is delivered as several mouse events; the single entry shows that they lead
    // to one request.
    EXPECT_EQ(recorder.details, QList<quint64>{2});
    EXPECT_TRUE(row.redialButton()->isVisible()) << "the dashboard row keeps its call button";
    EXPECT_FALSE(row.durationLabel()->isVisible());
    QTest::mouseClick(row.redialButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.audio, QList<quint64>{2});
    row.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-dashboard-row.png")));

    // A past portal meeting shows the group avatar.
    auto meeting =
        std::make_shared<KXCallLogItem>(*entry(4, 4, QStringLiteral("room@portal"), QDateTime::currentDateTime()));
    meeting->conferenceId = QStringLiteral("1234");
    meeting->virtualRoomName = QStringLiteral("Weekly");
    meeting->portalURL = QUrl(QStringLiteral("https://portal.lorimel.test"));
    VQX3LightCallLogRowView portalRow(TestSupport::defaultContainerHistorySession());
    portalRow.configureForNXBWithCallLogItem(std::make_shared<VQX3CallLogItem>(meeting), 1, false, &recorder);
    // The two avatars are compared with each other, so the test depends on the meeting having its
    // own picture and not on which picture that is.
    EXPECT_NE(portalRow.avatarImageView()->image(), row.avatarImageView()->image());
    // Cleared here because the provider still refers to the local videoType, which is about to go
    // away.
    VQX3LightCallLogRowView::setPreferredVideoTypeProvider({});
    VQX3CallLogItem::setCallGatesProvider({});
}

// Walks one missed row through its looks in turn: at rest, under the pointer, after a double
// click, and selected. The answered row is there for its duration text.
TEST(CallDetailsViews, TheHistoryFormOfTheLightRowLightsUnderThePointer) {
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    LightRowRecorder recorder;
    VQX3LightCallLogRowView missed(TestSupport::defaultContainerHistorySession());
    missed.configureForHistoryWithCallLogItem(
        std::make_shared<VQX3CallLogItem>(entry(5, 1, QStringLiteral("5002"), QDateTime::currentDateTime())), 3,
        &recorder);
    VQX3LightCallLogRowView answered(TestSupport::defaultContainerHistorySession());
    // 75 seconds are one minute and 15 seconds, which the label writes as 01:15; the missed call
    // shows a word in the same place.
    answered.configureForHistoryWithCallLogItem(
        std::make_shared<VQX3CallLogItem>(entry(6, 2, QStringLiteral("5003"), QDateTime::currentDateTime(), {}, 75)), 4,
        &recorder);
    EXPECT_EQ(missed.durationLabel()->text(), QStringLiteral("Missed"));
    EXPECT_EQ(answered.durationLabel()->text(), QStringLiteral("01:15"));
    EXPECT_EQ(missed.durationLabel()->palette().color(QPalette::WindowText), theme("VQX3PresenceRed"));
    EXPECT_EQ(missed.durationLabel()->font(),
              VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                             QStringLiteral("VQX3DefaultMediumFontSize")));
    EXPECT_EQ(missed.callTypeImageView()->hoverImage(),
              VQX3CallHistoryImages::imageNamed(QStringLiteral("main-history-missed-h")));
    EXPECT_EQ(missed.redialButton()->normalImage(),
              VQX3CallHistoryImages::imageNamed(QStringLiteral("nexboard-redial-highlight")));

    VQX3LightCallLogRowView& row = missed;
    row.resize(320, 42);
    row.show();
    // Samples one pixel near the top edge of the 320 by 42 row. The point has to hit bare
    // background: a layout that puts text or a button there would break each ground check below.
    // Grabbing again at each call makes it reflect the current look.
    const auto ground = [&row] { return row.grab().toImage().pixelColor(200, 5); };
    // At rest: duration shown, buttons hidden, the entry's own colours on white.
    EXPECT_TRUE(row.durationLabel()->isVisible());
    EXPECT_FALSE(row.redialButton()->isVisible());
    EXPECT_FALSE(row.moreInfoButton()->isVisible());
    EXPECT_EQ(ground(), theme("VQX3White"));
    // Under the pointer: orange ground, white texts, the buttons in place of the duration.
    QEnterEvent enter(QPointF(60, 20), QPointF(60, 20), QPointF(60, 20));
    // The enter event is sent by hand, since no real pointer moves in a test; the row reacts to
    // the event just as it would to the mouse.
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovered());
    EXPECT_EQ(ground(), theme("VQX3MidOrange"));
    EXPECT_EQ(textColour(row.nameLabelView()), theme("VQX3White"));
    EXPECT_EQ(textColour(row.dateLabel()), theme("VQX3White"));
    EXPECT_TRUE(row.redialButton()->isVisible());
    EXPECT_TRUE(row.moreInfoButton()->isVisible());
    EXPECT_FALSE(row.durationLabel()->isVisible());
    // Nothing is recorded for this click: the audio list below holds just the redial, and the
    // details list is still empty until the double click.
    QTest::mouseClick(row.moreInfoButton(), Qt::LeftButton);
    QTest::mouseClick(row.redialButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.audio, QList<quint64>{3});
    // A double click asks for the details and ends the hover look.
    QTest::mouseDClick(&row, Qt::LeftButton, {}, QPoint(60, 20));
    // One entry only, which comes from the double click and not from the earlier click on the info
    // button.
    EXPECT_EQ(recorder.details, QList<quint64>{3});
    EXPECT_FALSE(row.isHovered());
    EXPECT_FALSE(row.redialButton()->isVisible());
    EXPECT_TRUE(row.durationLabel()->isVisible());
    // Selected and left: grey ground, the selected text colours.
    row.setSelected(true);
    QEvent leave(QEvent::Leave);
    // Without the pointer the selected look shows: grey ground instead of the white at rest.
    QApplication::sendEvent(&row, &leave);
    EXPECT_EQ(ground(), theme("VQX3LightGray"));
    EXPECT_EQ(textColour(row.nameLabelView()), theme("VQX3BlueGray"));
    EXPECT_EQ(textColour(row.dateLabel()), theme("VQX3MidGray"));
    grab(row, QStringLiteral("lorimel-history-light-row.png"));
    VQX3CallLogItem::setCallGatesProvider({});
}

TEST(CallDetailsViews, TheDashboardSectionHasItsTitleRowAndAFooterCount) {
    EXPECT_EQ(VQX3NexboardSectionHeaderView::titleForSectionType(2), QStringLiteral("History"));
    EXPECT_EQ(VQX3NexboardSectionHeaderView::titleForSectionType(3), QStringLiteral("Lorimel Meetings"));
    VQX3NexboardSectionHeaderView header;
    // One header is configured twice, first for type 3 and then for type 2, so the chevron has to
    // come back after it was hidden.
    header.configureWithSectionModel({3, true});
    EXPECT_TRUE(header.chevronImageView()->isHidden());
    header.configureWithSectionModel({2, true});
    EXPECT_FALSE(header.chevronImageView()->isHidden());
    VQX3NexboardSectionFooterButton footer(nullptr, nullptr);
    footer.setFooterCount(4);
    EXPECT_EQ(footer.title(), QStringLiteral("4 more"));
    // The sign picks the word and the magnitude is what gets printed: 4 reads "4 more", -4 reads
    // "4 less".
    footer.setFooterCount(-4);
    EXPECT_EQ(footer.title(), QStringLiteral("4 less"));

    // The History section: a header row, then its content rows, and never a footer.
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    const QDateTime today = QDateTime::currentDateTime().addSecs(-600);
    QList<KXCallLogItemPtr> entries;
    for (int i = 0; i < 5; ++i) {
        // Gives the numbers 5010 to 5014, all different so that no two entries merge, and each
        // entry is a minute older than the one before.
        entries.append(entry(i + 1, 4, QStringLiteral("50%1").arg(i + 10), today.addSecs(-60 * i)));
    }
    manager->callLogServiceDidLoad(nullptr, entries, 0);
    VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3CallLogsManager>>(
                                               QStringLiteral("callLogsManager"), manager)})
        ->makeDefault();
    VQX3NexboardCallLogsSectionDataProvider provider(manager, TestSupport::defaultContainerHistorySession(), {2, true},
                                                     {});
    QWidget dashboard;
    // The row gets the dashboard as its parent but is also owned by this pointer. Declared after
    // the dashboard, it is destroyed first and leaves the parent's list of children; in the other
    // order both would delete it.
    std::unique_ptr<QWidget> first(provider.viewForRow(0, &dashboard));
    auto* title = dynamic_cast<VQX3NexboardSectionHeaderView*>(first.get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->sectionTitleButton()->buttonTitle(), QStringLiteral("History"));
    // One header plus three content rows, although five entries were loaded: the section shows
    // just part of the history and adds no footer row for the rest.
    EXPECT_EQ(provider.numberOfRowsInSection(), 4);
    VQX3Container::resetDefaultContainer();
}

TEST_F(CallDetailsScreenTest, ThreeCallsToOneNumberShowThreeRowsAndRemovingThemClosesTheScreen) {
    const auto item = placeThreeCalls();
    ASSERT_TRUE(item);
    // Declared before the screen, so the delegate is still alive while the screen is being
    // destroyed.
    DetailsRecorder recorder;
    VQX3CallLogDetailsViewController details(item, TestSupport::defaultContainerHistorySession());
    details.setDelegate(&recorder);
    details.resize(360, 520);
    details.show();
    // Rows, sections and texts are filled in after the constructor returns; reading the view
    // earlier would see an unfinished screen.
    ASSERT_TRUE(TestSupport::runUntil([&] { return details.isContentReady(); }));
    auto* view = details.callLogDetailsView();
    EXPECT_EQ(details.windowTitle(), QStringLiteral("Call Details"));
    // Passing no contact asks for the name the entry itself carries, which is what the screen has
    // to show for a party that is in no contact list.
    EXPECT_EQ(view->callLogRemoteAddress()->text(), item->recipientDisplayNameForContact(nullptr));
    EXPECT_EQ(details.logsTableViewController()->rows().size(), 3);
    // Three calls at 38 points a row make 114: the list is as tall as its rows, without spare
    // room.
    EXPECT_EQ(view->logsView()->height(), 3 * 38);
    // The strip shows the owner of a line that is not the user's own.
    EXPECT_EQ(view->bridgedLineView()->isHidden(), !item->hasBridgedLine(VQX3CallEngineSettings()));
    // The expectation follows the item, so the check holds whether or not the line counts as
    // bridged; the owner's text is compared only when there is a strip to show it.
    if (item->hasBridgedLine(VQX3CallEngineSettings())) {
        EXPECT_EQ(view->bridgedLineOwner()->text(), item->lineAppearanceOwner());
    }
    // The party's name differs from its number: the number shows under it.
    EXPECT_EQ(view->callLogOriginAddress()->text(), QStringLiteral("5000"));
    // 38 for the name plus 12 for the number; no type is known for the party, so the third line
    // adds nothing.
    EXPECT_EQ(view->topContactView()->height(), 50);
    // The one address of the party is the one the calls used.
    // The contact details' own sections, without notes.
    auto* sections = details.endpointsViewController();
    ASSERT_TRUE(sections);
    EXPECT_TRUE(!sections->notesSection() || sections->notesSection()->isViewHidden());
    QList<VQX3ContactDetailsSectionRowView*> rows;
    for (auto* row : sections->findChildren<VQX3ContactDetailsSectionRowView*>()) {
        // The rows of an earlier build are hidden until they are deleted.
        if (row->isVisibleTo(sections)) {
            rows.append(row);
        }
    }
    // Asserted because rows.first() below needs a row to exist.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first()->prefered());
    EXPECT_FALSE(rows.first()->removeEndpointButton()->normalImage().isNull());
    EXPECT_FALSE(view->addToGroupButton()->isVisible());
    const QString path = grab(details, QStringLiteral("lorimel-call-details.png"));
    EXPECT_TRUE(QFile::exists(path));

    // The back button hands over to the main window.
    BackRecorder back;
    VQX3CallLogDetailsToolbarViewController toolbar(&back);
    QTest::mouseClick(toolbar.backButton(), Qt::LeftButton);
    EXPECT_EQ(back.closed, 1);

    // The click removes; the screen closes on the update that no longer holds the entry.
    ASSERT_TRUE(view->removeCallHistoryButton()->isEnabled());
    QTest::mouseClick(view->removeCallHistoryButton(), Qt::LeftButton);
    // Right after the click nothing has been reported: the screen waits for the manager's update,
    // and reporting from the click itself would fail here.
    EXPECT_EQ(recorder.removed, 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return recorder.removed > 0; }));
    EXPECT_EQ(manager->callLogsCount(), 0u);
}

TEST_F(CallDetailsScreenTest, AWithheldNumberOffersNoNewContactAndTheBusyIndicatorWarnsWhenStoppedTwice) {
    auto withheld = std::make_shared<KXCallLogItem>(
        *entry(900, 3, QStringLiteral("Anonymous"), QDateTime::currentDateTime().addSecs(-60)));
    // Marks the caller as withheld, which is why no new contact may be offered for this entry.
    withheld->isCallerPrivate = true;
    auto item = std::make_shared<VQX3CallLogItem>(withheld);
    VQX3CallLogDetailsViewController details(item, TestSupport::defaultContainerHistorySession());
    details.resize(360, 400);
    details.show();
    ASSERT_TRUE(TestSupport::runUntil([&] { return details.isContentReady(); }));
    auto* view = details.callLogDetailsView();
    EXPECT_TRUE(view->createNewContactButton()->isHidden());
    // No line owner: no strip.
    EXPECT_EQ(view->bridgedLineView()->maximumHeight(), 0);
    EXPECT_TRUE(view->bridgedLineView()->isHidden());
    // The name is the number: a single centred line.
    EXPECT_TRUE(view->callLogOriginAddress()->text().isEmpty());
    // Only the name line counts, so the height stays at the base of 38.
    EXPECT_EQ(view->topContactView()->height(), 38);

    details.startProgressAnimation();
    EXPECT_TRUE(details.isProgressAnimationRunning());
    EXPECT_TRUE(details.progressAnimationShadeView()->isVisible());
    // Kept as the picture to compare with: after exactly one tick of the manual clock the
    // indicator must show a different one.
    const QImage first = details.progressAnimationImageView()->pixmap().toImage();
    advance(VQX3CallLogDetailsViewController::ProgressAnimationTickInterval);
    EXPECT_NE(details.progressAnimationImageView()->pixmap().toImage(), first);
    grab(details, QStringLiteral("lorimel-call-details-busy.png"));
    // A save report stops it; a second stop only warns.
    details.didFailSavingContact();
    EXPECT_FALSE(details.isProgressAnimationRunning());
    EXPECT_FALSE(details.progressAnimationShadeView()->isVisible());
    // The animation was already stopped by the failed save, so this call finds nothing to stop and
    // has to leave the state as it is.
    details.stopProgressAnimation();
    EXPECT_FALSE(details.isProgressAnimationRunning());
}

TEST_F(CallDetailsScreenTest, TheHistoryTabOpensTheDetailsOverTheListAndTheBackButtonReturns) {
    const auto item = placeThreeCalls();
    ASSERT_TRUE(item);
    VQX3CallLogsListViewController history(manager, TestSupport::defaultContainerHistorySession());
    history.resize(420, 520);
    history.show();
    ASSERT_TRUE(history.listView());
    ASSERT_EQ(history.listView()->rows().size(), 1);
    // A double click on the row opens its details.
    QTest::mouseDClick(history.listView()->rows().first(), Qt::LeftButton, {}, QPoint(60, 10));
    auto* details = qobject_cast<VQX3CallLogDetailsViewController*>(history.currentDetails());
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->isVisible());
    // The list is hidden behind the details and not thrown away, so the back button can show the
    // same list again.
    EXPECT_FALSE(history.listView()->isVisible());
    ASSERT_TRUE(TestSupport::runUntil([&] { return details->isContentReady(); }));
    auto* back = history.findChild<VQX3HoverButton*>(VQX3AutomationCallLogDetailsBackButtonIdentifier);
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    // Checked without a wait: the back button has to drop the details within the click itself.
    EXPECT_FALSE(history.currentDetails());
    EXPECT_TRUE(history.listView()->isVisible());
}

// The user's contact list holds Dave with his work number.
class CallDetailsContactTest : public ::testing::Test {
protected:
    // The contact is saved in steps that depend on one another: the manager gets its service, the
    // service reports that adding is allowed, the save is confirmed, and the list is loaded. The
    // last wait asks for exactly one contact, so the store has to be empty at the start.
    void SetUp() override {
        service = KXContactService::create(QStringLiteral("alice@demo.lorimel.test"),
                                           TestSupport::homeDirectory() + QStringLiteral("/details-ab.sqlite"));
        contacts = std::make_shared<VQX3ContactsManager>();
        contacts->setContactService(service);
        service->start();
        // Adding is not allowed straight after start, so saving has to wait until the service says
        // so.
        ASSERT_TRUE(TestSupport::runUntil([&] { return KXCapability::isAllowed(service->addContactCapability()); }));
        VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(
                                                   QStringLiteral("contactsManager"), contacts)})
            ->makeDefault();
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(QStringLiteral("Dave"));
        editable->setLastName(QStringLiteral("Diaz"));
        editable->phoneNumbers().append({QStringLiteral("5002"), KXContactPhoneNumberType::Work, true, true});
        // Written by the completion handler through a reference, so SetUp waits for it before
        // going on.
        bool saved = false;
        contacts->saveContact(editable, 0, [&](const std::shared_ptr<KXContact>&, const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            saved = true;
        });
        ASSERT_TRUE(TestSupport::runUntil([&] { return saved; }));
        // The saved contact is one of the user's list once the manager has loaded it.
        ASSERT_TRUE(TestSupport::runUntil([&] { return contacts->contactsCount() == 1; }));
    }
    void TearDown() override { VQX3Container::resetDefaultContainer(); }

    // A history row that finds its contact in the user's list.
    VQX3CallLogItemPtr row(const KXCallLogItemPtr& call) {
        // The contacts are handed over as a function that reads the fixture's field when it is
        // called. It captures the fixture, so an item made here must not look up a contact after
        // the test has ended.
        return std::make_shared<VQX3CallLogItem>(
            call, std::make_shared<const VQX3CallLogContacts>([this] { return contacts; }));
    }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> contacts;
};

TEST_F(CallDetailsContactTest, AContactOfTheListShowsNameNumberAndTypeAndOffersNoNewContact) {
    auto item = row(entry(30, 3, QStringLiteral("5002"), QDateTime::currentDateTime()));
    VQX3CallLogDetailsViewController details(item, TestSupport::defaultContainerHistorySession());
    details.resize(360, 480);
    details.show();
    ASSERT_TRUE(TestSupport::runUntil([&] { return details.isContentReady(); }));
    ASSERT_TRUE(details.contact());
    auto* view = details.callLogDetailsView();
    EXPECT_EQ(view->callLogRemoteAddress()->text(), QStringLiteral("Dave Diaz"));
    EXPECT_EQ(view->callLogOriginAddress()->text(), QStringLiteral("5002"));
    EXPECT_FALSE(view->callLogOriginAddressType()->text().isEmpty());
    // Name, number and type are all filled: 38 + 12 + 12 = 62.
    EXPECT_EQ(view->topContactView()->height(), 62);
    // Asks for the button's own hidden flag. Unlike isVisible, it does not depend on the window
    // being shown, which matters for the second screen below.
    EXPECT_TRUE(view->createNewContactButton()->isHidden());
    EXPECT_FALSE(view->presenceImage()->isHidden());
    details.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-call-details-contact.png")));

    // A number nobody in the list has keeps "Create new contact", filled with it.
    auto stranger = row(entry(31, 3, QStringLiteral("5099"), QDateTime::currentDateTime()));
    // This screen is never shown, yet its content must become ready all the same.
    VQX3CallLogDetailsViewController other(stranger, TestSupport::defaultContainerHistorySession());
    ASSERT_TRUE(TestSupport::runUntil([&] { return other.isContentReady(); }));
    EXPECT_FALSE(other.callLogDetailsView()->createNewContactButton()->isHidden());
    ASSERT_TRUE(other.editableContact());
    // The contact to be created already holds the number of the call, so the user need not type it
    // again.
    ASSERT_EQ(other.editableContact()->phoneNumbers().size(), 1);
    EXPECT_EQ(other.editableContact()->phoneNumbers().first().phoneNumber, QStringLiteral("5099"));
}

// Each configuration of a dashboard row starts without a contact: a row given a new
// entry of the party it shows reads as that entry alone until the entry's own lookup
// answers.
TEST_F(CallDetailsContactTest, ADashboardRowGivenAnotherEntryOfItsPartyStartsWithoutTheContact) {
    LightRowRecorder recorder;
    VQX3LightCallLogRowView light(TestSupport::defaultContainerHistorySession());
    light.configureForNXBWithCallLogItem(row(entry(33, 3, QStringLiteral("5002"), QDateTime::currentDateTime())), 1,
                                         false, &recorder);
    // The lookup answers later, so the row has no contact at first; the name and presence are
    // checked once it has arrived.
    ASSERT_TRUE(TestSupport::runUntil([&] { return light.contact() != nullptr; }));
    EXPECT_EQ(light.nameLabelView()->text(), QStringLiteral("Dave Diaz"));
    EXPECT_FALSE(light.presenceImageView()->isHidden());
    light.configureForNXBWithCallLogItem(row(entry(34, 1, QStringLiteral("5002"), QDateTime::currentDateTime())), 1,
                                         false, &recorder);
    // No wait stands between the new configuration and these checks, so they see the row before
    // the second lookup can answer. Keeping the old contact, even though it is the same person,
    // would fail here.
    EXPECT_FALSE(light.contact());
    EXPECT_EQ(light.nameLabelView()->text(), QStringLiteral("5002"));
    EXPECT_TRUE(light.presenceImageView()->isHidden());
    EXPECT_TRUE(TestSupport::runUntil([&] { return light.nameLabelView()->text() == QStringLiteral("Dave Diaz"); }));
}

TEST_F(CallDetailsContactTest, TheFullMenuOfAnEntryWithAContactOffersItsNumbersAndTheEntrysCommands) {
    auto item = row(entry(32, 3, QStringLiteral("5002"), QDateTime::currentDateTime()));
    std::shared_ptr<VQX3Contact> dave;
    // Asks the entry itself for its contact, so the menu gets the same object that a history row
    // would find.
    item->remoteContactFromParticipantWithCompletionHandler([&](const std::shared_ptr<VQX3Contact>& c) { dave = c; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return dave != nullptr; }));
    const auto history = TestSupport::defaultContainerHistorySession();
    auto menu = VQX3ContactContextMenuController::create(history, dave, item, VQX3ContactContextMenuTypeFull, {},
                                                         nullptr, history->callLogsManager());
    QStringList titles;
    for (const auto& node : menu->contactMenuNode()->children()) {
        // Keeps the command nodes and passes over the others, so the contact's numbers and other
        // kinds of node do not disturb the comparison.
        if (node->type() == VQX3ContactContextMenuController::CommandNodeType) {
            titles << node->title();
        }
    }
    // A history entry's menu: its details and its removal, never the contact's removal.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open Call Details"), QStringLiteral("Remove From Call History")}));
}

} // namespace details_screen
