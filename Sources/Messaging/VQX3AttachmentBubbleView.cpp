#include "VQX3AttachmentBubbleView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

struct Kind {
    const char* list;
    int type;
    const char* name;
};
// In the order they are searched: "mp" is found inside "mp3" before the films.
constexpr std::array<Kind, 8> kinds{
    {{"wma, m4a, mp3, wav", VQX3AttachmentBubbleView::Audio, "audio"},
     {"wmv, mp4, mov, avi", VQX3AttachmentBubbleView::Video, "video"},
     {"jpg, jpeg, png, bmp, tif, tiff, gif", VQX3AttachmentBubbleView::Picture, "picture"},
     {"doc, docx", VQX3AttachmentBubbleView::Document, "doc"},
     {"ppt, pptx", VQX3AttachmentBubbleView::Presentation, "ppt"},
     {"xls, xlsx", VQX3AttachmentBubbleView::Spreadsheet, "xls"},
     {"pdf", VQX3AttachmentBubbleView::PDF, "pdf"},
     {"zip", VQX3AttachmentBubbleView::Archive, "zip"}}};

QString kindName(int type) {
    for (const auto& kind : kinds) {
        if (kind.type == type) {
            return QString::fromLatin1(kind.name);
        }
    }
    return QStringLiteral("generic");
}

void called(const char* operation) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3AttachmentBubbleView::ClassName,
                   QString::fromLatin1(operation));
}

constexpr double ButtonSize = 32;
constexpr double Margin = 10;

} // namespace

int VQX3AttachmentBubbleView::fileType(const QString& extension) {
    if (extension.isEmpty()) {
        return Other;
    }
    for (const auto& kind : kinds) {
        if (QString::fromLatin1(kind.list).contains(extension, Qt::CaseInsensitive)) {
            return kind.type;
        }
    }
    return Other;
}

QString VQX3AttachmentBubbleView::largeIconName(int type) {
    return QStringLiteral("qib-thumbnail-l-") + kindName(type);
}

QString VQX3AttachmentBubbleView::smallIconName(int type) {
    return QStringLiteral("qib-thumbnail-s-") + kindName(type);
}

void VQX3AttachmentBubbleView::updateAttachmentStatus(int status) {
    called("updateAttachmentStatus:");
    m_look.operationText.clear();
    if (status >= Draft && status <= Recorded) {
        m_status = status;
        switch (status) {
        case Draft:
            called("draftAttachmentStatusViewSetup");
            showImageBorder(true);
            updateButtonImagesDependOnFileExtenstion();
            break;
        case Sending:
            called("sendingAttachmentStatusViewSetup");
            showImageBorder(true);
            updateButtonImagesDependOnFileExtenstion();
            m_look.operationText = VQX3LocalizedString("VQX3QIBSendingTitleLable", "Sending...");
            break;
        case ReadyToDownload:
            called("readyToDownloadAttachmentStatusViewSetup");
            showImageBorder(true);
            if (m_hovered) {
                updateImageButton(QStringLiteral("qib-download-n"), QStringLiteral("qib-download-h"));
            } else {
                updateButtonImagesDependOnFileExtenstion();
            }
            m_look.buttonAboveOverlay = false;
            break;
        case Downloading:
            called("downloadingAttachmentStatusViewSetup");
            showImageBorder(true);
            updateImageButton(QStringLiteral("qib-cancel-n"), QStringLiteral("qib-cancel-h"));
            m_look.operationText = VQX3LocalizedString("VQX3QIBDownloadingTitleLabel", "Downloading...");
            break;
        case ReadyToConsume:
            called("readyToConsumeAttachmentStatusViewSetup");
            showImageBorder(true);
            setupConsumption();
            m_look.buttonAboveOverlay = true;
            break;
        case Consumed:
            called("consumedAttachmentStatusViewSetup");
            showImageBorder(false);
            setupConsumption();
            break;
        case SendingFailed:
            called("attachmentSendndingError");
            showImageBorder(true);
            updateButtonImagesDependOnFileExtenstion();
            break;
        default:
            break;
        }
    }
    hideAttachmentSendFailedView();
    m_look.buttonHidden = m_status == SendingFailed;
}

void VQX3AttachmentBubbleView::downloadingFailedAttachmentStatusViewSetup() {
    called("downloadingFailedAttachmentStatusViewSetup");
    showImageBorder(true);
    updateImageButton(QStringLiteral("qib-retry-n"), QStringLiteral("qib-retry-h"));
}

void VQX3AttachmentBubbleView::mouseEntered() {
    m_hovered = true;
    if (m_status == ReadyToDownload) {
        updateImageButton(QStringLiteral("qib-download-n"), QStringLiteral("qib-download-h"));
    }
}

void VQX3AttachmentBubbleView::mouseExited() {
    m_hovered = false;
    if (m_status == ReadyToDownload) {
        updateButtonImagesDependOnFileExtenstion();
    }
}

void VQX3AttachmentBubbleView::showImageBorder(bool show) {
    m_look.border = show;
    m_look.overlayAlpha = show ? 0.2 : 0;
    m_look.buttonAlpha = 1;
}

void VQX3AttachmentBubbleView::updateImageButton(const QString& normal, const QString& hover) {
    m_look.buttonHidden = normal.isEmpty() || hover.isEmpty();
    if (!normal.isEmpty()) {
        m_look.normalImage = normal;
    }
    if (!hover.isEmpty()) {
        m_look.hoverImage = hover;
    }
}

