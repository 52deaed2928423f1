/*
 * Withdraws a call's delivered system notifications, looks up participants by id or address, and
 * answers what the call menus ask about the call. Both removal methods share one filter, which
 * compares the call id stored in a notification with m_callId and leaves the rest of the match to
 * a predicate. The menu part consists of constant tables: lists of feature identifiers, and maps
 * from an identifier to a query that takes the session as its argument. Such a query goes from the
 * session to the part that knows the answer, such as transfers() or moderation(), and the call
 * feature queries go on to VQX3CallSessionHosts. The tables keep no session, so one copy serves
 * several calls.
 */
#include "VQX3CallSession.h"
#include "VQX3CallSessionHosts.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallMenuFeatureIdentifiers.h"
#include "Sources/Calls/VQX3ConferenceParticipantsDelegate.h"
#include "Sources/Calls/VQX3YqConferenceCreationHandler.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Platform/Foundation/SharedInstances.h"

// --- System notifications of this call ----------------------------------------------------------

void VQX3CallSession::removeUserNotifications(const std::function<bool(const QVariantMap&)>& matches) {
    const auto center = UserNotificationCenter::defaultUserNotificationCenter();
    // Matches are gathered first and removed in a second loop, so that nothing is withdrawn while
    // the delivered notifications are still being walked.
    QList<UserNotificationPtr> collected;
    for (const auto& notification : center->deliveredNotifications()) {
        const QVariantMap& info = notification->userInfo;
        bool isNumber = false;
        // A missing or non-numeric call id converts to 0 with isNumber false. Testing the flag
        // keeps such a notification from being taken for one of a call whose id is 0.
        const qint64 callId = info.value(VQX3UserNotificationCallIdKey).toLongLong(&isNumber);
        // The call id is compared before the predicate runs, so a predicate sees only
        // notifications of this call and need not check the id itself.
        if (isNumber && callId == m_callId && matches(info)) {
            collected.append(notification);
        }
    }
    for (const auto& notification : collected) {
        center->removeDeliveredNotification(notification);
    }
}

void VQX3CallSession::removeUserNotificationsWithType(quint64 type) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("removeUserNotificationsWithType:"));
    VQX3Log::debug("[%@] Removing all user notifications with type '%lu' for call with id '%lu'. { Called from: %@ }",
                   ClassName, type, m_callId, description());
    // Takes every notification of this type for the call, whichever participant it names; the
    // overload with a participantId narrows it to one.
    removeUserNotifications([type](const QVariantMap& info) {
        bool isNumber = false;
        // The conversion sets isNumber before the right side of && reads it, so the operands must
        // keep this order. Without the flag, a notification lacking a type would read as 0 and
        // match type 0.
        return info.value(VQX3UserNotificationTypeKey).toULongLong(&isNumber) == type && isNumber;
    });
}

void VQX3CallSession::removeUserNotificationsWithType(quint64 type, const QString& participantId) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("removeUserNotificationsWithType:participantId:"));
    VQX3Log::debug("[%@] Removing user notifications with type '%lu' for participantId '%@' for call with id '%lu'. { "
                   "Called from: %@ }",
                   ClassName, type, participantId, m_callId, description());
    removeUserNotifications([type, participantId](const QVariantMap& info) {
        bool isNumber = false;
        // The id must be stored as a string. toString() alone would turn a stored number 42 into
        // "42" and a missing id into an empty string, and either could then equal participantId.
        const QVariant id = info.value(VQX3UserNotificationParticipantIdKey);
        return info.value(VQX3UserNotificationTypeKey).toULongLong(&isNumber) == type && isNumber &&
               id.typeId() == QMetaType::QString && id.toString() == participantId;
    });
}

