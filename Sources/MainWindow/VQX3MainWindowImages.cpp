/*
 * Turns a picture name into a QImage, preferring a bundled PNG and otherwise drawing a simple
 * vector glyph. For a drawn picture the name is split into a base and an optional state suffix:
 * the base picks the glyph and the canvas size, the suffix picks the colour or the fading. Drawing
 * then goes through a chain of drawers, which answer whether the glyph was theirs, so the next is
 * tried only after a false. Coordinates are fractions of the side length s, which lets one drawing
 * serve the different canvas sizes. An empty name, or one that has neither a PNG nor a glyph,
 * gives a null image.
 */
#include "VQX3MainWindowImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3BundlePictures.h"
#include "Sources/Support/VQX3NSImageExtension.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace VQX3MainWindowImages {

namespace {
// The shape to draw, independent of state and colour; several picture names may share one. A new
// value needs a case in one of the four drawers. Their default branches answer false, so a value
// that none of them handles leaves the canvas transparent instead of failing.
enum class Glyph {
    Meeting,
    Home,
    Star,
    Person,
    Clock,
    Calendar,
    Bubble,
    Gear,
    Bug,
    Headset,
    Phone,
    Speaker,
    Features,
    Plus,
    Minus,
    Badge,
    Triangle,
    InfoTriangle,
    ChevronDown,
    ChevronUp,
    Grip,
    SendAllCalls,
    Forwarding,
    Voicemail,
    VoicemailWaiting,
    Ring,
    Dot,
    Envelope,
    Cross
};

// The glyph of a base name ("tabBar-home" for "tabBar-home-normal").
const QHash<QString, Glyph>& glyphs() {
    // Built once on the first call and constant afterwards, so iterators and references into it
    // stay valid. The lookup is exact and case-sensitive. A key may itself hold several dashes or
    // underscores: "contact-message-cloud" is found whole because "cloud" is not one of the state
    // suffixes that imageNamed takes off.
    static const QHash<QString, Glyph> table = {
        {"tabBar-joinMeeting", Glyph::Meeting},
        {"tabBar-home", Glyph::Home},
        {"tabBar-favorite", Glyph::Star},
        {"tabBar-contacts", Glyph::Person},
        {"tabBar-history", Glyph::Clock},
        {"tabBar-calendar", Glyph::Calendar},
        {"tabBar-im", Glyph::Bubble},
        {"window-settings", Glyph::Gear},
        {"debug-mode", Glyph::Bug},
        {"roster-device-management", Glyph::Headset},
        {"mainapp-footer-desk-phone-mode", Glyph::Phone},
        {"TCmode_footer_main", Glyph::Phone},
        {"mainapp-footer-speaker-muted", Glyph::Speaker},
        {"features-manager-button", Glyph::Features},
        {"mainapp-footer-open", Glyph::Plus},
        {"mainapp-footer-close", Glyph::Minus},
        {"cs_close_selected", Glyph::Cross},
        {"main-tab-badge", Glyph::Badge},
        {"error", Glyph::Triangle},
        {"error-info", Glyph::InfoTriangle},
        {"contact-expand", Glyph::ChevronDown},
        {"contact-hide", Glyph::ChevronUp},
        {"contact-voice", Glyph::Phone},
        {"contact-video", Glyph::Meeting},
        {"contact-message", Glyph::Bubble},
        {"contact-message-cloud", Glyph::Bubble},
        {"contact-email", Glyph::Envelope},
        {"contact-delete", Glyph::Minus},
        {"contact-add", Glyph::Plus},
        {"ic_contacts_remove", Glyph::Minus},
        {"contact-deselected", Glyph::Ring},
        {"contact-selected", Glyph::Dot},
        {"nexboard-drag", Glyph::Grip},
        {"icf-presence-icon-sac", Glyph::SendAllCalls},
        {"icf-presence-icon-cf", Glyph::Forwarding},
        {"message-waiting-indicator", Glyph::Voicemail},
        {"message-waiting-indicator-active", Glyph::VoicemailWaiting},
    };
    return table;
}

// The tabs' and the screens' pictures.
bool drawScreenGlyph(QPainter& p, Glyph glyph, double s, double m, const QRectF& box) {
    switch (glyph) {
    case Glyph::Meeting: {
        p.drawRoundedRect(QRectF(m, s * 0.32, s * 0.42, s * 0.36), 2, 2);
        // The lens, its narrow side facing the body. The body ends at 0.62 s (m is 0.2 s, plus
        // 0.42 s) and the lens starts at 0.64 s, which leaves a small gap.
        p.drawPolygon(QPolygonF({QPointF(s * 0.64, s * 0.44), QPointF(s - m, s * 0.34), QPointF(s - m, s * 0.66),
                                 QPointF(s * 0.64, s * 0.56)}));
        return true;
    }
    case Glyph::Home:
        p.drawPolyline(QPolygonF({QPointF(m, s * 0.48), QPointF(s / 2, m), QPointF(s - m, s * 0.48)}));
        // The walls and floor are an open line inset to 0.32 s. They start at 0.42 s, just below
        // the roof, which passes about 0.37 s at that x.
        p.drawPolyline(QPolygonF({QPointF(m * 1.6, s * 0.42), QPointF(m * 1.6, s - m), QPointF(s - m * 1.6, s - m),
                                  QPointF(s - m * 1.6, s * 0.42)}));
        return true;
    case Glyph::Star: {
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between the outer radius (even i) and the inner
        // one (odd i). The first is at -90 degrees, which points up because y grows downwards; the
        // extra 0.02 s moves the whole star slightly down.
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 == 0) ? s * 0.32 : s * 0.14;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(s / 2 + r * std::cos(a), s / 2 + r * std::sin(a) + s * 0.02);
        }
        p.drawPolygon(star);
        return true;
    }
    case Glyph::Person:
        p.drawEllipse(QRectF(s * 0.36, m, s * 0.28, s * 0.28));
        // The shoulders. Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half
        // circle, and from 0 it runs counterclockwise over the top. The rectangle reaches below
        // the canvas (0.54 s + 0.5 s), but the drawn upper half ends at 0.79 s.
        p.drawArc(QRectF(m * 1.2, s * 0.54, s - 2.4 * m, s * 0.5), 0, 180 * 16);
        return true;
    case Glyph::Clock:
        p.drawEllipse(box);
        p.drawPolyline(QPolygonF({QPointF(s / 2, s * 0.32), QPointF(s / 2, s / 2), QPointF(s * 0.63, s * 0.6)}));
        return true;
    case Glyph::Calendar:
        p.drawRoundedRect(QRectF(m, s * 0.26, s - 2 * m, s * 0.54), 2, 2);
        p.drawLine(QPointF(m, s * 0.42), QPointF(s - m, s * 0.42));
        p.drawLine(QPointF(s * 0.36, m), QPointF(s * 0.36, s * 0.32));
        p.drawLine(QPointF(s * 0.64, m), QPointF(s * 0.64, s * 0.32));
        return true;
    case Glyph::Bubble: {
        QPainterPath path;
        path.addRoundedRect(QRectF(m, m * 1.2, s - 2 * m, s * 0.46), 4, 4);
        p.drawPath(path);
        // The tail is left open at the top, where both ends meet the bubble's lower edge: 0.24 s +
        // 0.46 s = 0.7 s.
        p.drawPolyline(QPolygonF({QPointF(s * 0.34, s * 0.7), QPointF(s * 0.3, s - m), QPointF(s * 0.5, s * 0.7)}));
        return true;
    }
    case Glyph::Gear:
        p.drawEllipse(QRectF(s * 0.36, s * 0.36, s * 0.28, s * 0.28));
        // Eight teeth, 45 degrees apart, as spokes from radius 0.22 s to 0.34 s. The hub's radius
        // is 0.14 s, so the teeth stand clear of it.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(s / 2 + s * 0.22 * std::cos(a), s / 2 + s * 0.22 * std::sin(a)),
                       QPointF(s / 2 + s * 0.34 * std::cos(a), s / 2 + s * 0.34 * std::sin(a)));
        }
        return true;
    case Glyph::Bug:
        p.drawEllipse(QRectF(s * 0.34, s * 0.3, s * 0.32, s * 0.44));
        p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
        return true;
    default:
        return false;
    }
}

