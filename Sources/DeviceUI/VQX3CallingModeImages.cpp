#include "VQX3CallingModeImages.h"

#include "Platform/Foundation/Bundle.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace VQX3CallingModeImages {

QImage imageNamed(const QString& name, int size) {
    if (name.isEmpty() || size <= 0) {
        return QImage();
    }
    const QString path = Bundle::mainBundle().pathForResource(name, QStringLiteral("svg"));
    if (path.isEmpty()) {
        return QImage();
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return QImage();
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QIcon iconWithImages(const QString& normal, const QString& highlighted) {
    QIcon icon;
    // Sharp on dense screens too.
    for (int scale : {1, 2}) {
        const QImage plain = imageNamed(normal, IconSize * scale);
        if (plain.isNull()) {
            continue;
        }
        QPixmap normalPixmap = QPixmap::fromImage(plain);
        normalPixmap.setDevicePixelRatio(scale);
        icon.addPixmap(normalPixmap, QIcon::Normal);
        icon.addPixmap(normalPixmap, QIcon::Disabled);
        const QImage lit = imageNamed(highlighted, IconSize * scale);
        QPixmap litPixmap = lit.isNull() ? normalPixmap : QPixmap::fromImage(lit);
        litPixmap.setDevicePixelRatio(scale);
        icon.addPixmap(litPixmap, QIcon::Active);
        icon.addPixmap(litPixmap, QIcon::Selected);
    }
    return icon;
}

} // namespace VQX3CallingModeImages
