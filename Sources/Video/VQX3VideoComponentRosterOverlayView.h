#pragma once

#include "Sources/Video/VQX3VideoComponentOverlayView.h"

#include <memory>

class QVariantAnimation;
class VQX3HoverButton;
class VQX3Timer;

inline const QString VQX3AutomationVideoComponentRosterOverlayViewIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentRosterOverlayViewIdentifier");
inline const QString VQX3AutomationVideoComponentRosterOverlayBarIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentRosterOverlayBarIdentifier");
inline const QString VQX3AutomationVideoComponentRosterOverlayLayoutsControlButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentRosterOverlayLayoutsControlButtonIdentifier");
inline const QString VQX3AutomationVideoComponentRosterOverlayNetworkIndicatorIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentRosterOverlayNetworkIndicatorIdentifier");
inline const QString VQX3AutomationVideoComponentRosterOverlayDetachButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentRosterOverlayDetachButtonIdentifier");
inline const QString VQX3AutomationVideoComponentRosterOverlaySwapButtonIdentifier =
    QStringLiteral("VQX3AutomationVideoComponentRosterOverlaySwapButtonIdentifier");

// The buttons over the small video in the roster panel: a 30-high bar that slides
// down from the top edge while the pointer moves and back up 2 s after it stops.
class VQX3VideoComponentRosterOverlayView : public VQX3VideoComponentOverlayView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoComponentRosterOverlayView");
    static constexpr int BarHeight = 30;
    static constexpr double HideAfterSeconds = 2.0;

    explicit VQX3VideoComponentRosterOverlayView(VQX3VideoComponentDelegate* delegate, QObject* delegateGuard,
                                                 QWidget* parent = nullptr);
    ~VQX3VideoComponentRosterOverlayView() override;

    QWidget* topEdgeView() const override { return m_bar; }
    QLabel* indicatorView() const override { return m_quality; }
    void setLayoutButtonEnabled(bool enabled) override;
    void setSwapButtonEnabled(bool enabled) override;
    void setDetachButtonEnabled(bool enabled) override;
    void setDetachButtonState(bool detached) override;
    void showButtons() override;
    void hideButtons();
    void pointerMoved() override;

    QWidget* topBarView() const { return m_bar; }
    VQX3HoverButton* detachButton() const { return m_detach; }
    VQX3HoverButton* swapButton() const { return m_swap; }
    VQX3HoverButton* layoutButton() const { return m_layout; }
    // Where the bar is going: 0 shown, 30 out of sight above the top edge.
    int targetOffset() const { return m_targetOffset; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void slideTo(int offset);
    void placeBar(double offset);

    QWidget* m_bar = nullptr;
    VQX3HoverButton* m_detach = nullptr;
    VQX3HoverButton* m_swap = nullptr;
    VQX3HoverButton* m_layout = nullptr;
    QLabel* m_quality = nullptr;
    QVariantAnimation* m_slide = nullptr;
    std::unique_ptr<VQX3Timer> m_hideTimer;
    double m_offset = BarHeight;
    int m_targetOffset = BarHeight;
    bool m_animating = false;
};
