#include "VQX3AttachmentErrorIndicatorView.h"

#include "Sources/Notifications/VQX3AlertImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

QRectF VQX3AttachmentErrorIndicatorView::errorImageRect(const QRectF& bounds) {
    return QRectF(bounds.left() + Margin, bounds.bottom() - ErrorImageHeight, ErrorImageWidth, ErrorImageHeight);
}

QRectF VQX3AttachmentErrorIndicatorView::errorLabelRect(const QRectF& bounds) {
    const double left = errorImageRect(bounds).right() + Margin;
    return QRectF(left, bounds.top() + TopSpaceMarginLabel, std::max(0.0, bounds.right() - Margin - left),
                  std::max(0.0, bounds.height() - TopSpaceMarginLabel));
}

void VQX3AttachmentErrorIndicatorView::paint(QPainter& painter, const QRectF& bounds) const {
    if (m_errorTitle.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage emblem = VQX3AlertImages::imageNamed(QStringLiteral("alert-error-emblem"));
    const QRectF image = errorImageRect(bounds);
    if (!emblem.isNull()) {
        // The emblem keeps its shape inside its 16 by 14 place.
        const QSizeF size = QSizeF(emblem.size()).scaled(image.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(image.center() - QPointF(size.width() / 2, size.height() / 2), size), emblem);
    }
    painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3QIBMessageDateLabelFontName"),
                                                   QStringLiteral("VQX3QIBMessageDateLabelFontSize")));
    painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")));
    const QRectF label = errorLabelRect(bounds);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignBottom,
                     painter.fontMetrics().elidedText(m_errorTitle, Qt::ElideRight, int(label.width())));
    painter.restore();
}
