#include "VQX3ParticipantStateManager.h"

#include "KXActiveParticipant+PreviousMuteState.h"

#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipantAdmissionCancellationReason.h"
#include "Sources/Core/VQX3AlertService.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

namespace {

using Status = KXParticipantMediaStatus;

bool sends(quint64 status) {
    return status == quint64(Status::ParticipantMediaSendOnly) ||
           status == quint64(Status::ParticipantMediaSendReceive);
}

bool blocked(quint64 status) { return status == quint64(Status::ParticipantMediaBlockedByServer); }

} // namespace

VQX3ParticipantStateManager::VQX3ParticipantStateManager(std::weak_ptr<VQX3ParticipantStateManagerDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

QString VQX3ParticipantStateManager::description() const {
    return cocoaFormat(QStringLiteral("%@=%p"), ClassName, static_cast<const void*>(this));
}

void VQX3ParticipantStateManager::logCalled(const char* selector) const {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QString::fromLatin1(selector),
                   description());
}

QString VQX3ParticipantStateManager::notificationMessageForType(quint64 type) {
    switch (type) {
    case AudioMutedByServerType:
        return VQX3LocalizedString("kVQX3ConferenceAudioMutedByServerNotification",
                                   "The moderator muted your microphone");
    case AudioUnmutedByServerType:
        return VQX3LocalizedString("kVQX3ConferenceAudioUnmutedByServerNotification",
                                   "The moderator unmuted your microphone");
    case VideoMutedByServerType:
        return VQX3LocalizedString("kVQX3ConferenceVideoMutedByServerNotification",
                                   "The moderator blocked your camera");
    case VideoUnmutedByServerType:
        return VQX3LocalizedString("kVQX3ConferenceVideoUnmutedByServerNotification",
                                   "The moderator unblocked your camera");
    case 13:
        return VQX3LocalizedString("kVQX3ConferenceVideoParticipantPromotedToModerator",
                                   "You have been promoted to moderator");
    case 14:
        return VQX3LocalizedString("kVQX3ConferenceVideoParticipantDemotedFromModerator",
                                   "You have been demoted from moderator");
    case 15:
        return VQX3LocalizedString("kVQX3ConferenceVideoParticipantPromotedToPresenter",
                                   "You have been promoted to presenter");
    case 16:
        return VQX3LocalizedString("kVQX3ConferenceVideoParticipantDemotedFromPresenter",
                                   "You have been demoted from presenter");
    default:
        return QString();
    }
}

void VQX3ParticipantStateManager::showUserNotificationForType(quint64 type) {
    auto delegate = m_delegate.lock();
    auto notification = std::make_shared<UserNotification>();
    notification->informativeText = notificationMessageForType(type);
    notification->userInfo = {{VQX3UserNotificationTypeKey, type},
                              {VQX3UserNotificationCallIdKey, delegate ? delegate->callId() : 0}};
    UserNotificationCenter::defaultUserNotificationCenter()->deliverNotification(notification);
}

void VQX3ParticipantStateManager::postRole(const Participant& participant) const {
    NotificationCenter::defaultCenter().post(VQX3ActiveParticipantDidChangeRoleNotification,
                                             QVariant::fromValue(participant));
}

void VQX3ParticipantStateManager::activeParticipantDidChangeConnectionStatus(const Participant& participant) {
    logCalled("activeParticipantDidChangeConnectionStatus:");
    NotificationCenter::defaultCenter().post(VQX3NotificationParticipantDataDidChange,
                                             QVariant::fromValue(participant));
}

void VQX3ParticipantStateManager::activeParticipantDidChangeApplicationSharingStatus(const Participant&) {
    logCalled("activeParticipantDidChangeApplicationSharingStatus:");
}

void VQX3ParticipantStateManager::activeParticipantDidChangeCameraRemoteControlSupport(const Participant&) {
    logCalled("activeParticipantDidChangeCameraRemoteControlSupport:");
}

void VQX3ParticipantStateManager::participantDidChangeMatchedContacts(const std::shared_ptr<KXParticipant>&) {
    logCalled("participantDidChangeMatchedContacts:");
}

void VQX3ParticipantStateManager::pendingParticipantWasAccepted(const std::shared_ptr<KXPendingParticipant>&) {
    logCalled("pendingParticipantWasAccepted:");
}

void VQX3ParticipantStateManager::pendingParticipantWasDenied(const std::shared_ptr<KXPendingParticipant>&) {
    logCalled("pendingParticipantWasDenied:");
}

void VQX3ParticipantStateManager::pendingParticipantWasCancelled(
    const std::shared_ptr<KXPendingParticipant>& participant,
    const std::shared_ptr<KXPendingParticipantAdmissionCancellationReason>& reason) {
    logCalled("pendingParticipantWasCancelled:withReason:");
    auto delegate = m_delegate.lock();
    if (!participant || !reason || !delegate || !delegate->localUserModerator() ||
        !delegate->pendingParticipantIdsWithLocalModeratorAdmittanceRequests().contains(participant->participantId())) {
        return;
    }
    QString format;
    if (reason->reasonCode() == 2) {
        format = VQX3LocalizedString("VQX3ParticipantAcceptedByOtherModerator",
                                     "Participant request has been accepted by %@.");
    } else if (reason->reasonCode() == 3) {
        format = VQX3LocalizedString("VQX3ParticipantDeniedByOtherModerator",
                                     "Participant request has been rejected by %@.");
    } else {
        return;
    }
    VQX3AlertService::shared().showAlertWithTitle(
        QString(), cocoaFormat(format, reason->anotherModeratorName()),
        QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK")}, VQX3ConferenceWindowIdentifier,
        QString(), VQX3AlertService::ButtonHandler());
}

