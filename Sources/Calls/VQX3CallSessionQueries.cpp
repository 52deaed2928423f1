// The call session's questions: its capability queries, its state and identity, and
// its received video channels.

#include "VQX3CallSession.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallDelegate.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Platform/VornuKexcore/Calls/KXVideoResolutionPreference.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VideoChannelInfo.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Core/VQX3AlertService.h"

#include <algorithm>

// --- Capability queries ---------------------------------------------------------------

bool VQX3CallSession::DTMFCapabilityAllowed() const { return KXCapability::isAllowed(m_call->sendDigitCapability()); }

bool VQX3CallSession::joinCapabilityAllowed() const { return KXCapability::isAllowed(m_call->joinCapability()); }

bool VQX3CallSession::holdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->holdCapability()); }

bool VQX3CallSession::unholdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->unholdCapability()); }

bool VQX3CallSession::transferCapabilityAllowed() const {
    return KXCapability::isAllowed(m_call->transferCapability());
}

bool VQX3CallSession::updateVideoModeCapabilityAllowed() const {
    const bool allowed = KXCapability::isAllowed(m_call->updateVideoModeCapability());
    VQX3Log::debug("[%@] updateVideoModeCapabilityAllowed %d", ClassName, allowed);
    return allowed;
}

bool VQX3CallSession::muteCapabilityAllowed() const {
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::HTTP) {
        return true;
    }
    return KXCapability::isAllowed(m_call->muteCapability());
}

bool VQX3CallSession::unmuteCapabilityAllowed() const {
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::HTTP) {
        return true;
    }
    return KXCapability::isAllowed(m_call->unmuteCapability());
}

bool VQX3CallSession::audioMuteAllowed() const {
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::SIP) {
        return false;
    }
    if (VQX3CallEngineSettings::isOtherPhoneActivated()) {
        return false;
    }
    const KXCallState state = callState();
    if ((callIsHeld() || state == KXCallState::Holding || state == KXCallState::Unholding) && isConference()) {
        return false;
    }
    if (m_call->isPresentationOnlyMode()) {
        VQX3Log::debug("[%@] Mute not allowed due to being a POM call", ClassName);
        return false;
    }
    auto conference = m_call->conference();
    if (isAudioMutedByRemote() && conference && conference->isLectureModeActive()) {
        return KXCapability::isAllowed(conference->unmuteSelfAudioCapability()) || localUserModerator();
    }
    if (isAudioMutedByRemote()) {
        auto local = conferenceLocalParticipant();
        return local && KXCapability::isAllowed(local->unmuteParticipantAudioCapability());
    }
    return isAudioMuted() ? unmuteCapabilityAllowed() : muteCapabilityAllowed();
}

namespace {
template <class Object, class Getter>
bool sessionCapabilityAllowed(const std::shared_ptr<Object>& object, Getter getter) {
    return object && KXCapability::isAllowed(((*object).*getter)());
}
} // namespace

bool VQX3CallSession::dropLastYQParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_conference, &KXConference::removeLastParticipantCapability);
}

bool VQX3CallSession::terminateConferenceCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_conference, &KXConference::endConferenceCapability);
}

bool VQX3CallSession::videoPinCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_conference, &KXConference::videoPinCapability);
}

bool VQX3CallSession::inConferenceChatCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::inConferenceChatCapability);
}

bool VQX3CallSession::acceptDenyPendingParticipantAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::acceptDenyPendingParticipantCapability);
}

bool VQX3CallSession::muteEveryoneCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::muteAllParticipantsCapability);
}

bool VQX3CallSession::unmuteEveryoneCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::unmuteAllParticipantsCapability);
}

bool VQX3CallSession::assignRecordingNameCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::assignRecordingNameCapability);
}

bool VQX3CallSession::startRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::startRecordingCapability);
}

bool VQX3CallSession::stopRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::stopRecordingCapability);
}

bool VQX3CallSession::pauseRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::pauseRecordingCapability);
}

