/*
 * Checks the meetings list, its row rules and placeholders, and the calendar section of the
 * dashboard. The rule tests call static functions with plain values, while the others show real
 * widgets on the fixture's session. Events given to setEvents reach the widgets through the
 * manager and a list model, whose roles supply the texts, the separator and the joinable state.
 * One live row view follows the hovered or current row and carries the join button; the other rows
 * are painted. Events are placed relative to the current time, except in the midnight test, which
 * installs a clock of its own.
 */
#include "MeetingsScreensFixture.h"

#include "Platform/Foundation/Clock.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/MeetingsUI/VQX3GroupedRows.h"
#include "Sources/MeetingsUI/VQX3MeetingDetailsViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingItemViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingRowDelegate.h"
#include "Sources/MeetingsUI/VQX3MeetingsListModel.h"
#include "Sources/MeetingsUI/VQX3MeetingsView.h"
#include "Sources/MeetingsUI/VQX3MeetingsViewController.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/MeetingsUI/VQX3NexboardCalendarSectionDataProvider.h"
#include "Sources/MeetingsUI/VQX3NoCalendarsSelectedView.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Toolkit/VQX3TextViews.h"
#include "Sources/Toolkit/VQX3RowListAccessibility.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// The rule tests pass such times at whatever hour they run and expect the same counts, so the
// rules they check must not depend on the present time.
QDateTime todayAt(int hour, int minute = 0) { return QDateTime(QDate::currentDate(), QTime(hour, minute)); }

} // namespace

TEST(MeetingsRulesTest, GroupedRowsMapRowsToGroupsHeadersAndItems) {
    // A group takes one header row plus a row per item, and an empty group still has its header.
    // For 2, 0 and 1 items that makes 3 + 1 + 2 = 6 rows.
    const QList<qint64> counts{2, 0, 1};
    EXPECT_EQ(VQX3GroupedRows::numberOfRows(counts), 6);
    struct Case {
        qint64 row, section, item;
        bool header;
    };
    // Header rows have item -1. Row 3 is the header of the empty group, so row 4 already belongs
    // to group 2.
    for (const Case& c : {Case{0, 0, -1, true}, Case{1, 0, 0, false}, Case{2, 0, 1, false}, Case{3, 1, -1, true},
                          Case{4, 2, -1, true}, Case{5, 2, 0, false}}) {
        EXPECT_EQ(VQX3GroupedRows::sectionOfRow(counts, c.row), c.section) << c.row;
        EXPECT_EQ(VQX3GroupedRows::itemOfRow(counts, c.row), c.item) << c.row;
        EXPECT_EQ(VQX3GroupedRows::isHeaderRow(counts, c.row), c.header) << c.row;
    }
    // Group 2 begins after the 3 rows of group 0 and the 1 row of group 1, so its header is row 4.
    EXPECT_EQ(VQX3GroupedRows::offsetForSection(counts, 2), 4);
    // Row 6 is one past the end and an empty list has no row 0. Both give NotFound instead of the
    // nearest group.
    EXPECT_EQ(VQX3GroupedRows::sectionOfRow(counts, 6), VQX3GroupedRows::NotFound);
    EXPECT_EQ(VQX3GroupedRows::sectionOfRow({}, 0), VQX3GroupedRows::NotFound);
}

