/*
 * Checks the toolkit's buttons, section views and row views by what they draw and report. Most
 * tests put a control into the fixture's window, change its state, and then read either a grabbed
 * picture or the values the control says it shows. Several compare a control that was changed
 * after painting with one made anew, because measures and elided titles are kept between paints
 * and must be dropped on a change. The cells, which decide on looks and placement, are tested
 * through their buttons and also alone with plain rectangles.
 */
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ContentOpacity.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomButton.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include "ControlsFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using TestSupport::processEvents;
using VQX3ColorExtension::colorForKeyPath;

namespace {
// Compares channel by channel and leaves alpha out. The tolerance absorbs rounding from blending:
// with the default of 3, a red of 252 still matches 255.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

TEST_F(ControlsFixture, CustomButtonDrawsItsTypeIdleAndPressed) {
    auto* button = new VQX3CustomButton("Sign In", &window);
    button->setGeometry(10, 10, 120, 30);
    button->show();
    const QColor fill = colorForKeyPath("VQX3DefaultButtonColor");
    // The border and the gradient are both derived from the fill, 0.12 darker and 0.12 lighter, so
    // the expected colours follow the theme instead of being written down here.
    const QColor rim = VQX3ColorExtension::darkenColorByValue(fill, 0.12f);
    const QColor light = VQX3ColorExtension::lightenColorByValue(fill, 0.12f);

    QImage idle = button->grab().toImage();
    EXPECT_EQ(button->cell()->backgroundColor(), fill);
    // The samples avoid the title and the corners: the middle of the top edge for the rim, and x =
    // 4 for the gradient at either end. The gradient samples lie slightly inside its ends, hence
    // their wider tolerance of 8.
    EXPECT_TRUE(near(idle.pixelColor(60, 0), rim));     // the 1-point rim
    EXPECT_TRUE(near(idle.pixelColor(4, 2), light, 8)); // top of the gradient
    EXPECT_TRUE(near(idle.pixelColor(4, 27), fill, 8)); // bottom of the gradient
    button->setDown(true);
    QImage pressed = button->grab().toImage();
    // Pressed, the gradient is gone: top and bottom both show the darker rim colour.
    EXPECT_TRUE(near(pressed.pixelColor(4, 2), rim));
    EXPECT_TRUE(near(pressed.pixelColor(4, 27), rim));
    button->setDown(false);

    EXPECT_EQ(button->cell()->getTextColorForButtonType(), colorForKeyPath("VQX3DefaultTitleButtonColor"));
    EXPECT_EQ(button->cell()->getFontNameAndSizeForButtonType().pixelSize(),
              VQX3FontExtension::scaledPixelSize(VQX3FontExtension::fontSizeForKeyPath("VQX3DefaultButtonFontSize")));
    // The type changes three things together: the background, the title colour and the font size.
    // A cancel button takes the general default size instead of the size meant for default
    // buttons.
    button->setVQX3ButtonType(VQX3CustomButtonCell::Cancel);
    EXPECT_EQ(button->cell()->vqx3ButtonType(), 1);
    // This getter answers from the type at once. The background colour is read after a grab in
    // each place here, so that the button has been painted with its current type before the check.
    EXPECT_EQ(button->cell()->getColorForButtonType(), colorForKeyPath("VQX3CancelButtonColor"));
    EXPECT_EQ(button->cell()->getTextColorForButtonType(), colorForKeyPath("VQX3CancelTitleButtonColor"));
    EXPECT_EQ(button->cell()->getFontNameAndSizeForButtonType().pixelSize(),
              VQX3FontExtension::scaledPixelSize(VQX3FontExtension::fontSizeForKeyPath("VQX3DefaultFontSize")));
    (void)button->grab();
    EXPECT_EQ(button->cell()->backgroundColor(), colorForKeyPath("VQX3CancelButtonColor"));
    // A type of no known look draws like the default button.
    button->setVQX3ButtonType(7);
    (void)button->grab();
    EXPECT_EQ(button->cell()->backgroundColor(), fill);

    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // Qt gives a widget the keyboard focus only in an active window, so the window is activated
    // and awaited before the Space key is sent.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsFixture, CheckboxCellShowsItsImageOnlyWhenChecked) {
    auto* box = new VQX3CustomCheckboxButton("Remember me", &window);
    box->setGeometry(10, 10, 160, 20);
    box->show();
    const QImage own = swatch(Qt::blue), selection = swatch(Qt::green);
    box->setImage(own);
    // With three states a click goes from unchecked to partially checked and then to checked. That
    // makes the state in between reachable, and it has to show the empty image just like the
    // unchecked one.
    box->setTristate(true);
    EXPECT_EQ(box->shownImage(), VQX3CustomCheckboxButtonCell::emptyImage());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 10));
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(box->shownImage(), VQX3CustomCheckboxButtonCell::emptyImage());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 10));
    ASSERT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(box->shownImage(), own); // no selection image: its own image
    EXPECT_EQ(box->grab().toImage().pixelColor(8, 10), QColor(Qt::blue));
    // Once set, the selection image takes precedence over the button's own image for the checked
    // state.
    box->cell()->setSelectionImage(selection);
    EXPECT_EQ(box->shownImage(), selection);
    box->setChecked(false);
    EXPECT_NE(box->grab().toImage().pixelColor(8, 10), QColor(Qt::green));
    // The keyboard toggles it as well.
    box->setTristate(false);
    // Back to two states, so that a single Space leads from unchecked straight to checked. With
    // three it would stop at the partial state and the check below would fail.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(box->shownImage(), selection);
    // Compares addresses, not contents: every call has to return the same shared image object
    // instead of building a new one.
    EXPECT_EQ(&VQX3CustomCheckboxButtonCell::emptyImage(), &VQX3CustomCheckboxButtonCell::emptyImage());
}

