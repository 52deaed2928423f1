#include "VQX3SlideThumbnailCollectionViewItem.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Collaboration/VQX3Slider.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NumericHelpers.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

VQX3SlideThumbnailCollectionViewItem::VQX3SlideThumbnailCollectionViewItem(
    qint64 slideNumber, std::weak_ptr<VQX3Slider> slider, VQX3SlideThumbnailCollectionViewItemDelegate* delegate,
    QWidget* parent)
    : QAbstractButton(parent), m_slideNumber(slideNumber), m_slider(std::move(slider)), m_delegate(delegate) {
    setObjectName(VQX3AutomationSlideThumbnailIdentifier + QString::number(slideNumber));
    setFixedSize(ItemSize);
    setCheckable(false);
    setAccessibleName(VQX3LocalizedString("VQX3SlideThumbnailCollectionViewItem.accessibilityName", "Slide %@")
                          .replace(QStringLiteral("%@"), QString::number(slideNumber)));
    if (auto held = m_slider.lock()) {
        const QImage cached = held->cachedImageForSlideNumber(quint32(slideNumber), VQX3SliderImageType::Thumbnail);
        if (!cached.isNull()) {
            m_image = cached;
            m_thumbnailFetched = true;
        }
        QPointer<VQX3SlideThumbnailCollectionViewItem> guard(this);
        m_evictionToken = NotificationCenter::defaultCenter().addObserver(
            VQX3SliderWillRemoveCachedImage,
            [guard](const Notification& notification) {
                if (!guard || VQX3SliderImageType(notification.userInfo.value(VQX3ImageTypeKey).toInt()) !=
                                  VQX3SliderImageType::Thumbnail) {
                    return;
                }
                const QImage dropped = notification.userInfo.value(VQX3RemovedImageKey).value<QImage>();
                if (guard->m_thumbnailFetched && dropped.cacheKey() == guard->m_image.cacheKey()) {
                    VQX3Log::debug("[%@] Thumbnail image will be removed from cache. Removing it from view. Slide "
                                   "number '%lu'.. { Called from: %@ }",
                                   ClassName, guard->m_slideNumber, ClassName);
                    guard->m_thumbnailFetched = false;
                    guard->showDefaultImage();
                }
            },
            nullptr, QVariant::fromValue(static_cast<void*>(held.get())));
    }
    connect(this, &QAbstractButton::clicked, this, [this] { setSelected(true); });
}

VQX3SlideThumbnailCollectionViewItem::~VQX3SlideThumbnailCollectionViewItem() { cancelThumbnailFetching(); }

void VQX3SlideThumbnailCollectionViewItem::setSelected(bool selected) {
    m_selected = selected;
    update();
    if (selected && m_delegate) {
        m_delegate->didSelectThumbnailForSlideNumber(m_slideNumber);
    }
}

void VQX3SlideThumbnailCollectionViewItem::setHighlighted(bool highlighted) {
    if (highlighted != m_selected) {
        m_selected = highlighted;
        update();
    }
}

void VQX3SlideThumbnailCollectionViewItem::fetchThumbnail() {
    if (m_request || m_thumbnailFetched) {
        return;
    }
    auto slider = m_slider.lock();
    if (!slider) {
        return;
    }
    VQX3Log::debug("[%@] Fetching thumbnail for slide number '%lu'.. { Called from: %@ }", ClassName, m_slideNumber,
                   ClassName);
    QPointer<VQX3SlideThumbnailCollectionViewItem> guard(this);
    auto request = slider->imageForSlideNumber(quint32(m_slideNumber), VQX3SliderImageType::Thumbnail,
                                               [guard](const QImage& image, const std::optional<Error>& error) {
                                                   if (!guard) {
                                                       return;
                                                   }
                                                   guard->m_request.reset();
                                                   if (!error) {
                                                       guard->m_thumbnailFetched = true;
                                                       guard->showImage(image);
                                                   } else if (error->domain() == QStringLiteral("KXErrorDomain") &&
                                                              error->code() == 1105) {
                                                       guard->showDefaultImage();
                                                   } else {
                                                       guard->showError();
                                                   }
                                               });
    // A cached picture has been shown already and leaves no request.
    if (!m_thumbnailFetched) {
        m_request = std::move(request);
    }
}

void VQX3SlideThumbnailCollectionViewItem::cancelThumbnailFetching() {
    if (!m_request) {
        return;
    }
    VQX3Log::debug("[%@] Canceling fetching of thumbnail for slide number '%lu'.. { Called from: %@ }", ClassName,
                   m_slideNumber, ClassName);
    auto request = std::move(m_request);
    m_request.reset();
    request->cancel();
}

void VQX3SlideThumbnailCollectionViewItem::showImage(const QImage& image) {
    m_image = image;
    m_showsError = false;
    m_imageOpacity = isVisible() ? 0.0 : 1.0;
    update();
    if (m_imageOpacity < 1.0) {
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(250);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_imageOpacity = value.toDouble();
            update();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void VQX3SlideThumbnailCollectionViewItem::showError() {
    m_image = QImage();
    m_showsError = true;
    update();
}

void VQX3SlideThumbnailCollectionViewItem::showDefaultImage() {
    m_image = QImage();
    m_showsError = false;
    update();
}

void VQX3SlideThumbnailCollectionViewItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The border view, 4 points in from each side, and the black ground 2 points in from it.
    const QRect border = rect().adjusted(4, 0, -4, 0);
    if (m_selected) {
        painter.fillRect(border, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    }
    const QRect ground = border.adjusted(2, 2, -2, -2);
    painter.fillRect(ground, Qt::black);
    if (m_showsError) {
        QFont font = painter.font();
        font.setPixelSize(VQX3FontExtension::scaledPixelSize(8));
        painter.setFont(font);
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        painter.drawText(
            ground.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
            VQX3LocalizedString("VQX3SlideThumbnailCollectionViewItem.thumbnailError", "Unable to load preview."));
        return;
    }
    const QImage shown =
        m_image.isNull() ? VQX3ToolkitImages::imageNamed(QStringLiteral("slider-thumbnail-loading")) : m_image;
    if (!shown.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_image.isNull() ? 1.0 : m_imageOpacity);
        const QSizeF fitted = VQX3AspectFitSize(shown.width(), shown.height(), ground.width(), ground.height());
        painter.drawImage(QRectF(QRectF(ground).center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                          shown);
    }
    painter.setOpacity(1.0);
    if (hasFocus()) {
        painter.setPen(QPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")), 1, Qt::DotLine));
        painter.drawRect(border.adjusted(0, 0, -1, -1));
    }
}
