/*
 * Drives the recent-calls section's data provider by hand: a call log manager is fed through its
 * callLogService callbacks, and the tests look at the row counts, heights and widgets that come
 * out. Calls started from the rows end in recording lambdas instead of a real call. The longest
 * test keeps one set of row widgets through a series of changes and compares it after each with a
 * second set built from nothing. Call gates and the application palette are shared by the whole
 * process, so the tests that set them clear or restore them at the end.
 */
#include "CallLogEntries.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/Core/VQX3NexboardSettingsNotifications.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3NexboardCallLogsSectionDataProvider.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace CallLogEntries;

// Counts the section's update calls, so a test can tell one announcement of a load from none or
// several.
class SectionUpdates : public VQX3NexboardSectionDelegate {
public:
    void sectionDataDidUpdate() override { ++updates; }
    int updates = 0;
};

// One call handed to the section's call starter, kept with its arguments so that the order and the
// options of the calls can be checked afterwards.
struct Started {
    QString number;
    bool dialingRules = false;
    VQX3VideoType videoType = VQX3VideoType::NoVideo;
};

// Rows one under the other, as the dashboard lays them.
QVBoxLayout* rowColumn(QWidget& board) {
    // Passing board to the constructor installs the layout on it and lets board own it. Margins
    // and spacing are cleared because the style's defaults would shift the rows and take from
    // their width.
    auto* column = new QVBoxLayout(&board);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// What a row says to a screen reader and what of it shows, widget by widget.
QStringList readingOf(QWidget* row) {
    QStringList reading;
    // The row comes first, then findChildren adds its descendants at every depth, so a widget too
    // many or missing makes two readings differ. Visibility is asked relative to the row, which
    // leaves out whether its window is showing.
    QList<QWidget*> widgets{row};
    widgets += row->findChildren<QWidget*>();
    for (QWidget* widget : std::as_const(widgets)) {
        const auto* label = qobject_cast<QLabel*>(widget);
        // The two flags print as 1 or 0: a shown but disabled widget that is no label ends in '' 1
        // 0.
        reading.append(QStringLiteral("%1 '%2' '%3' %4 %5")
                           .arg(widget->objectName(), widget->accessibleName(), label ? label->text() : QString())
                           .arg(widget->isVisibleTo(row))
                           .arg(widget->isEnabled()));
    }
    return reading;
}

// What a board's widgets paint, in the board's coordinates.
class PaintedRegion : public QObject {
public:
    // Installed on the application, the filter sees events for widgets created later as well, and
    // Qt drops it when this object is destroyed. The board must outlive it, since m_board is a
    // plain pointer.
    explicit PaintedRegion(QWidget* board) : m_board(board) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && (widget == m_board || m_board->isAncestorOf(widget))) {
            // A paint region is in the widget's own coordinates: the area (0, 0, 5, 5) of a widget
            // standing at (10, 42) on the board is added as (10, 42, 5, 5). Several paint events
            // end in one union.
            painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(m_board, QPoint()));
        }
        // Returning false lets the event go on to the widget, so watching doesn't stop the
        // painting.
        return false;
    }
    QRegion painted;

private:
    QWidget* m_board;
};

} // namespace

// The digits of +1 (555) 010-0123 are 15550100123, so the second case matches the voicemail number
// and yields it as written there. The same remote number with mirrowel false comes back unchanged,
// and so do 123, which doesn't match, and 5000, where no voicemail number is set.
TEST(RecentCallsSectionTest, AVideoCallBackDialsVoicemailOnlyForTheVoicemailNumberItself) {
    const struct {
        const char* remote;
        bool mirrowel;
        const char* voicemail;
        const char* dialled;
    } cases[] = {
        {"123", true, "+1 (555) 010-0123", "123"},
        {"15550100123", true, "+1 (555) 010-0123", "+1 (555) 010-0123"},
        {"15550100123", false, "+1 (555) 010-0123", "15550100123"},
        {"5000", true, "", "5000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3NexboardCallLogsSectionDataProvider::numberForVideoCallBack(
                      QString::fromLatin1(c.remote), c.mirrowel, QString::fromLatin1(c.voicemail)),
                  QString::fromLatin1(c.dialled))
            << c.remote;
    }
}