TEST_F(ControlsFixture, TextColorCellKeepsADisabledTitleInItsOwnColours) {
    auto cell = std::make_shared<VQX3TextColorButtonCell>();
    QTextCharFormat white;
    white.setForeground(QColor(Qt::white));
    // The title's own white lives in the cell, while the button is given grey as its disabled
    // colour. The two differ on purpose, so the checks can tell which of them wins.
    cell->setAttributedTitle(VQX3AttributedString("Next", white));
    auto* button = new VQX3HoverButton(cell, &window);
    button->setGeometry(10, 10, 120, 30);
    button->setNormalTitleColor(Qt::black);
    button->setHoverTitleColor(Qt::black); // wherever the pointer is
    button->setDisabledTitleColor(Qt::gray);
    button->setButtonTitle("Next");
    button->show();
    EXPECT_EQ(button->buttonCell(), cell);
    EXPECT_EQ(button->shownTitleColor(), QColor(Qt::black));
    button->setEnabled(false);
    EXPECT_EQ(button->shownTitleColor(), QColor(Qt::white));
    // The label that shows the disabled title must agree with the colour the button reports, or
    // the two ways of showing the title would differ.
    EXPECT_EQ(button->disabledTextFieldLabel()->textColor(), QColor(Qt::white));
    button->setEnabled(true);
    EXPECT_EQ(button->shownTitleColor(), QColor(Qt::black));

    // Drawn, the disabled title keeps its full strength: no dimming over its colour.
    button->setNormalBackgroundColor(Qt::black);
    button->setAlternateDisabledMode(false);
    QFont large = button->font();
    // Large bold strokes are wide enough to cover whole pixels. Thin ones could be smoothed to
    // grey at their edges and look dimmed although the colour is right.
    large.setPixelSize(24);
    large.setBold(true);
    button->setFont(large);
    button->setEnabled(false);
    const QImage drawn = button->grab().toImage();
    // Looks for the brightest pixel of the whole picture, so the check does not depend on where
    // the title is placed. Undimmed white reaches 255, while white at half strength over black
    // would stay near 128.
    int brightest = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            brightest = std::max(brightest, qGray(drawn.pixel(x, y)));
        }
    }
    EXPECT_GT(brightest, 230) << "a dimmed white would be grey";
    button->setEnabled(true);

    // Without an own title the given one stays.
    VQX3TextColorButtonCell bare;
    QString title = "Given";
    QColor color = Qt::red;
    // The title and colour are passed in with values and may be replaced by the cell. A cell
    // without a title of its own has to leave both as they came.
    bare.titleToDraw(false, &title, &color);
    EXPECT_EQ(title, "Given");
    EXPECT_EQ(color, QColor(Qt::red));
}

