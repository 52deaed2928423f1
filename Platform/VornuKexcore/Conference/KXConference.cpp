/*
 * Mirrors a meeting's bridge on the client and tells a delegate what changes in it. attach replays
 * the people already there as events, and bridgeDidChange queues later events for the main thread;
 * both end in apply, which updates the data sets and then queues the delegate's callback through
 * notify. m_participantsById finds a participant by id, while m_active holds the same objects in
 * order of joining. That order decides which video channel shows whom. Subject, lock, recording
 * and similar state is not stored but read from the bridge on demand, with defaults while none is
 * attached.
 */
#include "KXConference.h"

#include "KXConferenceDrovik.h"

#include "Platform/VornuKexcore/Conference/KXChat.h"

#include "KXConferenceDelegate.h"
#include "KXDataSet.h"
#include "KXDroppedParticipant.h"
#include "KXPendingParticipant.h"
#include "KXPendingParticipantAdmissionCancellationReason.h"
#include "KXPendingParticipantDelegate.h"
#include "KXActiveParticipantDelegate.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallEndpoint.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Internal/KXConferenceBridgeListener.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

using ChangeType = KXConferenceParticipantsChangeType;
using EventType = SimulatedConferenceEvent::Type;

namespace {

// How many recent talkers the conference remembers.
constexpr int RecentTalkerCount = 5;

// The delegate's change callbacks take lists, so a single participant is wrapped in a list of one.
QList<std::shared_ptr<KXParticipant>> one(const std::shared_ptr<KXParticipant>& participant) { return {participant}; }

// Looks at the server's mute alone: a participant the server has not muted counts as sending and
// receiving, talking or not.
KXParticipantMediaStatus audioStatusOf(const SimulatedConferenceParticipant& source) {
    return source.audioMutedByServer ? KXParticipantMediaStatus::ParticipantMediaBlockedByServer
                                     : KXParticipantMediaStatus::ParticipantMediaSendReceive;
}

KXParticipantMediaStatus videoStatusOf(const SimulatedConferenceParticipant& source) {
    // The server's block is tested first, so a participant who is blocked but still has sendsVideo
    // set counts as blocked, not as sending.
    if (source.videoBlockedByServer) {
        return KXParticipantMediaStatus::ParticipantMediaBlockedByServer;
    }
    return source.sendsVideo ? KXParticipantMediaStatus::ParticipantMediaSendReceive
                             : KXParticipantMediaStatus::ParticipantMediaReceiveOnly;
}

} // namespace

// The five data sets are created here, so the methods use them without a null check. The call is
// held weakly and must be locked, and tested, at each use.
KXConference::KXConference(Token, std::weak_ptr<KXCall> call, std::shared_ptr<SimulatedCallServer> server)
    : m_call(std::move(call)), m_server(std::move(server)), m_active(std::make_shared<KXDataSet>()),
      m_talkers(std::make_shared<KXDataSet>()), m_recentTalkers(std::make_shared<KXDataSet>()),
      m_pending(std::make_shared<KXDataSet>()), m_dropped(std::make_shared<KXDataSet>()) {}

KXConference::~KXConference() {
    // Takes the listener off the bridge by its raw pointer, the same key detach uses, so the
    // bridge no longer reports to a conference that is gone.
    if (m_bridge && m_listener) {
        m_bridge->removeListener(m_listener.get());
    }
}

std::shared_ptr<KXConference> KXConference::make(const std::shared_ptr<KXCall>& call,
                                                 std::shared_ptr<SimulatedCallServer> server) {
    // The object has to be owned by a shared_ptr: attach, notify and the participants rely on
    // weak_from_this, and updateParticipant on shared_from_this, which throws without such an
    // owner.
    return std::make_shared<KXConference>(Token{}, call, std::move(server));
}

qint64 KXConference::dialogId() const {
    auto call = m_call.lock();
    // 0 stands for a call that no longer exists.
    return call ? call->m_dialogId : 0;
}

// --- Attaching to the bridge --------------------------------------------------------------

