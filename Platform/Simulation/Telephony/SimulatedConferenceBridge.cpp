/*
 * Keeps the state of one simulated conference and reports changes to the attached listeners from
 * inside the call that makes them. People are held in two lists, the meeting and the lobby, and
 * the methods find them by an id drawn from one shared counter. A typical change looks up the id,
 * alters the stored record and then builds an event that goes out through publish, so listeners
 * that read the bridge back see the new state. The talker list and the sharing id repeat flags
 * held in the participant records, and the methods that change them keep both sides in step.
 * Ending is final: nothing sets m_ended back.
 */
#include "SimulatedConferenceBridge.h"

#include <utility>

#include "SimulatedConferenceListener.h"

#include "Platform/Foundation/Clock.h"

SimulatedConferenceBridge::SimulatedConferenceBridge(QString number, QString subject, bool adHoc)
    : m_number(std::move(number)), m_subject(std::move(subject)), m_adHoc(adHoc) {}

void SimulatedConferenceBridge::setSubject(const QString& subject) {
    if (subject == m_subject) {
        return;
    }
    m_subject = subject;
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::SubjectChanged;
    event.text = subject;
    publish(event);
}

std::optional<SimulatedConferenceParticipant>
SimulatedConferenceBridge::participant(const QString& participantId) const {
    const int index = indexOf(m_participants, participantId);
    if (index < 0) {
        return std::nullopt;
    }
    return m_participants.at(index);
}

// The counter starts at 1 and is never reset, so an id is not handed out twice, even after its
// owner has left. With number 7000 the first two ids are "7000-p1" and "7000-p2", whether they go
// to the meeting or the lobby.
QString SimulatedConferenceBridge::nextParticipantId() {
    return QStringLiteral("%1-p%2").arg(m_number).arg(m_nextId++);
}

// Linear search that answers the position in the given list, or -1. Callers pass m_participants or
// m_pending, so an id in the lobby is not found by methods that look in the meeting. The position
// holds only until that list changes.
int SimulatedConferenceBridge::indexOf(const QList<SimulatedConferenceParticipant>& list,
                                       const QString& participantId) const {
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).participantId == participantId) {
            return i;
        }
    }
    return -1;
}

// Puts the person straight into the meeting; neither the lock nor the waiting flag is looked at
// here, so the caller chooses between this and addPendingParticipant. An ended meeting gives an
// empty id and no event.
QString SimulatedConferenceBridge::addParticipant(const QString& displayName, const QString& address, bool moderator) {
    if (m_ended) {
        return QString();
    }
    SimulatedConferenceParticipant participant;
    participant.participantId = nextParticipantId();
    participant.displayName = displayName;
    participant.address = address;
    participant.moderator = moderator;
    participant.enterDate = Clock::current().now();
    m_participants.append(participant);
    // Listeners hear of the newcomer before the caller has received the id.
    publishParticipant(SimulatedConferenceEvent::Type::ParticipantJoined, participant);
    return participant.participantId;
}

// Lobby entries get their id now, and it stays the same if they are let in. The enter date is left
// unset until then, because waiting does not count as being in the meeting.
QString SimulatedConferenceBridge::addPendingParticipant(const QString& displayName, const QString& address) {
    if (m_ended) {
        return QString();
    }
    SimulatedConferenceParticipant participant;
    participant.participantId = nextParticipantId();
    participant.displayName = displayName;
    participant.address = address;
    m_pending.append(participant);
    publishParticipant(SimulatedConferenceEvent::Type::PendingAdded, participant);
    return participant.participantId;
}

bool SimulatedConferenceBridge::removeParticipant(const QString& participantId) {
    const int index = indexOf(m_participants, participantId);
    if (index < 0) {
        return false;
    }
    // The order matters to listeners: the talker list and the sharing are settled first, while the
    // person is still in m_participants, and the leave event comes last. stopSharing needs the
    // record in place to clear its flag and name the sharer in its events.
    if (m_talkers.removeAll(participantId) > 0) {
        SimulatedConferenceEvent talkers;
        talkers.type = SimulatedConferenceEvent::Type::TalkersChanged;
        talkers.talkerIds = m_talkers;
        publish(talkers);
    }
    if (m_sharingParticipantId == participantId) {
        stopSharing();
    }
    publishParticipant(SimulatedConferenceEvent::Type::ParticipantLeft, m_participants.takeAt(index));
    // Connecting participants are in this list too and keep the PIN alive; people in the lobby do
    // not. Once it is cleared, passcode() falls back to the standing passcode.
    if (m_participants.isEmpty()) {
        // The meeting is over: the next one needs a PIN of its own.
        m_oneTimePin.clear();
    }
    return true;
}

