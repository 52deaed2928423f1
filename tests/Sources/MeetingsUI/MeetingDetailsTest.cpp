/*
 * Builds the meeting details screen, the invitee list, the join panel, the calendar filter and the
 * past-call details as live widgets and checks what they show and what they hand on. The fixture
 * tests give calendar events to setEvents first and then fetch the resulting meetings from
 * manager(), because the screens are built from those meeting objects. Join requests end in a
 * recording callback, so a test compares the fields of a request and no call is placed. The last
 * test runs without the fixture and therefore clears the shared state it has installed itself.
 */
#include "MeetingsScreensFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VornuKexcore/CallLogs/KXCallLogItem.h"
#include "Sources/CallHistory/VQX3CallLogItem.h"
#include "Sources/CallHistory/VQX3CallLogJoinPanel.h"
#include "Sources/CallHistory/VQX3PortalCallLogDetailsViewController.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/MeetingsUI/VQX3MeetingsUIInstall.h"
#include "Sources/Toolkit/VQX3EditableComboBox.h"

#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Calendar/VQX3CalendarProtocol.h"
#include "Sources/MeetingsUI/VQX3MeetingButtonCell.h"
#include "Sources/MeetingsUI/VQX3MeetingCalendarFilterItemViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingDetailsViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingParticipantsViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingsCalendarFiltersViewController.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingActionViewController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"

#include <QCheckBox>
#include <QTest>
#include <QDir>
#include <QPainter>
#include <QLabel>
#include <QPushButton>

namespace {

// The braces fill the participant in the order name, address, own-person flag, status, so the last
// two arguments swap places. In the invitee list below, status 2 ends up under Accepted, 3 under
// Declined and 1 under Pending.
LocalCalendarParticipant person(const QString& name, const QString& address, quint64 status, bool me = false) {
    return {name, address, me, status};
}

// Reads column 0 of the top-level rows, so headers and items come out as one flat list in display
// order.
QStringList rows(QAbstractItemModel* model) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, 0).data().toString();
    }
    return texts;
}

} // namespace

