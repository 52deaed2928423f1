#pragma once

#include "Sources/Video/VQX3VideoComponentOverlayView.h"

#include <memory>

class QGraphicsOpacityEffect;
class VQX3HoverButton;
class VQX3Timer;
class VQX3ToggleButton;

inline const QString VQX3AutomationVideoComponentMainOverlayViewIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMainOverlayViewIdentifier");
inline const QString VQX3AutomationVideoComponentMainOverlayLeftButtonsIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMainOverlayLeftButtonsIdentifier");
inline const QString VQX3AutomationVideoComponentMainOverlayRightButtonsIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMainOverlayRightButtonsIdentifier");
inline const QString VQX3AutomationVideoComponentMainOverlayNetworkIndicatorIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMainOverlayNetworkIndicatorIdentifier");
inline const QString VQX3AutomationConferenceRosterLayoutsControlButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterLayoutsControlButtonIdentifier");
inline const QString VQX3AutomationVideoComponentMainOverlayDetachButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMainOverlayDetachButtonIdentifier");
inline const QString VQX3AutomationVideoComponentMainOverlaySwapButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentMainOverlaySwapButtonIdentifier");
inline const QString VQX3AutomationVideoComponentFullscreenButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentFullscreenButtonIdentifier");

// The buttons over a component that stands alone or fills the conference window's
// main panel: detach and swap at the top left; the network quality, layouts and full
// screen at the top right. Both groups fade out 10 s after the pointer last moved.
class VQX3VideoComponentMainOverlayView : public VQX3VideoComponentOverlayView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoComponentMainOverlayView");
    static constexpr double HideAfterSeconds = 10.0;

    explicit VQX3VideoComponentMainOverlayView(VQX3VideoComponentDelegate* delegate, QObject* delegateGuard,
                                               QWidget* parent = nullptr);
    ~VQX3VideoComponentMainOverlayView() override;

    QWidget* topEdgeView() const override { return m_right; }
    QLabel* indicatorView() const override { return m_quality; }
    void setLayoutButtonEnabled(bool enabled) override;
    void setSwapButtonEnabled(bool enabled) override;
    void setDetachButtonEnabled(bool enabled) override;
    void setDetachButtonState(bool detached) override;
    void showButtons() override;
    void pointerMoved() override;
    void refreshFullscreenButtonState();

    VQX3ToggleButton* detachButton() const { return m_detach; }
    VQX3HoverButton* swapButton() const { return m_swap; }
    VQX3HoverButton* layoutButton() const { return m_layout; }
    VQX3ToggleButton* fullscreenButton() const { return m_fullscreen; }
    // Where the groups are going: shown, or faded out.
    bool buttonsShown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void fadeTo(double opacity);
    void layoutGroups();

    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QGraphicsOpacityEffect* m_leftFade = nullptr;
    QGraphicsOpacityEffect* m_rightFade = nullptr;
    VQX3ToggleButton* m_detach = nullptr;
    VQX3HoverButton* m_swap = nullptr;
    VQX3HoverButton* m_layout = nullptr;
    VQX3ToggleButton* m_fullscreen = nullptr;
    QLabel* m_quality = nullptr;
    std::unique_ptr<VQX3Timer> m_hideTimer;
    QPointer<QWidget> m_observedWindow;
    bool m_animating = false;
    bool m_shown = true;
};