bool SimulatedConferenceBridge::setTalking(const QString& participantId, bool talking) {
    const int index = indexOf(m_participants, participantId);
    // Nothing to change: answers true for a known participant and false for an unknown id, without
    // an event. This also keeps an id from being put into m_talkers twice.
    if (index < 0 || m_participants.at(index).talking == talking) {
        return index >= 0;
    }
    m_participants[index].talking = talking;
    if (talking) {
        // The latest to start talking goes first: if p1 starts and then p2, the list is p2, p1.
        m_talkers.prepend(participantId);
    } else {
        m_talkers.removeAll(participantId);
    }
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::TalkersChanged;
    event.talkerIds = m_talkers;
    event.participant = m_participants.at(index);
    publish(event);
    return true;
}

void SimulatedConferenceBridge::setTalkers(const QStringList& participantIds) {
    // Drops unknown ids and repeats but keeps the order given: p1, p2, p1, p9 with no p9 in the
    // meeting becomes p1, p2.
    QStringList talkers;
    for (const auto& id : participantIds) {
        if (indexOf(m_participants, id) >= 0 && !talkers.contains(id)) {
            talkers.append(id);
        }
    }
    // The comparison includes the order, so the same people in a new loudness order still count as
    // a change and are published.
    if (talkers == m_talkers) {
        return;
    }
    for (auto& participant : m_participants) {
        participant.talking = talkers.contains(participant.participantId);
    }
    m_talkers = talkers;
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::TalkersChanged;
    event.talkerIds = m_talkers;
    publish(event);
}

// The person is listed in the meeting at once, so the other methods can find the id, but is marked
// as connecting and sends no video until setConnected.
QString SimulatedConferenceBridge::addConnectingParticipant(const QString& displayName, const QString& address) {
    if (m_ended) {
        return QString();
    }
    SimulatedConferenceParticipant participant;
    participant.participantId = nextParticipantId();
    participant.displayName = displayName;
    participant.address = address;
    participant.connecting = true;
    participant.sendsVideo = false;
    participant.enterDate = Clock::current().now();
    m_participants.append(participant);
    publishParticipant(SimulatedConferenceEvent::Type::ParticipantJoined, participant);
    return participant.participantId;
}

bool SimulatedConferenceBridge::setConnected(const QString& participantId) {
    return updateParticipant(participantId, [](SimulatedConferenceParticipant& p) {
        p.connecting = false;
        p.sendsVideo = true;
    });
}

QString SimulatedConferenceBridge::dialInInformation() const {
    return m_dialInInformation.isEmpty() ? QStringLiteral("Dial %1").arg(m_number) : m_dialInInformation;
}

// An injected failure wins over all other checks. Otherwise -1 answers an unknown id, a camera
// that cannot be controlled or a direction outside 0 to 5. Only accepted requests are recorded,
// for example "7000-p2:3".
int SimulatedConferenceBridge::requestCameraControl(const QString& participantId, int direction) {
    if (m_cameraControlFailure) {
        return m_cameraControlFailure;
    }
    const int index = indexOf(m_participants, participantId);
    if (index < 0 || !m_participants.at(index).cameraControllable || direction < 0 || direction > 5) {
        return -1;
    }
    m_cameraControlRequests.append(QStringLiteral("%1:%2").arg(participantId).arg(direction));
    return 0;
}

// Applies the change to the stored record and publishes it, even if the change altered nothing. An
// unknown id or an empty function gives false. Use setTalking and shareTestPicture for those two
// flags, since this method does not touch m_talkers or m_sharingParticipantId.
bool SimulatedConferenceBridge::updateParticipant(const QString& participantId,
                                                  const std::function<void(SimulatedConferenceParticipant&)>& change) {
    const int index = indexOf(m_participants, participantId);
    if (index < 0 || !change) {
        return false;
    }
    change(m_participants[index]);
    // The change may write to any field, so the id is put back: it is the key for lookups, the
    // talker list and the sharing.
    m_participants[index].participantId = participantId;
    publishParticipant(SimulatedConferenceEvent::Type::ParticipantUpdated, m_participants.at(index));
    return true;
}

bool SimulatedConferenceBridge::admitPendingParticipant(const QString& participantId, bool admit) {
    return answerPendingParticipant(participantId, admit, QString());
}

// Moves the person out of the lobby and, if admitted, into the meeting under the same id.
// Listeners hear the removal first and the join second, so they never see the person in both
// lists.
bool SimulatedConferenceBridge::answerPendingParticipant(const QString& participantId, bool admit,
                                                         const QString& moderatorName) {
    const int index = indexOf(m_pending, participantId);
    if (index < 0) {
        return false;
    }
    SimulatedConferenceParticipant participant = m_pending.takeAt(index);
    SimulatedConferenceEvent removed;
    removed.type = SimulatedConferenceEvent::Type::PendingRemoved;
    removed.participant = participant;
    // The value tells listeners how the wait ended: 1 admitted and 2 sent away when no moderator
    // is named, 4 and 5 for the same answers from a named moderator. The 3 in between is used by
    // cancelPendingParticipant.
    if (moderatorName.isEmpty()) {
        removed.value = admit ? 1 : 2;
    } else {
        removed.value = admit ? 4 : 5;
        removed.text = moderatorName;
    }
    publish(removed);
    if (admit) {
        participant.enterDate = Clock::current().now();
        m_participants.append(participant);
        SimulatedConferenceEvent joined;
        joined.type = SimulatedConferenceEvent::Type::ParticipantJoined;
        joined.participant = participant;
        publish(joined);
    }
    return true;
}

