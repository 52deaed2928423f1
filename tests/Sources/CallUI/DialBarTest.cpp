// The dial bar over the main window's lists.

#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/Toolkit/VQX3ContentOpacity.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "fixtures/CallEngine/CallEngineFixture.h"

#include "support/TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <set>

#include <gtest/gtest.h>

namespace {

TEST(DialBarRulesTest, NewGroupFollowsTheGroupLimitAndTheOwnerTypesHaveTheirTitles) {
    struct Row {
        unsigned groups;
        unsigned maximum;
        bool createAllowed;
        bool enabled;
    };
    for (const Row& row : {Row{4, 5, true, true}, Row{5, 5, true, false}, Row{6, 5, true, false},
                           Row{0, 5, false, false}, Row{0, 0, true, false}}) {
        EXPECT_EQ(VQX3DialBarViewController::newGroupAllowed(row.groups, row.maximum, row.createAllowed), row.enabled)
            << row.groups << "/" << row.maximum;
    }
    EXPECT_EQ(VQX3DialBarViewController::newGroupTooltip(4, 5), QStringLiteral("Create a new Group"));
    EXPECT_EQ(VQX3DialBarViewController::newGroupTooltip(5, 5),
              QStringLiteral("You have already reached the maximum 5 groups allowed."));
    EXPECT_EQ(VQX3DialBarViewController::titleForOwnerType(2), QStringLiteral("Your History"));
    EXPECT_EQ(VQX3DialBarViewController::titleForOwnerType(1), QStringLiteral("Bridged Line Calls"));
    EXPECT_TRUE(VQX3DialBarViewController::titleForOwnerType(4).isEmpty());
}

class DialBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar = std::make_unique<VQX3DialBarViewController>();
        // What the bar asks goes to the fixture.
        struct Actions final : VQX3DialBarViewController::Actions {
            explicit Actions(DialBarTest& test) : test(test) {}
            bool dial(const QString& number) override {
                test.calls << number;
                return true;
            }
            void cancelSearch() override { ++test.cancels; }
            void addContact() override { ++test.addContacts; }
            bool hasBridgedLines() override { return test.bridgedLines; }
            std::shared_ptr<VQX3ContactsManager> contactsManager() override { return nullptr; }
            VQXLApplicationMode applicationMode() override { return test.mode; }
            DialBarTest& test;
        };
        struct History final : VQX3MainWindowHosts::NeutralCallHistory {
            explicit History(DialBarTest& test) : test(test) {}
            std::optional<qint64> callLogOwnerFilter() override { return test.filter; }
            void setCallLogOwnerFilter(qint64 value) override { test.filter = value; }
            DialBarTest& test;
        };
        bar->setActions(std::make_shared<Actions>(*this));
        VQX3MainWindowHosts::install(std::make_shared<History>(*this));
        bar->resize(420, 44);
        bar->show();
        TestSupport::processEvents();
    }
    bool waitForRightSpace(int space) {
        return TestSupport::runUntil([&] { return bar->searchFieldRightSpace() == space; }, 3000);
    }

    std::unique_ptr<VQX3DialBarViewController> bar;
    QStringList calls;
    int cancels = 0;
    int addContacts = 0;
    qint64 filter = 3;
    bool bridgedLines = false;
    VQXLApplicationMode mode = VQXLApplicationMode::Full;
};

// The bar searches nothing itself (the search over its field does): typing widens the
// field, Return calls a number and leaves a name in the field, emptying the field or
// calling ends the search and narrows the field again.
TEST_F(DialBarTest, TypingWidensTheFieldReturnCallsANumberAndEveryControlHasAName) {
    for (QWidget* control : bar->findChildren<QWidget*>()) {
        if (!control->isVisible() || !control->focusPolicy()) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.trimmed().isEmpty()) << control->objectName().toStdString();
        EXPECT_NE(name, QStringLiteral("\u2237"));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar->dialPadButton())->text(QAccessible::Name),
              QStringLiteral("Keypad"));

    QLineEdit* field = bar->searchField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bob"));
    EXPECT_TRUE(bar->isExpanded());
    ASSERT_TRUE(waitForRightSpace(VQX3DialBarViewController::ExpandedRightSpace));
    EXPECT_FALSE(bar->addButton()->isVisible()) << "the add button gives its place to the field";
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        bar->grab().save(QDir(folder).filePath(QStringLiteral("dial-bar-search.png")));
    }
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty()) << "a name is a search, not a number";
    EXPECT_EQ(field->text(), QStringLiteral("Bob")) << "the name stays for the search over the field";
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(bar->isExpanded());

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(cancels, 1);
    const auto opacity = [&] { return VQX3ContentOpacity::of(bar->addButton()); };
    EXPECT_TRUE(TestSupport::runUntil([&] { return opacity() > 0.0 && opacity() < 1.0; }, 3000))
        << "the add button fades in as the field narrows";
    ASSERT_TRUE(waitForRightSpace(VQX3DialBarViewController::CollapsedRightSpace));
    EXPECT_TRUE(bar->addButton()->isVisible()) << "collapsing gives the add button back";
    EXPECT_EQ(opacity(), 1.0);

    QTest::keyClicks(field, QStringLiteral("(555) 123-4567"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{QStringLiteral("(555) 123-4567")});
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(cancels, 2) << "the number typed was a search too: calling it ends the search";
    EXPECT_TRUE(waitForRightSpace(VQX3DialBarViewController::CollapsedRightSpace));
}

