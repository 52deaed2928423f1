#include "VQX3SearchHeaderGround.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>

namespace VQX3SearchHeaderGround {

QRect groundRect(const QRect& row, std::optional<QSize> backgroundMargins) {
    if (!backgroundMargins) {
        return row;
    }
    return row.adjusted(backgroundMargins->width(), backgroundMargins->height(), -backgroundMargins->width(),
                        -backgroundMargins->height());
}

void paint(QPainter* painter, const QRect& row, std::optional<QSize> backgroundMargins) {
    if (backgroundMargins) {
        painter->fillRect(row, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    }
    painter->fillRect(groundRect(row, backgroundMargins),
                      VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3IceBlue")));
}

} // namespace VQX3SearchHeaderGround
