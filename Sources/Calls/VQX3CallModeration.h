#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXTypes.h"

#include <QPointF>
#include <QString>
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
    void setVideoLayout(int layout);
    void initializeVideoLayout();
    void updateConferenceProperties();
    void sendPasscode(const QString& passcode, std::function<void(const std::optional<Error>&)> completionHandler);
    bool requestToBecomeModeratorCapabilityAllowed() const;
    void requestToBecomeModeratorWithPasscode(const QString& passcode);
    void lowerParticipantHand(const std::shared_ptr<KXActiveParticipant>& participant);
    void pinVideoWithSourcePoint(const QPointF& sourcePoint, const QPointF& destinationPoint);
    void pinVideoWithDestinationPoint(const QPointF& destinationPoint);
    void setDisplayVideoParticipantNameActive(bool active);
    void addTerminalToConference(const QString& address);
    void remoteUnmuteWithCompletionHandler(KXCompletionHandler completionHandler);
    void terminateConference();
    QStringList pendingParticipantIdsWithLocalModeratorAdmittanceRequests() const {
        return m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests;
    }
    bool isVideoLayoutsInitialized() const { return m_videoLayoutsInitialized; }
    quint64 conferenceActiveParticipantsCount() const { return m_conferenceActiveParticipantsCount; }
    quint64 conferencePendingParticipantsCount() const { return m_conferencePendingParticipantsCount; }

private:
    // Admits (or refuses) a waiting participant; the id counts as in flight until the
    // conference answered.
    void answerPendingParticipantRequest(const std::shared_ptr<KXPendingParticipant>& participant, bool admit);

    VQX3CallSession& m_session;
    bool m_videoLayoutsInitialized = false;
    QStringList m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests;
    quint64 m_conferenceActiveParticipantsCount = 0;
    quint64 m_conferencePendingParticipantsCount = 0;
};