// Disabled with the panel that holds it, a hover button shows its disabled look as it
// does when disabled itself.
TEST_F(ControlsFixture, HoverButtonShowsItsDisabledLookWhenItsContainerIsDisabled) {
    auto* panel = new QWidget(&window);
    auto* button = new VQX3HoverButton(panel);
    button->setNormalBackgroundColor(Qt::red);
    button->setDisabledBackgroundColor(Qt::gray);
    button->setNormalTitleColor(Qt::black);
    button->setDisabledTitleColor(Qt::white);
    button->setButtonTitle("Next");
    EXPECT_EQ(button->layerBackgroundColor(), QColor(Qt::red));
    // Qt disables the children along with their parent, without a call to the button's own setter.
    // The look therefore has to follow the enabled state itself.
    panel->setEnabled(false);
    EXPECT_EQ(button->layerBackgroundColor(), QColor(Qt::gray));
    EXPECT_EQ(button->shownTitleColor(), QColor(Qt::white));
    panel->setEnabled(true);
    EXPECT_EQ(button->layerBackgroundColor(), QColor(Qt::red));
    // QWidget's setEnabled is not virtual, so a call through the base type goes past a setter of
    // the same name in the button class. The disabled look must appear on this path too.
    static_cast<QWidget*>(button)->setEnabled(false);
    EXPECT_EQ(button->layerBackgroundColor(), QColor(Qt::gray));
}

