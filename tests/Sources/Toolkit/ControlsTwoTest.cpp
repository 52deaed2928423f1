/*
 * Drives a set of Qt controls (popover, menu entries, table cells, buttons, hover views, sliders,
 * disclosure sections) through their states and checks what they show and report. Input comes in
 * two ways: direct calls to handlers such as handleMouseEntered, and Qt events sent through QTest
 * or sendEvent, which also cover event routing. Tooltip delays run on the clock the tests advance
 * by hand, while animations and window exposure are awaited in the running event loop. Within a
 * test the steps build on one another: counters and widget state carry over, so a step moved or
 * dropped changes what later expectations see.
 */
#include "ScheduledTooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"
#include "Sources/Toolkit/VQX3ProgressIndicator.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include "Platform/Foundation/Clock.h"
#include "ControlsFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include <cmath>

#include <gtest/gtest.h>

using TestSupport::LogCapture;
using TestSupport::processEvents;
using TestSupport::runUntil;
using VQX3ColorExtension::colorForKeyPath;

// Follows one popover through two showings. The event monitors must be there while it is up and
// gone once it closes, whichever way it closes, so the checks on isVisible and hasEventMonitors go
// in pairs.
TEST_F(ControlsFixture, ToggledPopoverClosesOnAPressInTheAnchorWindowOnly) {
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(20, 20, 60, 24);
    auto* elsewhere = new QWidget(&window);
    elsewhere->setGeometry(200, 200, 100, 60);
    elsewhere->show();
    anchor->show();
    VQX3ToggledPopover popover;
    auto* content = new QWidget;
    content->resize(120, 80);
    popover.setSubViewController(content);
    EXPECT_FALSE(popover.hasEventMonitors());
    // The rect is in the anchor's own coordinates, hence rect() and not geometry().
    popover.showRelativeToRect(QRectF(anchor->rect()), anchor);
    ASSERT_TRUE(popover.isVisible());
    EXPECT_TRUE(popover.hasEventMonitors());

    // On the anchor, on the popover: nothing closes.
    QTest::mouseClick(anchor, Qt::LeftButton);
    EXPECT_TRUE(popover.isVisible());
    // onMouseDown is handed a global point here, so the popover's centre is mapped before the
    // call.
    popover.onMouseDown(popover.mapToGlobal(popover.rect().center()));
    EXPECT_TRUE(popover.isVisible());
    // An extra area reaching far out of the popover, over the other view.
    popover.setAdditionalNonClosingArea(
        QRectF(QPointF(content->mapFromGlobal(global(elsewhere, QPoint(0, 0)))), QSizeF(elsewhere->size())));
    // The extra area was given in the content's coordinates: the other view's top left corner
    // mapped through the screen, with its size of 100 by 60. The press at (10, 10) of that view is
    // therefore inside it.
    QTest::mouseClick(elsewhere, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(popover.isVisible());
    // Outside the anchor's window: left to the key-window rules.
    popover.onMouseDown(global(&window, QPoint(-50, -50)));
    EXPECT_TRUE(popover.isVisible());

    // An empty rect takes the extra area away. The next press lands on the same point as before
    // and now closes the popover, which shows that the area had been holding it open.
    popover.setAdditionalNonClosingArea(QRectF());
    QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(popover.hasEventMonitors());

    // Shown again: a monitor again; a second showing keeps it; deactivation closes.
    popover.showRelativeToRect(QRectF(anchor->rect()), anchor);
    popover.showRelativeToRect(QRectF(anchor->rect()), anchor);
    EXPECT_TRUE(popover.hasEventMonitors());
    // Calls the notification handler directly, so the test need not take the focus from the whole
    // application.
    popover.applicationDidResignActiveNotification();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(popover.hasEventMonitors());
}

// The bubble differs from a plain view in its arrow picture; background colour and corner radius
// must match, so a change to one body has to reach the other.
TEST_F(ControlsFixture, DecoratedViewAndBubbleShareTheBody) {
    VQX3DecoratedView plain;
    // The factory returns a raw pointer, and the test takes ownership of it.
    std::unique_ptr<VQX3DecoratedView> bubble(VQX3DecoratedView::bubbleView());
    EXPECT_EQ(plain.backgroundColor(), colorForKeyPath("VQX3OffWhite"));
    EXPECT_EQ(bubble->backgroundColor(), plain.backgroundColor());
    EXPECT_EQ(plain.cornerRadius(), 5);
    EXPECT_EQ(bubble->cornerRadius(), 5);
    EXPECT_TRUE(plain.arrowView()->image().isNull());
    EXPECT_FALSE(bubble->arrowView()->image().isNull());
}

namespace {
// Refuses to let a click close the menu. The tests keep it in a local shared_ptr for as long as an
// item may ask it, and replace it with an empty delegate to get the closing behaviour.
struct KeepOpen : VQX3LineAppearanceMenuItemViewDelegate {
    bool shouldCloseMenuOnMenuItemClick(QAction*) override { return false; }
};
} // namespace

// Calls the item's mouse handlers directly, so the hover, check, disabled and closing rules are
// tested without depending on pointer events reaching a popup window.
TEST_F(ControlsFixture, StatefulIconMenuItemSizesHoversAndClicks) {
    // The expected widths are measured with the menu font at the scaled size of 13. If the item's
    // font changes, this has to change with it, or the sums below no longer match.
    QFont menuFont = QApplication::font("QMenu");
    menuFont.setPixelSize(VQX3FontExtension::scaledPixelSize(13));
    const double titleWidth = std::ceil(QFontMetricsF(menuFont).horizontalAdvance("Bridged line 2"));
    VQX3StatefulIconMenuItemView plain("Bridged line 2", QImage(), QImage(), {});
    EXPECT_EQ(plain.iconImageView(), nullptr);
    EXPECT_EQ(plain.height(), 24);
    // Without an icon the width is the title's, rounded up, plus 22. A title measuring 80.3 gives
    // 81 + 22 = 103.
    EXPECT_EQ(plain.width(), int(titleWidth + 22));

    const QImage icon = swatch(Qt::red), alternate = swatch(Qt::green);
    auto keepOpen = std::make_shared<KeepOpen>();
    QMenu menu;
    auto* action = new QWidgetAction(&menu);
    auto* item = new VQX3StatefulIconMenuItemView("Revert automatically", icon, alternate, keepOpen);
    // The action takes ownership of the item, and the menu owns the action as its parent, so both
    // go with the menu at the end of the test.
    action->setDefaultWidget(item);
    menu.addAction(action);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    // With an icon the extra is 51 where it was 22, so the icon column adds 29.
    EXPECT_EQ(item->width(), int(std::ceil(QFontMetricsF(menuFont).horizontalAdvance("Revert automatically")) + 51));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());

    item->handleMouseEntered();
    EXPECT_EQ(item->iconImageView()->image(), alternate);
    // isVisibleTo asks whether the view would show if the item did, so the answer does not hang on
    // the state of the windows above it.
    EXPECT_TRUE(item->hoverBgView()->isVisibleTo(item));
    EXPECT_EQ(item->titleTextField()->textColor(), colorForKeyPath("VQX3White"));
    item->setChecked(true);
    EXPECT_TRUE(item->checkmarkImageView()->isVisibleTo(item));
    item->setChecked(false);
    EXPECT_FALSE(item->checkmarkImageView()->isVisibleTo(item));
    // The delegate keeps the menu open; the item stays hovered.
    item->handleMouseUp();
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(item->hover());
    item->handleMouseExited();
    EXPECT_EQ(item->iconImageView()->image(), icon);

    // Disabled: no hover look, clicks ignored.
    item->setEnabled(false);
    item->handleMouseEntered();
    EXPECT_FALSE(item->hoverBgView()->isVisibleTo(item));
    item->handleMouseUp();
    EXPECT_EQ(triggered, 1);
    // Without a delegate the menu closes after the action.
    item->setEnabled(true);
    // An empty delegate counts as consent to close.
    item->setDelegate({});
    item->handleMouseUp();
    EXPECT_EQ(triggered, 2);
    EXPECT_FALSE(menu.isVisible());
    // Closing the menu ends the hover by itself: no exit was sent after the last enter.
    EXPECT_FALSE(item->hover());
}