std::shared_ptr<KXPendingParticipant>
VQX3CallSession::pendingParticipantForUserNotification(const UserNotification& notification) const {
    const QString participantId = notification.userInfo.value(VQX3UserNotificationParticipantIdKey).toString();
    // A notification without a participant id ends here, so that an empty id is not compared with
    // the participants' ids.
    if (participantId.isEmpty()) {
        return nullptr;
    }
    for (const auto& participant : participants().conferencePendingDataSetParticipants()) {
        if (participant && participant->participantId() == participantId) {
            // The search stops at the first participant with this id. If that one is not a
            // KXPendingParticipant, the cast gives null and later entries are not tried.
            return std::dynamic_pointer_cast<KXPendingParticipant>(participant);
        }
    }
    return nullptr;
}

bool VQX3CallParticipants::participantsSet(const std::shared_ptr<KXDataSet>& dataSet, const QString& address) {
    // The address must match exactly: no scheme, case or parameters are evened out here. A null
    // data set counts as not containing the address, and an index of 0 or more means found.
    return dataSet && dataSet->indexWhere([&](const KXParticipant& p) { return p.address() == address; }) >= 0;
}

bool VQX3CallSession::shouldMuteLocallyIfMutedByServer() const {
    // A conference that is still waiting to start rules out local muting, whatever the call's
    // state.
    if (m_conference && m_conference->isWaitingToStart()) {
        return false;
    }
    // Either setting alone is enough to answer false.
    if (callEngineSettings().isOtherPhoneActivated() || callEngineSettings().isSharedControlEnabled()) {
        return false;
    }
    // The three states around holding, going in, held and coming out, answer false. Every other
    // state passes, including Idle, which callState() also gives when the session has no call.
    const KXCallState state = callState();
    return state != KXCallState::Holding && state != KXCallState::Held && state != KXCallState::Unholding;
}

bool VQX3CallModeration::initializeConferenceCapability(qint64 bit) {
    // Answers true only the first time a bit is passed, so a caller can run one-time set-up on it.
    // With the flag at 0b0101, bit 0b0010 gives true and leaves 0b0111; the same bit again gives
    // false. Pass a single bit: a mask with one bit already set is refused whole.
    if (m_initializedConferenceCapabilitiesFlag & bit) {
        return false;
    }
    m_initializedConferenceCapabilitiesFlag |= bit;
    return true;
}

// --- Visibility of the conference window's parts -------------------------------------------------

bool VQX3CallParticipants::MSSConferenceNameBannersHidden() const {
    return VQX3DeviceDefaults::shouldHideUserNameBanners();
}

void VQX3CallParticipants::setMSSConferenceNameBannersHidden(bool hidden) {
    // The setting is stored in the device defaults without a call id, so it is not kept per call.
    // It is written before the notification is posted, so that an observer reading it back gets
    // the new value.
    VQX3DeviceDefaults::setShouldHideUserNameBanners(hidden);
    m_session.post(VQX3ConferenceNameBannersVisibilityDidChangeNotification);
}

// --- Call menus ------------------------------------------------------------------------------------

const QStringList& VQX3CallMenuFeatures::featuresToDisable() {
    // Built once, on the first call, and returned by reference. Each identifier here has its query
    // in featuresToDisableSelectorMap(), so an identifier added to one belongs in the other too.
    static const QStringList features{
        VQX3HoldFeatureIdentifier,
        VQX3DialNewParticipantFeatureIdentifier,
        VQX3DropLastParticipantFeatureIdentifier,
        VQX3ExtendCallFeatureIdentifier,
        VQX3ExclusionFeatureIdentifier,
        VQX3TransferCallFeatureIdentifier,
        VQX3TransferToExtensionCallFeatureIdentifier,
        VQX3MuteEveryoneFeatureIdentifier,
        VQX3UnmuteEveryoneFeatureIdentifier,
        VQX3RecordingFeatureIdentifier,
        VQX3LecturerModeFeatureIdentifier,
        VQX3EntryTonesFeatureIdentifier,
        VQX3ContinuationFeatureIdentifier,
        VQX3LockMeetingFeatureIdentifier,
        VQX3AddCollaborationFeatureIdentifier,
        VQX3CallParkFeatureIdentifier,
        VQX3TerminateConferenceFeatureIdentifier,
        VQX3AutomaticCallbackFeatureIdentifier,
        VQX3CameraControlIdentifier,
        VQX3DialInInformationIdentifier,
        VQX3ExtendMeetingFeatureIdentifier,
    };
    return features;
}

