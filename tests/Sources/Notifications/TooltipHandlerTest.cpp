/*
 * Drives tooltip handlers on a hand-moved clock, so a delay passes just when a test advances the
 * time. The tests ask a handler for a tooltip on a view, advance the clock, and then read the
 * handler's state and the window and label it shows. They follow a bubble through showing,
 * replacing, cancelling, closing by a click and being taken up again by another handler. The last
 * ones check the bubbles of toolkit controls and the bubble's colours and margins.
 */
#include "Sources/Notifications/VQX3TooltipHandler.h"
#include "Sources/Notifications/VQX3TooltipWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {
// The window owns the view, so the view is deleted with it and must not be deleted by a test.
// Members go in reverse order, which leaves the clock in place until the window is gone.
struct TooltipFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QWidget window;
    QWidget* view = nullptr;
    void SetUp() override {
        // Set before a test builds its handler, so that the handler's timers run on this clock and
        // start from its time, not from one an earlier test has moved.
        Clock::setCurrent(clock);
        window.setGeometry(50, 50, 300, 200);
        view = new QWidget(&window);
        view->setGeometry(20, 20, 100, 30);
        window.show();
    }
};
} // namespace

TEST_F(TooltipFixture, ShowsAfterTheDelayNextToTheView) {
    VQX3TooltipHandler handler;
    handler.showTooltipForView(view, "Mute the microphone");
    EXPECT_TRUE(handler.isTooltipPending());
    // No delay was given, so this brackets the default: nothing is shown at 0.49 s, and the bubble
    // is there at 0.49 + 0.02 = 0.51 s.
    clock->advance(0.49);
    EXPECT_FALSE(handler.isTooltipShown());
    clock->advance(0.02);
    EXPECT_TRUE(handler.isTooltipShown());
    EXPECT_EQ(handler.shownMessage(), "Mute the microphone");
    const QRect frame = handler.tooltipWindow()->geometry();
    // The view is 30 high, so its point (0, 30) is the first row below it, and the bubble starts
    // there without a gap. The centres may differ by one pixel because integer rectangles with an
    // even width have no exact middle.
    EXPECT_EQ(frame.top(), view->mapToGlobal(QPoint(0, view->height())).y());
    EXPECT_NEAR(frame.center().x(), view->mapToGlobal(view->rect().center()).x(), 1);
}

TEST_F(TooltipFixture, CancelStopsAPendingTooltipAndClosesAShownOne) {
    VQX3TooltipHandler handler;
    handler.cancelCurrentTooltip(); // harmless with nothing pending
    handler.showTooltipForView(view, "first", 0.5);
    handler.cancelCurrentTooltip();
    // Twice the delay that was asked for, so a timer that had survived the cancelling would have
    // fired by now.
    clock->advance(1);
    EXPECT_FALSE(handler.isTooltipShown());

    handler.showTooltipForView(view, "first", 0.5);
    handler.showTooltipForView(view, "second", 0.5); // replaces the pending one
    clock->advance(0.5);
    EXPECT_EQ(handler.shownMessage(), "second");
    handler.cancelCurrentTooltip();
    EXPECT_FALSE(handler.isTooltipShown());
}

TEST_F(TooltipFixture, AGoneHandlerOrViewShowsNothingAndAMaxWidthWraps) {
    // Counts visible bubbles over the whole application, because the handler of the first case no
    // longer exists to be asked. Hidden ones don't count, as a closed bubble may be kept for later
    // use.
    const auto shownBubbles = [] {
        int shown = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<VQX3TooltipWindow*>(top) && top->isVisible()) {
                ++shown;
            }
        }
        return shown;
    };
    {
        VQX3TooltipHandler handler;
        handler.showTooltipForView(view, "never", 0.5);
    }
    clock->advance(1); // the timer of a destroyed handler shows nothing
    EXPECT_EQ(shownBubbles(), 0);

    VQX3TooltipHandler handler;
    auto* doomed = new QWidget(&window);
    handler.showTooltipForView(doomed, "never", 0.5);
    // The view dies while its tooltip is still pending, so when the time comes the handler has to
    // notice that and must not use the old pointer.
    delete doomed;
    clock->advance(1);
    EXPECT_FALSE(handler.isTooltipShown());

    handler.setTooltipMaxWidth(60);
    handler.showTooltipForView(view, "a long message that has to wrap over several lines", 0);
    clock->advance(0);
    ASSERT_TRUE(handler.isTooltipShown());
    // The limit is for the text area: contentsRect() leaves out the label's margins, so the label
    // itself may be wider than 60.
    EXPECT_LE(handler.tooltipLabel()->contentsRect().width(), 60) << "the text keeps to the maximum width";
}

