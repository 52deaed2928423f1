#include "ScheduledTooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using VQX3ColorExtension::colorForKeyPath;

namespace {
struct Recording : VQX3MenuNodeRecordingState {
    bool pause = false, resume = false, paused = false;
    bool pauseRecordingCapabilityAllowed() const override { return pause; }
    bool resumeRecordingCapabilityAllowed() const override { return resume; }
    bool isConferenceRecordingPaused() const override { return paused; }
};

std::shared_ptr<VQX3MenuNode> node(const QString& title, qint64 type = 0, bool enabled = true) {
    VQX3MenuNode::Values values;
    values.title = title;
    values.type = type;
    values.enabled = enabled;
    return VQX3MenuNode::make(values);
}

VQX3CommonMenuItemView* rowFor(const std::shared_ptr<VQX3MenuNode>& n) {
    return qobject_cast<VQX3CommonMenuItemView*>(VQX3MenuItemViewFactory::viewForMenuNode(n));
}
} // namespace

TEST(MenuNodeTest, DefaultsDescriptionAndRecordingHeight) {
    auto plain = VQX3MenuNode::make(VQX3MenuNode::Values{});
    EXPECT_TRUE(plain->title().isNull());
    EXPECT_EQ(plain->type(), 0);
    EXPECT_TRUE(plain->enabled());
    EXPECT_FALSE(plain->onClickHandler());
    EXPECT_TRUE(plain->arguments().isEmpty());
    EXPECT_TRUE(plain->menuNodeWindowIdentifier().isNull());
    plain->setTitle("Hold");
    EXPECT_TRUE(plain->description().endsWith(" - title=Hold, enabled=1")) << plain->description().toStdString();

    struct Case {
        bool session, pause, resume, paused;
        double height;
    };
    const std::vector<Case> cases = {
        {false, false, false, false, 30}, {true, false, false, true, 30}, {true, true, false, true, 75},
        {true, false, true, false, 55},   {true, true, true, false, 55},
    };
    for (const Case& c : cases) {
        auto recording = std::make_shared<Recording>();
        recording->pause = c.pause;
        recording->resume = c.resume;
        recording->paused = c.paused;
        auto entry = node("Recording");
        entry->setIdentifier(VQX3MenuNode::RecordingFeatureIdentifier);
        if (c.session) {
            entry->setCallSession(recording);
        }
        entry->setEnabled(false); // no row view: only the flag and the height change
        EXPECT_FALSE(entry->enabled());
        EXPECT_EQ(entry->heightOfView(), c.height) << c.pause << c.resume << c.paused;
    }
    auto other = node("Mute");
    other->setEnabled(false);
    EXPECT_EQ(other->heightOfView(), 0);
}

TEST(MenuItemViewTest, FactoryPicksTheRowByType) {
    const std::vector<std::pair<qint64, const char*>> cases = {
        {1, "VQX3IconBasicMenuItemView"},  {2, "VQX3SectionHeaderItemView"}, {3, "VQX3DescriptedMenuItemView"},
        {4, "VQX3CapabilityMenuItemView"}, {5, "VQX3OnOffMenuItemView"},     {15, "VQX3CheckDescriptedMenuItemView"},
        {0, "VQX3BasicMenuItemView"},      {8, "VQX3BasicMenuItemView"},     {-1, "VQX3BasicMenuItemView"},
        {16, "VQX3BasicMenuItemView"},     {7, "VQX3BasicMenuItemView"}, // no roster row registered here
    };
    for (const auto& [type, className] : cases) {
        auto n = node("Row", type);
        std::unique_ptr<VQX3MenuItemView> view(VQX3MenuItemViewFactory::viewForMenuNode(n));
        EXPECT_STREQ(view->metaObject()->className(), className) << type;
        EXPECT_EQ(n->holderView(), view.get());
        EXPECT_EQ(view->menuItem(), n);
    }
    // A registered maker serves its type.
    VQX3MenuItemViewFactory::registerViewMaker(
        9, [](const std::shared_ptr<VQX3MenuNode>& n) { return new VQX3OnOffMenuItemView(n); });
    std::unique_ptr<VQX3MenuItemView> contact(VQX3MenuItemViewFactory::viewForMenuNode(node("Contact", 9)));
    EXPECT_STREQ(contact->metaObject()->className(), "VQX3OnOffMenuItemView");
}

