/*
 * Drives the text views, text fields and text cells as a user would, with pastes, drops, clicks,
 * keys and focus changes, and checks the text, links and sizes that result. The widget tests use
 * ControlsFixture and parent their widgets to its window, which deletes them. Tests that depend on
 * real focus first activate that window and wait for it. The cell tests need no window: they
 * compare rectangles and lines directly, then draw a cell through VQX3CellTextField and look at
 * where the ink falls.
 */
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Toolkit/VQX3TextFieldCells.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/Toolkit/VQX3TextViews.h"

#include "ControlsFixture.h"
#include "support/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using TestSupport::LogCapture;
using TestSupport::processEvents;

namespace {
// Notes the view's text at the moment of the report besides the pasted string, which is how the
// test can tell that the report comes before the insertion.
struct PasteReports : VQX3TextViewDelegate {
    QStringList pasted;
    QString textAtReport;
    void textViewDidPasteString(VQX3TextView* view, const QString& string) override {
        pasted << string;
        textAtReport = view->toPlainText();
    }
};
} // namespace

TEST_F(ControlsFixture, TextViewReportsPastesAndSwitchesWrapping) {
    auto* view = new VQX3TextView(&window);
    view->setGeometry(10, 10, 200, 120);
    view->show();
    auto reports = std::make_shared<PasteReports>();
    view->setTextViewDelegate(reports);
    view->setPlainText("Hello ");
    // setPlainText leaves the cursor at the start, where the paste would give "worldHello ".
    view->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText("world");
    view->paste();
    ASSERT_EQ(reports->pasted, QStringList{"world"});
    EXPECT_EQ(reports->textAtReport, "Hello "); // told before the text goes in
    EXPECT_EQ(view->toPlainText(), "Hello world");
    // The clipboard takes ownership of this object, so it must come from new. The drag events
    // further down only borrow theirs, which can live on the stack.
    auto* image = new QMimeData;
    image->setImageData(swatch(Qt::red));
    QApplication::clipboard()->setMimeData(image);
    view->paste();
    ASSERT_EQ(reports->pasted.size(), 2);
    EXPECT_TRUE(reports->pasted[1].isNull()); // no plain text in it
    // A drop goes in without a paste report.
    QMimeData dropped;
    dropped.setText("!");
    // A drop is preceded by enter and move events, as in a real drag. They go to the viewport,
    // because that is the widget of a scroll area that receives them.
    QDragEnterEvent enter(QPoint(150, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(QPoint(150, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(QPointF(150, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_TRUE(view->toPlainText().contains('!'));
    EXPECT_EQ(reports->pasted.size(), 2);

    EXPECT_FALSE(view->wordWrap());
    // One word of 400 letters offers no place to break. Unwrapped it must overflow the 200 pixel
    // view, and once wrapping is on it must be broken inside the word to fit.
    view->setPlainText(QString(400, 'w'));
    view->setWordWrap(false);
    processEvents();
    EXPECT_GT(view->document()->size().width(), view->viewport()->width());
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    view->setWordWrap(true);
    processEvents();
    // One pixel of slack allows for the document's fractional width.
    EXPECT_LE(view->document()->size().width(), view->viewport()->width() + 1);
}

TEST_F(ControlsFixture, CopyTextViewCopiesPlainTextAndCollapsesOnFocusLoss) {
    auto* view = new VQX3CopyTextView(&window);
    view->setGeometry(10, 10, 300, 80);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 100, 100, 24);
    view->show();
    other->show();
    // The text is "See example.com now", 19 characters, with the link at positions 4 to 15. The
    // selection from 2 to 15 therefore crosses from plain text into the whole link.
    VQX3AttributedString body("See ");
    body.append(*VQX3NSAttributedStringExtension::hyperlinkWithString("example.com", QUrl("https://example.com")));
    body.append(VQX3AttributedString(" now"));
    body.setInDocument(view->document());
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(15, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    view->copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "e example.com");
    // Plain text is the sole format offered. A rich format beside it would carry the link's
    // address and styling into the program that pastes.
    EXPECT_EQ(copied->formats(), QStringList{"text/plain"});
    EXPECT_TRUE(view->isReadOnly());

    // Focus moves for real only in an active window, so the checks below would be unreliable
    // without the wait.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus starts elsewhere so that the click on the view has to bring it in.
    other->setFocus();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(view->hasFocus());
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason); // its context menu opens
    // The event is sent by hand, so the view keeps the real focus and just sees a loss with the
    // popup reason. The selection must survive that, or the context menu's copy would have nothing
    // to act on. The real loss follows with other->setFocus().
    QApplication::sendEvent(view, &toMenu);
    EXPECT_EQ(view->textCursor().selectedText(), "See");
    other->setFocus();
    processEvents();
    EXPECT_FALSE(view->textCursor().hasSelection());
    // The selection collapses to the end of the text, position 19, not to where it began or ended.
    EXPECT_EQ(view->textCursor().position(), body.length());
}

TEST_F(ControlsFixture, UnselectableTextViewKeepsTheArrowAndOpensAllowedLinksOnly) {
    auto* view = new VQX3UnselectableTextView(&window);
    view->setGeometry(10, 10, 300, 60);
    view->show();
    QList<QUrl> opened;
    // Links the view agrees to open end up in this list, which is how the refused one is noticed
    // by its absence.
    view->setLinkOpener([&](const QUrl& url) { opened << url; });
    VQX3AttributedString notice("No calendar. ");
    notice.append(*VQX3NSAttributedStringExtension::hyperlinkWithString("Settings", QUrl("https://example.com/s")));
    notice.append(VQX3AttributedString(" "));
    // The javascript scheme is not opened: the view shows the word but a click on it does nothing.
    notice.append(*VQX3NSAttributedStringExtension::hyperlinkWithString("Run", QUrl("javascript:alert(1)")));
    view->setAttributedStringValue(notice);
    EXPECT_EQ(view->trackingAreaOptions(), 577u);

    // Moves to a character, checks the pointer shape there and then clicks, so the arrow is
    // checked over a link as well as over plain text. The two extra pixels lead from the caret
    // position into the character after it.
    auto clickAt = [&](int position) {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        const QPoint point = view->cursorRect(cursor).center() + QPoint(2, 0);
        QTest::mouseMove(view->viewport(), point);
        EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    };
    // "No calendar. " takes 13 characters, so position 14 is one character into the link.
    clickAt(14); // inside "Settings"
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://example.com/s"));
    // The text ends with "Run", so two back from the end lies after its first letter.
    clickAt(int(notice.length()) - 2); // inside "Run": shown as plain text
    EXPECT_EQ(opened.size(), 1);
    // Neither click may leave a selection behind.
    EXPECT_FALSE(view->textCursor().hasSelection());
}

TEST_F(ControlsFixture, IntrinsicallySizeableTextViewFollowsItsLines) {
    auto* view = new VQX3IntrinsicallySizeableTextView(&window);
    view->setGeometry(10, 10, 280, 40);
    view->show();
    view->setFocus();
    QTest::keyClicks(view, "One");
    const int oneLine = view->sizeHint().height();
    EXPECT_GT(oneLine, 0);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "Two");
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "Three");
    // The hint is an exact multiple of the line height. A fixed margin added to it would break
    // this equality, since it would be counted three times on the right and once on the left.
    EXPECT_EQ(view->sizeHint().height(), 3 * oneLine);
    view->clear();
    // An empty document may report less than a line but must not keep the height of the removed
    // text.
    EXPECT_LE(view->sizeHint().height(), oneLine);
}

TEST_F(ControlsFixture, HyperlinkFieldShowsOneCleanLinkOrKeepsItsText) {
    auto* field = new VQX3HyperlinkTextField(&window);
    // White space is removed throughout, not just at the ends: the line break and both spaces go,
    // which turns "room 42" into "room42".
    field->setStringValue("https://meet.example.com/\n room 42");
    EXPECT_EQ(field->stringValue(), "https://meet.example.com/room42");
    const VQX3AttributedString shown = field->attributedStringValue();
    EXPECT_EQ(shown.string(), "https://meet.example.com/room42");
    // A single run means the link covers the whole text, with nothing outside it.
    ASSERT_EQ(shown.runs().size(), 1);
    EXPECT_EQ(shown.runs()[0].attributes.anchorHref(), "https://meet.example.com/room42");
    EXPECT_TRUE(field->textInteractionFlags() & Qt::LinksAccessibleByMouse);

    LogCapture log;
    field->setStringValue("not a link");
    // The message quotes the text after its spaces were removed. The failed value does not replace
    // the earlier link, as the next check shows.
    EXPECT_TRUE(log.contains("[VQX3HyperlinkTextField] can't create URL from string 'notalink'", KXULogLevel::Error));
    EXPECT_EQ(field->attributedStringValue(), shown);
    field->setEnabled(false);
    // Qt sends no mouse input to a disabled widget, which would make the link dead. Disabling
    // therefore leaves the widget enabled and the field not editable.
    EXPECT_TRUE(field->isEnabled());
    EXPECT_FALSE(field->isEditable());
    EXPECT_TRUE(field->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    field->redrawHyperlink();
    // Redrawing builds the same link again, so it can be repeated without changing the value.
    EXPECT_EQ(field->attributedStringValue(), shown);
}

TEST_F(ControlsFixture, LoginLabelWrapsWithinItsWidthLimit) {
    auto* label = new VQX3LoginLabelTextField(QString(), &window);
    label->setGeometry(10, 10, 300, 40);
    label->show();
    label->setWidthLimit(200);
    const QFontMetricsF metrics(label->font());
    QString shortText = "Sign in";
    // Grows the text until one more " x" would reach 150 pixels. The line then stays clear of the
    // limit of 200 while being wide enough that three copies cannot fit on one line.
    while (metrics.horizontalAdvance(shortText + " x") < 150) {
        shortText += " x";
    }
    label->setText(shortText);
    // Widget sizes are whole pixels, so the measured width is rounded up before comparing.
    const int oneLineWidth = int(std::ceil(metrics.horizontalAdvance(shortText)));
    EXPECT_NEAR(label->intrinsicContentSize().width(), oneLineWidth, 1);
    EXPECT_NEAR(label->intrinsicContentSize().height(), metrics.height(), 1);

    label->setText(shortText + " " + shortText + " " + shortText); // about 450 wide
    const QSize wrapped = label->intrinsicContentSize();
    // The text may pass the limit of 200 slightly, but by no more than 20 pixels.
    EXPECT_LE(wrapped.width(), 220);
    EXPECT_GE(wrapped.height(), 2 * int(metrics.height()));
    // An unchanged size is not invalidated again.
    label->invalidateWordWrappedContentSizeIfNeeded();
    EXPECT_EQ(label->intrinsicContentSize(), wrapped);
}

TEST_F(ControlsFixture, WrappingFieldGrowsAndSelectsOnFocus) {
    auto* field = new VQX3WrappingTextField(&window);
    field->setGeometry(10, 10, 160, 30);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 200, 100, 24);
    field->show();
    other->show();
    field->setStringValue("Room");
    const int oneLine = field->intrinsicContentSize().height();
    field->setStringValue(QString("Conference room on the third floor, east wing, next to the lifts"));
    EXPECT_GT(field->intrinsicContentSize().height(), 2 * oneLine - 8);
    // The width stays at the 160 pixels it was given: longer text makes the field taller, not
    // wider.
    EXPECT_EQ(field->intrinsicContentSize().width(), 160);

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setShouldSelectTextOnFocus(true);
    // The focus is parked on the other field first, so that the next line is a real change of
    // focus. The mouse reason matters because a click could otherwise place the cursor and undo
    // the selection.
    other->setFocus();
    field->setFocus(Qt::MouseFocusReason);
    // Pending events run before the check, so a selection made shortly after the focus event
    // counts too.
    processEvents();
    EXPECT_EQ(field->textCursor().selectedText(), field->stringValue());
    int returns = 0;
    QObject::connect(field, &VQX3WrappingTextField::returnPressed, [&] { ++returns; });
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    // The whole text is still selected here, so an inserted line break would have replaced it.
    // Return must send the signal and leave the text alone.
    EXPECT_FALSE(field->stringValue().contains('\n'));
    QTest::keyClick(field, Qt::Key_Tab); // a field: Tab moves on
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(ControlsFixture, WrappingFieldAsALabelCutsOneLineAndLetsPressesThrough) {
    // Counts the presses that get past the field lying on top of it.
    struct Under : QWidget {
        using QWidget::QWidget;
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    };
    auto* under = new Under(&window);
    under->setGeometry(0, 0, 300, 40);
    auto* field = new VQX3WrappingTextField(under);
    // These settings together make the field a label: no editing, no selecting, no background, and
    // one line cut at the end.
    field->setEditable(false);
    field->setSelectable(false);
    field->setDrawsBackground(false);
    field->setUsesSingleLineTruncatingTail(true);
    field->setGeometry(0, 0, 120, 24);
    under->show();
    const QString note = QStringLiteral("\"Back from the lab at four, call me on my mobile\"");
    field->setStringValue(note);
    // Only the displayed text is cut. The stored value stays whole, so it can be shown again when
    // there is room.
    EXPECT_EQ(field->stringValue(), note);
    EXPECT_TRUE(field->displayedString().endsWith(QChar(0x2026))) << field->displayedString().toStdString();
    // The hint is measured from the whole note. Measured from the cut text, it would keep a layout
    // from ever giving the field the room it lacks.
    EXPECT_GT(field->sizeHint().width(), 120) << "sized to fit the whole note";
    // Widening the field alone must bring the full note back, without setting the value again.
    field->resize(600, 24);
    EXPECT_EQ(field->displayedString(), note) << "room enough: the whole note";
    EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    // The lookup must find a widget of the field at this point. The press is thus delivered to the
    // field's side and passed on to what lies below it. The point is then translated into that
    // widget's own coordinates.
    QWidget* hit = under->childAt(10, 10);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(under, QPoint(10, 10)));
    EXPECT_EQ(under->presses, 1) << "a label's press reaches what lies under it";
}

TEST(TextFieldCellTest, PaddingFollowsTheAlignment) {
    const QRectF bounds(10, 5, 100, 40);
    struct Case {
        Qt::Alignment alignment;
        QRectF field;
        QRectF combo;
    };
    // Padding moves the edge the text starts from and takes the same amount off the width. With 8
    // on the left, x goes from 10 to 18 and the width from 100 to 92; on the right x stays and
    // only the width shrinks. Centred and justified text gets no padding in the field, while the
    // combo box, with its 6, still pads the left.
    const Case cases[] = {
        {Qt::AlignLeft, QRectF(18, 5, 92, 40), QRectF(16, 5, 94, 40)},
        {Qt::AlignRight, QRectF(10, 5, 92, 40), QRectF(10, 5, 94, 40)},
        {Qt::AlignHCenter, bounds, QRectF(16, 5, 94, 40)},
        {Qt::AlignJustify, bounds, QRectF(16, 5, 94, 40)},
    };
    VQX3TextFieldCell cell;
    cell.setPadding(8);
    VQX3ComboBoxCell combo;
    combo.setPadding(6);
    for (const Case& c : cases) {
        EXPECT_EQ(cell.drawingRectForBounds(bounds, c.alignment), c.field) << int(c.alignment);
        EXPECT_EQ(combo.drawingFrame(bounds, c.alignment), c.combo) << int(c.alignment);
    }
    // Only x changes: the button is moved to the left edge and keeps its y and its size.
    EXPECT_EQ(VQX3CustomSearchFieldCell::searchButtonRectForBounds(QRectF(7, 3, 20, 20)), QRectF(0, 3, 20, 20));
}

TEST(TextFieldCellTest, VerticalPlacement) {
    QFont font = QApplication::font();
    // A fixed pixel size keeps one line well below the 41 pixels of the bounds, whatever the
    // application font.
    font.setPixelSize(12);
    const double lineHeight = QFontMetricsF(font).height();
    const QRectF bounds(0, 10, 200, 41);
    VQX3TextFieldCell cell;
    // Without centring the bounds come back unchanged, so placement is opt-in for this cell.
    EXPECT_EQ(cell.titleRectForBounds(bounds, "Ringing", font, Qt::AlignLeft), bounds);
    cell.setVerticallyCentered(true);
    const QRectF centred = cell.titleRectForBounds(bounds, "Ringing", font, Qt::AlignLeft);
    EXPECT_DOUBLE_EQ(centred.height(), lineHeight);
    EXPECT_DOUBLE_EQ(centred.top(), 10 + std::trunc((41 - lineHeight) / 2));
    // A text taller than the bounds keeps the whole rectangle.
    EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 0, 200, 4), "Ringing", font, Qt::AlignLeft), QRectF(0, 0, 200, 4));

    VQX3VerticalAligmentTextFieldCell bottom;
    const QRectF low = bottom.titleRectForBounds(bounds, "Ringing", font, Qt::AlignLeft);
    // Positive leading counts as part of the line here, and negative leading is ignored.
    const double used = lineHeight + std::max(0.0, QFontMetricsF(font).leading());
    EXPECT_DOUBLE_EQ(low.top(), 10 + 41 - used);
    // The rectangle is shifted down, not shrunk: it keeps its full height and reaches below the
    // bounds.
    EXPECT_DOUBLE_EQ(low.height(), bounds.height());
    // Text taller than the bounds stays at their top and is not pushed above it.
    EXPECT_EQ(bottom.titleRectForBounds(QRectF(0, 10, 200, 4), "Ringing", font, Qt::AlignLeft).top(), 10);

    VQX3CellTextField field(std::make_shared<VQX3TextFieldCell>(cell), "Ringing");
    field.resize(200, 41);
    EXPECT_GT(field.titleRect().top(), 0);
    // The title is drawn, and drawn inside the title rectangle only.
    const QImage drawn = field.grab().toImage();
    // The corner pixel is passed as the colour to compare against, so the text must not reach that
    // corner.
    const QRect ink = TestSupport::inkBounds(drawn, drawn.pixelColor(0, 0));
    ASSERT_FALSE(ink.isNull());
    // toAlignedRect already rounds outwards, and one more pixel on each side leaves room for
    // smoothed glyph edges.
    EXPECT_TRUE(field.titleRect().toAlignedRect().adjusted(-1, -1, 1, 1).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

// A centred cell with more text than its lines hold draws whole lines only, the last one
// ending in an ellipsis; a text that fits is drawn as it is.
TEST(TextFieldCellTest, ACentredCellEndsItsLastWholeLineWithAnEllipsis) {
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("Conference bridge seven is ringing for everyone in the team room now");
    // Four pixels beyond the first three words are too few for the next one, so the first line has
    // to break after "seven".
    const double width = metrics.horizontalAdvance(QStringLiteral("Conference bridge seven")) + 4;
    // Room for two and a half lines: two may be shown, and the half must not be filled with a
    // cut-off third.
    const QSizeF twoAndAHalf(width, metrics.height() * 2.5);
    const QChar ellipsis(0x2026);

    const QStringList lines = VQX3TextFieldCell::visibleLines(text, font, twoAndAHalf);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Conference bridge seven"));
    EXPECT_TRUE(lines.last().endsWith(ellipsis)) << lines.last().toStdString();
    // Joining with a space restores the one lost at the line break, and chopped(1) removes the
    // ellipsis. What is left must be a beginning of the text, so nothing was dropped or repeated
    // between the lines.
    EXPECT_TRUE(text.startsWith(lines.join(u' ').chopped(1))) << "the text, cut short";
    for (const QString& line : lines) {
        // This includes the last line with its ellipsis, so room for that sign has to be made by
        // shortening the text.
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
    EXPECT_EQ(VQX3TextFieldCell::visibleLines(QStringLiteral("Conference\nbridge"), font, twoAndAHalf),
              QStringList({QStringLiteral("Conference"), QStringLiteral("bridge")}))
        << "a text that fits, its line break kept";
    // Even at 4 pixels, less than a line, the result is one line and not an empty list.
    EXPECT_EQ(VQX3TextFieldCell::visibleLines(text, font, QSizeF(width, 4)).size(), 1) << "one line at least";

    // On the screen: nothing of a third line shows at the bottom.
    VQX3TextFieldCell cell;
    cell.setVerticallyCentered(true);
    VQX3CellTextField field(std::make_shared<VQX3TextFieldCell>(cell), text);
    // The field needs the same font as the measurements above, or its lines would break elsewhere.
    field.setFont(font);
    field.resize(twoAndAHalf.toSize());
    // grab() paints the field into an image although it has not been shown.
    const QImage drawn = field.grab().toImage();
    const QRect ink = TestSupport::inkBounds(drawn, drawn.pixelColor(0, 0));
    ASSERT_FALSE(ink.isNull());
    // A third line, even cut in half, would leave ink below the height of two lines.
    EXPECT_LE(ink.bottom(), std::ceil(metrics.height() * 2)) << "ink down to " << ink.bottom();
}
