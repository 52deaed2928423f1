#include "VQX3SliderContentViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Collaboration/VQX3Slider.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ProgressIndicator.h"

#include <QLabel>
#include <QPainter>

namespace {
QString loadFailedText() {
    return VQX3LocalizedString("kVQX3SliderContentViewController.imageError",
                               "Unable to load slide.\nPlease try again later.");
}
} // namespace

VQX3SliderContentView::VQX3SliderContentView(QWidget* parent) : VQX3MagnifiedDocumentView(parent) {
    setObjectName(VQX3AutomationSliderContentViewIdentifier);
    m_spinner = new VQX3ProgressIndicator(this);
    m_spinner->setObjectName(VQX3AutomationSliderContentViewProgressIndicatorIdentifier);
    m_spinner->setAccessibleName(VQX3LocalizedString("VQX3SliderContentViewController.loading", "Loading slide"));
    m_message = new QLabel(loadFailedText(), this);
    m_message->setObjectName(VQX3AutomationSliderContentViewErrorTextFieldIdentifier);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QFont font = m_message->font();
    font.setPointSizeF(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize"))
            .pointSizeF());
    m_message->setFont(font);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_message->setPalette(palette);
    m_message->hide();
    setMagnification(1.0);
}

void VQX3SliderContentView::setImage(const QImage& image) {
    m_image = image;
    setMagnification(magnification());
    setAccessibleName(image.isNull() ? QString() : VQX3LocalizedString("VQX3SliderContentView.name", "Slide"));
}

void VQX3SliderContentView::setImageOpacity(double opacity) {
    m_imageOpacity = opacity;
    update();
}

void VQX3SliderContentView::paintContent(QPainter& painter) {
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_imageOpacity);
        painter.drawImage(QRectF(QPointF(0, 0), contentSize()), m_image);
    }
}

void VQX3SliderContentView::resizeEvent(QResizeEvent* event) {
    VQX3MagnifiedDocumentView::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_message->setGeometry(rect().adjusted(8, 8, -8, -8));
}

VQX3SliderContentViewController::VQX3SliderContentViewController(std::shared_ptr<VQX3Slider> slider,
                                                                 VQX3SliderContentViewControllerDelegate* delegate)
    : m_slider(slider), m_delegate(delegate), m_view(new VQX3SliderContentView) {}

VQX3SliderContentViewController::~VQX3SliderContentViewController() {
    if (m_imageRequest) {
        std::exchange(m_imageRequest, nullptr)->cancel();
    }
    delete m_view;
}

void VQX3SliderContentViewController::showImageWithSlideNumber(qint64 slideNumber) {
    // The slide already shown stays as it is; one whose loading failed is tried again,
    // as its message asks.
    if (m_slideChosen && slideNumber == m_slideNumber && !m_lastFetchFailed) {
        VQX3Log::debug("[%@] Already showing content for slide number '%lu'.. { Called from: %@ }", ClassName,
                       slideNumber, ClassName);
        return;
    }
    VQX3Log::debug("[%@] Showing slide content image for slide number '%ld'.. { Called from: %@ }", ClassName,
                   slideNumber, ClassName);
    m_slideNumber = slideNumber;
    m_slideChosen = true;
    m_lastFetchFailed = false;
    if (m_imageRequest) {
        std::exchange(m_imageRequest, nullptr)->cancel();
    }
    if (slideNumber == NotFound) {
        showErrorMessage(
            VQX3LocalizedString("kVQX3SliderContentViewController.noSlidesError", "No content is being shared."));
    } else {
        fetchImageWithSlideNumber(slideNumber);
    }
}

void VQX3SliderContentViewController::fetchImageWithSlideNumber(qint64 slideNumber) {
    auto slider = m_slider.lock();
    if (!slider) {
        showErrorMessage(loadFailedText());
        return;
    }
    const QImage cached = slider->cachedImageForSlideNumber(quint32(slideNumber), VQX3SliderImageType::Content);
    if (!cached.isNull()) {
        showImage(cached);
        return;
    }
    if (m_delegate) {
        m_delegate->sliderContentViewControllerDidStartFetchingImage();
    }
    showLoadingSpinner();
    QPointer<VQX3SliderContentViewController> guard(this);
    m_imageRequest = slider->imageForSlideNumber(
        quint32(slideNumber), VQX3SliderImageType::Content,
        [guard, slideNumber](const QImage& image, const std::optional<Error>& error) {
            if (!guard) {
                return;
            }
            if (error) {
                VQX3Log::error("[%@] Error fetching slide content image for slide number '%lu' error '%@'.. { Called "
                               "from: %@ }",
                               ClassName, slideNumber, error->description(), ClassName);
                if (error->code() != 1105) {
                    guard->m_lastFetchFailed = true;
                    guard->m_imageRequest.reset();
                    guard->showErrorMessage(loadFailedText());
                }
                return;
            }
            VQX3Log::debug("[%@] Fetching slide content image for slide number '%lu' success.. { Called from: %@ }",
                           ClassName, slideNumber, ClassName);
            guard->m_imageRequest.reset();
            guard->showImage(image);
        });
}

void VQX3SliderContentViewController::showLoadingSpinner() {
    m_state = State::Loading;
    stopImageFade();
    m_view->setImage(QImage());
    m_view->errorTextField()->hide();
    m_view->progressIndicator()->startAnimation();
}

void VQX3SliderContentViewController::stopImageFade() {
    if (m_imageFade) {
        m_imageFade->disconnect(this);
        m_imageFade->stop();
        m_imageFade->deleteLater();
    }
    if (m_view) {
        m_view->setImageOpacity(1.0);
    }
}

void VQX3SliderContentViewController::showImage(const QImage& image) {
    m_state = State::Showing;
    m_view->progressIndicator()->stopAnimation();
    m_view->errorTextField()->hide();
    stopImageFade();
    m_view->setImage(image);
    if (!m_view->isVisible()) {
        if (m_delegate) {
            m_delegate->sliderContentViewControllerDidLoadImage();
        }
        return;
    }
    // The slide fades in; once it stands, the component fits it when it is too large.
    m_view->setImageOpacity(0.0);
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(ImageFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_view) {
            m_view->setImageOpacity(value.toDouble());
        }
    });
    connect(fade, &QVariantAnimation::finished, this, [this, fade] {
        fade->deleteLater();
        if (m_delegate) {
            m_delegate->sliderContentViewControllerDidLoadImage();
        }
    });
    m_imageFade = fade;
    fade->start();
}

void VQX3SliderContentViewController::showErrorMessage(const QString& message) {
    m_state = State::Message;
    stopImageFade();
    m_view->progressIndicator()->stopAnimation();
    m_view->setImage(QImage());
    m_view->errorTextField()->setText(message);
    m_view->errorTextField()->show();
}
