/*
 * Ties one call to the bridge that runs its meeting and gathers the meeting's state, permissions
 * and operations in one object. The bridge pointer decides whether the conference is active, and
 * the permission getters build on it, on the local user's role and on whether the call's backend
 * mixes conferences itself. Asking and acting are separate: a getter returns a KXCapability, while
 * an operation takes a completion handler. Participant changes are kept in shared data sets, and
 * single values such as the end time sit in plain fields. Call and delegate are held weakly, so
 * either may be gone when a method runs.
 */
#pragma once

#include "KXActiveParticipant.h"

#include "Platform/VornuKexcore/KXTypes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

// Forward declarations keep this header light. A source file that looks inside one of these types
// has to include its header itself, as the capabilities source does with KXDataSet.h before it
// calls count().
class KXCall;
class KXCapability;
class KXChat;
class KXConferenceBridgeListener;
class KXConferenceDelegate;
class KXConferenceDrovik;
class KXDataSet;
class KXDroppedParticipant;
class KXParticipant;
class KXPendingParticipant;
class KXVideoChannel;
class SimulatedCallServer;
class SimulatedConferenceBridge;
// A scoped enum declared without a base type has int beneath it, so entryRequired can take it by
// value from this line alone. The definition must keep that underlying type or the two
// declarations clash.
enum class SimulatedConferenceEntryStep;
// Known here by name only, so the methods below can take it just by reference.
struct SimulatedConferenceEvent;
struct SimulatedConferenceParticipant;

// The conference side of a call. Every call has one; it comes alive when the call
// joins a conference (a meet-me number, an escalation or a merge). Participants are
// kept in data sets, each with its own delegates; the conference delegate hears the
// same changes afterwards. addParticipantFromCall may be called from any thread.
class KXConference : public std::enable_shared_from_this<KXConference> {
    // Passkey for the constructor. The name is private to the class and its friends, which steers
    // creation through make, while the constructor itself stays public and so within reach of
    // std::make_shared.
    struct Token {};

public:
    using DialInHandler = std::function<void(const QString& information, const std::optional<Error>& error)>;

    // The object has to be owned by a shared_ptr, because shared_from_this throws and
    // weak_from_this is empty without one. The call comes in weak, so holding the conference does
    // not keep its call alive.
    KXConference(Token, std::weak_ptr<KXCall> call, std::shared_ptr<SimulatedCallServer> server);
    ~KXConference();

    // Null when no delegate was set or the last one has been destroyed. The returned pointer keeps
    // the delegate alive for as long as the caller holds it, so lock once and use that result.
    std::shared_ptr<KXConferenceDelegate> delegate() const { return m_delegate.lock(); }
    // Takes no ownership: whoever sets the delegate must keep a shared_ptr to it, or the calls
    // stop reaching it. Setting another replaces the first, since there is room for one.
    void setDelegate(std::weak_ptr<KXConferenceDelegate> delegate) { m_delegate = std::move(delegate); }

