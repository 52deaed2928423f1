/*
 * Paints a push button by hand, with an elided title on the left and an image on the right.
 * Painting cuts the bounds into an image frame at the right end and a title frame from the rest,
 * then two static helpers turn these into the final rectangles. The size hint counts the same
 * indent and shift.
 */
#include "VQX3MeetingButtonCell.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

QRect VQX3MeetingButtonCell::titleRect(const QRect& titleFrame) { return titleFrame.adjusted(TitleIndent, 0, 0, 0); }

// Just the left edge moves, so the centre goes left by half of ImageShift. A 10-pixel image in a
// 200-pixel button has the frame 190 to 199, which becomes 166 to 199, and is drawn from x = 178.
QRect VQX3MeetingButtonCell::imageRect(const QRect& imageFrame) { return imageFrame.adjusted(-ImageShift, 0, 0, 0); }

VQX3MeetingButtonCell::VQX3MeetingButtonCell(const QString& title, const QImage& image, QWidget* parent)
    : QPushButton(title, parent), m_image(image) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Set once: a later setText leaves the accessible name as it is.
    setAccessibleName(title);
}

QSize VQX3MeetingButtonCell::sizeHint() const {
    const QFontMetrics metrics(font());
    const int height = std::max(metrics.height(), m_image.height()) + 16;
    return QSize(TitleIndent + metrics.horizontalAdvance(text()) + ImageShift + m_image.width(), height);
}

void VQX3MeetingButtonCell::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const QRect bounds = rect();
    const QSize imageSize = m_image.size().boundedTo(bounds.size());
    const QRect imageFrame(bounds.right() - imageSize.width() + 1, bounds.top(), imageSize.width(), bounds.height());
    const QRect titleFrame(bounds.left(), bounds.top(), bounds.width() - imageSize.width(), bounds.height());
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect title = titleRect(titleFrame);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
    if (!m_image.isNull()) {
        // The image keeps its size, centred in its frame.
        const QRect image = imageRect(imageFrame);
        const QRect target(
            QPoint(image.center().x() - imageSize.width() / 2 + 1, image.center().y() - imageSize.height() / 2 + 1),
            imageSize);
        painter.drawImage(target, m_image);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = bounds.adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