bool VQX3CallSession::resumeRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::resumeRecordingCapability);
}

bool VQX3CallSession::recordingCapabilityAllowed() const {
    return stopRecordingCapabilityAllowed() || startRecordingCapabilityAllowed();
}

bool VQX3CallSession::lecturerModeCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateLectureModeCapability);
}

bool VQX3CallSession::entryTonesCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateEntryExitToneStatusCapability);
}

bool VQX3CallSession::continuationCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateContinuationStatusCapability);
}

bool VQX3CallSession::lockMeetingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateLockCapability);
}

bool VQX3CallSession::addTerminalIPAddressViaDialoutCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::addTerminalIPAddressViaDialoutCapability);
}

bool VQX3CallSession::unmuteLocalParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(conferenceLocalParticipant(),
                                    &KXActiveParticipant::unmuteParticipantAudioCapability);
}

bool VQX3CallSession::dialNewParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::addParticipantViaDialoutCapability) &&
           callState() != KXCallState::Idle;
}

bool VQX3CallSession::addCollaborationCapabilityAllowed() const {
    const QString factory = VQX3CallEngineSettings::conferenceFactoryUri();
    const bool mirrowel = VQX3CallEngineSettings::isMirrowelEnabled();
    const bool callAllows = KXCapability::isAllowed(m_call->addCollaborationCapability());
    const bool receiveOnly =
        VQX3CallEngineSettings::configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
            .toBool();
    bool result = false;
    if (!mirrowel && !factory.isEmpty() && callAllows) {
        const KXCallState state = callState();
        result = state != KXCallState::Idle && state != KXCallState::Initiating && !receiveOnly;
    }
    auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
    VQX3Log::info("[%@] conferenceFactoryURI: %@", ClassName, factory.isNull() ? QStringLiteral("nil") : factory);
    VQX3Log::info("[%@] isURIPresent: %@", ClassName, yesNo(!factory.isEmpty()));
    VQX3Log::info("[%@] receiveOnly: %@", ClassName, yesNo(receiveOnly));
    VQX3Log::info("[%@] Call allowsCollaboration: %@", ClassName, yesNo(callAllows));
    return result;
}

bool VQX3CallSession::videoBlockAllowed() const {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("videoBlockAllowed"));
    if (!callHasVideo()) {
        VQX3Log::info("[%@] Case 1- Call does not have video", ClassName);
        return false;
    }
    if (!VQX3VideoFeatureManager::isCameraAvailable()) {
        VQX3Log::info("[%@] Case 2 - No camera available", ClassName);
        return false;
    }
    if (!VQX3VideoFeatureManager::isVideoAvailable() && !callHasOutgoingVideo()) {
        VQX3Log::info("[%@] Case 3 - Video unavailable or not outgoing video", ClassName);
        return false;
    }
    if (VQX3CallEngineSettings::isSharedControlEnabled()) {
        VQX3Log::info("[%@] Case 4 - Shared control enabled", ClassName);
        return false;
    }
    if (isVideoBlockedByRemote() && !isVerdakConference()) {
        VQX3Log::info("[%@] Case 5 - Video blocked remotely and is not verdak conference", ClassName);
        auto local = conferenceLocalParticipant();
        return local && KXCapability::isAllowed(local->unblockParticipantVideoCapability());
    }
    if (!VQX3MediaCaptureAuthorizationHandler::isVideoAuthorized()) {
        VQX3Log::info("[%@] Case 6 - Camera access denied", ClassName);
        return false;
    }
    VQX3Log::info("[%@] Case 7 - Update Video Capability Allowed and not held", ClassName);
    return updateVideoModeCapabilityAllowed() && !callIsHeld();
}

