/*
 * Checks the details view of a portal meeting, from the stored call log entry to the rows on
 * screen and back to a rejoin or a removal. The first test writes entries through a call log
 * service with a database in a temporary folder, waits for the manager to pick them up and opens
 * the view on the meeting. It then reads the header, data and participant rows, catches the join
 * requests and removes the entry. The second test builds an item in memory with values missing and
 * checks which rows are left out. Loading, adding and removing finish later, so each is waited for
 * with runUntil.
 */
#include "CallLogEntries.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CallHistory/VQX3CallLogConferenceParticipantRowView.h"
#include "Sources/CallHistory/VQX3CallLogDetailsTableViewController.h"
#include "Sources/CallHistory/VQX3CallLogDetailsViewController.h"
#include "Sources/CallHistory/VQX3CallLogDisclosureViewController.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3MeetingDataViewController.h"
#include "Sources/CallHistory/VQX3CallLogMeetingJoin.h"
#include "Sources/CallHistory/VQX3PortalCallLogDetailsViewController.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3SectionViews.h"

#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"

#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(PortalCallLogDetailsTest, ShowsTheMeetingRejoinsItAndRemovesItFromTheHistory) {
    using namespace CallLogEntries;
    // The provider is shared by all call log items, so the end of the test sets it back to an
    // empty one.
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    // Declared before the service and the manager, so the folder with the database is deleted only
    // after both locals are gone.
    QTemporaryDir folder;
    auto service = std::make_shared<KXCallLogService>(QStringLiteral("alice@lorimel.test"),
                                                      folder.filePath(QStringLiteral("CallLogs.sqlite")));
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    manager->updateCallLogService(service);
    // Entries are added only after the first load has finished, so the wait for two rows below
    // starts from a loaded, empty history.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->state() == VQX3CallLogsManager::State::Loaded; }));

    KXCallLogItem meeting =
        *entry(0, 4, QStringLiteral("room@portal"), QDateTime::currentDateTime().addSecs(-900), QString(), 600);
    meeting.conferenceId = QStringLiteral("778899");
    meeting.conferencePasscode = QStringLiteral("secret-1234");
    meeting.virtualRoomName = QStringLiteral("Design Review");
    meeting.portalURL = QUrl(QStringLiteral("https://portal.lorimel.test/room"));
    meeting.localUserName = QStringLiteral("Alice Archer");
    // The second participant has no display name, which makes its row fall back to "carol"; the
    // check on the participant rows relies on this.
    meeting.conferenceRemoteParticipants = {
        {KXCallLogParticipantSourceType::NetworkAddress, QStringLiteral("Bob Brandt"), QStringLiteral("bob")},
        {KXCallLogParticipantSourceType::NetworkAddress, QString(), QStringLiteral("carol")}};
    service->addCallLog(meeting);
    service->addCallLog(*entry(0, 1, QStringLiteral("5001"), QDateTime::currentDateTime().addSecs(-60)));
    // Both entries were made with 0 as their first argument and must still come out as two rows.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->callLogsCount() == 2; }));

    struct MainWindow : QObject, VQX3CallLogDetailsViewControllerDelegate {
        void didRemoveCallLogItem() override { ++removals; }
        int removals = 0;
    };
    // Declared before the details view, so the delegate outlives the view that reports to it.
    MainWindow mainWindow;
    // The meeting is 900 seconds old and the plain call 60. With the newest on top, the call is
    // row 0 and the meeting row 1.
    VQX3PortalCallLogDetailsViewController details(manager, manager->callLogItemForRow(1),
                                                   TestSupport::defaultContainerHistorySession());
    QList<VQX3VerdakDialRequest> joined;
    // Records the request, completes at once and returns no meeting info, so the view has to cope
    // with a null answer. The completion is tested first because calling an empty std::function
    // throws.
    details.setMeetingJoiner([&](const VQX3VerdakDialRequest& request, std::function<void()> completion) {
        joined.append(request);
        if (completion) {
            completion();
        }
        return std::shared_ptr<VQX3VerdakMeetingInfo>();
    });
    details.setDelegate(&mainWindow);
    details.resize(420, 520);
    details.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));

    // The header: the meeting's avatar and its name, once the entry answers.
    EXPECT_FALSE(details.avatarImageView()->image().isNull());
    EXPECT_EQ(details.avatarImageView()->size(), QSize(28, 28));
    EXPECT_TRUE(TestSupport::runUntil([&] { return details.nameLabel()->text() == QStringLiteral("Design Review"); }));
    // The grouped calls are the details' table of calls.
    ASSERT_TRUE(details.logsTableViewController());
    EXPECT_EQ(details.logsTableViewController()->numberOfRows(), 1);
    EXPECT_EQ(details.meetingDataDisclosureController()->groupNameTextField()->text(), QStringLiteral("Meeting Data"));
    QStringList values;
    for (const auto* row : details.meetingDataViewController()->meetingDataRows()) {
        values.append(row->valueLabel()->attributedStringValue().string());
    }
    // The comparison fixes the order as well: room name, portal address, conference ID,
    // presentation-only. The local user name set on the entry brings no row of its own.
    EXPECT_EQ(values, QStringList({QStringLiteral("Design Review"), QStringLiteral("https://portal.lorimel.test/room"),
                                   QStringLiteral("778899"), QStringLiteral("No")}))
        << "the passcode is never shown; without a signed-in user's name there is no name row";
    ASSERT_EQ(details.participantRows().size(), 2);
    EXPECT_EQ(details.participantRows().at(1)->participantDisplayName()->text(), QStringLiteral("carol"));
    EXPECT_EQ(details.participantRows().at(0)->height(), VQX3CallLogConferenceParticipantRowView::rowViewHeight());

    // The join panel's request in presentation-only mode, with the number the portal
    // calls back.
    details.joinPanelDidRequestJoinMeetingInPresentationOnlyMode(true, QStringLiteral("5551234"), {});
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined[0].callbackNumber, QStringLiteral("5551234"));
    EXPECT_EQ(joined[0].conferenceID, QStringLiteral("778899"));
    // The passcode is left out of the rows above but must still reach the request.
    EXPECT_EQ(joined[0].conferencePasscode, QStringLiteral("secret-1234"));
    EXPECT_TRUE(joined[0].presentationOnlyMode);
    details.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-portal-details.png")));

    // The join panel's own request is completed whatever the dialer answers.
    bool completed = false;
    // The flag can be checked straight away because the recording joiner runs its completion
    // before it returns.
    details.joinPanelDidRequestJoinMeetingInPresentationOnlyMode(false, QString(), [&] { completed = true; });
    EXPECT_TRUE(completed);
    ASSERT_EQ(joined.size(), 2);
    EXPECT_FALSE(joined[1].presentationOnlyMode);

    // Checked first because a click on a disabled button does nothing, and the wait below would
    // then just run into its timeout.
    ASSERT_TRUE(details.removeCallHistoryButton()->isEnabled());
    QTest::mouseClick(details.removeCallHistoryButton(), Qt::LeftButton);
    // The delegate hears of the removal some time after the click, so the history is counted only
    // after that.
    ASSERT_TRUE(TestSupport::runUntil([&] { return mainWindow.removals == 1; }));
    EXPECT_EQ(manager->callLogsCount(), 1u);
    // The plain call has moved up to row 0, which shows that the meeting was the entry removed.
    EXPECT_EQ(manager->callLogItemForRow(0)->remoteNumber(), QStringLiteral("5001"));
    // Detaches the service from the manager while the database folder still exists.
    manager->updateCallLogService(nullptr);
    VQX3CallLogItem::setCallGatesProvider({});
}