// A fading button draws itself at its opacity over what lies beneath it, and not at all
// when fully faded; the opacity stays within 0 and 1.
TEST_F(ControlsFixture, HoverButtonDrawsAtItsContentOpacity) {
    auto* panel = new QWidget(&window);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    panel->setGeometry(0, 0, 40, 40);
    auto* button = new VQX3HoverButton(panel);
    button->setNormalBackgroundColor(Qt::red);
    button->setGeometry(5, 5, 30, 30);
    panel->show();
    // Grabs the panel and not the button, because the blended colour needs the white that lies
    // beneath. The point (20, 20) is the middle of the button, which covers 5 to 34 in both
    // directions.
    const auto shown = [&] { return panel->grab().toImage().pixelColor(20, 20); };
    EXPECT_TRUE(near(shown(), QColor(255, 0, 0))) << "opaque by default";
    const struct {
        double opacity;
        QColor expected;
    } cases[] = {
        {0.5, QColor(255, 128, 128)}, {0.0, QColor(255, 255, 255)}, {-1.0, QColor(255, 255, 255)},
        {2.0, QColor(255, 0, 0)},     {1.0, QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        VQX3ContentOpacity::set(button, c.opacity);
        EXPECT_TRUE(near(shown(), c.expected, 4)) << c.opacity << " " << shown().name().toStdString();
    }
    EXPECT_EQ(VQX3ContentOpacity::of(button), 1.0);
}

// A hover button keeps its title's measure and elision between paints; after a change of
// text, font or width it sizes and draws as a button made anew with the new values.
TEST_F(ControlsFixture, HoverButtonMeasuresAndElidesItsTitleAnewAfterAChange) {
    // Builds the reference button in one go with its final values, so it has no earlier measure it
    // could reuse by mistake.
    const auto makeButton = [this](const QString& title, const QFont& font, int width) {
        auto* button = new VQX3HoverButton(&window);
        button->setNormalBackgroundColor(Qt::white);
        button->setAlignment(Qt::AlignLeft);
        button->setLineBreakMode(Qt::ElideRight);
        button->setFont(font);
        button->setButtonTitle(title);
        button->setGeometry(0, 0, width, 24);
        button->show();
        return button;
    };
    QFont small = window.font();
    small.setPixelSize(11);
    QFont large = small;
    large.setPixelSize(17);
    const QString shortTitle = QStringLiteral("Call");
    const QString longTitle = QStringLiteral("Call the whole team now");
    auto* button = makeButton(longTitle, small, 60);
    (void)button->grab(); // measured and elided at the first size
    // Kept for the end of the test, where the first font and title come back. By then the button
    // is 70 wide instead of 60, so an equal hint also shows that it does not depend on the current
    // width.
    const int smallWidth = button->sizeHint().width();
    // The steps build on each other: each one changes a single thing on the same button, and the
    // last three columns give the complete state after it. After "larger font", for example, the
    // width is still the 220 of the step before.
    const struct {
        const char* change;
        std::function<void()> apply;
        QString title;
        QFont font;
        int width;
    } cases[] = {
        {"wider", [&] { button->resize(220, 24); }, longTitle, small, 220},
        {"larger font", [&] { button->setFont(large); }, longTitle, large, 220},
        {"narrower", [&] { button->resize(70, 24); }, longTitle, large, 70},
        {"shorter title", [&] { button->setButtonTitle(shortTitle); }, shortTitle, large, 70},
    };
    for (const auto& c : cases) {
        c.apply();
        auto* fresh = makeButton(c.title, c.font, c.width);
        EXPECT_EQ(button->sizeHint(), fresh->sizeHint()) << c.change;
        // The size hint would not reveal a title that was cut for the old width, so the drawn
        // pictures are compared as well.
        EXPECT_EQ(button->grab().toImage(), fresh->grab().toImage()) << c.change;
        delete fresh;
    }
    button->setFont(small);
    button->setButtonTitle(longTitle);
    EXPECT_EQ(button->sizeHint().width(), smallWidth);
}

// A title of two lines at most wraps at its line breaks and word ends; the last line it
// shows is cut at its tail when text is left over.
TEST_F(ControlsFixture, HoverButtonWrapsItsTitleOntoItsLinesAndCutsTheLastOne) {
    // The same words with and without a line break. At a width of 400 the first text breaks at its
    // newline and both parts fit; at 110 it needs more than two lines, so the second is cut.
    const QString twoParagraphs = QStringLiteral("Default camera and microphone\nsettings when joining a meeting");
    const QString oneParagraph = QStringLiteral("Default camera and microphone settings when joining a meeting");
    const struct {
        QString title;
        int width;
        QStringList lines; // empty: two lines, the second cut
    } cases[] = {
        {twoParagraphs, 400, {"Default camera and microphone", "settings when joining a meeting"}},
        {twoParagraphs, 110, {}},
        {oneParagraph, 130, {}},
        {QStringLiteral("Short"), 130, {"Short"}},
    };
    for (const auto& c : cases) {
        auto* button = new VQX3HoverButton(&window);
        button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setLineBreakMode(Qt::ElideRight);
        button->setMaximumNumberOfLines(2);
        button->setButtonTitle(c.title);
        button->setGeometry(0, 0, c.width, 40);
        (void)button->grab();
        // The lines are read after a grab, so the title has been laid out for the current width by
        // then.
        const QStringList shown = button->shownTitleLines();
        if (c.lines.isEmpty()) {
            ASSERT_EQ(shown.size(), 2) << c.width << " " << shown.join('|').toStdString();
            // The character 0x2026 is the ellipsis, which marks the last line as cut. Where the
            // exact break falls depends on the font, so these rows check the number of lines, the
            // ellipsis and the fit instead of the words.
            EXPECT_TRUE(shown.at(1).endsWith(QChar(0x2026))) << shown.join('|').toStdString();
            for (const QString& line : shown) {
                EXPECT_LE(button->fontMetrics().horizontalAdvance(line), c.width) << line.toStdString();
            }
        } else {
            EXPECT_EQ(shown, c.lines) << c.width;
        }
        delete button;
    }
    // Two lines ask for two lines' height.
    VQX3HoverButton button(&window);
    button.setLineBreakMode(Qt::ElideRight);
    button.setButtonTitle(twoParagraphs);
    const int oneLine = button.sizeHint().height();
    button.setMaximumNumberOfLines(2);
    // The hint grows by exactly one line spacing. The room around the title is counted once and
    // not again for the second line.
    EXPECT_EQ(button.sizeHint().height(), oneLine + button.fontMetrics().lineSpacing());
}

// A plain button keeps its title's measure between paints and measures anew after a
// change of text or font.
TEST_F(ControlsFixture, PlainButtonMeasuresItsTitleAnewAfterAChange) {
    // The reference sets its font before its title, and the temporary button is gone again when
    // the size is returned. Each call thus measures from nothing.
    const auto freshSize = [this](const QString& title, const QFont& font) {
        VQX3PlainButton fresh(&window);
        fresh.setTitleFont(font);
        fresh.setTitle(title);
        return fresh.sizeHint();
    };
    QFont small = window.font();
    small.setPixelSize(11);
    QFont large = small;
    large.setPixelSize(17);
    auto* button = new VQX3PlainButton(&window);
    button->setTitleFont(small);
    button->setTitle(QStringLiteral("Call"));
    EXPECT_EQ(button->sizeHint(), freshSize(QStringLiteral("Call"), small));
    button->setTitle(QStringLiteral("Call the whole team"));
    EXPECT_EQ(button->sizeHint(), freshSize(QStringLiteral("Call the whole team"), small)) << "a new text";
    button->setTitleFont(large);
    EXPECT_EQ(button->sizeHint(), freshSize(QStringLiteral("Call the whole team"), large)) << "a new font";
}

// Each frame of a plain button's fade is painted in one pass: its background picture
// takes the opacity when it is set, not while the button paints (which would ask for a
// second pass of the window on every frame).
TEST_F(ControlsFixture, PlainButtonFadesInOnePaintPassAFrame) {
    // Qt sends the window an UpdateRequest for each pass in which it repaints its widgets, so
    // counting these events counts the passes. The comparison adds 0 or 1, and returning false
    // lets the event go on so that the window still paints.
    struct PassCounter : QObject {
        int passes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            passes += event->type() == QEvent::UpdateRequest;
            return false;
        }
    } counter;
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    auto* button = new VQX3PlainButton(&window);
    button->setNormalBackgroundImage(picture);
    button->setGeometry(10, 10, 20, 20);
    button->show();
    // Lets the first painting finish before the counter is installed, since its passes would
    // otherwise be added to the first frame.
    processEvents();
    window.installEventFilter(&counter);
    for (const double opacity : {0.75, 0.5, 0.25}) {
        counter.passes = 0;
        VQX3ContentOpacity::set(button, opacity);
        // One round delivers the update that the new opacity asked for. A further update requested
        // during that painting would arrive in the second or third round and raise the count above
        // 1.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(counter.passes, 1) << opacity;
        auto* background = button->findChild<VQX3ImageView*>();
        ASSERT_NE(background, nullptr);
        // The picture sits in a child view with an opacity of its own, which has to follow the
        // button's value exactly.
        EXPECT_DOUBLE_EQ(background->opacity(), opacity);
    }
    window.removeEventFilter(&counter);
}