TEST(MeetingsRulesTest, DateTimeLinesJoinButtonLooksAndTheDashboardsAutomaticScope) {
    using Style = VQX3MeetingRowDelegate::LineStyle;
    const Style dark{QStringLiteral("VQX3DarkGray"), QStringLiteral("VQX3FontSize10")};
    const Style red{QStringLiteral("VQX3PresenceRed"), QStringLiteral("VQX3DefaultMediumFontSize")};
    const Style mid{QStringLiteral("VQX3MidGray"), QStringLiteral("VQX3FontSize10")};
    // The first argument is the number of lines. A third line is mid gray. The last flag turns the
    // first line red, but only while the flag before it is false.
    EXPECT_EQ(VQX3MeetingRowDelegate::dateTimeLineStyles(2, false, false), (QList<Style>{dark, dark}));
    EXPECT_EQ(VQX3MeetingRowDelegate::dateTimeLineStyles(3, false, false), (QList<Style>{dark, dark, mid}));
    EXPECT_EQ(VQX3MeetingRowDelegate::dateTimeLineStyles(2, false, true), (QList<Style>{red, dark}));
    EXPECT_EQ(VQX3MeetingRowDelegate::dateTimeLineStyles(2, true, true), (QList<Style>{dark, dark}));

    using Look = VQX3MeetingItemViewController::CallButtonLook;
    using Video = VQX3VideoType;
    const auto look = &VQX3MeetingItemViewController::callButtonLook;
    EXPECT_EQ(look(true, false, Video::VideoEnabled, false, false),
              (Look{"nxb_glimra_n", "nxb_glimra_h", std::nullopt}));
    // The last two flags differ in these three cases to show which one counts. With video enabled
    // a false last flag disables the button although the fourth is true. Otherwise the fourth flag
    // decides: true enables the button even when the last is false, and false disables it even
    // when the last is true.
    EXPECT_EQ(look(false, false, Video::VideoEnabled, true, false),
              (Look{"nexboard-video-redial-normal", "nexboard-video-redial-hover", false}));
    EXPECT_EQ(look(false, false, Video::VideoDisabled, true, false),
              (Look{"nexboard-redial-normal", "nexboard-redial-hover", true}));
    EXPECT_EQ(look(false, false, Video::NoVideo, false, true),
              (Look{"nexboard-redial-normal", "nexboard-redial-hover", false}));
    // A portal meeting keeps its button enabled whatever the gates say.
    EXPECT_EQ(look(false, true, Video::VideoEnabled, false, false).enabled, std::nullopt);

    using Provider = VQX3NexboardCalendarSectionDataProvider;
    // Builds a start and end pair for today from a start time and a length in minutes.
    const auto slot = [](int h, int m, int minutes) {
        return QPair<QDateTime, QDateTime>(todayAt(h, m), todayAt(h, m).addSecs(60 * minutes));
    };
    // Five meetings, of which the first two share the 9:00 hour.
    const QList<QPair<QDateTime, QDateTime>> five{slot(9, 0, 60), slot(9, 0, 60), slot(11, 0, 30), slot(13, 0, 60),
                                                  slot(15, 0, 60)};
    EXPECT_EQ(Provider::countMeetingsToShowForScopeAuto(five), 4);
    // In the automatic scope the footer counts what is left out: 5 - 4 = 1. In the full day scope
    // nothing is left out, so the count is negative and tells how many rows would go away again,
    // here -1.
    EXPECT_EQ(Provider::footerCountFor(5, 4, Provider::ScopeAuto), 1);
    EXPECT_EQ(Provider::footerCountFor(5, 4, Provider::ScopeFullDay), -1);
    // The sign picks the word: negative counts read as less, positive ones as more, and the number
    // is shown without its sign.
    EXPECT_EQ(Provider::footerText(-1), QStringLiteral("1 less"));
    EXPECT_EQ(Provider::footerText(2), QStringLiteral("2 more"));
    EXPECT_EQ(Provider::countMeetingsToShowForScopeAuto({slot(9, 0, 60), slot(10, 0, 60), slot(11, 0, 60)}), 3);
    EXPECT_EQ(Provider::countMeetingsToShowForScopeAuto({}), 0);
}

