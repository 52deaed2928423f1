#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class VQX3HoverButton;
class VQX3ToggleButton;
class QWidget;
class VQX3CallSession;
class VQX3CallMenusSession;
class VQX3CollaborationSession;
class VQX3MainWindowSession;
class VQX3Collaboration;
class VQX3DeviceSettingsWindow;
class KXActiveParticipant;

// The meeting-controls menu opened from the toolbar.
inline const QString VQX3AutomationConferenceRosterMeetingControlsMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterMeetingControlsMenuWindowIdentifier");
inline const QString VQX3AutomationConferenceRosterToolbarViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterToolbarViewIdentifier");
inline const QString VQX3AutomationConferenceRosterLeaveConferenceButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterLeaveConferenceButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterDisableVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterDisableVideoButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterMuteAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterMuteAudioButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterMediaButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterMediaButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterMeetingsControlButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterMeetingsControlButtonIdentifier");
inline const QString VQX3AutomationConferenceRosterRecordingIndicatorIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterRecordingIndicatorIdentifier");
inline const QString VQX3AutomationConferenceRosterAudioAdditionalInformationIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterAudioAdditionalInformationIdentifier");
inline const QString VQX3AutomationConferenceRosterVideoAdditionalInformationIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterVideoAdditionalInformationIdentifier");

// Told of the toolbar's changes that the left panel acts on; the panel owns the device
// popover that the toolbar's device button opens and closes.
class VQX3ConferenceRosterToolbarViewControllerDelegate {
public:
    virtual ~VQX3ConferenceRosterToolbarViewControllerDelegate() = default;
    virtual void showDeviceSettingsMenu(QAbstractButton* sender) { (void)sender; }
    virtual VQX3DeviceSettingsWindow* deviceSettingsWindow() const { return nullptr; }
    virtual void muteAudioStatusDidChange(bool byRemote) { (void)byRemote; }
    // The call's capabilities changed, so whether muting is allowed may have too.
    virtual void muteAudioAllowedDidChange() {}
};

