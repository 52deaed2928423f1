#include "VQX3Slide.h"

#include <QPainter>

#include <algorithm>

VQX3Slide::VQX3Slide(QImage foregroundImage, QImage backgroundImage, QString foregroundName, QString backgroundName)
    : m_foregroundImage(std::move(foregroundImage)), m_backgroundImage(std::move(backgroundImage)),
      m_foregroundName(std::move(foregroundName)), m_backgroundName(std::move(backgroundName)) {}

QSize VQX3Slide::size() const {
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
    QImage composed(size(), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    composed.setDevicePixelRatio(m_backgroundImage.isNull() ? m_foregroundImage.devicePixelRatio()
                                                            : m_backgroundImage.devicePixelRatio());
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Pixel for pixel: the pictures share the composed picture's scale.
    QImage background = m_backgroundImage;
    background.setDevicePixelRatio(composed.devicePixelRatio());
    QImage foreground = m_foregroundImage;
    foreground.setDevicePixelRatio(composed.devicePixelRatio());
    painter.drawImage(QPoint(0, 0), background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), foreground);
    return composed;
}
