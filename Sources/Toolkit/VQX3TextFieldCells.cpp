/*
 * Places, wraps and draws plain text inside a rectangle through exchangeable cells, and paints a
 * magnifier into a line edit. VQX3CellTextField holds the text, colour and alignment and hands
 * them to its cell at each paint; the cell works out a title rectangle and draws there under a
 * clip. Cells keep only their settings, so fields may share one, but changing a setting repaints
 * no field by itself. The combo box and search field helpers only compute rectangles.
 */
#include "VQX3TextFieldCells.h"

#include "Platform/Foundation/Localization.h"
#include "VQX3Accessibility.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Tall enough that only the width limits the wrapping when a text is measured.
const double UnlimitedHeight = 1.0e7;

// Height of the text word-wrapped at this width. An empty text counts as one line, so an empty
// field is placed like a one-line one.
double textHeight(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    if (text.isEmpty()) {
        return metrics.height();
    }
    return metrics.boundingRect(QRectF(0, 0, width, UnlimitedHeight), Qt::TextWordWrap, text).height();
}

// Drops the vertical flags, so that callers can compare the result with a single side using ==.
Qt::Alignment horizontal(Qt::Alignment alignment) { return alignment & Qt::AlignHorizontal_Mask; }

} // namespace

// MARK: - Base cell

QRectF VQX3TextCell::titleRectForBounds(const QRectF& bounds, const QString&, const QFont&, Qt::Alignment) const {
    return bounds;
}

void VQX3TextCell::drawInteriorWithFrame(QPainter* painter, const QRectF& frame, const QString& text, const QFont& font,
                                         const QColor& color, Qt::Alignment alignment) const {
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    // The clip cuts off text taller than the frame; restore() gives the caller back its own clip,
    // font and pen.
    painter->setClipRect(frame);
    painter->drawText(titleRectForBounds(frame, text, font, alignment),
                      int(horizontal(alignment) | Qt::AlignTop | Qt::TextWordWrap), text);
    painter->restore();
}

// MARK: - Padded cell

QRectF VQX3TextFieldCell::drawingRectForBounds(const QRectF& bounds, Qt::Alignment alignment) const {
    QRectF rect = bounds;
    const Qt::Alignment side = horizontal(alignment);
    if (side == Qt::AlignLeft || side == Qt::AlignLeading) {
        rect.setLeft(rect.left() + m_padding); // moves right, narrower by the padding
    } else if (side == Qt::AlignRight || side == Qt::AlignTrailing) {
        // Only the right edge moves: with padding 8, bounds from 0 to 100 become 0 to 92, where
        // left alignment gives 8 to 100.
        rect.setWidth(rect.width() - m_padding);
    }
    return rect;
}

QRectF VQX3TextFieldCell::titleRectForBounds(const QRectF& bounds, const QString& text, const QFont& font,
                                             Qt::Alignment alignment) const {
    QRectF rect = drawingRectForBounds(bounds, alignment);
    if (!m_verticallyCentered) {
        return rect;
    }
    // Measured at the padded width, since that decides where the text wraps.
    const double height = textHeight(text, font, rect.width());
    if (height < rect.height()) {
        rect.setHeight(height);
        // Truncated to a whole offset: a text 17 high in bounds 30 high starts 6 below the top,
        // not 6.5. A text that doesn't fit skips this and keeps the full height from the top.
        rect.moveTop(bounds.top() + std::trunc((bounds.height() - height) / 2));
    }
    return rect;
}

void VQX3TextFieldCell::drawInteriorWithFrame(QPainter* painter, const QRectF& frame, const QString& text,
                                              const QFont& font, const QColor& color, Qt::Alignment alignment) const {
    if (!m_verticallyCentered) {
        VQX3TextCell::drawInteriorWithFrame(painter, drawingRectForBounds(frame, alignment), text, font, color,
                                            alignment);
        return;
    }
    const QRectF title = titleRectForBounds(frame, text, font, alignment);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    painter->setClipRect(frame);
    const double lineHeight = QFontMetricsF(font).height();
    double top = title.top();
    // The lines come already wrapped and are drawn one by one as single lines, so the painter
    // can't wrap them again. The step between them is the same font height that visibleLines
    // divides by.
    for (const QString& line : visibleLines(text, font, title.size())) {
        painter->drawText(QRectF(title.left(), top, title.width(), lineHeight),
                          int(horizontal(alignment) | Qt::AlignTop | Qt::TextSingleLine), line);
        top += lineHeight;
    }
    painter->restore();
}