VQX3AudioMuteMode VQX3CallSession::conferenceParticipantAudioMuteMode() const {
    auto conference = m_call->conference();
    auto local = conferenceLocalParticipant();
    if (VQX3CallEngineSettings::isOtherPhoneActivated()) {
        return VQX3AudioMuteMode::OtherPhone;
    }
    if (conference && conference->isLectureModeActive() && !(local && local->isLecturer())) {
        return VQX3AudioMuteMode::LectureMode;
    }
    if (isAudioMutedByRemote()) {
        return VQX3AudioMuteMode::MutedByServer;
    }
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::SIP) {
        return VQX3AudioMuteMode::SharedControl;
    }
    if (m_call->isPresentationOnlyMode()) {
        return VQX3AudioMuteMode::PresentationOnly;
    }
    return VQX3AudioMuteMode::Unrestricted;
}

VQX3CameraBlockMode VQX3CallSession::conferenceParticipantCameraBlockMode() const {
    auto conference = m_call->conference();
    auto local = conferenceLocalParticipant();
    if (conference && conference->isLectureModeActive() && !(local && local->isLecturer())) {
        return VQX3CameraBlockMode::LectureMode;
    }
    return isVideoBlockedByRemote() ? VQX3CameraBlockMode::BlockedByServer : VQX3CameraBlockMode::Unrestricted;
}

// --- State and identity ---------------------------------------------------------------

KXCallState VQX3CallSession::callState() const { return m_call ? m_call->state() : KXCallState::Idle; }

QString VQX3CallSession::remoteAddress() const { return m_call->remoteAddress(); }

QString VQX3CallSession::remoteDisplayNumber() const { return m_call->remoteNumber(); }

QString VQX3CallSession::remoteDisplayName() const {
    QString name;
    if (isConference()) {
        auto conference = m_call->conference();
        name = conference ? conference->subject() : QString();
        if (name.trimmed().isEmpty()) {
            name = VQX3LocalizedString("VQX3CallSession.conferenceTitle", "Conference %@")
                       .replace(QStringLiteral("%@"),
                                m_conferenceNumber != 0 ? QString::number(m_conferenceNumber) : QString());
        }
    } else {
        if (m_remoteContact && !m_remoteContact->displayName.trimmed().isEmpty()) {
            return m_remoteContact->displayName.trimmed();
        }
        name = m_call->remoteDisplayName();
        if (name.trimmed().isEmpty()) {
            name = m_call->remoteNumber();
        }
    }
    name = name.trimmed();
    if (name.isEmpty()) {
        name = VQX3LocalizedString("VQX3IncomingCallNotificationView.displayNameLabel.unknown", "Unknown");
    }
    return name;
}

KXCallAlertType VQX3CallSession::callAlertType() const { return m_call->alertType(); }

bool VQX3CallSession::callIsIncoming() const { return m_call->isIncoming(); }

bool VQX3CallSession::callIsActive() const { return callState() == KXCallState::Established; }

bool VQX3CallSession::callIsHeld() const { return callState() == KXCallState::Held; }

bool VQX3CallSession::callIsRemote() const { return m_call->isRemote(); }

bool VQX3CallSession::isConference() const { return m_call && m_call->isConference(); }

QString VQX3CallSession::lineAppearanceOwnerAddress() const { return m_call->lineAppearanceOwnerAddress(); }

qint64 VQX3CallSession::lineAppearanceId() const { return m_call->lineAppearanceId(); }

bool VQX3CallSession::multipleVideoChannelsEnabled() const {
    return KXCapability::isAllowed(m_call->multiVideoChannelsCapability());
}