// The devices and the voicemail.
bool drawDeviceGlyph(QPainter& p, Glyph glyph, double s, double m) {
    switch (glyph) {
    case Glyph::Headset:
        // The headband is the upper half of the circle; the two ear pads below mirror each other,
        // at 0.16 s to 0.32 s and 0.68 s to 0.84 s.
        p.drawArc(QRectF(m, m, s - 2 * m, s - 2 * m), 0, 180 * 16);
        p.drawRoundedRect(QRectF(m * 0.8, s * 0.5, s * 0.16, s * 0.26), 2, 2);
        p.drawRoundedRect(QRectF(s - m * 0.8 - s * 0.16, s * 0.5, s * 0.16, s * 0.26), 2, 2);
        return true;
    case Glyph::Phone:
        p.drawRoundedRect(QRectF(s * 0.3, m, s * 0.4, s - 2 * m), 3, 3);
        p.drawLine(QPointF(s * 0.44, s - m * 1.6), QPointF(s * 0.56, s - m * 1.6));
        return true;
    case Glyph::Speaker:
        p.drawPolygon(QPolygonF({QPointF(m, s * 0.4), QPointF(s * 0.38, s * 0.4), QPointF(s * 0.56, m),
                                 QPointF(s * 0.56, s - m), QPointF(s * 0.38, s * 0.6), QPointF(m, s * 0.6)}));
        p.drawLine(QPointF(s * 0.68, s * 0.38), QPointF(s - m, s * 0.62));
        p.drawLine(QPointF(s * 0.68, s * 0.62), QPointF(s - m, s * 0.38));
        return true;
    case Glyph::Voicemail:
    case Glyph::VoicemailWaiting:
        // The tape of a voicemail: two reels joined at their feet; a dot while one waits.
        p.drawEllipse(QRectF(s * 0.14, s * 0.36, s * 0.28, s * 0.28));
        p.drawEllipse(QRectF(s * 0.58, s * 0.36, s * 0.28, s * 0.28));
        p.drawLine(QPointF(s * 0.28, s * 0.64), QPointF(s * 0.72, s * 0.64));
        if (glyph == Glyph::VoicemailWaiting) {
            p.setPen(Qt::NoPen);
            p.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")));
            p.drawEllipse(QRectF(s * 0.7, s * 0.08, s * 0.24, s * 0.24));
        }
        return true;
    default:
        return false;
    }
}

