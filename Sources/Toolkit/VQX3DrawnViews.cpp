#include "VQX3DrawnViews.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"

#include <QGraphicsBlurEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPainterPath>

#include <cmath>

VQX3LineView::VQX3LineView(QWidget* parent) : QWidget(parent) {}

void VQX3LineView::setBackgroundColorKey(const QString& key) {
    m_backgroundColorKey = key;
    m_backgroundColor = VQX3ColorExtension::colorForKeyPath(key);
    update();
}

void VQX3LineView::paintEvent(QPaintEvent* event) {
    if (m_backgroundColor.alphaF() > 0) {
        QPainter painter(this);
        painter.fillRect(event->rect(), m_backgroundColor);
    }
}

void VQX3LineView::mousePressEvent(QMouseEvent* event) { m_consumeMouseEvents ? event->accept() : event->ignore(); }
void VQX3LineView::mouseReleaseEvent(QMouseEvent* event) { m_consumeMouseEvents ? event->accept() : event->ignore(); }
void VQX3LineView::mouseMoveEvent(QMouseEvent* event) { m_consumeMouseEvents ? event->accept() : event->ignore(); }

VQX3CircleView::VQX3CircleView(const QColor& backgroundColor, QWidget* parent)
    : QWidget(parent), m_backgroundColor(backgroundColor) {}

void VQX3CircleView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void VQX3CircleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor);
    painter.drawEllipse(QRectF(rect()));
}

VQX3RoundCornersView::VQX3RoundCornersView(QWidget* parent) : QWidget(parent) {}

void VQX3RoundCornersView::setToolbarInTopPosition(bool top) {
    m_toolbarInTopPosition = top;
    update();
}

QRectF VQX3RoundCornersView::roundedRect(const QSizeF& size, bool toolbarInTopPosition) {
    // Rounded bottom corners: the extra 3 points lie above the top edge; with the
    // toolbar on top they lie below the bottom edge.
    const double y = toolbarInTopPosition ? 0.0 : -3.0;
    return QRectF(0, y, size.width(), size.height() + 3);
}

void VQX3RoundCornersView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(roundedRect(size(), m_toolbarInTopPosition), 6, 6);
    painter.fillPath(path, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
}

VQX3RoundImageView::VQX3RoundImageView(QWidget* parent) : QWidget(parent) {}

void VQX3RoundImageView::setImage(const QImage& image) {
    // The same picture again (a row refreshed with its contact's avatar) draws nothing new.
    if (image.cacheKey() == m_image.cacheKey()) {
        return;
    }
    m_image = image;
    update();
}

void VQX3RoundImageView::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void VQX3RoundImageView::setBorderWidth(double width) {
    m_borderWidth = width;
    update();
}

void VQX3RoundImageView::paintEvent(QPaintEvent*) {
    if (!m_image.isNull() && std::abs(m_image.width() - m_image.height()) >= 1e-5) {
        const int side = qMin(m_image.width(), m_image.height());
        m_image =
            VQX3NSImageExtension::resizeImage(m_image, QSizeF(side, side), VQX3NSImageExtension::ScalingMode::Fill, 2);
    }
    // Drawn once for each picture, size and border, and kept: the rows of a list show
    // the same pictures over and over.
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("VQX3RoundImageView/%1/%2x%3/%4/%5/%6")
                            .arg(m_image.cacheKey())
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(m_borderColor.rgba())
                            .arg(m_borderWidth);
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        drawn = QPixmap((QSizeF(size()) * ratio).toSize());
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        const float radius = float(qMin(width(), height())) / 2.0f;
        const QRectF circle((width() - 2.0 * radius) / 2, (height() - 2.0 * radius) / 2, 2.0 * radius, 2.0 * radius);
        QPainter painter(&drawn);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addEllipse(circle);
        if (!m_image.isNull()) {
            painter.setClipPath(clip);
            // Proportionally up or down, centred.
            const QSizeF scaled = QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                              m_image);
            painter.setClipping(false);
        }
        if (m_borderWidth > 0 && m_borderColor.alphaF() > 0) {
            const double inset = m_borderWidth / 2;
            painter.setPen(QPen(m_borderColor, m_borderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
        }
        painter.end();
        QPixmapCache::insert(key, drawn);
    }
    QPainter(this).drawPixmap(0, 0, drawn);
}

void VQX3RoundImageView::mousePressEvent(QMouseEvent* event) {
    if (m_allowWindowDragging && m_dragger.press(this, event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VQX3RoundImageView::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragger.move(this, event)) {
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void VQX3RoundImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragger.release()) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

VQX3BlurView::VQX3BlurView(QWidget* parent) : QWidget(parent) {}

void VQX3BlurView::setBlurValue(qint64 value) {
    m_blurValue = value;
    if (value <= 0) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsBlurEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsBlurEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setBlurRadius(double(value));
}
