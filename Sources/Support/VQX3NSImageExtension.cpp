#include "VQX3NSImageExtension.h"

#include "VQX3ColorExtension.h"

#include "Platform/Desktop/VideoThumbnailer.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBuffer>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

#include <cmath>

namespace VQX3NSImageExtension {

namespace {
QImage newCanvas(const QSizeF& size) {
    QImage canvas(qMax(0, qRound(size.width())), qMax(0, qRound(size.height())), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// Draws the source rectangle of the image into the target; what lies outside the
// image draws as transparent.
void drawSource(QPainter& painter, const QImage& image, const QRectF& source, const QRectF& target,
                QPainter::CompositionMode mode) {
    const QRectF visible = source.intersected(QRectF(QPointF(0, 0), image.size()));
    if (visible.isEmpty() || source.isEmpty()) {
        return;
    }
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    const QRectF mapped(target.x() + (visible.x() - source.x()) * sx, target.y() + (visible.y() - source.y()) * sy,
                        visible.width() * sx, visible.height() * sy);
    painter.setCompositionMode(mode);
    painter.drawImage(mapped, image, visible);
}
} // namespace

ResizeGeometry resizeGeometry(const QSizeF& imageSize, const QSizeF& requested, ScalingMode scalingMode,
                              int sizingMode) {
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    QSizeF content = imageSize;
    if (!(sizingMode & 2) && (iw > requested.width() || ih > requested.height())) {
        content = requested;
    }
    QSizeF canvas = requested;
    if (!(sizingMode & 1) && (requested.width() > iw || requested.height() > ih)) {
        canvas = content;
    }
    if (scalingMode != ScalingMode::None && iw > 0 && ih > 0) {
        const float sx = float(canvas.width() / iw);
        const float sy = float(canvas.height() / ih);
        const bool fill = scalingMode == ScalingMode::Fill;
        const bool useX = fill ? sx >= sy : sx < sy;
        content = useX ? QSizeF(iw, canvas.height() / sx) : QSizeF(canvas.width() / sy, ih);
    }
    const QRectF source((iw - content.width()) / 2, (ih - content.height()) / 2, content.width(), content.height());
    return {canvas, source};
}

QImage resizeImage(const QImage& image, const QSizeF& size, ScalingMode scalingMode, int sizingMode) {
    const ResizeGeometry geometry = resizeGeometry(image.size(), size, scalingMode, sizingMode);
    QImage canvas = newCanvas(geometry.canvas);
    if (canvas.isNull()) {
        return canvas;
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawSource(painter, image, geometry.source, QRectF(QPointF(0, 0), geometry.canvas),
               QPainter::CompositionMode_Source);
    return canvas;
}

QImage resizeImage(const QImage& image, const QSizeF& size) {
    QImage canvas = newCanvas(size);
    if (canvas.isNull() || image.isNull()) {
        return canvas;
    }
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    return canvas;
}

QRectF roundImageCircle(const QSizeF& size) {
    const float r = float(qMin(size.width(), size.height()) / 2.0) - 1.0f;
    return QRectF(size.width() / 2 - r, size.height() / 2 - r, 2.0 * r, 2.0 * r);
}

QImage roundImage(const QImage& image, const QSizeF& size) {
    const bool square = std::abs(image.width() - image.height()) < 0.00001;
    const QImage taken = square ? image : resizeImage(image, size, ScalingMode::Fill, 1);
    QImage canvas = newCanvas(size);
    if (canvas.isNull() || taken.isNull()) {
        return canvas;
    }
    const QRectF circle = roundImageCircle(size);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    painter.drawImage(circle, taken, QRectF(taken.rect()));
    return canvas;
}

QImage addOverlayToRoundImage(const QImage& image) {
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull()) {
        return copy;
    }
    const QRectF circle = roundImageCircle(copy.size());
    QColor fill = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    const QColor ring = fill;
    fill.setAlphaF(0.3f);
    QPainter painter(&copy);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(QPen(ring, 2.0));
    painter.drawEllipse(circle);
    return copy;
}

QImage imageTintedWithColor(const QImage& image, const std::optional<QColor>& color) {
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!color || copy.isNull()) {
        return copy;
    }
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(copy.rect(), *color);
    return copy;
}

QImage subImage(const QImage& image, const QRectF& sourceRect) {
    QImage canvas = newCanvas(sourceRect.size());
    if (canvas.isNull()) {
        return canvas;
    }
    QPainter painter(&canvas);
    drawSource(painter, image, sourceRect, QRectF(QPointF(0, 0), sourceRect.size()), QPainter::CompositionMode_Source);
    return canvas;
}

QImage image(const QImage& image, double topMargin) {
    QImage canvas = newCanvas(QSizeF(image.width(), image.height() + topMargin));
    if (canvas.isNull()) {
        return canvas;
    }
    QPainter painter(&canvas);
    painter.drawImage(QPointF(0, topMargin), image);
    return canvas;
}

bool isThumbnailVideoExtension(const QString& extension) {
    static const QStringList videos = {QStringLiteral("wmv"), QStringLiteral("mp4"), QStringLiteral("mov"),
                                       QStringLiteral("avi")};
    return videos.contains(extension, Qt::CaseInsensitive);
}

bool isThumbnailPictureExtension(const QString& extension) {
    static const QStringList pictures = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("bmp"), QStringLiteral("tif"),  QStringLiteral("tiff"),
                                         QStringLiteral("gif")};
    return pictures.contains(extension, Qt::CaseInsensitive);
}

std::optional<QImage> generateThumbnailFromFilePath(const QString& path, const QSizeF& size) {
    if (path.isNull()) {
        return std::nullopt;
    }
    const QString extension = QFileInfo(path).suffix();
    if (!isThumbnailPictureExtension(extension)) {
        return QImage();
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && (original.width() > size.width() || original.height() > size.height())) {
        reader.setScaledSize(original.scaled(size.toSize(), Qt::KeepAspectRatio));
    }
    const QImage thumbnail = reader.read();
    return thumbnail.isNull() ? QImage() : thumbnail;
}

void generateThumbnailFromFilePath(const QString& path, const QSizeF& size, QObject* context,
                                   ThumbnailCompletion completion) {
    if (path.isNull() || !isThumbnailVideoExtension(QFileInfo(path).suffix())) {
        const auto thumbnail = generateThumbnailFromFilePath(path, size);
        const QPointer<QObject> guard(context);
        dispatchMain([guard, guarded = context != nullptr, thumbnail, completion = std::move(completion)] {
            if (completion && (guard || !guarded)) {
                completion(thumbnail);
            }
        });
        return;
    }
    const int side = qMax(1, int(std::floor(qMin(size.width(), size.height()))));
    VideoThumbnailer::generate(
        path, side, context, [path, completion = std::move(completion)](const QImage& image, const QString& error) {
            if (image.isNull()) {
                VQX3Log::warn(QStringLiteral("[%@] No thumbnail of the video %@: %@"),
                              QStringLiteral("NSImage+VQX3Extension"), QFileInfo(path).fileName(), error);
            }
            if (completion) {
                completion(image);
            }
        });
}

QByteArray jpegData(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (image.isNull() || !writer.write(image)) {
        return QByteArray();
    }
    return data;
}

bool saveThumbanil(const QImage& image, const QString& path) {
    const QByteArray data = jpegData(image);
    if (data.isEmpty()) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() && file.flush();
}

bool setDraggingImageWithType(QDrag* drag, const QString& mimeType) {
    if (!drag || !drag->mimeData() || !drag->mimeData()->hasFormat(mimeType)) {
        return false;
    }
    const QImage image = QImage::fromData(drag->mimeData()->data(mimeType));
    if (image.isNull()) {
        return false;
    }
    drag->setPixmap(QPixmap::fromImage(image));
    return true;
}

QImage keptDrawing(const QImage& drawn) { return drawn.copy(); }

} // namespace VQX3NSImageExtension