TEST_F(DialBarTest, SearchingMessagesWidensTheFieldAndHidesTheKeypadUntilTheSearchEnds) {
    ASSERT_TRUE(bar->dialPadButton()->isVisible()) << "the full client has the keypad";
    // The user strip's message-search switch reaches the bar by these names.
    ASSERT_TRUE(QMetaObject::invokeMethod(bar.get(), "searchBarForMessages"));
    EXPECT_TRUE(bar->isQIBSearchActive());
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_TRUE(bar->searchField()->hasFocus() || !bar->isActiveWindow());
    EXPECT_FALSE(bar->dialPadButton()->isVisible());
    ASSERT_TRUE(waitForRightSpace(VQX3DialBarViewController::ExpandedRightSpace));

    ASSERT_TRUE(QMetaObject::invokeMethod(bar.get(), "endMessagesSearch"));
    EXPECT_FALSE(bar->isQIBSearchActive());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(bar->dialPadButton()->isVisible());
    ASSERT_TRUE(waitForRightSpace(VQX3DialBarViewController::CollapsedRightSpace));
    EXPECT_TRUE(bar->addButton()->isVisible());

    // A meetings-only client has no keypad, here too when the message search ends.
    mode = VQXLApplicationMode::NamedMeetingOnly;
    ASSERT_TRUE(QMetaObject::invokeMethod(bar.get(), "searchBarForMessages"));
    ASSERT_TRUE(QMetaObject::invokeMethod(bar.get(), "endMessagesSearch"));
    EXPECT_FALSE(bar->dialPadButton()->isVisible());
}

TEST_F(DialBarTest, TheAddButtonAsksForAContactWithoutGroupsAndTheFilterMenuTogglesItsBits) {
    EXPECT_FALSE(bar->addButton()->isEnabled()) << "no contact service: nothing may be added";
    bar->addButtonAction();
    EXPECT_EQ(addContacts, 1) << "groups may not be made: no menu";
    EXPECT_FALSE(bar->addContactsMenu()->isVisible());

    // The add button keeps 7 points to its right alone, 30 beside the filter button.
    const auto rightSpace = [&] {
        QTest::qWait(0);
        QWidget* box = bar->addButton()->parentWidget();
        box->layout()->activate();
        return box->width() - bar->addButton()->geometry().right() - 1;
    };
    bar->updateButtonsVisibilityWithFilterButtonVisible(true, true);
    EXPECT_FALSE(bar->filterButton()->isVisible()) << "no bridged line";
    EXPECT_EQ(rightSpace(), 7);
    bridgedLines = true;
    bar->updateButtonsVisibilityWithFilterButtonVisible(true, true);
    ASSERT_TRUE(bar->filterButton()->isVisible());
    EXPECT_EQ(rightSpace(), 30);
    bar->filterButton()->underlyingButton()->click();
    QMenu* menu = bar->callLogOwnerFilterMenu();
    ASSERT_TRUE(menu);
    const auto items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Your History"));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Bridged Line Calls"));
    EXPECT_TRUE(items.at(0)->isChecked());
    EXPECT_TRUE(items.at(1)->isChecked());
    items.at(1)->trigger();
    EXPECT_EQ(filter, 2);
    menu->hide();
    bar->filterButton()->underlyingButton()->click();
    bar->callLogOwnerFilterMenu()->actions().at(0)->trigger();
    EXPECT_EQ(filter, 0) << "both unchecked: the history shows nothing";
    bar->callLogOwnerFilterMenu()->hide();
}

