#include "VQX3SlidePresenter.h"

#include "Platform/KXU/VQX3Log.h"

#include <QEvent>
#include <QGestureEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSwipeGesture>
#include <QVariantAnimation>
#include <QVBoxLayout>

VQX3SlidePresenter::VQX3SlidePresenter(QWidget* containerView, QList<VQX3Slide> slides)
    : m_containerView(containerView), m_slides(std::move(slides)) {
    m_imageView = new QLabel(containerView);
    m_imageView->setObjectName(VQX3AutomationSlidePresenterImageViewIdentifier);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_imageView->setTextInteractionFlags(Qt::NoTextInteraction);
    m_imageView->setMinimumSize(1, 1);
    m_imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(containerView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_imageView);
    containerView->grabGesture(Qt::SwipeGesture);
    containerView->installEventFilter(this);
    m_imageView->installEventFilter(this);
    // Only the shown slide's pictures are decoded, and only while the slides are shown.
    if (m_containerView) {
        m_containerView->installEventFilter(this);
    }
    if (!m_slides.isEmpty() && m_containerView && m_containerView->isVisible()) {
        updateImage();
    }
}

VQX3SlidePresenter::~VQX3SlidePresenter() = default;

void VQX3SlidePresenter::setSlides(QList<VQX3Slide> slides) {
    releaseImages();
    m_slides = std::move(slides);
    m_currentSlideIndex = 0;
    updateImage();
}

void VQX3SlidePresenter::setCurrentSlideIndex(qsizetype index) {
    VQX3Log::debug("[%@] setting slideIndex: %lu", ClassName, static_cast<qulonglong>(index));
    if (m_slides.isEmpty() || index < 0 || index >= m_slides.size()) {
        VQX3Log::warn("[%@] Invalid index attempted to be set. There are %lu slides in pageController", ClassName,
                      static_cast<qulonglong>(m_slides.size()));
        return;
    }
    show(index);
}

void VQX3SlidePresenter::presentNextSlide() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("presentNextSlide"));
    if (m_currentSlideIndex + 1 < m_slides.size()) {
        show(m_currentSlideIndex + 1, 1);
    }
}

void VQX3SlidePresenter::presentPreviousSlide() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("presentPreviousSlide"));
    if (m_currentSlideIndex > 0) {
        show(m_currentSlideIndex - 1, -1);
    }
}

void VQX3SlidePresenter::show(qsizetype index, int direction) {
    finishTransition();
    const QPixmap previous = m_imageView ? m_imageView->pixmap() : QPixmap();
    if (index != m_currentSlideIndex && m_currentSlideIndex < m_slides.size()) {
        m_slides.at(m_currentSlideIndex).releaseImages();
    }
    m_currentSlideIndex = index;
    updateImage();
    if (direction != 0 && !previous.isNull() && m_containerView && m_containerView->isVisible()) {
        startTransition(previous, direction);
    }
    if (m_delegate) {
        m_delegate->slidePresenterDidPresentSlide(*this);
    }
}

void VQX3SlidePresenter::startTransition(const QPixmap& previous, int direction) {
    if (!m_imageView) {
        return;
    }
    const QRect place = m_imageView->geometry();
    auto* leaving = new QLabel(m_containerView);
    leaving->setAlignment(m_imageView->alignment());
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->setPixmap(previous);
    leaving->setGeometry(place);
    leaving->show();
    m_transitionView = leaving;
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(TransitionMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    const auto step = [this, guard = QPointer<QLabel>(leaving), place, direction](double progress) {
        const int offset = int(progress * place.width()) * direction;
        if (guard) {
            guard->move(place.x() - offset, place.y());
        }
        if (m_imageView) {
            m_imageView->move(place.x() + direction * place.width() - offset, place.y());
        }
    };
    connect(animation, &QVariantAnimation::valueChanged, this,
            [step](const QVariant& value) { step(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this] { finishTransition(); });
    m_transition = animation;
    step(0.0);
    animation->start();
}

void VQX3SlidePresenter::finishTransition() {
    if (m_transition) {
        QVariantAnimation* animation = m_transition;
        m_transition = nullptr;
        animation->stop();
        animation->deleteLater();
    }
    if (m_transitionView) {
        delete m_transitionView.data();
    }
    // The picture goes back to the place its layout gives it.
    if (m_containerView && m_containerView->layout()) {
        m_containerView->layout()->invalidate();
        m_containerView->layout()->activate();
        if (m_imageView) {
            m_imageView->setGeometry(m_containerView->layout()->contentsRect());
        }
    }
}

void VQX3SlidePresenter::releaseImages() {
    for (const auto& slide : m_slides) {
        slide.releaseImages();
    }
    if (m_imageView) {
        m_imageView->setPixmap(QPixmap());
    }
}

void VQX3SlidePresenter::updateImage() {
    if (!m_imageView || m_slides.isEmpty() || !m_containerView || !m_containerView->isVisible()) {
        return;
    }
    const QImage& image = m_slides.at(m_currentSlideIndex).imageRepresentation();
    const QSizeF logical = image.deviceIndependentSize();
    const QSize available = m_imageView->size();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Scaled down proportionally to fit, never up.
    if (available.width() > 1 && available.height() > 1 &&
        (logical.width() > available.width() || logical.height() > available.height())) {
        const qreal ratio = m_imageView->devicePixelRatioF();
        pixmap = QPixmap::fromImage(image.scaled(available * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
    }
    m_imageView->setPixmap(pixmap);
}

bool VQX3SlidePresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_containerView && watched != m_imageView) {
        if (event->type() == QEvent::Show) {
            updateImage();
        } else if (event->type() == QEvent::Hide) {
            releaseImages();
        }
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_imageView) {
            updateImage();
        }
        break;
    case QEvent::Gesture: {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* swipe = static_cast<QSwipeGesture*>(gestures->gesture(Qt::SwipeGesture));
            swipe && swipe->state() == Qt::GestureFinished) {
            if (swipe->horizontalDirection() == QSwipeGesture::Left) {
                presentNextSlide();
            } else if (swipe->horizontalDirection() == QSwipeGesture::Right) {
                presentPreviousSlide();
            }
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        m_pressX = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        break;
    case QEvent::MouseButtonRelease: {
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        if (m_pressX >= 0 && std::abs(x - m_pressX) >= SwipeDistance) {
            // A drag to the left brings the next slide, as a swipe does.
            x < m_pressX ? presentNextSlide() : presentPreviousSlide();
        }
        m_pressX = -1;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
