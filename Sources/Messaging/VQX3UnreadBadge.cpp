#include "VQX3UnreadBadge.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace VQX3UnreadBadge {

QString badgeText(int count) {
    if (count <= 0) {
        return {};
    }
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QIcon iconWithCount(const QIcon& base, int count, int size) {
    if (count <= 0) {
        return base;
    }
    QPixmap pixmap = base.pixmap(size, size);
    if (pixmap.isNull()) {
        pixmap = QPixmap(size, size);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const int diameter = size * 5 / 8;
    const QRect disc(pixmap.width() - diameter, 0, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd9, 0x30, 0x25));
    painter.drawEllipse(disc);
    QFont font = painter.font();
    const QString text = badgeText(count);
    font.setPixelSize(text.size() > 2 ? diameter / 3 : diameter / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(disc, Qt::AlignCenter, text);
    painter.end();
    return QIcon(pixmap);
}

QString toolTip(const QString& applicationName, int count) {
    if (count <= 0) {
        return applicationName;
    }
    return count == 1 ? QStringLiteral("%1 – 1 conversation with unread messages").arg(applicationName)
                      : QStringLiteral("%1 – %2 conversations with unread messages").arg(applicationName).arg(count);
}

} // namespace VQX3UnreadBadge