// A meeting without a portal address or participants: its address row is left out, the
// presentation-only choice is fixed, "Presentation only" is still shown, and a null name
// keeps a participant row's text.
TEST(PortalCallLogDetailsTest, MeetingDataLeavesOutEmptyValuesAndFixesTheModeWithoutAnAddress) {
    using namespace CallLogEntries;
    // No room name, portal address or participants are set, while the user name is. The expected
    // titles show that none of these gets a row, not even an empty one.
    KXCallLogItem meeting = *entry(0, 4, QStringLiteral("room@portal"), QDateTime::currentDateTime(), QString(), 60);
    meeting.conferenceId = QStringLiteral("778899");
    meeting.isPresentationOnlyMode = true;
    meeting.localUserName = QStringLiteral("Alice Archer");
    auto item = std::make_shared<VQX3CallLogItem>(std::make_shared<KXCallLogItem>(meeting));
    VQX3MeetingDataViewController data(item, TestSupport::defaultContainerHistorySession(), nullptr);
    QStringList titles;
    QStringList values;
    // Titles and values are collected in the same pass, so equal positions in the two lists belong
    // to the same row.
    for (const auto* row : data.meetingDataRows()) {
        titles.append(row->titleLabel()->attributedStringValue().string());
        values.append(row->valueLabel()->attributedStringValue().string());
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Meeting ID"), QStringLiteral("Presentation only")}));
    EXPECT_EQ(values, QStringList({QStringLiteral("778899"), QStringLiteral("Yes")}));

    // Built without a manager: the view must be able to show an item that comes from no history.
    VQX3PortalCallLogDetailsViewController details(nullptr, item, TestSupport::defaultContainerHistorySession());
    EXPECT_TRUE(details.participantRows().isEmpty());
    // Searches by object name, so an empty participants section left in the view would be noticed,
    // not only missing rows.
    EXPECT_FALSE(details.findChild<QWidget*>(VQX3AutomationPortalCallLogDetailsParticipantsIdentifier));

    VQX3CallLogConferenceParticipantRowView row;
    row.setParticipantName(QStringLiteral("Bob Brandt"));
    row.setParticipantName(QString());
    EXPECT_EQ(row.participantDisplayName()->text(), QStringLiteral("Bob Brandt"));
}