TEST_F(ControlsFixture, ContentSectionKeepsItsHeaderFirst) {
    auto* section = new VQX3ContentTabSectionView(true, &window);
    section->setGeometry(0, 0, 300, 200);
    section->show();
    auto* header = section->headerView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(section->arrangedSubviews(), QList<QWidget*>{header});
    auto* first = new QWidget;
    auto* second = new QWidget;
    section->addContentView(first);
    // Neither a null view nor the header itself may enter the content. If the header were accepted
    // it would stand in the list twice.
    section->addContentView(nullptr);
    section->addContentView(header);
    EXPECT_EQ(section->arrangedSubviews(), (QList<QWidget*>{header, first}));

    // A hidden header leaves the arranged list altogether. When shown again it must go back to the
    // front, even though a view was added in the meantime.
    section->setHeaderHidden(true);
    EXPECT_EQ(section->arrangedSubviews(), QList<QWidget*>{first});
    section->addContentView(second);
    section->setHeaderHidden(false);
    EXPECT_EQ(section->arrangedSubviews(), (QList<QWidget*>{header, first, second}));
    section->setContentViewSpacing(6);
    EXPECT_EQ(section->contentViewSpacing(), 6);

    // The header cannot be taken out as if it were content. Hiding it is the way to remove it from
    // the list, and clearing the content leaves it standing too.
    section->removeContentView(header);
    section->removeAllContentViews();
    EXPECT_EQ(section->arrangedSubviews(), QList<QWidget*>{header});
    EXPECT_EQ(first->parentWidget(), section); // still owned, can come back
    section->addContentView(first);
    // The second view does not come back with the first: after clearing, each view has to be added
    // again by itself.
    EXPECT_EQ(section->arrangedSubviews(), (QList<QWidget*>{header, first}));
    processEvents();
    EXPECT_EQ(header->geometry().top(), 0);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 before the spacing of 6.
    // Below a header 30 high, with its bottom at 29, the first view would start at 36.
    EXPECT_EQ(first->geometry().top(), header->geometry().bottom() + 1 + 6);

    // Made with false, the section has no header, so headerView gives null. Showing or hiding the
    // header must then leave the list empty.
    VQX3ContentTabSectionView bare(false);
    bare.setHeaderHidden(false);
    bare.setHeaderHidden(true);
    EXPECT_EQ(bare.headerView(), nullptr);
    EXPECT_TRUE(bare.arrangedSubviews().isEmpty());
}

