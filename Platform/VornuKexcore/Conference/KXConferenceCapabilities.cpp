// What the conference allows the local user: the moderator's controls, recording, video,
// dial-out and the hand, each with its reason for a refusal.

#include "KXConference.h"

#include "KXDataSet.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"

using Denial = KXCapabilityDenialReason;

// --- Capabilities ----------------------------------------------------------------------

bool KXConference::isMixedLocally() const {
    // The lock keeps the call alive through the test. With no call or no backend the answer is
    // false, so the callers go on with the rules for a bridge. The order of the && chain guards
    // each dereference.
    auto call = m_call.lock();
    return call && call->m_backend && call->m_backend->mixesConferencesLocally();
}

// Asks for local mixing before activity, so such a call gets NotSupported even while no meeting
// runs. Otherwise a missing bridge and a false condition both give InvalidState. No role is
// checked here.
std::shared_ptr<KXCapability> KXConference::bridgeFeature(bool condition) const {
    if (isMixedLocally()) {
        return KXCapability::denied(Denial::NotSupported);
    }
    return KXCapability::when(isActive() && condition, Denial::InvalidState);
}

// The order of the tests decides which reason the user sees: no bridge, then local mixing, then
// role, then the condition. A guest who asks to stop a recording that does not run gets
// InsufficientPermission, because the role is tested before the condition.
std::shared_ptr<KXCapability> KXConference::moderatorOnly(bool condition) const {
    if (!m_bridge) {
        return KXCapability::denied(Denial::InvalidState);
    }
    // A conference the user's own agent mixes has no bridge to moderate, record or hold a lobby.
    if (isMixedLocally()) {
        return KXCapability::denied(Denial::NotSupported);
    }
    if (!isLocalUserModerator()) {
        return KXCapability::denied(Denial::InsufficientPermission);
    }
    return KXCapability::when(condition, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXConference::removeParticipantCapability() const { return moderatorOnly(); }
// With one entry in the active set this is refused as InvalidState; from two entries on the
// moderator may remove the last.
std::shared_ptr<KXCapability> KXConference::removeLastParticipantCapability() const {
    return moderatorOnly(m_active->count() > 1);
}
std::shared_ptr<KXCapability> KXConference::endConferenceCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::moderationCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::videoPinCapability() const { return bridgeFeature(); }
// A missing bridge and a bridge with chat turned off give the same reason. The pointer is tested
// first because the second half dereferences it.
std::shared_ptr<KXCapability> KXConference::inConferenceChatCapability() const {
    return KXCapability::when(m_bridge && m_bridge->isChatEnabled(), Denial::NotSupported);
}
std::shared_ptr<KXCapability> KXConference::drovikCapability() const { return bridgeFeature(); }
std::shared_ptr<KXCapability> KXConference::acceptDenyPendingParticipantCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::muteAllParticipantsCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::unmuteAllParticipantsCapability() const { return moderatorOnly(); }
// The name can be chosen only before recording begins, so the condition is the same as for
// starting.
std::shared_ptr<KXCapability> KXConference::assignRecordingNameCapability() const {
    return moderatorOnly(!isRecordingActive());
}
std::shared_ptr<KXCapability> KXConference::startRecordingCapability() const {
    return moderatorOnly(!isRecordingActive());
}
std::shared_ptr<KXCapability> KXConference::stopRecordingCapability() const {
    return moderatorOnly(isRecordingActive());
}
// Both halves matter: without the second, a recording that is already paused could be paused
// again.
std::shared_ptr<KXCapability> KXConference::pauseRecordingCapability() const {
    return moderatorOnly(isRecordingActive() && !isRecordingPaused());
}
std::shared_ptr<KXCapability> KXConference::resumeRecordingCapability() const {
    return moderatorOnly(isRecordingPaused());
}
std::shared_ptr<KXCapability> KXConference::updateLectureModeCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::updateEntryExitToneStatusCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::updateContinuationStatusCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::updateLockCapability() const { return moderatorOnly(); }

// Depends on the call being in conversation, not on a bridge, because a two-party call may dial
// out too. Without a bridge there is no moderator to ask for, so a talking call passes; with one,
// the role is required.
std::shared_ptr<KXCapability> KXConference::addParticipantViaDialoutCapability() const {
    auto call = m_call.lock();
    if (!call || !call->isTalking()) {
        return KXCapability::denied(Denial::InvalidState);
    }
    // A true answer also proves that the call has a backend, which is why the next statement uses
    // it without a check.
    if (isMixedLocally()) {
        // The agent's own conference calls people in; a two-party call grows by a merge.
        return KXCapability::when(call->m_backend->hostsLocalMix(dialogId()), Denial::NotSupported);
    }
    return KXCapability::when(!m_bridge || isLocalUserModerator(), Denial::InsufficientPermission);
}

// A terminal reached by address follows the same rule as a person called by number.
std::shared_ptr<KXCapability> KXConference::addTerminalIPAddressViaDialoutCapability() const {
    return addParticipantViaDialoutCapability();
}

std::shared_ptr<KXCapability> KXConference::unmuteSelfAudioCapability() const {
    auto local = localParticipant();
    // No local participant, or one the server has not muted, means there is nothing to lift:
    // InvalidState. A server mute during lecture mode is a matter of rights instead, hence the
    // other reason below.
    if (!local || !local->isAudioMutedByServer()) {
        return KXCapability::denied(Denial::InvalidState);
    }
    return KXCapability::when(!isLectureModeActive(), Denial::InsufficientPermission);
}

// Open to each participant of a running meeting, moderator or not.
std::shared_ptr<KXCapability> KXConference::retrieveParticipantListCapability() const {
    return KXCapability::when(isActive(), Denial::InvalidState);
}
std::shared_ptr<KXCapability> KXConference::updateVideoLayoutCapability() const { return bridgeFeature(); }
std::shared_ptr<KXCapability> KXConference::updateVideoSelfSeeCapability() const { return bridgeFeature(); }
std::shared_ptr<KXCapability> KXConference::updateVideoAllowedCapability() const { return moderatorOnly(); }
std::shared_ptr<KXCapability> KXConference::retrieveDialInInformationCapability() const {
    // The reason is picked by a second look at isActive(): an active ad hoc meeting gives
    // NotSupported, no meeting gives InvalidState.
    return KXCapability::when(isActive() && !isAdHoc(), isActive() ? Denial::NotSupported : Denial::InvalidState);
}
std::shared_ptr<KXCapability> KXConference::updateDisplayVideoParticipantNameCapability() const {
    return bridgeFeature();
}
std::shared_ptr<KXCapability> KXConference::extendMeetingCapability() const { return moderatorOnly(); }
// Local mixing is tested first, so it gives NotSupported with or without a meeting. After that,
// having no meeting and already being moderator share InvalidState.
std::shared_ptr<KXCapability> KXConference::requestToBecomeModeratorCapability() const {
    if (isMixedLocally()) {
        return KXCapability::denied(Denial::NotSupported);
    }
    return KXCapability::when(isActive() && !isLocalUserModerator(), Denial::InvalidState);
}
std::shared_ptr<KXCapability> KXConference::signInCapability() const {
    // Once per conference: a participant that signed in is signed in.
    return KXCapability::when(m_bridge && m_bridge->offersPortalSignIn() && !m_signedInToPortal, Denial::NotSupported);
}
// A missing local participant makes the condition false, here and in lowerHandCapability, so both
// refuse.
std::shared_ptr<KXCapability> KXConference::raiseHandCapability() const {
    auto local = localParticipant();
    return bridgeFeature(local && !local->isHandRaised());
}
std::shared_ptr<KXCapability> KXConference::lowerHandCapability() const {
    auto local = localParticipant();
    return bridgeFeature(local && local->isHandRaised());
}

std::shared_ptr<KXCapability>
KXConference::getAddParticipantFromCallCapability(const std::shared_ptr<KXCall>& call) const {
    auto own = m_call.lock();
    // Null is not a refusal but "no answer", so callers must test the pointer before reading the
    // capability.
    if (!call || !own) {
        return nullptr;
    }
    // Passing the conference's own call asks whether that call can itself become a conference: it
    // must be established and have no bridge yet.
    if (call == own) {
        return KXCapability::when(own->state() == KXCallState::Established && !m_bridge, Denial::InvalidState);
    }
    // Only a plain call can be merged in; one that is already a conference is refused whatever its
    // state.
    if (call->isConference()) {
        return KXCapability::denied(Denial::NotSupported);
    }
    // Both calls must be in conversation. The role counts only when a bridge exists and the agent
    // does not mix: a guest on a bridge is refused, the same guest without a bridge is not. Each
    // failure here reports InvalidState, the missing role included.
    return KXCapability::when(own->isTalking() && call->isTalking() &&
                                  (!m_bridge || isMixedLocally() || isLocalUserModerator()),
                              Denial::InvalidState);
}