TEST_F(MeetingsScreensTest, DetailsShowWhatTheMeetingHasAndTheInviteesByAnswer) {
    const QDateTime start = QDateTime::currentDateTime().addSecs(7200);
    // The dial-in data is given only as location text. The number is expected back without its
    // spaces, as +15550100100, and the code makes the meeting ID part appear.
    auto dialIn = event(QStringLiteral("Planning"), QStringLiteral("desk"), start, 60,
                        QStringLiteral("+1 555 010 0100, access code: 4711"));
    dialIn.notes = QStringLiteral("Agenda at https://wiki.example.test/plan");
    dialIn.organizer = person(QStringLiteral("Alice"), QStringLiteral("mailto:alice@example.test"), 2, true);
    // The five invitees cover the cases of the list: two with status 2, one with 3, and two with
    // 1, of whom one has just an address and one has neither name nor address.
    dialIn.attendees = {person(QStringLiteral("Bob"), QString(), 2), person(QStringLiteral("Carol"), QString(), 3),
                        person(QStringLiteral("Dan"), QString(), 2),
                        person(QString(), QStringLiteral("eve@example.test"), 1), person(QString(), QString(), 1)};
    // Starts an hour after the first meeting, so first() gives the full meeting and last() the
    // bare one.
    const auto bare = event(QStringLiteral("Focus"), QStringLiteral("home"), start.addSecs(3600), 30);
    setEvents({dialIn, bare});
    const auto meeting = manager()->nextWeekMeetings().first();

    VQX3MeetingDetailsViewController details(session, meeting);
    details.resize(400, 620);
    details.show();
    TestSupport::processEvents();
    // Asks for the part's own hidden flag and not for its visibility on screen. A part that does
    // not exist counts as not shown.
    const auto shown = [&](const QString& name) {
        auto* part = details.findChild<QWidget*>(name);
        return part && !part->isHidden();
    };
    // Gives the readable characters without markup. A missing label yields an empty string, so the
    // comparison fails instead of the test crashing.
    const auto value = [&](const QString& name) {
        auto* label = details.findChild<VQX3LinkLabel*>(name);
        return label ? label->attributedStringValue().string() : QString();
    };
    EXPECT_TRUE(shown(VQX3AutomationMeetingDetailsAccessNumberViewIdentifier));
    EXPECT_EQ(value(VQX3AutomationMeetingDetailsAccessNumberValueIdentifier), QStringLiteral("+15550100100"));
    EXPECT_TRUE(shown(VQX3AutomationMeetingDetailsMeetingIDViewIdentifier));
    EXPECT_FALSE(shown(VQX3AutomationMeetingDetailsMeetingAddressViewIdentifier));
    EXPECT_EQ(value(VQX3AutomationMeetingDetailsModeratorValueIdentifier), QStringLiteral("Alice (Me)"));
    EXPECT_TRUE(value(VQX3AutomationMeetingDetailsNotesValueIdentifier)
                    .contains(QStringLiteral("https://wiki.example.test/plan")));
    // The address has to be a link and not just readable: value() has shown the plain characters,
    // and here the label's own text must carry the href markup.
    EXPECT_TRUE(details.findChild<VQX3LinkLabel*>(VQX3AutomationMeetingDetailsNotesValueIdentifier)
                    ->text()
                    .contains(QStringLiteral("href")));
    EXPECT_FALSE(details.locationDetailsButton()->isHidden());
    EXPECT_FALSE(details.inviteesButton()->isHidden());
    EXPECT_TRUE(qobject_cast<VQX3MeetingButtonCell*>(details.inviteesButton()));
    EXPECT_TRUE(qobject_cast<VQX3MeetingButtonCell*>(details.locationDetailsButton()));
    // A dial-in meeting uses the plain call button and has no join panel. The portal meeting in
    // the next test has it the other way round.
    EXPECT_FALSE(details.callButton()->isHidden());
    EXPECT_FALSE(details.joinActionController());
    EXPECT_TRUE(details.meetingTimeRangeString().contains(QStringLiteral(" to ")));
    grab(&details, QStringLiteral("meeting-details"));

    // Invitees: a header per answer (Accepted, Declined, Pending) with its count.
    VQX3MeetingParticipantsViewController participants(manager());
    participants.setMeeting(meeting);
    EXPECT_EQ(rows(participants.model()), (QStringList{"Accepted (2)", "Bob", "Dan", "Declined (1)", "Carol",
                                                       "Pending (2)", "eve@example.test", "Unknown"}));
    // Setting the same meeting a second time must not rebuild the list, so the counter has to stay
    // where the first call left it.
    const int reloads = participants.reloadCount();
    participants.setMeeting(meeting);
    EXPECT_EQ(participants.reloadCount(), reloads);

    // A meeting without optional data shows only its header.
    VQX3MeetingDetailsViewController plain(session, manager()->nextWeekMeetings().last());
    TestSupport::processEvents();
    EXPECT_TRUE(plain.inviteesButton()->isHidden());
    EXPECT_TRUE(plain.locationDetailsButton()->isHidden());
    EXPECT_TRUE(plain.callButton()->isHidden());
    EXPECT_TRUE(plain.findChild<QWidget*>(VQX3AutomationMeetingDetailsAccessNumberViewIdentifier)->isHidden());
    // It gets its join button as soon as it becomes joinable.
    plain.meeting()->locationData()->setJoinable(true);
    // Read with no event pass in between, so the change has to reach the button within setJoinable
    // itself. The screen was never shown, which does not matter because isHidden tells only
    // whether the button itself is hidden.
    EXPECT_FALSE(plain.callButton()->isHidden());
}

TEST_F(MeetingsScreensTest, APortalMeetingIsJoinedThroughThePanel) {
    QList<VQX3VerdakDialRequest> joined;
    // Takes the place of the dial: the request is recorded and the completion runs at once with an
    // empty value. The completion has to run, since the check box at the end of the test waits for
    // it.
    VQX3VerdakDialer::defaultDialer()->setJoiner(
        [&](const VQX3VerdakDialRequest& request, VQX3VerdakDialer::Completion completion) {
            joined << request;
            completion(std::nullopt);
        });
    setEvents({event(QStringLiteral("Portal"), QStringLiteral("desk"), QDateTime::currentDateTime().addSecs(3600), 30,
                     QStringLiteral("https://portal.other.test/portal?ID=8200"))});
    const auto meeting = manager()->nextWeekMeetings().first();
    // The portal address in the location is what makes this a portal meeting. Without that there
    // would be no panel to test, so the test stops here.
    ASSERT_TRUE(meeting->isVerdakMeeting());
    VQX3MeetingDetailsViewController details(session, meeting);
    details.show();
    // For a portal meeting the panel replaces the call button, which stays hidden.
    auto* panel = details.joinActionController();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(details.callButton()->isHidden());
    ASSERT_TRUE(panel->joinMeetingButton()->isEnabled());
    panel->joinMeetingButton()->click();
    // The request may arrive some event loop turns after the click. Waiting also makes sure the
    // list is not empty when first() is called.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !joined.isEmpty(); }));
    // The number comes from the query of the address: ID=8200 gives the conference ID 8200.
    EXPECT_EQ(joined.first().conferenceID, QStringLiteral("8200"));
    EXPECT_FALSE(joined.first().presentationOnlyMode);
    EXPECT_TRUE(TestSupport::runUntil([&] { return panel->callbackCheckBox()->isEnabled(); }));
}