void VQX3AttachmentBubbleView::updateButtonImagesDependOnFileExtenstion() {
    const QString icon = largeIconName(fileType());
    updateImageButton(icon, icon);
    hideAttachmentSendFailedView();
    m_look.buttonHidden = m_look.buttonHidden || m_status == SendingFailed;
}

void VQX3AttachmentBubbleView::setupConsumption() {
    switch (fileType()) {
    case Video:
    case Audio:
        updateImageButton(QStringLiteral("qib-play-n"), QStringLiteral("qib-play-h"));
        break;
    case Picture:
        // The preview shows unobstructed; the button stays in its place.
        m_look.buttonAlpha = 0;
        break;
    default:
        updateButtonImagesDependOnFileExtenstion();
        break;
    }
}

QRectF VQX3AttachmentBubbleView::retryButtonRect(const QRectF& bubble) {
    const double width = 3 * Margin + 2 * ButtonSize;
    const QPointF origin(bubble.center().x() - width / 2 + Margin, bubble.center().y() - ButtonSize / 2);
    return QRectF(origin, QSizeF(ButtonSize, ButtonSize));
}

QRectF VQX3AttachmentBubbleView::deleteButtonRect(const QRectF& bubble) {
    return retryButtonRect(bubble).translated(ButtonSize + Margin, 0);
}

VQX3AttachmentBubbleView::PairButton VQX3AttachmentBubbleView::pairButtonAt(const QRectF& bubble,
                                                                            const QPointF& point) {
    if (retryButtonRect(bubble).contains(point)) {
        return PairButton::Retry;
    }
    return deleteButtonRect(bubble).contains(point) ? PairButton::Delete : PairButton::None;
}

QString VQX3AttachmentBubbleView::pairButtonToolTip(PairButton button) {
    switch (button) {
    case PairButton::Retry:
        return QStringLiteral("Retry");
    case PairButton::Delete:
        return QStringLiteral("Delete");
    case PairButton::None:
        break;
    }
    return QString();
}

std::pair<QString, QString> VQX3AttachmentBubbleView::pairButtonImages() const {
    return {m_hoveredPairButton == PairButton::Retry ? QStringLiteral("qib-retry-h") : QStringLiteral("qib-retry-n"),
            m_hoveredPairButton == PairButton::Delete ? QStringLiteral("qib-cancel-h")
                                                      : QStringLiteral("qib-cancel-n")};
}

bool VQX3AttachmentBubbleView::setHoveredPairButton(PairButton button) {
    if (!m_look.sendFailedViewShown) {
        button = PairButton::None;
    }
    return std::exchange(m_hoveredPairButton, button) != button;
}

void VQX3AttachmentBubbleView::paint(QPainter& painter, const QRectF& bubble, const QImage& preview) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath field;
    field.addRoundedRect(bubble, 5, 5);
    painter.fillPath(field, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    if (!preview.isNull()) {
        painter.setClipPath(field);
        const QImage scaled =
            preview.scaled(bubble.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(
            QPointF(bubble.center().x() - scaled.width() / 2.0, bubble.center().y() - scaled.height() / 2.0), scaled);
        painter.setClipping(false);
    }
    const QColor blue = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    const auto drawButton = [&] {
        if (m_look.buttonHidden || m_look.buttonAlpha <= 0) {
            return;
        }
        const QImage image = VQX3ToolkitImages::imageNamed(m_hovered ? m_look.hoverImage : m_look.normalImage);
        if (image.isNull()) {
            return;
        }
        const QSizeF size =
            QSizeF(image.size()).scaled(bubble.size() * 0.5, Qt::KeepAspectRatio).boundedTo(QSizeF(image.size()));
        painter.setOpacity(m_look.buttonAlpha);
        painter.drawImage(QRectF(bubble.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
        painter.setOpacity(1);
    };
    // Back to front: the button below or above the overlay, then the label and the pair.
    if (!m_look.buttonAboveOverlay) {
        drawButton();
    }
    if (m_look.overlayAlpha > 0) {
        QColor overlay = blue;
        overlay.setAlphaF(float(m_look.overlayAlpha));
        painter.fillPath(field, overlay);
    }
    if (m_look.buttonAboveOverlay) {
        drawButton();
    }
    if (m_look.border) {
        painter.setPen(QPen(blue, 2));
        painter.drawPath(field);
    }
    if (!m_look.operationText.isEmpty()) {
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        // The theme's medium size; the label is as wide as the bubble is high, centred.
        // Our bubble is smaller than the text at that size can be: the size steps down
        // only as far as the whole text needs.
        QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                    QStringLiteral("VQX3DefaultMediumFontSize"));
        const double width = bubble.height();
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(m_look.operationText) > width - 4) {
            font.setPixelSize(font.pixelSize() - 1);
        }
        painter.setFont(font);
        // 40 below the centre, inside a small bubble.
        const double centre = std::min(bubble.center().y() + 40, bubble.bottom() - 12);
        painter.drawText(QRectF(bubble.center().x() - width / 2, centre - 10, width, 20), Qt::AlignCenter,
                         m_look.operationText);
    }
    if (m_look.sendFailedViewShown) {
        const auto [retry, remove] = pairButtonImages();
        painter.drawImage(retryButtonRect(bubble), VQX3ToolkitImages::imageNamed(retry));
        painter.drawImage(deleteButtonRect(bubble), VQX3ToolkitImages::imageNamed(remove));
    }
    painter.restore();
}
