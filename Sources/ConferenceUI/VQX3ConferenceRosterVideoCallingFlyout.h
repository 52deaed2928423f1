#pragma once

#include "Sources/ConferenceUI/VQX3ConferenceRosterVideoCallingFlyoutView.h"

#include <QFrame>

#include <functional>

inline const QString VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier");

// The small yellow note under the roster toolbar's mute button that the microphone is
// muted: on joining (mode 0, with a link to the settings; mode 1 where the setting is
// provisioned) or after the moderator released a server mute (mode 2). "Don't show
// again" is remembered per kind. It sits in the conference window, above its content,
// so that it moves with the window.
class VQX3ConferenceRosterVideoCallingFlyout : public QFrame {
    Q_OBJECT
public:
    enum class Mode : int { MutedOnJoin = 0, MutedOnJoinProvisioned = 1, UnmutedByModerator = 2 };
    static constexpr int MinimumWidth = VQX3ConferenceRosterVideoCallingFlyoutView::MinimumWidth;

    explicit VQX3ConferenceRosterVideoCallingFlyout(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    VQX3ConferenceRosterVideoCallingFlyoutView* flyoutView() const { return m_flyoutView; }
    QLabel* titleLabel() const { return m_flyoutView->titleLabel(); }
    VQX3HoverButton* changeBehaviourButton() const { return m_flyoutView->changeBehaviourButton(); }
    VQX3HoverButton* cancelButton() const { return m_flyoutView->cancelButton(); }
    VQX3ToggleButton* showAgainCheckBox() const { return m_flyoutView->showAgainCheckBox(); }
    // Opens the audio and video settings; the application's window manager by default.
    void setSettingsOpener(std::function<void()> opener) { m_settingsOpener = std::move(opener); }
    // Below the anchor, centred on it, in the anchor's window.
    void showRelativeToView(QWidget* anchor);

    void cancelButtonClicked();
    void showAgainCheckBoxClicked();
    void changeBehaviourButtonClicked();

private:
    Mode m_mode;
    VQX3ConferenceRosterVideoCallingFlyoutView* m_flyoutView = nullptr;
    std::function<void()> m_settingsOpener;
};
