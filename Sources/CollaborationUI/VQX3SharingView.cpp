#include "VQX3SharingView.h"

#include "VQX3MagnifyingScrollView.h"

#include "Platform/KXU/VQX3Log.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

VQX3SharingView::VQX3SharingView(VQX3SharingViewDelegate* delegate, QWidget* toolbarView, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_delegateGuard(dynamic_cast<QObject*>(delegate)),
      m_toolbarView(toolbarView) {
    m_sliderContainer = new QWidget(this);
    m_sliderContainer->setObjectName(VQX3AutomationSharingViewSliderToolbarContainerViewIdentifier);
    m_sliderContainer->setFixedHeight(0);
    m_contentScrollView = new VQX3MagnifyingScrollView(this);
    m_contentScrollView->setObjectName(VQX3AutomationSharingViewContentScrollViewIdentifier);
}

VQX3SharingViewDelegate* VQX3SharingView::delegate() const { return m_delegateGuard ? m_delegate : nullptr; }

void VQX3SharingView::setupSubviews() {
    // The live content is the scroll view's document until a slide is shown.
    m_contentScrollView->setDocumentView(sharingModeContentSubview());
}

void VQX3SharingView::setupConstraints() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_toolbarView) {
        column->addWidget(m_toolbarView);
    }
    column->addWidget(m_sliderContainer);
    column->addWidget(m_contentScrollView, 1);
}

void VQX3SharingView::setContentMode(VQX3CollaborationContentMode mode) {
    VQX3Log::debug("[%@] Switching base sharing view to mode '%lu'.. { Called from: %@ }", ClassName, qint64(mode),
                   metaObject()->className());
    m_contentMode = mode;
    // A slide is shown in the component's slide view, which asking for it makes.
    VQX3MagnifiedDocumentView* slide = m_slideView.data();
    if (mode == VQX3CollaborationContentMode::Slide && !slide) {
        if (auto* d = delegate()) {
            slide = d->sliderContentView();
        }
    }
    m_contentScrollView->setDocumentView(
        mode == VQX3CollaborationContentMode::Slide && slide ? slide : sharingModeContentSubview());
    contentModeDidChange();
}

void VQX3SharingView::setSliderToolbarViewHidden(bool hidden) {
    if (hidden == m_sliderHidden) {
        return;
    }
    m_sliderHidden = hidden;
    if (m_sliderAnimation) {
        m_sliderAnimation->stop();
        m_sliderAnimation->deleteLater();
        m_sliderAnimation = nullptr;
    }
    const int from = m_sliderContainer->height();
    const int to = hidden ? 0 : SliderRowHeight;
    const auto step = [this, from, to](double progress) {
        m_sliderContainer->setFixedHeight(int(std::lround(from + (to - from) * progress)));
        sliderRowDidChange();
        emit sliderRowAnimationStep(progress);
    };
    if (!isVisible()) {
        step(1.0);
        emit sliderRowAnimationFinished(hidden);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(SliderRowAnimationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [step](const QVariant& value) { step(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, hidden] {
        if (m_sliderAnimation == animation) {
            m_sliderAnimation = nullptr;
        }
        animation->deleteLater();
        emit sliderRowAnimationFinished(hidden);
    });
    m_sliderAnimation = animation;
    animation->start();
}

QSizeF VQX3SharingView::contentSubviewSize() const {
    auto* document = m_contentScrollView->documentView();
    return document ? document->contentSize() : QSizeF();
}

void VQX3SharingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit frameDidChange();
}