TEST_F(ControlsFixture, SectionHeaderAndTitleViewLooks) {
    VQX3ContentTabSectionHeaderView header;
    EXPECT_EQ(header.title(), "");
    // A null title is accepted and reads back as equal to an empty one, so callers need no check
    // of their own. The null image below is accepted in the same way.
    header.setTitle(QString());
    EXPECT_EQ(header.title(), "");
    header.setImage(QImage());
    EXPECT_TRUE(header.image().isNull());
    header.setTitle("<b>Meetings</b>");
    EXPECT_EQ(header.titleLabel()->attributedStringValue().string(), "<b>Meetings</b>"); // text, not markup
    EXPECT_EQ(header.palette().color(QPalette::Window), colorForKeyPath("VQX3MidGray"));
    EXPECT_EQ(header.titleLabel()->palette().color(QPalette::WindowText), colorForKeyPath("VQX3White"));
    EXPECT_EQ(header.titleLabel()->textInteractionFlags(), Qt::NoTextInteraction);

    auto* titleView = new VQX3TitleView(&window);
    titleView->setGeometry(10, 10, 300, 80);
    titleView->setTitle("Join a meeting");
    titleView->show();
    processEvents();
    QWidget* container = titleView->bubbleView()->containerView();
    const QRect label = titleView->titleLabel()->geometry();
    EXPECT_EQ(label.top(), VQX3TitleView::TitleVerticalPadding);
    // The label's bottom() is its last row, so 1 is taken off once more to get the free space
    // below it. Top and bottom must both come to the same padding.
    EXPECT_EQ(container->height() - label.bottom() - 1, VQX3TitleView::TitleVerticalPadding);
    // Centres are whole numbers, so an odd difference between the two widths can shift them by one
    // point.
    EXPECT_NEAR(label.center().x(), container->rect().center().x(), 1);
    EXPECT_EQ(titleView->bubbleView()->geometry(), titleView->rect());
}

namespace {
// Records the view that each press is reported for, in order, so a test can check both the number
// of presses and their sender.
struct Presses : VQX3MouseClickHandlerViewDelegate {
    std::vector<VQX3MouseClickHandlerView*> views;
    void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView* view) override { views.push_back(view); }
};
} // namespace

TEST_F(ControlsFixture, RowViewsShowTheirTextsOrUnknown) {
    auto presses = std::make_shared<Presses>();
    auto* row = VQX3LabelButtonItemView::viewWithTitle("Go to portal", swatch(Qt::red), presses);
    // The view is created without a parent. The window takes ownership here, while the views
    // further down stay without a parent and are held by unique pointers.
    row->setParent(&window);
    row->setGeometry(0, 0, 240, 32);
    row->show();
    EXPECT_EQ(row->titleLabel()->attributedStringValue().string(), "Go to portal");
    EXPECT_EQ(row->icon()->image(), swatch(Qt::red));
    EXPECT_EQ(row->palette().color(QPalette::Window), colorForKeyPath("VQX3OffWhite"));
    EXPECT_EQ(row->titleLabel()->palette().color(QPalette::WindowText), colorForKeyPath("VQX3NavyBlack"));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, 16));
    // A press on the label has to reach the row as well and be reported for the row, not for the
    // label. Otherwise the part of the row under its text would not react.
    QTest::mouseClick(row->titleLabel(), Qt::LeftButton);
    EXPECT_EQ(presses->views, (std::vector<VQX3MouseClickHandlerView*>{row, row}));

    std::unique_ptr<VQX3LabelButtonItemView> untitled(VQX3LabelButtonItemView::viewWithTitle(QString(), QImage(), {}));
    // A missing text is replaced by "Unknown" instead of leaving an empty row. In the pairs below,
    // title and value are replaced separately, so a given one stays beside a missing one.
    EXPECT_EQ(untitled->titleLabel()->attributedStringValue().string(), "Unknown");
    std::unique_ptr<VQX3LabelWithValueView> pair(VQX3LabelWithValueView::viewWithTitle("Duration", QString()));
    EXPECT_EQ(pair->titleLabel()->attributedStringValue().string(), "Duration");
    EXPECT_EQ(pair->valueLabel()->attributedStringValue().string(), "Unknown");
    std::unique_ptr<VQX3LabelWithValueView> blank(VQX3LabelWithValueView::viewWithTitle(QString(), "12 min"));
    EXPECT_EQ(blank->titleLabel()->attributedStringValue().string(), "Unknown");
    EXPECT_EQ(blank->valueLabel()->attributedStringValue().string(), "12 min");
}