void KXConference::attach(const std::shared_ptr<SimulatedConferenceBridge>& bridge) {
    // Attaching the same bridge again does nothing; otherwise the snapshot would be replayed and
    // conferenceDidStart told a second time.
    if (!bridge || bridge == m_bridge) {
        return;
    }
    // Must come before m_bridge is overwritten, because detach takes the listener off the bridge
    // that m_bridge still names.
    detach();
    m_bridge = bridge;
    m_entryBridge.reset();
    m_waitingToStart = false;
    // The local address has to be known before the snapshot is applied: participantFor compares
    // against it once, when it creates a participant, and the local flag is not worked out again.
    // If the call or its service is gone, the former address stays.
    if (auto call = m_call.lock()) {
        if (auto service = call->m_service.lock()) {
            m_localAddress = SimulatedCallServer::normalizedAddress(service->localAddress());
        }
    }
    m_listener = std::make_shared<KXConferenceBridgeListener>(weak_from_this());
    // Listening starts before the snapshot is read, so no change can fall between the two. Someone
    // who is both in the snapshot and in a join event is added once, since apply ignores ids it
    // already has.
    bridge->addListener(m_listener);
    m_meetingEndTime = bridge->meetingEndTime();
    // Who is there already, then every later change, in the bridge's order.
    const auto snapshot = bridge->participants();
    const auto pending = bridge->pendingParticipants();
    std::weak_ptr<KXConference> weak = weak_from_this();
    // The snapshot is copied into the block, and the conference is held weakly so that a waiting
    // block does not keep it alive. If detach ran in the meantime there is no bridge, and nothing
    // is applied.
    dispatchMain([weak, snapshot, pending] {
        auto self = weak.lock();
        if (!self || !self->m_bridge) {
            return;
        }
        // The people already present go through apply like any later join, so the sets, the video
        // channels and the notices are handled in one place.
        for (const auto& source : snapshot) {
            SimulatedConferenceEvent joined;
            joined.type = EventType::ParticipantJoined;
            joined.participant = source;
            self->apply(joined);
        }
        for (const auto& source : pending) {
            SimulatedConferenceEvent waiting;
            waiting.type = EventType::PendingAdded;
            waiting.participant = source;
            self->apply(waiting);
        }
        // Set once the snapshot is in place. The start notice is queued after the notices of the
        // replay, so participants() is already filled when the delegate hears of the start.
        self->m_started = true;
        self->notify([](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidStart(c);
            d.conferenceCapabilitiesDidChange(c);
        });
    });
}

// Does nothing without a bridge, so it can be called repeatedly. The participants, talkers and
// dropped lists are left as they are.
void KXConference::detach() {
    if (!m_bridge) {
        return;
    }
    if (m_listener) {
        m_bridge->removeListener(m_listener.get());
    }
    m_listener.reset();
    // An empty m_bridge is also the sign by which blocks already queued by attach and
    // bridgeDidChange know to drop their work.
    m_bridge.reset();
}

void KXConference::bridgeDidChange(const SimulatedConferenceEvent& event) {
    std::weak_ptr<KXConference> weak = weak_from_this();
    // The event is captured by value because the reference is valid only during this call, while
    // the block runs later. The bridge is tested when the block runs, not when it is queued.
    dispatchMain([weak, event] {
        if (auto self = weak.lock(); self && self->m_bridge) {
            self->apply(event);
        }
    });
}