TEST_F(MeetingsScreensTest, TheWeeksMeetingsAreListedWithJoinButtonsOnlyWhereJoinable) {
    const QDateTime soon = QDateTime::currentDateTime().addSecs(3600);
    // A fixed 9:00 keeps the row order stable. Even when the test runs just before midnight, the
    // meeting one hour from now still comes before it.
    const QDateTime tomorrow(QDate::currentDate().addDays(1), QTime(9, 0));
    // The event has a start time and a length of 24 hours, but its all-day flag makes the row end
    // in All Day.
    auto offsite = event(QStringLiteral("Offsite"), QStringLiteral("team"), tomorrow.addDays(1), 24 * 60);
    offsite.allDay = true;
    // Only the first event has dial-in data in its location, so it is the only one that can be
    // joined at the start.
    setEvents({event(QStringLiteral("Standup"), QStringLiteral("desk"), soon, 30,
                     QStringLiteral("+1 555 010 0100, access code: 4711")),
               event(QStringLiteral("Review"), QStringLiteral("home"), tomorrow, 60), offsite});

    // The list sits in a navigation controller so that a click can push the details onto its
    // stack. The keyboard test uses a list without one, and there the details open as a window of
    // their own.
    VQX3NavigationController navigation;
    auto* list = new VQX3MeetingsViewController(session);
    navigation.setRootViewController(list);
    navigation.resize(400, 520);
    navigation.show();
    auto* table = list->tableView();
    auto* model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(list->numberOfRows(), 3);
    EXPECT_FALSE(list->placeholderView());
    QList<bool> separators, joinable;
    for (int row = 0; row < 3; ++row) {
        separators << model->index(row).data(VQX3MeetingsListModel::SeparatorRole).toBool();
        joinable << model->index(row).data(VQX3MeetingsListModel::JoinableRole).toBool();
    }
    // A separator divides a row from the next one, so the last row has none.
    EXPECT_EQ(separators, (QList<bool>{true, true, false}));
    EXPECT_EQ(joinable, (QList<bool>{true, false, false}));
    const QStringList tomorrowLines =
        model->index(1).data(VQX3MeetingsListModel::DateTimeRole).toString().split(QLatin1Char('\n'));
    // A meeting on another day has three lines, the day name coming before the other two.
    ASSERT_EQ(tomorrowLines.size(), 3);
    EXPECT_EQ(tomorrowLines.first(), QStringLiteral("Tomorrow"));
    EXPECT_TRUE(
        model->index(2).data(VQX3MeetingsListModel::DateTimeRole).toString().endsWith(QStringLiteral("All Day")));
    // What a screen reader reads for a row.
    const QString spoken = model->index(0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(spoken.startsWith(QStringLiteral("Standup, No participants, "))) << spoken.toStdString();
    EXPECT_TRUE(spoken.endsWith(QStringLiteral("Can be joined")));
    list->resize(400, 360);
    grab(list, QStringLiteral("meetings-list"));

    // The painted elements of a row are its accessible children, found by their
    // identifiers, with their texts and where they are drawn; the last row has no line.
    const auto parts = [&](int row) {
        QHash<QString, QAccessibleInterface*> found;
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(table);
        QAccessibleInterface* item = rows ? rows->child(row) : nullptr;
        for (int i = 0; item && i < item->childCount(); ++i) {
            QAccessibleInterface* part = item->child(i);
            // Painted parts have no QObject behind them, which tells them from children that are
            // real widgets. Parent and index are checked in both directions because a screen
            // reader moves through the tree both ways.
            if (part && !part->object()) {
                EXPECT_EQ(part->parent(), item);
                EXPECT_EQ(item->indexOfChild(part), i);
                // The key is the identifier, so two parts with the same identifier would collapse
                // into one and the size check below would notice it.
                found.insert(part->text(VQX3RowListAccessibility::IdentifierText), part);
            }
        }
        return found;
    };
    // With no hovered row, no live row view stands over the list while the painted parts are
    // counted.
    table->setHoveredIndex({});
    const auto first = parts(0);
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first.value(VQX3AutomationMeetingViewControllerTitleLabelIdentifier)->text(QAccessible::Name),
              QStringLiteral("Standup"));
    EXPECT_EQ(first.value(VQX3AutomationMeetingViewControllerParticipantLabelIdentifier)->text(QAccessible::Name),
              QStringLiteral("No participants"));
    EXPECT_EQ(first.value(VQX3AutomationMeetingViewControllerSeparatorViewIdentifier)->role(), QAccessible::Separator);
    EXPECT_EQ(first.value(VQX3AutomationMeetingViewControllerCalendarColorIndicatorIdentifier)->role(),
              QAccessible::Graphic);
    // Accessible rectangles are in screen coordinates while visualRect is relative to the
    // viewport, so the row has to be mapped before the two can be compared.
    const QRect rowOnScreen(table->viewport()->mapToGlobal(table->visualRect(model->index(0)).topLeft()),
                            table->visualRect(model->index(0)).size());
    for (QAccessibleInterface* part : first) {
        EXPECT_TRUE(rowOnScreen.contains(part->rect()))
            << part->text(VQX3RowListAccessibility::IdentifierText).toStdString();
    }
    // The line breaks of the date text are read as spaces, so Tomorrow is followed by a space
    // here.
    EXPECT_TRUE(parts(1)
                    .value(VQX3AutomationMeetingViewControllerDateTimeLabelIdentifier)
                    ->text(QAccessible::Name)
                    .startsWith(QStringLiteral("Tomorrow ")));
    EXPECT_FALSE(parts(2).contains(VQX3AutomationMeetingViewControllerSeparatorViewIdentifier));

    // The live join button sits on the joinable row only; pressing it through its
    // accessible action joins (a call origin of the list is reported).
    table->setHoveredIndex(model->index(0));
    // There is a single hover view, and the pointer taken here stays in use after the hover moves
    // to another row.
    auto* row = qobject_cast<VQX3MeetingItemViewController*>(table->hoverView());
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->callButton()->isHidden());
    EXPECT_EQ(row->callButton()->accessibleName(), QStringLiteral("Join Standup"));
    EXPECT_EQ(row->analiticsCallOriginationParameter(), 11u);
    // The same view now stands for the second meeting, which cannot be joined, so its button
    // hides.
    table->setHoveredIndex(model->index(1));
    EXPECT_TRUE(row->callButton()->isHidden());

    // A click opens the details on the same stack; no row stays selected.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(1)).center());
    // The stack holds the list and, on top of it, the details that were just pushed.
    ASSERT_EQ(navigation.viewControllerStack().size(), 2);
    auto* details = qobject_cast<VQX3MeetingDetailsViewController*>(navigation.viewControllerStack().last());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->meeting()->title(), QStringLiteral("Review"));
    // A table without a selection model is accepted too, since it cannot hold a selected row.
    EXPECT_TRUE(table->selectionModel() == nullptr || table->selectionModel()->selectedIndexes().isEmpty());

    // The joinable state follows the meeting without a reload.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    model->meetingAt(1)->locationData()->setJoinable(true);
    // Exactly one dataChanged for one change: the row is updated in place, and the index stays
    // valid for the next read.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model->index(1).data(VQX3MeetingsListModel::JoinableRole).toBool());
}