// The small marks: plus, minus, cross, chevrons, rings and lines.
bool drawMarkGlyph(QPainter& p, Glyph glyph, double s, double m, const QRectF& box, const QColor& color) {
    switch (glyph) {
    case Glyph::Features:
        for (int i = 0; i < 3; ++i) {
            const double y = s * (0.3 + 0.2 * i);
            p.drawLine(QPointF(m, y), QPointF(s - m, y));
        }
        return true;
    case Glyph::Plus:
        p.drawLine(QPointF(s / 2, m), QPointF(s / 2, s - m));
        p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
        return true;
    case Glyph::Minus:
        p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
        return true;
    case Glyph::Cross:
        p.drawLine(QPointF(m, m), QPointF(s - m, s - m));
        p.drawLine(QPointF(s - m, m), QPointF(m, s - m));
        return true;
    case Glyph::Ring:
        p.drawEllipse(box);
        return true;
    case Glyph::Dot:
        // The ring has to be drawn before the brush is set, or it would be filled too. On a
        // 20-pixel canvas the ring is 12 across and the inner disc 7.2, so a thin gap stays
        // between them.
        p.drawEllipse(box);
        p.setBrush(color);
        p.drawEllipse(box.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12));
        return true;
    case Glyph::Envelope:
        p.drawRect(QRectF(m, s * 0.3, s - 2 * m, s * 0.4));
        p.drawPolyline(QPolygonF({QPointF(m, s * 0.3), QPointF(s / 2, s * 0.52), QPointF(s - m, s * 0.3)}));
        return true;
    case Glyph::ChevronDown:
        p.drawPolyline(QPolygonF({QPointF(s * 0.3, s * 0.42), QPointF(s / 2, s * 0.6), QPointF(s * 0.7, s * 0.42)}));
        return true;
    case Glyph::ChevronUp:
        p.drawPolyline(QPolygonF({QPointF(s * 0.3, s * 0.58), QPointF(s / 2, s * 0.4), QPointF(s * 0.7, s * 0.58)}));
        return true;
    case Glyph::Grip:
        for (int i = 0; i < 3; ++i) {
            const double y = s * (0.35 + 0.15 * i);
            p.drawLine(QPointF(s * 0.28, y), QPointF(s * 0.72, y));
        }
        return true;
    default:
        return false;
    }
}

