#pragma once

#include "VQX3SharingView.h"

#include <QPointer>

class VQX3InitialCollaborationView;
class VQX3RemoteControlBarView;
class VQX3ScreenSharingDocumentView;

inline const QString VQX3AutomationCollaborationViewPauseOverlayViewIdentifier =
    QStringLiteral("VQX3AutomationCollaborationViewPauseOverlayViewIdentifier");
inline const QString VQX3AutomationCollaborationViewPauseLabelIdentifier =
    QStringLiteral("VQX3AutomationCollaborationViewPauseLabelIdentifier");
inline const QString VQX3AutomationCollaborationViewHoldIconIdentifier =
    QStringLiteral("VQX3AutomationCollaborationViewHoldIconIdentifier");
inline const QString VQX3AutomationCollaborationViewIdentifier =
    QStringLiteral("VQX3AutomationCollaborationViewIdentifier");

// The view of a received sharing: the toolbar, the slider row, the shared screen in
// the magnifying scroll view, the cover shown until the first picture, the cover
// shown while the presenter pauses and the remote-control bar that slides out below
// the toolbar.
class QVariantAnimation;

class VQX3CollaborationView : public VQX3SharingView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationView");
    // How far the remote-control bar hides behind the toolbar.
    static constexpr int RemoteControlHiddenOffset = -25;

    VQX3CollaborationView(QWidget* toolbarView, VQX3ScreenSharingDocumentView* sharingView,
                          VQX3SharingViewDelegate* delegate, QWidget* parent = nullptr);

    VQX3MagnifiedDocumentView* sharingModeContentSubview() const override;
    VQX3ScreenSharingDocumentView* sharingView() const { return m_sharingView; }
    VQX3InitialCollaborationView* initializationCollaborationView() const { return m_initialView; }
    // The host removes the cover once receiving starts.
    void removeInitializationCollaborationView();
    VQX3RemoteControlBarView* remoteControlBarView() const { return m_remoteControlBar; }
    void showRemoteControlBarView();
    void hideRemoteControlBarView();
    bool remoteControlBarShown() const { return m_remoteControlBarShown; }
    // Where the bar's top lies below the toolbar's bottom: -25 hidden, 0 shown; it slides
    // between the two.
    int remoteControlTopOffset() const { return m_remoteControlTopOffset; }
    static constexpr int RemoteControlSlideMs = 250;
    bool pauseOverlayViewHidden() const { return m_pauseOverlayHidden; }
    void setPauseOverlayViewHidden(bool hidden);
    QWidget* pauseOverlayView() const { return m_pauseOverlay; }

    // Pure placement, top-left origin: the bar's frame under a toolbar (the offset is
    // 0 shown, -25 hidden), and the pause cover's frame below the slider row.
    static QRect remoteControlBarFrame(const QRect& toolbar, const QSize& bar, int offset);
    static QRect pauseOverlayFrame(const QRect& view, int sliderRowBottom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void sliderRowDidChange() override;

private:
    void placeOverlays();
    void slideRemoteControlBarTo(int offset);

    VQX3ScreenSharingDocumentView* m_sharingView = nullptr;
    QPointer<VQX3InitialCollaborationView> m_initialView;
    VQX3RemoteControlBarView* m_remoteControlBar = nullptr;
    QPointer<QWidget> m_pauseOverlay;
    bool m_pauseOverlayHidden = true;
    bool m_remoteControlBarShown = false;
    int m_remoteControlTopOffset = RemoteControlHiddenOffset;
    QPointer<QVariantAnimation> m_remoteControlSlide;
};