TEST_F(MeetingsScreensTest, TheJoinPanelOffersJoiningOnlyWithWhatItNeeds) {
    // The callback numbers are kept in the account defaults, so they are emptied first. Otherwise
    // numbers stored earlier could appear in the list compared below.
    VQX3AccountDefaults::setPresentationOnlyModeCallbacks(QStringList());
    // Plays the owner of the panel: it notes the callback number, completes at once and returns no
    // meeting info. It is declared before the panel, so it is destroyed after the panel that holds
    // its address.
    struct Screen : VQX3VerdakJoinMeetingActionViewDelegate {
        std::shared_ptr<VQX3VerdakMeetingInfo>
        controllerDidRequestJoinMeetingInPresentationOnlyMode(VQX3VerdakJoinMeetingActionViewController*,
                                                              bool presentationOnly, const QString& number,
                                                              std::function<void()> completion) override {
            EXPECT_TRUE(presentationOnly);
            numbers << number;
            completion();
            return nullptr;
        }
        QList<QString> numbers;
    } screen;
    QList<QString>& numbers = screen.numbers;
    VQX3VerdakJoinMeetingActionViewController panel(nullptr, &screen);
    panel.show();
    EXPECT_FALSE(panel.joinMeetingButton()->isEnabled());
    panel.setJoinMeetingAllowed(true);
    EXPECT_TRUE(panel.joinMeetingButton()->isEnabled());

    // The toggle stands for audio and video, so it shows the opposite of the mode: presentation
    // only on means toggle unchecked.
    panel.setPresentationOnlyModeState(true);
    EXPECT_FALSE(panel.audioVideoToggleButton()->checked());
    panel.callbackCheckBox()->setChecked(true);
    // Asking for a callback without giving a number blocks joining, although joining itself is
    // allowed.
    EXPECT_FALSE(panel.joinMeetingButton()->isEnabled());
    // Joins with 101 to 106 in turn. Each join stores its number at the front of the remembered
    // list.
    for (int i = 1; i <= 6; ++i) {
        panel.callbackNumberComboBoxController()->setText(QStringLiteral("10%1").arg(i));
        // The text is set from code, so the check of the panel's input is started by hand before
        // the button is looked at.
        panel.validateUI();
        ASSERT_TRUE(panel.joinMeetingButton()->isEnabled());
        panel.joinMeeting();
    }
    // After six joins the list holds 106, 105, 104, 103, 102, as it keeps five numbers and 101 has
    // dropped out. Using 102 again moves it to the front instead of adding it twice, which gives
    // 102, 106, 105, 104, 103.
    panel.callbackNumberComboBoxController()->setText(QStringLiteral("102"));
    panel.joinMeeting();
    EXPECT_EQ(VQX3AccountDefaults::presentationOnlyModeCallbacks().value_or(QStringList()),
              (QStringList{"102", "106", "105", "104", "103"}));
    // The field still holds 102, but with the box unchecked the delegate must get an empty number.
    panel.callbackCheckBox()->setChecked(false);
    panel.joinMeeting();
    EXPECT_EQ(numbers.last(), QString());

    // A mode that cannot be changed disables the toggle, and the tool tip then gives the reason.
    panel.setChangePresentationOnlyModeAllowed(false);
    EXPECT_FALSE(panel.audioVideoToggleButton()->isEnabled());
    EXPECT_EQ(panel.audioVideoToggleButton()->toolTip(), QStringLiteral("Presentation only mode is not allowed"));
}

