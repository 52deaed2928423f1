/*
 * Shows one emoji at a time in a label, as a running QMovie or as a still pixmap, beside a close
 * button. Each call of showImageNamed removes the previous movie before it loads the next image.
 * The movie is a child of the label, and both are held through weak pointers, so a deleted one
 * reads as null.
 */
#include "VQX3AnimatedEmojiPreviewViewController.h"

#include "VQX3AnimatedEmojiCollectionItem.h"
#include "VQX3AnimatedEmojisHelper.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>

VQX3AnimatedEmojiPreviewViewController::VQX3AnimatedEmojiPreviewViewController(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 2, 6);
    layout->setSpacing(0);
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(VQX3AutomationQIBAnimatedEmojiPreviewImageIdentifier);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_imageView->setFixedSize(ImageSize, ImageSize);
    layout->addWidget(m_imageView);
    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setObjectName(VQX3AutomationQIBAnimatedEmojiPreviewCloseIdentifier);
    m_close->setAccessibleName(VQX3LocalizedString("VQX3QIBAnimatedEmojiPreviewClose", "Do not send the emoji"));
    m_close->setFlat(true);
    m_close->setFixedSize(18, 18);
    connect(m_close, &QPushButton::clicked, this, [this] { closeButtonClicked(); });
    layout->addWidget(m_close, 0, Qt::AlignTop);
}

void VQX3AnimatedEmojiPreviewViewController::closeButtonClicked() {
    if (m_closeHandler) {
        // A copy is run, so a handler that replaces or clears m_closeHandler does not destroy the
        // function while it is executing.
        auto handler = m_closeHandler;
        handler();
    }
}

void VQX3AnimatedEmojiPreviewViewController::showImageNamed(const QString& imageName, bool animated) {
    stopAnimating();
    if (m_movie) {
        // The label is detached only if it still shows this movie, as setImageView may have put
        // another label in place.
        if (m_imageView && m_imageView->movie() == m_movie) {
            m_imageView->setMovie(nullptr);
        }
        delete m_movie;
    }
    if (!m_imageView) {
        return;
    }
    m_imageView->clear();
    const QString path = VQX3AnimatedEmojisHelper::pathForImageNamed(imageName);
    // An animation whose file is not found falls to the still branch, where the same missing path
    // gives a null image and the label stays empty.
    if (animated && !path.isEmpty()) {
        m_movie = new QMovie(path, QByteArray(), m_imageView);
        m_imageView->setMovie(m_movie);
        m_movie->start();
    } else {
        const QImage still = VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(imageName);
        if (!still.isNull()) {
            m_imageView->setPixmap(QPixmap::fromImage(still));
        }
    }
}

bool VQX3AnimatedEmojiPreviewViewController::isAnimating() const {
    return m_movie && m_movie->state() == QMovie::Running;
}

void VQX3AnimatedEmojiPreviewViewController::stopAnimating() {
    if (m_movie) {
        // The movie is stopped but not deleted; it stays attached to the label until the next
        // showImageNamed.
        m_movie->stop();
    }
}
