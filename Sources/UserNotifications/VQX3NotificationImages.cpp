#include "VQX3NotificationImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>

namespace VQX3NotificationImages {

namespace {
// A short mark standing for the picture's subject.
QString markFor(const QString& name) {
    struct Mark {
        const char* part;
        const char* mark;
    };
    static const Mark marks[] = {{"input", "\u25CF"},
                                 {"output", "\u266A"},
                                 {"ringer", "\u266B"},
                                 {"Camera", "\u25A3"},
                                 {"forward", "\u2192"},
                                 {"sac", "\u2298"},
                                 {"qv900", "\u2706"},
                                 {"extend", "\u21C4"},
                                 {"message-waiting", "\u2709"},
                                 {"deskphone", "\u260E"},
                                 {"computer", "\u2328"},
                                 {"error", "!"},
                                 {"tc-mode", "\u260E"},
                                 {"shared-control", "\u260E"},
                                 {"line-appearance", "\u260E"},
                                 {"CFinfo_Forwarded", "\u2192"},
                                 {"CFinfo_Transferred", "\u21C4"},
                                 {"CFinfo_Redirected", "\u21AA"}};
    for (const auto& mark : marks) {
        if (name.contains(QLatin1String(mark.part))) {
            return QString::fromUtf8(mark.mark);
        }
    }
    return QStringLiteral("i");
}
} // namespace

QPixmap imageNamed(const QString& name, int size) {
    if (name.isEmpty()) {
        return {};
    }
    const QImage shipped = VQX3ToolkitImages::imageNamed(name);
    if (!shipped.isNull()) {
        return QPixmap::fromImage(shipped.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool error = name.contains(QLatin1String("error"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        VQX3ColorExtension::colorForKeyPath(error ? QStringLiteral("VQX3PresenceRed") : QStringLiteral("VQX3MidBlue")));
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                QStringLiteral("VQX3DefaultFontSize"));
    font.setPixelSize(qMax(8, size / 2));
    painter.setFont(font);
    painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, markFor(name));
    return pixmap;
}

} // namespace VQX3NotificationImages
