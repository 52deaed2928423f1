#pragma once

#include "SimulatedConferenceEvent.h"
#include "SimulatedConferenceParticipant.h"

#include <QList>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SimulatedConferenceListener;

// A meet-me or ad-hoc conference on the simulated call server. Tests and the demo
// script it (people join, leave, talk, wait in the lobby); clients attached to it
// hear every change as an event, synchronously, on the main thread.
class SimulatedConferenceBridge : public std::enable_shared_from_this<SimulatedConferenceBridge> {
public:
    SimulatedConferenceBridge(QString number, QString subject, bool adHoc);

    const QString& number() const { return m_number; }
    const QString& subject() const { return m_subject; }
    void setSubject(const QString& subject);
    bool isAdHoc() const { return m_adHoc; }
    bool isEnded() const { return m_ended; }

    // Who is in the meeting and who waits in the lobby, in order of arrival.
    QList<SimulatedConferenceParticipant> participants() const { return m_participants; }
    QList<SimulatedConferenceParticipant> pendingParticipants() const { return m_pending; }
    std::optional<SimulatedConferenceParticipant> participant(const QString& participantId) const;
    QStringList talkerIds() const { return m_talkers; }

    // Scripting: a participant joins (or waits in the lobby when the meeting is locked
    // or asks for admission); answers the participant id.
    QString addParticipant(const QString& displayName, const QString& address, bool moderator = false);
    QString addPendingParticipant(const QString& displayName, const QString& address);
    bool removeParticipant(const QString& participantId);
    bool setTalking(const QString& participantId, bool talking);
    // One talker batch: exactly these participants talk now, loudest first (unknown
    // ids are left out); one event for the whole batch.
    void setTalkers(const QStringList& participantIds);
    // A participant the meeting dials out to: listed as connecting until it answers.
    QString addConnectingParticipant(const QString& displayName, const QString& address);
    bool setConnected(const QString& participantId);
    bool updateParticipant(const QString& participantId,
                           const std::function<void(SimulatedConferenceParticipant&)>& change);
    // A waiting participant is let in (true) or sent away (false).
    bool admitPendingParticipant(const QString& participantId, bool admit);
    bool cancelPendingParticipant(const QString& participantId);
    // Another moderator (by that name) lets the waiting participant in or sends it away.
    bool answerPendingParticipant(const QString& participantId, bool admit, const QString& moderatorName);