const std::map<QString, VQX3CallMenuFeatures::FeatureQuery>& VQX3CallMenuFeatures::featuresToDisableSelectorMap() {
    using S = VQX3CallSession;
    // A true answer means the feature is allowed, although the table is named for disabling.
    // FeatureQuery accepts both a pointer to a session method, as for hold, and a lambda that
    // first steps to the part of the session holding the answer.
    static const std::map<QString, FeatureQuery> map{
        {VQX3HoldFeatureIdentifier, &S::holdCapabilityAllowed},
        {VQX3DialNewParticipantFeatureIdentifier,
         [](const S& s) { return s.transfers().dialNewParticipantCallMenuCapabilityAllowed(); }},
        {VQX3DropLastParticipantFeatureIdentifier,
         [](const S& s) { return s.transfers().dropLastYQParticipantCapabilityAllowed(); }},
        {VQX3ExtendCallFeatureIdentifier, [](const S& s) { return s.callFeatures().extendCapabilityAllowed(); }},
        {VQX3ExclusionFeatureIdentifier, [](const S& s) { return s.callFeatures().exclusionCapabilityAllowed(); }},
        {VQX3TransferCallFeatureIdentifier, [](const S& s) { return s.transfers().transferCapabilityAllowed(); }},
        {VQX3TransferToExtensionCallFeatureIdentifier,
         [](const S& s) { return s.transfers().callCanBeTransferedToExtension(); }},
        {VQX3MuteEveryoneFeatureIdentifier, [](const S& s) { return s.moderation().muteEveryoneCapabilityAllowed(); }},
        {VQX3UnmuteEveryoneFeatureIdentifier,
         [](const S& s) { return s.moderation().unmuteEveryoneCapabilityAllowed(); }},
        {VQX3RecordingFeatureIdentifier, [](const S& s) { return s.moderation().recordingCapabilityAllowed(); }},
        {VQX3LecturerModeFeatureIdentifier, [](const S& s) { return s.moderation().lecturerModeCapabilityAllowed(); }},
        {VQX3EntryTonesFeatureIdentifier, [](const S& s) { return s.moderation().entryTonesCapabilityAllowed(); }},
        {VQX3ContinuationFeatureIdentifier, [](const S& s) { return s.moderation().continuationCapabilityAllowed(); }},
        {VQX3LockMeetingFeatureIdentifier, [](const S& s) { return s.moderation().lockMeetingCapabilityAllowed(); }},
        // The call menus' Start Sharing entries carry this identifier, also in a conference
        // whose collaboration runs, where the moderator, presenter or lecturer may share.
        {VQX3AddCollaborationFeatureIdentifier,
         [](const S& s) { return s.sharing().addCollaborationCapabilityAllowed(); }},
        {VQX3CallParkFeatureIdentifier, [](const S& s) { return s.callFeatures().callParkCapabilityAllowed(); }},
        {VQX3TerminateConferenceFeatureIdentifier,
         [](const S& s) { return s.moderation().terminateConferenceCapabilityAllowed(); }},
        {VQX3AutomaticCallbackFeatureIdentifier,
         [](const S& s) { return s.callFeatures().automaticCallbackCapabilityAllowed(); }},
        {VQX3CameraControlIdentifier,
         [](const S& s) { return s.participants().hasParticipantWithControlableCamera(); }},
        {VQX3DialInInformationIdentifier,
         [](const S& s) { return s.moderation().isDialInformationRetrievalAllowed(); }},
        {VQX3ExtendMeetingFeatureIdentifier, [](const S& s) { return s.moderation().extendMeetingCapablityAllowed(); }},
    };
    return map;
}