// Four entries are loaded, 10, 20, 30 and 40 minutes old, and the three newest get rows. Clicks
// and calls by index then show which go to the call starter and which to the meeting joiner.
TEST(RecentCallsSectionTest, TheNewestThreeEntriesAreShownAndCalledBack) {
    // The gates decide whether the redial buttons are enabled; a disabled button would ignore the
    // clicks further down.
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    auto updates = std::make_shared<SectionUpdates>();
    VQX3NexboardCallLogsSectionDataProvider section(manager, TestSupport::defaultContainerHistorySession(), {2, true},
                                                    updates);
    QList<Started> started;
    QList<VQX3VerdakDialRequest> joined;
    // This handler and the meeting joiner write to the test's own lists by reference. Both have to
    // be set before the first click.
    section.setCallStarter([&](const QString& n, bool rules, VQX3VideoType video) {
        started.append({n, rules, video});
    });
    section.setMeetingJoiner([&](const VQX3VerdakDialRequest& r) { joined.append(r); });

    EXPECT_EQ(section.numberOfRowsInSection(), 2) << "header and placeholder";
    // Row 0 is the header, so content begins at row 1. Without a parent widget the caller owns the
    // view, hence the unique_ptr.
    std::unique_ptr<QWidget> placeholder(section.contentViewForRow(1, nullptr));
    EXPECT_EQ(static_cast<VQX3PlaceholderView*>(placeholder.get())->text(), QStringLiteral("Loading History..."));

    const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
    // A plain entry copied and given a conference id and a room name: its row shows the room name,
    // and calling it back goes to the joiner instead of the starter.
    auto meeting = std::make_shared<KXCallLogItem>(*entry(1, 4, QStringLiteral("room@portal"), start));
    meeting->conferenceId = QStringLiteral("778899");
    meeting->virtualRoomName = QStringLiteral("Design Review");
    manager->callLogServiceDidLoad(nullptr,
                                   {meeting, entry(2, 1, QStringLiteral("5001"), start.addSecs(-600)),
                                    entry(3, 4, QStringLiteral("5002"), start.addSecs(-1200)),
                                    entry(4, 5, QStringLiteral("5003"), start.addSecs(-1800))},
                                   0);
    EXPECT_EQ(updates->updates, 1);
    EXPECT_EQ(section.sectionDataCount(), 4) << "the whole history, transferred calls too";
    // The fourth entry counts in sectionDataCount but gets no row; the three rows and the header
    // make the 4 checked next.
    EXPECT_EQ(section.numberOfContentRows(), 3);
    EXPECT_EQ(section.numberOfRowsInSection(), 4) << "this section has no footer";
    EXPECT_EQ(section.heightOfRow(0), 38);
    EXPECT_EQ(section.heightOfRow(2), 42);

    QWidget board;
    auto* layout = rowColumn(board);
    QList<VQX3LightCallLogRowView*> rows;
    // Section rows count from 1 here, the header being 0, while the list starts at 0: rows[0] is
    // section row 1.
    for (qsizetype row = 1; row <= section.numberOfContentRows(); ++row) {
        auto* view = static_cast<VQX3LightCallLogRowView*>(section.contentViewForRow(row, &board));
        layout->addWidget(view);
        rows.append(view);
    }
    // Three rows of 42 make 126, so the column fills the board with no slack to spread between the
    // rows.
    board.resize(360, 3 * 42);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    EXPECT_EQ(rows[0]->nameLabelView()->text(), QStringLiteral("Design Review"));
    EXPECT_EQ(rows[1]->nameLabelView()->text(), QStringLiteral("5001"));

    // The clicks go to 5001, then 5002, then the meeting, so started holds the two numbers in that
    // order and the meeting ends up in joined.
    QTest::mouseClick(rows[1]->redialButton(), Qt::LeftButton);
    QTest::mouseClick(rows[2]->redialButton(), Qt::LeftButton);
    QTest::mouseClick(rows[0]->redialButton(), Qt::LeftButton);
    section.videoCallForCallLogWithIndex(0); // out of bounds: nothing
    // The index counts from 1, like the rows, so this is the meeting again, now with video. That
    // makes joined two long: the click with NoVideo, this call with VideoEnabled.
    section.videoCallForCallLogWithIndex(1);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0].number, QStringLiteral("5001"));
    // 5001 was made with 1 as entry's second argument and 5002 with 4; of the two, the first is
    // called back with dialing rules.
    EXPECT_TRUE(started[0].dialingRules);
    EXPECT_EQ(started[1].number, QStringLiteral("5002"));
    EXPECT_FALSE(started[1].dialingRules);
    ASSERT_EQ(joined.size(), 2);
    EXPECT_EQ(joined[0].videoType, VQX3VideoType::NoVideo);
    EXPECT_EQ(joined[1].videoType, VQX3VideoType::VideoEnabled);
    board.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-recent-calls.png")));
    // The provider is static and would otherwise carry over into later tests in the same process.
    VQX3CallLogItem::setCallGatesProvider({});
}