// Each callback goes to the main queue instead of being run inside apply, so the delegate is not
// called in the middle of a state change. What a callback captures is fixed when it is queued;
// what it reads from the conference is the state at the time it runs.
void KXConference::notify(std::function<void(KXConferenceDelegate&, const std::shared_ptr<KXConference>&)> callback) {
    std::weak_ptr<KXConference> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        // The delegate is looked up when the block runs, so one set after the change still hears
        // of it, and one that has gone is skipped.
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

// Code 0 means success and reaches the handler as no error; other codes are turned into an error
// by KXMakeError. The handler is queued and not called from here, and an empty one is ignored.
void KXConference::complete(KXCompletionHandler handler, int code) {
    if (!handler) {
        return;
    }
    dispatchMain(
        [handler = std::move(handler), code] { handler(code == 0 ? std::nullopt : std::optional(KXMakeError(code))); });
}

std::shared_ptr<KXActiveParticipant> KXConference::participantFor(const SimulatedConferenceParticipant& source) {
    // A known id returns the existing object unchanged: the values in source are not copied to it.
    // Later changes go through updateParticipant, so holders of the pointer keep seeing the same
    // participant.
    auto existing = m_participantsById.value(source.participantId);
    if (existing) {
        return existing;
    }
    // Both addresses are compared in normalized form. An unknown, empty local address matches
    // nobody, since otherwise a participant without an address would be taken for the local user.
    const bool local =
        !m_localAddress.isEmpty() && SimulatedCallServer::normalizedAddress(source.address) == m_localAddress;
    auto participant = std::make_shared<KXActiveParticipant>(source.participantId, source.displayName, source.address,
                                                             local, weak_from_this());
    participant->m_moderator = source.moderator;
    participant->m_lecturer = source.lecturer;
    participant->m_presenter = source.presenter;
    participant->m_audioMutedByServer = source.audioMutedByServer;
    participant->m_videoBlockedByServer = source.videoBlockedByServer;
    participant->m_handRaised = source.handRaised;
    participant->m_activeAudio = source.talking;
    participant->m_audioStatus = audioStatusOf(source);
    participant->m_videoStatus = videoStatusOf(source);
    participant->m_enterDate = source.enterDate;
    participant->m_connectionStatus = source.connecting ? KXActiveParticipantConnectionStatus::Connecting
                                                        : KXActiveParticipantConnectionStatus::Connected;
    participant->m_applicationSharing = source.applicationSharing;
    participant->m_cameraControllable = source.cameraControllable;
    // Stored so that later events with this id reach the same object; the entry is taken out again
    // when the participant leaves.
    m_participantsById.insert(source.participantId, participant);
    return participant;
}

// Works in three steps: remember the old values, write all the new ones, then compare and report.
// Writing first means that a delegate called for one change already sees the others. The
// participant's own delegate is called directly, the conference's through notify. Whether the
// participant is talking is not touched here; applyTalkers sets it.
void KXConference::updateParticipant(const std::shared_ptr<KXActiveParticipant>& p,
                                     const SimulatedConferenceParticipant& source) {
    auto delegate = p->delegate();
    auto self = shared_from_this();
    auto conferenceDelegate = this->delegate();
    // These copies must be taken before the assignments below, as they are the only record of the
    // earlier state.
    const bool wasModerator = p->m_moderator;
    const bool wasLecturer = p->m_lecturer;
    const bool wasPresenter = p->m_presenter;
    const bool wasRaised = p->m_handRaised;
    const auto oldAudio = p->m_audioStatus;
    const auto oldVideo = p->m_videoStatus;
    const auto oldConnection = p->m_connectionStatus;
    const bool wasSharing = p->m_applicationSharing;
    const bool wasControllable = p->m_cameraControllable;
    p->m_connectionStatus = source.connecting ? KXActiveParticipantConnectionStatus::Connecting
                                              : KXActiveParticipantConnectionStatus::Connected;
    p->m_applicationSharing = source.applicationSharing;
    p->m_cameraControllable = source.cameraControllable;
    p->m_moderator = source.moderator;
    p->m_lecturer = source.lecturer;
    p->m_presenter = source.presenter;
    p->m_audioMutedByServer = source.audioMutedByServer;
    p->m_videoBlockedByServer = source.videoBlockedByServer;
    p->m_handRaised = source.handRaised;
    p->m_audioStatus = audioStatusOf(source);
    p->m_videoStatus = videoStatusOf(source);
    if (delegate) {
        if (oldConnection != p->m_connectionStatus) {
            delegate->activeParticipantDidChangeConnectionStatus(p);
        }
        if (wasSharing != p->m_applicationSharing) {
            delegate->activeParticipantDidChangeApplicationSharingStatus(p);
        }
        if (wasControllable != p->m_cameraControllable) {
            delegate->activeParticipantDidChangeCameraRemoteControlSupport(p);
        }
        if (wasModerator != p->m_moderator) {
            p->m_moderator ? delegate->activeParticipantDidAssignAsModerator(p)
                           : delegate->activeParticipantDidUnassignAsModerator(p);
        }
        if (wasLecturer != p->m_lecturer) {
            p->m_lecturer ? delegate->activeParticipantDidAssignAsLecturer(p)
                          : delegate->activeParticipantDidUnassignAsLecturer(p);
        }
        if (wasPresenter != p->m_presenter) {
            p->m_presenter ? delegate->activeParticipantDidAssignAsPresenter(p)
                           : delegate->activeParticipantDidUnassignAsPresenter(p);
        }
        // Compares the derived status, not the raw flags, so a change is told only if
        // audioStatusOf gives another result.
        if (oldAudio != p->m_audioStatus) {
            delegate->activeParticipantDidChangeAudioStatus(p, quint64(p->m_audioStatus));
        }
        if (oldVideo != p->m_videoStatus) {
            delegate->activeParticipantDidChangeVideoStatus(p, quint64(p->m_videoStatus));
        }
        if (wasRaised != p->m_handRaised) {
            p->m_handRaised ? delegate->activeParticipantDidRaiseHand(p) : delegate->activeParticipantDidLowerHand(p);
        }
    }
    const bool roleChanged =
        wasModerator != p->m_moderator || wasLecturer != p->m_lecturer || wasPresenter != p->m_presenter;
    if (roleChanged) {
        // The role is read when the block runs, and one role is told, in the order moderator,
        // lecturer, presenter. A lecturer who is also made presenter is therefore told as
        // lecturer; losing the last role is told as ordinary participant.
        notify([p](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            if (p->isModerator()) {
                d.conferenceParticipantDidBecomeModerator(c, p);
            } else if (p->isLecturer()) {
                d.conferenceParticipantDidBecomeLecturer(c, p);
            } else if (p->isPresenter()) {
                d.conferenceParticipantDidBecomePresenter(c, p);
            } else {
                d.conferenceParticipantDidBecomeOrdinaryParticipant(c, p);
            }
            // What the local user may do depends on the role, so the capabilities are announced
            // along with it.
            if (p->isLocalUser()) {
                d.conferenceCapabilitiesDidChange(c);
            }
        });
    }
    // The channel that shows a participant receives video while the participant sends it.
    if (oldVideo != p->m_videoStatus && p->m_videoChannelId >= 0) {
        std::shared_ptr<KXVideoChannel> channel;
        if (auto call = m_call.lock()) {
            // A participant stores only a channel id, so the channel object is looked up among the
            // call's current channels. If the call is gone or the channel has closed, no notice is
            // sent.
            for (const auto& candidate : call->videoChannels()) {
                if (candidate->channelId() == p->m_videoChannelId) {
                    channel = candidate;
                }
            }
        }
        if (channel) {
            // A change from ReceiveOnly to SendReceive gives true here; one from SendReceive to a
            // block by the server gives false.
            const bool receives = p->m_videoStatus == KXParticipantMediaStatus::ParticipantMediaSendReceive ||
                                  p->m_videoStatus == KXParticipantMediaStatus::ParticipantMediaSendOnly;
            notify([channel, receives](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
                d.conferenceVideoChannelReceiveStatusDidChange(c, channel, receives);
            });
        }
    }
    if (wasRaised != p->m_handRaised) {
        // Captured by value, so a hand raised and quickly lowered is told as two separate steps
        // even if both callbacks run after the second change.
        const bool raised = p->m_handRaised;
        notify([raised](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            raised ? d.conferenceHandRaised(c) : d.conferenceHandLowered(c);
        });
    }
}

// Expects to run on the main thread, where attach and bridgeDidChange call it. Each case first
// brings the conference's own state up to date and then queues the notice. Joins of known ids, and
// updates or removals of unknown ones, are ignored without a notice.
void KXConference::apply(const SimulatedConferenceEvent& event) {
    switch (event.type) {
    case EventType::ParticipantJoined: {
        if (m_active->indexOf(event.participant.participantId) >= 0) {
            return;
        }
        auto participant = participantFor(event.participant);
        m_active->appendValue(participant);
        notify([participant](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceParticipantsDidChange(c, ChangeType::Added, one(participant));
            if (participant->isLocalUser()) {
                d.conferenceCapabilitiesDidChange(c);
            }
        });
        // A join can give a free channel to the new participant. This must follow appendValue,
        // because assignVideoChannels walks m_active.
        if (auto call = m_call.lock()) {
            assignVideoChannels(call->videoChannels());
        }
        return;
    }
    case EventType::ParticipantLeft: {
        const int index = m_active->indexOf(event.participant.participantId);
        if (index < 0) {
            return;
        }
        // A join fills m_active and m_participantsById together, so an id found in the first also
        // has an object in the second. The local pointer keeps that object alive for the notice
        // after both have let go of it.
        auto participant = m_participantsById.take(event.participant.participantId);
        m_active->removeValuesAtIndexes({index});
        auto dropped = std::make_shared<KXDroppedParticipant>(participant->participantId(), participant->displayName(),
                                                              participant->address(), participant->isLocalUser());
        m_dropped->appendValue(dropped);
        notify([participant, dropped](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceParticipantsDidChange(c, ChangeType::Removed, one(participant));
            d.conferenceDroppedParticipantsDidChange(c, ChangeType::Added, one(dropped));
        });
        // Those who come after the leaver move up to earlier channels, so the channels are handed
        // out again, now without the leaver.
        if (auto call = m_call.lock()) {
            assignVideoChannels(call->videoChannels());
        }
        return;
    }
    case EventType::ParticipantUpdated: {
        auto participant = m_participantsById.value(event.participant.participantId);
        const int index = m_active->indexOf(event.participant.participantId);
        if (!participant || index < 0) {
            return;
        }
        updateParticipant(participant, event.participant);
        // The set already holds this object, which was changed in place above, so passing its
        // index is enough.
        m_active->updateValueAtIndex(index);
        notify([participant](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceParticipantsDidChange(c, ChangeType::Updated, one(participant));
        });
        return;
    }
    case EventType::TalkersChanged:
        applyTalkers(event.talkerIds);
        return;
    case EventType::PendingAdded: {
        // People waiting for admission are kept in m_pending alone. They enter m_participantsById
        // only through a join event of their own.
        if (m_pending->indexOf(event.participant.participantId) >= 0) {
            return;
        }
        auto pending =
            std::make_shared<KXPendingParticipant>(event.participant.participantId, event.participant.displayName,
                                                   event.participant.address, weak_from_this());
        m_pending->appendValue(pending);
        notify([pending](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceParticipantPending(c, pending);
            d.conferencePendingParticipantsDidChange(c, ChangeType::Added, one(pending));
        });
        return;
    }
    case EventType::PendingRemoved: {
        const int index = m_pending->indexOf(event.participant.participantId);
        if (index < 0) {
            return;
        }
        // The cast holds because PendingAdded puts nothing but KXPendingParticipant objects in
        // this set. The object is fetched before the removal, after which the index would no
        // longer name it.
        auto pending = std::static_pointer_cast<KXPendingParticipant>(m_pending->objectAtIndex(index));
        m_pending->removeValuesAtIndexes({index});
        // Outcome 1 means accepted and 2 denied; any other value is treated as cancelled. For
        // example, 4 gives reason 2, 5 gives reason 3, and 3 gives reason 0. The pending
        // participant's delegate hears at once, the conference's delegate later.
        const int outcome = event.value;
        if (auto delegate = pending->delegate()) {
            if (outcome == 1) {
                delegate->pendingParticipantWasAccepted(pending);
            } else if (outcome == 2) {
                delegate->pendingParticipantWasDenied(pending);
            } else {
                // Settled by another moderator: reason 2 admitted, 3 refused.
                const int reason = outcome == 4 ? 2 : outcome == 5 ? 3 : 0;
                delegate->pendingParticipantWasCancelled(
                    pending, std::make_shared<KXPendingParticipantAdmissionCancellationReason>(reason, event.text));
            }
        }
        notify([pending, outcome](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            if (outcome == 1) {
                d.conferenceDidAcceptPendingParticipant(c, pending);
            } else if (outcome == 2) {
                d.conferenceDidDenyPendingParticipant(c, pending);
            } else {
                d.conferenceDidCancelPendingParticipant(c, pending);
            }
            d.conferencePendingParticipantsDidChange(c, ChangeType::Removed, one(pending));
        });
        return;
    }
    case EventType::RecordingChanged: {
        // The number is converted without a range check, so the bridge's values must match the
        // enumerators.
        const auto status = static_cast<KXConferenceRecordingStatus>(event.value);
        notify([status](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeRecordingStatus(c, status);
            d.conferenceCapabilitiesDidChange(c);
        });
        return;
    }
    case EventType::LockChanged: {
        const bool locked = event.value != 0;
        notify([locked](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeLockStatus(c, locked);
        });
        return;
    }
    case EventType::LectureModeChanged: {
        const bool active = event.value != 0;
        notify([active](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeLectureModeStatus(c, active);
            d.conferenceCapabilitiesDidChange(c);
        });
        return;
    }
    case EventType::SubjectChanged: {
        const QString subject = event.text;
        notify([subject](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeSubject(c, subject);
        });
        return;
    }
    case EventType::LayoutChanged: {
        const auto layout = static_cast<KXVideoLayout>(event.value);
        notify([layout](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeVideoLayout(c, layout);
        });
        return;
    }
    case EventType::Ended:
        // The call's leg ends through the server; nothing more to tell here.
        return;
    case EventType::EntryExitToneChanged: {
        const bool active = event.value != 0;
        // Kept in a field, unlike the lock or the recording, which the getters read from the
        // bridge.
        m_entryExitTone = active;
        notify([active](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeEntryExitToneStatus(c, active);
        });
        return;
    }
    case EventType::ContinuationChanged: {
        const bool active = event.value != 0;
        m_continuation = active;
        notify([active](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeContinuationStatus(c, active);
        });
        return;
    }
    case EventType::StreamingChanged: {
        const auto status = KXConferenceStreamingStatus(event.value);
        notify([status](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeStreamingStatus(c, status);
        });
        return;
    }
    case EventType::Started:
        // Nothing to do: attach tells of the start itself, after the snapshot has been applied.
        return;
    case EventType::MeetingEndTimeChanged: {
        m_meetingEndTime = event.endTime;
        const QDateTime end = m_meetingEndTime;
        notify([end](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeMeetingEndTime(c, end);
        });
        return;
    }
    case EventType::ChatMessage:
    case EventType::ChatAvailabilityChanged:
        // Goes through the getter, which creates the chat if nobody has asked for it yet, so an
        // early message still finds a receiver.
        inConferenceChat()->receive(event);
        return;
    case EventType::ServiceChanged: {
        if (event.value != 0) {
            notify([](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
                d.conferenceServiceDidBecomeAvailable(c);
            });
            return;
        }
        // The error is optional: code 0 means that the service became unavailable without a stated
        // cause.
        std::optional<Error> error;
        if (event.errorCode != 0) {
            error = KXMakeError(event.errorCode);
        }
        notify([error](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceServiceDidBecomeUnavailable(c, error);
        });
        return;
    }
    case EventType::SharingChanged: {
        // What a participant shares reaches this client through the call's collaboration.
        auto call = m_call.lock();
        auto& collaborations = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
        // Without a collaboration for this call there is nothing to show the shared content in, so
        // the event is dropped.
        if (!call || !collaborations.hasCollaboration(call->callId())) {
            return;
        }
        if (event.value != 0) {
            collaborations.peerSharesTestPicture(call->callId(), event.participant.displayName);
        } else {
            collaborations.peerEndsSharing(call->callId());
        }
        return;
    }
    }
}

std::shared_ptr<KXConferenceDrovik> KXConference::drovik() const {
    // Created on first use and then kept, so every caller gets the same object.
    if (!m_drovik) {
        m_drovik = KXConferenceDrovik::make();
    }
    return m_drovik;
}

std::shared_ptr<KXChat> KXConference::inConferenceChat() {
    if (!m_chat) {
        // The conference owns the chat and the chat refers back weakly; a strong pointer back
        // would keep both alive forever.
        m_chat = std::make_shared<KXChat>(weak_from_this());
    }
    return m_chat;
}

// Turns the bridge's full list of talkers into removals and insertions on m_talkers. With old A,
// B, C and new B, D, C, index 0 is removed, B and C stay in order, and D is inserted at 1. Only a
// changed order among those who stay makes it replace the whole set.
void KXConference::applyTalkers(const QStringList& talkerIds) {
    QStringList oldIds;
    for (const auto& value : m_talkers->array()) {
        oldIds.append(value->participantId());
    }
    QStringList newIds;
    for (const auto& id : talkerIds) {
        // Ids without a participant are skipped, such as a talker who has already left; the
        // lookups by id below rely on this.
        if (m_participantsById.contains(id)) {
            newIds.append(id);
        }
    }
    // Set for every participant, so those who fell silent are cleared in the same pass.
    for (const auto& [id, participant] : m_participantsById.asKeyValueRange()) {
        participant->m_activeAudio = newIds.contains(id);
    }
    QList<int> removed;
    QList<std::shared_ptr<KXParticipant>> removedParticipants;
    // oldIds was built from m_talkers, so i is a position in both. All positions refer to the set
    // before the removal, which is why they are collected first and removed in one call.
    for (int i = 0; i < oldIds.size(); ++i) {
        if (!newIds.contains(oldIds.at(i))) {
            removed.append(i);
            removedParticipants.append(m_talkers->objectAtIndex(i));
        }
    }
    m_talkers->removeValuesAtIndexes(removed);
    QStringList kept = oldIds;
    kept.removeIf([&](const QString& id) { return !newIds.contains(id); });
    QStringList keptInNewOrder = newIds;
    keptInNewOrder.removeIf([&](const QString& id) { return !oldIds.contains(id); });
    QList<std::shared_ptr<KXParticipant>> added;
    // Differs if those who keep talking changed places: old A, B and new B, A give A, B against B,
    // A. Insertions alone cannot produce that order.
    if (kept != keptInNewOrder) {
        QList<KXDataSet::Value> values;
        for (const auto& id : newIds) {
            values.append(m_participantsById.value(id));
        }
        m_talkers->replaceAll(values);
    } else {
        // Going upwards, everything before position i is already final, so each newcomer can be
        // inserted at its index in the new list.
        for (int i = 0; i < newIds.size(); ++i) {
            if (!oldIds.contains(newIds.at(i))) {
                auto participant = m_participantsById.value(newIds.at(i));
                m_talkers->insertValue(participant, i);
                added.append(participant);
            }
        }
    }
    // Whoever starts talking moves to the front of the recent talkers.
    for (auto it = newIds.crbegin(); it != newIds.crend(); ++it) {
        if (oldIds.contains(*it)) {
            continue;
        }
        const int index = m_recentTalkers->indexOf(*it);
        if (index == 0) {
            continue;
        }
        // The old entry is removed before the new one goes in, so nobody is listed twice.
        if (index > 0) {
            m_recentTalkers->removeValuesAtIndexes({index});
        }
        m_recentTalkers->insertValue(m_participantsById.value(*it), 0);
        // Each round adds at most one entry, so dropping the last one is enough to keep to the
        // limit: with six entries, index 5 goes.
        if (m_recentTalkers->count() > RecentTalkerCount) {
            m_recentTalkers->removeValuesAtIndexes({m_recentTalkers->count() - 1});
        }
    }
    if (removedParticipants.isEmpty() && added.isEmpty() && kept == keptInNewOrder) {
        return;
    }
    // Copied now, so the delegate gets the list as this event left it, even if more talkers follow
    // before the callback runs.
    const auto recent = m_recentTalkers->array();
    notify([removedParticipants, added, recent](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
        if (!removedParticipants.isEmpty()) {
            d.conferenceActiveTalkersDidChange(c, ChangeType::Removed, removedParticipants);
        }
        if (!added.isEmpty()) {
            d.conferenceActiveTalkersDidChange(c, ChangeType::Added, added);
            d.conferenceRecentTalkersDidChange(c, ChangeType::Updated, recent);
        }
    });
}

// --- State --------------------------------------------------------------------------------

bool KXConference::isAdHoc() const { return m_bridge && m_bridge->isAdHoc(); }
// Like the getters around it, reads the bridge at the moment of the call, so it may already show a
// change whose notice is still queued.
QString KXConference::subject() const { return m_bridge ? m_bridge->subject() : QString(); }
bool KXConference::isLectureModeActive() const { return m_bridge && m_bridge->isLectureModeActive(); }
// A paused recording still counts as active, so this and isRecordingPaused can both be true.
bool KXConference::isRecordingActive() const {
    return m_bridge &&
           KXConferenceRecordingStatus(m_bridge->recordingStatus()) != KXConferenceRecordingStatus::NotRecording;
}
bool KXConference::isRecordingPaused() const {
    return m_bridge && KXConferenceRecordingStatus(m_bridge->recordingStatus()) == KXConferenceRecordingStatus::Paused;
}
QString KXConference::recordingDescription() const { return m_bridge ? m_bridge->recordingDescription() : QString(); }
bool KXConference::isLocked() const { return m_bridge && m_bridge->isLocked(); }
// True without a bridge, unlike the other flags here: only a meeting can forbid video.
bool KXConference::isVideoAllowed() const { return !m_bridge || m_bridge->isVideoAllowed(); }
KXConferenceStreamingStatus KXConference::streamingStatus() const {
    return m_bridge ? KXConferenceStreamingStatus(m_bridge->streamingStatus())
                    : KXConferenceStreamingStatus::NotStreamed;
}
bool KXConference::isPinRequiredToBecomeModerator() const {
    return m_bridge && !m_bridge->moderatorPasscode().isEmpty();
}
bool KXConference::isPasscodeRequiredToEnterConference() const { return m_bridge && !m_bridge->passcode().isEmpty(); }

KXVideoLayout KXConference::videoLayout() const {
    return m_bridge ? static_cast<KXVideoLayout>(m_bridge->videoLayout()) : KXVideoLayout::None;
}

QList<int> KXConference::supportedVideoLayouts() const {
    if (!m_bridge) {
        return {};
    }
    // A fixed choice that is not asked of the bridge; without a bridge the list is empty.
    return {int(KXVideoLayout::Dynamic), int(KXVideoLayout::OneVideoWindowOptionOne),
            int(KXVideoLayout::TwoVideoWindowsOptionOne), int(KXVideoLayout::FourVideoWindowsOptionOne)};
}

// Null until the local user's own join has been applied, and also if no participant's address
// matched the local one. Callers must test the result.
std::shared_ptr<KXActiveParticipant> KXConference::localParticipant() const {
    for (const auto& participant : m_participantsById) {
        if (participant->isLocalUser()) {
            return participant;
        }
    }
    return nullptr;
}

bool KXConference::isLocalUserModerator() const {
    auto local = localParticipant();
    return local && local->isModerator();
}

// Built from m_active and not from the map, because the order of joining matters to the video
// channels and their labels. The cast holds since the set is filled only with what participantFor
// returns.
QList<std::shared_ptr<KXActiveParticipant>> KXConference::participants() const {
    QList<std::shared_ptr<KXActiveParticipant>> list;
    for (const auto& value : m_active->array()) {
        list.append(std::static_pointer_cast<KXActiveParticipant>(value));
    }
    return list;
}

QList<std::shared_ptr<KXPendingParticipant>> KXConference::pendingParticipants() const {
    QList<std::shared_ptr<KXPendingParticipant>> list;
    for (const auto& value : m_pending->array()) {
        list.append(std::static_pointer_cast<KXPendingParticipant>(value));
    }
    return list;
}

QList<std::shared_ptr<KXDroppedParticipant>> KXConference::droppedParticipants() const {
    QList<std::shared_ptr<KXDroppedParticipant>> list;
    for (const auto& value : m_dropped->array()) {
        list.append(std::static_pointer_cast<KXDroppedParticipant>(value));
    }
    return list;
}

QList<std::shared_ptr<KXActiveParticipant>> KXConference::activeVideoSourceParticipants() const {
    QList<std::shared_ptr<KXActiveParticipant>> list;
    for (const auto& participant : participants()) {
        // A participant may still carry the id of a channel, so it is also checked against the ids
        // recorded by the last assignVideoChannels; -1 means no channel.
        if (participant->videoChannelId() >= 0 && m_videoChannelIds.contains(participant->videoChannelId())) {
            list.append(participant);
        }
    }
    return list;
}

// Counts the participants other than the local user, in the order assignVideoChannels uses. With
// the local user, A and B in the meeting, index 0 gives A and 1 gives B. An index outside that
// range, a negative one included, gives the subject.
QString KXConference::videoSourceLabel(int channelIndex) const {
    int index = 0;
    for (const auto& participant : participants()) {
        if (participant->isLocalUser()) {
            continue;
        }
        if (index++ == channelIndex) {
            return participant->displayName();
        }
    }
    return subject();
}

// Hands the receiving channels to the other participants in order. With A, B, C and channels 7 and
// 9, A gets 7, B gets 9 and C gets -1; once A leaves, B moves to 7 and C gets 9. It has to run
// again whenever the participants or the call's channels change.
void KXConference::assignVideoChannels(const QList<std::shared_ptr<KXVideoChannel>>& channels) {
    auto sends = [](const KXActiveParticipant& p) {
        return p.m_videoStatus == KXParticipantMediaStatus::ParticipantMediaSendReceive ||
               p.m_videoStatus == KXParticipantMediaStatus::ParticipantMediaSendOnly;
    };
    // What each channel showed before: whether its participant sent video.
    QHash<qint32, bool> before;
    for (const auto& participant : participants()) {
        if (!participant->isLocalUser() && participant->m_videoChannelId >= 0 &&
            m_videoChannelIds.contains(participant->m_videoChannelId)) {
            before.insert(participant->m_videoChannelId, sends(*participant));
        }
    }
    // Cleared only now, because the loop above needs the old ids to tell which channels were in
    // use.
    m_videoChannelIds.clear();
    QList<std::shared_ptr<KXVideoChannel>> receiving;
    for (const auto& channel : channels) {
        // All ids are recorded, but only channels that receive video and do not carry a
        // presentation are handed out to participants.
        m_videoChannelIds.append(channel->channelId());
        if (channel->receivesVideo() && !channel->isPresentationChannel()) {
            receiving.append(channel);
        }
    }
    // The bridge sends each of the others on a received channel of its own, in the
    // meeting's order; a channel left over receives nothing.
    QHash<qint32, bool> now;
    int next = 0;
    for (const auto& participant : participants()) {
        if (participant->isLocalUser()) {
            continue;
        }
        // Remembered to tell a move from a first assignment: going from channel 9 to 7 is
        // announced below, while going from -1 to 9 is not.
        const qint32 previous = participant->m_videoChannelId;
        if (next < receiving.size()) {
            const qint32 id = receiving.at(next++)->channelId();
            participant->m_videoChannelId = id;
            now.insert(id, sends(*participant));
        } else {
            participant->m_videoChannelId = -1;
        }
        // A tile that shows someone else now takes that one's name.
        if (previous >= 0 && previous != participant->m_videoChannelId && participant->m_videoChannelId >= 0) {
            notify([participant](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
                d.conferenceDidActiveVideoParticipantChange(c, participant);
            });
        }
    }
    // Only a bridge tells what its channels carry; a two-party call's channel is its far end's.
    if (!m_bridge) {
        return;
    }
    for (const auto& channel : receiving) {
        const qint32 id = channel->channelId();
        // A channel that got no participant is missing from now and counts as not receiving.
        const bool receives = now.value(id, false);
        // Skips a channel whose state is the same as before, even if it shows someone else now. A
        // channel that showed nobody is missing from before, so it is always told.
        if (before.contains(id) && before.value(id) == receives) {
            continue;
        }
        notify([channel, receives](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceVideoChannelReceiveStatusDidChange(c, channel, receives);
        });
    }
}