// The field slides wider over frames, but the window above the bar lays itself out only
// where a slide starts and ends, not on every frame; a slide turned back halfway and one
// run to its end leave the field and the buttons where the layout itself puts them.
TEST(DialBarSlideTest, TheFieldSlidesWithoutLayingOutTheWindowOnEachFrame) {
    TestSupport::LayoutRequestCount requests;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new VQX3DialBarViewController(&window);
    column->addWidget(bar);
    column->addStretch(1);
    window.resize(420, 120);
    window.show();
    TestSupport::processEvents();
    QLineEdit* field = bar->searchField();
    const auto laidOut = [&] {
        // Where the layout puts the field and the buttons, asked afresh.
        const QRect slid = field->geometry();
        bar->layout()->invalidate();
        bar->layout()->activate();
        return std::pair{slid, field->geometry()};
    };
    const int collapsedWidth = field->width();
    window.installEventFilter(&requests);

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("5"));
    std::set<int> widths;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        widths.insert(field->width());
        return bar->searchFieldRightSpace() == VQX3DialBarViewController::ExpandedRightSpace;
    }));
    TestSupport::processEvents();
    EXPECT_GE(widths.size(), 4u) << "the field widens over several frames";
    EXPECT_LE(requests.count, 3) << "frames laid out the window " << requests.count << " times";
    const auto [expanded, expandedLaidOut] = laidOut();
    EXPECT_EQ(expanded, expandedLaidOut);
    EXPECT_EQ(expanded.width(), collapsedWidth + VQX3DialBarViewController::CollapsedRightSpace - 34);

    QTest::keyClick(field, Qt::Key_Backspace); // collapses
    const int expandedWidth = expanded.width();
    ASSERT_TRUE(TestSupport::runUntil([&] { return field->width() < expandedWidth - 20; }));
    QTest::keyClicks(field, QStringLiteral("5")); // and widens again halfway
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return bar->searchFieldRightSpace() == VQX3DialBarViewController::ExpandedRightSpace; }));
    TestSupport::processEvents();
    const auto [turned, turnedLaidOut] = laidOut();
    EXPECT_EQ(turned, turnedLaidOut);
    EXPECT_EQ(turned, expanded);
}

// Where a view has taken the field in (the unified search: the field in a row of the
// view's own, beside its buttons), the view is what slides: on every frame the field
// stays inside it, clear of the view's button, and the view widens to where the layout
// puts it at the end.
TEST(DialBarSlideTest, AViewHoldingTheFieldSlidesWithTheFieldInside) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new VQX3DialBarViewController(&window);
    column->addWidget(bar);
    column->addStretch(1);
    QLineEdit* field = bar->searchField();
    auto* view = new QWidget(bar);
    delete bar->layout()->replaceWidget(field, view);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    field->setParent(view);
    row->addWidget(field, 1);
    auto* button = new QWidget(view);
    button->setFixedWidth(22);
    row->addWidget(button);
    window.resize(420, 120);
    window.show();
    TestSupport::processEvents();

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("5"));
    std::set<int> widths;
    int overlaps = 0;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        widths.insert(view->width());
        overlaps += field->geometry().right() >= button->x() || field->geometry().right() >= view->width();
        return bar->searchFieldRightSpace() == VQX3DialBarViewController::ExpandedRightSpace;
    }));
    TestSupport::processEvents();
    EXPECT_GE(widths.size(), 4u) << "the view widens over several frames";
    EXPECT_EQ(overlaps, 0) << "frames with the field past its view's button";
    const QRect slid = view->geometry();
    bar->layout()->invalidate();
    bar->layout()->activate();
    EXPECT_EQ(slid, view->geometry());
    EXPECT_EQ(field->geometry().right() + 1, button->x());
}

class DialBarCallsTest : public CallEngineTest {};

// Made over the call sessions, the bar dials by itself: Return on a number starts the
// call through the call engine and tells who else searched the number; a name dials
// nothing.
TEST_F(DialBarCallsTest, ReturnOnANumberStartsTheCallThroughTheCallSessions) {
    VQX3DialBarViewController bar(manager, {}, {}, {});
    QStringList dialled;
    QObject::connect(&bar, &VQX3DialBarViewController::numberDialled,
                     [&dialled](const QString& number) { dialled << number; });
    bar.resize(420, 44);
    bar.show();
    QLineEdit* field = bar.searchField();
    field->setFocus();

    QTest::keyClicks(field, QStringLiteral("Bob"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty()) << "a name is a search, not a number";

    field->clear();
    QTest::keyClicks(field, AnswersNumber);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedCallSessions().isEmpty(); }));
    const auto session = manager->sortedCallSessions().first();
    EXPECT_TRUE(session->identity().remoteAddress().contains(AnswersNumber) ||
                session->identity().remoteDisplayNumber() == AnswersNumber)
        << session->identity().remoteAddress().toStdString();
    EXPECT_EQ(dialled, QStringList{AnswersNumber});
    EXPECT_TRUE(field->text().isEmpty());
    session->endCall();
    settle();
}

} // namespace