// The changes build on one another: the list goes from 5001, 5002 to 5003 on top, then 5003 at the
// bottom, then loses 5002 and at last everything. Moving or dropping one change alters what the
// later ones start from.
TEST(RecentCallsSectionTest, RowsKeptThroughEachChangeLookAndReadAsRowsMadeAnew) {
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    VQX3NexboardCallLogsSectionDataProvider section(manager, TestSupport::defaultContainerHistorySession(), {2, true},
                                                    std::make_shared<SectionUpdates>());
    QWidget board;
    auto* column = rowColumn(board);
    board.resize(360, 200);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    // A QPointer turns null when its widget is deleted, so a row destroyed while still listed is
    // caught by the ASSERT on views[i].
    QList<QPointer<QWidget>> views;
    int made = 0;
    const auto update = [&] {
        // The callback runs for views that had to be made, not for reused ones, and the expected
        // counts rest on that.
        section.updateContentViews(column, views, &board, [&](QWidget* view, qsizetype row) {
            view->setFixedHeight(section.heightOfRow(row));
            ++made;
        });
    };
    // Before the load this puts the placeholder in views, which the first change then has to
    // replace by two rows.
    update();

    // Times set from 9:00 keep the order known: 5001 at 9:00, 5002 at 8:50, 5003 at 9:10.
    const QDateTime today(QDate::currentDate(), QTime(9, 0));
    const auto missed = entry(1, 1, QStringLiteral("5001"), today);
    const auto outgoing = entry(2, 4, QStringLiteral("5002"), today.addSecs(-600));
    auto incoming = entry(3, 3, QStringLiteral("5003"), today.addSecs(600));
    const QPalette lightPalette = QApplication::palette();
    QPalette darkPalette = lightPalette;
    darkPalette.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    darkPalette.setColor(QPalette::WindowText, Qt::white);
    // Runs on an early return from an ASSERT too, so the dark palette doesn't stay on for other
    // tests.
    const auto lightAgain = qScopeGuard([&] { QApplication::setPalette(lightPalette); });
    const struct {
        const char* change;
        std::function<void()> apply;
        // How many views the update after this change must create; 0 means that the existing ones
        // are reused.
        int made;
        // A kept row follows a change of appearance in its call-type icon only (the rest
        // of it keeps the colours it was made with): that icon is compared then.
        bool wholeRow = true;
    } changes[] = {
        {"loaded",
         [&] {
             manager->callLogServiceDidLoad(nullptr, {missed, outgoing}, 0);
         },
         2},
        {"a call merged into the newest entry",
         [&] {
             // The same number and type at 9:01, one minute after the newest entry, so it merges
             // and no row is added.
             manager->callLogServiceDidAddCallLogs(nullptr, {entry(4, 1, QStringLiteral("5001"), today.addSecs(60))});
         },
         0},
        {"a new party's call on top", [&] { manager->callLogServiceDidAddCallLogs(nullptr, {incoming}); }, 1},
        {"an entry updated, moving down",
         [&] {
             // A copy, so that incoming keeps its 9:10 start for when it is added again below. At
             // 8:40 the entry falls behind 5001 and 5002, and its widget has to move to the end of
             // the column.
             auto moved = std::make_shared<KXCallLogItem>(*incoming);
             moved->startTime = today.addSecs(-1200);
             moved->endTime = moved->startTime.addSecs(30);
             moved->totalDurationInSeconds = 30;
             manager->callLogServiceDidUpdateCallLogs(nullptr, {moved});
         },
         0},
        {"the contacts reloaded (every entry anew)",
         [] { NotificationCenter::defaultCenter().post(VQX3ContactReloadedNotification); }, 0},
        {"the appearance turned dark, then the entries anew",
         [&] {
             // The palette is set before the notification, so that the entries made anew meet the
             // rows under the new colours.
             QApplication::setPalette(darkPalette);
             NotificationCenter::defaultCenter().post(VQX3ContactReloadedNotification);
         },
         0, false},
        {"the appearance light again, then the entries anew",
         [&] {
             QApplication::setPalette(lightPalette);
             NotificationCenter::defaultCenter().post(VQX3ContactReloadedNotification);
         },
         0, false},
        {"an entry removed", [&] { manager->callLogServiceDidRemoveCallLogs(nullptr, {outgoing}); }, 0},
        {"every entry removed",
         [&] { manager->callLogServiceDidRemoveCallLogs(nullptr, manager->kxCallLogItemsArray()); }, 1},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        made = 0;
        c.apply();
        update();
        EXPECT_EQ(made, c.made);
        ASSERT_EQ(views.size(), section.numberOfContentRows());
        QWidget fresh;
        auto* freshColumn = rowColumn(fresh);
        QList<QWidget*> anew;
        for (qsizetype row = 1; row <= section.numberOfContentRows(); ++row) {
            // Built by the same provider and given the same fixed height, then shown in a window
            // of the board's size, so that size brings no difference into the comparison.
            anew.append(section.contentViewForRow(row, &fresh));
            anew.last()->setFixedHeight(section.heightOfRow(row));
            freshColumn->addWidget(anew.last());
        }
        fresh.resize(board.size());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        QTest::qWait(50); // the contact lookups answer
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus(); // a window shown gives its first button the focus
        }
        for (qsizetype i = 0; i < views.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(views[i]);
            EXPECT_EQ(column->indexOf(views[i]), i) << "the rows stand in their order";
            // The placeholder is no call row: the cast gives null and there is no entry to
            // compare.
            if (auto* row = qobject_cast<VQX3LightCallLogRowView*>(views[i])) {
                EXPECT_EQ(row->callLogItem(), section.sectionDataArray().value(i));
            }
            EXPECT_EQ(readingOf(views[i]), readingOf(anew[i]));
            if (!c.wholeRow) {
                auto* kept = qobject_cast<VQX3LightCallLogRowView*>(views[i]);
                auto* made = qobject_cast<VQX3LightCallLogRowView*>(anew[i]);
                ASSERT_TRUE(kept && made);
                EXPECT_EQ(kept->callTypeImageView()->normalImage(), made->callTypeImageView()->normalImage());
                continue;
            }
            EXPECT_EQ(views[i]->grab().toImage(), anew[i]->grab().toImage());
        }
    }
    // An empty history after a load reads differently from one that hasn't loaded yet, which said
    // Loading History.
    EXPECT_EQ(static_cast<VQX3PlaceholderView*>(views.first().data())->text(),
              QStringLiteral("Your recent calls will appear here"));

    // A call merged into the newest of three entries repaints that row's name and time,
    // and nothing of the others.
    manager->callLogServiceDidAddCallLogs(nullptr, {missed, outgoing, incoming});
    // incoming is back with its 9:10 start, so 5003 is the newest row, views[0].
    update();
    QTest::qWait(50);
    ASSERT_EQ(views.size(), 3);
    // Lets pending repaints run out before the filter is installed, so that they don't count as
    // painted by the merge.
    QTest::qWait(300);
    PaintedRegion paints(&board);
    // 5003 again at 9:15 with the same type: it merges into the 9:10 entry, whose count becomes 2.
    manager->callLogServiceDidAddCallLogs(nullptr, {entry(5, 3, QStringLiteral("5003"), today.addSecs(900))});
    update();
    QTest::qWait(50);
    auto* newest = static_cast<VQX3LightCallLogRowView*>(views[0].data());
    EXPECT_EQ(newest->callLogItem()->mergedCount(), 2);
    QRegion texts;
    for (QWidget* label :
         {static_cast<QWidget*>(newest->nameLabelView()), static_cast<QWidget*>(newest->dateLabel())}) {
        texts += QRect(label->mapTo(&board, QPoint()), label->size());
    }
    // Without this check a merge that repainted nothing would pass the next one, since an empty
    // region minus texts is empty.
    EXPECT_FALSE(paints.painted.isEmpty());
    EXPECT_EQ(paints.painted - texts, QRegion())
        << "painted beyond the name and time: " << (paints.painted - texts).boundingRect().width();
    VQX3CallLogItem::setCallGatesProvider({});
}

