/*
 * Feeds ready-made call log entries to the history manager through its service callbacks and
 * checks the list, row and details widgets built on it, by mouse, keyboard, focus and screen
 * reader. The manager groups the entries into rows, newest first; the views show those rows and
 * pass requests to handlers that the tests replace with recorders, so no call is placed and no
 * meeting joined. Tests about contacts add a contacts manager and a default container to the basic
 * fixture. A list has to be shown and exposed before it is clicked, and active before it takes the
 * focus.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "CallLogEntries.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CallHistory/VQX3CallDetailsView.h"
#include "Sources/CallHistory/VQX3CallLogContact.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3Definition.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"
#include "Sources/CallHistory/VQX3CallLogRowView.h"
#include "Sources/CallHistory/VQX3CallLogItem.h"

#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/DragKeeper.h"
#include "support/TestSupport.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"

#include <QAccessible>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QJsonDocument>
#include <QMimeData>
#include <QWindow>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace CallLogEntries;

// One request received by a list's call starter. The members follow the starter's arguments in
// order, so a recorder can append {number, video, rules} as it stands.
struct Dialled {
    QString number;
    bool video = false;
    bool dialingRules = false;
};

class CallHistoryViewsTest : public ::testing::Test {
protected:
    // The gates and the SIP username are static settings of VQX3CallLogItem, put in place before
    // an entry is loaded. The gates answer yes to both arguments, so the call buttons do not
    // depend on the state of a session. The username is 4100, while Dave's entry is made with
    // 4200, which his row then shows as the line's owner.
    void SetUp() override {
        VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
        VQX3CallLogItem::setSipUsernameProvider([] { return QStringLiteral("4100"); });
        manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                        VQX3AlertHandler::sharedInstance());
    }
    void TearDown() override {
        VQX3CallLogItem::setCallGatesProvider({});
        VQX3CallLogItem::setSipUsernameProvider({});
    }

    // Loads four entries that make three rows, and the tests rely on their numbers: 0 is the
    // meeting, 1 Carol's two missed calls, 2 Dave's outgoing call two hours before the meeting.
    // The times hang on the real clock, so tests compare a time with the row's own label and not
    // with a fixed text.
    void loadHistory() {
        // An hour ago, unless carol's calls (10 and 20 minutes before that) would then fall on
        // two days: just after midnight the history is from late yesterday evening.
        const QDateTime now = QDateTime::currentDateTime();
        // At 01:15 an hour ago is 00:15, and Carol's calls would fall at 00:05 and 23:55, on two
        // days. Before 01:30 the base is therefore 23:00 of the day before, with her calls at
        // 22:50 and 22:40. From 01:30 on the hour-old base is at least 00:30, which puts them at
        // 00:20 and 00:10 of the same day.
        const QDateTime today =
            now.time() < QTime(1, 30) ? QDateTime(now.date().addDays(-1), QTime(23, 0)) : now.addSecs(-3600);
        auto meeting = std::make_shared<KXCallLogItem>(*entry(10, 4, QStringLiteral("room@portal"), today, {}, 1800));
        // With this id a call back rejoins the meeting; an entry with just a room name is dialled
        // instead, as the contact menu test shows.
        meeting->conferenceId = QStringLiteral("778899");
        meeting->virtualRoomName = QStringLiteral("Design Review");
        meeting->portalURL = QUrl(QStringLiteral("https://portal.lorimel.test"));
        meeting->localUserName = QStringLiteral("Alice");
        // Both calls share number, kind and day, and so end up in one group; minutes counts back
        // from the meeting's time.
        auto carol = [&](qint64 id, int minutes) {
            auto item =
                std::make_shared<KXCallLogItem>(*entry(id, 1, QStringLiteral("5001"), today.addSecs(-60 * minutes)));
            item->remoteParticipants = {
                {KXCallLogParticipantSourceType::NetworkAddress, QStringLiteral("Carol Chen"), QStringLiteral("5001")}};
            return KXCallLogItemPtr(item);
        };
        auto dave = std::make_shared<KXCallLogItem>(
            *entry(20, 4, QStringLiteral("5002"), today.addSecs(-7200), QStringLiteral("4200"), 125));
        dave->remoteParticipants = {
            {KXCallLogParticipantSourceType::UserAddress, QStringLiteral("Dave Diaz"), QStringLiteral("5002")}};
        // The test plays the service's part. The last argument is the load's error code: 0 stands
        // for success, and the placeholder test passes 2 for a failure.
        manager->callLogServiceDidLoad(nullptr, {meeting, carol(11, 10), carol(12, 20), dave}, 0);
    }

    std::shared_ptr<VQX3CallLogsManager> manager;
};

QString grab(QWidget& widget, const QString& name) {
    const QString path = QDir::temp().filePath(name);
    widget.grab().save(path);
    return path;
}

} // namespace

// The clock starts at 23:30 with a call from 22:00 of the same day, so the row shows a bare time
// first, then "Yesterday" after midnight, and a date once the call is three days old.
TEST_F(CallHistoryViewsTest, TheTimesFollowTheDayAtMidnightAndOnWaking) {
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(23, 30), Qt::LocalTime));
    Clock::setCurrent(clock);
    auto screens = std::make_shared<ScreenStateSource>();
    ScreenStateSource::setCurrent(screens);
    manager->callLogServiceDidLoad(
        nullptr, {entry(1, 1, QStringLiteral("5001"), QDateTime(QDate(2026, 3, 10), QTime(22, 0), Qt::LocalTime))}, 0);
    {
        // The inner block ends the list's life before the last count of timers, which has to be 0:
        // a destroyed list leaves no timer on the clock.
        VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
        ASSERT_EQ(list.rows().size(), 1);
        QLabel* time = list.rows().first()->timeLabel();
        const QString evening = time->text();
        EXPECT_FALSE(evening.contains(u','));
        EXPECT_EQ(VQX3CallLogsListView::nextDayChangeAfter(clock->now()),
                  QDateTime(QDate(2026, 3, 11), QTime(0, 0), Qt::LocalTime));

        // 29 minutes lead to 23:59, one short of the change. The wait below cannot succeed, on
        // purpose: it runs the event loop for a while, so that a change made too early would be
        // seen.
        clock->advance(29 * 60);
        TestSupport::runUntil([] { return false; }, 50);
        EXPECT_EQ(time->text(), evening) << "not yet midnight";
        // Two more minutes pass midnight to 00:01. The label may change in a later turn of the
        // event loop, hence the wait.
        clock->advance(120);
        ASSERT_TRUE(TestSupport::runUntil([&] { return time->text().startsWith(QStringLiteral("Yesterday")); }));

        // Asleep over two nights: no timer ran; the wake finds the new day.
        clock->setNow(QDateTime(QDate(2026, 3, 13), QTime(8, 0), Qt::LocalTime));
        // The wake event is the list's cue here; by now the call is three days old and shows a
        // date.
        screens->deliver(ScreenStateEvent::ScreensWoke);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !time->text().startsWith(QStringLiteral("Yesterday")); }));
        EXPECT_TRUE(time->text().contains(u','));
        EXPECT_EQ(clock->pendingCount(), 2) << "one timer to the next midnight, one for the rows' call gates";
    }
    EXPECT_EQ(clock->pendingCount(), 0);
    ScreenStateSource::setCurrent(nullptr);
    Clock::setCurrent(nullptr);
}

// The placeholder tells three states of an empty list apart: nothing loaded yet, a load without
// entries, and a failed load.
TEST_F(CallHistoryViewsTest, AnEmptyListShowsItsStateAsPlaceholder) {
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    ASSERT_NE(list.placeholderView(), nullptr);
    EXPECT_EQ(list.placeholderView()->text(), QStringLiteral("Loading History..."));
    manager->callLogServiceDidLoad(nullptr, {}, 0);
    EXPECT_EQ(list.placeholderView()->text(), QStringLiteral("Your recent calls will appear here"));
    manager->callLogServiceDidLoad(nullptr, {}, 2);
    // The failed load is followed by an explicit reload, unlike the empty one above, whose text is
    // expected straight after the callback.
    list.reloadData();
    EXPECT_EQ(list.placeholderView()->text(), QStringLiteral("History is not available"));
    EXPECT_TRUE(list.rows().isEmpty());
}

TEST_F(CallHistoryViewsTest, CallBackRejoinAndDetailsAreClickedInTheList) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    QList<Dialled> dialled;
    QList<VQX3VerdakDialRequest> joined;
    VQX3CallLogItemPtr details;
    list.setCallStarter([&](const QString& number, bool video, bool rules) { dialled.append({number, video, rules}); });
    list.setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });
    list.setDetailsHandler([&](const VQX3CallLogItemPtr& item) { details = item; });
    list.resize(640, 240);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_FALSE(list.placeholderView() && list.placeholderView()->isVisible());
    const auto* meetingRow = list.rows().at(0);
    const auto* carolRow = list.rows().at(1);
    const auto* daveRow = list.rows().at(2);
    EXPECT_EQ(meetingRow->nameLabelView()->text(), QStringLiteral("Design Review"));
    EXPECT_EQ(carolRow->nameLabelView()->text(), QStringLiteral("Carol Chen (2)"));
    EXPECT_EQ(carolRow->durationLabel()->text(), QStringLiteral("Missed"));
    EXPECT_EQ(carolRow->redailButton()->objectName(), VQX3AutomationCallLogsMissedRedialButtonIdentifier);
    EXPECT_EQ(carolRow->redailButton()->accessibleName(), QStringLiteral("Missed call")) << "its picture in words";
    EXPECT_EQ(carolRow->moreInfoButton()->accessibleName(), QStringLiteral("More options..."));
    EXPECT_EQ(daveRow->durationLabel()->text(), QStringLiteral("02:05"));
    EXPECT_EQ(daveRow->bridgedLineOwnerLabel()->text(), QStringLiteral("4200"));

    // The pointer over a row opens its actions.
    for (auto* row : list.rows()) {
        row->setHovered(true);
    }
    auto* carolAudio = carolRow->findChild<VQX3HoverButton*>(VQX3AutomationCallLogsListAudioButtonIdentifier);
    ASSERT_NE(carolAudio, nullptr);
    EXPECT_FALSE(carolAudio->accessibleName().isEmpty());
    QTest::mouseClick(carolAudio, Qt::LeftButton);
    QTest::mouseClick(daveRow->videoButton(), Qt::LeftButton);
    ASSERT_EQ(dialled.size(), 2);
    EXPECT_EQ(dialled[0].number, QStringLiteral("5001"));
    EXPECT_FALSE(dialled[0].video);
    // Carol's number came in with a call, so it goes through the dialling rules on the way out;
    // Dave's was dialled by the user and is used unchanged.
    EXPECT_TRUE(dialled[0].dialingRules);
    EXPECT_EQ(dialled[1].number, QStringLiteral("5002"));
    EXPECT_TRUE(dialled[1].video);
    EXPECT_FALSE(dialled[1].dialingRules) << "an outgoing call's number is dialled as it was";

    QTest::mouseClick(meetingRow->audioButton(), Qt::LeftButton);
    ASSERT_EQ(joined.size(), 1) << "a past portal meeting is rejoined, not dialled";
    EXPECT_EQ(joined[0].conferenceID, QStringLiteral("778899"));
    EXPECT_FALSE(joined[0].presentationOnlyMode);
    EXPECT_EQ(dialled.size(), 2);

    // The more button opens the full contact menu; a double click opens the details.
    QList<int> menus;
    // The presenter is replaced, so no menu opens and the click returns at once. Type 3 is the
    // full contact menu; a right click on the audio or video button asks for 0 or 1, as the row
    // actions tests show.
    list.setContactMenuPresenter([&](const auto&, const VQX3CallLogItemPtr& item, int menuType, QWidget*) {
        EXPECT_EQ(item->mergedCount(), 2);
        menus.append(menuType);
    });
    QTest::mouseClick(carolRow->moreInfoButton(), Qt::LeftButton);
    EXPECT_EQ(menus, QList<int>{3});
    QTest::mouseDClick(const_cast<VQX3CallLogRowView*>(carolRow), Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->mergedCount(), 2);
    EXPECT_FALSE(carolRow->isHovered()) << "the double click leaves the row unhovered";
    const QString png = grab(list, QStringLiteral("lorimel-history-list.png"));
    EXPECT_FALSE(QImage(png).isNull());
}

TEST_F(CallHistoryViewsTest, EveryRowFitsTheMainWindowAtItsDefaultWidth) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    list.resize(364, 240); // the history's width in the main window at its default width
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.rows().size(), 3);
    TestSupport::processEvents();
    for (auto* row : list.rows()) {
        const std::string who = row->nameLabelView()->text().toStdString();
        EXPECT_LE(row->width(), list.scrollView()->viewport()->width()) << who << ": no wider than the list";
        // Every control and text is inside the row and clear of the others.
        QList<QWidget*> shown;
        // Direct children alone: the children of a container lie within it and would count as
        // overlapping it in the check below.
        for (auto* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->geometry().isEmpty()) {
                EXPECT_TRUE(row->rect().contains(child->geometry()))
                    << who << ": " << child->objectName().toStdString();
                shown.append(child);
            }
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << who << ": " << shown[i]->objectName().toStdString() << " and "
                    << shown[j]->objectName().toStdString();
            }
        }
        // The action strip opens over the row: the duration gives way to it.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        row->setHovered(false);
        EXPECT_FALSE(row->actionStrip()->isVisible()) << who << ": closed while the pointer is elsewhere";
        row->setHovered(true);
        // isHidden() asks whether the button itself was hidden, whatever the state of its parents,
        // so the expected width allows for it just when the row offers it.
        EXPECT_EQ(row->actionStrip()->width(), VQX3CallLogRowView::stripWidthFor(true, !row->imButton()->isHidden()));
        for (auto* button : {row->audioButton(), row->moreInfoButton()}) {
            EXPECT_TRUE(button->isVisible()) << who << ": " << button->accessibleName().toStdString();
        }
        EXPECT_FALSE(row->durationLabel()->isVisible()) << who;
        row->setHovered(false);
        auto* name = qobject_cast<VQX3ElidedLabel*>(row->nameLabelView());
        ASSERT_TRUE(name);
        // The label cuts its text to its width; equal texts mean that nothing was cut.
        EXPECT_EQ(name->shownText(), name->text()) << who << ": a short name is shown whole";
    }
}

TEST_F(CallHistoryViewsTest, AScreenReaderReadsTheRowsAsListItemsAndTheKeyboardMovesAndOpensThem) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    QList<VQX3CallLogItemPtr> opened;
    list.setDetailsHandler([&](const VQX3CallLogItemPtr& item) { opened.append(item); });
    list.resize(640, 240);
    list.show();
    // Active and not just exposed: the keyboard focus goes to widgets of the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    ASSERT_EQ(list.rows().size(), 3);

    // The list and its items, read as they are seen: who, the kind of call, when, and
    // the number of calls or the duration; the buttons are children of their item.
    QAccessibleInterface* history = QAccessible::queryAccessibleInterface(list.scrollView());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->role(), QAccessible::List);
    EXPECT_EQ(history->text(QAccessible::Name), QStringLiteral("Call history"));
    ASSERT_EQ(history->childCount(), 3);
    // %1 stands for the time, which is taken from the row's own label because the entries are
    // dated from the real clock. Carol's group reads its number of calls, the other two their
    // duration: 1800 s as 30:00 and 125 s as 02:05.
    const struct {
        int row;
        QString reads;
    } rows[] = {
        {0, QStringLiteral("Design Review, Outgoing call, %1, 30:00")},
        {1, QStringLiteral("Carol Chen, Missed call, %1, 2 calls")},
        {2, QStringLiteral("Dave Diaz, Outgoing call, %1, 4200, 02:05")},
    };
    for (const auto& expected : rows) {
        QAccessibleInterface* item = history->child(expected.row);
        ASSERT_TRUE(item);
        auto* view = list.rows().at(expected.row);
        // A row's buttons are shown (and read) while its actions are open.
        view->setHovered(true);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), expected.reads.arg(view->timeLabel()->text()));
        EXPECT_EQ(item->parent(), history) << "row " << expected.row;
        EXPECT_EQ(history->indexOfChild(item), expected.row);
        QStringList buttons;
        for (int i = 0; i < item->childCount(); ++i) {
            auto* child = item->child(i);
            if (child->role() == QAccessible::Button && !child->state().invisible) {
                EXPECT_FALSE(child->text(QAccessible::Name).isEmpty());
                buttons.append(child->text(QAccessible::Name));
            }
        }
        for (const QString& name : {QStringLiteral("Call back"), QStringLiteral("More options...")}) {
            EXPECT_TRUE(buttons.contains(name)) << "row " << expected.row << ": " << name.toStdString();
        }
        view->setHovered(false);
    }

    // One tab stop: the current row and its buttons; the arrows move between the rows.
    for (auto* row : list.rows()) {
        // The list keeps one row in the tab order, the first to begin with. Tab and Shift+Tab thus
        // pass the list in a few steps however long it is, and the policy moves with the current
        // row, as the checks after the Down key show.
        EXPECT_EQ(row->focusPolicy() & Qt::TabFocus, row == list.rows().first() ? Qt::TabFocus : 0);
        EXPECT_EQ(row->moreInfoButton()->focusPolicy() & Qt::TabFocus, row == list.rows().first() ? Qt::TabFocus : 0);
    }
    list.rows().first()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestSupport::runUntil([&] { return list.rows().first()->hasFocus(); }));
    EXPECT_TRUE(history->child(0)->state().focused);
    QTest::keyClick(list.rows().first(), Qt::Key_Down);
    EXPECT_TRUE(list.rows().at(1)->hasFocus());
    EXPECT_EQ(list.keyboardCurrentRow(), 1u);
    EXPECT_EQ(list.rows().at(1)->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(list.rows().first()->focusPolicy() & Qt::TabFocus, 0);
    QTest::keyClick(list.rows().at(1), Qt::Key_End);
    EXPECT_TRUE(list.rows().at(2)->hasFocus());
    QTest::keyClick(list.rows().at(2), Qt::Key_Down);
    EXPECT_TRUE(list.rows().at(2)->hasFocus()) << "the last row stays";

    // Return and Space open the row's details as a double click does, and so does a
    // screen reader's press; a reload keeps the current row.
    QTest::keyClick(list.rows().at(2), Qt::Key_Return);
    QTest::keyClick(list.rows().at(2), Qt::Key_Space);
    // The press is made through the accessibility interface on row 1 while row 2 has the focus, so
    // it also shows that a press moves the current row.
    auto* actions = history->child(1)->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], manager->callLogItemForRow(2));
    EXPECT_EQ(opened[1], manager->callLogItemForRow(2));
    EXPECT_EQ(opened[2], manager->callLogItemForRow(1));
    EXPECT_TRUE(list.rows().at(1)->hasFocus()) << "the pressed row takes the focus";
    list.reloadData();
    EXPECT_EQ(list.keyboardCurrentRow(), 1u);
}

TEST_F(CallHistoryViewsTest, ShiftTabFromAfterTheListReachesTheCurrentRowsButtons) {
    loadHistory();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* list = new VQX3CallLogsListView(manager, TestSupport::defaultContainerHistorySession(), &window);
    column->addWidget(list);
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    column->addWidget(after);
    window.resize(640, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_FALSE(list->rows().isEmpty());
    auto* row = list->rows().first();
    // The focus starts behind the list, so the Shift+Tab has to enter it from its end: at the
    // current row's last button, not at the last row.
    after->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestSupport::runUntil([&] { return after->hasFocus(); }));
    // Back into the list: the current row's last button, which opens its actions.
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), row->moreInfoButton());
    EXPECT_EQ(row->actionStrip()->width(), VQX3CallLogRowView::stripWidthFor(true, !row->imButton()->isHidden()));
    EXPECT_TRUE(row->moreInfoButton()->isVisible());
    // On backwards through the actions to the row itself, and out of the list.
    int guard = 0;
    while (QApplication::focusWidget() != row && ++guard < 10) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    }
    EXPECT_EQ(QApplication::focusWidget(), row) << "Shift+Tab reaches the row after its buttons";
}

TEST_F(CallHistoryViewsTest, TheDetailsShowEachCallAndFollowARebuild) {
    loadHistory();
    const auto gates = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    VQX3CallDetailsView carol(manager, manager->callLogItemForRow(1), gates->sharedAudioFeatureManager(),
                              gates->sharedVideoFeatureManager());
    QList<std::pair<VQX3CallLogItemPtr, bool>> calls;
    carol.setCallHandler([&](const VQX3CallLogItemPtr& item, bool video) { calls.append({item, video}); });
    carol.resize(420, 260);
    carol.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&carol));
    EXPECT_EQ(carol.nameLabel()->text(), QStringLiteral("Carol Chen (2)"));
    EXPECT_EQ(carol.callLines().size(), 2);
    EXPECT_TRUE(carol.callLines().first()->text().endsWith(QStringLiteral("Missed")));
    EXPECT_FALSE(carol.rejoinButton()->isVisible());
    QTest::mouseClick(carol.audioButton(), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].first->remoteNumber(), QStringLiteral("5001"));
    grab(carol, QStringLiteral("lorimel-history-details.png"));

    // A rebuild makes new groups; the details find theirs again.
    manager->callLogServiceDidAddCallLogs(
        nullptr, {entry(13, 1, QStringLiteral("5001"), carol.callLogItem()->startDate().addSecs(60))});
    EXPECT_EQ(carol.callLines().size(), 3);

    VQX3CallDetailsView meeting(manager, manager->callLogItemForRow(0), gates->sharedAudioFeatureManager(),
                                gates->sharedVideoFeatureManager());
    meeting.setCallHandler([&](const VQX3CallLogItemPtr& item, bool video) { calls.append({item, video}); });
    meeting.resize(420, 200);
    meeting.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meeting));
    // A meeting offers rejoin in place of the audio button; Carol's details above show it the
    // other way round.
    EXPECT_TRUE(meeting.rejoinButton()->isVisible());
    EXPECT_FALSE(meeting.audioButton()->isVisible());
    QTest::mouseClick(meeting.rejoinButton(), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].first->conferenceId(), QStringLiteral("778899"));
    grab(meeting, QStringLiteral("lorimel-history-meeting-details.png"));
}

TEST_F(CallHistoryViewsTest, ANumberPickedInAContactMenuIsTheNumberDialled) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    QList<Dialled> dialled;
    QList<VQX3VerdakDialRequest> joined;
    list.setCallStarter([&](const QString& number, bool video, bool rules) { dialled.append({number, video, rules}); });
    list.setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });

    // A portal entry known only by its room name is not a meeting to rejoin.
    auto roomOnly = std::make_shared<KXCallLogItem>(*entry(30, 4, QStringLiteral("room@portal"), QDateTime()));
    roomOnly->virtualRoomName = QStringLiteral("Lobby");
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("+1 555 0100"),
                                              std::make_shared<VQX3CallLogItem>(roomOnly), true);
    // Row 1 is Carol with 5001, yet 5009 is expected: the picked number wins over the entry's.
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("5009"), manager->callLogItemForRow(1), false);
    ASSERT_EQ(dialled.size(), 2);
    EXPECT_EQ(dialled[0].number, QStringLiteral("+1 555 0100"));
    EXPECT_TRUE(dialled[0].video);
    EXPECT_EQ(dialled[1].number, QStringLiteral("5009"));
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("5009"), manager->callLogItemForRow(0), false);
    EXPECT_EQ(joined.size(), 1) << "a meeting with a conference id is rejoined whatever number is picked";
}

// The rows are asked for as 2, 1, and the contacts come in list order, Carol first. The list
// returned is filled later, once the contacts have been looked up, so the test holds on to it and
// waits for two.
TEST_F(CallHistoryViewsTest, DraggedEntriesBecomeContactsOfTheGroupsTakenAtTheStart) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    const auto carol = manager->callLogItemForRow(1);
    const auto dragged = list.callLogContactsForDraggedRows({2, 1});
    // A reload while the drag runs does not change what is dragged.
    manager->callLogServiceDidRemoveCallLogs(nullptr, carol->memberCallLogItems());
    ASSERT_TRUE(TestSupport::runUntil([&] { return dragged->size() == 2; }));
    auto first = std::static_pointer_cast<VQX3CallLogContact>(dragged->at(0));
    EXPECT_EQ(first->callLogItem(), carol);
    ASSERT_EQ(first->callEndpoints().size(), 1);
    EXPECT_EQ(first->callEndpoints().first().address(), QStringLiteral("5001"));
    EXPECT_EQ(first->callEndpoints().first().typeName(), QStringLiteral("Phone"));
    EXPECT_TRUE(first->mailEndpoints().isEmpty());
    EXPECT_EQ(first->contactDisplayForCase(0, 0), QStringLiteral("Carol Chen (2)"));
    EXPECT_EQ(std::static_pointer_cast<VQX3CallLogContact>(dragged->at(1))->callLogItem()->remoteNumber(),
              QStringLiteral("5002"));
}

namespace {

// The same views with a contact service behind them: the contacts manager is reached both through
// the default container and through the provider given to the history manager.
class CallHistoryRowActionsTest : public CallHistoryViewsTest {
protected:
    // The base SetUp comes first for the static providers; the manager it makes is given no
    // contacts provider and is replaced at the end. The contact service is ready before that,
    // which the wait for the add capability shows.
    void SetUp() override {
        CallHistoryViewsTest::SetUp();
        service = KXContactService::create(QStringLiteral("alice@demo.lorimel.test"),
                                           TestSupport::homeDirectory() + QStringLiteral("/history-ab.sqlite"));
        contacts = std::make_shared<VQX3ContactsManager>();
        contacts->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return KXCapability::isAllowed(service->addContactCapability()); }));
        VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(
                                                   QStringLiteral("contactsManager"), contacts)})
            ->makeDefault();
        // The history's rows find their contacts in the user's list.
        manager = std::make_shared<VQX3CallLogsManager>(
            TestSupport::defaultContainerCallsSession(), VQX3AlertHandler::sharedInstance(),
            [this]() -> std::shared_ptr<VQX3ContactsManager> { return contacts; });
    }
    void TearDown() override {
        VQX3Container::resetDefaultContainer();
        CallHistoryViewsTest::TearDown();
    }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> contacts;
};

// One call to the contact menu presenter. -1 means no menu yet; row points at a widget of the list
// and is not owned.
struct MenuRequest {
    int menuType = -1;
    VQX3CallLogItemPtr item;
    QWidget* row = nullptr;
};

} // namespace

TEST_F(CallHistoryRowActionsTest, TheAddButtonAddsACallersNumberOnlyWhereItCanBeAdded) {
    loadHistory();
    // Two days back puts both entries below the loaded history, so Carol stays at row 1. Their
    // kind is 3, an answered call, and each has a number of its own, so five rows result.
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-2);
    auto privateCaller = std::make_shared<KXCallLogItem>(*entry(40, 3, QStringLiteral("5077"), earlier));
    privateCaller->isCallerPrivate = true;
    auto named = std::make_shared<KXCallLogItem>(*entry(41, 3, QStringLiteral("front-desk"), earlier.addSecs(-600)));
    manager->callLogServiceDidAddCallLogs(nullptr, {privateCaller, named});
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    QList<std::shared_ptr<KXEditableContact>> added;
    list.setNewContactHandler([&](const std::shared_ptr<KXEditableContact>& contact) { added.append(contact); });
    list.resize(720, 260);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.rows().size(), 5);
    TestSupport::runUntil([] { return false; }, 300); // the rows' contact lookups answer

    struct Case {
        QString name;
        bool visible;
        bool enabled;
    };
    const QList<Case> cases = {
        {QStringLiteral("Design Review"), false, false}, // a past portal meeting
        {QStringLiteral("Carol Chen (2)"), true, true},
        {QStringLiteral("Dave Diaz"), true, true},
        {QStringLiteral("5077"), true, false},       // the caller hid their id
        {QStringLiteral("front-desk"), false, false} // not a number that can be dialled
    };
    for (const auto& c : cases) {
        const auto rows = list.rows();
        const auto it =
            std::find_if(rows.begin(), rows.end(), [&](auto* row) { return row->nameLabelView()->text() == c.name; });
        ASSERT_NE(it, rows.end()) << c.name.toStdString();
        (*it)->setHovered(true); // the strip of actions is open
        auto* button = (*it)->addFavoriteButton();
        EXPECT_EQ(button->objectName(), VQX3AutomationCallLogsListAddFavoriteButtonIdentifier);
        EXPECT_FALSE(button->accessibleName().isEmpty());
        // isVisibleTo() asks about the button and its parents up to the list, so the answer does
        // not depend on whether the window itself is on screen.
        EXPECT_EQ(button->isVisibleTo(&list), c.visible) << c.name.toStdString();
        // A button that is not shown has no enabled state worth checking; the two cases with
        // false, false stop here.
        if (c.visible) {
            EXPECT_EQ(button->isEnabled(), c.enabled) << c.name.toStdString();
        }
    }

    const auto* carolRow = list.rows().at(1);
    ASSERT_FALSE(carolRow->isMatchedWithContact());
    QTest::mouseClick(carolRow->addFavoriteButton(), Qt::LeftButton);
    EXPECT_EQ(carolRow->addFavoriteButton()->toolTip(), QStringLiteral("Add to contacts"));
    ASSERT_EQ(added.size(), 1);
    ASSERT_TRUE(added[0]);
    // The contact handed over is a draft: it has no id yet and carries the row's number as its
    // single, default work number.
    EXPECT_TRUE(added[0]->contactId().isEmpty()) << "a new contact";
    ASSERT_EQ(added[0]->phoneNumbers().size(), 1);
    EXPECT_EQ(added[0]->phoneNumbers()[0].phoneNumber, QStringLiteral("5001"));
    EXPECT_TRUE(added[0]->phoneNumbers()[0].isDefaultPhoneNumber);
    EXPECT_EQ(added[0]->phoneNumbers()[0].type, KXContactPhoneNumberType::Work);
    grab(list, QStringLiteral("lorimel-history-list-add.png"));
}

TEST_F(CallHistoryRowActionsTest, RightClicksOpenTheContactMenusAndHoldTheListStill) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    QList<MenuRequest> menus;
    QList<Dialled> dialled;
    list.setCallStarter([&](const QString& number, bool video, bool rules) { dialled.append({number, video, rules}); });
    list.setContactMenuPresenter(
        [&](const std::shared_ptr<VQX3Contact>&, const VQX3CallLogItemPtr& item, int type, QWidget* row) {
            menus.append({type, item, row});
        });
    list.resize(640, 240);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.rows().size(), 3);
    auto* carolRow = list.rows().at(1);
    auto* daveRow = list.rows().at(2);
    carolRow->setHovered(true);
    daveRow->setHovered(true);

    // The middle of the row asks for the full menu, 3; the audio and video buttons ask for menus
    // of their own, 0 and 1, although they lie inside the row.
    QTest::mouseClick(carolRow, Qt::RightButton, {}, QPoint(carolRow->width() / 2, 5));
    QTest::mouseClick(carolRow->audioButton(), Qt::RightButton);
    QTest::mouseClick(daveRow->videoButton(), Qt::RightButton);
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0].menuType, 3);
    EXPECT_EQ(menus[0].row, carolRow);
    EXPECT_EQ(menus[0].item, manager->callLogItemForRow(1));
    EXPECT_EQ(menus[1].menuType, 0);
    EXPECT_EQ(menus[2].menuType, 1);
    EXPECT_EQ(menus[2].item->remoteNumber(), QStringLiteral("5002"));
    EXPECT_FALSE(list.scrollView()->scrollingEnabled()) << "the list stands still under an open menu";
    // The presenter above opens nothing, so the test posts the closing notice itself; it is what
    // lets the list scroll again.
    NotificationCenter::defaultCenter().post(VQX3ContactContextMenuController::DidCloseNotification);
    EXPECT_TRUE(list.scrollView()->scrollingEnabled());

    // The number picked in the menu is the one dialled.
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("+1 555 0102"), menus[2].item, true);
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_EQ(dialled[0].number, QStringLiteral("+1 555 0102"));
    EXPECT_TRUE(dialled[0].video);
}

namespace {

// The labels of the call-origination reports waiting to be sent.
QStringList queuedOriginations() {
    QFile file(KXUAnalyticsTracker::sharedInstance().queueFilePath());
    QStringList labels;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const auto hit = QJsonDocument::fromJson(line).toVariant().toMap();
            if (hit.value("action").toString() == QStringLiteral("originateCall")) {
                labels << hit.value("label").toString();
            }
        }
    }
    return labels;
}

} // namespace

TEST_F(CallHistoryViewsTest, CallsBackAndRejoinsAreReportedAsStartedFromTheRecentsList) {
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    // The queue may already hold earlier reports, so just those after this count are compared.
    const qsizetype before = queuedOriginations().size();
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    list.setCallStarter([](const QString&, bool, bool) {});
    list.setMeetingJoiner([](const VQX3VerdakDialRequest&) {});
    // Four requests, two reports: the call back to Carol and the rejoined meeting count, the
    // number picked in a menu and the null item do not. The null item also has to be accepted
    // without a crash.
    list.audioCallForCallLogWithIndex(1);
    list.videoCallForCallLogWithIndex(0); // the past portal meeting, rejoined
    // A number picked in a contact menu is dialled without a report.
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("5009"), manager->callLogItemForRow(1), false);
    list.callWithCallLogItem(nullptr, false);
    EXPECT_EQ(queuedOriginations().mid(before), QStringList({"recentsList", "recentsList"}));
    VQX3Analytics::stop();
}

TEST_F(CallHistoryRowActionsTest, DraggedRowsCarryTheirImagesAndReachTheContactsManager) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    std::unique_ptr<QMimeData> data(list.mimeDataForDraggedRows({2, 0, 1}));
    EXPECT_EQ(contacts->draggingState(), VQX3ContactsDraggingState::CallHistory) << "a drag out of the history";
    ASSERT_TRUE(TestSupport::runUntil([&] { return contacts->draggedContacts().size() == 3; }));
    ASSERT_TRUE(data->hasFormat(VQX3DraggedContactsPasteboardType));
    const QImage drop = QImage::fromData(data->data(VQX3StagingAreaDropImagePasteboardType));
    EXPECT_EQ(drop.size(), QSize(55, 55));
    const QImage dragImage = QImage::fromData(data->data(VQX3DraggedContactsPasteboardType));
    EXPECT_FALSE(dragImage.isNull());
    dragImage.save(QDir::temp().filePath(QStringLiteral("lorimel-history-drag.png")));
    // The count decides the title: above one it is the number of contacts, as in "3 contacts", and
    // for a single one the contact's own name.
    EXPECT_EQ(VQX3CallLogsListView::dragTitleForContact(contacts->draggedContacts().first(), 3, contacts.get()),
              QStringLiteral("3 contacts"));
    const auto first = std::static_pointer_cast<VQX3CallLogContact>(contacts->draggedContacts().first());
    EXPECT_EQ(VQX3CallLogsListView::dragTitleForContact(first, 1, contacts.get()), first->contactDisplayForCase(0, 0));
}

// A row dragged out of the history. Qt draws a drag's picture only as the drag starts, so
// the drag starts once the row's contact is resolved and its badge drawn, while the
// button is still held; released before, nothing is dragged. The badge stands for the
// pointer, hidden wherever the contacts would be taken, while a place that refuses them
// shows the platform's not-allowed pointer. The headless platform ends the drag at once.
TEST_F(CallHistoryRowActionsTest, ADraggedRowStartsWithItsBadgeAndHidesThePointerOnlyWhereItWouldBeTaken) {
    loadHistory();
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    list.resize(640, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The press goes to the window and not to a widget, so Qt treats it as one from the window
    // system and counts the button as held, which the drag needs to start.
    QWindow* window = list.windowHandle();
    const QPoint at(320, 19);
    DragKeeper ended;
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // The drag is asked for directly by row number; the press just has to hold the button down,
    // wherever it lands.
    list.startDragForRow(2);
    EXPECT_FALSE(list.findChild<QDrag*>()) << "not before the badge is drawn";
    ASSERT_TRUE(TestSupport::runUntil([&] { return !ended.drags().isEmpty(); }));
    const QDrag* drag = ended.drags().first();
    EXPECT_FALSE(drag->pixmap().isNull()) << "with the row's badge";
    for (const Qt::DropAction taken : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        const QImage pointer = drag->dragCursor(taken).toImage();
        // One transparent pixel is how the pointer is hidden; the null pixmap for the refused
        // action leaves the platform's own in place.
        EXPECT_TRUE(pointer.size() == QSize(1, 1) && pointer.pixelColor(0, 0).alpha() == 0)
            << "hidden where taken: " << int(taken);
    }
    EXPECT_TRUE(drag->dragCursor(Qt::IgnoreAction).isNull()) << "the platform's not-allowed pointer where refused";
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    TestSupport::processEvents();

    // Released before the badge came: no drag.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    list.startDragForRow(1);
    EXPECT_TRUE(contacts->draggedContacts().isEmpty()) << "not resolved yet";
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    // Releasing cancels the drag, not the lookup: the contact still reaches the contacts manager,
    // while the count of drags stays at one.
    ASSERT_TRUE(TestSupport::runUntil([&] { return contacts->draggedContacts().size() == 1; }));
    TestSupport::processEvents(); // the badge has come; the drag does not start
    EXPECT_EQ(ended.drags().size(), 1);
}

namespace {

// Stands in for the list as a row's delegate. It records the rows asked to be dragged and does
// nothing for the other requests, with shared control and other phones reported as absent.
class DragRecorder : public VQX3CallLogViewDelegate {
public:
    QList<quint64> drags;
    void showCallLogDetails(quint64) override {}
    void audioCallForCallLogWithIndex(quint64) override {}
    void videoCallForCallLogWithIndex(quint64) override {}
    bool isSharedControlEnabled() const override { return false; }
    bool isSharedControlConnectedToEndpoint() const override { return false; }
    bool isOtherPhoneActivated() const override { return false; }
    void startDragForRow(quint64 row) override { drags.append(row); }
};

} // namespace

TEST_F(CallHistoryViewsTest, PressingAndMovingOnARowDragsItOut) {
    loadHistory();
    DragRecorder recorder;
    // A row on its own, told that it is number 2. That number, and not a position on screen, is
    // what the delegate has to get back.
    VQX3CallLogRowView row(TestSupport::defaultContainerHistorySession());
    row.configureForHistoryWithCallLogItem(manager->callLogItemForRow(2), 2, &recorder);
    row.resize(640, 38);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const QPoint start(row.width() / 2, 19);
    QTest::mousePress(&row, Qt::LeftButton, {}, start);
    // The moves are built by hand, with the left button among the buttons held during the move.
    // One pixel is below Qt's start distance; the second move goes four pixels beyond it, so with
    // a distance of 10 it is 14 px from the press.
    QMouseEvent small(QEvent::MouseMove, QPointF(start + QPoint(1, 0)), row.mapToGlobal(QPointF(start)), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(&row, &small);
    EXPECT_TRUE(recorder.drags.isEmpty()) << "a tremor is no drag";
    const QPoint far = start + QPoint(QApplication::startDragDistance() + 4, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(far), row.mapToGlobal(QPointF(far)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&row, &move);
    EXPECT_EQ(recorder.drags, QList<quint64>({2}));
    QTest::mouseRelease(&row, Qt::LeftButton, {}, far);
}

// Checks the range arithmetic without a widget. A range is the first row and one past the last, so
// {0, 3} is three rows and {0, 0} none. The expected values are written with the list's own margin
// and minimum, so they follow a change of either.
TEST(CallHistoryShownRows, TheRowsOnScreenWithAMarginAndNeverFewerThanTheMinimum) {
    constexpr quint64 margin = VQX3CallLogsListView::ShownRowsMargin;
    constexpr quint64 minimum = VQX3CallLogsListView::MinimumShownRows;
    const struct {
        const char* what;
        quint64 count;
        int offset;
        int viewport;
        std::pair<quint64, quint64> rows;
    } cases[] = {
        {"no history", 0, 0, 700, {0, 0}},
        {"a short history: every row", 3, 0, 700, {0, 3}},
        {"an unshown list: the minimum", 10000, 0, 0, {0, minimum}},
        {"a screen shorter than the minimum", 10000, 0, 76, {0, minimum}},
        // 40 rows in view, one more for a row cut at either edge, and the margins.
        {"at the top", 10000, 0, 38 * 40, {0, 41 + 2 * margin}},
        {"scrolled: the margin above", 10000, 38 * 1000 + 10, 38 * 40, {1000 - margin, 1000 + 41 + margin}},
        {"at the end: as many rows, ending with the last",
         10000,
         38 * 10000 - 38 * 40,
         38 * 40,
         {10000 - 41 - 2 * margin, 10000}},
        {"past the end", 100, 38 * 500, 38 * 40, {100 - 41 - 2 * margin, 100}},
    };
    // With rows 38 px high, an offset of 38 * 1000 + 10 falls in row 1000, so the rows run from
    // 1000 - margin up to 1000 + 41 + margin. At either end of the history the range is shifted,
    // not shortened: at the top the margin above is added below, and an offset past the last row
    // counts as the end.
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3CallLogsListView::shownRowsRange(c.count, 38, c.offset, c.viewport), c.rows) << c.what;
    }
}

TEST_F(CallHistoryViewsTest, ALongHistoryMakesRowsForTheScreenOnlyAndTheKeyboardReachesEveryRow) {
    QList<KXCallLogItemPtr> entries;
    const QDateTime last = QDateTime::currentDateTime().addSecs(-60);
    // Each entry has its own number and lies ten minutes before the previous one, so nothing is
    // grouped and row i shows number 7000 + i: the last, row 1999, is 8999.
    for (int i = 0; i < 2000; ++i) {
        entries.append(entry(i + 1, 2, QString::number(7000 + i), last.addSecs(-600 * i)));
    }
    manager->callLogServiceDidLoad(nullptr, entries, 0);
    ASSERT_EQ(manager->callLogsCount(), 2000u);
    VQX3CallLogsListView list(manager, TestSupport::defaultContainerHistorySession());
    QList<VQX3CallLogItemPtr> opened;
    list.setDetailsHandler([&](const VQX3CallLogItemPtr& item) { opened.append(item); });
    list.resize(364, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    const int rowHeight = VQX3CallLogRowView::fixedRowHeight();
    const auto shown = [&] {
        QStringList numbers;
        for (auto* row : list.rows()) {
            numbers.append(row->callLogItem()->remoteNumber());
        }
        return numbers;
    };
    // Rows for the screen and a few more, the whole history's height to scroll through.
    const qsizetype screenful = std::max<qsizetype>(VQX3CallLogsListView::MinimumShownRows,
                                                    list.scrollView()->viewport()->height() / rowHeight + 2 +
                                                        2 * VQX3CallLogsListView::ShownRowsMargin);
    EXPECT_LE(list.rows().size(), screenful);
    // The content keeps the height of 2000 rows, so the scroll bar covers the whole history though
    // few rows exist.
    EXPECT_EQ(list.scrollView()->widget()->height(), 2000 * rowHeight);
    EXPECT_EQ(shown().first(), QStringLiteral("7000"));
    QAccessibleInterface* history = QAccessible::queryAccessibleInterface(list.scrollView());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->childCount(), list.rows().size());

    // Scrolled to the middle, the rows there show their own entries where they are seen.
    QScrollBar* bar = list.scrollView()->verticalScrollBar();
    // The bar counts pixels, so 1000 row heights put row 1000 exactly at the top edge, where y has
    // to be 0.
    bar->setValue(1000 * rowHeight);
    auto* middle = list.viewForRow(1000);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->callLogItem(), manager->callLogItemForRow(1000));
    EXPECT_EQ(middle->mapTo(list.scrollView()->viewport(), QPoint(0, 0)).y(), 0);
    EXPECT_LE(list.rows().size(), screenful);
    for (auto* row : list.rows()) {
        // row() is the place in the history, not among the widgets; it has to agree with both the
        // entry shown and the position in the content.
        EXPECT_EQ(row->callLogItem(), manager->callLogItemForRow(row->row()));
        EXPECT_EQ(row->geometry().top(), int(row->row()) * rowHeight);
    }
    EXPECT_FALSE(list.viewForRow(0));

    // From the first row, End reaches the last entry, Home the first again, and the
    // arrows and pages go on past what was made.
    bar->setValue(0);
    ASSERT_TRUE(list.viewForRow(0));
    list.viewForRow(0)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestSupport::runUntil([&] { return list.viewForRow(0)->hasFocus(); }));
    // The row for the last entry does not exist when the key is pressed; the list has to scroll
    // and make it before it can pass the focus on.
    QTest::keyClick(list.viewForRow(0), Qt::Key_End);
    EXPECT_EQ(list.keyboardCurrentRow(), 1999u);
    ASSERT_TRUE(list.viewForRow(1999));
    EXPECT_TRUE(list.viewForRow(1999)->hasFocus());
    EXPECT_EQ(shown().last(), QStringLiteral("8999"));
    QTest::keyClick(list.viewForRow(1999), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), manager->callLogItemForRow(1999));
    QTest::keyClick(list.viewForRow(1999), Qt::Key_Home);
    ASSERT_TRUE(list.viewForRow(0));
    EXPECT_TRUE(list.viewForRow(0)->hasFocus());
    for (int i = 0; i < 40; ++i) {
        // The focus widget is asked for anew at each step, because the key before has moved the
        // focus to another row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    EXPECT_EQ(list.keyboardCurrentRow(), 40u);
    ASSERT_TRUE(list.viewForRow(40));
    EXPECT_TRUE(list.viewForRow(40)->hasFocus());
    QTest::keyClick(list.viewForRow(40), Qt::Key_PageDown);
    // From row 40 a page has to go further than the single row an arrow would, to 42 or beyond.
    EXPECT_GT(list.keyboardCurrentRow(), 41u);
    EXPECT_TRUE(list.viewForRow(list.keyboardCurrentRow())->hasFocus());

    // Scrolled away by the wheel, the focused row goes off screen: the list holds the
    // focus, and an arrow brings the row after the current one back with the focus.
    const quint64 current = list.keyboardCurrentRow();
    bar->setValue(bar->maximum());
    EXPECT_FALSE(list.viewForRow(current));
    EXPECT_TRUE(list.hasFocus());
    // Sent to the list itself, as the row that had the focus has no widget now. The current row
    // number outlives its widget.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.keyboardCurrentRow(), current + 1);
    ASSERT_TRUE(list.viewForRow(current + 1));
    EXPECT_TRUE(list.viewForRow(current + 1)->hasFocus());

    // A reload with fewer entries keeps the rows within the history.
    entries.resize(10);
    manager->callLogServiceDidLoad(nullptr, entries, 0);
    EXPECT_EQ(list.rows().size(), 10);
    EXPECT_EQ(list.scrollView()->widget()->height(), 10 * rowHeight);
    EXPECT_EQ(list.keyboardCurrentRow(), 9u);
    EXPECT_EQ(shown().first(), QStringLiteral("7000"));
}

TEST_F(CallHistoryViewsTest, AnOlderCallsDateAndTimeShowWholeInTheNarrowestRow) {
    // A call of days ago reads "15 Dec 2026, 21:30": in a row of the data area's smallest
    // width, with every button shown and while hovered, none of it is cut.
    const QDateTime older(QDate::currentDate().addDays(-9), QTime(21, 30));
    // 3725 s are 1 h 2 min 5 s, so the row has a duration with hours to show beside the date and
    // time.
    auto item = std::make_shared<KXCallLogItem>(*entry(30, 4, QStringLiteral("5003"), older, {}, 3725));
    manager->callLogServiceDidLoad(nullptr, {KXCallLogItemPtr(item)}, 0);
    ASSERT_EQ(manager->callLogsCount(), 1u);
    VQX3CallLogRowView row(TestSupport::defaultContainerHistorySession());
    row.configureForHistoryWithCallLogItem(manager->callLogItemForRow(0), 0, nullptr);
    row.resize(330, VQX3CallLogRowView::fixedRowHeight()); // the main window's data area at its narrowest
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    auto* time = row.findChild<VQX3ElidedLabel*>(VQX3AutomationCallLogRowViewTimeIdentifier);
    ASSERT_TRUE(time);
    ASSERT_FALSE(time->text().isEmpty());
    // Hovering opens the actions and can change the room left for the label, so both states are
    // measured after the events have run.
    for (bool hovered : {false, true}) {
        row.setHovered(hovered);
        TestSupport::processEvents();
        EXPECT_EQ(time->shownText().toStdString(), time->text().toStdString())
            << (hovered ? "hovered" : "at rest") << ", " << time->width() << " px";
    }
}
