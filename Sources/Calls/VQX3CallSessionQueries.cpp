// The call session's questions: its capability queries, who the call is with and on
// which line, its state, and its received video channels.

#include "VQX3CallSession.h"
#include "VQX3CallSessionHosts.h"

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

bool VQX3CallSession::joinCapabilityAllowed() const { return KXCapability::isAllowed(m_call->joinCapability()); }

bool VQX3CallSession::holdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->holdCapability()); }

bool VQX3CallSession::unholdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->unholdCapability()); }

// --- Who the call is with and on which line ---------------------------------------------------

QString VQX3CallIdentity::remoteAddress() const { return m_session.m_call->remoteAddress(); }

QString VQX3CallIdentity::remoteDisplayNumber() const { return m_session.m_call->remoteNumber(); }

QString VQX3CallIdentity::remoteDisplayName() const {
    QString name;
    if (m_session.isConference()) {
        auto conference = m_session.m_call->conference();
        name = conference ? conference->subject() : QString();
        if (name.trimmed().isEmpty()) {
            name = VQX3LocalizedString("VQX3CallSession.conferenceTitle", "Conference %@")
                       .replace(QStringLiteral("%@"), m_session.transfers().conferenceNumber() != 0
                                                          ? QString::number(m_session.transfers().conferenceNumber())
                                                          : QString());
        }
    } else {
        if (m_remoteContact && !m_remoteContact->displayName.trimmed().isEmpty()) {
            return m_remoteContact->displayName.trimmed();
        }
        name = m_session.m_call->remoteDisplayName();
        if (name.trimmed().isEmpty()) {
            name = m_session.m_call->remoteNumber();
        }
    }
    name = name.trimmed();
    if (name.isEmpty()) {
        name = VQX3LocalizedString("VQX3IncomingCallNotificationView.displayNameLabel.unknown", "Unknown");
    }
    return name;
}

void VQX3CallIdentity::resolveRemoteContact() {
    QString address = remoteAddress();
    if (m_session.m_phoneNumbers) {
        address = m_session.m_phoneNumbers->isEmpty() ? QString() : m_session.m_phoneNumbers->first();
    }
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    const QString shownBefore = remoteDisplayName();
    VQX3CallSessionHosts::contacts().resolveContact(
        address, [weak, shownBefore](const std::optional<ResolvedContact>& contact, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self || error) {
                return;
            }
            self->identity().m_remoteContact = contact;
            if (self->identity().remoteDisplayName() != shownBefore) {
                NotificationCenter::defaultCenter().post(VQX3CallDisplayNameChanged, self->callId());
            }
        });
}

QString VQX3CallIdentity::lineAppearanceOwnerAddress() const { return m_session.m_call->lineAppearanceOwnerAddress(); }

qint64 VQX3CallIdentity::lineAppearanceId() const { return m_session.m_call->lineAppearanceId(); }

QString VQX3CallIdentity::ownerUserPart(const QString& address) {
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

bool VQX3CallIdentity::isBLACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(VQX3CallEngineSettings::sipUserName());
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    return ownerUserPart(owner) != user;
}

bool VQX3CallIdentity::isMDACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(VQX3CallEngineSettings::sipUserName());
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    return ownerUserPart(owner) == user;
}

// --- State ----------------------------------------------------------------------------

KXCallState VQX3CallSession::callState() const { return m_call ? m_call->state() : KXCallState::Idle; }

KXCallAlertType VQX3CallSession::callAlertType() const { return m_call->alertType(); }

bool VQX3CallSession::callIsIncoming() const { return m_call->isIncoming(); }

bool VQX3CallSession::callIsActive() const { return callState() == KXCallState::Established; }

bool VQX3CallSession::callIsHeld() const { return callState() == KXCallState::Held; }

bool VQX3CallSession::callIsRemote() const { return m_call->isRemote(); }

bool VQX3CallSession::isConference() const { return m_call && m_call->isConference(); }

bool VQX3CallSession::multipleVideoChannelsEnabled() const {
    return KXCapability::isAllowed(m_call->multiVideoChannelsCapability());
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

bool VQX3CallVideoChannels::isAvailableChannel(const KXVideoChannel& channel) {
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

int VQX3CallVideoChannels::preferredVideoChannelCount() {
    return VQX3DeviceDefaults::lastMaxPreferredVideoChannelCount();
}
