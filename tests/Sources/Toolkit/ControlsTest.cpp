#include "ScheduledTooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include "Platform/Foundation/Clock.h"
#include "ControlsFixture.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QStyle>
#include <QPaintEvent>
#include <QApplication>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using VQX3ColorExtension::colorForKeyPath;

TEST_F(ControlsFixture, HoverButtonShowsEachStatesLooks) {
    auto* button = new VQX3HoverButton(&window);
    button->setGeometry(10, 10, 120, 30);
    const QImage normal = swatch(Qt::red), hover = swatch(Qt::green), disabled = swatch(Qt::gray);
    button->setNormalImage(normal);
    button->setHoverImage(hover);
    button->setNormalBackgroundColor(Qt::white);
    button->setHoverBackgroundColor(Qt::yellow);
    button->setNormalTitleColor(Qt::black);
    button->setButtonTitle("Call");
    EXPECT_EQ(button->image(), normal);
    EXPECT_EQ(button->layerBackgroundColor(), QColor(Qt::white));

    button->handleMouseEntered();
    EXPECT_EQ(button->image(), hover);
    EXPECT_EQ(button->layerBackgroundColor(), QColor(Qt::yellow));
    button->handleMouseExited();
    EXPECT_EQ(button->image(), normal);

    // The disabled colour is the normal colour of the first render, kept from then on.
    button->setNormalTitleColor(Qt::blue);
    button->setDisabledImage(disabled);
    button->setEnabled(false);
    EXPECT_TRUE(button->image().isNull());
    EXPECT_TRUE(button->disabledIconImageView()->isVisibleTo(button));
    EXPECT_EQ(button->disabledIconImageView()->image(), disabled);
    EXPECT_EQ(button->disabledIconImageView()->opacity(), 1.0);
    EXPECT_TRUE(button->disabledTextFieldLabel()->isVisibleTo(button));
    EXPECT_EQ(button->shownTitleColor(), QColor(Qt::black));
    // The overlays cover the button at every size they show at, also one it took while
    // they were hidden.
    button->show();
    button->resize(60, 30);
    EXPECT_EQ(button->disabledIconImageView()->geometry(), button->rect());
    button->setEnabled(true);
    EXPECT_FALSE(button->disabledIconImageView()->isVisibleTo(button));
    EXPECT_EQ(button->image(), normal);
    button->resize(90, 40);
    button->setEnabled(false);
    EXPECT_EQ(button->disabledIconImageView()->geometry(), button->rect());
    EXPECT_EQ(button->disabledTextFieldLabel()->geometry(), QRect(0, 10, 90, 20)) << "centred at half the height";
    button->setEnabled(true);

    // Store-only setters show at the next render.
    button->setTitleUnderlined(true);
    EXPECT_FALSE(button->shownUnderline());
    button->setButtonTitle("Call");
    EXPECT_TRUE(button->shownUnderline());

    auto* untitled = new VQX3HoverButton(&window);
    untitled->setDisabledImage(disabled);
    untitled->setEnabled(false);
    EXPECT_FALSE(untitled->disabledTextFieldLabel()->isVisibleTo(untitled));

    const QSize plain = untitled->sizeHint();
    untitled->setHorizontalTitleMargin(4);
    untitled->setVerticalTitleMargin(2);
    EXPECT_EQ(untitled->sizeHint(), plain + QSize(8, 4));
}