TEST_F(MeetingsScreensTest, FromTheKeyboardTheCurrentRowCarriesItsJoinButtonAndEnterOpensTheDetails) {
    // A portal meeting's join button is usable whatever the call gates say.
    setEvents({event(QStringLiteral("Portal"), QStringLiteral("desk"), QDateTime::currentDateTime().addSecs(3600), 30,
                     QStringLiteral("https://portal.other.test/portal?ID=8200"))});
    VQX3MeetingsViewController list(session);
    list.resize(400, 300);
    list.show();
    list.activateWindow();
    // Keyboard focus is given only within the active window, so the Tab check below would mean
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    auto* table = list.tableView();
    table->setFocus();
    // Making a row current brings the live row view to it without any mouse movement, which is how
    // the button becomes reachable by Tab.
    table->setCurrentIndex(list.model()->index(0));
    TestSupport::processEvents();
    auto* row = qobject_cast<VQX3MeetingItemViewController*>(table->hoverView());
    ASSERT_TRUE(row);
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row->callButton());
    // Puts the focus back on the table, so that Return acts on the row and not on the join button.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    // The details may open some event loop turns later and as a separate window, so the visible
    // top-level widgets are searched until they appear.
    EXPECT_TRUE(TestSupport::runUntil([] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<VQX3MeetingDetailsViewController*>(widget) && widget->isVisible()) {
                return true;
            }
        }
        return false;
    }));
}

