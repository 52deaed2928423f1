#include "VQX3ElidedLabel.h"

#include <QPainter>
#include <QStyle>

VQX3ElidedLabel::VQX3ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString VQX3ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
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