// The filled discs and the warning triangle, with a white mark.
bool drawFilledGlyph(QPainter& p, Glyph glyph, double s, double m, const QColor& color) {
    switch (glyph) {
    case Glyph::Badge:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(0, 0, s, s));
        return true;
    case Glyph::SendAllCalls:
    case Glyph::Forwarding:
        // A filled disc with a white mark: a bar for send all calls, an arrow for forwarding.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(0, 0, s, s));
        // Thicker than the usual stroke so that the mark reads on a small disc: 2 pixels on a
        // 16-pixel canvas.
        p.setPen(QPen(Qt::white, std::max(1.5, s / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (glyph == Glyph::SendAllCalls) {
            p.drawLine(QPointF(s * 0.3, s / 2), QPointF(s * 0.7, s / 2));
        } else {
            p.drawLine(QPointF(s * 0.28, s / 2), QPointF(s * 0.7, s / 2));
            p.drawPolyline(
                QPolygonF({QPointF(s * 0.52, s * 0.32), QPointF(s * 0.7, s / 2), QPointF(s * 0.52, s * 0.68)}));
        }
        return true;
    case Glyph::Triangle:
    case Glyph::InfoTriangle:
        // A warning triangle with its mark cut out.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(s / 2, m * 0.5), QPointF(s - m * 0.5, s - m), QPointF(m * 0.5, s - m)}));
        // The mark is white paint laid over the triangle, not a transparent hole, so it must come
        // after the triangle and looks the same on any background.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s / 2 - s * 0.05, s * 0.36, s * 0.1, s * 0.28));
        p.drawEllipse(QRectF(s / 2 - s * 0.06, s * 0.7, s * 0.12, s * 0.12));
        return true;
    default:
        return false;
    }
}

void drawGlyph(QPainter& p, Glyph glyph, double s, const QColor& color) {
    // The stroke grows with the canvas but never gets thinner than 1.5: a side of 28 gives 2,
    // while a side of 20 would give about 1.43 and is raised to 1.5.
    QPen pen(color, std::max(1.5, s / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The margin leaves room for the strokes, which extend half their width beyond the geometry.
    // For a side of 20 the box runs from 4 to 16.
    const double m = s * 0.2;
    const QRectF box(m, m, s - 2 * m, s - 2 * m);
    if (drawScreenGlyph(p, glyph, s, m, box) || drawDeviceGlyph(p, glyph, s, m) ||
        drawMarkGlyph(p, glyph, s, m, box, color)) {
        return;
    }
    drawFilledGlyph(p, glyph, s, m, color);
}

// The glyph is checked before the variant: badges and discs keep one colour in every state, and
// the triangles react to hover alone. For the rest, an empty variant, "normal", "n" and "d" all
// end at the grey; the fading of "d" is applied in imageNamed.
QString colorKeyForVariant(const QString& variant, Glyph glyph) {
    if (glyph == Glyph::Badge) {
        return QStringLiteral("VQX3MidOrange");
    }
    if (glyph == Glyph::SendAllCalls) {
        return QStringLiteral("VQX3PresenceRed");
    }
    if (glyph == Glyph::Forwarding) {
        return QStringLiteral("VQX3MidOrange");
    }
    if (glyph == Glyph::Triangle || glyph == Glyph::InfoTriangle) {
        const bool hover = variant == QLatin1String("hover") || variant == QLatin1String("h");
        return glyph == Glyph::InfoTriangle
                   ? (hover ? QStringLiteral("VQX3LightBlue") : QStringLiteral("VQX3MidBlue"))
                   : (hover ? QStringLiteral("VQX3PresenceRed") : QStringLiteral("VQX3MidOrange"));
    }
    if (variant == QLatin1String("active")) {
        return QStringLiteral("VQX3White");
    }
    if (variant == QLatin1String("hover") || variant == QLatin1String("h")) {
        return QStringLiteral("VQX3MidOrange");
    }
    return QStringLiteral("VQX3MidGray");
}
} // namespace

QImage imageNamed(const QString& name) {
    if (name.isEmpty()) {
        return QImage();
    }
    // Asked with the full name, suffix included, so a bundled picture of one state wins over the
    // drawn one while other states may still be drawn.
    if (QImage image = VQX3BundlePictures::picture(name, QStringLiteral("png")); !image.isNull()) {
        return image;
    }
    QString base = name;
    QString variant;
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    // The later of the two separators starts the suffix; a missing one counts as -1.
    // "tabBar-home-hover" has its last dash at 11 and no underscore, giving the base "tabBar-home"
    // and the variant "hover".
    const qsizetype cut = std::max(dash, underscore);
    // Excludes a name without a separator (-1) and one that starts with its only separator (0),
    // which would leave an empty base.
    if (cut > 0) {
        const QString tail = name.mid(cut + 1);
        // Only known states are cut off. Another tail belongs to the name, so "contact-add" is
        // looked up whole.
        if (tail == QLatin1String("normal") || tail == QLatin1String("active") || tail == QLatin1String("hover") ||
            tail == QLatin1String("n") || tail == QLatin1String("h") || tail == QLatin1String("d")) {
            base = name.left(cut);
            variant = tail;
        }
    }
    const auto it = glyphs().constFind(base);
    if (it == glyphs().cend()) {
        return QImage();
    }
    const bool tab = base.startsWith(QLatin1String("tabBar-"));
    const bool badge = *it == Glyph::Badge || *it == Glyph::SendAllCalls || *it == Glyph::Forwarding;
    // Discs and badges are 16 pixels, tab pictures 28 and the others 20; the badge test comes
    // first.
    const int size = badge ? 16 : (tab ? 28 : 20);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A QImage created by size has uninitialised pixels, so without this fill the area around the
    // glyph would show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled picture is the normal one, faded.
    if (variant == QLatin1String("d")) {
        painter.setOpacity(0.4);
    }
    drawGlyph(painter, *it, size, VQX3ColorExtension::colorForKeyPath(colorKeyForVariant(variant, *it)));
    // Ends painting before the image is handed on, since the painter would otherwise still be
    // active on it.
    painter.end();
    return VQX3NSImageExtension::keptDrawing(image);
}

} // namespace VQX3MainWindowImages