const QStringList& VQX3CallMenuFeatures::featureStatesToUpdate() {
    // These features have an on or off state to show, apart from whether they are allowed; several
    // of them therefore appear in both lists.
    static const QStringList features{
        VQX3LecturerModeFeatureIdentifier, VQX3RecordingFeatureIdentifier,        VQX3ContinuationFeatureIdentifier,
        VQX3EntryTonesFeatureIdentifier,   VQX3LockMeetingFeatureIdentifier,      VQX3ExclusionFeatureIdentifier,
        VQX3ExtendCallFeatureIdentifier,   VQX3AddCollaborationFeatureIdentifier,
    };
    return features;
}

const std::map<QString, VQX3CallMenuFeatures::FeatureQuery>& VQX3CallMenuFeatures::featureStatesToUpdateSelectorMap() {
    using S = VQX3CallSession;
    // The queries here tell whether a feature is active at present, not whether it may be used.
    // Recording, for instance, asks isConferenceRecordingActive() here and
    // recordingCapabilityAllowed() in the other map.
    static const std::map<QString, FeatureQuery> map{
        {VQX3LecturerModeFeatureIdentifier, [](const S& s) { return s.moderation().isConferenceLectureModeActive(); }},
        {VQX3RecordingFeatureIdentifier, [](const S& s) { return s.moderation().isConferenceRecordingActive(); }},
        {VQX3ContinuationFeatureIdentifier, [](const S& s) { return s.moderation().isConferenceContinuationActive(); }},
        {VQX3EntryTonesFeatureIdentifier, [](const S& s) { return s.moderation().isConferenceEntryToneActive(); }},
        {VQX3LockMeetingFeatureIdentifier, [](const S& s) { return s.moderation().isConferenceLocked(); }},
        {VQX3ExclusionFeatureIdentifier, [](const S& s) { return s.callFeatures().isExclusionEnabled(); }},
        {VQX3ExtendCallFeatureIdentifier,
         [](const S& s) { return s.callFeatures().isExtendActiveCallRequestPending(); }},
    };
    return map;
}

// --- Queries the menus ask ----------------------------------------------------------------------------

// --- Call features ---------------------------------------------------------------------------

bool VQX3CallFeatureCapabilities::extendCapabilityAllowed() const {
    // The answer comes from the host's call features object, reached through a static accessor;
    // nothing of this session is passed along. The next four queries work the same way.
    return VQX3CallSessionHosts::callFeatures().isExtendActiveCallAllowed();
}

bool VQX3CallFeatureCapabilities::exclusionCapabilityAllowed() const {
    return VQX3CallSessionHosts::callFeatures().isExclusionAllowed();
}

bool VQX3CallFeatureCapabilities::automaticCallbackCapabilityAllowed() const {
    return VQX3CallSessionHosts::callFeatures().isAutomaticCallbackAllowed();
}

bool VQX3CallFeatureCapabilities::isExclusionEnabled() const {
    return VQX3CallSessionHosts::callFeatures().isExclusionEnabled();
}

bool VQX3CallFeatureCapabilities::isExtendActiveCallRequestPending() const {
    return VQX3CallSessionHosts::callFeatures().isExtendActiveCallRequestPending();
}

bool VQX3CallFeatureCapabilities::callParkCapabilityAllowed() const {
    // Parking is ruled out for a conference unless isYQConference() holds; a call between two
    // parties goes on to the feature list.
    if (m_session.isConference() && !m_session.isYQConference()) {
        return false;
    }
    constexpr int CallParkFeatureType = 7;
    constexpr int AvailableStatus = 2;
    bool allowed = false;
    // Without an entry of type 7 the answer stays false. The loop does not stop at a match, so
    // with several such entries the last decides: (7, 2) followed by (7, 1) gives false.
    for (const auto& [type, status] : VQX3CallSessionHosts::callFeatures().availableFeatures()) {
        if (type == CallParkFeatureType) {
            allowed = status == AvailableStatus;
        }
    }
    return allowed;
}