TEST(MenuItemViewTest, RowsDrawTheirStatesFromTheNode) {
    const QColor white = colorForKeyPath("VQX3White");
    const QColor orange = colorForKeyPath("VQX3MidOrange");
    QColor halfWhite = white;
    halfWhite.setAlphaF(0.5f);

    auto untitled = VQX3MenuNode::make(VQX3MenuNode::Values{});
    std::unique_ptr<VQX3CommonMenuItemView> basic(rowFor(untitled));
    EXPECT_EQ(basic->titleTextField()->text(), "");
    EXPECT_FALSE(basic->submenuIndicatorImageView()->isVisibleTo(basic.get()));
    EXPECT_EQ(basic->titleTextField()->textColor(), white);
    basic->updateStateWithHighlightedState(true);
    EXPECT_EQ(basic->titleTextField()->textColor(), orange);

    auto coloured = node("Coloured");
    coloured->setTextColor(QColor(10, 200, 30));
    std::unique_ptr<VQX3CommonMenuItemView> colouredRow(rowFor(coloured));
    EXPECT_EQ(colouredRow->normalTextColor(), QColor(10, 200, 30));
    EXPECT_EQ(colouredRow->disabledTextColor().rgb(), QColor(10, 200, 30).rgb());
    EXPECT_NEAR(colouredRow->disabledTextColor().alphaF(), 0.5, 0.001);
    coloured->setEnabled(false); // the node redraws its row
    EXPECT_EQ(colouredRow->titleTextField()->textColor(), colouredRow->disabledTextColor());

    auto parent = node("More");
    parent->setChildren({node("a")});
    std::unique_ptr<VQX3CommonMenuItemView> parentRow(rowFor(parent));
    EXPECT_TRUE(parentRow->submenuIndicatorImageView()->isVisibleTo(parentRow.get()));
    EXPECT_EQ(parentRow->submenuIndicatorImageView()->image(), parentRow->normalSubmenuIndicator());
    parentRow->updateStateWithHighlightedState(true);
    EXPECT_EQ(parentRow->submenuIndicatorImageView()->image(), parentRow->highlightedSubmenuIndicator());

    auto tick = node("Do not disturb", 5);
    std::unique_ptr<VQX3CommonMenuItemView> tickRow(rowFor(tick));
    EXPECT_EQ(tickRow->capabilityEnabledIconImageView()->opacity(), 0);
    tickRow->updateStateWithHighlightedState(true);
    EXPECT_EQ(tickRow->capabilityEnabledIconImageView()->opacity(), 0);
    tick->setRepresentedFeatureEnabled(true);
    EXPECT_EQ(tickRow->capabilityEnabledIconImageView()->opacity(), 1);
    const QImage normalTick = tickRow->capabilityEnabledIconImageView()->image();
    tick->setEnabled(false);
    EXPECT_EQ(tickRow->capabilityEnabledIconImageView()->opacity(), 1);
    EXPECT_NE(tickRow->capabilityEnabledIconImageView()->image(), normalTick); // the disabled tick

    auto described = node("Forward", 3, false);
    described->setMenuNodeDescription("to voicemail");
    described->setChildren({node("a")});
    std::unique_ptr<VQX3CommonMenuItemView> describedRow(rowFor(described));
    EXPECT_TRUE(describedRow->submenuIndicatorImageView()->image().isNull());
    EXPECT_EQ(describedRow->descriptionTextField()->text(), "to voicemail");
    EXPECT_EQ(describedRow->descriptionTextField()->textColor(), halfWhite);

    // Disabled later, a row other than the described one keeps the arrow it showed.
    auto disabledParent = node("Transfer");
    disabledParent->setChildren({node("a")});
    std::unique_ptr<VQX3CommonMenuItemView> disabledRow(rowFor(disabledParent));
    disabledParent->setEnabled(false);
    EXPECT_EQ(disabledRow->submenuIndicatorImageView()->image(), disabledRow->normalSubmenuIndicator());

    auto calls = node("Calls", 2);
    calls->setAutomationIdentifier(VQX3AutomationMenuItemViewTitleTextFieldIdentifier);
    std::unique_ptr<VQX3CommonMenuItemView> header(rowFor(calls));
    header->updateStateWithHighlightedState(true);
    EXPECT_EQ(header->titleTextField()->textColor(), white);
    EXPECT_TRUE(header->objectName().isEmpty()) << "a section header carries no identifier";
}