TEST(ButtonCellTest, CellsPlaceImageAndTitle) {
    // One starting layout for three kinds of cell: an 80 by 50 frame with the image to the left of
    // the title. The table holds what each cell should make of it.
    const QRectF frame(0, 0, 80, 50);
    const QRectF image(30, 17, 16, 16), title(50, 0, 30, 50);
    struct Case {
        std::shared_ptr<VQX3ButtonCell> cell;
        QRectF image, title;
        Qt::Alignment alignment;
    };
    const Case cases[] = {
        {std::make_shared<VQX3ButtonCell>(), image, title, Qt::AlignLeft | Qt::AlignVCenter},
        {std::make_shared<VQX3ImageTextButtonCell>(), QRectF(32, 1, 16, 16), QRectF(1, 35, 80, 14),
         Qt::AlignHCenter | Qt::AlignVCenter},
        {std::make_shared<VQX3RoundedButtonCell>(), QRectF(), QRectF(50, -1, 30, 50), Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const Case& c : cases) {
        // The cell changes the rectangles and the alignment in place, so each case works on fresh
        // copies of the starting values.
        QRectF shownImage = image, shownTitle = title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // The 14 is the height of the title. The image-over-text cell centres the 16 wide image at
        // (80 - 16) / 2 = 32 and puts the title at 50 - 14 - 1 = 35, one point above the bottom
        // edge. The base cell changes nothing, and the rounded one empties the image rectangle and
        // lifts the title by one point.
        c.cell->placeImageAndTitle(frame, 14, &shownImage, &shownTitle, &alignment);
        EXPECT_EQ(shownImage, c.image);
        EXPECT_EQ(shownTitle, c.title);
        EXPECT_EQ(alignment, c.alignment);
    }
    // The width is the larger of the two plus 2, so 40 + 2 = 42, and the height is the sum plus 2,
    // so 16 + 14 + 2 = 32.
    EXPECT_EQ(VQX3ImageTextButtonCell().contentSize(QSize(16, 16), QSize(40, 14)), QSize(42, 32));
    // A default QSize is -1 by -1. Without an image its height has to count as 0, giving 14 + 2 =
    // 16; added as it stands it would give 15.
    EXPECT_EQ(VQX3ImageTextButtonCell().contentSize(QSize(), QSize(40, 14)), QSize(42, 16));
    // The base cell returns an invalid size, which tells the caller that it has no size of its own
    // to offer.
    EXPECT_FALSE(VQX3ButtonCell().contentSize(QSize(16, 16), QSize(40, 14)).isValid());
}

TEST_F(ControlsFixture, ImageTextCellPutsTheImageOnTopAndRoundedButtonsShowNone) {
    auto* stacked = new VQX3HoverButton(std::make_shared<VQX3ImageTextButtonCell>(), &window);
    stacked->setNormalImage(swatch(Qt::red));
    stacked->setNormalTitleColor(Qt::black);
    stacked->setButtonTitle("Video");
    stacked->setGeometry(10, 10, 60, 40);
    stacked->show();
    const QImage drawn = stacked->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(30, 9), QColor(Qt::red)); // the image from y = 1 down
    // The image ends at y = 16, so a point at 30 lies in the title's part. Red there would mean
    // that the image was centred or stretched instead of placed on top.
    EXPECT_NE(drawn.pixelColor(30, 30), QColor(Qt::red));
    const QFontMetrics metrics(stacked->font());
    // Subtracting the hint of an empty button takes out the room that every hover button adds
    // around its content. What remains is the stacked content: the image, the title and one point
    // on either side.
    EXPECT_EQ(stacked->sizeHint().height() - VQX3HoverButton().sizeHint().height(),
              16 + metrics.height() + 2); // image over title, 1 point around

    auto* rounded = new VQX3RoundedButton(&window);
    rounded->setNormalImage(swatch(Qt::red));
    rounded->setButtonTitle("Join");
    rounded->setGeometry(10, 60, 80, 30);
    rounded->show();
    // The image has been set, but this kind of button does not draw it. The loop walks the whole
    // middle row of the 30 high button, so an image would be found wherever it stood from left to
    // right.
    const QImage roundedDrawn = rounded->grab().toImage();
    for (int x = 0; x < roundedDrawn.width(); ++x) {
        ASSERT_NE(roundedDrawn.pixelColor(x, 15), QColor(Qt::red)) << x;
    }
}
