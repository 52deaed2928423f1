#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXTypes.h"

#include <QPointF>
#include <QString>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KXActiveParticipant;
class KXPendingParticipant;
class VQX3CallSession;

// A conference's moderation and recording as its call session asks for them: the
// meeting's length, muting everyone, the recording (named, started, stopped, paused),
// the lobby (admitting or refusing who waits, with the requests in flight), the video
// layout and pins, the passcode and becoming moderator, lowered hands, room systems
// dialled in, the server's unmute and ending the conference. Refusals by a capability
// are logged only. Owned by its call session and never outliving it.
class VQX3CallModeration {
public:
    explicit VQX3CallModeration(VQX3CallSession& session) : m_session(session) {}
    VQX3CallModeration(const VQX3CallModeration&) = delete;
    VQX3CallModeration& operator=(const VQX3CallModeration&) = delete;

    void extendMeetingWithMinutes(int minutes);
    void conferenceModeratorMuteAllParticipants();
    void startRecordingWithName(const QString& name, const QString& recordingDescription);
    void toggleConferenceRecording();
    void togglePauseConferenceRecording();
    void requestConferenceAdmission();
    void acceptPendingParticipant(const std::shared_ptr<KXPendingParticipant>& participant);
    void denyPendingParticipant(const std::shared_ptr<KXPendingParticipant>& participant);
    // The user's choice is saved only once the conference took it.
    void setVideoLayout(int layout);
    void initializeVideoLayout();
    void updateConferenceProperties();
    // The caller's completion hears the conference's answer (also "still waiting", 20);
    // it is not called once the session is gone.
    void sendPasscode(const QString& passcode, std::function<void(const std::optional<Error>&)> completionHandler = {});
    bool requestToBecomeModeratorCapabilityAllowed() const;
    void requestToBecomeModeratorWithPasscode(const QString& passcode);
    void lowerParticipantHand(const std::shared_ptr<KXActiveParticipant>& participant);
    // Moves the video shown at one layout position (0-1 from the top left) to another;
    // equal points send nothing.
    void pinVideoWithSourcePoint(const QPointF& sourcePoint, const QPointF& destinationPoint);
    // Pins the first selected participant's video to the position.
    void pinVideoWithDestinationPoint(const QPointF& destinationPoint);
    void setDisplayVideoParticipantNameActive(bool active);
    bool isUpdateDisplayVideoParticipantNameAllowed() const;
    // The fixed video layouts the conference offers; nothing without a conference.
    std::optional<QList<int>> conferenceSupportedVideoLayouts() const;
    // Dials a room system into the conference by its address.
    void addTerminalToConference(const QString& address);
    // Asks the server to unmute the local participant.
    void remoteUnmuteWithCompletionHandler(KXCompletionHandler completionHandler);
    void terminateConference();
    // What the conference allows this participant (refused without a conference).
    bool terminateConferenceCapabilityAllowed() const;
    bool videoPinCapabilityAllowed() const;
    bool inConferenceChatCapabilityAllowed() const;
    bool acceptDenyPendingParticipantAllowed() const;
    bool muteEveryoneCapabilityAllowed() const;
    bool unmuteEveryoneCapabilityAllowed() const;
    bool assignRecordingNameCapabilityAllowed() const;
    bool startRecordingCapabilityAllowed() const;
    bool stopRecordingCapabilityAllowed() const;
    bool pauseRecordingCapabilityAllowed() const;
    bool resumeRecordingCapabilityAllowed() const;
    bool recordingCapabilityAllowed() const;
    bool lecturerModeCapabilityAllowed() const;
    bool entryTonesCapabilityAllowed() const;
    bool continuationCapabilityAllowed() const;
    bool lockMeetingCapabilityAllowed() const;
    bool addTerminalIPAddressViaDialoutCapabilityAllowed() const;
    bool unmuteLocalParticipantCapabilityAllowed() const;
    bool extendMeetingCapablityAllowed() const;
    bool isDialInformationRetrievalAllowed() const;
    // The conference's current state.
    bool isConferenceRecordingActive() const;
    bool isConferenceRecordingPaused() const;
    bool isConferenceRecordingActiveOrPaused() const {
        return isConferenceRecordingPaused() || isConferenceRecordingActive();
    }
    bool isConferenceLectureModeActive() const;
    bool isConferenceContinuationActive() const;
    bool isConferenceEntryToneActive() const;
    bool isConferenceLocked() const;
    bool isConferenceStreamed() const;

    QStringList pendingParticipantIdsWithLocalModeratorAdmittanceRequests() const {
        return m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests;
    }
    bool isVideoLayoutsInitialized() const { return m_videoLayoutsInitialized; }
    // A two-party call shown as a conference for its sharing has its two parties.
    quint64 conferenceActiveParticipantsCount() const;
    quint64 conferencePendingParticipantsCount() const { return m_conferencePendingParticipantsCount; }
    // The conference settings already reported once, one bit each.
    qint64 initializedConferenceCapabilitiesFlag() const { return m_initializedConferenceCapabilitiesFlag; }
    // Marks a conference setting as reported; false when it was reported before.
    bool initializeConferenceCapability(qint64 bit);

private:
    // Admits (or refuses) a waiting participant; the id counts as in flight until the
    // conference answered.
    void answerPendingParticipantRequest(const std::shared_ptr<KXPendingParticipant>& participant, bool admit);

    VQX3CallSession& m_session;
    qint64 m_initializedConferenceCapabilitiesFlag = 0;
    bool m_videoLayoutsInitialized = false;
    QStringList m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests;
    quint64 m_conferenceActiveParticipantsCount = 0;
    quint64 m_conferencePendingParticipantsCount = 0;
};