// A button's disabled look is drawn by overlays made when they first show: a button that
// makes them so draws, stacks and places them as one that made them at once, through the
// renders before they show and after.
TEST_F(ControlsFixture, HoverButtonOverlaysMadeWhenTheyShowDrawAsOverlaysMadeAtOnce) {
    const auto button = [&](bool atOnce, int x) {
        auto* made = new VQX3HoverButton(&window);
        if (atOnce) {
            made->disabledIconImageView();
        }
        made->setGeometry(x, 10, 120, 30);
        made->setNormalImage(swatch(Qt::red));
        made->setDisabledImage(swatch(Qt::gray));
        made->setNormalBackgroundColor(Qt::white);
        made->setDisabledBackgroundColor(Qt::lightGray);
        made->setNormalTitleColor(Qt::black);
        made->setDisabledTitleColor(Qt::darkGray);
        made->setButtonTitle(QStringLiteral("Call"));
        made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        made->show();
        return made;
    };
    auto* lazy = button(false, 10);
    auto* atOnce = button(true, 200);
    const auto parts = [](QWidget* owner) {
        QStringList shown; // in stacking order
        for (QObject* child : owner->children()) {
            if (auto* part = qobject_cast<QWidget*>(child); part && part->isVisible()) {
                const QRect at = part->geometry();
                shown << QStringLiteral("%1 %2,%3 %4x%5")
                             .arg(QString::fromLatin1(part->metaObject()->className()))
                             .arg(at.x())
                             .arg(at.y())
                             .arg(at.width())
                             .arg(at.height());
            }
        }
        return shown;
    };
    const auto both = [&](const std::function<void(VQX3HoverButton*)>& change) {
        change(lazy);
        change(atOnce);
        TestSupport::processEvents();
    };
    const auto drawnAlike = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(lazy->grab().toImage(), atOnce->grab().toImage());
        EXPECT_EQ(parts(lazy), parts(atOnce));
    };
    TestSupport::processEvents();
    drawnAlike("enabled");
    EXPECT_TRUE(lazy->findChildren<VQX3ImageView*>().isEmpty()) << "made before they show";
    both([](VQX3HoverButton* b) { b->setEnabled(false); });
    drawnAlike("disabled");
    EXPECT_EQ(parts(lazy).size(), 2) << "both overlays show";
    both([](VQX3HoverButton* b) { b->resize(90, 40); });
    drawnAlike("resized while disabled");
    both([](VQX3HoverButton* b) { b->setEnabled(true); });
    drawnAlike("enabled again");
    both([](VQX3HoverButton* b) {
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b->setButtonTitle(QStringLiteral("End"));
        b->setEnabled(false);
    });
    drawnAlike("retitled, aligned anew and disabled");

    // Asked for before they ever showed (here disabled outside the alternate mode), the
    // overlays have what the renders so far gave them.
    auto* asked = button(false, 10);
    auto* made = button(true, 200);
    for (auto* b : {asked, made}) {
        b->setAlternateDisabledMode(false);
        b->setEnabled(false);
    }
    EXPECT_TRUE(asked->findChildren<VQX3ImageView*>().isEmpty());
    EXPECT_EQ(asked->disabledTextFieldLabel()->text(), made->disabledTextFieldLabel()->text());
    EXPECT_EQ(asked->disabledTextFieldLabel()->textColor(), made->disabledTextFieldLabel()->textColor());
    EXPECT_EQ(asked->disabledTextFieldLabel()->alignment(), made->disabledTextFieldLabel()->alignment());
    EXPECT_EQ(asked->disabledTextFieldLabel()->font(), made->disabledTextFieldLabel()->font());
    EXPECT_EQ(asked->disabledIconImageView()->image(), made->disabledIconImageView()->image());
    EXPECT_EQ(asked->disabledIconImageView()->opacity(), made->disabledIconImageView()->opacity());
}

