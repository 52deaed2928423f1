#pragma once

#include "VQX3CollaborationToolbarViewController.h"
#include "VQX3CollaborationZoomSettings.h"
#include "VQX3SliderContentViewController.h"
#include "VQX3SliderToolbarViewController.h"
#include "VQX3SharingView.h"

#include "Sources/MainWindow/VQX3DetachableViewController.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

class VQX3CollaborationComponentViewController;
class VQX3Collaboration;
class VQX3MessageView;
class VQX3Timer;

// The host of a collaboration component (the conference window).
class VQX3CollaborationComponentViewControllerDelegate {
public:
    virtual ~VQX3CollaborationComponentViewControllerDelegate() = default;
    virtual void collaborationComponentViewControllerDidChangeContentMode(VQX3CollaborationComponentViewController*,
                                                                          VQX3CollaborationContentMode contentMode) = 0;
};

// What the received sharing, the library viewer and the whiteboard share: a detachable
// component with a collaboration toolbar, the zoom settings of each content mode (0 live
// content, 1 a slide) and the answers to the toolbar's requests.
class VQX3CollaborationComponentViewController : public VQX3DetachableViewController,
                                                 public VQX3CollaborationToolbarViewControllerDelegate,
                                                 public VQX3SliderToolbarViewControllerDelegate,
                                                 public VQX3SliderContentViewControllerDelegate,
                                                 public VQX3SharingViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationComponentViewController");
    // The room the slider row takes when it opens.
    static constexpr double SliderRowDelta = 100;

    explicit VQX3CollaborationComponentViewController(
        std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate = {});
    ~VQX3CollaborationComponentViewController() override;

    VQX3CollaborationToolbarViewController* toolbarViewController() const { return m_toolbarViewController.get(); }
    void setToolbarViewController(std::unique_ptr<VQX3CollaborationToolbarViewController> controller);
    VQX3SharingView* sharingView() const;

    // Zoom.
    virtual void setZoomValue(double value);
    virtual void fitToWindowSize();
    double fitToWindowFactor() const { return fitToWindowFactorWithDeltas(0, 0); }
    double fitToWindowFactorWithDeltas(double heightDelta, double widthDelta) const;

    // What the sharing view asks.
    QWidget* sliderToolbarView() override;
    VQX3MagnifiedDocumentView* sliderContentView() override;
    double fitToWindowFactorWithHeightDelta(double heightDelta, double widthDelta) const override {
        return fitToWindowFactorWithDeltas(heightDelta, widthDelta);
    }
    bool fittedToWindowSize() const override;
    void setFittedToWindowSize(bool fitted);
    double lastZoomValue() const;
    void setLastZoomValue(double value);
    void applyZoomSettings();
    void setScrollViewMagnification(double magnification);
    VQX3CollaborationZoomSettings& zoomSettings(VQX3CollaborationContentMode mode) { return m_zoomSettings[mode]; }

    // The toolbar's requests.
    void zoomIn() override;
    void zoomOut() override;
    void setCustomZoomValue(double value) override;
    void fitToWindowSizeAndPreserve() override;
    void detachComponent() override;
    void swap() override;
    void stopSharing() override {}
    VQX3CollaborationContentMode contentMode() const override { return m_contentMode; }
    virtual void setContentMode(VQX3CollaborationContentMode mode);

    // The slide slider row.
    VQX3SliderToolbarViewController* sliderToolbarViewController() const { return m_sliderToolbar.get(); }
    // Made on first use.
    VQX3SliderContentViewController* sliderContentViewController();
    void didSelectThumbnailWithSlideNumber(qint64 slideNumber) override;
    void didSelectLiveMode() override;
    void sliderContentViewControllerDidStartFetchingImage() override;
    void sliderContentViewControllerDidLoadImage() override;
    void toggleSliderToolbar() override;
    bool sliderToolbarHidden() const override { return m_sliderToolbarHidden; }
    void setSliderToolbarHidden(bool hidden);

    std::shared_ptr<VQX3Collaboration> collaboration() const { return m_collaboration.lock(); }
    // Also follows whether the collaboration's service is available.
    void setCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration);
    // The "Network Problem. Reconnecting…" banner over the content; made on first use.
    VQX3MessageView* serviceUnavailableMessageView();

    // Also refreshes the detach button: a detached component can always come back.
    void setCanDetach(bool canDetach) override;
    // The received sharing and the library viewer refresh the detach button, lay out
    // and fit again.
    void setDetached(bool detached) override;
    void setCanSwap(bool canSwap);
    // Shown once the view is on screen.
    virtual void viewDidAppear();

protected:
    // The received sharing and the library viewer zoom their scroll view itself (its
    // magnification then shows in the zoom tools), and their fit button is a switch.
    // Subclasses turn it on once their view is set.
    void setZoomsContentScrollView(bool zooms);
    // Puts the collaboration's slide slider into the view's slider row; subclasses call
    // it once their view is set.
    void installSliderToolbar();
    // Lets the slide controllers and their views go; subclasses that delete their view
    // call it first, so that the slide views leave the sharing view before it goes.
    void releaseSlideControllers();
    std::unique_ptr<VQX3Timer>& inactiveTimer() { return m_inactiveTimer; }
    std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate() const { return m_delegate; }

private:
    std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> m_delegate;
    std::unique_ptr<VQX3CollaborationToolbarViewController> m_toolbarViewController;
    std::unique_ptr<VQX3Timer> m_inactiveTimer;
    QHash<VQX3CollaborationContentMode, VQX3CollaborationZoomSettings> m_zoomSettings{
        {VQX3CollaborationContentMode::Live, {}}, {VQX3CollaborationContentMode::Slide, {}}};
    VQX3CollaborationContentMode m_contentMode = VQX3CollaborationContentMode::Live;
    std::weak_ptr<VQX3Collaboration> m_collaboration;
    std::unique_ptr<VQX3SliderToolbarViewController> m_sliderToolbar;
    std::unique_ptr<VQX3SliderContentViewController> m_sliderContent;
    QPointer<VQX3MessageView> m_serviceUnavailableMessageView;
    std::vector<ObserverToken> m_serviceTokens;
    void placeServiceUnavailableMessageView();
    bool m_sliderToolbarHidden = true;
    // The slider row's animation: whether fitted content follows it, and from and to
    // which magnification.
    bool m_sliderRowConnected = false;
    bool m_sliderRowFitted = false;
    double m_sliderRowStartMagnification = 1.0;
    double m_sliderRowTargetMagnification = 1.0;
    Qt::ScrollBarPolicy m_sliderRowScrollerPolicy = Qt::ScrollBarAsNeeded;
    bool m_zoomsContentScrollView = false;
};
