#pragma once

#include "Sources/Core/VQX3Slide.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

inline const QString VQX3AutomationSlidePresenterImageViewIdentifier =
    QStringLiteral("VQX3AutomationSlidePresenterImageViewIdentifier");

class QLabel;
class QVariantAnimation;
class QWidget;

class VQX3SlidePresenter;

class VQX3SlidePresenterDelegate {
public:
    virtual ~VQX3SlidePresenterDelegate() = default;
    // After every completed move to another slide.
    virtual void slidePresenterDidPresentSlide(VQX3SlidePresenter& presenter) = 0;
};

// Pages through slides in a container view: one picture at a time, scaled down to fit
// (never up) and centred. Only the shown slide is decoded, and only while the container
// is shown. Buttons, keys (through its owner) and a horizontal swipe or
// drag across the container move it. The owner names the picture for a screen reader.
class VQX3SlidePresenter : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SlidePresenter");
    // A drag this far across the container turns the page.
    static constexpr int SwipeDistance = 60;
    // A step forward or back slides the pictures along a horizontal strip this long.
    static constexpr int TransitionMs = 250;

    VQX3SlidePresenter(QWidget* containerView, QList<VQX3Slide> slides);
    ~VQX3SlidePresenter() override;

    // The delegate outlives the presenter (it owns it).
    void setDelegate(VQX3SlidePresenterDelegate* delegate) { m_delegate = delegate; }
    VQX3SlidePresenterDelegate* delegate() const { return m_delegate; }

    qsizetype currentSlideIndex() const { return m_currentSlideIndex; }
    qsizetype slideCount() const { return m_slides.size(); }
    const QList<VQX3Slide>& slides() const { return m_slides; }
    QLabel* imageView() const { return m_imageView; }

    // Puts these slides in place of the ones shown, from the first.
    void setSlides(QList<VQX3Slide> slides);
    // Jumps to the slide; an index outside the slides changes nothing and is logged.
    void setCurrentSlideIndex(qsizetype index);
    // One animated step along the strip (the index changes at once).
    void presentNextSlide();
    void presentPreviousSlide();
    // The picture leaving during a step, over the one coming in; none between steps.
    QLabel* transitionView() const { return m_transitionView; }
    // Drops every slide's decoded pictures and the shown picture; showing the slides
    // again decodes the current one.
    void releaseImages();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(qsizetype index, int direction = 0);
    void updateImage();
    // Slides the picture shown before a step out on one side while the new one comes
    // in from the other (direction 1 forward, -1 back).
    void startTransition(const QPixmap& previous, int direction);
    void finishTransition();

    QPointer<QWidget> m_containerView;
    QPointer<QLabel> m_imageView;
    QList<VQX3Slide> m_slides;
    qsizetype m_currentSlideIndex = 0;
    VQX3SlidePresenterDelegate* m_delegate = nullptr;
    int m_pressX = -1;
    QPointer<QLabel> m_transitionView;
    QPointer<QVariantAnimation> m_transition;
};
