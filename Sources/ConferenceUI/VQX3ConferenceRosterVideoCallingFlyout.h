#pragma once

#include <QFrame>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

inline const QString VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterVideoCallingFlyoutIdentifier");
inline const QString VQX3AutomationConferenceRosterFlyoutCancelButotonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterFlyoutCancelButotonIdentifier");
inline const QString VQX3AutomationConferenceRosterFlyoutChangeBehaviourButotonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterFlyoutChangeBehaviourButotonIdentifier");
inline const QString VQX3AutomationConferenceRosterFlyoutShowAgainCheckBoxIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterFlyoutShowAgainCheckBoxIdentifier");

// The small yellow note under the roster toolbar's mute button that the microphone is
// muted: on joining (mode 0, with a link to the settings; mode 1 where the setting is
// provisioned) or after the moderator released a server mute (mode 2). "Don't show
// again" is remembered per kind.
class VQX3ConferenceRosterVideoCallingFlyout : public QFrame {
    Q_OBJECT
public:
    enum class Mode : int { MutedOnJoin = 0, MutedOnJoinProvisioned = 1, UnmutedByModerator = 2 };
    static constexpr int MinimumWidth = 198;

    explicit VQX3ConferenceRosterVideoCallingFlyout(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QLabel* titleLabel() const { return m_title; }
    QPushButton* changeBehaviourButton() const { return m_changeBehaviour; }
    QPushButton* cancelButton() const { return m_cancel; }
    QCheckBox* showAgainCheckBox() const { return m_showAgain; }
    // Opens the audio and video settings; the application's window manager by default.
    void setSettingsOpener(std::function<void()> opener) { m_settingsOpener = std::move(opener); }
    // Below the anchor, centred on it, in the anchor's window.
    void showRelativeToView(QWidget* anchor);

private:
    void showAgainCheckBoxClicked();
    void changeBehaviourButtonClicked();

    Mode m_mode;
    QLabel* m_title = nullptr;
    QPushButton* m_changeBehaviour = nullptr;
    QPushButton* m_cancel = nullptr;
    QCheckBox* m_showAgain = nullptr;
    std::function<void()> m_settingsOpener;
};
