#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"

#include <memory>

class VQX3CallSession;
class VQX3RoundedButton;

inline const QString VQX3AutomationConferenceRecordingMenuItemViewCapabilityIconIdentifier =
    QStringLiteral("VQX3AutomationConferenceRecordingMenuItemViewCapabilityIconIdentifier");
inline const QString VQX3AutomationConferenceMenuRecordingPauseButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuRecordingPauseButtonIdentifier");
inline const QString VQX3AutomationConferenceMenuRecordingPausedLabelIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuRecordingPausedLabelIdentifier");

// The recording entry of a conference's moderator controls: the title starts or stops
// the recording (or opens the naming dialog), a tick and a status icon show that a
// recording exists and, while the conference lets the recording pause or resume, a
// second line with "Recording is paused" and a Pause or Resume button. It follows the
// call's recording-status notifications.
class VQX3ConferenceRecordingMenuItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceRecordingMenuItemView");
    static constexpr qint64 MenuNodeType = 14;

    explicit VQX3ConferenceRecordingMenuItemView(std::shared_ptr<VQX3MenuNode> node);

    std::shared_ptr<VQX3CallSession> conferenceCallSession() const { return m_conferenceCallSession.lock(); }
    void setCallSession(const std::shared_ptr<VQX3CallSession>& session) { m_conferenceCallSession = session; }

    void setupForConferenceRecording();
    void updateStateWithHighlightedState(bool highlighted) override;
    void startRecordingAction();
    void pauseRecordingAction();
    bool isPauseResumeRecordingCapablityAllowed() const;

    VQX3RoundedButton* pauseTitleTextField() const { return m_pauseButton; }
    VQX3TextLabel* pauseIndicatorTextField() const { return m_pauseIndicator; }
    VQX3ImageView* capabilityIconImageView() const { return m_iconView; }

    // Has the menu item view factory make this row for every recording node.
    static void registerWithMenuItemViewFactory();

private:
    void closeMenu();
    std::weak_ptr<VQX3CallSession> m_conferenceCallSession;
    VQX3RoundedButton* m_pauseButton = nullptr;
    VQX3TextLabel* m_pauseIndicator = nullptr;
    ObserverToken m_recordingToken;
    // As the menu or the node last asked the row to draw itself.
    bool m_highlighted = false;
};