// Repeats the click rules with real mouse events on an exposed popup, where the menu's own event
// handling takes part. Both the action's signal and the menu's are counted, to show that the menu
// also hears of the click.
TEST_F(ControlsFixture, StatefulIconMenuItemKeepsARealMenuOpenWhenAsked) {
    auto keepOpen = std::make_shared<KeepOpen>();
    QMenu menu;
    menu.addAction("Settings");
    auto* action = new QWidgetAction(&menu);
    auto* item = new VQX3StatefulIconMenuItemView("Revert automatically", QImage(), QImage(), keepOpen);
    action->setDefaultWidget(item);
    menu.addAction(action);
    int triggered = 0, menuTriggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    QObject::connect(&menu, &QMenu::triggered, [&] { ++menuTriggered; });
    menu.popup(global(&window, QPoint(20, 20)));
    // The popup must be on screen before it is clicked, so a failure here ends the test at once.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_TRUE(item->isVisible());

    // Pressed and released on the item: the action runs and the menu stays up.
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    // Lets queued work run first; a close that was merely postponed would otherwise slip past the
    // visibility check below.
    processEvents();
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(menuTriggered, 1);
    EXPECT_TRUE(menu.isVisible());
    // A second click shows that the first left both item and menu ready for use.
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    processEvents();
    EXPECT_EQ(triggered, 2);
    EXPECT_TRUE(menu.isVisible());
    // A release outside the item is no click.
    QTest::mousePress(item, Qt::LeftButton, {}, item->rect().center());
    // The press was inside, but the release is 5 pixels above and to the left of the item. Both
    // have to be inside for a click, so the count stays at 2.
    QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(triggered, 2);

    // Asked to close: the menu goes after the action.
    item->setDelegate({});
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    processEvents();
    EXPECT_EQ(triggered, 3);
    EXPECT_FALSE(menu.isVisible());
}