    // --- Capabilities -----------------------------------------------------------------
    std::shared_ptr<KXCapability> removeParticipantCapability() const;
    // The conditions are worked out at the moment of the call from the current bridge, role and
    // recording state. Ask again after a change instead of acting on a result kept from earlier.
    std::shared_ptr<KXCapability> removeLastParticipantCapability() const;
    std::shared_ptr<KXCapability> endConferenceCapability() const;
    std::shared_ptr<KXCapability> moderationCapability() const;
    std::shared_ptr<KXCapability> videoPinCapability() const;
    std::shared_ptr<KXCapability> inConferenceChatCapability() const;
    // Pairing with a room system over the meeting's link: while the meeting runs.
    std::shared_ptr<KXCapability> drovikCapability() const;
    std::shared_ptr<KXCapability> acceptDenyPendingParticipantCapability() const;
    std::shared_ptr<KXCapability> muteAllParticipantsCapability() const;
    std::shared_ptr<KXCapability> unmuteAllParticipantsCapability() const;
    std::shared_ptr<KXCapability> assignRecordingNameCapability() const;
    std::shared_ptr<KXCapability> startRecordingCapability() const;
    std::shared_ptr<KXCapability> stopRecordingCapability() const;
    std::shared_ptr<KXCapability> pauseRecordingCapability() const;
    std::shared_ptr<KXCapability> resumeRecordingCapability() const;
    std::shared_ptr<KXCapability> updateLectureModeCapability() const;
    std::shared_ptr<KXCapability> updateEntryExitToneStatusCapability() const;
    std::shared_ptr<KXCapability> updateContinuationStatusCapability() const;
    std::shared_ptr<KXCapability> updateLockCapability() const;
    std::shared_ptr<KXCapability> addTerminalIPAddressViaDialoutCapability() const;
    std::shared_ptr<KXCapability> addParticipantViaDialoutCapability() const;
    // Concerns a mute imposed by the server. A participant who is not muted that way has nothing
    // to lift and is refused, and lecture mode blocks it as well.
    std::shared_ptr<KXCapability> unmuteSelfAudioCapability() const;
    std::shared_ptr<KXCapability> retrieveParticipantListCapability() const;
    std::shared_ptr<KXCapability> updateVideoLayoutCapability() const;
    std::shared_ptr<KXCapability> updateVideoSelfSeeCapability() const;
    std::shared_ptr<KXCapability> updateVideoAllowedCapability() const;
    // Needs a running meeting that is not ad hoc. The two refusals carry different reasons, so a
    // caller can tell "not now" from "not for this kind of meeting".
    std::shared_ptr<KXCapability> retrieveDialInInformationCapability() const;
    std::shared_ptr<KXCapability> updateDisplayVideoParticipantNameCapability() const;
    std::shared_ptr<KXCapability> extendMeetingCapability() const;
    std::shared_ptr<KXCapability> requestToBecomeModeratorCapability() const;
    std::shared_ptr<KXCapability> signInCapability() const;
    std::shared_ptr<KXCapability> raiseHandCapability() const;
    // The counterpart of raiseHandCapability. At most one of the two is granted at a time, and
    // neither is while there is no local participant.
    std::shared_ptr<KXCapability> lowerHandCapability() const;
    // Whether the other call may be merged into this conference; nothing when it
    // cannot be asked (no call).
    std::shared_ptr<KXCapability> getAddParticipantFromCallCapability(const std::shared_ptr<KXCall>& call) const;

    // --- State ------------------------------------------------------------------------
    bool isActive() const { return m_bridge != nullptr; }
    bool isAdHoc() const;
    QString subject() const;
    bool isLectureModeActive() const;
    bool isRecordingActive() const;
    bool isRecordingPaused() const;
    QString recordingDescription() const;
    bool isContinuationActive() const { return m_continuation; }
    bool isEntryExitToneActive() const { return m_entryExitTone; }
    bool isLocked() const;
    KXConferenceEncryptionStatus encryptionStatus() const { return KXConferenceEncryptionStatus::Encrypted; }
    KXConferenceStreamingStatus streamingStatus() const;
    // The call reached a meeting that waits for its moderator.
    bool isWaitingToStart() const { return m_waitingToStart; }
    bool isPinRequiredToBecomeModerator() const;
    bool isPasscodeRequiredToEnterConference() const;
    bool isExternalAdmissionRequiredToEnterConference() const { return false; }
    bool isVideoAllowed() const;
    bool videoSelfSeeActive() const { return m_selfSee; }
    bool displayVideoParticipantNameActive() const { return m_namesOnVideo; }
    KXVideoLayout videoLayout() const;
    QList<int> supportedVideoLayouts() const;
    // A default QDateTime is null, so until an end time is known this returns an invalid value.
    // Check isValid() before showing it or calculating with it.
    QDateTime meetingEndTime() const { return m_meetingEndTime; }
    bool isLocalUserModerator() const;
    // Can be null, and the capability getters that use it test for that first. Callers need the
    // same check.
    std::shared_ptr<KXActiveParticipant> localParticipant() const;
    // The meeting's link to a room system, made on first use.
    std::shared_ptr<KXConferenceDrovik> drovik() const;
    // The meeting's chat, made on first use.
    std::shared_ptr<KXChat> inConferenceChat();

    QList<std::shared_ptr<KXActiveParticipant>> participants() const;
    QList<std::shared_ptr<KXPendingParticipant>> pendingParticipants() const;
    QList<std::shared_ptr<KXDroppedParticipant>> droppedParticipants() const;
    // Every participant shown on one of the call's video channels.
    QList<std::shared_ptr<KXActiveParticipant>> activeVideoSourceParticipants() const;