QString VQX3CallSession::ownerUserPart(const QString& address) {
    QString user = address.trimmed();
    const int colon = user.indexOf(QLatin1Char(':'));
    if (colon >= 0 && user.left(colon).compare(QStringLiteral("sip"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    } else if (colon >= 0 && user.left(colon).compare(QStringLiteral("sips"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    } else if (colon >= 0 && user.left(colon).compare(QStringLiteral("tel"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    }
    const int at = user.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        user = user.left(at);
    }
    const int parameters = user.indexOf(QLatin1Char(';'));
    if (parameters >= 0) {
        user = user.left(parameters);
    }
    return user.toLower();
}

bool VQX3CallSession::isBLACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(VQX3CallEngineSettings::sipUserName());
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    return ownerUserPart(owner) != user;
}

bool VQX3CallSession::isMDACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(VQX3CallEngineSettings::sipUserName());
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    return ownerUserPart(owner) == user;
}

bool VQX3CallSession::canAutoAnswer() const {
    if (!m_call->canAutoAnswer()) {
        return false;
    }
    if (!VQX3CallEngineSettings::screenAllowsAutoAnswer()) {
        return false;
    }
    VQX3Log::debug("[%@] Call can be autoanswered. { Called from: %@ }", ClassName, description());
    return true;
}

bool VQX3CallSession::callHasVideo() const {
    if (m_call->isIncoming() && callState() == KXCallState::Alerting) {
        const KXIncomingVideoStatus status = m_call->incomingVideoStatus();
        return canAutoAnswer() ? status != KXIncomingVideoStatus::NotOffered : status == KXIncomingVideoStatus::Offered;
    }
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        if (channel->enabled() && !channel->isPresentationChannel()) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<KXVideoChannel> VQX3CallSession::outgoingVideoChannel() const {
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        const auto direction = channel->negotiatedDirection();
        if (!channel->isPresentationChannel() &&
            (direction == KXMediaDirection::SendReceive || direction == KXMediaDirection::SendOnly)) {
            return channel;
        }
    }
    return nullptr;
}

bool VQX3CallSession::callHasOutgoingVideo() const { return static_cast<bool>(outgoingVideoChannel()); }

bool VQX3CallSession::callHasIncomingVideo() const {
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        if (!channel->isPresentationChannel() && channel->receivesVideo()) {
            return true;
        }
    }
    return false;
}

bool VQX3CallSession::allVideoChannelsAreDisabledByRemoteUser() const {
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        if (channel->enabled() || channel->disabledReason() != KXDisabledReason::RemoteUser) {
            return false;
        }
    }
    return true;
}

bool VQX3CallSession::isYQConference() const {
    if (!isConference()) {
        return false;
    }
    auto current = m_call->conference();
    if (current && KXCapability::isAllowed(current->retrieveParticipantListCapability())) {
        return false;
    }
    return !(m_conference && (m_conference->isPasscodeRequiredToEnterConference() ||
                              m_conference->isExternalAdmissionRequiredToEnterConference()));
}

bool VQX3CallSession::localUserModerator() const {
    auto conference = isConference() ? m_call->conference() : nullptr;
    auto local = conference ? conference->localParticipant() : nullptr;
    return local && local->isModerator();
}

// --- Received video channels ------------------------------------------------------------

bool VQX3CallSession::isAvailableChannel(const KXVideoChannel& channel) {
    const auto direction = channel.negotiatedDirection();
    return !channel.isPresentationChannel() && channel.enabled() &&
           (direction == KXMediaDirection::SendReceive || direction == KXMediaDirection::ReceiveOnly);
}

void VQX3CallSession::readVideoDetailsWithCompletionHandler(VideoDetailsHandler handler) {
    if (!m_call || !handler) {
        return;
    }
    m_call->readVideoDetailsWithCompletionHandler(
        [handler](const QList<std::shared_ptr<KXVideoDetails>>& details) { handler(details); });
}

void VQX3CallSession::readAudioDetailsWithCompletionHandler(AudioDetailsHandler handler) {
    if (!m_call || !handler) {
        return;
    }
    m_call->readAudioDetailsWithCompletionHandler(handler);
}

void VQX3CallSession::networkQualityIndicatorManagerDidReportNetworkQualityChange(VQX3NetworkQualityIndicatorManager*) {
    post(VQX3CallDidCahngeNetworkQualityNotification);
}

int VQX3CallSession::preferredVideoChannelCount() { return VQX3UserDefaultsUtil::lastMaxPreferredVideoChannelCount(); }
