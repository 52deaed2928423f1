#pragma once

#include <QWidget>

class QLabel;
class VQX3HoverButton;
class VQX3ToggleButton;

inline const QString VQX3AutomationConferenceRosterFlyoutCancelButotonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterFlyoutCancelButotonIdentifier");
inline const QString VQX3AutomationConferenceRosterFlyoutChangeBehaviourButotonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterFlyoutChangeBehaviourButotonIdentifier");
inline const QString VQX3AutomationConferenceRosterFlyoutShowAgainCheckBoxIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterFlyoutShowAgainCheckBoxIdentifier");

// What the muted-microphone note says: its title, the link to the audio settings (only
// where the user may change the preference), the close cross and "Don't show again".
class VQX3ConferenceRosterVideoCallingFlyoutView : public QWidget {
    Q_OBJECT
public:
    // 0 muted on join, 1 the same with the preference locked, 2 unmuted by the moderator.
    explicit VQX3ConferenceRosterVideoCallingFlyoutView(int mode, QWidget* parent = nullptr);

    int mode() const { return m_mode; }
    QLabel* titleLabel() const { return m_titleLabel; }
    VQX3HoverButton* changeBehaviourButton() const { return m_changeBehaviourButton; }
    VQX3HoverButton* cancelButton() const { return m_cancelButton; }
    VQX3ToggleButton* showAgainCheckBox() const { return m_showAgainCheckBox; }

    static constexpr int MinimumWidth = 198;

private:
    void setupViews();
    void layoutViews();

    int m_mode;
    QLabel* m_titleLabel = nullptr;
    VQX3HoverButton* m_changeBehaviourButton = nullptr;
    VQX3HoverButton* m_cancelButton = nullptr;
    VQX3ToggleButton* m_showAgainCheckBox = nullptr;
};