    // Hands out the live set, not a copy: the caller shares it with the conference and sees later
    // changes. participants() returns a list by value instead, which stays as it was when taken.
    std::shared_ptr<KXDataSet> activeParticipants() const { return m_active; }
    std::shared_ptr<KXDataSet> activeTalkerParticipants() const { return m_talkers; }
    std::shared_ptr<KXDataSet> recentTalkerParticipants() const { return m_recentTalkers; }
    std::shared_ptr<KXDataSet> pendingParticipantsDS() const { return m_pending; }
    std::shared_ptr<KXDataSet> droppedParticipantsDS() const { return m_dropped; }

    // --- Operations ------------------------------------------------------------------
    void addParticipant(const QString& address, KXCompletionHandler completionHandler);
    void addParticipantFromCall(const std::shared_ptr<KXCall>& call, KXCompletionHandler completionHandler);
    void addTerminal(const QString& ipAddress, KXCompletionHandler completionHandler);
    void removeParticipant(const std::shared_ptr<KXParticipant>& participant, KXCompletionHandler completionHandler);
    // Goes with removeLastParticipantCapability, which wants more than one entry in the active set
    // besides the moderator role.
    void removeLastParticipantWithCompletionHandler(KXCompletionHandler completionHandler);
    void endConferenceWithCompletionHandler(KXCompletionHandler completionHandler);
    void extendMeeting(int minutes, KXCompletionHandler completionHandler);
    void muteAllParticipantsWithCompletionHandler(KXCompletionHandler completionHandler);
    void unmuteAllParticipantsWithCompletionHandler(KXCompletionHandler completionHandler);
    void setEntryExitToneActive(bool active, KXCompletionHandler completionHandler);
    void setContinuationActive(bool active, KXCompletionHandler completionHandler);
    void startRecording(const QString& recordingName, const QString& recordingDescription,
                        KXCompletionHandler completionHandler);
    void startRecordingWithCompletionHandler(KXCompletionHandler completionHandler);
    void stopRecordingWithCompletionHandler(KXCompletionHandler completionHandler);
    void pauseRecordingWithCompletionHandler(KXCompletionHandler completionHandler);
    void resumeRecordingWithCompletionHandler(KXCompletionHandler completionHandler);
    // Goes with requestToBecomeModeratorCapability, which refuses a user who already is moderator,
    // and any conference that the user's own agent mixes.
    void requestToBecomeModerator(const QString& passcode, KXCompletionHandler completionHandler);
    void sendRequestToEnterLockedConferenceWithCompletionHandler(KXCompletionHandler completionHandler);
    void sendPasscode(const QString& passcode, KXCompletionHandler completionHandler);
    void setLocked(bool locked, KXCompletionHandler completionHandler);
    void setLectureModeActive(bool active, KXCompletionHandler completionHandler);
    void setVideoLayout(KXVideoLayout layout, KXCompletionHandler completionHandler);
    void setVideoSelfSeeActive(bool active, KXCompletionHandler completionHandler);
    void setDisplayVideoParticipantNameActive(bool active, KXCompletionHandler completionHandler);
    // Points normalised 0-1 from the top left.
    void pinVideoWithSourcePoint(const QPointF& sourcePoint, const QPointF& destinationPoint,
                                 KXCompletionHandler completionHandler);
    void retrieveDialInInformationWithCompletionHander(DialInHandler completionHandler);
    // Once m_signedInToPortal is set, signInCapability refuses another sign-in for this
    // conference.
    void signInWithPortalUserToken(const QString& token, KXCompletionHandler completionHandler);
    void raiseHandWithCompletionHandler(KXCompletionHandler completionHandler);
    void lowerHandWithCompletionHandler(KXCompletionHandler completionHandler);

private:
    // The private methods below are the internal side of the conference. Friendship opens them to
    // these classes without offering them to the user interface.
    friend class KXCall;
    friend class KXCallService;
    friend class KXConferenceBridgeListener;
    friend class KXActiveParticipant;
    friend class KXPendingParticipant;
    friend class KXChat;

