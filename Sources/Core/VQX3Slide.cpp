/*
 * Holds a foreground and a background picture and composes them into one image on demand. A slide
 * is made either from pictures or from file paths, and a non-empty foreground path is what tells
 * the two apart. Accessors call decodeIfNeeded first, and imageRepresentation caches the composed
 * result until releaseImages drops it. The images are mutable and change inside const methods, so
 * simultaneous use of one slide needs outside locking.
 */
#include "VQX3Slide.h"

#include <QPainter>

#include <algorithm>

VQX3Slide::VQX3Slide(QImage foregroundImage, QImage backgroundImage, QString foregroundName, QString backgroundName)
    : m_foregroundImage(std::move(foregroundImage)), m_backgroundImage(std::move(backgroundImage)),
      m_foregroundName(std::move(foregroundName)), m_backgroundName(std::move(backgroundName)) {}

VQX3Slide VQX3Slide::fromFiles(const QString& foregroundPath, const QString& backgroundPath, qreal devicePixelRatio) {
    VQX3Slide slide{QImage(), QImage()};
    slide.m_foregroundPath = foregroundPath;
    slide.m_backgroundPath = backgroundPath;
    slide.m_devicePixelRatio = devicePixelRatio;
    return slide;
}

void VQX3Slide::decodeIfNeeded() const {
    // The foreground alone stands for both pictures: once it is loaded, neither file is read again
    // until releaseImages.
    if (m_foregroundPath.isEmpty() || !m_foregroundImage.isNull()) {
        return;
    }
    m_foregroundImage = QImage(m_foregroundPath);
    m_backgroundImage = QImage(m_backgroundPath);
    m_foregroundImage.setDevicePixelRatio(m_devicePixelRatio);
    m_backgroundImage.setDevicePixelRatio(m_devicePixelRatio);
}

void VQX3Slide::releaseImages() const {
    // The composed picture goes for both kinds of slide, as it can be made again. References
    // handed out earlier by imageRepresentation then see a null image, so copy what must outlive
    // this call.
    m_imageRepresentation = QImage();
    if (!m_foregroundPath.isEmpty()) {
        m_foregroundImage = QImage();
        m_backgroundImage = QImage();
    }
}

bool VQX3Slide::hasDecodedImages() const {
    return !m_imageRepresentation.isNull() || !m_foregroundImage.isNull() || !m_backgroundImage.isNull();
}

QSize VQX3Slide::size() const {
    decodeIfNeeded();
    // Counted in pixels, not divided by the device pixel ratio: 800x600 and 1000x500 give
    // 1000x600.
    return QSize(std::max(m_foregroundImage.width(), m_backgroundImage.width()),
                 std::max(m_foregroundImage.height(), m_backgroundImage.height()));
}

QString VQX3Slide::identifier() const {
    if (m_foregroundName.isEmpty()) {
        return QString();
    }
    return m_foregroundName + m_backgroundName;
}

const QImage& VQX3Slide::imageRepresentation() const {
    if (m_imageRepresentation.isNull()) {
        m_imageRepresentation = newImageRepresentation();
    }
    return m_imageRepresentation;
}

QImage VQX3Slide::newImageRepresentation() const {
    decodeIfNeeded();
    QImage composed(size(), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    // Set before the painter starts, because the painter takes its scale from the image at that
    // moment.
    composed.setDevicePixelRatio(m_backgroundImage.isNull() ? m_foregroundImage.devicePixelRatio()
                                                            : m_backgroundImage.devicePixelRatio());
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Pixel for pixel: the pictures share the composed picture's scale.
    QImage background = m_backgroundImage;
    // Done on a copy, so the slide's own picture keeps its ratio. With equal ratios the scales
    // cancel: at 2.0 an 800-pixel picture is 400 units wide and covers 800 pixels again.
    background.setDevicePixelRatio(composed.devicePixelRatio());
    QImage foreground = m_foregroundImage;
    foreground.setDevicePixelRatio(composed.devicePixelRatio());
    painter.drawImage(QPoint(0, 0), background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), foreground);
    return composed;
}
