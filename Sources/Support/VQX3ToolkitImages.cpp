#include "VQX3ToolkitImages.h"

#include "VQX3BundlePictures.h"

#include "Platform/Foundation/Bundle.h"
#include "VQX3ColorExtension.h"
#include "VQX3NSImageExtension.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace VQX3BundlePictures {

namespace {
QImage readBundlePicture(const QString& name, const QString& type) {
    const QString path = Bundle::mainBundle().pathForResource(name, type);
    if (path.isEmpty()) {
        return QImage();
    }
    if (type != QLatin1String("svg")) {
        return QImage(path);
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        return QImage();
    }
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return VQX3NSImageExtension::keptDrawing(image);
}

// Names come from the program's own tables and its bundle; the bound only keeps a stream
// of made-up names from growing the cache without end.
constexpr qsizetype MostCachedPictures = 2048;
} // namespace

QImage picture(const QString& name, const QString& type) {
    if (name.isEmpty()) {
        return QImage();
    }
    static QMutex mutex;
    static QHash<QString, QImage> pictures;
    const QString key = Bundle::mainBundle().resourcePath() + QChar(u'\0') + type + QChar(u'\0') + name;
    {
        QMutexLocker lock(&mutex);
        if (const auto it = pictures.constFind(key); it != pictures.cend()) {
            return *it;
        }
    }
    QImage image = readBundlePicture(name, type);
    QMutexLocker lock(&mutex);
    if (pictures.size() >= MostCachedPictures) {
        pictures.clear();
    }
    pictures.insert(key, image);
    return image;
}

} // namespace VQX3BundlePictures

namespace VQX3ToolkitImages {

namespace {
enum class Glyph {
    ChevronRight,
    ChevronDown,
    Tick,
    Cross,
    CircledCross,
    Info,
    Magnifier,
    TriangleRight,
    TriangleDown,
    TriangleUp
};

struct Picture {
    Glyph glyph;
    QString colorKey;
    int size;
};

const QHash<QString, Picture>& drawnPictures() {
    static const QHash<QString, Picture> pictures = {
        {"dd_has_submenu_arrow", {Glyph::ChevronRight, "VQX3White", 12}},
        {"dd_has_submenu_arrow_hover", {Glyph::ChevronRight, "VQX3MidOrange", 12}},
        {"dd_tick_normal", {Glyph::Tick, "VQX3White", 14}},
        {"dd_tick_disabled", {Glyph::Tick, "VQX3MidGray", 14}},
        {"dd_tick_hover", {Glyph::Tick, "VQX3MidOrange", 14}},
        {"selected-normal", {Glyph::Tick, "VQX3BlueGray", 12}},
        {"selected-hover", {Glyph::Tick, "VQX3White", 12}},
        {"settings-combobox-n", {Glyph::ChevronDown, "VQX3BlueGray", 12}},
        {"us-clear-n", {Glyph::Cross, "VQX3MidGray", 12}},
        {"us-clear-h", {Glyph::Cross, "VQX3BlueGray", 12}},
        {"login-x", {Glyph::CircledCross, "VQX3MidGray", 16}},
        {"login-info", {Glyph::Info, "VQX3MidBlue", 16}},
        {"meethistdetails-open-h", {Glyph::ChevronDown, "VQX3MidBlue", 12}},
        {"dial-pad-search", {Glyph::Magnifier, "VQX3MidGray", 14}},
        {"features-manager-disclosure-closed-n", {Glyph::TriangleRight, "VQX3White", 10}},
        {"features-manager-disclosure-closed-h", {Glyph::TriangleRight, "VQX3MidOrange", 10}},
        {"features-manager-disclosure-opened-n", {Glyph::TriangleDown, "VQX3White", 10}},
        {"features-manager-disclosure-opened-h", {Glyph::TriangleDown, "VQX3MidOrange", 10}},
        {"bubble-view-triangle-arrow", {Glyph::TriangleUp, "VQX3OffWhite", 12}},
    };
    return pictures;
}

QImage draw(const Picture& picture) {
    const int s = picture.size;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = VQX3ColorExtension::colorForKeyPath(picture.colorKey);
    QPen pen(color, std::max(1.5, s / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const double m = s * 0.25;
    switch (picture.glyph) {
    case Glyph::ChevronRight:
        painter.drawPolyline(QPolygonF({QPointF(m * 1.4, m), QPointF(s - m * 1.4, s / 2.0), QPointF(m * 1.4, s - m)}));
        break;
    case Glyph::ChevronDown:
        painter.drawPolyline(QPolygonF({QPointF(m, m * 1.4), QPointF(s / 2.0, s - m * 1.4), QPointF(s - m, m * 1.4)}));
        break;
    case Glyph::Tick:
        painter.drawPolyline(QPolygonF({QPointF(m * 0.8, s / 2.0), QPointF(s * 0.42, s - m), QPointF(s - m * 0.6, m)}));
        break;
    case Glyph::Cross:
        painter.drawLine(QPointF(m, m), QPointF(s - m, s - m));
        painter.drawLine(QPointF(s - m, m), QPointF(m, s - m));
        break;
    case Glyph::CircledCross:
        painter.setPen(Qt::NoPen);
        painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
        painter.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
        painter.setPen(pen);
        painter.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
        painter.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
        break;
    case Glyph::Info:
        painter.drawEllipse(QRectF(pen.widthF(), pen.widthF(), s - 2 * pen.widthF(), s - 2 * pen.widthF()));
        painter.drawLine(QPointF(s / 2.0, s * 0.45), QPointF(s / 2.0, s * 0.72));
        painter.drawPoint(QPointF(s / 2.0, s * 0.3));
        break;
    case Glyph::Magnifier:
        painter.drawEllipse(QRectF(m * 0.6, m * 0.6, s * 0.5, s * 0.5));
        painter.drawLine(QPointF(s * 0.62, s * 0.62), QPointF(s - m * 0.6, s - m * 0.6));
        break;
    case Glyph::TriangleRight:
    case Glyph::TriangleDown:
    case Glyph::TriangleUp: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        QPolygonF triangle;
        if (picture.glyph == Glyph::TriangleRight) {
            triangle << QPointF(m, m * 0.6) << QPointF(s - m * 0.6, s / 2.0) << QPointF(m, s - m * 0.6);
        } else if (picture.glyph == Glyph::TriangleDown) {
            triangle << QPointF(m * 0.6, m) << QPointF(s - m * 0.6, m) << QPointF(s / 2.0, s - m * 0.6);
        } else {
            triangle << QPointF(0, s) << QPointF(s, s) << QPointF(s / 2.0, s / 2.0);
        }
        painter.drawPolygon(triangle);
        break;
    }
    }
    return image;
}
} // namespace

QImage svgImageNamed(const QString& name) { return VQX3BundlePictures::picture(name, QStringLiteral("svg")); }

QImage imageNamed(const QString& name) {
    if (name.isEmpty()) {
        return QImage();
    }
    if (QImage image = VQX3BundlePictures::picture(name, QStringLiteral("png")); !image.isNull()) {
        return image;
    }
    if (QImage drawn = svgImageNamed(name); !drawn.isNull()) {
        return drawn;
    }
    const auto it = drawnPictures().constFind(name);
    return it == drawnPictures().cend() ? QImage() : VQX3NSImageExtension::keptDrawing(draw(*it));
}

} // namespace VQX3ToolkitImages