    // Returns a shared_ptr because the class relies on enable_shared_from_this. Friends should
    // create conferences here and not by calling the constructor.
    static std::shared_ptr<KXConference> make(const std::shared_ptr<KXCall>& call,
                                              std::shared_ptr<SimulatedCallServer> server);
    void attach(const std::shared_ptr<SimulatedConferenceBridge>& bridge);
    // The bridge the call reached asks something before it lets the user in.
    void entryRequired(const std::shared_ptr<SimulatedConferenceBridge>& bridge, SimulatedConferenceEntryStep step);
    void detach();
    QString videoSourceLabel(int channelIndex) const;
    void assignVideoChannels(const QList<std::shared_ptr<KXVideoChannel>>& channels);
    // Names the participant by its id string, the same key type that m_participantsById uses, so a
    // request needs no pointer to a participant object.
    void participantRequest(const QString& participantId, KXActiveParticipant::Request request,
                            KXCompletionHandler completionHandler);
    void admitPending(const QString& participantId, bool admit, KXCompletionHandler completionHandler);
    void cameraControl(const QString& participantId, int direction, KXCompletionHandler completionHandler);

    void bridgeDidChange(const SimulatedConferenceEvent& event);
    void apply(const SimulatedConferenceEvent& event);
    std::shared_ptr<KXActiveParticipant> participantFor(const SimulatedConferenceParticipant& source);
    void updateParticipant(const std::shared_ptr<KXActiveParticipant>& participant,
                           const SimulatedConferenceParticipant& source);
    void applyTalkers(const QStringList& talkerIds);
    // The callback receives the delegate by reference together with a shared pointer to this
    // conference. That pointer is the first argument of the KXConferenceDelegate notifications, so
    // the callback can pass it straight on.
    void notify(std::function<void(KXConferenceDelegate&, const std::shared_ptr<KXConference>&)> callback);
    void complete(KXCompletionHandler handler, int code);
    // The capability is an argument because each recording step has its own: starting needs no
    // recording, stopping needs one, pausing needs one that is not yet paused and resuming needs a
    // paused one.
    void requestRecording(int status, const std::shared_ptr<KXCapability>& capability, const QString& description,
                          KXCompletionHandler completionHandler);
    // The default of true leaves only the bridge and the role to check. Pass a condition for a
    // control that also depends on the state of the meeting.
    std::shared_ptr<KXCapability> moderatorOnly(bool condition = true) const;
    // The user's own agent mixes this conference's calls: no bridge stands behind it.
    bool isMixedLocally() const;
    // What only a bridge gives: refused as not supported where the agent mixes.
    std::shared_ptr<KXCapability> bridgeFeature(bool condition = true) const;
    // Identifies the call towards its backend, which uses the number in hostsLocalMix to tell
    // whether this dialog belongs to a conference the agent hosts.
    qint64 dialogId() const;

    // Lock it and test the result at each use. A strong pointer here would form a cycle if the
    // call in turn owned its conference.
    std::weak_ptr<KXCall> m_call;
    std::shared_ptr<SimulatedCallServer> m_server;
    // Null means not active: isActive() is nothing more than a test of this pointer. Test it
    // before each use, since several getters can be asked outside a meeting.
    std::shared_ptr<SimulatedConferenceBridge> m_bridge;
    bool m_signedInToPortal = false;
    // Kept apart from m_bridge so that a meeting still being entered does not make isActive()
    // true.
    std::shared_ptr<SimulatedConferenceBridge> m_entryBridge; // on the way in
    bool m_waitingToStart = false;
    std::shared_ptr<KXConferenceBridgeListener> m_listener;
    std::weak_ptr<KXConferenceDelegate> m_delegate;
    // Has to be set for the whole life of the conference: removeLastParticipantCapability calls
    // count() on it without a null check. The getters above also hand these sets out as they are.
    std::shared_ptr<KXDataSet> m_active;
    std::shared_ptr<KXDataSet> m_talkers;
    std::shared_ptr<KXDataSet> m_recentTalkers;
    std::shared_ptr<KXDataSet> m_pending;
    std::shared_ptr<KXDataSet> m_dropped;
    QHash<QString, std::shared_ptr<KXActiveParticipant>> m_participantsById;
    QString m_localAddress;
    QList<qint32> m_videoChannelIds;
    QDateTime m_meetingEndTime;
    // The only one of these flags that starts out true: self view reads as on until something
    // changes it, while names, continuation and tones read as off.
    bool m_selfSee = true;
    bool m_namesOnVideo = false;
    bool m_continuation = false;
    bool m_entryExitTone = false;
    bool m_started = false;
    std::shared_ptr<KXChat> m_chat;
    // Mutable because drovik() is const yet creates the link when first asked for it.
    mutable std::shared_ptr<KXConferenceDrovik> m_drovik;
};
