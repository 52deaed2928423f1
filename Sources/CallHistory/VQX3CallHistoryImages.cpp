/*
 * Finds a history picture by name, first in the toolkit's images and then among the pictures drawn
 * here. drawnImageNamed maps a name to a drawing function, which paints on a transparent image at
 * twice the pixel density, so its coordinates are logical units and not pixels. Theme colours are
 * looked up while drawing. A name that neither source knows ends as a null image.
 */
#include "VQX3CallHistoryImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

QImage canvas(int side) {
    // A side of 16 gives 32 by 32 pixels that a painter addresses as 0 to 16. The fill below is
    // needed because a new QImage holds uninitialised pixels.
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    return image;
}

QImage avatar(int side, bool group) {
    QImage image = canvas(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme("VQX3MidGray"));
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.setBrush(theme("VQX3White"));
    // The scale changes widths and heights but not the tops. With side 56, cx 28 and scale 1 the
    // head spans x 20.16 to 35.84 and y 12.32 to 28. drawPie takes sixteenths of a degree, so 180
    // * 16 from 0 draws an upper half, the shoulders.
    const auto person = [&](double cx, double scale) {
        painter.drawEllipse(QRectF(cx - side * 0.14 * scale, side * 0.22, side * 0.28 * scale, side * 0.28 * scale));
        painter.drawPie(QRectF(cx - side * 0.28 * scale, side * 0.55, side * 0.56 * scale, side * 0.56 * scale), 0,
                        180 * 16);
    };
    if (group) {
        person(side * 0.34, 0.8);
        person(side * 0.66, 0.8);
    } else {
        person(side * 0.5, 1.0);
    }
    return image;
}

// An arrow across the picture: into the corner for incoming, out of it for outgoing.
QImage callKind(const QString& kind, bool hover) {
    const int side = 16;
    QImage image = canvas(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover is tested first, so a hovered missed call loses its own colour.
    const QColor colour = hover                             ? theme("VQX3White")
                          : kind == QLatin1String("missed") ? theme("VQX3PresenceRed")
                                                            : theme("VQX3BlueGray");
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A missed call shares the incoming arrow, which runs from (12, 4) to (4, 12); without hover
    // the colour tells them apart.
    const bool out = kind == QLatin1String("outgoing");
    const QPointF from = out ? QPointF(4, 12) : QPointF(12, 4);
    const QPointF to = out ? QPointF(12, 4) : QPointF(4, 12);
    painter.drawLine(from, to);
    const QPointF a = out ? QPointF(7, 4) : QPointF(4, 9);
    const QPointF b = out ? QPointF(12, 9) : QPointF(9, 12);
    painter.drawPolyline(QPolygonF{a, to, b});
    return image;
}

QImage chevron(bool up, const QColor& colour) {
    const int side = 12;
    QImage image = canvas(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // y grows downwards, so the middle point with the smaller y makes the tip point up.
    if (up) {
        painter.drawPolyline(QPolygonF{QPointF(2, 8), QPointF(6, 4), QPointF(10, 8)});
    } else {
        painter.drawPolyline(QPolygonF{QPointF(2, 4), QPointF(6, 8), QPointF(10, 4)});
    }
    return image;
}

QImage bridgedLine() {
    QImage image(32, 44, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme("VQX3MidGray"), 1.4));
    painter.drawRoundedRect(QRectF(2, 5, 12, 12), 2, 2);
    painter.drawLine(QPointF(5, 9), QPointF(11, 9));
    painter.drawLine(QPointF(5, 13), QPointF(11, 13));
    return image;
}

QImage spinnerFrame(int frame) {
    const int side = 40;
    QImage image = canvas(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < 8; ++dot) {
        // Dot 0 sits at the top, (20, 7), and the dots go on clockwise, since y grows downwards:
        // dot 2 is at (33, 20).
        const double angle = (dot * 45.0 - 90.0) * M_PI / 180.0;
        QColor colour = theme("VQX3MidOrange");
        // In frame 0 the opacity climbs from 1/8 at dot 0 to full at dot 7; in frame 1 the full
        // one is dot 0, so the bright spot moves one dot clockwise per frame. Adding 8 keeps the
        // remainder from going negative for frames 0 to 7.
        colour.setAlphaF(((dot - frame + 8) % 8 + 1) / 8.0);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(20 + 13 * std::cos(angle), 20 + 13 * std::sin(angle)), 3, 3);
    }
    return image;
}

} // namespace

namespace VQX3CallHistoryImages {

namespace {
QImage drawnImageNamed(const QString& name) {
    if (name == QLatin1String("default-avatar-n")) {
        return avatar(56, false);
    }
    if (name == QLatin1String("avatar-multiuser-56-n")) {
        return avatar(56, true);
    }
    for (const char* kind : {"missed", "incoming", "outgoing"}) {
        const QString base = QStringLiteral("main-history-%1").arg(QLatin1String(kind));
        if (name == base + QLatin1String("-n")) {
            return callKind(QLatin1String(kind), false);
        }
        if (name == base + QLatin1String("-h")) {
            return callKind(QLatin1String(kind), true);
        }
    }
    if (name == QLatin1String("chevron_up")) {
        return chevron(true, theme("VQX3DarkGrey"));
    }
    if (name == QLatin1String("chevron_down")) {
        return chevron(false, theme("VQX3DarkGrey"));
    }
    if (name == QLatin1String("contact-list-chevron-white-show")) {
        return chevron(false, theme("VQX3White"));
    }
    if (name == QLatin1String("bla-call-log")) {
        return bridgedLine();
    }
    if (name == QLatin1String("login-spin")) {
        return spinnerFrame(0);
    }
    if (name.startsWith(QLatin1String("login-spin"))) {
        bool ok = false;
        // The prefix has 10 characters: login-spin3 gives frame 3, while login-spin8, or a tail
        // that is no number, gives a null image. The bare name was already taken as frame 0 above.
        const int frame = name.mid(10).toInt(&ok);
        return ok && frame >= 1 && frame <= 7 ? spinnerFrame(frame) : QImage();
    }
    return {};
}
} // namespace

QImage imageNamed(const QString& name) {
    if (QImage image = VQX3ToolkitImages::imageNamed(name); !image.isNull()) {
        return image;
    }
    const QImage drawn = drawnImageNamed(name);
    // A null image is returned as it is, so keptDrawing is handed real drawings only.
    return drawn.isNull() ? drawn : VQX3NSImageExtension::keptDrawing(drawn);
}

} // namespace VQX3CallHistoryImages
