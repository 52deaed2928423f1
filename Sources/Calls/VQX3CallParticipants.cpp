/*
 * Follows a conference's participant lists and passes their changes on to a roster delegate, to
 * the participants' state manager and as notifications. The session registers itself with the
 * lists and forwards their callbacks here, where the changed list is recognised by pointer.
 * Active, pending and dropped changes go to the roster at once, while talker changes gather in a
 * queue that a one-shot timer throttles. Talker handling also keeps its own copy of the list,
 * because a deletion is resolved from indexes into the earlier order. Registration does nothing
 * until the session has a conference.
 */
#include "VQX3CallParticipants.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ConferenceParticipantsDelegate.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Core/VQX3ValueToString.h"

#include <algorithm>

namespace {

// Talker changes reach the roster at most once in this many seconds.
constexpr double VQX3CallSessionParticipantUpdateInterval = 1.0;

// Text for the logs that also accepts a null set, which reads "KXDataSet=0x0 { count=0 }".
QString dataSetName(const std::shared_ptr<KXDataSet>& dataSet) {
    return QStringLiteral("KXDataSet=0x%1 { count=%2 }")
        .arg(quintptr(dataSet.get()), 0, 16)
        .arg(dataSet ? dataSet->count() : 0);
}

// Keeps the queue free of nulls and repeats: a participant who starts and stops talking within one
// interval is listed once, at the place of the first change. Equality is that of the pointers.
void appendOnce(QList<std::shared_ptr<KXParticipant>>& list, const std::shared_ptr<KXParticipant>& participant) {
    if (participant && !list.contains(participant)) {
        list.append(participant);
    }
}

} // namespace

VQX3CallParticipants::VQX3CallParticipants(VQX3CallSession& session) : m_session(session) {}

VQX3CallParticipants::~VQX3CallParticipants() = default;

// --- Registration on the conference's lists ------------------------------------------------

void VQX3CallParticipants::setConferenceParticipantsListDelegates() {
    if (!m_session.conference()) {
        return;
    }
    // The lists get the session as their delegate, not this object, and the session's overrides
    // below forward to it. shared_from_this requires that a shared_ptr already owns the session,
    // so this must not run from its constructor.
    std::weak_ptr<KXDataSetDelegate> self = std::static_pointer_cast<KXDataSetDelegate>(m_session.shared_from_this());
    for (const auto& dataSet :
         {m_session.conference()->activeParticipants(), m_session.conference()->activeTalkerParticipants(),
          m_session.conference()->recentTalkerParticipants(), m_session.conference()->pendingParticipantsDS(),
          m_session.conference()->droppedParticipantsDS()}) {
        if (dataSet) {
            dataSet->addDelegate(self);
        }
    }
}

// --- Data-set changes --------------------------------------------------------------------------

void VQX3CallParticipants::dataSetDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType,
                                            const QList<int>& valuesAtIndexes) {
    VQX3Log::debug("[%@] Dataset %@ did change. Change type: %@. { Called from: %@ }", VQX3CallSession::ClassName,
                   dataSetName(dataSet), VQX3ValueToString::stringWithKXDataSetChangeType(int(changeType)),
                   m_session.description());
    if (!dataSet || !m_session.conference()) {
        return;
    }
    // Locked once here so that the roster, if it still exists, stays alive while this change is
    // handled. It may be null, and the branches below check for that.
    auto roster = m_conferenceParticipantsDelegate.lock();
    QList<int> indexes = valuesAtIndexes;
    // Ascending order without repeats is what the talker copy relies on: insertions run from the
    // lowest index up and deletions from the highest down. A repeated index, such as 2, 2, would
    // otherwise delete two different entries.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());

    // Recent talkers match none of these branches although their list is registered too; the
    // roster hears of them from updateParticipants, together with the active talkers.
    if (dataSet == m_session.conference()->activeTalkerParticipants()) {
        activeTalkersDidChange(dataSet, changeType, indexes);
        return;
    }
    if (dataSet == m_session.conference()->activeParticipants()) {
        activeParticipantsDidChange(dataSet, changeType, indexes, roster);
        return;
    }
    if (dataSet == m_session.conference()->pendingParticipantsDS()) {
        VQX3Log::debug("[%@] Update dataset %@: Pending participants. { Called from: %@ }", VQX3CallSession::ClassName,
                       dataSetName(dataSet), m_session.description());
        if (roster) {
            roster->didChangePendingParticipants();
        }
        return;
    }
    if (dataSet == m_session.conference()->droppedParticipantsDS()) {
        VQX3Log::debug("[%@] Update dataset %@: Dropped participants. { Called from: %@ }", VQX3CallSession::ClassName,
                       dataSetName(dataSet), m_session.description());
        if (roster) {
            roster->didChangeDroppedParticipants();
        }
    }
}

