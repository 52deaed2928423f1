#include "VQX3CallSession.h"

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
    QList<UserNotificationPtr> collected;
    for (const auto& notification : center->deliveredNotifications()) {
        const QVariantMap& info = notification->userInfo;
        bool isNumber = false;
        const qint64 callId = info.value(VQX3UserNotificationCallIdKey).toLongLong(&isNumber);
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
    removeUserNotifications([type](const QVariantMap& info) {
        bool isNumber = false;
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
        const QVariant id = info.value(VQX3UserNotificationParticipantIdKey);
        return info.value(VQX3UserNotificationTypeKey).toULongLong(&isNumber) == type && isNumber &&
               id.typeId() == QMetaType::QString && id.toString() == participantId;
    });
}

std::shared_ptr<KXPendingParticipant>
VQX3CallSession::pendingParticipantForUserNotification(const UserNotification& notification) const {
    const QString participantId = notification.userInfo.value(VQX3UserNotificationParticipantIdKey).toString();
    if (participantId.isEmpty()) {
        return nullptr;
    }
    for (const auto& participant : conferencePendingDataSetParticipants()) {
        if (participant && participant->participantId() == participantId) {
            return std::dynamic_pointer_cast<KXPendingParticipant>(participant);
        }
    }
    return nullptr;
}

bool VQX3CallSession::participantsSet(const std::shared_ptr<KXDataSet>& dataSet, const QString& address) {
    return dataSet && dataSet->indexWhere([&](const KXParticipant& p) { return p.address() == address; }) >= 0;
}

QList<std::shared_ptr<KXParticipant>> VQX3CallSession::conferencePendingDataSetParticipants() const {
    auto conference = m_call ? m_call->conference() : nullptr;
    return conference && conference->pendingParticipantsDS() ? conference->pendingParticipantsDS()->array()
                                                             : QList<std::shared_ptr<KXParticipant>>();
}

bool VQX3CallSession::shouldMuteLocallyIfMutedByServer() const {
    if (m_conference && m_conference->isWaitingToStart()) {
        return false;
    }
    if (VQX3CallEngineSettings::isOtherPhoneActivated() || VQX3CallEngineSettings::isSharedControlEnabled()) {
        return false;
    }
    const KXCallState state = callState();
    return state != KXCallState::Holding && state != KXCallState::Held && state != KXCallState::Unholding;
}

bool VQX3CallSession::initializeConferenceCapability(qint64 bit) {
    if (m_initializedConferenceCapabilitiesFlag & bit) {
        return false;
    }
    m_initializedConferenceCapabilitiesFlag |= bit;
    return true;
}

// --- Visibility of the conference window's parts -------------------------------------------------

bool VQX3CallSession::MSSConferenceNameBannersHidden() const {
    return VQX3UserDefaultsUtil::shouldHideUserNameBanners();
}

void VQX3CallSession::setMSSConferenceNameBannersHidden(bool hidden) {
    VQX3UserDefaultsUtil::setShouldHideUserNameBanners(hidden);
    post(VQX3ConferenceNameBannersVisibilityDidChangeNotification);
}

// --- Call menus ------------------------------------------------------------------------------------