TEST_F(MeetingsScreensTest, TheCalendarFilterHandsAChangedChoiceToTheManagerWhenItCloses) {
    VQX3MeetingsCalendarFiltersViewController filter(session);
    // Fills the rows from the calendars and their present selection. It is called again before
    // each later look at the rows, because the choice may have changed since.
    filter.updateMeetingsFilterTable();
    filter.show();
    // Rows 0 and 3 are the headers of the two sources. Desk and Home at 1 and 2 belong to the
    // first, Team at 4 to the second.
    EXPECT_EQ(rows(filter.model()), (QStringList{"On this computer", "Desk", "Home", "Shared", "Team"}));
    for (int row : {1, 2, 4}) {
        EXPECT_EQ(filter.model()->index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked) << row;
    }
    // The table is exactly as high as its five rows, headers included.
    EXPECT_EQ(filter.tableView()->height(), 5 * VQX3MeetingsCalendarFiltersViewController::RowHeight);
    grab(&filter, QStringLiteral("calendar-filter"));
    // A row per calendar, none for the sources' headers; a source's last calendar has
    // no separator.
    auto items = filter.itemViewControllers();
    // Sorted so that the comparison does not depend on the order in which the container returns
    // its keys.
    QList<int> itemRows = items.keys();
    std::sort(itemRows.begin(), itemRows.end());
    EXPECT_EQ(itemRows, (QList<int>{1, 2, 4}));
    EXPECT_EQ(items.value(1)->calendar()->title(), QStringLiteral("Desk"));
    EXPECT_TRUE(items.value(1)->drawSeparator());
    EXPECT_FALSE(items.value(2)->drawSeparator());
    EXPECT_FALSE(items.value(4)->drawSeparator());
    EXPECT_EQ(items.value(4)->checkmarkImageName(), QStringLiteral("checkbox-on"));

    // Unchecking and checking again the last calendar keeps the order: nothing is
    // written. A header does nothing.
    int changes = 0;
    // Counts the notices that the meetings changed. The count is read only after the filter has
    // been hidden, since that is when a choice is handed on.
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(VQX3MeetingsManagerDidChangeMeetings,
                                                                          [&](const Notification&) { ++changes; });
    filter.toggleRow(0);
    filter.toggleRow(4);
    // The toggled row is built again with its new state; the others stay.
    EXPECT_NE(filter.itemViewControllers().value(4), items.value(4));
    EXPECT_FALSE(filter.itemViewControllers().value(4)->checked());
    EXPECT_EQ(filter.itemViewControllers().value(4)->checkmarkImageName(), QStringLiteral("checkbox-off"));
    // The copy in items still holds the views from before the toggle, so comparing against it
    // tells a rebuilt row from one left alone.
    EXPECT_EQ(filter.itemViewControllers().value(1), items.value(1));
    filter.toggleRow(4);
    filter.hide();
    // Lets pending events run first, so that a notice delivered late would be counted too.
    TestSupport::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(manager()->selectedCalendars().size(), 3);

    // Unchecking one is stored and shown at the next showing.
    filter.updateMeetingsFilterTable();
    filter.show();
    // Takes the path through the model's check state instead of toggleRow. Row 2 is Home, so Desk
    // and Team remain selected.
    filter.model()->setData(filter.model()->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    filter.hide();
    QStringList chosen;
    for (const auto& calendar : manager()->selectedCalendars()) {
        chosen << calendar->title();
    }
    EXPECT_EQ(chosen, (QStringList{"Desk", "Team"}));
    // Loads the rows again from the stored selection, so the unchecked state read next comes from
    // the manager and not from the earlier edit.
    filter.updateMeetingsFilterTable();
    EXPECT_EQ(filter.model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // In the settings window: no height limit, and Back returns to the settings.
    int backs = 0;
    filter.setRemoveScrollViewHeightConstraint(true);
    filter.setBackButtonHidden(false);
    filter.setBackButtonHandler([&] { ++backs; });
    filter.backButton()->click();
    EXPECT_EQ(backs, 1);
    // QWIDGETSIZE_MAX is Qt's default maximum, meaning that no height limit is set.
    EXPECT_EQ(filter.tableView()->maximumHeight(), QWIDGETSIZE_MAX);
}

// The navigation buttons indent their title and draw their image in a frame widened
// towards the title.
TEST(MeetingButtonCellTest, TheTitleIsIndentedAndTheImageFrameWidensToTheLeft) {
    // The title moves right by 46 and gets 46 narrower, so 300 becomes 254. The image frame starts
    // 24 further left and gets 24 wider, so 300 becomes 324. The second case has its origin at
    // (10, 5) to show that both are measured from the frame: 10 + 46 = 56 and 10 - 24 = -14.
    struct Case {
        QRect frame, title, image;
    };
    for (const Case& c : {Case{QRect(0, 0, 300, 40), QRect(46, 0, 254, 40), QRect(-24, 0, 324, 40)},
                          Case{QRect(10, 5, 100, 20), QRect(56, 5, 54, 20), QRect(-14, 5, 124, 20)}}) {
        EXPECT_EQ(VQX3MeetingButtonCell::titleRect(c.frame), c.title) << c.frame.x();
        EXPECT_EQ(VQX3MeetingButtonCell::imageRect(c.frame), c.image) << c.frame.x();
    }
    // Drawn, the title starts right of the indent.
    VQX3MeetingButtonCell button(QStringLiteral("Invitees"), QImage());
    button.resize(200, 32);
    // Black text on white makes the brightness limit of 128 separate title from background,
    // whatever colours the platform theme has.
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Button, Qt::white);
    button.setPalette(palette);
    const QImage image = button.grab().toImage();
    // Columns are searched from the left and the search ends at the first dark pixel. If nothing
    // dark is drawn the value stays -1, so a missing title fails the check as well.
    int firstInk = -1;
    for (int x = 0; x < image.width() && firstInk < 0; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
        }
    }
    EXPECT_GE(firstInk, VQX3MeetingButtonCell::TitleIndent);
}