bool SimulatedConferenceBridge::cancelPendingParticipant(const QString& participantId) {
    const int index = indexOf(m_pending, participantId);
    if (index < 0) {
        return false;
    }
    SimulatedConferenceEvent removed;
    removed.type = SimulatedConferenceEvent::Type::PendingRemoved;
    removed.participant = m_pending.takeAt(index);
    removed.value = 3;
    publish(removed);
    return true;
}

bool SimulatedConferenceBridge::setRecordingStatus(int status, const QString& description) {
    if (status < 0 || status > 2) {
        return false;
    }
    // A null description, the default argument, keeps the old text, while an empty but non-null
    // one clears it. The text is stored before the status is compared, so a new description with
    // the same status is kept but sends no event.
    if (!description.isNull()) {
        m_recordingDescription = description;
    }
    if (status == m_recordingStatus) {
        return true;
    }
    m_recordingStatus = status;
    publishValue(SimulatedConferenceEvent::Type::RecordingChanged, status);
    return true;
}

void SimulatedConferenceBridge::publishParticipant(SimulatedConferenceEvent::Type type,
                                                   const SimulatedConferenceParticipant& participant) {
    SimulatedConferenceEvent event;
    event.type = type;
    event.participant = participant;
    publish(event);
}

void SimulatedConferenceBridge::publishValue(SimulatedConferenceEvent::Type type, int value) {
    SimulatedConferenceEvent event;
    event.type = type;
    event.value = value;
    publish(event);
}

void SimulatedConferenceBridge::setLocked(bool locked) {
    if (locked != m_locked) {
        m_locked = locked;
        publishValue(SimulatedConferenceEvent::Type::LockChanged, locked ? 1 : 0);
    }
}

void SimulatedConferenceBridge::setLectureModeActive(bool active) {
    if (active != m_lectureMode) {
        m_lectureMode = active;
        publishValue(SimulatedConferenceEvent::Type::LectureModeChanged, active ? 1 : 0);
    }
}

void SimulatedConferenceBridge::setVideoLayout(int layout) {
    if (layout != m_videoLayout) {
        m_videoLayout = layout;
        publishValue(SimulatedConferenceEvent::Type::LayoutChanged, layout);
    }
}

