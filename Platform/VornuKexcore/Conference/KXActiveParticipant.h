/*
 * Holds the state of one meeting participant and offers the operations on them, each paired with a
 * capability that tells whether it is allowed now. The getters return plain stored values. The
 * class has no setters for them and does not change them itself; KXConference, as a friend, is the
 * one other class that can. A user interface can read a capability to enable a control and then
 * call the operation, which checks again.
 */
#pragma once

#include "KXParticipant.h"

#include "Platform/VornuKexcore/KXTypes.h"

#include <QDateTime>
#include <QPointF>

// Declarations are enough for the smart pointers below; code that looks inside a capability or a
// delegate must include its header.
class KXActiveParticipantDelegate;
class KXCapability;
class KXConference;

// Somebody in the meeting: roles, media status and the moderation operations on them.
class KXActiveParticipant : public KXParticipant {
public:
    // The moderation requests, as the conference carries them to the bridge.
    enum class Request {
        Mute,
        Unmute,
        BlockVideo,
        UnblockVideo,
        // The moderator role can be assigned but has no matching value for taking it away.
        AssignModerator,
        AssignPresenter,
        UnassignPresenter,
        AssignLecturer,
        UnassignLecturer,
        // Sent by lowerHand(true); there is no separate method for raising.
        RaiseHand,
        LowerHand,
    };

    // The conference may be destroyed before the participant: the getters keep working and the
    // operations are refused.
    KXActiveParticipant(QString participantId, QString displayName, QString address, bool localUser,
                        std::weak_ptr<KXConference> conference);

    KXActiveParticipantConnectionStatus connectionStatus() const { return m_connectionStatus; }
    KXParticipantMediaStatus audioStatus() const { return m_audioStatus; }
    KXParticipantMediaStatus videoStatus() const { return m_videoStatus; }
    // The server's mute is kept apart from audioStatus(), and the mute and unmute capabilities
    // depend on this flag alone.
    bool isAudioMutedByServer() const { return m_audioMutedByServer; }
    bool isVideoBlockedByServer() const { return m_videoBlockedByServer; }
    bool isActiveAudio() const { return m_activeAudio; }
    bool isModerator() const { return m_moderator; }
    bool isPresenter() const { return m_presenter; }
    bool isLecturer() const { return m_lecturer; }
    bool isHandRaised() const { return m_handRaised; }
    bool isApplicationSharingActive() const { return m_applicationSharing; }
    bool isCameraRemoteControllable() const { return m_cameraControllable; }
    QDateTime enterDate() const { return m_enterDate; }
    // The call's video channel that shows this participant; -1 for none.
    qint32 videoChannelId() const { return m_videoChannelId; }

    // Null when no delegate was set or when it has been destroyed.
    std::shared_ptr<KXActiveParticipantDelegate> delegate() const { return m_delegate.lock(); }
    // Does not keep the delegate alive; whoever sets it must hold it for as long as it should be
    // called.
    void setDelegate(std::weak_ptr<KXActiveParticipantDelegate> delegate) { m_delegate = std::move(delegate); }

    // Each call answers for the present state. The result should be fetched again after a role,
    // mute or hand change instead of being kept.
    std::shared_ptr<KXCapability> muteParticipantAudioCapability() const;
    std::shared_ptr<KXCapability> unmuteParticipantAudioCapability() const;
    std::shared_ptr<KXCapability> blockParticipantVideoCapability() const;
    std::shared_ptr<KXCapability> unblockParticipantVideoCapability() const;
    std::shared_ptr<KXCapability> assignAsModeratorCapability() const;
    std::shared_ptr<KXCapability> assignAsPresenterCapability() const;
    std::shared_ptr<KXCapability> unassignAsPresenterCapability() const;
    std::shared_ptr<KXCapability> assignAsLecturerCapability() const;
    std::shared_ptr<KXCapability> unassignAsLecturerCapability() const;
    // Covers lowering only; the condition for raising is built inside lowerHand.
    std::shared_ptr<KXCapability> lowerParticipantHandCapability() const;
    std::shared_ptr<KXCapability> cameraRemoteControlCapability() const;

    // The handler may be empty. A refusal arrives later on the main thread as
    // KXErrorCapabilityDenied.
    void muteWithCompletionHandler(KXCompletionHandler completionHandler);
    void unmuteWithCompletionHandler(KXCompletionHandler completionHandler);
    void blockVideoWithCompletionHandler(KXCompletionHandler completionHandler);
    void unblockVideoWithCompletionHandler(KXCompletionHandler completionHandler);
    void assignAsModeratorWithCompletionHandler(KXCompletionHandler completionHandler);
    void assignAsPresenterWithCompletionHandler(KXCompletionHandler completionHandler);
    void unassignAsPresenterWithCompletionHandler(KXCompletionHandler completionHandler);
    void assignAsLecturerWithCompletionHandler(KXCompletionHandler completionHandler);
    void unassignAsLecturerWithCompletionHandler(KXCompletionHandler completionHandler);
    // Raises (true) or lowers (false) this participant's hand.
    void lowerHand(bool raised, KXCompletionHandler completionHandler);
    // Points normalised 0-1 from the top left.
    void pinVideoWithDestinationPoint(const QPointF& destinationPoint, KXCompletionHandler completionHandler);
    // 0 up, 1 down, 2 left, 3 right, 4 zoom in, 5 zoom out.
    void initiateCameraControl(int direction, KXCompletionHandler completionHandler);

private:
    friend class KXConference;
    void request(Request request, const std::shared_ptr<KXCapability>& capability, KXCompletionHandler handler);
    bool localIsModerator() const;

    std::weak_ptr<KXConference> m_conference;
    std::weak_ptr<KXActiveParticipantDelegate> m_delegate;
    // A new participant counts as connected, sending and receiving, with no role and the hand
    // down, until the conference sets something else.
    KXActiveParticipantConnectionStatus m_connectionStatus = KXActiveParticipantConnectionStatus::Connected;
    KXParticipantMediaStatus m_audioStatus = KXParticipantMediaStatus::ParticipantMediaSendReceive;
    KXParticipantMediaStatus m_videoStatus = KXParticipantMediaStatus::ParticipantMediaSendReceive;
    bool m_audioMutedByServer = false;
    bool m_videoBlockedByServer = false;
    bool m_activeAudio = false;
    // The three roles are separate flags and may be true together.
    bool m_moderator = false;
    bool m_presenter = false;
    bool m_lecturer = false;
    bool m_handRaised = false;
    bool m_applicationSharing = false;
    // False at first, so camera control is denied as NotSupported until this is set.
    bool m_cameraControllable = false;
    // A null date until it is set, so isValid() should be checked before showing it.
    QDateTime m_enterDate;
    qint32 m_videoChannelId = -1;
};