TEST(MeetingParticipantsTest, AnInviteeIsNamedByNameThenAddressThenUnknown) {
    EXPECT_EQ(VQX3MeetingParticipantsViewController::displayName(QStringLiteral("Bob"),
                                                                 QUrl(QStringLiteral("mailto:b@x.test"))),
              QStringLiteral("Bob"));
    // Without a name the address is shown, and its mailto scheme is dropped.
    EXPECT_EQ(VQX3MeetingParticipantsViewController::displayName(QString(), QUrl(QStringLiteral("mailto:b@x.test"))),
              QStringLiteral("b@x.test"));
    EXPECT_EQ(VQX3MeetingParticipantsViewController::displayName(QString(), QUrl()), QStringLiteral("Unknown"));
}

// A past portal meeting of the history is joined again through the portal's join panel,
// which the meetings screens give the history's details: presentation-only as the entry
// was, changeable because the entry has an address and an ID, and the callback number
// typed in it goes with the request.
TEST(HistoryJoinPanelTest, APastPortalMeetingRejoinsThroughTheJoinPanel) {
    // Has to come before the details controller is built, because the installed hook supplies its
    // join panel.
    VQX3MeetingsUIInstall::install(std::make_shared<TestSupport::DefaultContainerHistorySession>());
    KXCallLogItem meeting;
    meeting.recordId = 7;
    meeting.remoteNumber = QStringLiteral("room@portal");
    meeting.callLogActionType = KXCallLogActionType::Outgoing;
    meeting.startTime = QDateTime::currentDateTime().addSecs(-600);
    meeting.endTime = QDateTime::currentDateTime();
    meeting.conferenceId = QStringLiteral("778899");
    meeting.portalURL = QUrl(QStringLiteral("https://portal.lorimel.test/room"));
    meeting.isPresentationOnlyMode = true;
    // The item is copied here, so later changes to the local one would not reach the controller.
    auto item = std::make_shared<VQX3CallLogItem>(std::make_shared<KXCallLogItem>(meeting));
    VQX3PortalCallLogDetailsViewController details(nullptr, item, TestSupport::defaultContainerHistorySession());
    QList<VQX3VerdakDialRequest> joined;
    // Records the request and completes at once, so the result can be read directly after the
    // click without waiting.
    details.setMeetingJoiner([&](const VQX3VerdakDialRequest& request, std::function<void()> completion) {
        joined.append(request);
        completion();
        return std::shared_ptr<VQX3VerdakMeetingInfo>();
    });
    details.resize(420, 560);
    details.show();
    // Searched by type, as the controller offers the panel only as a child widget here.
    auto* panel = details.findChild<VQX3VerdakJoinMeetingActionViewController*>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->presentationOnlyModeState());
    EXPECT_TRUE(panel->changePresentationOnlyModeAllowed());
    panel->callbackCheckBox()->setChecked(true);
    EXPECT_FALSE(panel->joinMeetingButton()->isEnabled()) << "a callback asked for, but no number yet";
    panel->callbackNumberComboBoxController()->setText(QStringLiteral("5551234"));
    panel->validateUI();
    ASSERT_TRUE(panel->joinMeetingButton()->isEnabled());
    QTest::mouseClick(panel->joinMeetingButton(), Qt::LeftButton);
    ASSERT_EQ(joined.size(), 1);
    EXPECT_TRUE(joined[0].presentationOnlyMode);
    EXPECT_EQ(joined[0].callbackNumber, QStringLiteral("5551234"));
    EXPECT_EQ(joined[0].conferenceID, QStringLiteral("778899"));
    EXPECT_TRUE(panel->callbackCheckBox()->isEnabled()) << "the completion enables the check box again";
    // The picture is for looking at; no check depends on it.
    details.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-portal-details-panel.png")));
    // The panel hook and the shared instances are global, and this test has no fixture to clear
    // them. Both are reset so that later tests do not meet what was installed here.
    VQX3CallLogJoinPanel::install({});
    resetSharedInstances();
}
