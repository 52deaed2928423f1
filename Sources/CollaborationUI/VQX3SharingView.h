#pragma once

#include "VQX3CollaborationContentMode.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;
class VQX3MagnifiedDocumentView;
class VQX3MagnifyingScrollView;

inline const QString VQX3AutomationSharingViewSliderToolbarContainerViewIdentifier =
    QStringLiteral("VQX3AutomationSharingViewSliderToolbarContainerViewIdentifier");
inline const QString VQX3AutomationSharingViewContentScrollViewIdentifier =
    QStringLiteral("VQX3AutomationSharingViewContentScrollViewIdentifier");

// What a sharing view asks of its component: the slide slider's view for its row, the
// view that shows one slide (made when first asked for), the magnification that fits
// the content into the view grown by the deltas, and whether the content is fitted.
class VQX3SharingViewDelegate {
public:
    virtual ~VQX3SharingViewDelegate() = default;
    virtual QWidget* sliderToolbarView() = 0;
    virtual VQX3MagnifiedDocumentView* sliderContentView() = 0;
    virtual double fitToWindowFactorWithHeightDelta(double heightDelta, double widthDelta) const = 0;
    virtual bool fittedToWindowSize() const = 0;
};

// The view of every collaboration component: its toolbar, the row of the slide slider
// (100 points while shown) and the magnifying scroll view of the content. Content mode
// 0 shows the live content as the scroll view's document, 1 a slide.
class VQX3SharingView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3SharingView");
    static constexpr int SliderRowHeight = 100;
    static constexpr int SliderRowAnimationMs = 250;

    // The delegate (the component) is held weakly: it owns the view.
    VQX3SharingView(VQX3SharingViewDelegate* delegate, QWidget* toolbarView, QWidget* parent = nullptr);

    VQX3SharingViewDelegate* delegate() const;

    QWidget* toolbarView() const { return m_toolbarView; }
    QWidget* sliderToolbarContainerView() const { return m_sliderContainer; }
    VQX3MagnifyingScrollView* contentScrollView() const { return m_contentScrollView; }
    // The document of the live content; subclasses give theirs.
    virtual VQX3MagnifiedDocumentView* sharingModeContentSubview() const { return nullptr; }
    // The document shown in slide mode.
    void setSlideContentSubview(VQX3MagnifiedDocumentView* view) { m_slideView = view; }
    VQX3CollaborationContentMode contentMode() const { return m_contentMode; }
    void setContentMode(VQX3CollaborationContentMode mode);
    bool sliderToolbarViewHidden() const { return m_sliderHidden; }
    // Opens or closes the slider row; while the view shows, the row's height animates
    // and each step is reported (0 to 1), then the end.
    void setSliderToolbarViewHidden(bool hidden);
    bool isSliderRowAnimating() const { return m_sliderAnimation != nullptr; }
    // The unmagnified size of the document shown now.
    QSizeF contentSubviewSize() const;

signals:
    void frameDidChange();
    void sliderRowAnimationStep(double progress);
    void sliderRowAnimationFinished(bool hidden);

protected:
    // Builds the column (toolbar, slider row, content scroll view, full width without
    // margins) around the live content; subclasses call it after making their content.
    void setupSubviews();
    void setupConstraints();
    void resizeEvent(QResizeEvent* event) override;
    // The slider row opened or closed.
    virtual void sliderRowDidChange() {}
    // The document shown changed to the live content or a slide.
    virtual void contentModeDidChange() {}

private:
    VQX3SharingViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    QPointer<QWidget> m_toolbarView;
    QWidget* m_sliderContainer = nullptr;
    VQX3MagnifyingScrollView* m_contentScrollView = nullptr;
    QPointer<VQX3MagnifiedDocumentView> m_slideView;
    VQX3CollaborationContentMode m_contentMode = VQX3CollaborationContentMode::Live;
    bool m_sliderHidden = true;
    QPointer<QVariantAnimation> m_sliderAnimation;
};
