#include "VQX3ChatInputContainerAttachmentView.h"

#include "VQX3AttachmentBubbleView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
QPixmap pictureOf(const QImage& image, int side) {
    return image.isNull() ? QPixmap()
                          : QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

VQX3ChatInputContainerAttachmentView::VQX3ChatInputContainerAttachmentView(QWidget* parent) : QWidget(parent) {
    setFixedSize(MaxImageSize, MaxImageSize);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(VQX3LocalizedString("VQX3QIBDraftAttachmentThumbnail", "Thumbnail"));
    // In the order thumbnail, icon, delete button: the button lies on top.
    m_thumbnailImageView = new QLabel(this);
    m_thumbnailImageView->setObjectName(ThumbnailIdentifier);
    m_thumbnailImageView->setAccessibleName(accessibleName());
    m_thumbnailImageView->setAlignment(Qt::AlignCenter);
    m_iconImageView = new QLabel(this);
    m_iconImageView->setAlignment(Qt::AlignCenter);
    m_deleteAttachmentButton = new QPushButton(this);
    m_deleteAttachmentButton->setObjectName(DeleteAttachmentIdentifier);
    m_deleteAttachmentButton->setAccessibleName(
        VQX3LocalizedString("VQX3QIBDeleteAttachment", "Remove the attachment"));
    m_deleteAttachmentButton->setToolTip(m_deleteAttachmentButton->accessibleName());
    m_deleteAttachmentButton->setFlat(true);
    const QImage cancel = VQX3ToolkitImages::imageNamed(QStringLiteral("qib-cancel-n"));
    if (cancel.isNull()) {
        m_deleteAttachmentButton->setText(QStringLiteral("\u2715"));
    } else {
        m_deleteAttachmentButton->setIcon(QIcon(QPixmap::fromImage(cancel)));
        m_deleteAttachmentButton->setIconSize(QSize(DeleteButtonsSize - 6, DeleteButtonsSize - 6));
    }
    m_deleteAttachmentButton->setFixedSize(DeleteButtonsSize, DeleteButtonsSize);
    m_deleteAttachmentButton->hide();
    // The keyboard leaving the button leaves the thumbnail as the pointer's leaving does.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) {
        if (m_entered && !underMouse() && !keyboardInside()) {
            attachmentViewForMouseEntered(false);
        }
    });
    layoutParts();
}

void VQX3ChatInputContainerAttachmentView::setThumbnailImage(const QImage& image) {
    m_thumbnailImage = image;
    m_thumbnailImageView->setPixmap(pictureOf(image, MaxImageSize - 2 * HoverBorderWidth));
    if (m_changed) {
        m_changed();
    }
}

void VQX3ChatInputContainerAttachmentView::setFileExtension(const QString& extension) {
    if (extension.isNull()) {
        return;
    }
    m_fileExtension = extension;
    m_iconImageView->setPixmap(pictureOf(iconImage(), IconSize));
}

QImage VQX3ChatInputContainerAttachmentView::iconImage() const {
    const int kind = VQX3AttachmentBubbleView::fileType(m_fileExtension);
    QImage icon = VQX3ToolkitImages::imageNamed(VQX3AttachmentBubbleView::smallIconName(kind));
    // The small pictures are the large ones drawn small where the program has no own.
    return icon.isNull() ? VQX3ToolkitImages::imageNamed(VQX3AttachmentBubbleView::largeIconName(kind)) : icon;
}

void VQX3ChatInputContainerAttachmentView::attachmentViewForMouseEntered(bool entered) {
    m_entered = entered;
    m_iconImageView->setVisible(!entered);
    m_deleteAttachmentButton->setVisible(entered);
    update();
}

bool VQX3ChatInputContainerAttachmentView::keyboardInside() const {
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == this || isAncestorOf(focused));
}

void VQX3ChatInputContainerAttachmentView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    attachmentViewForMouseEntered(true);
}

void VQX3ChatInputContainerAttachmentView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!keyboardInside()) {
        attachmentViewForMouseEntered(false);
    }
}

void VQX3ChatInputContainerAttachmentView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tab onto the thumbnail reaches its delete button.
    attachmentViewForMouseEntered(true);
    m_deleteAttachmentButton->setFocus(event->reason());
}

void VQX3ChatInputContainerAttachmentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void VQX3ChatInputContainerAttachmentView::layoutParts() {
    // Inside the border, which the frame draws around it.
    m_thumbnailImageView->setGeometry(
        rect().adjusted(HoverBorderWidth, HoverBorderWidth, -HoverBorderWidth, -HoverBorderWidth));
    m_iconImageView->setGeometry(width() - IconSize - 2, height() - IconSize - 2, IconSize, IconSize);
    m_deleteAttachmentButton->move((width() - DeleteButtonsSize) / 2, (height() - DeleteButtonsSize) / 2);
}

void VQX3ChatInputContainerAttachmentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 5, 5);
    painter.fillPath(rounded, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    if (borderWidth() > 0) {
        painter.setPen(QPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")), borderWidth()));
        painter.drawPath(rounded);
    }
}