TEST_F(ControlsFixture, HoverButtonTooltipAndRightClick) {
    auto* button = new VQX3HoverButton(&window);
    button->setGeometry(10, 10, 120, 30);
    button->setCustomTooltipMessageBlock([] { return QStringLiteral("From the callback"); });
    button->handleMouseEntered();
    clock->advance(0.5);
    EXPECT_EQ(button->tooltipHandler()->shownMessage(), "From the callback");
    button->handleMouseExited();
    EXPECT_FALSE(button->tooltipHandler()->isTooltipShown());

    button->setCustomToolTip("Text");
    button->setCustomTooltipConditionBlock([] { return false; });
    button->handleMouseEntered();
    clock->advance(1);
    EXPECT_FALSE(button->tooltipHandler()->isTooltipShown());
    button->handleMouseExited();

    int rightClicks = 0;
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    button->setRightAction([&](VQX3HoverButton*) { ++rightClicks; });
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(rightClicks, 1);
    button->setRightActionEnabled(false);
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(rightClicks, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsFixture, ToggleButtonOnStateAndMenuButtonReset) {
    auto* toggle = new VQX3ToggleButton(&window);
    toggle->setGeometry(10, 50, 40, 30);
    const QImage on = swatch(Qt::green), onHover = swatch(Qt::darkGreen);
    toggle->setNormalBackgroundColor(Qt::white);
    toggle->setAlternateNormalImage(on);
    toggle->setAlternateHoverImage(onHover);
    toggle->setAlternateBackgroundColor(Qt::cyan);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->state());
    EXPECT_EQ(toggle->alternateImage(), on);
    EXPECT_EQ(toggle->layerBackgroundColor(), QColor(Qt::cyan));
    toggle->handleMouseEntered();
    EXPECT_EQ(toggle->alternateImage(), onHover);
    toggle->handleMouseExited();
    toggle->setState(false);
    EXPECT_EQ(toggle->layerBackgroundColor(), QColor(Qt::white));

    auto* menuButton = new VQX3HoverWithMenuButton(&window);
    menuButton->setState(true);
    menuButton->setEnabled(false);
    menuButton->menuDelegate()->menuDidClose();
    EXPECT_TRUE(menuButton->isEnabled());
    EXPECT_FALSE(menuButton->state());
}

TEST_F(ControlsFixture, SwitchTogglesOnClickAndFollowsADrag) {
    auto* control = new VQX3Switch(&window);
    control->setGeometry(10, 100, 60, 24);
    int actions = 0;
    std::vector<bool> pushed;
    control->setAction([&](VQX3Switch*) { ++actions; });
    control->setCheckedBinding([&](bool value) { pushed.push_back(value); });

    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 12));
    EXPECT_TRUE(control->checked());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(control->trackColor(), colorForKeyPath("VQX3Green"));
    EXPECT_EQ(control->targetKnobFrame(), QRectF(60 - 60 * double(0.35f), 0, 60 * double(0.35f), 24));
    ASSERT_TRUE(TestSupport::runUntil([&] { return control->knobFrame() == control->targetKnobFrame(); }));

    // A drag to the left half turns it off; one that comes back before release changes nothing.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(50, 12));
    QTest::mouseMove(control, QPoint(10, 12));
    EXPECT_FALSE(control->showsOnSide());
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(actions, 2);
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 12));
    QTest::mouseMove(control, QPoint(50, 12));
    EXPECT_TRUE(control->showsOnSide());
    QTest::mouseMove(control, QPoint(20, 12));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_FALSE(control->checked());
    EXPECT_EQ(actions, 2);

    // From code: the binding hears a new value, the action never runs.
    control->setChecked(false);
    control->setChecked(true);
    EXPECT_EQ(pushed, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(actions, 2);

    control->setEnabled(false);
    EXPECT_EQ(control->trackOpacity(), 0.5);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 12));
    EXPECT_TRUE(control->checked());
    EXPECT_EQ(VQX3Switch::ringRect(QSizeF(60, 24)), QRectF(60 * double(0.7f) - 8, 7, 10, 10));
    EXPECT_EQ(VQX3Switch::barRect(QSizeF(60, 24)), QRectF(60 * double(0.3f), 7, 2, 10));
}