TEST_F(MeetingsScreensTest, WithoutMeetingsOnePlaceholderSaysWhy) {
    // It is a QObject as well as a delegate, and the test destroys it while the list still exists
    // to check that the list notices.
    struct Owner : QObject, VQX3MeetingsViewControllerDelegate {
        void shouldOpenMeetingsCalendarFilter() override { ++filterRequests; }
        int filterRequests = 0;
    };
    auto owner = std::make_unique<Owner>();
    VQX3MeetingsViewController list(session, owner.get());
    ASSERT_TRUE(list.meetingsView());
    EXPECT_EQ(list.meetingsView()->headerView()->title(), QStringLiteral("Next Meetings"));
    // The placeholder counts as one row although there is no meeting.
    EXPECT_EQ(list.numberOfRows(), 1);
    // The placeholder takes the table's place inside the list's view.
    EXPECT_TRUE(list.meetingsView()->isAncestorOf(list.placeholderView()));
    EXPECT_TRUE(list.tableView()->isHidden());
    auto* empty = qobject_cast<VQX3PlaceholderView*>(list.placeholderView());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("No meetings! Now you can\n get some work done :)"));

    // Deselecting every calendar is a different reason for an empty list, so the placeholder is
    // exchanged for one that guides to the calendar choice.
    manager()->setSelectedCalendars(QList<VQX3EWSProvider::CalendarPtr>());
    TestSupport::processEvents();
    auto* guidance = qobject_cast<VQX3NoCalendarsSelectedView*>(list.placeholderView());
    ASSERT_TRUE(guidance);
    EXPECT_TRUE(guidance->textView()->toPlainText().endsWith(QStringLiteral("select a calendar")));
    // The link goes through the list to the delegate, which counts the request.
    guidance->activateLink();
    EXPECT_EQ(owner->filterRequests, 1);
    // A delegate that is gone is not asked.
    owner.reset();
    guidance->activateLink();
}