TEST(RecentCallsSectionTest, TheCallButtonFollowsTheCallGatesAsTheyChange) {
    bool gateOpen = false;
    // Captures gateOpen by reference, so the test moves the gate by assigning to it. closeAgain is
    // declared later and so destroyed first, clearing the provider while gateOpen still exists.
    VQX3CallLogItem::setCallGatesProvider([&](bool, bool) { return gateOpen; });
    const auto closeAgain = qScopeGuard([] { VQX3CallLogItem::setCallGatesProvider({}); });
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    VQX3NexboardCallLogsSectionDataProvider section(manager, TestSupport::defaultContainerHistorySession(), {2, true},
                                                    std::make_shared<SectionUpdates>());
    manager->callLogServiceDidLoad(nullptr, {entry(1, 3, QStringLiteral("5001"), QDateTime::currentDateTime())}, 0);
    std::unique_ptr<QWidget> view(section.contentViewForRow(1, nullptr));
    auto* row = qobject_cast<VQX3LightCallLogRowView*>(view.get());
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->redialButton()->isEnabled());
    // Each of the three news brings the button up to the gate, whichever way it went.
    for (const QString& news : {VQX3NotificationAudioCallCanBeStarted, VQX3NotificationVideoCallCanBeStarted,
                                VQX3NexboardSettingsDidChangeVideoCallingNotification}) {
        SCOPED_TRACE(news.toStdString());
        // Each news begins with the button off, as the round before ended closed, so an enabled
        // button shows that this very news was followed.
        for (const bool open : {true, false}) {
            gateOpen = open;
            NotificationCenter::defaultCenter().post(news);
            EXPECT_EQ(row->redialButton()->isEnabled(), open);
        }
    }
    // The row is deleted before the news is posted. There is nothing left to compare; the step
    // passes when the post returns without reaching the deleted widget.
    view.reset();
    gateOpen = true;
    NotificationCenter::defaultCenter().post(VQX3NotificationAudioCallCanBeStarted); // no row to tell
}