TEST_F(TooltipFixture, AClickClosesTheBubbleAndStillReachesItsTarget) {
    VQX3TooltipHandler first, second;
    first.showTooltipForView(view, "one", 0);
    second.showTooltipForView(view, "two", 0);
    clock->advance(0);
    ASSERT_TRUE(first.isTooltipShown());
    ASSERT_TRUE(second.isTooltipShown()); // handlers are independent
    VQX3TooltipWindow* bubble = first.tooltipWindow();
    EXPECT_FALSE(bubble->canBecomeKeyWindow());
    EXPECT_TRUE(bubble->hasEventMonitor());
    EXPECT_EQ(bubble->arrowHeight(), 0);

    // The button lies away from both the view and the bubbles below it. One click has to do two
    // things: close both bubbles and still arrive at the button, so the bubbles' event monitor
    // must not consume it.
    auto* target = new QPushButton("target", &window);
    target->setGeometry(150, 100, 80, 30);
    target->show();
    int clicks = 0;
    QObject::connect(target, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(first.isTooltipShown());
    EXPECT_FALSE(second.isTooltipShown());
    EXPECT_FALSE(first.tooltipWindowLoaded()); // dropped on close

    first.showTooltipForView(view, "again", 0);
    clock->advance(0);
    EXPECT_TRUE(first.isTooltipShown());
    EXPECT_EQ(first.shownMessage(), "again");
}

// A closed bubble is kept for the next tooltip of any handler, which it shows as a bubble
// made for it would: its place and size are the new text's, and nothing of the last
// text is left in it.
TEST_F(TooltipFixture, AClosedBubbleShowsTheNextTooltipOfAnyHandlerAsANewOneWould) {
    VQX3TooltipHandler first, second, third;
    first.showTooltipForView(view, "A much longer text than the next one", 0);
    clock->advance(0);
    // A QPointer turns null when its object is deleted. The check further down therefore proves
    // that the same bubble survived its closing, and not that a new window got the old address.
    QPointer<VQX3TooltipWindow> bubble = first.tooltipWindow();
    first.cancelCurrentTooltip();
    EXPECT_FALSE(first.tooltipWindowLoaded());
    QCoreApplication::processEvents(); // the bubble is kept once its closing has returned

    second.showTooltipForView(view, "Mute", 0);
    clock->advance(0);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(second.tooltipWindow(), bubble.data()) << "the kept bubble";
    // The second handler still holds the kept bubble, so this one needs a new window. With the
    // same text on the same view it gives the geometry that the reused bubble has to match.
    third.showTooltipForView(view, "Mute", 0);
    clock->advance(0);
    ASSERT_NE(third.tooltipWindow(), bubble.data()) << "none left: a new one";

    EXPECT_EQ(bubble->geometry(), third.tooltipWindow()->geometry());
    EXPECT_EQ(second.shownMessage(), "Mute");
    const auto labels = bubble->findChildren<QLabel*>();
    // Reuse must replace the old label or its text; a label added beside the old one would make
    // this two.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), "Mute");
    EXPECT_TRUE(bubble->hasEventMonitor());
    EXPECT_DOUBLE_EQ(bubble->windowOpacity(), 1.0);

    // It closes on the next click as any bubble does, and the handler lets go of it.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_FALSE(second.isTooltipShown());
    EXPECT_FALSE(second.tooltipWindowLoaded());
    EXPECT_FALSE(third.isTooltipShown());
}

// Once installed, every control's tooltips are bubbles of this handler; before, a
// control's tooltip shows nothing.
TEST_F(TooltipFixture, ControlsShowTheirTooltipsInBubblesOnceInstalled) {
    auto* before = new VQX3HoverButton(&window);
    // The cast gives null both for no handler and for one of another type, so either is accepted
    // before the installation.
    EXPECT_EQ(dynamic_cast<VQX3TooltipHandler*>(before->tooltipHandler().get()), nullptr);

    VQX3TooltipHandler::installAsToolkitPresenter();
    auto* button = new VQX3HoverButton(&window);
    button->setGeometry(150, 20, 80, 30);
    button->setCustomToolTip("Start a video call");
    button->handleMouseEntered();
    clock->advance(0.5);
    auto* handler = dynamic_cast<VQX3TooltipHandler*>(button->tooltipHandler().get());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->shownMessage(), "Start a video call");
    ASSERT_NE(handler->tooltipWindow(), nullptr);
    EXPECT_TRUE(handler->tooltipWindow()->isVisible());
}

namespace {
// Relative luminance of an sRGB colour, from 0 for black to 1 for white: the channels are made
// linear and then weighted, and the weights add up to 1.
double tooltipLuminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

TEST_F(TooltipFixture, TheBubbleReadsAsATooltipNotAsSelectedText) {
    // Light text tight on the light blue bubble read as a selection: the text is dark,
    // with room around it, also in a wrapped bubble.
    VQX3TooltipHandler handler;
    handler.showTooltipForView(view, "Create a New Conversation", 0);
    clock->advance(0);
    ASSERT_TRUE(handler.isTooltipShown());
    QLabel* label = handler.tooltipLabel();
    const QColor ink = label->palette().color(QPalette::WindowText);
    const QColor bubble = handler.tooltipWindow()->popoverBackgroundColor();
    // Sorting the two first makes the contrast ratio independent of which colour is the text.
    // Black on white gives 1.05 / 0.05 = 21; 4.5 is the usual minimum for readable body text.
    const double lighter = std::max(tooltipLuminance(ink), tooltipLuminance(bubble));
    const double darker = std::min(tooltipLuminance(ink), tooltipLuminance(bubble));
    EXPECT_GE((lighter + 0.05) / (darker + 0.05), 4.5)
        << "text " << ink.name().toStdString() << " on " << bubble.name().toStdString();
    const QRect text = label->contentsRect();
    EXPECT_GE(text.left(), 4);
    EXPECT_GE(text.top(), 2);
    // QRect::right() is the last column inside, hence the extra 1. In a label 100 wide whose
    // contents start at 4 and are 92 wide, right() is 95 and the margin is 100 - 95 - 1 = 4.
    EXPECT_GE(label->width() - text.right() - 1, 4);
    EXPECT_GE(label->height() - text.bottom() - 1, 2);
    EXPECT_GE(text.width(), label->fontMetrics().horizontalAdvance(label->text())) << "the whole text fits";

    handler.setTooltipMaxWidth(80);
    handler.showTooltipForView(view, "a long message that has to wrap over several lines", 0);
    clock->advance(0);
    ASSERT_TRUE(handler.isTooltipShown());
    EXPECT_LE(handler.tooltipLabel()->contentsRect().width(), 80);
    EXPECT_GE(handler.tooltipLabel()->contentsRect().left(), 4);
}