TEST_F(MeetingsScreensTest, TheDashboardSectionShowsTodaysSlotsAndItsPlaceholders) {
    // Meetings that already ended more than 15 minutes ago are not today's any more, so
    // the slots sit late in the day.
    const QDateTime base = QDateTime::currentDateTime().addSecs(60);
    // The last meeting starts three hours after the base and lasts 30 minutes. From a base of
    // 18:00 it ends at 21:30, still on the same day.
    if (base.time() > QTime(18, 0)) {
        GTEST_SKIP() << "needs five slots left today";
    }
    // The first two meetings are at the same time, as in the rule test above: four of the five are
    // shown and one is left for the footer.
    setEvents({event(QStringLiteral("A"), QStringLiteral("desk"), base, 30),
               event(QStringLiteral("B"), QStringLiteral("home"), base, 30),
               event(QStringLiteral("C"), QStringLiteral("desk"), base.addSecs(3600), 30),
               event(QStringLiteral("D"), QStringLiteral("desk"), base.addSecs(7200), 30),
               event(QStringLiteral("E"), QStringLiteral("team"), base.addSecs(10800), 30)});
    VQX3NexboardCalendarSectionDataProvider section(session);
    int updates = 0;
    section.setSectionDataDidUpdateHandler([&] { ++updates; });
    section.resize(380, 400);
    section.show();
    EXPECT_EQ(section.numberOfContentRows(), 4);
    EXPECT_EQ(section.footerCount(), 1);
    EXPECT_TRUE(section.isFooterVisible());
    EXPECT_EQ(VQX3NexboardCalendarSectionDataProvider::footerText(section.footerCount()), QStringLiteral("1 more"));
    // With the footer shown the last row keeps its separator.
    EXPECT_TRUE(section.model()->index(3).data(VQX3MeetingsListModel::SeparatorRole).toBool());
    // All five rows appear, and the footer stays with -1 as the way back to the shorter list.
    section.setCalendarScope(VQX3NexboardCalendarSectionDataProvider::ScopeFullDay);
    EXPECT_EQ(section.numberOfContentRows(), 5);
    EXPECT_EQ(section.footerCount(), -1);
    EXPECT_EQ(VQX3NexboardCalendarSectionDataProvider::footerText(section.footerCount()), QStringLiteral("1 less"));
    grab(&section, QStringLiteral("dashboard-calendar"));

    // A row opens the details through the dashboard.
    QWidget* pushed = nullptr;
    // Receives the details controller that a click on a row creates.
    section.setPushHandler([&](QWidget* controller) { pushed = controller; });
    QTest::mouseClick(section.tableView()->viewport(), Qt::LeftButton, {},
                      section.tableView()->visualRect(section.model()->index(2)).center());
    ASSERT_TRUE(qobject_cast<VQX3MeetingDetailsViewController*>(pushed));
    // This handler gave the controller to no parent, so the test deletes it.
    delete pushed;

    // Without the calendar server and without meetings: the mail-application text.
    updates = 0;
    setEvents({});
    // The section updates within setEvents, as no events are processed in between. At least one
    // update is asked for, not an exact number.
    EXPECT_GT(updates, 0);
    auto* placeholder = qobject_cast<VQX3PlaceholderView*>(section.placeholderView());
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->text().startsWith(QStringLiteral("To join your next meeting with one click,\nallow")));
    // As in the list, the placeholder takes up one content row.
    EXPECT_EQ(section.numberOfContentRows(), 1);
}

// Left open overnight, the section shows the new day's meetings at midnight, not the
// ones of the day that ended.
TEST_F(MeetingsScreensTest, AtMidnightTheDashboardSectionShowsTheNewDaysMeetings) {
    const QDate day(2026, 3, 10);
    // The clock stands at 23:00 until the test moves it, so the result does not depend on when the
    // test runs.
    auto clock = std::make_shared<ManualClock>(QDateTime(day, QTime(23, 0)));
    Clock::setCurrent(clock);
    // A shared pointer runs its deleter even when it holds null, so this works as a guard that
    // takes the manual clock away again, also when a failed ASSERT leaves the test early. It is
    // declared before the section and therefore acts after the section is gone.
    const std::shared_ptr<void> restoreClock(nullptr, [](void*) { Clock::setCurrent(nullptr); });
    // One meeting from 23:10 to 23:30 on the first day and one at 9:00 on the next.
    setEvents({event(QStringLiteral("late"), QStringLiteral("desk"), QDateTime(day, QTime(23, 10)), 20),
               event(QStringLiteral("morning"), QStringLiteral("desk"), QDateTime(day.addDays(1), QTime(9, 0)), 60)});
    VQX3NexboardCalendarSectionDataProvider section(session);
    section.resize(380, 400);
    // Reads the titles from the model anew at each call, so it can be used before and after the
    // change of day.
    const auto shownTitles = [&] {
        QStringList titles;
        for (int row = 0; row < section.model()->rowCount(); ++row) {
            titles.append(section.model()->meetingAt(row)->title());
        }
        return titles;
    };
    // Only the meeting of the current day is shown, although the next day's is already known.
    ASSERT_EQ(shownTitles(), QStringList{QStringLiteral("late")});

    // One second past midnight is already the new day. The test moves the clock first and then
    // calls the day change itself, since the section has to see the new date when it picks its
    // meetings.
    clock->setNow(QDateTime(day.addDays(1), QTime(0, 0, 1)));
    section.calendarDayDidChange();
    EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("morning")});
}

// The meetings row of the dashboard options: its segments give the scope, its button
// the calendars; a hidden section's row is dimmed and cannot be used.
