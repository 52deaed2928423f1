#pragma once

#include "Sources/ConferenceUI/VQX3ConferenceRosterVideoCallingFlyoutView.h"

#include <QWidget>

#include <functional>

class VQX3PopoverView;

inline const QString VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier");

// The small yellow note under the roster toolbar's mute button that the microphone is
// muted: on joining (mode 0, with a link to the settings; mode 1 where the setting is
// provisioned) or after the moderator released a server mute (mode 2). "Don't show
// again" is remembered per kind. A bubble with its arrow at the button, drawn as the
// toolkit's popovers are; it sits in the conference window, above its content, so that
// it moves with the window as a child window does.
class VQX3ConferenceRosterVideoCallingFlyout : public QWidget {
    Q_OBJECT
public:
    enum class Mode : int { MutedOnJoin = 0, MutedOnJoinProvisioned = 1, UnmutedByModerator = 2 };
    static constexpr int MinimumWidth = VQX3ConferenceRosterVideoCallingFlyoutView::MinimumWidth;
    // The bubble's measures: its arrow, where the arrow sits along the top edge, how far
    // it is shifted from the anchor and its corners.
    static constexpr double ArrowHeight = 15.0;
    static constexpr double ArrowWidth = 30.0;
    static constexpr double PreferredArrowPosition = 0.5;
    static constexpr double VerticalOffset = -14.0;
    static constexpr double CornerRadius = 5.0;

    explicit VQX3ConferenceRosterVideoCallingFlyout(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    VQX3ConferenceRosterVideoCallingFlyoutView* flyoutView() const { return m_flyoutView; }
    QLabel* titleLabel() const { return m_flyoutView->titleLabel(); }
    VQX3HoverButton* changeBehaviourButton() const { return m_flyoutView->changeBehaviourButton(); }
    VQX3HoverButton* cancelButton() const { return m_flyoutView->cancelButton(); }
    VQX3ToggleButton* showAgainCheckBox() const { return m_flyoutView->showAgainCheckBox(); }
    // Opens the audio and video settings; the application's window manager by default.
    void setSettingsOpener(std::function<void()> opener) { m_settingsOpener = std::move(opener); }
    // Below the anchor (the only edge it opens on), its arrow at the anchor's centre,
    // inside the parent; then in front.
    void showRelativeToRect(const QRectF& rect, QWidget* view);
    VQX3PopoverView* frameView() const { return m_frameView; }

    void cancelButtonClicked();
    void showAgainCheckBoxClicked();
    void changeBehaviourButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Mode m_mode;
    VQX3ConferenceRosterVideoCallingFlyoutView* m_flyoutView = nullptr;
    VQX3PopoverView* m_frameView = nullptr;
    std::function<void()> m_settingsOpener;
};