const QStringList& VQX3CallSession::featuresToDisable() {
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

const std::map<QString, VQX3CallSession::FeatureQuery>& VQX3CallSession::featuresToDisableSelectorMap() {
    using S = VQX3CallSession;
    static const std::map<QString, FeatureQuery> map{
        {VQX3HoldFeatureIdentifier, &S::holdCapabilityAllowed},
        {VQX3DialNewParticipantFeatureIdentifier, &S::dialNewParticipantCallMenuCapabilityAllowed},
        {VQX3DropLastParticipantFeatureIdentifier, &S::dropLastYQParticipantCapabilityAllowed},
        {VQX3ExtendCallFeatureIdentifier, &S::extendCapabilityAllowed},
        {VQX3ExclusionFeatureIdentifier, &S::exclusionCapabilityAllowed},
        {VQX3TransferCallFeatureIdentifier, &S::transferCapabilityAllowed},
        {VQX3TransferToExtensionCallFeatureIdentifier, &S::callCanBeTransferedToExtension},
        {VQX3MuteEveryoneFeatureIdentifier, &S::muteEveryoneCapabilityAllowed},
        {VQX3UnmuteEveryoneFeatureIdentifier, &S::unmuteEveryoneCapabilityAllowed},
        {VQX3RecordingFeatureIdentifier, &S::recordingCapabilityAllowed},
        {VQX3LecturerModeFeatureIdentifier, &S::lecturerModeCapabilityAllowed},
        {VQX3EntryTonesFeatureIdentifier, &S::entryTonesCapabilityAllowed},
        {VQX3ContinuationFeatureIdentifier, &S::continuationCapabilityAllowed},
        {VQX3LockMeetingFeatureIdentifier, &S::lockMeetingCapabilityAllowed},
        {VQX3AddCollaborationFeatureIdentifier, &S::startSharingCapabilityAllowed},
        {VQX3CallParkFeatureIdentifier, &S::callParkCapabilityAllowed},
        {VQX3TerminateConferenceFeatureIdentifier, &S::terminateConferenceCapabilityAllowed},
        {VQX3AutomaticCallbackFeatureIdentifier, &S::automaticCallbackCapabilityAllowed},
        {VQX3CameraControlIdentifier, &S::hasParticipantWithControlableCamera},
        {VQX3DialInInformationIdentifier, &S::isDialInformationRetrievalAllowed},
        {VQX3ExtendMeetingFeatureIdentifier, &S::extendMeetingCapablityAllowed},
    };
    return map;
}

const QStringList& VQX3CallSession::featureStatesToUpdate() {
    static const QStringList features{
        VQX3LecturerModeFeatureIdentifier, VQX3RecordingFeatureIdentifier,        VQX3ContinuationFeatureIdentifier,
        VQX3EntryTonesFeatureIdentifier,   VQX3LockMeetingFeatureIdentifier,      VQX3ExclusionFeatureIdentifier,
        VQX3ExtendCallFeatureIdentifier,   VQX3AddCollaborationFeatureIdentifier,
    };
    return features;
}

const std::map<QString, VQX3CallSession::FeatureQuery>& VQX3CallSession::featureStatesToUpdateSelectorMap() {
    using S = VQX3CallSession;
    static const std::map<QString, FeatureQuery> map{
        {VQX3LecturerModeFeatureIdentifier, &S::isConferenceLectureModeActive},
        {VQX3RecordingFeatureIdentifier, &S::isConferenceRecordingActive},
        {VQX3ContinuationFeatureIdentifier, &S::isConferenceContinuationActive},
        {VQX3EntryTonesFeatureIdentifier, &S::isConferenceEntryToneActive},
        {VQX3LockMeetingFeatureIdentifier, &S::isConferenceLocked},
        {VQX3ExclusionFeatureIdentifier, &S::isExclusionEnabled},
        {VQX3ExtendCallFeatureIdentifier, &S::isExtendActiveCallRequestPending},
    };
    return map;
}

// --- Queries the menus ask ----------------------------------------------------------------------------

bool VQX3CallSession::addNewYQParticipantCapabilityAllowed() const {
    const KXCallState state = callState();
    if (state != KXCallState::Established && state != KXCallState::Held) {
        return false;
    }
    if (isConference() && !isYQConference()) {
        return false;
    }
    return VQX3CallEngineSettings::conferenceFactoryUri().isEmpty() &&
           !(conferenceCreationHandler() && conferenceCreationHandler()->addYqParticpantPending());
}

bool VQX3CallSession::dialNewParticipantCallMenuCapabilityAllowed() const {
    if (VQX3CallEngineSettings::isMirrowelEnabled()) {
        return false;
    }
    return dialNewParticipantCapabilityAllowed() || addNewYQParticipantCapabilityAllowed() ||
           addTerminalIPAddressViaDialoutCapabilityAllowed();
}

bool VQX3CallSession::callCanBeTransferedToExtension() const {
    return m_call && KXCapability::isAllowed(m_call->transferCapability());
}

bool VQX3CallSession::extendMeetingCapablityAllowed() const {
    return m_conference && KXCapability::isAllowed(m_conference->extendMeetingCapability());
}

bool VQX3CallSession::isDialInformationRetrievalAllowed() const {
    auto conference = m_call ? m_call->conference() : nullptr;
    return conference && KXCapability::isAllowed(conference->retrieveDialInInformationCapability());
}

QList<std::shared_ptr<KXActiveParticipant>> VQX3CallSession::conferenceParticipantsWithControlableCamera() const {
    QList<std::shared_ptr<KXActiveParticipant>> result;
    auto conference = isConference() ? m_call->conference() : nullptr;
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

bool VQX3CallSession::hasParticipantWithControlableCamera() const {
    return !conferenceParticipantsWithControlableCamera().isEmpty();
}

namespace {
template <class Getter>
bool currentConferenceState(const std::shared_ptr<KXCall>& call, Getter getter) {
    auto conference = call ? call->conference() : nullptr;
    return conference && ((*conference).*getter)();
}
} // namespace

bool VQX3CallSession::isConferenceRecordingActive() const {
    return currentConferenceState(m_call, &KXConference::isRecordingActive);
}
bool VQX3CallSession::isConferenceRecordingPaused() const {
    return currentConferenceState(m_call, &KXConference::isRecordingPaused);
}
bool VQX3CallSession::isConferenceLectureModeActive() const {
    return currentConferenceState(m_call, &KXConference::isLectureModeActive);
}
bool VQX3CallSession::isConferenceContinuationActive() const {
    return currentConferenceState(m_call, &KXConference::isContinuationActive);
}
bool VQX3CallSession::isConferenceEntryToneActive() const {
    return currentConferenceState(m_call, &KXConference::isEntryExitToneActive);
}
bool VQX3CallSession::isConferenceLocked() const { return currentConferenceState(m_call, &KXConference::isLocked); }
bool VQX3CallSession::isConferenceStreamed() const {
    auto conference = m_call ? m_call->conference() : nullptr;
    return conference && conference->streamingStatus() == KXConferenceStreamingStatus::Streamed;
}

// --- Call features and the remote contact -----------------------------------------------------

namespace {
VQX3CallSession::CallFeatureQueries& callFeatureQueries() {
    static SharedSlot<VQX3CallSession::CallFeatureQueries> queries;
    return *queries;
}
VQX3CallSession::ContactResolver& contactResolver() {
    static SharedSlot<VQX3CallSession::ContactResolver> resolver;
    return *resolver;
}
bool ask(const std::function<bool()>& query) { return query && query(); }
} // namespace

void VQX3CallSession::setCallFeatureQueries(CallFeatureQueries queries) { callFeatureQueries() = std::move(queries); }

bool VQX3CallSession::extendCapabilityAllowed() const { return ask(callFeatureQueries().isExtendActiveCallAllowed); }

bool VQX3CallSession::exclusionCapabilityAllowed() const { return ask(callFeatureQueries().isExclusionAllowed); }

bool VQX3CallSession::automaticCallbackCapabilityAllowed() const {
    return ask(callFeatureQueries().isAutomaticCallbackAllowed);
}

bool VQX3CallSession::isExclusionEnabled() const { return ask(callFeatureQueries().isExclusionEnabled); }

bool VQX3CallSession::isExtendActiveCallRequestPending() const {
    return ask(callFeatureQueries().isExtendActiveCallRequestPending);
}

bool VQX3CallSession::callParkCapabilityAllowed() const {
    if (isConference() && !isYQConference()) {
        return false;
    }
    const auto& features = callFeatureQueries().availableFeatures;
    if (!features) {
        return false;
    }
    constexpr int CallParkFeatureType = 7;
    constexpr int AvailableStatus = 2;
    bool allowed = false;
    for (const auto& [type, status] : features()) {
        if (type == CallParkFeatureType) {
            allowed = status == AvailableStatus;
        }
    }
    return allowed;
}

void VQX3CallSession::setContactResolver(ContactResolver resolver) { contactResolver() = std::move(resolver); }

void VQX3CallSession::resolveRemoteContact() {
    const auto& resolver = contactResolver();
    if (!resolver) {
        return;
    }
    QString address = remoteAddress();
    if (m_phoneNumbers) {
        address = m_phoneNumbers->isEmpty() ? QString() : m_phoneNumbers->first();
    }
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    const QString shownBefore = remoteDisplayName();
    resolver(address,
             [weak, shownBefore](const std::optional<ResolvedContact>& contact, const std::optional<Error>& error) {
                 auto self = weak.lock();
                 if (!self || error) {
                     return;
                 }
                 self->m_remoteContact = contact;
                 if (self->remoteDisplayName() != shownBefore) {
                     NotificationCenter::defaultCenter().post(VQX3CallDisplayNameChanged, self->callId());
                 }
             });
}

bool VQX3CallSession::participantCanBeAddedToCall(const QString& address) const {
    const KXCallState state = callState();
    if ((state != KXCallState::Established && state != KXCallState::Held) || address.trimmed().isEmpty()) {
        return false;
    }
    return dialNewParticipantCapabilityAllowed() || addNewYQParticipantCapabilityAllowed();
}