TEST(MenuItemViewTest, TooltipFollowsTheNodeCallbacks) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    ScheduledTooltipPresenter::install();
    struct Case {
        bool message, condition, conditionResult, shown;
    };
    const std::vector<Case> cases = {
        {true, false, false, true}, {true, true, false, false}, {false, true, true, false}, {true, true, true, true}};
    for (const Case& c : cases) {
        auto n = node("Row");
        if (c.message) {
            n->setCustomTooltipMessageBlock([] { return QStringLiteral("Hint"); });
        }
        if (c.condition) {
            n->setCustomTooltipConditionBlock([result = c.conditionResult] { return result; });
        }
        std::unique_ptr<VQX3MenuItemView> row(VQX3MenuItemViewFactory::viewForMenuNode(n));
        row->resize(252, 30);
        row->show();
        row->handleMouseEntered();
        clock->advance(0.5);
        EXPECT_EQ(row->tooltipHandler()->isTooltipShown(), c.shown) << c.message << c.condition << c.conditionResult;
        row->handleMouseExited();
        EXPECT_FALSE(row->tooltipHandler()->isTooltipShown());
    }
}

TEST(MenuFlowTest, ExitSideTable) {
    const QSizeF size(252, 30);
    struct Case {
        QPointF point;
        int side;
    };
    const std::vector<Case> cases = {
        {{10, 10}, -1},
        {{-1, 10}, VQX3MenuFlowController::LeftSide},
        {{253, 10}, VQX3MenuFlowController::Right},
        {{10, 31}, VQX3MenuFlowController::Bottom},
        {{10, -1}, VQX3MenuFlowController::Top},
        {{-5, 40}, VQX3MenuFlowController::LeftSide},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQX3MenuFlowController::exitSide(c.point, size), c.side) << c.point.x() << "," << c.point.y();
    }
}

namespace {
struct Events : VQX3MenuFlowControlerDelegate {
    std::vector<QString> log;
    void menuDidClose() override { log.push_back("closed"); }
};

struct MenuFixture : ::testing::Test {
    QWidget ownerWindow;
    QPushButton* anchor = nullptr;
    QWidget* elsewhere = nullptr;
    std::shared_ptr<Events> events = std::make_shared<Events>();
    std::shared_ptr<VQX3MenuFlowController> flow = VQX3MenuFlowController::make(events);
    std::shared_ptr<VQX3MenuNode> root = node("root");
    std::unique_ptr<VQX3MenuWindow> window;

    void SetUp() override {
        ownerWindow.setGeometry(20, 20, 300, 300);
        anchor = new QPushButton("Menu", &ownerWindow);
        anchor->setGeometry(10, 10, 60, 30);
        elsewhere = new QWidget(&ownerWindow);
        elsewhere->setGeometry(10, 200, 100, 50);
        ownerWindow.show();
    }
    std::shared_ptr<VQX3MenuNode> add(const QString& title, std::shared_ptr<VQX3MenuNode> parent = nullptr) {
        auto n = node(title);
        auto& into = parent ? parent : root;
        auto children = into->children();
        children.append(n);
        into->setChildren(children);
        return n;
    }
    void show() {
        window = std::make_unique<VQX3MenuWindow>(flow, root);
        window->showRelativeToRect(QRectF(anchor->rect()), anchor);
        flow->setMenuOpen(true);
    }
    VQX3MenuTableViewController* first() const { return flow->menuFirstLevelController(); }
    VQX3MenuTableViewController* second() const { return flow->menuSecondLevelController(); }
    bool secondShown() const { return second() && second()->window()->isVisible(); }
};
} // namespace

TEST_F(MenuFixture, SizesComeFromTheOwnerForTheFirstTableOnly) {
    add("Audio call");
    auto tall = add("Recording");
    tall->setHeightOfView(55);
    auto more = add("More");
    add("Inner", more);
    flow->setWidthOfView(190);
    flow->setHeightOfView(34);
    show();
    EXPECT_EQ(first()->tableView()->columnWidth(), 190);
    EXPECT_EQ(first()->tableView()->rowHeight(), 34);
    EXPECT_EQ(flow->widthOfView(), 252);
    EXPECT_EQ(flow->heightOfView(), 30);
    EXPECT_EQ(first()->tableView()->rectOfRow(0).height(), 30);
    EXPECT_EQ(first()->tableView()->rectOfRow(1).height(), 55);
    EXPECT_EQ(window->geometry().height(), 30 + 55 + 30);
    EXPECT_TRUE(flow->hasEventMonitors());

    first()->mouseEnteredRow(2);
    ASSERT_TRUE(secondShown());
    EXPECT_EQ(second()->tableView()->columnWidth(), 252);
    // Right of the row, arrow-less placement: the submenu's top 15 above the row's middle.
    const QRect row = QRect(first()->tableView()->viewAtRow(2)->mapToGlobal(QPoint(0, 0)), QSize(190, 30));
    auto* submenu = static_cast<VQX3Popover*>(second()->window());
    EXPECT_EQ(submenu->chosenEdge(), VQX3PopoverPlacement::Right);
    EXPECT_EQ(submenu->geometry().left(), row.right() + 1);
    EXPECT_EQ(submenu->geometry().top(), row.top());
}