// Shown, a change moves the whole look together: the track's colour, the symbols'
// opacities and the knob go from where they are to where the state puts them. The
// colour setters only store until the next reload; the border keeps its first colour.
TEST_F(ControlsFixture, SwitchAnimatesItsWholeLookAndKeepsItsFirstBorderColour) {
    auto* control = new VQX3Switch(&window);
    control->setGeometry(10, 100, 60, 24);
    control->show();
    const QColor off = colorForKeyPath("VQX3LightGray"), on = colorForKeyPath("VQX3Green");
    EXPECT_EQ(control->shownLook().trackColor, off);
    EXPECT_EQ(control->shownLook().ringOpacity, 1.0);

    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 12));
    EXPECT_EQ(control->trackColor(), on);
    EXPECT_EQ(control->shownLook().trackColor, off) << "the track colour moves, it does not jump";
    bool halfway = false;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto& look = control->shownLook();
        halfway = halfway || (look.ringOpacity > 0 && look.ringOpacity < 1 && look.barOpacity > 0 &&
                              look.knobFrame.x() > 0 && look.knobFrame.x() < control->targetKnobFrame().x());
        return look.knobFrame == control->targetKnobFrame() && look.ringOpacity == 0.0;
    }));
    EXPECT_TRUE(halfway);
    EXPECT_EQ(control->shownLook().trackColor, on);
    EXPECT_EQ(control->shownLook().barOpacity, 1.0);
    EXPECT_EQ(control->shownLook().ringOpacity, 0.0);

    control->setBackgroundOnColor(Qt::red);
    control->setBorderColor(Qt::blue);
    EXPECT_EQ(control->trackColor(), on) << "stored only, until the next reload";
    control->setChecked(true); // a reload with the same value
    ASSERT_TRUE(TestSupport::runUntil([&] { return control->shownLook().trackColor == QColor(Qt::red); }));
    const QImage drawn = control->grab().toImage();
    EXPECT_NE(drawn.pixelColor(30, 0), QColor(Qt::blue)) << "the border keeps the colour it was set up with";

    control->setEnabled(false);
    EXPECT_EQ(control->trackOpacity(), 0.5);
    ASSERT_TRUE(TestSupport::runUntil([&] { return control->shownLook().trackOpacity == 0.5; }));
}

namespace {
struct HoverCount : VQX3HoverTextFieldDelegate {
    int entered = 0, exited = 0;
    void mouseDidEntered() override { ++entered; }
    void mouseDidExited() override { ++exited; }
};
struct InputChanges : VQX3InputViewDelegate {
    int changes = 0;
    void inputTextDidChange(VQX3InputView*) override { ++changes; }
};
} // namespace