// Moderators are left out, and so are people already muted, which spares them a needless event.
// Each person muted here produces an update event of their own.
bool SimulatedConferenceBridge::muteAll() {
    for (const auto& participant : m_participants) {
        if (!participant.moderator && !participant.audioMutedByServer) {
            updateParticipant(participant.participantId,
                              [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
        }
    }
    return true;
}

// Moderators are not left out here, so one who was muted individually is unmuted as well.
bool SimulatedConferenceBridge::unmuteAll() {
    for (const auto& participant : m_participants) {
        if (participant.audioMutedByServer) {
            updateParticipant(participant.participantId,
                              [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = false; });
        }
    }
    return true;
}

void SimulatedConferenceBridge::setEntryExitToneActive(bool active) {
    if (active != m_entryExitTone) {
        m_entryExitTone = active;
        publishValue(SimulatedConferenceEvent::Type::EntryExitToneChanged, active ? 1 : 0);
    }
}

void SimulatedConferenceBridge::setContinuationActive(bool active) {
    if (active != m_continuation) {
        m_continuation = active;
        publishValue(SimulatedConferenceEvent::Type::ContinuationChanged, active ? 1 : 0);
    }
}

void SimulatedConferenceBridge::setStreamingStatus(int status) {
    if (status != m_streamingStatus) {
        m_streamingStatus = status;
        publishValue(SimulatedConferenceEvent::Type::StreamingChanged, status);
    }
}

// No state is kept, so every call publishes, even a repeated one. The error code is dropped when
// the service is back.
void SimulatedConferenceBridge::setServiceAvailable(bool available, int errorCode) {
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::ServiceChanged;
    event.value = available ? 1 : 0;
    event.errorCode = available ? 0 : errorCode;
    publish(event);
}

void SimulatedConferenceBridge::setWaitingToStart(bool waiting) {
    if (waiting == m_waitingToStart) {
        return;
    }
    m_waitingToStart = waiting;
    // Only the end of the wait is announced; going back to waiting changes the flag silently.
    if (!waiting) {
        publishValue(SimulatedConferenceEvent::Type::Started, 1);
    }
}

int SimulatedConferenceBridge::signInWithPortalUserToken(const QString& token) {
    if (m_portalSignInFailure != 0) {
        return m_portalSignInFailure;
    }
    m_portalSignIns.append(token);
    return 0;
}

void SimulatedConferenceBridge::end() {
    if (m_ended) {
        return;
    }
    // Set before the event goes out, so a listener that reacts by adding a participant gets an
    // empty id, and a second end() does nothing.
    m_ended = true;
    m_oneTimePin.clear();
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::Ended;
    publish(event);
    // Cleared only after publishing, since the listeners must still hear the Ended event.
    m_listeners.clear();
}

// Held weakly, so the bridge does not keep a client alive. Duplicates are not checked: a listener
// added twice hears each event twice until removeListener drops all its entries.
void SimulatedConferenceBridge::addListener(const std::weak_ptr<SimulatedConferenceListener>& listener) {
    m_listeners.push_back(listener);
}

void SimulatedConferenceBridge::removeListener(const SimulatedConferenceListener* listener) {
    std::erase_if(m_listeners, [listener](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == listener;
    });
}

// Delivery is synchronous and can nest: if a listener changes the bridge while hearing an event,
// the new event reaches everyone before the remaining listeners hear the first. A listener
// detached midway may still hear the current event, and one added midway starts with the next.
void SimulatedConferenceBridge::publish(const SimulatedConferenceEvent& event) {
    // A listener may detach while it hears the event: walk a copy.
    const auto listeners = m_listeners;
    for (const auto& weak : listeners) {
        if (auto listener = weak.lock()) {
            listener->conferenceBridgeDidChange(event);
        }
    }
    std::erase_if(m_listeners, [](const auto& weak) { return weak.expired(); });
}

bool SimulatedConferenceBridge::postChatMessage(const QString& senderId, const QString& recipientId,
                                                const QString& text) {
    // Both ends must be in the meeting itself, not in the lobby; an empty recipient means
    // everyone.
    if (!m_chatAvailable || m_ended || indexOf(m_participants, senderId) < 0 ||
        (!recipientId.isEmpty() && indexOf(m_participants, recipientId) < 0)) {
        return false;
    }
    m_chatMessages.append({senderId, recipientId, text, QDateTime::currentDateTimeUtc()});
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::ChatMessage;
    event.participant = m_participants.at(indexOf(m_participants, senderId));
    // A private message also goes to all listeners; the recipient id lets them tell whom it is
    // for.
    event.recipientId = recipientId;
    event.text = text;
    publish(event);
    return true;
}

void SimulatedConferenceBridge::setChatAvailable(bool available) {
    if (m_chatAvailable == available) {
        return;
    }
    m_chatAvailable = available;
    publishValue(SimulatedConferenceEvent::Type::ChatAvailabilityChanged, available ? 1 : 0);
}

bool SimulatedConferenceBridge::shareTestPicture(const QString& participantId) {
    const int index = indexOf(m_participants, participantId);
    if (index < 0 || m_ended) {
        return false;
    }
    if (m_sharingParticipantId == participantId) {
        return true;
    }
    // One sharer at a time. If p1 shares and p2 takes over, listeners first hear p1's update and
    // the sharing change that ends it, then p2's update and a sharing change with value 1.
    stopSharing();
    m_sharingParticipantId = participantId;
    m_participants[index].applicationSharing = true;
    publishParticipant(SimulatedConferenceEvent::Type::ParticipantUpdated, m_participants.at(index));
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::SharingChanged;
    event.participant = m_participants.at(index);
    event.value = 1;
    publish(event);
    return true;
}

bool SimulatedConferenceBridge::stopSharing() {
    if (m_sharingParticipantId.isEmpty()) {
        return false;
    }
    // The id is cleared before anything is published, so listeners that ask already see no sharer,
    // and a nested stopSharing answers false instead of repeating the events.
    const QString sharing = std::exchange(m_sharingParticipantId, QString());
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::SharingChanged;
    if (const int index = indexOf(m_participants, sharing); index >= 0) {
        m_participants[index].applicationSharing = false;
        publishParticipant(SimulatedConferenceEvent::Type::ParticipantUpdated, m_participants.at(index));
        event.participant = m_participants.at(index);
    }
    publish(event);
    return true;
}

// Publishes on every call, even when the time is the same as before.
void SimulatedConferenceBridge::setMeetingEndTime(const QDateTime& endTime) {
    m_meetingEndTime = endTime;
    SimulatedConferenceEvent event;
    event.type = SimulatedConferenceEvent::Type::MeetingEndTimeChanged;
    event.endTime = endTime;
    publish(event);
}
