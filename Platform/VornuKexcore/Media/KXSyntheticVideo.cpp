#include "KXSyntheticVideo.h"

#include "KXVideoFrame.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace KXSyntheticVideo {

namespace {

// The pictures run at the sources' usual rate; the scene's motion is timed by it.
constexpr double FramesPerSecond = 15.0;

// Who sits in front of the camera: colours of the room, the skin, the hair and the
// clothes, the same for a name in every frame, and a phase of their own so that two
// people do not move in step.
struct Look {
    QColor wall;
    QColor skin;
    QColor hair;
    QColor shirt;
    double phase;
};

Look lookFor(const QString& label) {
    const uint hash = qHash(label);
    static const QColor skins[] = {QColor(241, 194, 160), QColor(224, 172, 125), QColor(198, 134, 92),
                                   QColor(141, 85, 54), QColor(255, 219, 180)};
    static const QColor hairs[] = {QColor(45, 32, 25), QColor(92, 58, 33), QColor(160, 112, 60), QColor(25, 25, 28),
                                   QColor(190, 190, 195)};
    const int hue = int(hash % 360);
    return {QColor::fromHsv(hue, 45, 150), skins[(hash >> 8) % 5], hairs[(hash >> 12) % 5],
            QColor::fromHsv((hue + 150) % 360, 120, 150), double((hash >> 16) % 628) / 100.0};
}

// A person at a desk as a camera sees them: a room with a light that drifts across its
// wall, and the person breathing, turning their head, nodding, blinking and talking,
// with their name in the corner as a meeting shows it.
void drawScene(QPainter& painter, const QSize& size, const QString& label, quint64 frameNumber) {
    const Look look = lookFor(label);
    const double t = double(frameNumber) / FramesPerSecond + look.phase;
    const double w = size.width();
    const double h = size.height();

    QLinearGradient wall(0, 0, 0, h);
    wall.setColorAt(0, look.wall.lighter(125));
    wall.setColorAt(1, look.wall.darker(140));
    painter.fillRect(QRectF(0, 0, w, h), wall);
    // The light of a window moving slowly over the wall behind.
    const QPointF lightAt(w * (0.5 + 0.35 * std::sin(t * 0.23)), h * (0.3 + 0.1 * std::cos(t * 0.31)));
    QRadialGradient light(lightAt, h * 0.6);
    light.setColorAt(0, QColor(255, 255, 240, 90));
    light.setColorAt(1, QColor(255, 255, 240, 0));
    painter.fillRect(QRectF(0, 0, w, h), light);

    const double unit = h / 10.0;
    const double sway = std::sin(t * 0.7) * unit * 0.35 + std::sin(t * 1.9) * unit * 0.08;
    const double breath = std::sin(t * 1.6) * unit * 0.06;
    const double nod = std::sin(t * 1.1 + 1.0) * unit * 0.12;
    const QPointF neck(w / 2 + sway * 0.4, h - unit * 2.6 + breath);

    // Shoulders and body.
    QPainterPath body;
    body.moveTo(neck.x() - unit * 3.4, h + 1);
    body.cubicTo(neck.x() - unit * 3.3, neck.y() + unit * 0.3, neck.x() - unit * 1.4, neck.y() - unit * 0.1, neck.x(),
                 neck.y() - unit * 0.1);
    body.cubicTo(neck.x() + unit * 1.4, neck.y() - unit * 0.1, neck.x() + unit * 3.3, neck.y() + unit * 0.3,
                 neck.x() + unit * 3.4, h + 1);
    body.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.shirt);
    painter.drawPath(body);
    painter.setBrush(look.skin.darker(115));
    painter.drawRect(QRectF(neck.x() - unit * 0.45, neck.y() - unit * 1.0, unit * 0.9, unit * 1.0));

    // The head, turning and nodding.
    const QPointF head(neck.x() + sway * 0.6, neck.y() - unit * 2.2 + nod);
    const QRectF face(head.x() - unit * 1.15, head.y() - unit * 1.45, unit * 2.3, unit * 2.9);
    painter.setBrush(look.hair);
    painter.drawEllipse(face.adjusted(-unit * 0.12, -unit * 0.25, unit * 0.12, -unit * 1.1));
    painter.setBrush(look.skin);
    painter.drawEllipse(face);
    painter.setBrush(look.hair);
    painter.drawChord(face.adjusted(0, -unit * 0.05, 0, -unit * 1.2), 0, 180 * 16);

    // Eyes, looking about and closing for a blink every few seconds.
    const double lookX = std::sin(t * 0.5) * unit * 0.12 + sway * 0.15;
    const bool blinking = std::fmod(t, 4.3) < 0.15;
    const double eyeY = head.y() - unit * 0.1 + nod * 0.2;
    painter.setBrush(QColor(40, 30, 30));
    for (const double side : {-1.0, 1.0}) {
        const QPointF eye(head.x() + side * unit * 0.45 + lookX, eyeY);
        painter.drawEllipse(eye, unit * 0.14, blinking ? unit * 0.025 : unit * 0.14);
    }
    // The mouth, moving as the person talks in phrases with pauses between.
    const double talking = std::max(0.0, std::sin(t * 0.9));
    const double open = talking * std::fabs(std::sin(t * 9.0)) * unit * 0.22;
    painter.setBrush(QColor(120, 50, 50));
    painter.drawEllipse(QPointF(head.x() + lookX * 0.5, head.y() + unit * 0.75), unit * 0.32, unit * 0.05 + open);

    // The name, in a caption of the picture's lower left.
    QFont font = painter.font();
    font.setPixelSize(qMax(10, int(h / 16)));
    painter.setFont(font);
    const QRectF caption(unit * 0.3, h - unit * 1.2, painter.fontMetrics().horizontalAdvance(label) + unit * 0.8,
                         unit * 0.9);
    painter.setBrush(QColor(0, 0, 0, 130));
    painter.drawRoundedRect(caption, unit * 0.15, unit * 0.15);
    painter.setPen(Qt::white);
    painter.drawText(caption, Qt::AlignCenter, label);
}

} // namespace

QImage picture(const QString& label, quint64 frameNumber, QSize size) {
    if (size.isEmpty()) {
        return QImage();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawScene(painter, size, label, frameNumber);
    painter.end();
    return image;
}

KXVideoFrame frame(const QString& label, quint64 frameNumber, QSize size) {
    return KXVideoFrame(picture(label, frameNumber, size));
}

} // namespace KXSyntheticVideo
