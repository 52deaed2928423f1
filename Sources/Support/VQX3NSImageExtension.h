#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QDrag;
class QObject;

// Image operations. Every operation draws into a new image and leaves its argument
// alone. Rectangles are in the image's own top-left coordinates.
namespace VQX3NSImageExtension {

// How an image meets the canvas: not scaled, fit (whole image, transparent margins), or
// fill (canvas covered, overflow cropped).
enum class ScalingMode : int { None = 0, Fit = 1, Fill = 2 };
// Sizing bits: 1 keeps the requested canvas when the image is smaller; 2 draws a
// larger image whole instead of cutting out its centre.
struct ResizeGeometry {
    QSizeF canvas;
    QRectF source; // in the image, centred; may reach outside it
};
ResizeGeometry resizeGeometry(const QSizeF& imageSize, const QSizeF& requested, ScalingMode scalingMode,
                              int sizingMode);

// A drawn image holds the raster engine that drew it (its path and span buffers, tens
// of kB) for as long as it lives; this copy holds the pixels alone. For what is drawn
// once and kept, after the painter has ended.
QImage keptDrawing(const QImage& drawn);

QImage resizeImage(const QImage& image, const QSizeF& size, ScalingMode scalingMode, int sizingMode);
// Exactly the size, the whole image stretched into it.
QImage resizeImage(const QImage& image, const QSizeF& size);
// The circle of diameter min(w, h) - 2, centred, that round images are clipped to.
QRectF roundImageCircle(const QSizeF& size);
QImage roundImage(const QImage& image, const QSizeF& size);
// A translucent disc and ring in the theme's "VQX3MidBlue" over a round image.
QImage addOverlayToRoundImage(const QImage& image);
// Every non-transparent pixel takes the colour (its transparency kept); a copy when
// the colour is not given.
QImage imageTintedWithColor(const QImage& image, const std::optional<QColor>& color);
QImage subImage(const QImage& image, const QRectF& sourceRect);
// As wide as the image, taller by the margin, the empty margin on top.
QImage image(const QImage& image, double topMargin);

// Extensions for which a thumbnail is made (exact, case-insensitive).
bool isThumbnailVideoExtension(const QString& extension);
bool isThumbnailPictureExtension(const QString& extension);
// Nothing for a null path; an empty image for files with no preview (other kinds,
// unreadable pictures, and videos, whose frames only the asynchronous form decodes).
std::optional<QImage> generateThumbnailFromFilePath(const QString& path, const QSizeF& size);
// The same, told later on the main thread: a picture's at once, a video's once the
// desktop's thumbnail service has made it (an empty image when it could not, the
// reason logged). Nothing is told once the context is gone.
using ThumbnailCompletion = std::function<void(const std::optional<QImage>& thumbnail)>;
void generateThumbnailFromFilePath(const QString& path, const QSizeF& size, QObject* context,
                                   ThumbnailCompletion completion);
// The image as JPEG at the highest quality; empty when it cannot be encoded.
QByteArray jpegData(const QImage& image);
// That JPEG written to the path, whatever the path's extension.
bool saveThumbanil(const QImage& image, const QString& path);
// Sets the drag's picture from its data of that type when the data is an image.
bool setDraggingImageWithType(QDrag* drag, const QString& mimeType);

} // namespace VQX3NSImageExtension