// Brings m_activeTalkers in line with the set and queues whoever was added or removed. Change
// types other than Added and Deleted leave both the copy and the queue alone.
void VQX3CallParticipants::activeTalkersDidChange(const std::shared_ptr<KXDataSet>& dataSet,
                                                  KXDataSetChangeType changeType, const QList<int>& indexes) {
    VQX3Log::debug("[%@] Update dataset %@: Active talker participants. { Called from: %@ }",
                   VQX3CallSession::ClassName, dataSetName(dataSet), m_session.description());
    if (changeType == KXDataSetChangeType::Added) {
        // The copy keeps the set's order, so that later deletions by index name
        // the participants that left.
        for (int index : indexes) {
            if (auto participant = dataSet->objectAtIndex(index)) {
                // Indexes refer to the set after the additions, so going upwards puts entries in
                // their final places: with a copy of A, B and a set of A, X, B, Y, indexes 1 and 3
                // insert X, then Y. The clamp turns an index beyond the end into an append, as
                // inserting past the size is not allowed.
                m_activeTalkers.insert(std::clamp(index, 0, int(m_activeTalkers.size())), participant);
                appendOnce(m_participantsToUpdate, participant);
            }
        }
    } else if (changeType == KXDataSetChangeType::Deleted) {
        QList<int> removable;
        for (int index : indexes) {
            if (index >= 0 && index < m_activeTalkers.size()) {
                // The leaving participant is looked up in the copy, which must therefore still be
                // unchanged at this point; removal waits for the loop below.
                appendOnce(m_participantsToUpdate, m_activeTalkers.at(index));
                removable.append(index);
            }
        }
        // Removing from the back keeps the remaining indexes valid. For A, B, C, D and indexes 1
        // and 3, D goes first and then B, leaving A, C; the other way round, index 3 would lie
        // past the end after B had gone.
        for (auto it = removable.crbegin(); it != removable.crend(); ++it) {
            m_activeTalkers.removeAt(*it);
        }
    } else {
        return;
    }
    updateParticipants();
}

// Added participants are wired to the state manager before the roster is told, updated ones are
// passed to the roster as objects, and other change types just tell it that the list changed. The
// session's notification follows in all cases, with or without a roster.
void VQX3CallParticipants::activeParticipantsDidChange(
    const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType, const QList<int>& indexes,
    const std::shared_ptr<VQX3ConferenceParticipantsDelegate>& roster) {
    VQX3Log::debug("[%@] Update dataset %@: Active participants. { Called from: %@ }", VQX3CallSession::ClassName,
                   dataSetName(dataSet), m_session.description());
    if (changeType == KXDataSetChangeType::Added) {
        auto stateManager = participantStateManager();
        for (int index : indexes) {
            auto participant = std::dynamic_pointer_cast<KXActiveParticipant>(dataSet->objectAtIndex(index));
            if (!participant) {
                continue;
            }
            participant->setDelegate(stateManager);
            participant->setParticipantDelegate(stateManager);
            if (participant->isLocalUser()) {
                // For the local user the current audio and video status is fed through the state
                // manager's change handlers directly, so the state at joining is processed without
                // waiting for a first change.
                stateManager->activeParticipantDidChangeAudioStatus(participant, quint64(participant->audioStatus()));
                stateManager->activeParticipantDidChangeVideoStatus(participant, quint64(participant->videoStatus()));
                NotificationCenter::defaultCenter().post(VQX3ActiveParticipantDidChangeRoleNotification,
                                                         QVariant::fromValue(participant));
            }
        }
        if (roster) {
            roster->didChangeActiveParticipants();
        }
    } else if (changeType == KXDataSetChangeType::Updated) {
        VQX3ConferenceParticipantsDelegate::Participants updated;
        for (int index : indexes) {
            if (auto participant = dataSet->objectAtIndex(index)) {
                updated.append(participant);
            }
        }
        if (roster) {
            roster->didUpdateActiveParticipants(updated);
        }
    } else if (roster) {
        roster->didChangeActiveParticipants();
    }
    m_session.post(VQX3ConferenceDidUpdateActiveParticipantsNotification);
}

