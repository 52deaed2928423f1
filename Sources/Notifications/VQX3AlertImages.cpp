#include "VQX3AlertImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>
#include <QPainterPath>

namespace VQX3AlertImages {

namespace {

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// A filled disc with a glyph ("!" or "i") in white.
QImage disc(int size, const QColor& fill, QChar glyph) {
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(int(size * 0.62));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(glyph));
    return image;
}

// One frame of the spinner: an arc of three quarters turned by frame × 45°.
QImage spinner(int frame) {
    const int size = 32;
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme("VQX3MidOrange"), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(4, 4, size - 8, size - 8), -frame * 45 * 16, 270 * 16);
    return image;
}

QImage checkbox(bool on) {
    const int size = 14;
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme("VQX3AlertTextColorColor"), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 2, 2);
    if (on) {
        painter.setPen(QPen(theme("VQX3MidOrange"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(6, 10), QPointF(10.5, 4)}));
    }
    return image;
}

QImage chevron() {
    QImage image = canvas(8, 12);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme("VQX3MidGray"), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(2, 2), QPointF(6, 6), QPointF(2, 10)}));
    return image;
}

} // namespace

QImage imageNamed(const QString& name) {
    QImage image = VQX3ToolkitImages::imageNamed(name);
    if (!image.isNull()) {
        return image;
    }
    if (name == QLatin1String("alert-error-emblem")) {
        return disc(36, theme("VQX3MidOrange"), QLatin1Char('!'));
    }
    if (name == QLatin1String("error-normal")) {
        return disc(18, theme("VQX3MidOrange"), QLatin1Char('!'));
    }
    if (name == QLatin1String("error-info-normal")) {
        return disc(18, theme("VQX3BlueGray"), QLatin1Char('i'));
    }
    if (name == QLatin1String("checkbox2-off")) {
        return checkbox(false);
    }
    if (name == QLatin1String("checkbox2-on")) {
        return checkbox(true);
    }
    if (name == QLatin1String("error-center-chevron")) {
        return chevron();
    }
    if (name == QLatin1String("login-spin")) {
        return spinner(0);
    }
    if (name.startsWith(QLatin1String("login-spin"))) {
        bool ok = false;
        const int frame = name.mid(10).toInt(&ok);
        if (ok && frame >= 1 && frame <= 7) {
            return spinner(frame);
        }
    }
    return QImage();
}

} // namespace VQX3AlertImages
