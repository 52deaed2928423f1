#include "VQX3ControlParts.h"

#include <QAccessible>

#include <QEvent>
#include <QPainter>

#include <algorithm>

QSizeF VQX3ImageScaling::scaledSize(const QSizeF& image, const QSizeF& area, unsigned scaling) {
    if (image.isEmpty() || area.isEmpty()) {
        return image;
    }
    switch (scaling) {
    case AxesIndependently:
        return area;
    case None:
        return image;
    case ProportionallyUpOrDown:
        return image.scaled(area, Qt::KeepAspectRatio);
    default:
        return image.width() > area.width() || image.height() > area.height() ? image.scaled(area, Qt::KeepAspectRatio)
                                                                              : image;
    }
}

void VQX3ImageView::setImageScaling(unsigned scaling) {
    m_imageScaling = scaling;
    m_scalesDown = scaling != VQX3ImageScaling::None;
    update();
}

VQX3ImageView::VQX3ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void VQX3ImageView::setImage(const QImage& image) {
    m_image = image;
    updateGeometry();
    update();
}

void VQX3ImageView::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

QSize VQX3ImageView::sizeHint() const { return m_image.isNull() ? QSize(0, 0) : m_image.size(); }

void VQX3ImageView::paintEvent(QPaintEvent*) {
    if (m_image.isNull() || m_opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_opacity);
    const QSizeF size =
        VQX3ImageScaling::scaledSize(m_image.deviceIndependentSize(), QSizeF(this->size()), m_imageScaling);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_image);
}

VQX3TextLabel::VQX3TextLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VQX3TextLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    updateGeometry();
    update();
    // Screen readers read the label as its text.
    if (accessibleName().isEmpty() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void VQX3TextLabel::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void VQX3TextLabel::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void VQX3TextLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void VQX3TextLabel::setUnderlined(bool underlined) {
    m_underlined = underlined;
    update();
}

QString VQX3TextLabel::shownText() const { return fontMetrics().elidedText(m_text, Qt::ElideRight, width()); }

QSize VQX3TextLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(m_text) + 1, metrics.height());
}

QSize VQX3TextLabel::minimumSizeHint() const { return QSize(0, fontMetrics().height()); }

void VQX3TextLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}

void VQX3TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_backgroundColor.isValid()) {
        painter.fillRect(rect(), m_backgroundColor);
    }
    QFont font = this->font();
    font.setUnderline(m_underlined);
    painter.setFont(font);
    painter.setPen(m_textColor.isValid() ? m_textColor : palette().color(QPalette::WindowText));
    painter.drawText(rect(), int(m_alignment), shownText());
}

// MARK: - Button cells

void VQX3ButtonCell::titleToDraw(bool, QString*, QColor*) const {}

void VQX3ButtonCell::placeImageAndTitle(const QRectF&, double, QRectF*, QRectF*, Qt::Alignment*) const {}

QSize VQX3ButtonCell::contentSize(const QSize&, const QSize&) const { return QSize(); }

void VQX3ImageTextButtonCell::placeImageAndTitle(const QRectF& frame, double titleHeight, QRectF* imageRect,
                                                 QRectF* titleRect, Qt::Alignment* titleAlignment) const {
    if (!imageRect->isEmpty()) {
        const QSizeF size = imageRect->size();
        *imageRect =
            QRectF(frame.left() + (frame.width() - size.width()) / 2, frame.top() + 1, size.width(), size.height());
    }
    *titleRect = QRectF(frame.left() + 1, frame.bottom() - titleHeight - 1, frame.width(), titleHeight);
    *titleAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
}

QSize VQX3ImageTextButtonCell::contentSize(const QSize& image, const QSize& title) const {
    const QSize shownImage = image.isValid() ? image : QSize(0, 0);
    const QSize shownTitle = title.isValid() ? title : QSize(0, 0);
    return QSize(std::max(shownImage.width(), shownTitle.width()) + 2, shownImage.height() + shownTitle.height() + 2);
}

void VQX3RoundedButtonCell::placeImageAndTitle(const QRectF&, double, QRectF* imageRect, QRectF* titleRect,
                                               Qt::Alignment*) const {
    *imageRect = QRectF();
    titleRect->translate(0, -1);
}
