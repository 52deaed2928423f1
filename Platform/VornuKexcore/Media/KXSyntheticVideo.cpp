#include "KXSyntheticVideo.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

namespace KXSyntheticVideo {

QVideoFrame frame(const QString& label, quint64 frameNumber, QSize size) {
    if (size.isEmpty()) {
        return QVideoFrame();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int hue = int(qHash(label) % 360);
    image.fill(QColor::fromHsv(hue, 90, 110));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const int barWidth = size.width() / 8;
        const int x = int(frameNumber * 8 % quint64(size.width() + barWidth)) - barWidth;
        painter.fillRect(QRect(x, size.height() - size.height() / 10, barWidth, size.height() / 10),
                         QColor(255, 255, 255, 140));
        QFont font = painter.font();
        font.setPixelSize(qMax(10, size.height() / 10));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, label);
    }
    const QVideoFrameFormat format(size, QVideoFrameFormat::pixelFormatFromImageFormat(image.format()));
    QVideoFrame videoFrame(format);
    if (!videoFrame.map(QVideoFrame::WriteOnly)) {
        return QVideoFrame();
    }
    const int lineBytes = qMin(videoFrame.bytesPerLine(0), int(image.bytesPerLine()));
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(videoFrame.bits(0) + y * videoFrame.bytesPerLine(0), image.constScanLine(y), size_t(lineBytes));
    }
    videoFrame.unmap();
    return videoFrame;
}

} // namespace KXSyntheticVideo