// Compares the old copy with the fresh list in both directions before replacing it. With a copy of
// A, B and a fresh list of B, C, both A and C are queued; a mere reordering replaces the copy but
// queues nobody.
void VQX3CallParticipants::dataSetInvalidated(const std::shared_ptr<KXDataSet>& dataSet) {
    VQX3Log::debug("[%@] Dataset %@ invalidated. { Called from: %@ }", VQX3CallSession::ClassName, dataSetName(dataSet),
                   m_session.description());
    // The talker list is read again as a whole: the copy follows it, or later deletions
    // would name the wrong participants. Everyone who came or went is queued.
    if (!dataSet || !m_session.conference() || dataSet != m_session.conference()->activeTalkerParticipants()) {
        return;
    }
    const auto now = dataSet->array();
    bool changed = false;
    for (const auto& participant : m_activeTalkers) {
        if (!now.contains(participant)) {
            appendOnce(m_participantsToUpdate, participant);
            changed = true;
        }
    }
    for (const auto& participant : now) {
        if (!m_activeTalkers.contains(participant)) {
            appendOnce(m_participantsToUpdate, participant);
            changed = true;
        }
    }
    m_activeTalkers = now;
    if (changed) {
        updateParticipants();
    }
}

// Delivers the queue at once when no interval is running, then starts one. Changes at 0, 0.3 and
// 0.7 seconds give one delivery at 0 and a second at about 1.0 with the later two combined. If the
// queue is empty when the timer fires, no new timer starts, so the next change is again delivered
// immediately.
void VQX3CallParticipants::updateParticipants() {
    if (m_participantUpdateTimer && m_participantUpdateTimer->isValid()) {
        return;
    }
    if (m_participantsToUpdate.isEmpty()) {
        return;
    }
    m_session.post(VQX3NotificationConferenceDidUpdateActiveTalker);
    // The queue is emptied before the roster is called, so participants queued during those calls
    // go into a new batch instead of altering the list being read. Without a roster the batch is
    // dropped.
    const auto participants = std::exchange(m_participantsToUpdate, {});
    if (auto roster = m_conferenceParticipantsDelegate.lock()) {
        roster->didChangeActiveTalkerParticipants(participants);
        roster->didChangeRecentTalkerParticipants();
    }
    // The timer's closure holds the session weakly, so a pending interval neither prolongs its
    // life nor touches this object after it is gone.
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    m_participantUpdateTimer =
        VQX3Timer::scheduledTimerWithTimeInterval(VQX3CallSessionParticipantUpdateInterval, false, [weak] {
            if (auto self = weak.lock()) {
                if (self->participants().m_participantUpdateTimer) {
                    // Stopped before the next call, because updateParticipants returns early for
                    // as long as this timer reports itself valid.
                    self->participants().m_participantUpdateTimer->stopTimer();
                }
                self->participants().updateParticipants();
            }
        });
}

// Creates the state manager on first use and returns the same one afterwards. The first call needs
// a session already owned by a shared_ptr, since shared_from_this throws otherwise.
std::shared_ptr<VQX3ParticipantStateManager> VQX3CallParticipants::participantStateManager() {
    if (!m_participantStateManager) {
        m_participantStateManager = std::make_shared<VQX3ParticipantStateManager>(
            std::static_pointer_cast<VQX3ParticipantStateManagerDelegate>(m_session.shared_from_this()));
    }
    return m_participantStateManager;
}

// --- The call session's face -----------------------------------------------------------

VQX3CallParticipants& VQX3CallSession::participants() { return *m_participants; }
const VQX3CallParticipants& VQX3CallSession::participants() const { return *m_participants; }
void VQX3CallSession::dataSetDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType,
                                       const QList<int>& valuesAtIndexes) {
    m_participants->dataSetDidChange(dataSet, changeType, valuesAtIndexes);
}
void VQX3CallSession::dataSetInvalidated(const std::shared_ptr<KXDataSet>& dataSet) {
    m_participants->dataSetInvalidated(dataSet);
}

// Returns an empty list when the call, its conference or the pending set is missing, so callers
// need no checks of their own.
QList<std::shared_ptr<KXParticipant>> VQX3CallParticipants::conferencePendingDataSetParticipants() const {
    auto conference = m_session.call() ? m_session.call()->conference() : nullptr;
    return conference && conference->pendingParticipantsDS() ? conference->pendingParticipantsDS()->array()
                                                             : QList<std::shared_ptr<KXParticipant>>();
}

QList<std::shared_ptr<KXActiveParticipant>> VQX3CallParticipants::conferenceParticipantsWithControlableCamera() const {
    QList<std::shared_ptr<KXActiveParticipant>> result;
    auto conference = m_session.isConference() ? m_session.call()->conference() : nullptr;
    if (!conference) {
        return result;
    }
    for (const auto& participant : conference->participants()) {
        if (participant && participant->isCameraRemoteControllable()) {
            result.append(participant);
        }
    }
    return result;
}

// Builds the whole filtered list on each call, so the cost grows with the number of participants.
bool VQX3CallParticipants::hasParticipantWithControlableCamera() const {
    return !conferenceParticipantsWithControlableCamera().isEmpty();
}