// In the menu the arrows reach the entry, which shows the hover look while it holds the
// focus, and Return is its click: the action runs and the delegate keeps the menu open.
TEST_F(ControlsFixture, StatefulIconMenuItemGoesByTheMenusKeys) {
    auto keepOpen = std::make_shared<KeepOpen>();
    QMenu menu;
    auto* action = new QWidgetAction(&menu);
    auto* item = new VQX3StatefulIconMenuItemView("Revert automatically", QImage(), QImage(), keepOpen);
    action->setDefaultWidget(item);
    menu.addAction(action);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    menu.popup(global(&window, QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Keyboard focus goes to the active window, so the popup is activated before the keys are
    // sent.
    menu.activateWindow();
    // Nothing is selected yet, so Down moves to the first entry, here the sole one. The focus may
    // arrive a little later, which is why the next line polls for it.
    QTest::keyClick(&menu, Qt::Key_Down);
    ASSERT_TRUE(runUntil([&] { return item->hasFocus(); }));
    EXPECT_TRUE(item->hover());
    EXPECT_TRUE(item->hoverBgView()->isVisibleTo(item));
    // Sent to the item, not the menu, since the item holds the focus by now.
    QTest::keyClick(item, Qt::Key_Return);
    processEvents();
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(menu.isVisible());
    item->setDelegate({});
    // Space counts as a click just as Return does. With the delegate gone, the same kind of key
    // press now closes the menu and ends the hover.
    QTest::keyClick(item, Qt::Key_Space);
    processEvents();
    EXPECT_EQ(triggered, 2);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(item->hover());
}

// Walks one row through hover, active, arrow, disabled and spinner looks. Which part changes on
// hover depends on the arrow: a plain row changes its background, a row with an arrow its text and
// arrow. The tooltip works apart from both.
TEST_F(ControlsFixture, MenuTableCellHoverActiveAndTooltip) {
    auto* cell = new VQX3MenuTableCellView(&window);
    cell->setGeometry(0, 0, 240, 32);
    cell->show();
    cell->setMenuLabel("Audio");
    cell->setCustomToolTip("Microphone and speaker");
    const QColor white = colorForKeyPath("VQX3White"), blueGray = colorForKeyPath("VQX3BlueGray");
    // Never enabled: no highlight, but the tooltip shows.
    cell->handleMouseEntered();
    EXPECT_EQ(cell->highlightedColorView()->backgroundColor(), QColor(Qt::white));
    // Half a second on the test's clock is enough to bring the tooltip out, with no real waiting.
    clock->advance(0.5);
    EXPECT_EQ(cell->tooltipHandler()->shownMessage(), "Microphone and speaker");
    cell->handleMouseExited();
    EXPECT_FALSE(cell->tooltipHandler()->isTooltipShown());

    // A plain row changes its background, not its text colour.
    cell->setEnabled(true);
    cell->handleMouseEntered();
    EXPECT_EQ(cell->highlightedColorView()->backgroundColor(), colorForKeyPath("VQX3LightGray"));
    EXPECT_EQ(cell->menuItemLabel()->textColor(), blueGray);
    // Made active while hovered, then inactive: the normal look, under the pointer too.
    cell->setActive(true);
    // An active row swaps the two colours: blue gray behind, white text. This wins over the light
    // gray of the hover still in progress.
    EXPECT_EQ(cell->highlightedColorView()->backgroundColor(), blueGray);
    // Taking the hover highlight off must leave the active look alone, so the text is still white.
    cell->setHoverHighlight(false);
    EXPECT_EQ(cell->menuItemLabel()->textColor(), white);
    cell->setActive(false);
    EXPECT_EQ(cell->highlightedColorView()->backgroundColor(), white);
    EXPECT_EQ(cell->menuItemLabel()->textColor(), blueGray);
    // The label has a background of its own, which must not be left in the hover gray either.
    EXPECT_NE(cell->menuItemLabel()->backgroundColor(), colorForKeyPath("VQX3LightGray"));
    cell->handleMouseExited();

    // A row with an arrow changes text colours and the arrow, not the background.
    cell->setArrowVisibility(true);
    cell->handleMouseEntered();
    EXPECT_EQ(cell->highlightedColorView()->backgroundColor(), white);
    // QColor stores alpha as a 16-bit integer, so 0.7 comes back as roughly 0.70001 or 0.69999.
    // The tolerance is still tight enough to catch an alpha rounded to 8 bits: 178/255 is 0.698
    // and 179/255 is 0.702.
    EXPECT_NEAR(cell->menuItemLabel()->textColor().alphaF(), 0.7, 0.001);
    EXPECT_DOUBLE_EQ(cell->arrowImageView()->opacity(), 0.7);
    // A pending tooltip dies with the cell's leaving its window.
    cell->hide();
    clock->advance(1);
    EXPECT_FALSE(cell->tooltipHandler()->isTooltipShown());
    cell->setEnabled(false);
    EXPECT_NEAR(cell->menuItemLabel()->textColor().alphaF(), 0.7, 0.001);
    // The spinner turns while shown.
    cell->setSpinnerVisibility(true);
    EXPECT_TRUE(cell->spinnerView()->isAnimating());
    // The row itself is hidden by now, so isVisible would be false whatever the spinner does.
    // isHidden reports the spinner's own flag.
    EXPECT_FALSE(cell->spinnerView()->isHidden());
    cell->setSpinnerVisibility(false);
    EXPECT_FALSE(cell->spinnerView()->isAnimating());
    EXPECT_TRUE(cell->spinnerView()->isHidden());
}

// The cell dims its button on hover while enabled, and asks a callback for the tooltip text. The
// two are independent: a disabled cell stays at full opacity but still shows its tooltip.
TEST_F(ControlsFixture, MenuTableButtonCellClicksAndTooltip) {
    auto* cell = new VQX3MenuTableButtonCellView(&window);
    cell->setGeometry(0, 40, 240, 32);
    cell->show();
    int clicks = 0;
    cell->configureWithConfigurationItem("Reset settings", [&] { ++clicks; });
    EXPECT_EQ(cell->button()->buttonTitle(), "Reset settings");
    EXPECT_EQ(cell->button()->normalTitleColor(), colorForKeyPath("VQX3MidBlue"));
    QTest::mouseClick(cell->button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // An empty message means no tooltip at all, however long the pointer stays.
    cell->setCustomTooltipMessageBlock([] { return QString(); });
    cell->handleMouseEntered();
    EXPECT_DOUBLE_EQ(cell->buttonAlpha(), 0.7);
    clock->advance(1);
    EXPECT_FALSE(cell->tooltipHandler()->isTooltipShown());
    cell->handleMouseExited();
    EXPECT_DOUBLE_EQ(cell->buttonAlpha(), 1.0);
    cell->setCustomTooltipMessageBlock([] { return QStringLiteral("Asks first"); });
    cell->setEnabled(false);
    cell->handleMouseEntered();
    EXPECT_DOUBLE_EQ(cell->buttonAlpha(), 1.0);
    clock->advance(0.5);
    EXPECT_EQ(cell->tooltipHandler()->shownMessage(), "Asks first");
    // The next line calls the returned function, and calling an empty one would be an error, so
    // the test stops here if there is none.
    ASSERT_TRUE(cell->customTooltipMessageBlock());
    EXPECT_EQ(cell->customTooltipMessageBlock()(), "Asks first");
}

// The outer control keeps the hover, pressed and enabled states and passes the matching picture to
// three places: the underlying button, the background view and an optional foreground view. The
// real mouse events go to the underlying button, and the outer state is then read back.
TEST_F(ControlsFixture, PlainButtonStatesPressAndActions) {
    auto* button = new VQX3PlainButton(&window);
    button->setGeometry(10, 10, 100, 30);
    button->show();
    const QImage normal = swatch(Qt::red), disabled = swatch(Qt::gray), pressed = swatch(Qt::blue);
    const QImage normalBackground = swatch(Qt::white), pressedBackground = swatch(Qt::black);
    button->setNormalImage(normal);
    button->setNormalBackgroundImage(normalBackground);
    button->setNormalBackgroundColor(Qt::yellow);
    button->setAlternativeBackgroundColor(Qt::cyan);
    EXPECT_EQ(button->underlyingButton()->attributedTitle(), QString());
    // The size hint leaves at least 16 beyond the picture's width.
    EXPECT_GE(button->sizeHint().width(), normal.width() + 16);

    // Hover without hover values shows the normal ones.
    button->handleMouseEntered();
    EXPECT_EQ(button->underlyingButton()->image(), normal);
    EXPECT_EQ(button->backgroundImageView()->image(), normalBackground);
    button->handleMouseExited();

    // Pressed: the pressed background image only once set, whatever the foreground.
    auto* foreground = new VQX3ImageView;
    // From here on the foreground view must follow the button's state as well, as the pressed and
    // disabled checks below show.
    button->setForegroundImageView(foreground);
    button->setAlternativeImage(pressed);
    int own = 0;
    button->setAction([&](VQX3PlainButton*) { ++own; });
    QTest::mousePress(button->underlyingButton(), Qt::LeftButton);
    EXPECT_TRUE(button->alternative());
    // No pressed background picture is set yet, so the normal one stays although the button is
    // down.
    EXPECT_EQ(button->backgroundImageView()->image(), normalBackground);
    EXPECT_EQ(foreground->image(), pressed);
    // image() is the picture assigned for the normal state, shownImage() the one drawn now. While
    // pressed they differ, and the assigned one must not be overwritten.
    EXPECT_EQ(button->underlyingButton()->image(), normal);
    EXPECT_EQ(button->underlyingButton()->shownImage(), pressed) << "a momentary-change button shows its alternate";
    EXPECT_EQ(button->currentBackgroundColor(), QColor(Qt::cyan));
    QTest::mouseRelease(button->underlyingButton(), Qt::LeftButton);
    EXPECT_EQ(button->underlyingButton()->shownImage(), normal);
    EXPECT_FALSE(button->alternative());
    EXPECT_EQ(own, 1);
    button->setAlternativeBackgroundImage(pressedBackground);
    // Enters the pressed look without a mouse event, so no click results and the action counter
    // stays at 1.
    button->pressBegan();
    EXPECT_EQ(button->backgroundImageView()->image(), pressedBackground);
    button->pressEnded();

    // The disabled image shows only from the next update.
    button->setDisabledImage(disabled);
    EXPECT_EQ(button->underlyingButton()->image(), normal);
    // Changing the enabled state is the update that brings the disabled picture in, on the button
    // and on the foreground view alike.
    button->setEnabled(false);
    EXPECT_EQ(button->underlyingButton()->image(), disabled);
    EXPECT_EQ(foreground->image(), disabled);
    button->setEnabled(true);

    // A direct action bypasses the relay and its log line; releasing clears the own one.
    LogCapture log;
    // The log capture begins after the earlier click through the relay, so that click's line
    // cannot spoil the check for absence below.
    int direct = 0;
    button->setActionWithTarget([&] { ++direct; });
    QTest::mouseClick(button->underlyingButton(), Qt::LeftButton);
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(own, 1);
    EXPECT_FALSE(log.contains("buttonClicked:VQX3PlainButtonTitle"));
    button->releaseActionAndTarget();
    // Releasing clears the button's own action; the direct one is removed separately here. The
    // next click then goes through the relay again: it is logged, but there is no action left to
    // raise the counter.
    button->underlyingButton()->setDirectAction(nullptr);
    QTest::mouseClick(button->underlyingButton(), Qt::LeftButton);
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(log.contains("buttonClicked:VQX3PlainButtonTitle"));

    // A titled button draws its title in the state's colour.
    button->setTitle("Dial");
    button->setHoverTitleColor(Qt::green);
    // A title is set now, so entering must colour it with the hover colour and not merely swap
    // pictures.
    button->handleMouseEntered();
    EXPECT_EQ(button->underlyingButton()->titleColor(), QColor(Qt::green));
}

// Checks the defaults first, then that the state of a toggle can be changed from both ends: by a
// click on the underlying button and by setButtonState from code.
TEST_F(ControlsFixture, PlainButtonTypesStateAndScaling) {
    auto* button = new VQX3PlainButton(&window);
    button->setGeometry(0, 0, 40, 40);
    const QImage off = swatch(Qt::red), on = swatch(Qt::blue);
    button->setNormalImage(off);
    button->setAlternativeImage(on);
    EXPECT_EQ(button->imagePosition(), VQX3PlainButtonUnderlayingButton::ImageOverlaps);
    EXPECT_EQ(button->imageScaling(), VQX3ImageScaling::None);

    // A toggle keeps its state and shows its alternate image while on.
    button->setButtonType(VQX3PlainButtonUnderlayingButton::Toggle);
    EXPECT_TRUE(button->underlyingButton()->isCheckable());
    // The click goes to the underlying button, and buttonState of the outer control must report
    // it.
    button->underlyingButton()->click();
    EXPECT_TRUE(button->buttonState());
    EXPECT_EQ(button->underlyingButton()->shownImage(), on);
    button->setButtonState(false);
    EXPECT_EQ(button->underlyingButton()->shownImage(), off);

    // The foreground image view takes the button's scaling.
    auto* foreground = new VQX3ImageView;
    button->setForegroundImageView(foreground);
    button->setImageScaling(VQX3ImageScaling::ProportionallyUpOrDown);
    EXPECT_EQ(foreground->imageScaling(), VQX3ImageScaling::ProportionallyUpOrDown);
}

// Placement is a static calculation on sizes, so no window or fixture is needed.
TEST(PlainButtonPlacementTest, ImagePositionsAndScalings) {
    using B = VQX3PlainButtonUnderlayingButton;
    // Image left: 20 + a gap of 2 + 50 makes 72, centred in 100 from x = 14, so the title starts
    // at 14 + 20 + 2 = 36. Image right puts the title at 14 and the image at 14 + 50 + 2 = 66.
    // Image above: 20 + 2 + 14 makes 36, centred in 40 from y = 2, so the title starts at 24;
    // below, the image starts at 2 + 14 + 2 = 18.
    const QRectF bounds(0, 0, 100, 40);
    const QSizeF image(20, 20), title(50, 14);
    // Scaling 2 keeps the image at 20 by 20. Scaling 3 keeps its proportions and grows it to the
    // height of 40, which leaves x = (100 - 40) / 2 = 30. Scaling 1 stretches it to the full 100
    // by 40. Scaling 0, tested after the loop, brings 80 by 80 down to 40 by 40 at the same x of
    // 30.
    struct Case {
        unsigned position, scaling;
        QRectF image, title;
    } cases[] = {
        {B::NoImage, 2, QRectF(), bounds},
        {B::ImageOnly, 2, QRectF(40, 10, 20, 20), QRectF()},
        {B::ImageLeft, 2, QRectF(14, 10, 20, 20), QRectF(36, 0, 50, 40)},
        {B::ImageRight, 2, QRectF(66, 10, 20, 20), QRectF(14, 0, 50, 40)},
        {B::ImageAbove, 2, QRectF(40, 2, 20, 20), QRectF(0, 24, 100, 14)},
        {B::ImageBelow, 2, QRectF(40, 18, 20, 20), QRectF(0, 2, 100, 14)},
        {B::ImageOverlaps, 2, QRectF(40, 10, 20, 20), bounds},
        // Scalings of an image only: up or down fills the height, axes stretch it.
        {B::ImageOnly, 3, QRectF(30, 0, 40, 40), QRectF()},
        {B::ImageOnly, 1, bounds, QRectF()},
    };
    for (const Case& c : cases) {
        const B::Placement placed = B::placement(bounds, image, title, c.position, c.scaling);
        // A failed row does not stop the loop, so the message names the position and scaling it
        // belongs to.
        EXPECT_EQ(placed.image, c.image) << "position " << c.position << " scaling " << c.scaling;
        EXPECT_EQ(placed.title, c.title) << "position " << c.position << " scaling " << c.scaling;
    }
    // An image larger than the area shrinks to fit under the default scaling.
    EXPECT_EQ(B::placement(bounds, QSizeF(80, 80), QSizeF(), B::ImageOnly, 0).image, QRectF(30, 0, 40, 40));
}

// Begin and end actions are counted to tell a reported change of hover from a silent one.
TEST_F(ControlsFixture, HoverViewActionsRefreshAndReparent) {
    auto* view = new VQX3HoverView(&window);
    view->setGeometry(0, 0, 50, 50);
    view->show();
    int begins = 0, ends = 0;
    view->setHoverBeginAction([&](VQX3HoverView*) { ++begins; });
    view->setHoverEndAction([&](VQX3HoverView*) { ++ends; });
    EXPECT_EQ(view->trackingAreaOptions(), 577u);
    view->handleMouseEntered();
    EXPECT_TRUE(view->hover());
    // The pointer rests away from the new window, so showing there enters nothing.
    QWidget other;
    // The window covers x from 450 and y from 350, so a pointer at (300, 250) lies outside it. A
    // pointer inside could send an enter of its own and upset the counts.
    other.setGeometry(450, 350, 120, 120);
    QCursor::setPos(300, 250);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    view->setParent(&other);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    view->show();
    // Moving to another window ends the hover quietly, and the later leave is not
    // reported either.
    EXPECT_FALSE(view->hover());
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 0);
    QEvent leave(QEvent::Leave);
    // The hover is already over, so this leave finds nothing to end and the end action stays
    // silent.
    QApplication::sendEvent(view, &leave);
    EXPECT_EQ(ends, 0);
    // In the new window the pointer is tracked as before.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(view->hover());
    EXPECT_EQ(begins, 2);
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->hover());
    EXPECT_EQ(ends, 1);
    // Taken out of the second window and deleted here; as a child it would otherwise be deleted by
    // that window at the end of the test.
    view->setParent(nullptr);
    delete view;
}

// updateTrackingAreas works the hover out from the pointer's last known place and not from an
// enter event. The test moves the real pointer and checks the refresh before and after the event
// loop has run.
TEST_F(ControlsFixture, HoverRefreshReadsWhereThePointerIsAgainOnceThePointerMoved) {
    auto* view = new VQX3HoverView(&window);
    view->setGeometry(0, 0, 50, 50);
    window.show();
    // The points below are mapped to the screen, so the window must have its place there first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint inside = view->mapToGlobal(QPoint(10, 10));
    const QPoint outside = view->mapToGlobal(QPoint(200, 200));
    QCursor::setPos(inside);
    // One pass of the event loop lets the program learn of the move before the refresh reads it.
    QTest::qWait(1);
    view->updateTrackingAreas();
    EXPECT_TRUE(view->hover());
    // The reading stands until the program hears of the pointer's move (its event comes
    // on the next pass); then the refresh sees where the pointer went.
    QCursor::setPos(outside);
    // No events have run since the pointer moved, so the refresh still works from the earlier
    // point and the hover stays on.
    view->updateTrackingAreas();
    EXPECT_TRUE(view->hover());
    QTest::qWait(1);
    view->updateTrackingAreas();
    EXPECT_FALSE(view->hover());
    delete view;
}

// A hover button's callbacks hear of the pointer's own enter and exit, not of a refresh
// of the hover; every exit ends the hover work, also after code set the hover off.
TEST_F(ControlsFixture, HoverButtonCallbacksFollowThePointerNotARefresh) {
    auto* button = new VQX3HoverButton(&window);
    button->setGeometry(0, 0, 50, 50);
    int entered = 0;
    int exited = 0;
    button->setMouseEnteredCallback([&] { ++entered; });
    button->setMouseExitedCallback([&] { ++exited; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCursor::setPos(button->mapToGlobal(QPoint(10, 10)));
    QTest::qWait(1);
    // The pointer is over the button, so the refresh turns the hover on, yet the callback count
    // must stay at 0.
    button->updateTrackingAreas();
    EXPECT_TRUE(button->hover());
    EXPECT_EQ(entered, 0) << "a refresh changes the look only";
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(entered, 1);
    // Called from code, this ends the hover without running the exit callback.
    button->handleMouseExited();
    EXPECT_FALSE(button->hover());
    EXPECT_EQ(exited, 0);
    QEvent leave(QEvent::Leave);
    // The real leave event does run the callback, although the hover flag was already off. Code
    // that skips the work when the flag is off would lose this exit.
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(exited, 1) << "the exit is heard though the hover had ended";
    delete button;
}

// The border colour must be right straight after the setters, with no hover or other state change
// to bring it up to date; setting the hover colour must not replace it.
TEST_F(ControlsFixture, RoundedButtonShowsItsBorderAtOnce) {
    auto* button = new VQX3RoundedButton(&window);
    button->setNormalBorderColor(Qt::blue);
    button->setHoverBorderColor(Qt::green);
    EXPECT_EQ(button->borderColor(), QColor(Qt::blue));
}

// The bar is drawn in two parts that meet under the knob's centre. At the lowest value just the
// unfilled part is drawn, at the highest just the filled one, and in between both.
TEST_F(ControlsFixture, ImageSliderSplitsAtTheKnob) {
    QImage knob(10, 10, QImage::Format_ARGB32);
    knob.fill(Qt::black);
    VQX3ConfigurableScroller slider(knob, swatch(Qt::gray), swatch(Qt::blue), swatch(Qt::darkBlue),
                                    swatch(Qt::lightGray));
    slider.resize(110, 20);
    slider.setRange(0, 100);
    struct Case {
        int value;
        bool filled, unfilled;
    };
    for (const Case& c : {Case{0, false, true}, Case{50, true, true}, Case{100, true, false}}) {
        slider.setValue(c.value);
        QImage target(slider.size(), QImage::Format_ARGB32);
        // lastDrawn describes the latest painting, so the slider has to be rendered after each
        // change of value before it is read.
        slider.render(&target);
        EXPECT_EQ(slider.lastDrawn().filled, c.filled) << c.value;
        EXPECT_EQ(slider.lastDrawn().unfilled, c.unfilled) << c.value;
        // The split point is the knob's centre.
        const QRectF knobRect = slider.knobRect();
        // The knob picture is 10 wide, so its centre is 5 from its left edge. With the knob at x =
        // 50, the filled part would end and the unfilled part begin at 55, and the latter runs on
        // to the slider's edge at 110.
        EXPECT_DOUBLE_EQ(slider.cell()->createBackgroundKnobRect().x(), knobRect.x() + 5) << c.value;
        EXPECT_DOUBLE_EQ(slider.cell()->createForegroundKnobRect().right(), knobRect.x() + 5) << c.value;
        EXPECT_DOUBLE_EQ(slider.cell()->createBackgroundKnobRect().right(), 110);
    }
}

TEST_F(ControlsFixture, VolumeSliderAndScrollerKnobs) {
    VQX3DeviceSettingsSlider volume;
    volume.resize(100, 20);
    volume.setKnobImageName("dd_tick_normal");
    // The sums below use the picture's width, so without the picture there is no point in going
    // on.
    ASSERT_FALSE(volume.knobImage().isNull());
    const int w = volume.knobImage().width();
    volume.setRange(0, 10);
    volume.setValue(10);
    // At the highest value the knob's right side meets the end of the track. A picture 10 wide
    // would put the centre at 100 - 5 = 95 and make the fill 100 - 10 = 90 wide.
    EXPECT_DOUBLE_EQ(volume.knobRect().center().x(), 100 - std::ceil(w / 2.0));
    EXPECT_DOUBLE_EQ(volume.fillRect().width(), 100 - w);
    EXPECT_DOUBLE_EQ(volume.barRect().height(), 8.0);
    // Moved down by a quarter of its height, the knob sits on the bar, not below it.
    volume.setKnobImageName("avsett-slider-knob");
    // The tolerance is an eighth of the knob's height, half of the quarter it is moved by, so a
    // knob that is off by the whole move fails.
    EXPECT_NEAR(volume.knobRect().center().y(), volume.barRect().center().y(), volume.knobImage().height() / 8.0);
    // An unknown name must clear the old picture, not keep it. With no knob width to subtract, the
    // value 5 of 10 falls at exactly half of 100.
    volume.setKnobImageName("no-such-picture");
    EXPECT_TRUE(volume.knobImage().isNull());
    volume.setValue(5);
    EXPECT_DOUBLE_EQ(volume.knobRect().center().x(), 50); // the track is the whole width

    VQX3RoundKnobScroller round;
    round.resize(14, 200);
    round.setRange(0, 100);
    round.setPageStep(50);
    round.setKnobWidth(6);
    round.setCornerRadius(3);
    const QRectF frame = round.knobFrame();
    EXPECT_DOUBLE_EQ(frame.width(), 6);
    EXPECT_GT(frame.height(), 0);
    // The scroller is 14 wide, so the middle is 7; the knob may be off by up to 1.
    EXPECT_NEAR(frame.center().x(), 7, 1);

    VQX3BackgroundlessScroller clear;
    clear.resize(200, 14);
    clear.setRange(0, 100);
    clear.setPageStep(50);
    EXPECT_DOUBLE_EQ(clear.knobFrame().height(), 8.0);
    QImage target(clear.size(), QImage::Format_ARGB32);
    // The picture is filled with red first, and the render flags leave out the window background.
    // A pixel still red at the knob's centre therefore means that the scroller painted nothing
    // there.
    target.fill(Qt::red);
    clear.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(target.pixel(clear.knobFrame().center().toPoint())), QColor(Qt::red)); // invisible
}

namespace {
// Gives the section a fixed content height, so that open and closed can be told apart as 60 and 0.
struct Section : VQX3DisclosureViewController {
    using VQX3DisclosureViewController::VQX3DisclosureViewController;
    double contentViewHeight() const override { return 60; }
};
} // namespace

// Covers opening by code, toggling from the header, a resize that interrupts another, and deletion
// while a resize is running. Completions are awaited with a time limit because the height changes
// over time.
TEST_F(ControlsFixture, DisclosureSectionOpensAndClosesFromTheHeader) {
    auto* section = new Section("Call forwarding", 3, &window);
    section->setGeometry(0, 0, 240, 140);
    section->show();
    EXPECT_EQ(section->currentContentHeight(), 0);
    EXPECT_FALSE(section->headerViewSeparatorLine()->isHidden());
    EXPECT_TRUE(section->contentViewSeparatorLine()->isHidden());

    bool finished = false;
    std::vector<std::string> order;
    // In these steps the flag set to false leads to the open height of 60, and true to 0. Keep
    // this in mind when reading the calls below.
    section->setDisclosed(false);
    section->updateContentViewSizeWithAdditionalSizeUpdateBlock([&] { order.push_back("additional"); },
                                                                [&] {
                                                                    order.push_back("done");
                                                                    finished = true;
                                                                });
    // The additional block has already run when the call returns, while the completion waits for
    // the end of the resize. Hence one entry at this point.
    EXPECT_EQ(order, std::vector<std::string>{"additional"});
    ASSERT_TRUE(runUntil([&] { return finished; }, 3000));
    EXPECT_EQ(section->currentContentHeight(), 60);
    EXPECT_TRUE(section->headerViewSeparatorLine()->isHidden());
    EXPECT_FALSE(section->contentViewSeparatorLine()->isHidden());

    // A press on the header toggles through the triangle: closed, separators stay swapped.
    QTest::mousePress(section->mouseClickHandlerView(), Qt::LeftButton, {}, QPoint(120, 10));
    // The press must reach the flag and the triangle's state together, or the two would show
    // different things.
    EXPECT_TRUE(section->disclosed());
    EXPECT_TRUE(section->toggleButton()->state());
    ASSERT_TRUE(runUntil([&] { return section->currentContentHeight() == 0; }, 3000));
    EXPECT_FALSE(section->contentViewSeparatorLine()->isHidden());

    // A resize that interrupts a running one ends it: the earlier completion runs once.
    int earlier = 0;
    section->setDisclosed(false);
    section->updateContentViewSizeWithCompletionHandler([&] { ++earlier; });
    // Reverses the section while the opening is still under way. The earlier completion has to run
    // during this second call, not after it, and the check after closing makes sure it does not
    // run again.
    section->setDisclosed(true);
    section->updateContentViewSize();
    EXPECT_EQ(earlier, 1);
    ASSERT_TRUE(runUntil([&] { return section->currentContentHeight() == 0; }, 3000));
    EXPECT_EQ(earlier, 1);

    // The completion still runs when the section is gone meanwhile.
    finished = false;
    section->setDisclosed(false);
    section->updateContentViewSizeWithCompletionHandler([&] { finished = true; });
    // Deleted in the middle of the resize. The callback touches just a local variable of the test,
    // so it can still run without the section.
    delete section;
    EXPECT_TRUE(runUntil([&] { return finished; }, 3000));

    VQX3DisclosureViewController quiet("Plain", 0, &window);
    // Once the separators are switched off, toggling must not bring either line back, though it
    // normally swaps them.
    quiet.setSeparatorLineHidden(true);
    quiet.toggleDisclosure();
    EXPECT_TRUE(quiet.headerViewSeparatorLine()->isHidden());
    EXPECT_TRUE(quiet.contentViewSeparatorLine()->isHidden());
}

namespace {
// Counts the triggers. The test keeps its own pointer to it to read the count.
struct Triggers : VQX3ContinuousActionControllerDelegate {
    int count = 0;
    void continuousActionControllerDidTriggerAction(VQX3ContinuousActionController*) override { ++count; }
};
} // namespace

// Progress and user interaction are separate switches. Progress decides the title and the spinner
// and holds back the disabled colour; interaction alone decides whether a press is passed on.
TEST_F(ControlsFixture, ContinuousActionControllerStates) {
    auto* control = new VQX3ContinuousActionController(&window);
    control->setGeometry(0, 0, 160, 24);
    control->show();
    EXPECT_EQ(control->titleLabel()->text(), "");
    auto triggers = std::make_shared<Triggers>();
    control->setDelegate(triggers);
    control->setActionTitle("Search");
    control->setProgressTitle("Searching...");
    control->setTitleColor(Qt::blue);
    control->setDisabledTitleColor(Qt::gray);
    EXPECT_EQ(control->titleLabel()->text(), "Search");

    control->setInProgress(true);
    EXPECT_EQ(control->titleLabel()->text(), "Searching...");
    EXPECT_TRUE(control->spinnerAnimating());
    // Being in progress does not block the press, so the delegate still hears of it.
    QTest::mousePress(control->clickView(), Qt::LeftButton);
    EXPECT_EQ(triggers->count, 1);
    control->setUserInteractionEnabled(false);
    // Interaction is off, but the title keeps its normal blue while progress lasts. The gray
    // appears when progress ends, as checked further down.
    EXPECT_EQ(control->titleLabel()->textColor(), QColor(Qt::blue));
    QTest::mousePress(control->clickView(), Qt::LeftButton);
    EXPECT_EQ(triggers->count, 1);
    // A new action title set during progress is stored and not shown yet; it takes the label over
    // once progress ends.
    control->setActionTitle("Find");
    EXPECT_EQ(control->titleLabel()->text(), "Searching...");
    control->setInProgress(false);
    EXPECT_EQ(control->titleLabel()->text(), "Find");
    EXPECT_EQ(control->titleLabel()->textColor(), QColor(Qt::gray));
    EXPECT_FALSE(control->spinnerAnimating());
}