// The strip of call controls at the top of the conference window's roster side: leave
// the call, open the device popover and the meeting-controls menu, see and pause the
// recording, block the camera and mute the microphone, each enabled, on or off and with
// its tooltip as the call allows and is.
class VQX3ConferenceRosterToolbarViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceRosterToolbarViewController");
    static constexpr int ToolbarHeight = 52;
    // The strip's measures: side padding, the gap between the middle buttons, each
    // button's width and the height of all of them.
    static constexpr int SidePadding = 6;
    static constexpr int ButtonsPadding = 6;
    static constexpr int LeaveButtonWidth = 28;
    static constexpr int MediaButtonsWidth = 40;
    static constexpr int CollaborationOptionsButtonWidth = 36;
    static constexpr int MeetingsControlButtonWidth = 36;
    static constexpr int RecordingIndicatorWidth = 20;
    static constexpr int DisableVideoButtonWidth = 28;
    static constexpr int ButtonHeight = 38;
    // The badge on the mute and camera buttons: its size, how far it reaches past its
    // button's right edge and above its top edge.
    static constexpr int BadgeSize = 14;
    static constexpr int BadgeRightOverhang = 5;
    static constexpr int BadgeTopOverhang = 6;
    // The sharing popover's width, along which its arrow is placed.
    static constexpr double SharingPopoverWidth = 266.0;

    // The call's toolbar; leaving, the recording state and the speaker's level come from
    // the session's calls and devices.
    VQX3ConferenceRosterToolbarViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                              std::shared_ptr<VQX3CollaborationSession> collaborations,
                                              std::shared_ptr<VQX3CallMenusSession> menus,
                                              const std::shared_ptr<VQX3CallSession>& callSession);
    ~VQX3ConferenceRosterToolbarViewController() override;

    QWidget* view() const { return m_view; }
    VQX3HoverButton* leaveButton() const { return m_leaveButton; }
    // Opens the meeting-controls menu next to its button (the moderator controls, or the
    // participant's), and closes the open one on a second press.
    VQX3ToggleButton* meetingsControlButton() const { return m_moreButton; }
    void showConferenceMenuRelativeToView(QWidget* sender);
    VQX3MenuWindow* conferenceMenuWindow() const { return m_conferenceMenuWindow; }
    // The roster delegate's device popover, opened from its button and closed by a
    // second press.
    VQX3ToggleButton* mediaOptionButton() const { return m_mediaButton; }
    void mediaOptionsAction();
    VQX3DeviceSettingsWindow* deviceSettingsWindow() const;
    // Shown while the meeting records; a press pauses or resumes where allowed.
    VQX3HoverButton* recordingStatusIndicator() const { return m_recordingButton; }
    // The badge follows the recording of the call whose id the notification carries,
    // when that call's conference is this toolbar's.
    void updateRecordingStatus(const Notification& notification);
    void updateRecordingStatusWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    bool callHasConference(const std::shared_ptr<VQX3CallSession>& session) const;
    void recordingIndicatorClicked();
    // Sharing: the button opens the call's sharing-type menu under it, and closes it on a
    // second press; enabled by the conference window as the roles and capabilities allow,
    // hidden where the deployment only receives sharing.
    VQX3ToggleButton* collaborationOptionsButton() const { return m_collaborationButton; }
    std::shared_ptr<VQX3Collaboration> collaboration() const { return m_collaboration; }
    void setCollaboration(std::shared_ptr<VQX3Collaboration> collaboration);
    void setCollaborationOptionsEnabled(bool enabled);
    void setCollaborationOptionsButtonVisibility(bool visible);
    void collaborationOptionsAction();
    void showCollaborationOptions();
    void showCollaborationOptionsWithSender(QAbstractButton* sender);
    void closeCollaborationOptions();
    // The open sharing menu of this toolbar, if any.
    QWidget* collaborationMenuWindow() const { return m_collaborationMenu; }

    VQX3ToggleButton* muteAudioButton() const { return m_muteButton; }
    VQX3ToggleButton* disableVideoButton() const { return m_cameraButton; }
    void setRosterDelegate(VQX3ConferenceRosterToolbarViewControllerDelegate* delegate) { m_rosterDelegate = delegate; }

    void refreshMuteAudioButtonState();
    void refreshBlockCameraButtonState();
    QString retrieveMuteButtonTooltipText() const;
    QString retrieveDisableVideoButtonTooltip() const;
    // Why the microphone or the camera is held, drawn at the corner of its button: the
    // picture's name, empty when nothing holds it.
    QLabel* audioAdditionalInfoIndicator() const { return m_audioBadge; }
    QLabel* videoAdditionalInfoIndicator() const { return m_videoBadge; }
    static QString audioBadgeImageName(int audioMuteMode);
    static QString videoBadgeImageName(int cameraBlockMode);
    static QString audioBadgeDescription(int audioMuteMode);
    static QString videoBadgeDescription(int cameraBlockMode);
    // The devices button shows a muted speaker while the speaker's level is 0.
    void updateToolbarDevicesButtonImage();
    // The badges' place at the top right corner of their buttons.
    static QRect badgeGeometryForButton(const QRect& buttonGeometry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps: the strip's buttons, their order on the strip, the
    // badges over the media buttons, the buttons' actions and the notifications heard.
    void makeButtons(QWidget* view);
    void layOutButtons(QWidget* view, QHBoxLayout* layout);
    void makeBadges(QWidget* view);
    void connectButtons();
    void observeNotifications(const std::shared_ptr<VQX3CallSession>& callSession);
    // The meeting-controls menu, made once: its window opens below, left or right of
    // the button, its arrow at the start of the edge.
    void makeConferenceMenu(const std::shared_ptr<VQX3CallSession>& callSession);
    // A popover of the toolbar closed by the user: its button goes off.
    void popoverDidCloseByUserInteraction(QWidget* popover);
    class PopoverEvents;
    void updateMenus();
    void updateRecordingIndicator();
    void updateMediaOptionsButtonEnabled();
    void setBadge(QLabel* badge, const QString& imageName, const QString& description);
    void placeBadges();
    void capabilitiesDidChange();
    // The notification handlers, by the notifications they follow.
    void updateMuteState(const Notification& notification);
    void updateLectureModeStatus(const Notification& notification);
    void updateRemoteAudioStatusToUnmuted(const Notification& notification);
    void updateRemoteAudioStatus(const Notification& notification);
    void updateRemoteVideoStatus(const Notification& notification);
    void updateMediaOptionsButton(const Notification& notification);
    void blockCameraStateDidChange(const Notification& notification);
    void updateParticipantsList(const Notification& notification);
    void devicesDidChangedSpeakerPropertiesNotificaton(const Notification& notification);
    bool isLocalParticipant(const Notification& notification) const;
    bool isFromObservedParticipant(const Notification& notification) const;
    void closeConferenceMenu();
    // The media button takes the keyboard and the recording badge is brought up to
    // date when the toolbar is shown.
    void viewWillAppear();
    void callServiceStateDidChange();
    void leaveConferenceAction();
    void muteAudioAction();
    void disableVideoAction();

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CollaborationSession> m_collaborations;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    std::weak_ptr<VQX3CallSession> m_callSession;
    qint64 m_callId = 0;
    QPointer<QWidget> m_view;
    VQX3HoverButton* m_leaveButton = nullptr;
    VQX3ToggleButton* m_moreButton = nullptr;
    VQX3ToggleButton* m_mediaButton = nullptr;
    VQX3HoverButton* m_recordingButton = nullptr;
    VQX3ToggleButton* m_collaborationButton = nullptr;
    QWidget* m_collaborationSpacing = nullptr;
    std::shared_ptr<VQX3Collaboration> m_collaboration;
    QPointer<QWidget> m_collaborationMenu;
    std::shared_ptr<VQX3MenuFlowController> m_conferenceMenuFlowController;
    QPointer<VQX3MenuWindow> m_conferenceMenuWindow;
    VQX3ToggleButton* m_muteButton = nullptr;
    VQX3ToggleButton* m_cameraButton = nullptr;
    QLabel* m_audioBadge = nullptr;
    QLabel* m_videoBadge = nullptr;
    bool m_speakerMuted = false;
    VQX3ConferenceRosterToolbarViewControllerDelegate* m_rosterDelegate = nullptr;
    std::vector<ObserverToken> m_tokens;
    std::shared_ptr<PopoverEvents> m_popoverEvents;
    // The local participant the participant notifications are taken from (any sender
    // when the call had none when the toolbar was made).
    std::weak_ptr<KXActiveParticipant> m_observedLocalParticipant;
    bool m_observesAnyParticipant = true;
};