void VQX3ParticipantStateManager::activeParticipantDidAssignAsModerator(const Participant& participant) {
    logCalled("activeParticipantDidAssignAsModerator:");
    postRole(participant);
    if (participant && participant->isLocalUser()) {
        showUserNotificationForType(13);
    }
}

void VQX3ParticipantStateManager::activeParticipantDidUnassignAsModerator(const Participant& participant) {
    logCalled("activeParticipantDidUnassignAsModerator:");
    postRole(participant);
    if (participant && participant->isLocalUser()) {
        showUserNotificationForType(14);
    }
}

void VQX3ParticipantStateManager::activeParticipantDidAssignAsLecturer(const Participant& participant) {
    logCalled("activeParticipantDidAssignAsLecturer:");
    postRole(participant);
}

void VQX3ParticipantStateManager::activeParticipantDidUnassignAsLecturer(const Participant& participant) {
    logCalled("activeParticipantDidUnassignAsLecturer:");
    postRole(participant);
}

void VQX3ParticipantStateManager::activeParticipantDidAssignAsPresenter(const Participant& participant) {
    logCalled("activeParticipantDidAssignAsPresenter:");
    postRole(participant);
    if (participant && participant->isLocalUser()) {
        showUserNotificationForType(15);
    }
}

void VQX3ParticipantStateManager::activeParticipantDidUnassignAsPresenter(const Participant& participant) {
    logCalled("activeParticipantDidUnassignAsPresenter:");
    postRole(participant);
    if (participant && participant->isLocalUser()) {
        showUserNotificationForType(16);
    }
}

void VQX3ParticipantStateManager::activeParticipantDidChangeAudioStatus(const Participant& participant,
                                                                        quint64 status) {
    logCalled("activeParticipant:didChangeAudioStatus:");
    if (!participant) {
        return;
    }
    VQX3Log::debug("[%@] Participant: %@ audioStatus: %@. { Called from: %@ }", ClassName, participant->displayName(),
                   VQX3ValueToString::stringWithKXParticipantMediaStatus(int(status)), description());
    NotificationCenter::defaultCenter().post(VQX3ActiveParticipantDidChangeAudioStatus,
                                             QVariant::fromValue(participant));
    if (!participant->isLocalUser()) {
        return;
    }
    const bool wasMuted = PreviousMuteState::wasMutedByServer(participant);
    auto delegate = m_delegate.lock();
    if (sends(status) && wasMuted) {
        NotificationCenter::defaultCenter().post(VQX3LocalParticipantDidChangeAudioStatusByServer,
                                                 QVariant::fromValue(participant));
        showUserNotificationForType(AudioUnmutedByServerType);
    } else if (blocked(status)) {
        if (delegate && delegate->shouldMuteLocallyIfMutedByServer()) {
            delegate->setAudioMuted(true);
        }
        if (!wasMuted) {
            NotificationCenter::defaultCenter().post(VQX3LocalParticipantDidChangeAudioStatusByServer,
                                                     QVariant::fromValue(participant));
            showUserNotificationForType(AudioMutedByServerType);
        }
    }
    PreviousMuteState::setWasMutedByServer(participant, participant->isAudioMutedByServer());
}

void VQX3ParticipantStateManager::activeParticipantDidChangeVideoStatus(const Participant& participant,
                                                                        quint64 status) {
    logCalled("activeParticipant:didChangeVideoStatus:");
    if (!participant) {
        return;
    }
    VQX3Log::debug("[%@] Participant: %@ videoStatus: %@. { Called from: %@ }", ClassName, participant->displayName(),
                   VQX3ValueToString::stringWithKXParticipantMediaStatus(int(status)), description());
    NotificationCenter::defaultCenter().post(VQX3ActiveParticipantDidChangeVideoStatus,
                                             QVariant::fromValue(participant));
    if (!participant->isLocalUser()) {
        return;
    }
    const bool wasBlocked = PreviousMuteState::wasVideoMutedByServer(participant);
    if (sends(status) && wasBlocked) {
        showUserNotificationForType(VideoUnmutedByServerType);
    } else if (blocked(status) && !wasBlocked) {
        showUserNotificationForType(VideoMutedByServerType);
    }
    PreviousMuteState::setWasVideoMutedByServer(participant, participant->isVideoBlockedByServer());
}

void VQX3ParticipantStateManager::activeParticipantDidRaiseHand(const Participant& participant) {
    logCalled("activeParticipantDidRaiseHand:");
    auto delegate = m_delegate.lock();
    if (!participant || !delegate || !delegate->localUserModerator()) {
        return;
    }
    auto notification = std::make_shared<UserNotification>();
    notification->informativeText =
        cocoaFormat(VQX3LocalizedString("VQX3ActiveParticipantHandRaised.message", "%@'s hand is raised."),
                    participant->displayName());
    notification->soundName = UserNotification::DefaultSoundName;
    notification->userInfo = {{VQX3UserNotificationTypeKey, RaisedHandType},
                              {VQX3UserNotificationParticipantIdKey, participant->participantId()},
                              {VQX3UserNotificationCallIdKey, delegate->callId()}};
    UserNotificationCenter::defaultUserNotificationCenter()->deliverNotification(notification);
}

void VQX3ParticipantStateManager::activeParticipantDidLowerHand(const Participant& participant) {
    logCalled("activeParticipantDidLowerHand:");
    if (auto delegate = m_delegate.lock(); delegate && participant) {
        delegate->removeUserNotificationsWithType(RaisedHandType, participant->participantId());
    }
}
