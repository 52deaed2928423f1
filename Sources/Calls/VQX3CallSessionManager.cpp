#include "VQX3CallSessionManager.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXLineAppearance.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3IncomingCallsNotificationManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"

#include <QCoreApplication>

#include <algorithm>

VQX3CallSessionManager::VQX3CallSessionManager(std::weak_ptr<VQX3CallsSession> session, VQX3AudioHelper& sounds)
    : m_session(std::move(session)), m_sounds(sounds) {}

std::shared_ptr<VQX3Devices> VQX3CallSessionManager::devices() const {
    const auto session = m_session.lock();
    return session ? session->devices() : nullptr;
}

std::shared_ptr<VQX3ConnectionManager> VQX3CallSessionManager::connectionManager() const {
    const auto session = m_session.lock();
    return session ? session->connectionManager() : nullptr;
}

std::shared_ptr<VQXLClient> VQX3CallSessionManager::client() const {
    const auto session = m_session.lock();
    return session ? session->client() : nullptr;
}

std::shared_ptr<VQX3ConfigFactory> VQX3CallSessionManager::configFactory() const {
    const auto session = m_session.lock();
    return session ? session->configFactory() : nullptr;
}

bool VQX3CallSessionManager::isSharedControlEnabled() const {
    const auto connection = connectionManager();
    return connection && connection->isSharedControlEnabled();
}

VQX3CallSessionManager::~VQX3CallSessionManager() {
    for (const auto& timer : std::as_const(m_pendingRings)) {
        timer->cancel();
    }
    for (const auto& timer : std::as_const(m_pendingAutoAnswers)) {
        timer->cancel();
    }
}

std::shared_ptr<const VQX3CallEngineSettings> VQX3CallSessionManager::callEngineSettings() const {
    return VQX3CallEngineSettings::ofSession(m_session);
}

std::shared_ptr<VQX3AudioFeatureManager> VQX3CallSessionManager::audioFeatureManager() const {
    auto session = m_session.lock();
    return session ? session->sharedAudioFeatureManager() : nullptr;
}

std::shared_ptr<VQX3VideoFeatureManager> VQX3CallSessionManager::videoFeatureManager() const {
    auto session = m_session.lock();
    return session ? session->sharedVideoFeatureManager() : nullptr;
}

void VQX3CallSessionManager::subscribeToNotifications() {
    if (m_observers.empty()) {
        std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
        auto& center = NotificationCenter::defaultCenter();
        auto observe = [&](const QString& name, void (VQX3CallSessionManager::*handler)()) {
            m_observers.push_back(center.addObserver(name, [weak, handler](const Notification&) {
                if (auto self = weak.lock()) {
                    ((*self).*handler)();
                }
            }));
        };
        observe(VQX3SharedControlManagerDidConnectToEndpointNotification,
                &VQX3CallSessionManager::checkCallPresentingStatus);
        observe(VQX3SharedControlManagerDidFailToConnectToEndpointNotification,
                &VQX3CallSessionManager::checkCallPresentingStatus);
        observe(VQX3CameraDeviceListChanged, &VQX3CallSessionManager::cameraDeviceListChanged);
        // The client delegate's sign-in notification (the delegate sits above this layer).
        observe(QStringLiteral("VQXLClientDidLoginNotification"), &VQX3CallSessionManager::clearLastDialoutNumbers);
        observe(VQX3CallFeatureManagerDidBecomeAvailableNotification,
                &VQX3CallSessionManager::callFeatureManagerDidChangeServiceAvailabilityNotification);
        observe(VQX3CallFeatureManagerDidBecomeUnavailableNotification,
                &VQX3CallSessionManager::callFeatureManagerDidChangeServiceAvailabilityNotification);
        for (const QString& name :
             {VQX3IncomingCall, VQX3CallDidStartNotification, VQX3CallDidBeginRemoteAlertingNotification,
              VQX3NotificationCallDidEstablish, VQX3CallDidHoldNotification, VQX3CallDidUnholdNotification,
              VQX3NotificationCallWasIgnored, VQX3CallDidEndNotification, VQX3CallDidRemoveNotification,
              VQX3NotificationCallDidFail, VQX3CallDidChangeMuteStatusNotification}) {
            observe(name, &VQX3CallSessionManager::updateHeadsetLamps);
        }
    }
    // The video interface's delegate from the start too, where the media services are there.
    if (auto services = mediaServices()) {
        attachVideoInterface(services->videoInterface());
    }
}