TEST_F(ControlsFixture, TextFieldsTooltipsTypingAndLimits) {
    auto* field = new VQX3TextField(&window);
    field->setGeometry(10, 10, 200, 24);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(field, &enter);
    clock->advance(1);
    EXPECT_FALSE(field->tooltipHandler()->isTooltipShown()); // empty tooltip: nothing

    field->setCustomTooltip("Your SIP address");
    QApplication::sendEvent(field, &enter);
    clock->advance(0.5);
    EXPECT_TRUE(field->tooltipHandler()->isTooltipShown());
    field->setFocus();
    QTest::keyClicks(field, "al");
    EXPECT_FALSE(field->tooltipHandler()->isTooltipShown());
    EXPECT_EQ(field->text(), "al");
    QApplication::sendEvent(field, &enter);
    clock->advance(0.5);
    field->setCustomTooltip("");
    EXPECT_FALSE(field->tooltipHandler()->isTooltipShown());

    auto* formatter = new VQX3MaxLengthFormatter(field);
    formatter->setMaxLength(3);
    field->clear();
    field->setValidator(formatter);
    QTest::keyClicks(field, "abcd");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(VQX3MaxLengthFormatter().isPartialStringValid(QString(10000, 'x')));

    auto* hover = new VQX3HoverTextField("Forgot password?", &window);
    EXPECT_EQ(hover->textFormat(), Qt::PlainText);
    auto count = std::make_shared<HoverCount>();
    hover->setHoverDelegate(count);
    hover->handleMouseEntered();
    EXPECT_EQ(hover->alphaValue(), 0.7);
    hover->handleMouseExited();
    EXPECT_EQ(hover->alphaValue(), 1.0);
    hover->setHoverTextColor(Qt::red);
    hover->setNormalTextColor(Qt::blue);
    hover->handleMouseEntered();
    EXPECT_EQ(hover->textColor(), QColor(Qt::red));
    EXPECT_EQ(count->entered, 2);
    EXPECT_EQ(count->exited, 1);

    auto* clickable = new ClickableTextField("Details", &window);
    clickable->setGeometry(10, 60, 80, 20);
    int clicks = 0;
    clickable->setAction([&](ClickableTextField*) { ++clicks; });
    QTest::mouseClick(clickable, Qt::LeftButton);
    clickable->setEnabled(false);
    QTest::mouseClick(clickable, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A key's release draws nothing while the caret stands as the press showed it; once the
// caret has blinked since, the release shows it again. The screen always shows what a
// whole new drawing of the field shows.
TEST_F(ControlsFixture, TextFieldsReleaseDrawsTheCaretOnlyWhenItBlinkedSinceThePress) {
    const auto restore =
        qScopeGuard([flashTime = QApplication::cursorFlashTime()] { QApplication::setCursorFlashTime(flashTime); });
    QWidget top;
    auto* field = new VQX3TextField(&top);
    field->setGeometry(0, 0, 200, 24);
    top.resize(200, 24);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    TestSupport::PaintCount paints;
    field->installEventFilter(&paints);
    const auto screenShowsAWholeDrawing = [&] {
        const QImage screen = top.screen()->grabWindow(top.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return screen == top.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    struct Case {
        int flashMilliseconds;
        int heldMilliseconds;
        bool releaseDraws;
    } cases[] = {
        {10000, 0, false}, // the caret has not blinked: it stands drawn
        {0, 0, false},     // a caret that never blinks
        {80, 120, true},   // it blinked while the key was held: the release shows it
    };
    for (const Case& c : cases) {
        QApplication::setCursorFlashTime(c.flashMilliseconds);
        field->clearFocus();
        field->setFocus();
        QTest::keyPress(field, Qt::Key_A);
        QCoreApplication::sendPostedEvents();
        if (c.heldMilliseconds > 0) {
            QTest::qWait(c.heldMilliseconds);
        }
        paints.count = 0;
        QTest::keyRelease(field, Qt::Key_A);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(paints.count > 0, c.releaseDraws) << "flash " << c.flashMilliseconds << " ms: " << paints.count;
        EXPECT_TRUE(screenShowsAWholeDrawing()) << "flash " << c.flashMilliseconds << " ms";
    }
}

// The field's own rounded frame looks and sizes as the same box drawn by a style sheet:
// the same size hints, the text, caret, selection and placeholder on the same pixels;
// only the corners' antialiasing may differ by a shade.
TEST_F(ControlsFixture, RoundedFrameFieldMatchesTheStyleSheetBox) {
    const QColor border(0xd0, 0xd3, 0xd8), background(Qt::white), text(0x44, 0x48, 0x4c);
    auto* drawn = new VQX3TextField(&window);
    drawn->setRoundedFrame({border, background, text, 4, QMargins(6, 3, 6, 3)});
    auto* styled = new VQX3TextField(&window);
    styled->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 3px 6px; background: %2; "
                       "color: %3; }")
            .arg(border.name(), background.name(), text.name()));
    for (auto* field : {drawn, styled}) {
        field->setClearButtonEnabled(true);
        field->setPlaceholderText(QStringLiteral("Search or dial"));
    }
    EXPECT_EQ(drawn->sizeHint(), styled->sizeHint());
    EXPECT_EQ(drawn->minimumSizeHint(), styled->minimumSizeHint());
    drawn->setGeometry(10, 10, 200, styled->sizeHint().height());
    styled->setGeometry(10, 50, 200, styled->sizeHint().height());
    QApplication::setCursorFlashTime(0);
    const auto differences = [&] {
        TestSupport::processEvents();
        const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        int worst = 0;
        for (int y = 0; y < drawn->height(); ++y) {
            for (int x = 0; x < drawn->width(); ++x) {
                const QRgb a = picture.pixel(drawn->x() + x, drawn->y() + y);
                const QRgb b = picture.pixel(styled->x() + x, styled->y() + y);
                const int shade = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                differing += shade > 0;
                worst = std::max(worst, shade);
            }
        }
        return std::pair(differing, worst);
    };
    const auto expectAlike = [&](const char* state) {
        const auto [differing, worst] = differences();
        EXPECT_LE(differing, 4 * 8) << state << ": only the four corners' edge pixels";
        EXPECT_LE(worst, 32) << state;
    };
    expectAlike("placeholder");
    for (auto* field : {drawn, styled}) {
        field->setText(QStringLiteral("5000"));
        field->setSelection(1, 2);
    }
    expectAlike("text with a selection");
    for (auto* field : {drawn, styled}) {
        field->setEnabled(false);
    }
    expectAlike("disabled");
}

// A rounded field with a leading icon and the clear button, narrowed and widened a pixel
// at a time and its clear button fading out: the screen always shows a whole new drawing
// of it. While its string is drawn whole (down to the narrowest width that keeps a
// placeholder whole beside two side icons) a change of width redraws only its right end,
// and a string cut or scrolled is drawn again whole.
TEST_F(ControlsFixture, RoundedFieldRedrawsOnlyItsRightEndWhileItsStringStandsWhole) {
    const auto restore =
        qScopeGuard([flashTime = QApplication::cursorFlashTime()] { QApplication::setCursorFlashTime(flashTime); });
    QApplication::setCursorFlashTime(0); // a steady caret
    QWidget top;
    top.resize(260, 30);
    auto* field = new VQX3TextField(&top);
    field->setRoundedFrame({QColor(0xd0, 0xd3, 0xd8), Qt::white, QColor(0x44, 0x48, 0x4c), 4, QMargins(6, 3, 6, 3)});
    field->setClearButtonEnabled(true);
    field->addAction(QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-search")))),
                     QLineEdit::LeadingPosition);
    field->setPlaceholderText(QStringLiteral("Search or dial"));
    field->setGeometry(2, 3, 240, 24);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    field->setFocus();
    struct Paints : QObject {
        int reachingLeftOf = 0;
        int drawn = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                drawn += static_cast<QPaintEvent*>(event)->region().boundingRect().left() < reachingLeftOf ? 1 : 0;
            }
            return false;
        }
    } paints;
    const auto screenShowsAWholeDrawing = [&] {
        TestSupport::processEvents();
        const QImage screen = top.screen()->grabWindow(top.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        field->removeEventFilter(&paints);
        const QImage whole = top.grab().toImage().convertToFormat(QImage::Format_RGB32);
        field->installEventFilter(&paints);
        return screen == whole;
    };
    const int icon = field->style()->pixelMetric(QStyle::PM_SmallIconSize) + 10;
    const int placeholder = field->fontMetrics().horizontalAdvance(field->placeholderText());
    // The narrowest width that keeps the placeholder whole beside two side icons, its
    // padding and its border (as the dial bar keeps its field).
    const int narrowest = placeholder + 2 * icon + 2 * 6 + 2 * 1 + 6;
    struct Case {
        const char* shown;
        QString text;
        int from;
        int to;
        bool rightEndOnly;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int selected = 0; // characters selected from the second
    } cases[] = {
        {"placeholder", QString(), narrowest + 30, narrowest, true},
        // Without text the clear button is gone and leaves the placeholder its room.
        {"placeholder cut", QString(), narrowest - 30, narrowest - 50, false},
        {"number", QStringLiteral("5000"), narrowest + 10, narrowest - 10, true},
        {"scrolled text", QStringLiteral("a name far too long to be shown whole here"), narrowest + 5, narrowest - 5,
         false},
        {"selected number", QStringLiteral("5000"), narrowest + 5, narrowest - 5, true, Qt::LeftToRight, 2},
        {"right to left", QStringLiteral("5000"), narrowest + 5, narrowest - 5, false, Qt::RightToLeft},
    };
    for (const Case& c : cases) {
        field->setLayoutDirection(c.direction);
        field->setText(c.text);
        if (c.selected > 0) {
            field->setSelection(1, c.selected);
        }
        // What is shown left of the string's end, the caret included.
        paints.reachingLeftOf =
            icon + 2 * 7 +
            QFontMetrics(field->font()).horizontalAdvance(c.text.isEmpty() ? field->placeholderText() : c.text);
        for (const int step : {-1, 1}) {
            const int first = step < 0 ? c.from : c.to;
            const int last = step < 0 ? c.to : c.from;
            field->resize(first, field->height());
            ASSERT_TRUE(screenShowsAWholeDrawing()) << c.shown << " at " << first;
            paints.drawn = 0;
            for (int width = first + step; width != last + step; width += step) {
                field->resize(width, field->height());
                EXPECT_TRUE(screenShowsAWholeDrawing()) << c.shown << " at " << width;
            }
            if (c.rightEndOnly) {
                EXPECT_EQ(paints.drawn, 0)
                    << c.shown << ": redrawn left of its end, widths " << first << " to " << last;
            } else {
                EXPECT_GT(paints.drawn, 0) << c.shown << ": drawn again whole, widths " << first << " to " << last;
            }
        }
    }
    // Emptied at its narrowest, the field's clear button fades out over it: every frame.
    field->setLayoutDirection(Qt::LeftToRight);
    field->resize(narrowest, field->height());
    field->setText(QStringLiteral("5000"));
    QTest::qWait(400);
    ASSERT_TRUE(screenShowsAWholeDrawing());
    field->clear();
    for (int frame = 0; frame < 40; ++frame) {
        QTest::qWait(10);
        EXPECT_TRUE(screenShowsAWholeDrawing()) << "fade frame " << frame;
    }
    // A strip in the middle of the box (as a caret's blink draws), at each place.
    for (const QString& text : {QString(), QStringLiteral("5000")}) {
        field->setText(text);
        QTest::qWait(400); // the clear button shown or gone
        for (int x = 0; x < field->width(); x += 2) {
            field->update(QRect(x, 5, 10, 15));
            EXPECT_TRUE(screenShowsAWholeDrawing()) << "strip at " << x << " over '" << text.toStdString() << "'";
        }
    }
}

TEST_F(ControlsFixture, InputViewClearButtonFollowsTheText) {
    auto* input = new VQX3InputView(&window);
    input->setGeometry(10, 10, 300, 30);
    auto changes = std::make_shared<InputChanges>();
    input->setDelegate(changes);
    input->setLabel("Address", QString());
    EXPECT_EQ(input->inputTextField()->text(), "");
    EXPECT_FALSE(input->clearTextButton()->isVisibleTo(input));
    input->setLabel("Address", "alex@example.com");
    EXPECT_TRUE(input->clearTextButton()->isVisibleTo(input));

    QTest::mouseClick(input->clearTextButton(), Qt::LeftButton);
    EXPECT_EQ(changes->changes, 1);
    EXPECT_EQ(input->inputTextField()->text(), "");
    EXPECT_FALSE(input->clearTextButton()->isVisibleTo(input));

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(2, 2)); // anywhere focuses the field
    EXPECT_TRUE(input->inputTextField()->hasFocus());
    QTest::keyClicks(input->inputTextField(), "b");
    EXPECT_EQ(changes->changes, 2);
    EXPECT_TRUE(input->clearTextButton()->isVisibleTo(input));

    input->setCustomTooltipMessageBlock([] { return QStringLiteral("Hint"); });
    input->handleMouseEntered(); // no condition callback: nothing
    clock->advance(1);
    EXPECT_FALSE(input->tooltipHandler()->isTooltipShown());
    input->setCustomTooltipConditionBlock([] { return true; });
    input->handleMouseEntered();
    clock->advance(0.3);
    input->handleMouseExited(); // left within 0.5 s
    clock->advance(1);
    EXPECT_FALSE(input->tooltipHandler()->isTooltipShown());
    EXPECT_FALSE(input->hover());
}

