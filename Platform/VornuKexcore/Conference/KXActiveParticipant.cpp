/*
 * Works out what the local user may do to this participant and forwards the permitted requests to
 * the conference. Each capability method combines the participant's flags with the local user's
 * moderator role; the matching operation computes that capability afresh and gives it to
 * request(), which either refuses or calls the conference. Nothing here changes the flags, so a
 * successful request does not show in them by itself. The conference is held weakly, and once it
 * is gone the requests are refused.
 */
#include "KXActiveParticipant.h"

#include "KXConference.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

using Denial = KXCapabilityDenialReason;

KXActiveParticipant::KXActiveParticipant(QString participantId, QString displayName, QString address, bool localUser,
                                         std::weak_ptr<KXConference> conference)
    : KXParticipant(std::move(participantId), std::move(displayName), std::move(address), localUser),
      m_conference(std::move(conference)) {}

// Asks about the local user's role, not this participant's, which is m_moderator. Without a
// conference the answer is false, so whatever needs a moderator is denied.
bool KXActiveParticipant::localIsModerator() const {
    auto conference = m_conference.lock();
    return conference && conference->isLocalUserModerator();
}

std::shared_ptr<KXCapability> KXActiveParticipant::muteParticipantAudioCapability() const {
    // Permission is tested before state, so somebody who is no moderator gets
    // InsufficientPermission even when the participant is already muted.
    if (!localIsModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    return KXCapability::when(!m_audioMutedByServer, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXActiveParticipant::unmuteParticipantAudioCapability() const {
    // State comes first here, because permission can come from two sides: an unmuted participant
    // gives InvalidState to everybody, moderators included.
    if (!m_audioMutedByServer) {
        return KXCapability::denied(Denial::InvalidState);
    }
    // The local user may unmute themself unless a lecture holds the floor.
    auto conference = m_conference.lock();
    // Example: the local user, muted and no moderator, may unmute while lecture mode is off; once
    // it is on, self is false and only the moderator role still allows it.
    const bool self = isLocalUser() && conference && !conference->isLectureModeActive();
    return KXCapability::when(self || localIsModerator(), Denial::InsufficientPermission);
}

// Follows the order of muting: the moderator role first, then whether the video is already
// blocked.
std::shared_ptr<KXCapability> KXActiveParticipant::blockParticipantVideoCapability() const {
    if (!localIsModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    return KXCapability::when(!m_videoBlockedByServer, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXActiveParticipant::unblockParticipantVideoCapability() const {
    if (!m_videoBlockedByServer) {
        return KXCapability::denied(Denial::InvalidState);
    }
    // Unlike unmuting, lecture mode plays no part: the local user may lift the block on their own
    // video at any time.
    return KXCapability::when(isLocalUser() || localIsModerator(), Denial::InsufficientPermission);
}

std::shared_ptr<KXCapability> KXActiveParticipant::assignAsModeratorCapability() const {
    if (!localIsModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    // Looks at this participant's flag only, so a meeting may have several moderators as far as
    // this check goes.
    return KXCapability::when(!m_moderator, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXActiveParticipant::assignAsPresenterCapability() const {
    if (!localIsModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    // The presenter flag is independent of the other roles; being moderator or lecturer does not
    // stop the assignment.
    return KXCapability::when(!m_presenter, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXActiveParticipant::unassignAsPresenterCapability() const {
    if (!localIsModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    // The state test is the reverse of assigning: there must be a presenter role to take away.
    return KXCapability::when(m_presenter, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXActiveParticipant::assignAsLecturerCapability() const {
    if (!localIsModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    // Another participant who is already lecturer is not considered here.
    return KXCapability::when(!m_lecturer, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXActiveParticipant::unassignAsLecturerCapability() const {
    if (!localIsModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    return KXCapability::when(m_lecturer, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXActiveParticipant::lowerParticipantHandCapability() const {
    // A hand that is down gives InvalidState to everybody; a raised one may be lowered by its
    // owner or by a moderator.
    if (!m_handRaised) {
        return KXCapability::denied(Denial::InvalidState);
    }
    return KXCapability::when(isLocalUser() || localIsModerator(), Denial::InsufficientPermission);
}

std::shared_ptr<KXCapability> KXActiveParticipant::cameraRemoteControlCapability() const {
    // Tested before the role, so a moderator too learns NotSupported when the camera cannot be
    // controlled.
    if (!m_cameraControllable) {
        return KXCapability::denied(Denial::NotSupported);
    }
    return KXCapability::when(localIsModerator(), Denial::InsufficientPermission);
}

// The common gate of the moderation operations. A refusal reaches the handler later on the main
// thread, never inside the call, and always as KXErrorCapabilityDenied: the capability's own
// denial reason is not passed on. Once the request is forwarded, answering the handler is up to
// the conference.
void KXActiveParticipant::request(Request request, const std::shared_ptr<KXCapability>& capability,
                                  KXCompletionHandler handler) {
    auto conference = m_conference.lock();
    if (!conference || !KXCapability::isAllowed(capability)) {
        if (handler) {
            dispatchMain([handler] { handler(KXMakeError(KXErrorCapabilityDenied)); });
        }
        return;
    }
    conference->participantRequest(participantId(), request, std::move(handler));
}

// The capability is worked out at the moment of the call, so one that a caller fetched earlier has
// no influence, even if it allowed the operation.
void KXActiveParticipant::muteWithCompletionHandler(KXCompletionHandler h) {
    request(Request::Mute, muteParticipantAudioCapability(), std::move(h));
}
void KXActiveParticipant::unmuteWithCompletionHandler(KXCompletionHandler h) {
    request(Request::Unmute, unmuteParticipantAudioCapability(), std::move(h));
}
void KXActiveParticipant::blockVideoWithCompletionHandler(KXCompletionHandler h) {
    request(Request::BlockVideo, blockParticipantVideoCapability(), std::move(h));
}
void KXActiveParticipant::unblockVideoWithCompletionHandler(KXCompletionHandler h) {
    request(Request::UnblockVideo, unblockParticipantVideoCapability(), std::move(h));
}
void KXActiveParticipant::assignAsModeratorWithCompletionHandler(KXCompletionHandler h) {
    request(Request::AssignModerator, assignAsModeratorCapability(), std::move(h));
}
void KXActiveParticipant::assignAsPresenterWithCompletionHandler(KXCompletionHandler h) {
    request(Request::AssignPresenter, assignAsPresenterCapability(), std::move(h));
}
void KXActiveParticipant::unassignAsPresenterWithCompletionHandler(KXCompletionHandler h) {
    request(Request::UnassignPresenter, unassignAsPresenterCapability(), std::move(h));
}
void KXActiveParticipant::assignAsLecturerWithCompletionHandler(KXCompletionHandler h) {
    request(Request::AssignLecturer, assignAsLecturerCapability(), std::move(h));
}
void KXActiveParticipant::unassignAsLecturerWithCompletionHandler(KXCompletionHandler h) {
    request(Request::UnassignLecturer, unassignAsLecturerCapability(), std::move(h));
}

// Raising is open only to the local user for their own hand, and only while it is down. For a
// remote participant lowerHand(true) is refused even for a moderator, whereas lowerHand(false) is
// allowed to one if the hand is up.
void KXActiveParticipant::lowerHand(bool raised, KXCompletionHandler h) {
    if (raised) {
        request(Request::RaiseHand,
                KXCapability::when(isLocalUser() && !m_handRaised, KXCapabilityDenialReason::InvalidState),
                std::move(h));
    } else {
        request(Request::LowerHand, lowerParticipantHandCapability(), std::move(h));
    }
}

void KXActiveParticipant::pinVideoWithDestinationPoint(const QPointF& destinationPoint, KXCompletionHandler h) {
    const bool valid = destinationPoint.x() >= 0 && destinationPoint.x() <= 1 && destinationPoint.y() >= 0 &&
                       destinationPoint.y() <= 1;
    if (h) {
        dispatchMain([h, valid] { h(valid ? std::nullopt : std::optional(KXMakeError(KXErrorInvalidParameter))); });
    }
}

// Has the same gate as request() but goes its own way, since the conference also needs the
// direction, which Request has no room for. The direction is passed on as given.
void KXActiveParticipant::initiateCameraControl(int direction, KXCompletionHandler h) {
    auto conference = m_conference.lock();
    if (!conference || !KXCapability::isAllowed(cameraRemoteControlCapability())) {
        if (h) {
            dispatchMain([h] { h(KXMakeError(KXErrorCapabilityDenied)); });
        }
        return;
    }
    conference->cameraControl(participantId(), direction, std::move(h));
}
