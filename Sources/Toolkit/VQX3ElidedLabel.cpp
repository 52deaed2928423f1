#include "VQX3ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

VQX3ElidedLabel::VQX3ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString VQX3ElidedLabel::shownText() const {
    const int width = contentsRect().width();
    if (width != m_shownWidth || text() != m_shownFor || font() != m_shownFont) {
        m_shownFor = text();
        m_shownWidth = width;
        m_shownFont = font();
        m_shownText = fontMetrics().elidedText(m_shownFor, Qt::ElideRight, width);
    }
    return m_shownText;
}

void VQX3ElidedLabel::paintEvent(QPaintEvent* event) {
    if (text().isEmpty()) {
        // A picture or nothing: the label's own drawing.
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), shownText());
}

VQX3LineLimitedLabel::VQX3LineLimitedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void VQX3LineLimitedLabel::setMaximumLineCount(int lines) {
    m_maximumLines = std::max(1, lines);
    update();
}

void VQX3LineLimitedLabel::setTruncation(Qt::TextElideMode mode) {
    m_truncation = mode;
    update();
}

QStringList VQX3LineLimitedLabel::shownLines() const {
    return linesForText(text(), font(), fontMetrics(), contentsRect().width(), m_maximumLines, m_truncation);
}

QStringList VQX3LineLimitedLabel::linesForText(const QString& text, const QFont& font, const QFontMetrics& metrics,
                                               int width, int maximumLines, Qt::TextElideMode truncation) {
    width = std::max(1, width);
    maximumLines = std::max(1, maximumLines);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QStringList lines;
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        QList<int> starts;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            starts << line.textStart();
        }
        layout.endLayout();
        if (starts.isEmpty()) {
            starts << 0;
        }
        for (int i = 0; i < starts.size(); ++i) {
            if (lines.size() == maximumLines - 1) {
                // The last visible line takes the rest of the text, cut to the width.
                QStringList rest{paragraph.mid(starts.at(i))};
                rest << paragraphs.mid(p + 1);
                lines << metrics.elidedText(rest.join(QLatin1Char(' ')), truncation, width);
                return lines;
            }
            const int end = i + 1 < starts.size() ? starts.at(i + 1) : int(paragraph.size());
            QString line = paragraph.mid(starts.at(i), end - starts.at(i));
            while (line.endsWith(QLatin1Char(' '))) {
                line.chop(1); // the blank the line was broken at
            }
            lines << metrics.elidedText(line, Qt::ElideRight, width);
        }
    }
    return lines;
}

void VQX3LineLimitedLabel::paintEvent(QPaintEvent* event) {
    if (text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QStringList lines = shownLines();
    const int lineHeight = fontMetrics().lineSpacing();
    const QRect area = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int top = area.top();
    if (align & Qt::AlignVCenter) {
        top += (area.height() - lineHeight * int(lines.size())) / 2;
    } else if (align & Qt::AlignBottom) {
        top += area.height() - lineHeight * int(lines.size());
    }
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight),
                         int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        top += lineHeight;
    }
}