namespace {
struct ComboDelegate : VQX3CustomComboBoxDelegate {
    std::vector<QString> selected;
    void itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) override {
        selected.push_back(item->titleValue());
    }
};
} // namespace

// A delegate that styles the selected title: the box draws it in that colour, opacity,
// slant and alignment, and goes back to its own look when the delegate gives none.
struct StylingComboDelegate : ComboDelegate {
    std::optional<VQX3CustomComboBoxTitleStyle> style;
    std::optional<VQX3CustomComboBoxTitleStyle>
    selectedTitleStyleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>&, qint64) override {
        return style;
    }
};

TEST_F(ControlsFixture, ComboBoxDrawsTheSelectedTitleInTheDelegatesLook) {
    auto* box = new VQX3CustomComboBox(&window);
    auto delegate = std::make_shared<StylingComboDelegate>();
    delegate->style =
        VQX3CustomComboBoxTitleStyle{QStringLiteral("VQX3MidOrange"), 0.4, true, Qt::AlignRight | Qt::AlignVCenter};
    box->setDelegate(delegate);
    box->setComboBoxMenu(new VQX3CustomComboBoxMenu);
    box->setEnabled(true);
    box->setItemsArray({"Allow", "Block"}, "Allow");
    QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    orange.setAlphaF(0.4f);
    EXPECT_EQ(box->titleTextField()->textColor(), orange);
    EXPECT_TRUE(box->titleTextField()->font().italic());
    EXPECT_EQ(box->titleTextField()->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    delegate->style.reset();
    box->setSelectedItem(box->comboBoxMenu()->itemsArray()->at(1));
    EXPECT_EQ(box->titleTextField()->textColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    EXPECT_FALSE(box->titleTextField()->font().italic());
    EXPECT_EQ(box->titleTextField()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
}

TEST_F(ControlsFixture, ComboBoxOpensSelectsAndTellsTheDelegate) {
    auto* box = new VQX3CustomComboBox(&window);
    box->setGeometry(20, 120, 180, 24);
    auto delegate = std::make_shared<ComboDelegate>();
    box->setDelegate(delegate);
    box->setComboBoxMenu(new VQX3CustomComboBoxMenu);
    box->setEnabled(true);
    QTest::mouseClick(box, Qt::LeftButton); // an empty list opens nothing
    EXPECT_FALSE(box->showingPopover());

    box->setItemsArray({}, QString());
    EXPECT_EQ(box->titleTextField()->text(), "- select -");
    box->setItemsArray({"Built-in microphone", "Headset", "USB camera"}, "Headset");
    EXPECT_EQ(delegate->selected, std::vector<QString>{"Headset"});
    EXPECT_EQ(box->titleTextField()->text(), "Headset");
    EXPECT_EQ(box->comboBoxMenu()->selectedIndex(), 1);

    box->setEnabled(false);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->showingPopover());
    box->setEnabled(true);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->showingPopover());
    // The selected row lies over the control.
    const QRect selectedRow(box->comboBoxMenu()->rowView(1)->mapToGlobal(QPoint(0, 0)),
                            box->comboBoxMenu()->rowView(1)->size());
    EXPECT_NEAR(selectedRow.center().y(), box->mapToGlobal(box->rect().center()).y(), 4);
    // The open list has a shadow and is a child window of the control's window.
    EXPECT_TRUE(box->menuPopover()->hasShadow());
    EXPECT_FALSE(box->menuPopover()->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    ASSERT_NE(box->menuPopover()->windowHandle(), nullptr);
    EXPECT_EQ(box->menuPopover()->windowHandle()->transientParent(), window.windowHandle());

    box->tableViewDidClickedRow(2);
    EXPECT_FALSE(box->showingPopover());
    EXPECT_FALSE(box->menuPopover()->isVisible());
    EXPECT_EQ(box->selectedItemTitle(), "USB camera");
    EXPECT_EQ(delegate->selected.back(), "USB camera");

    box->showPopOver();
    box->tableViewDidClickedRow(7); // beyond the list: only closes
    EXPECT_FALSE(box->showingPopover());
    EXPECT_EQ(delegate->selected.size(), 2u);

    box->setSelectedItemWithoutNotifyingDelegate(std::make_shared<VQX3CustomComboBoxMenuItem>("elsewhere"));
    EXPECT_EQ(box->comboBoxMenu()->selectedIndex(), VQX3CustomComboBoxMenu::NotFound);
    EXPECT_EQ(box->selectedItem(), nullptr);
    EXPECT_EQ(delegate->selected.size(), 2u);

    box->addMenuItem(std::make_shared<VQX3CustomComboBoxMenuItem>("Headset", 7));
    ASSERT_EQ(box->comboBoxMenu()->count(), 3);
    EXPECT_EQ(box->comboBoxMenu()->itemsArray()->last()->representedObject(), 7);

    const struct {
        qint64 index;
        double offset;
    } offsets[] = {{0, 31.5}, {VQX3CustomComboBoxMenu::NotFound, 31.5}, {2, 79.5}};
    for (const auto& c : offsets) {
        EXPECT_EQ(VQX3CustomComboBox::listOffset(c.index), c.offset);
    }
    EXPECT_EQ(VQX3CustomComboBox::listAnchor(QSizeF(180, 24), 180, 3, 0, 0), QRectF(-15, 24 - 82, 180, 82));
}