QStringList VQX3TextFieldCell::visibleLines(const QString& text, const QFont& font, const QSizeF& size) {
    const QFontMetricsF metrics(font);
    // Line breaks of the text break its lines, as they do in the other cells.
    QString laidOut = text;
    // QTextLayout breaks at a line separator but not at a newline. Swapping one character for one
    // keeps the positions used below valid.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Whole lines only: a height of 40 with lines of 17 gives 2, and a height of 10 still gives 1.
    const int fitting = std::max(1, int(size.height() / metrics.height()));
    QStringList lines;
    int lastStart = 0;
    int end = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < fitting; line = layout.createLine()) {
        // The width has to be set before the line's length is read, as it decides how much text
        // the line takes.
        line.setLineWidth(size.width());
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        lines.append(laidOut.mid(lastStart, line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    // Left-over whitespace alone doesn't count as text cut off.
    if (!lines.isEmpty() && !laidOut.mid(end).trimmed().isEmpty()) {
        // The last line takes what is left, cut short with an ellipsis.
        QString rest = laidOut.mid(lastStart);
        // The rest begins at the last line's start, not its end. If "one two three four" has room
        // for "one two" and "three", the last line becomes "three four", elided to the width.
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.last() = metrics.elidedText(rest.simplified(), Qt::ElideRight, size.width());
    }
    return lines;
}

// MARK: - Bottom-aligned cell

QRectF VQX3VerticalAligmentTextFieldCell::titleRectForBounds(const QRectF& bounds, const QString& text,
                                                             const QFont& font, Qt::Alignment) const {
    QRectF rect = bounds;
    const double height = textHeight(text, font, bounds.width()) + std::max(0.0, QFontMetricsF(font).leading());
    // Only the top moves; the size stays that of the bounds. Text 17 high in bounds 40 high starts
    // 23 down, while text that is too tall starts at the top and loses its end to the clip.
    rect.moveTop(height <= bounds.height() ? bounds.top() + bounds.height() - height : bounds.top());
    return rect;
}

// MARK: - Combo box cell, search field cell

QRectF VQX3ComboBoxCell::drawingFrame(const QRectF& frame, Qt::Alignment alignment) const {
    QRectF rect = frame;
    const Qt::Alignment side = horizontal(alignment);
    if (side == Qt::AlignRight || side == Qt::AlignTrailing) {
        rect.setWidth(rect.width() - m_padding);
    } else {
        // Centred and justified text is padded here too, unlike in VQX3TextFieldCell.
        rect.setLeft(rect.left() + m_padding);
    }
    return rect;
}

QRectF VQX3CustomSearchFieldCell::searchButtonRectForBounds(const QRectF& platformRect) {
    QRectF rect = platformRect;
    rect.moveLeft(0);
    return rect;
}

// MARK: - Cell text field

VQX3CellTextField::VQX3CellTextField(std::shared_ptr<VQX3TextCell> cell, const QString& text, QWidget* parent)
    : QWidget(parent), m_cell(std::move(cell)), m_text(text), m_textColor(palette().color(QPalette::WindowText)) {}

void VQX3CellTextField::setText(const QString& text) {
    m_text = text;
    // The size hint depends on the text, so the layout is told; alignment and colour only need a
    // repaint.
    updateGeometry();
    update();
}

void VQX3CellTextField::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void VQX3CellTextField::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

// The cell must not be null: it is used unchecked here and in paintEvent.
QRectF VQX3CellTextField::titleRect() const {
    return m_cell->titleRectForBounds(QRectF(rect()), m_text, font(), m_alignment);
}

QSize VQX3CellTextField::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Room for the text unwrapped on one line, rounded up: 80.3 by 16.5 gives 97 by 21.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 16, int(std::ceil(metrics.height())) + 4);
}

void VQX3CellTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_cell->drawInteriorWithFrame(&painter, QRectF(rect()), m_text, font(), m_textColor, m_alignment);
}

// MARK: - Search field

namespace {
// Serves as both the button's side and the left text margin, so the text starts where the button
// ends.
const int MagnifierSide = 22;
} // namespace

VQX3CustomSearchField::VQX3CustomSearchField(QWidget* parent)
    : QLineEdit(parent), m_magnifier(VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-search"))) {
    setTextMargins(MagnifierSide, 0, 0, 0);
    // The magnifier says what the field is for.
    setAccessibleName(VQX3LocalizedString("VQX3CustomSearchField.accessibility", "Search"));
}

QRectF VQX3CustomSearchField::searchButtonRect() const {
    // Where a search field usually keeps its button, moved to the left edge.
    const QRectF usual(4, (height() - MagnifierSide) / 2.0, MagnifierSide, MagnifierSide);
    // Only the left edge is replaced: in a field 30 high the button ends up at 0, 4.
    return VQX3CustomSearchFieldCell::searchButtonRectForBounds(usual);
}

void VQX3CustomSearchField::paintEvent(QPaintEvent* event) {
    // The line edit paints first, or its background could cover the magnifier.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    const QRectF button = searchButtonRect();
    QSizeF size = m_magnifier.size();
    // Fitted without distortion and then centred: a 44 by 22 image is drawn 22 by 11.
    size.scale(button.size(), Qt::KeepAspectRatio);
    const QRectF target(button.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.drawImage(target, m_magnifier);
}