    // Meeting state.
    int recordingStatus() const { return m_recordingStatus; }
    QString recordingDescription() const { return m_recordingDescription; }
    bool setRecordingStatus(int status, const QString& description = QString());
    // Failure injection: starting, stopping, pausing and resuming the recording fail with
    // the code and change nothing until it is cleared (0).
    int recordingFailure() const { return m_recordingFailure; }
    void setRecordingFailure(int code) { m_recordingFailure = code; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool isLectureModeActive() const { return m_lectureMode; }
    void setLectureModeActive(bool active);
    int videoLayout() const { return m_videoLayout; }
    // Whether the bridge sends every participant's video as a stream of its own (the
    // default) or composes one picture in a layout that its participants choose.
    bool isMultiStream() const { return m_multiStream; }
    void setMultiStream(bool multiStream) { m_multiStream = multiStream; }
    // Failure injection: a bridge that forbids its participants' video. Clients read it
    // when they ask.
    bool isVideoAllowed() const { return m_videoAllowed; }
    void setVideoAllowed(bool allowed) { m_videoAllowed = allowed; }
    void setVideoLayout(int layout);
    // A passcode the dialling client must send before it is let in; empty for none. While
    // a one-time PIN is in force, that PIN.
    QString passcode() const { return m_oneTimePin.isEmpty() ? m_passcode : m_oneTimePin; }
    void setPasscode(const QString& passcode) { m_passcode = passcode; }
    // A virtual room that starts only once its owner has chosen a one-time PIN for the
    // meeting: until then the owner's calls without a PIN fail with 321 and everybody
    // else's with 320; the owner's call that sends one sets it, and the others enter it
    // as the passcode (the room's standing passcodes set none). The PIN lasts until the
    // meeting ends. Empty owner: no such room.
    QString oneTimePinOwner() const { return m_oneTimePinOwner; }
    void setOneTimePinOwner(const QString& ownerAddress) { m_oneTimePinOwner = ownerAddress; }
    bool requiresOneTimePin() const { return !m_oneTimePinOwner.isEmpty(); }
    QString oneTimePin() const { return m_oneTimePin; }
    void setOneTimePin(const QString& pin) { m_oneTimePin = pin; }
    // Failure injection: the owner's call that sends a PIN fails with the code (and sets
    // nothing) until it is cleared (0).
    int oneTimePinFailure() const { return m_oneTimePinFailure; }
    void setOneTimePinFailure(int code) { m_oneTimePinFailure = code; }
    QString moderatorPasscode() const { return m_moderatorPasscode; }
    void setModeratorPasscode(const QString& passcode) { m_moderatorPasscode = passcode; }
    // Failure injection: a participant's request to become moderator fails with the code
    // (whatever PIN it carries) until it is cleared (0).
    int moderatorRequestFailure() const { return m_moderatorRequestFailure; }
    void setModeratorRequestFailure(int code) { m_moderatorRequestFailure = code; }
    // Failure injection: the right passcode sent on the way in is answered with the code
    // instead of letting the caller in, until it is cleared (0): 20 puts the caller in
    // the lobby to wait for a moderator's approval, any other code (305: refused) leaves
    // the call waiting at the prompt.
    int passcodeEntryFailure() const { return m_passcodeEntryFailure; }
    void setPasscodeEntryFailure(int code) { m_passcodeEntryFailure = code; }
    bool muteAll();
    bool unmuteAll();
    bool isEntryExitToneActive() const { return m_entryExitTone; }
    void setEntryExitToneActive(bool active);
    bool isContinuationActive() const { return m_continuation; }
    void setContinuationActive(bool active);
    // 0 not streamed, 1 starting, 2 streamed.
    int streamingStatus() const { return m_streamingStatus; }
    void setStreamingStatus(int status);
    // The bridge loses its service to the meeting (with the SDK's error code for why, 0
    // for none) or gets it back; the clients hear it at once.
    void setServiceAvailable(bool available, int errorCode = 0);
    // Entry: the moderator passcode is asked for before anything else (an ordinary
    // participant answers with the passcode, or nothing when there is none).
    bool asksForModeratorPasscode() const { return m_asksForModeratorPasscode; }
    void setAsksForModeratorPasscode(bool asks) { m_asksForModeratorPasscode = asks; }
    // Participants other than moderators wait until a moderator arrives or the meeting
    // is started (the call server lets them in).
    bool isWaitingToStart() const { return m_waitingToStart; }
    void setWaitingToStart(bool waiting);
    // Ends the meeting for everybody.
    void end();

    // The meeting's chat: a message to everyone (no recipient) or to one participant,
    // from a participant in the meeting; false (nothing sent) otherwise, or while the
    // chat service is down.
    struct ChatMessage {
        QString senderId;
        QString recipientId;
        QString text;
        QDateTime time;
    };
    bool postChatMessage(const QString& senderId, const QString& recipientId, const QString& text);
    QList<ChatMessage> chatMessages() const { return m_chatMessages; }
    bool isChatAvailable() const { return m_chatAvailable; }
    // Whether the meeting has a chat at all (it has unless told otherwise).
    bool isChatEnabled() const { return m_chatEnabled; }
    // When the meeting is scheduled to end; null for an open end.
    QDateTime meetingEndTime() const { return m_meetingEndTime; }
    void setMeetingEndTime(const QDateTime& endTime);
    void setChatEnabled(bool enabled) { m_chatEnabled = enabled; }
    void setChatAvailable(bool available);

    // Failure injection: moderation requests on participants (mute, roles, hands) fail
    // with the code until it is cleared (0).
    int moderationFailure() const { return m_moderationFailure; }
    void setModerationFailure(int code) { m_moderationFailure = code; }
    void clearModerationFailure() { m_moderationFailure = 0; }
    // Failure injection: changes of the meeting's settings (lock, lecture mode, entry
    // and exit tones, continuation) fail with the code and change nothing until cleared.
    int settingsFailure() const { return m_settingsFailure; }
    void setSettingsFailure(int code) { m_settingsFailure = code; }
    void clearSettingsFailure() { m_settingsFailure = 0; }

    // The dial-in text the meeting gives its participants; empty: "Dial <number>".
    QString dialInInformation() const;
    void setDialInInformation(const QString& text) { m_dialInInformation = text; }
    // Failure injection: asking for the dial-in text fails with the code until cleared.
    int dialInFailure() const { return m_dialInFailure; }
    void setDialInFailure(int code) { m_dialInFailure = code; }

    // Far-end camera control: every request that reached the bridge, as
    // "<participant id>:<direction>", oldest first.
    QStringList cameraControlRequests() const { return m_cameraControlRequests; }
    void clearCameraControlRequests() { m_cameraControlRequests.clear(); }
    // Answers 0 and records the request, or the injected failure code.
    int requestCameraControl(const QString& participantId, int direction);
    int cameraControlFailure() const { return m_cameraControlFailure; }
    void setCameraControlFailure(int code) { m_cameraControlFailure = code; }

    // A portal's conference lets participants sign in with their portal user token (off
    // unless told); every token that signed in, oldest first.
    bool offersPortalSignIn() const { return m_offersPortalSignIn; }
    void setOffersPortalSignIn(bool offers) { m_offersPortalSignIn = offers; }
    QStringList portalSignIns() const { return m_portalSignIns; }
    // Answers 0 and records the token, or the injected failure code (nothing recorded).
    int signInWithPortalUserToken(const QString& token);
    int portalSignInFailure() const { return m_portalSignInFailure; }
    void setPortalSignInFailure(int code) { m_portalSignInFailure = code; }

    // Failure injection: removing a participant (drop, cancel of a dial-out) fails with
    // the code until cleared.
    int removalFailure() const { return m_removalFailure; }
    void setRemovalFailure(int code) { m_removalFailure = code; }

    // The meeting's collaboration (content sharing, whiteboard), which the bridge starts
    // for every client that joins, as it does with its chat. Failure injection: a bridge
    // without one (false) starts none for the clients that join from then on.
    bool offersCollaboration() const { return m_offersCollaboration; }
    void setOffersCollaboration(bool offers) { m_offersCollaboration = offers; }
    // A participant in the meeting shares a test picture with everybody, until it stops
    // or leaves; one at a time, a new one takes over. False (nothing shared) for an id
    // not in the meeting.
    bool shareTestPicture(const QString& participantId);
    bool stopSharing();
    QString sharingParticipantId() const { return m_sharingParticipantId; }

    // Clients attached to the bridge hear its events until they detach or die.
    void addListener(const std::weak_ptr<SimulatedConferenceListener>& listener);
    void removeListener(const SimulatedConferenceListener* listener);

private:
    void publish(const SimulatedConferenceEvent& event);
    void publishValue(SimulatedConferenceEvent::Type type, int value);
    void publishParticipant(SimulatedConferenceEvent::Type type, const SimulatedConferenceParticipant& participant);
    int indexOf(const QList<SimulatedConferenceParticipant>& list, const QString& participantId) const;
    QString nextParticipantId();

    QString m_number;
    QString m_subject;
    bool m_adHoc = false;
    bool m_ended = false;
    QList<SimulatedConferenceParticipant> m_participants;
    QList<SimulatedConferenceParticipant> m_pending;
    QStringList m_talkers;
    int m_recordingStatus = 0;
    int m_recordingFailure = 0;
    int m_moderatorRequestFailure = 0;
    int m_passcodeEntryFailure = 0;
    QString m_recordingDescription;
    bool m_locked = false;
    bool m_lectureMode = false;
    int m_videoLayout = 1;
    bool m_multiStream = true;
    bool m_videoAllowed = true;
    bool m_chatAvailable = true;
    bool m_chatEnabled = true;
    QDateTime m_meetingEndTime;
    QList<ChatMessage> m_chatMessages;
    QString m_passcode;
    QString m_moderatorPasscode;
    QString m_oneTimePinOwner;
    QString m_oneTimePin;
    int m_oneTimePinFailure = 0;
    bool m_entryExitTone = false;
    bool m_continuation = false;
    int m_streamingStatus = 0;
    bool m_asksForModeratorPasscode = false;
    bool m_waitingToStart = false;
    int m_nextId = 1;
    int m_moderationFailure = 0;
    int m_settingsFailure = 0;
    QString m_dialInInformation;
    int m_dialInFailure = 0;
    QStringList m_cameraControlRequests;
    int m_cameraControlFailure = 0;
    int m_removalFailure = 0;
    bool m_offersPortalSignIn = false;
    QStringList m_portalSignIns;
    int m_portalSignInFailure = 0;
    bool m_offersCollaboration = true;
    QString m_sharingParticipantId;
    std::vector<std::weak_ptr<SimulatedConferenceListener>> m_listeners;
};