TEST_F(MenuFixture, AnEmptyRootShowsAWindowWithoutRows) {
    show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(first()->tableView()->numberOfRows(), 0);
    EXPECT_EQ(window->subViewController()->height(), 0);
}

TEST_F(MenuFixture, HoverOpensAndLeavingHidesTheSubmenuByTheSide) {
    auto more = add("More");
    add("Inner", more);
    auto deeper = add("Deeper", more);
    add("Deepest", deeper);
    auto disabled = add("Disabled");
    add("Hidden", disabled);
    disabled->setEnabled(false);
    add("Plain");
    show();

    first()->mouseEnteredRow(1);
    EXPECT_EQ(second(), nullptr); // a disabled row opens nothing
    EXPECT_NEAR(first()
                    ->tableView()
                    ->viewAtRow(1)
                    ->findChild<VQX3TextLabel*>(VQX3AutomationMenuItemViewTitleTextFieldIdentifier)
                    ->textColor()
                    .alphaF(),
                0.5, 0.001);

    first()->mouseEnteredRow(0);
    ASSERT_TRUE(secondShown());
    ASSERT_EQ(static_cast<VQX3Popover*>(second()->window())->chosenEdge(), VQX3PopoverPlacement::Right);
    first()->mouseExitedRow(0, QPointF(300, 15)); // towards the submenu
    EXPECT_TRUE(secondShown());
    first()->mouseExitedRow(0, QPointF(10, 15)); // still inside
    EXPECT_TRUE(secondShown());
    for (const QPointF& away : {QPointF(-2, 15), QPointF(10, -2), QPointF(10, 40)}) {
        first()->mouseEnteredRow(0);
        ASSERT_TRUE(secondShown());
        first()->mouseExitedRow(0, away);
        EXPECT_FALSE(secondShown()) << away.x() << "," << away.y();
    }

    // A row with children inside the submenu replaces the submenu: never three windows.
    first()->mouseEnteredRow(0);
    VQX3MenuTableViewController* submenu = second();
    submenu->mouseEnteredRow(1);
    EXPECT_NE(second(), submenu);
    EXPECT_FALSE(submenu->window()->isVisible());
    EXPECT_TRUE(secondShown());
    second()->mouseExitedRow(0, QPointF(10, 40)); // leaving a second-level row hides nothing
    EXPECT_TRUE(secondShown());
    int shownMenus = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        shownMenus += qobject_cast<VQX3MenuWindow*>(top) && top->isVisible();
    }
    EXPECT_EQ(shownMenus, 2);
}

