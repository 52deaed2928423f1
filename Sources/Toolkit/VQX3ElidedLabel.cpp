#include "VQX3ElidedLabel.h"

#include <QPainter>
#include <QStyle>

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
