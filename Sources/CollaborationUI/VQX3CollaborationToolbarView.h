#pragma once

#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QPointer>

#include <memory>
#include <QWidget>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVariantAnimation;
class QLabel;
class VQX3CollaborationZoomingToolsView;
class VQX3HoverButton;
class VQX3SliderChevronView;
class VQX3ToggleButton;
class VQX3TooltipPresenter;

// How much of the toolbar shows: the compact row (in the roster) or the extended one.
enum class VQX3CollaborationToolbarMode : unsigned { Compact = 0, Extended = 1 };

inline const QString VQX3AutomationCollaborationToolbarViewIdentifier =
    QStringLiteral("VQX3AutomationCollaborationToolbarViewIdentifier");
inline const QString VQX3AutomationCollaborationToolbarViewCurrentPresenterTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCollaborationToolbarViewCurrentPresenterTextFieldIdentifier");
inline const QString VQX3AutomationCollaborationStopSharingButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationStopSharingButtonIdentifier");
inline const QString VQX3AutomationCollaborationDetachButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationDetachButtonIdentifier");
inline const QString VQX3AutomationCollaborationSwapButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationSwapButtonIdentifier");
inline const QString VQX3AutomationCollaborationFullScreenButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationFullScreenButtonIdentifier");
inline const QString VQX3AutomationCollaborationSliderButtonIdentifier =
    QStringLiteral("VQX3AutomationCollaborationSliderButtonIdentifier");

// The 40-point bar across the top of a collaboration view: who is sharing, stop
// sharing, the zoom tools, detach or attach, swap and full screen. The compact form
// fits the conference window's small left panel.
class VQX3CollaborationToolbarView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationToolbarView");
    static constexpr int ToolbarHeight = 40;
    static constexpr int ButtonMargin = 8;
    static constexpr int SeparatorMargin = 4;
    static constexpr double PresenterTooltipDelay = 0.5;
    static constexpr int ButtonWidth = 24;
    static constexpr int StopSharingButtonWidth = 36;
    static constexpr int StopSharingButtonFadeMs = 250;

    explicit VQX3CollaborationToolbarView(QWidget* parent = nullptr);

    VQX3CollaborationToolbarMode mode() const { return m_mode; }
    void layoutForMode(VQX3CollaborationToolbarMode mode);
    // Whether the layout of the current mode holds the stop button.
    virtual bool showsStopSharingButton() const { return m_mode == VQX3CollaborationToolbarMode::Extended; }
    bool isDetached() const { return m_detached; }
    // Changes the detach button's look and tooltip.
    void setDetached(bool detached);

    QLabel* currentPresenterTextField() const { return m_presenterField; }
    // Shows the text with the given name, where it occurs, in bold.
    void setPresenterText(const QString& text, const QString& boldName);
    QString presenterText() const;
    QWidget* firstSeparatorView() const { return m_firstSeparatorView; }
    VQX3HoverButton* stopSharingButton() const { return m_stopButton; }
    // Shows or hides the stop button; animated, it fades and its width opens to 36 points
    // or closes to none, so the rest of the bar closes the gap.
    void setStopSharingButtonShown(bool shown, bool animated);
    double stopSharingButtonOpacity() const;
    VQX3ToggleButton* detachButton() const { return m_detachButton; }
    VQX3HoverButton* swapButton() const { return m_swapButton; }
    // On while the window that holds the toolbar is full screen.
    VQX3ToggleButton* fullscreenButton() const { return m_fullscreenButton; }
    // The full-screen button follows the window the toolbar is in.
    void refreshFullscreenButtonState();
    VQX3CollaborationZoomingToolsView* zoomingToolsView() const { return m_zoomingToolsView; }
    VQX3ToggleButton* sliderButton() const { return m_sliderButton; }
    // Shown under the slider button while the strip is open.
    VQX3SliderChevronView* sliderChevron() const { return m_sliderChevron; }
    void setSliderChevronShown(bool shown);
    // Whether the slider button has its place in the extended form.
    bool showsSliderButton() const { return m_showsSliderButton; }
    void showSliderButton(bool show);
    // The remote-control button of the received sharing; absent elsewhere.
    VQX3HoverButton* remoteControlButton() const { return m_remoteControlButton; }
    void setRemoteControlButton(VQX3HoverButton* button) { m_remoteControlButton = button; }
    // A subclass's own tools, shown before the zoom tools in the extended form.
    QWidget* customToolsView() const { return m_customToolsView; }
    void setCustomToolsView(QWidget* view);
    // Leaves an item out of every layout (the library viewer has no presenter text,
    // stop button or zoom tools).
    void suppressItem(QWidget* item);
    bool isSuppressed(const QWidget* item) const { return m_suppressed.contains(item); }

protected:
    virtual void layoutCompactMode();
    virtual void layoutExtendedMode();
    // Empties the bar's row, ready for a layout.
    QHBoxLayout* resetRow();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildButtons();
    // Watches the window the toolbar is in (it changes when the component detaches).
    void followWindow();

    VQX3CollaborationToolbarMode m_mode = VQX3CollaborationToolbarMode::Extended;
    bool m_detached = false;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_presenterField = nullptr;
    QWidget* m_firstSeparatorView = nullptr;
    QWidget* m_sliderSeparatorView = nullptr;
    QWidget* m_toolsSeparatorView = nullptr;
    std::shared_ptr<VQX3TooltipPresenter> m_tooltipHandler;
    VQX3HoverButton* m_stopButton = nullptr;
    QGraphicsOpacityEffect* m_stopButtonOpacity = nullptr;
    QPointer<QVariantAnimation> m_stopButtonAnimation;
    VQX3ToggleButton* m_detachButton = nullptr;
    VQX3HoverButton* m_swapButton = nullptr;
    VQX3ToggleButton* m_fullscreenButton = nullptr;
    QPointer<QWidget> m_watchedWindow;
    VQX3CollaborationZoomingToolsView* m_zoomingToolsView = nullptr;
    VQX3ToggleButton* m_sliderButton = nullptr;
    VQX3SliderChevronView* m_sliderChevron = nullptr;
    bool m_sliderChevronShown = false;
    QPointer<VQX3HoverButton> m_remoteControlButton;
    QPointer<QWidget> m_customToolsView;
    bool m_showsSliderButton = false;
    QList<const QWidget*> m_suppressed;
};