void VQX3CallSessionManager::setUser(const std::shared_ptr<KXUser>& user) {
    m_user = user;
    // A manager made elsewhere than by the user session hears the notifications from now.
    subscribeToNotifications();
    // A new user's headsets start from the calls as they are.
    resetHeadsetLamps();
    if (user && user->callService()) {
        user->callService()->setDelegate(weak_from_this());
    }
    auto services = mediaServices();
    attachVideoInterface(services ? services->videoInterface() : nullptr);
}

std::shared_ptr<KXMediaServicesInstance> VQX3CallSessionManager::mediaServices() const {
    auto client = this->client();
    return client ? client->mediaServices() : nullptr;
}

std::shared_ptr<VQXLCredentialCache> VQX3CallSessionManager::sipCredentialCache() const {
    auto client = this->client();
    auto mediator = client ? client->credentialMediator() : nullptr;
    return mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::Sip) : nullptr;
}

bool VQX3CallSessionManager::isCallingAllowed() const {
    auto client = this->client();
    return client && client->applicationMode() == VQXLClient::ApplicationModeFull;
}

bool VQX3CallSessionManager::pauseItunesOnCall() const { return callEngineSettings()->pauseITunesOnCall(); }

void VQX3CallSessionManager::post(const QString& name, qint64 callId, const QVariantMap& userInfo) const {
    NotificationCenter::defaultCenter().post(name, callId, userInfo);
}

// --- Notification handlers -------------------------------------------------------------

void VQX3CallSessionManager::checkCallPresentingStatus() {
    for (const auto& session : sortedCallSessions()) {
        const VQX3CallAlertMode previous = session->progress().callAlertMode();
        const VQX3CallAlertMode mode =
            VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session);
        session->progress().setCallAlertMode(mode);
        if (mode == previous) {
            continue;
        }
        const qint64 callId = session->callId();
        VQX3Log::debug("[%@] call with id '%lu' changed presenting status from '%ld' to '%ld'.", ClassName, callId,
                       qint64(previous), qint64(mode));
        switch (session->callState()) {
        case KXCallState::Idle:
        case KXCallState::Initiating:
            post(VQX3CallSessionManagerDidCreateCallNotification, callId);
            break;
        case KXCallState::Alerting:
            post(VQX3IncomingCall, callId);
            break;
        case KXCallState::Established:
            post(VQX3NotificationCallDidEstablish, callId);
            break;
        case KXCallState::Held:
            post(session->isConference() ? VQX3NotificationConferenceDidHold : VQX3CallDidHoldNotification, callId);
            break;
        default:
            VQX3Log::debug("[%@] not sending call presenting status change event, because call is in state '%lu'.",
                           ClassName, qint64(session->callState()));
            break;
        }
    }
}

void VQX3CallSessionManager::endAllCalls() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("endAllCalls"));
    for (const auto& session : sortedCallSessions()) {
        switch (session->callState()) {
        case KXCallState::Alerting:
            session->denyCall();
            break;
        case KXCallState::Ending:
        case KXCallState::Ended:
            break;
        default:
            // Every other call, dialling, held or in a transition included, ends with
            // the sign-out or the quit that asks for this.
            session->endCall();
            break;
        }
    }
    std::vector<qint64> preparativeIds;
    for (const auto& preparative : preparativeCallSessions()) {
        preparativeIds.push_back(preparative->callId());
    }
    for (qint64 id : preparativeIds) {
        endPreparativeCallWithId(id);
    }
}

// --- Preparative calls -----------------------------------------------------------------

std::shared_ptr<VQX3PreparativeCallSession> VQX3CallSessionManager::preparativeCallForAddress(const QString& address) {
    VQX3Log::debug("[%@] createPreparativeCallWithAddress: %@. { Called from: %@ }", ClassName, address, ClassName);
    auto preparative = addPreparativeCall(address);
    const qint64 id = preparative->callId();
    VQX3Log::debug("[%@] created preparativeCallSession with ID: %@. { Called from: %@ }", ClassName, id, ClassName);
    NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidCreatePreparativeCallNotification, id);
    return preparative;
}

void VQX3CallSessionManager::removePreparativeCallForId(qint64 preparativeId) {
    VQX3Log::debug("[%@] removePreparativeCallForId: %@. { Called from: %@ }", ClassName, preparativeId, ClassName);
    removePreparativeCall(preparativeId);
    NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidRemovePreparativeCallNotification, preparativeId);
}

void VQX3CallSessionManager::endPreparativeCallWithId(qint64 preparativeId) {
    VQX3Log::debug("[%@] endPreparativeCallWithId: %@. { Called from: %@ }", ClassName, preparativeId, ClassName);
    if (auto preparative = preparativeCallSessionWithId(preparativeId)) {
        preparative->setCancelled(true);
    }
    removePreparativeCallForId(preparativeId);
}