TEST_F(MenuFixture, AClickClosesTheMenusBeforeTheHandlerRuns) {
    auto call = add("Call");
    call->setOnClickHandler(
        [this](const std::shared_ptr<VQX3MenuNode>& clicked) { events->log.push_back("handler " + clicked->title()); });
    auto off = add("Off");
    off->setOnClickHandler([this](const std::shared_ptr<VQX3MenuNode>&) { events->log.push_back("off"); });
    off->setEnabled(false);
    add("No handler");
    show();

    first()->tableViewDidClickedRow(-1);
    first()->tableViewDidClickedRow(1);
    first()->tableViewDidClickedRow(2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(events->log.empty());

    const QRect row = first()->tableView()->rectOfRow(0);
    QTest::mouseClick(first()->tableView(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(events->log, (std::vector<QString>{"closed", "handler Call"}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(flow->menuOpen());
    EXPECT_FALSE(flow->hasEventMonitors());

    flow->closeMenu(); // closed already: the delegate hears it again
    EXPECT_EQ(events->log.back(), "closed");
}

// A screen reader's press on an entry with a submenu opens the submenu (as the pointer
// resting on it does), and on an entry of the submenu chooses it.
TEST_F(MenuFixture, AScreenReadersPressOpensASubmenuAndChoosesItsEntry) {
    VQX3Accessibility::installButtonActions();
    auto transfer = add("Transfer Call");
    auto toNumber = add("To a number", transfer);
    toNumber->setOnClickHandler([this](const std::shared_ptr<VQX3MenuNode>&) { events->log.push_back("pad"); });
    show();
    const auto press = [](VQX3MenuTableViewController* table, qint64 row) {
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(table->tableView()->viewAtRow(row));
        ASSERT_TRUE(entry && entry->actionInterface());
        EXPECT_TRUE(entry->state().hasPopup == table->rootMenuNode()->children().at(row)->hasChildren());
        entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    press(first(), 0);
    ASSERT_TRUE(secondShown()) << "the submenu opens";
    EXPECT_TRUE(window->isVisible()) << "and the menu stays";
    EXPECT_TRUE(events->log.empty());
    press(second(), 0);
    EXPECT_EQ(events->log, (std::vector<QString>{"closed", "pad"}));
}

TEST_F(MenuFixture, PressesOutsideTheMenusAndTheAnchorClose) {
    auto more = add("More");
    add("Inner", more);
    show();
    first()->mouseEnteredRow(0);
    ASSERT_TRUE(secondShown());

    flow->onMouseDown(first()->mapToGlobal(QPoint(5, 5)));
    flow->onMouseDown(second()->mapToGlobal(QPoint(5, 5)));
    QTest::mouseClick(anchor, Qt::LeftButton); // through the monitor: the anchor handles its own press
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(&ownerWindow, Qt::Key_A); // a key the menu does not take
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(events->log.empty());

    QTest::mouseClick(elsewhere, Qt::RightButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(secondShown());
    EXPECT_EQ(events->log, std::vector<QString>{"closed"});

    flow->setIgnoreRelativeViewWhenClosing(true);
    window->showRelativeToRect(QRectF(anchor->rect()), anchor);
    EXPECT_TRUE(flow->hasEventMonitors());
    flow->onMouseDown(anchor->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MenuFixture, ReloadingWithANewRootWaitsForTheMainQueue) {
    add("Old");
    show();
    auto fresh = node("fresh root");
    add("New one", fresh);
    add("New two", fresh);
    flow->reloadWithRootMenuNode(fresh);
    EXPECT_EQ(first()->tableView()->numberOfRows(), 1);
    TestSupport::processEvents();
    EXPECT_EQ(first()->tableView()->numberOfRows(), 2);
    EXPECT_EQ(first()->rootMenuNode(), fresh);

    auto again = node("again");
    add("Only", again);
    flow->updateMenuWithRootNode(again);
    EXPECT_EQ(first()->tableView()->numberOfRows(), 1);
}

// The keyboard alone while the menu is open (the focus stays with the window that opened
// it): the arrows go down and up the entries past a disabled one, Right opens an entry's
// submenu and goes into it, Left comes back, Return chooses and Escape closes; Space,
// Return and Tab are the menu's only once Up or Down has gone into it.
TEST_F(MenuFixture, TheKeyboardGoesThroughTheEntriesIntoASubmenuAndChooses) {
    QStringList chosen;
    const auto choosing = [&](const QString& title) {
        auto entry = add(title);
        entry->setOnClickHandler([&chosen, title](const std::shared_ptr<VQX3MenuNode>&) { chosen << title; });
        return entry;
    };
    choosing("Transfer");
    add("Disabled")->setEnabled(false);
    auto merge = add("Merge");
    add("with Bob", merge)->setOnClickHandler([&](const std::shared_ptr<VQX3MenuNode>&) { chosen << "with Bob"; });
    ownerWindow.activateWindow();
    anchor->setFocus();
    show();
    ASSERT_TRUE(flow->hasEventMonitors());

    QTest::keyClick(anchor, Qt::Key_Down);
    QTest::keyClick(anchor, Qt::Key_Down);
    EXPECT_TRUE(secondShown()) << "Down passes the disabled entry to Merge and opens its submenu";
    QTest::keyClick(anchor, Qt::Key_Right);
    QTest::keyClick(anchor, Qt::Key_Left);
    QTest::keyClick(anchor, Qt::Key_Up);
    EXPECT_FALSE(secondShown()) << "back on Transfer, the submenu goes";
    QTest::keyClick(anchor, Qt::Key_Down);
    QTest::keyClick(anchor, Qt::Key_Right);
    QTest::keyClick(anchor, Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{"with Bob"});
    EXPECT_FALSE(window->isVisible()) << "choosing closes the menu";
    EXPECT_EQ(events->log, std::vector<QString>{"closed"});
    TestSupport::processEvents();
    QTest::keyClick(anchor, Qt::Key_Down);
    EXPECT_EQ(chosen, QStringList{"with Bob"}) << "the keys go back to the window once the menu is closed";

    // A menu the keyboard has not gone into leaves Space, Return and Tab to the focused
    // window: nothing is chosen and the menu stays open; Escape closes it.
    show();
    QTest::keyClick(anchor, Qt::Key_Space);
    QTest::keyClick(anchor, Qt::Key_Return);
    QTest::keyClick(anchor, Qt::Key_Tab);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(chosen, QStringList{"with Bob"});
    QTest::keyClick(anchor, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(flow->hasEventMonitors());
}
