#include "VQX3CallSessionManager.h"

#include "Platform/Desktop/DisplaySleepInhibitor.h"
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
#include "Platform/VornuKexcore/Services/KXHIDService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3IncomingCallsNotificationManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {
SharedSlot<std::weak_ptr<VQX3CallSessionManager>>& currentCallSessionManager() {
    static SharedSlot<std::weak_ptr<VQX3CallSessionManager>> slot;
    return slot;
}

bool isOnMainThread() {
    auto* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}
} // namespace

VQX3CallSessionManager::VQX3CallSessionManager() = default;

VQX3CallSessionManager::~VQX3CallSessionManager() {
    if (m_videoInterface) {
        m_videoInterface->setDelegate(std::weak_ptr<KXVideoInterfaceDelegate>());
    }
    for (const auto& timer : std::as_const(m_pendingRings)) {
        timer->cancel();
    }
    for (const auto& timer : std::as_const(m_pendingAutoAnswers)) {
        timer->cancel();
    }
    if (m_systemSleepLocked) {
        if (auto inhibitor = DisplaySleepInhibitor::current()) {
            inhibitor->release();
        }
    }
}

std::shared_ptr<VQX3CallSessionManager> VQX3CallSessionManager::current() {
    return currentCallSessionManager()->lock();
}

void VQX3CallSessionManager::setUser(const std::shared_ptr<KXUser>& user) {
    m_user = user;
    *currentCallSessionManager() = weak_from_this();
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
    // A new user's headsets start from the calls as they are.
    m_headsetLamps.reset();
    if (user && user->callService()) {
        user->callService()->setDelegate(weak_from_this());
    }
    auto services = mediaServices();
    auto videoInterface = services ? services->videoInterface() : nullptr;
    if (videoInterface && videoInterface != m_videoInterface) {
        if (m_videoInterface) {
            m_videoInterface->setDelegate(std::weak_ptr<KXVideoInterfaceDelegate>());
        }
        m_videoInterface = videoInterface;
        m_videoInterface->setDelegate(std::static_pointer_cast<KXVideoInterfaceDelegate>(shared_from_this()));
    }
}

std::shared_ptr<KXMediaServicesInstance> VQX3CallSessionManager::mediaServices() const {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    return client ? client->mediaServices() : nullptr;
}

std::shared_ptr<VQXLCredentialCache> VQX3CallSessionManager::sipCredentialCache() const {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto mediator = client ? client->credentialMediator() : nullptr;
    return mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::Sip) : nullptr;
}

bool VQX3CallSessionManager::isCallingAllowed() const {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    return client && client->applicationMode() == VQXLClient::ApplicationModeFull;
}

bool VQX3CallSessionManager::pauseItunesOnCall() const { return VQX3CallEngineSettings::pauseITunesOnCall(); }

void VQX3CallSessionManager::post(const QString& name, qint64 callId, const QVariantMap& userInfo) const {
    NotificationCenter::defaultCenter().post(name, callId, userInfo);
}

// --- Notification handlers -------------------------------------------------------------

void VQX3CallSessionManager::checkCallPresentingStatus() {
    for (const auto& session : sortedCallSessions()) {
        const VQX3CallAlertMode previous = session->callAlertMode();
        const VQX3CallAlertMode mode =
            VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session);
        session->setCallAlertMode(mode);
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

void VQX3CallSessionManager::cameraDeviceListChanged() {
    if (VQX3VideoFeatureManager::isCameraAvailable()) {
        return;
    }
    auto active = findActiveCall();
    if (active && active->callHasOutgoingVideo()) {
        active->setVideoBlocked(true);
    }
}

void VQX3CallSessionManager::callFeatureManagerDidChangeServiceAvailabilityNotification() {
    if (activeLineAppearanceGroup()) {
        NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification);
    }
}

// --- Registry --------------------------------------------------------------------------

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::callSessionWithID(qint64 callId) const {
    auto found = m_callIdToCallSessionMap.find(callId);
    return found == m_callIdToCallSessionMap.end() ? nullptr : found->second;
}

QList<std::shared_ptr<VQX3CallSession>> VQX3CallSessionManager::sortedCallSessions() const {
    bool stale = m_callIdToCallSessionMap.size() != size_t(m_sortedCallSessions.size());
    if (!stale) {
        // The cache holds the registry's sessions newest first; it mirrors the
        // registry when every entry sits where its rank says.
        int index = int(m_sortedCallSessions.size()) - 1;
        for (const auto& [callId, session] : m_callIdToCallSessionMap) {
            if (m_sortedCallSessions.at(index) != session) {
                stale = true;
                break;
            }
            --index;
        }
    }
    if (stale) {
        m_sortedCallSessions.clear();
        m_sortedCallSessions.reserve(qsizetype(m_callIdToCallSessionMap.size()));
        for (auto it = m_callIdToCallSessionMap.rbegin(); it != m_callIdToCallSessionMap.rend(); ++it) {
            m_sortedCallSessions.append(it->second);
        }
    }
    return m_sortedCallSessions;
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::findActiveCallIgnoringMDACalls(bool ignoringMDACalls) const {
    for (const auto& session : sortedCallSessions()) {
        if (session->callState() == KXCallState::Established && !session->callIsRemote() &&
            (!ignoringMDACalls || !session->isMDACall())) {
            return session;
        }
    }
    return nullptr;
}

VQX3CallSessionManager::HeadsetLamps VQX3CallSessionManager::headsetLamps() const {
    HeadsetLamps lamps;
    for (const auto& session : sortedCallSessions()) {
        if (session->callIsRemote()) {
            continue; // a call of the user's other device
        }
        switch (session->callState()) {
        case KXCallState::Alerting:
            lamps.ringing = true;
            break;
        case KXCallState::Initiating:
        case KXCallState::RemoteAlerting:
        case KXCallState::Established:
        case KXCallState::Holding:
        case KXCallState::Held:
        case KXCallState::Unholding:
        case KXCallState::VideoUpdating:
        case KXCallState::Transferring:
        case KXCallState::BeingTransferred:
            lamps.offHook = true;
            break;
        default:
            break;
        }
    }
    const auto active = findActiveCall();
    lamps.muted = active && !active->callIsRemote() && active->isAudioMuted();
    return lamps;
}

void VQX3CallSessionManager::updateHeadsetLamps() {
    const auto service = m_user ? m_user->hidService() : nullptr;
    if (!service) {
        return;
    }
    const HeadsetLamps lamps = headsetLamps();
    if (m_headsetLamps == lamps) {
        return;
    }
    m_headsetLamps = lamps;
    service->setLamps(lamps.offHook, lamps.ringing, lamps.muted);
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::findActiveCall() const {
    return findActiveCallIgnoringMDACalls(false);
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::findIncomingCall() const {
    std::shared_ptr<VQX3CallSession> oldest;
    for (const auto& session : sortedCallSessions()) {
        const KXCallState state = session->callState();
        if (state == KXCallState::Alerting || (state == KXCallState::Established && session->callIsRemote())) {
            oldest = session;
        }
    }
    return oldest;
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::findHeldCall() const {
    std::shared_ptr<VQX3CallSession> oldest;
    for (const auto& session : sortedCallSessions()) {
        const KXCallState state = session->callState();
        if (state == KXCallState::Held || state == KXCallState::Holding) {
            oldest = session;
        }
    }
    return oldest;
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::findActiveCallForDTFMTone() const {
    std::shared_ptr<VQX3CallSession> oldest;
    for (const auto& session : sortedCallSessions()) {
        if (session->DTMFCapabilityAllowed()) {
            oldest = session;
        }
    }
    return oldest;
}

std::shared_ptr<VQX3CallSession>
VQX3CallSessionManager::callSessionForConference(const std::shared_ptr<KXConference>& conference) const {
    if (!conference) {
        return nullptr;
    }
    for (const auto& [callId, session] : m_callIdToCallSessionMap) {
        if (session->conference() == conference) {
            return session;
        }
    }
    return nullptr;
}

bool VQX3CallSessionManager::hasActiveCall() const { return static_cast<bool>(findActiveCall()); }

bool VQX3CallSessionManager::hasNonMDAActiveCalls() const {
    return static_cast<bool>(findActiveCallIgnoringMDACalls(true));
}

bool VQX3CallSessionManager::hasHeldCalls() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callState() == KXCallState::Held; });
}

bool VQX3CallSessionManager::anyCallInAlertingState() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callState() == KXCallState::Alerting; });
}

bool VQX3CallSessionManager::anyCallEstablished() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callState() == KXCallState::Established; });
}

bool VQX3CallSessionManager::anyCallHasOutgoingVideo() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callHasOutgoingVideo(); });
}

bool VQX3CallSessionManager::anyCallHasIncomingVideo() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callHasIncomingVideo(); });
}

namespace {
int liveCount(const QList<std::weak_ptr<VQX3CallSession>>& sessions) {
    return int(std::count_if(sessions.begin(), sessions.end(),
                             [](const std::weak_ptr<VQX3CallSession>& session) { return !session.expired(); }));
}
} // namespace

bool VQX3CallSessionManager::anyCallInTransition() const {
    return liveCount(m_callsRequestedToEnd) > 0 || liveCount(m_callsRequestedToHold) > 0 ||
           liveCount(m_callsRequestedToUnhold) > 0;
}

int VQX3CallSessionManager::numberOfCallsRequestedToEnd() const { return liveCount(m_callsRequestedToEnd); }

int VQX3CallSessionManager::numberOfCallsIncludingPreparativeCalls(bool includingPreparative) const {
    return int(m_callIdToCallSessionMap.size()) +
           (includingPreparative ? int(m_preparativeIdToPreparativeCallMap.size()) : 0);
}

bool VQX3CallSessionManager::logoutAffectingCallsExist() const {
    for (const auto& [callId, session] : m_callIdToCallSessionMap) {
        if (!session->callIsRemote()) {
            return true;
        }
        if (session->isBLACall() || session->isMDACall()) {
            continue;
        }
        if (session->call()->isAnswered() || session->callState() == KXCallState::Held) {
            return true;
        }
    }
    return !m_preparativeIdToPreparativeCallMap.empty();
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
    for (const auto& [id, preparative] : m_preparativeIdToPreparativeCallMap) {
        preparativeIds.push_back(id);
    }
    for (qint64 id : preparativeIds) {
        endPreparativeCallWithId(id);
    }
}

quint64 VQX3CallSessionManager::firstAvailableConferenceNumber() {
    for (quint64 number = 1; number <= quint64(m_conferenceNumbers.size()) + 1; ++number) {
        if (!m_conferenceNumbers.contains(number)) {
            m_conferenceNumbers.append(number);
            return number;
        }
    }
    return 0; // unreachable: one of the numbers tried is always free
}

// --- Line appearances ------------------------------------------------------------------

QString VQX3CallSessionManager::normalizedOwnerNumber(const QString& address) {
    QString user = VQX3CallSession::ownerUserPart(address);
    QString digits;
    bool onlyDialable = true;
    for (const QChar c : std::as_const(user)) {
        if (c.isDigit()) {
            digits.append(c);
        } else if (c == QLatin1Char('+') || c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
                   c == QLatin1Char('-') || c == QLatin1Char('.')) {
            continue;
        } else {
            onlyDialable = false;
        }
    }
    // A number written with separators compares by its digits; any other user part
    // compares as it stands (without case).
    return onlyDialable && !digits.isEmpty() ? digits : user;
}

QList<std::shared_ptr<VQX3LineAppearanceGroup>> VQX3CallSessionManager::bridgedLineAppearanceGroups() const {
    QList<std::shared_ptr<VQX3LineAppearanceGroup>> groups;
    auto service = m_user ? m_user->callService() : nullptr;
    if (!service) {
        return groups;
    }
    for (const auto& appearance : service->lineAppearances()) {
        if (!appearance->isBridged()) {
            continue;
        }
        const QString owner = normalizedOwnerNumber(appearance->lineOwnerAddress());
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return normalizedOwnerNumber(group->lineOwnerAddress()) == owner;
        });
        if (found == groups.end()) {
            groups.append(std::make_shared<VQX3LineAppearanceGroup>(appearance->lineOwnerAddress()));
            found = groups.end() - 1;
        }
        (*found)->addLineAppearance(appearance);
    }
    return groups;
}

std::shared_ptr<VQX3LineAppearanceGroup>
VQX3CallSessionManager::lineAppearanceGroupWithOwner(const QString& owner) const {
    if (owner.trimmed().isEmpty()) {
        return nullptr;
    }
    const QString wanted = normalizedOwnerNumber(owner);
    for (const auto& group : bridgedLineAppearanceGroups()) {
        if (normalizedOwnerNumber(group->lineOwnerAddress()) == wanted) {
            return group;
        }
    }
    return nullptr;
}

namespace {
std::shared_ptr<VQX3Config> managerPreferences() {
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    return factory ? factory->currentConfig() : nullptr;
}
} // namespace

std::shared_ptr<VQX3LineAppearanceGroup> VQX3CallSessionManager::activeLineAppearanceGroup() const {
    auto preferences = managerPreferences();
    return preferences ? lineAppearanceGroupWithOwner(preferences->callAsBLAExtension()) : nullptr;
}

void VQX3CallSessionManager::setActiveLineAppearanceGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) {
    auto preferences = managerPreferences();
    if (!preferences) {
        return;
    }
    const QString current = preferences->callAsBLAExtension();
    const QString owner = group ? group->lineOwnerAddress() : QString();
    if (owner.isEmpty() == current.isEmpty() && normalizedOwnerNumber(owner) == normalizedOwnerNumber(current)) {
        return;
    }
    preferences->setCallAsBLAExtension(owner);
    preferences->save();
    NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification);
}

bool VQX3CallSessionManager::autoRevertToDefaultLineAppearance() const {
    auto preferences = managerPreferences();
    return preferences && preferences->autoRevertToDefaultLineAppearance();
}

void VQX3CallSessionManager::setAutoRevertToDefaultLineAppearance(bool value) {
    auto preferences = managerPreferences();
    if (!preferences || preferences->autoRevertToDefaultLineAppearance() == value) {
        return;
    }
    preferences->setAutoRevertToDefaultLineAppearance(value);
    preferences->save();
    NotificationCenter::defaultCenter().post(
        VQX3CallSessionManagerDidChangeAutoRevertToDefaultLineAppearanceGroupNotification);
}

qint64 VQX3CallSessionManager::nextAvailableLineIDForLineOwner(const QString& owner) const {
    const QString number = normalizedOwnerNumber(owner);
    auto service = m_user ? m_user->callService() : nullptr;
    if (!service || number.isEmpty()) {
        return NoFreeLineId;
    }
    const auto sessions = sortedCallSessions();
    for (const auto& appearance : service->lineAppearances()) {
        if (appearance->lineOwnerAddress().isEmpty() ||
            normalizedOwnerNumber(appearance->lineOwnerAddress()) != number) {
            continue;
        }
        const bool busy = std::any_of(sessions.begin(), sessions.end(), [&](const auto& session) {
            return normalizedOwnerNumber(session->lineAppearanceOwnerAddress()) == number &&
                   session->lineAppearanceId() == appearance->lineId();
        });
        if (!busy) {
            return appearance->lineId();
        }
    }
    return NoFreeLineId;
}

std::shared_ptr<KXLineAppearance>
VQX3CallSessionManager::freeLineAppearanceInGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) const {
    if (!group) {
        return nullptr;
    }
    const auto sessions = sortedCallSessions();
    for (const auto& appearance : group->lineAppearances()) {
        const QString number = normalizedOwnerNumber(appearance->lineOwnerAddress());
        const bool busy = std::any_of(sessions.begin(), sessions.end(), [&](const auto& session) {
            return session->lineAppearanceId() == appearance->lineId() &&
                   normalizedOwnerNumber(session->lineAppearanceOwnerAddress()) == number;
        });
        if (!busy) {
            return appearance;
        }
    }
    return nullptr;
}

std::shared_ptr<KXCallCreationInfo> VQX3CallSessionManager::callCreationInfoWithLineAppearanceDataAndBaseCallInfo(
    const std::shared_ptr<KXCallCreationInfo>& base) {
    auto group = activeLineAppearanceGroup();
    if (!group || group->lineAppearances().isEmpty()) {
        return base;
    }
    VQX3Log::debug("[%@] Calling as someone else using BLA with owner address '%@'. { Called from: %@ }", ClassName,
                   group->lineOwnerAddress(), ClassName);
    auto appearance = freeLineAppearanceInGroup(group);
    if (appearance) {
        VQX3Log::debug("[%@] Using free BLA with id '%lu' for owner '%@'. { Called from: %@ }", ClassName,
                       appearance->lineId(), appearance->lineOwnerAddress(), ClassName);
    } else {
        appearance = group->lineAppearances().first();
        VQX3Log::debug("[%@] No free BLA found for line owner '%@'. Using the first one with id '%lu'. Expecting error "
                       "that this line is taken.. { Called from: %@ }",
                       ClassName, appearance->lineOwnerAddress(), appearance->lineId(), ClassName);
    }
    if (base) {
        base->setLineAppearanceId(appearance->lineId());
        base->setLineAppearanceOwner(appearance->lineOwnerAddress());
        return base;
    }
    return std::make_shared<KXCallCreationInfo>(appearance->lineId(), appearance->lineOwnerAddress());
}

// --- Preparative calls -----------------------------------------------------------------

std::shared_ptr<VQX3PreparativeCallSession> VQX3CallSessionManager::preparativeCallForAddress(const QString& address) {
    VQX3Log::debug("[%@] createPreparativeCallWithAddress: %@. { Called from: %@ }", ClassName, address, ClassName);
    const qint64 id =
        m_preparativeIdToPreparativeCallMap.empty() ? 1 : m_preparativeIdToPreparativeCallMap.rbegin()->first + 1;
    auto preparative = std::make_shared<VQX3PreparativeCallSession>(address, id);
    m_preparativeIdToPreparativeCallMap[id] = preparative;
    VQX3Log::debug("[%@] created preparativeCallSession with ID: %@. { Called from: %@ }", ClassName, id, ClassName);
    NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidCreatePreparativeCallNotification, id);
    return preparative;
}

void VQX3CallSessionManager::removePreparativeCallForId(qint64 preparativeId) {
    VQX3Log::debug("[%@] removePreparativeCallForId: %@. { Called from: %@ }", ClassName, preparativeId, ClassName);
    m_preparativeIdToPreparativeCallMap.erase(preparativeId);
    NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidRemovePreparativeCallNotification, preparativeId);
}

void VQX3CallSessionManager::endPreparativeCallWithId(qint64 preparativeId) {
    VQX3Log::debug("[%@] endPreparativeCallWithId: %@. { Called from: %@ }", ClassName, preparativeId, ClassName);
    if (auto preparative = preparativeCallSessionWithId(preparativeId)) {
        preparative->setCancelled(true);
    }
    removePreparativeCallForId(preparativeId);
}

std::shared_ptr<VQX3PreparativeCallSession> VQX3CallSessionManager::preparativeCallSessionWithId(qint64 id) const {
    auto found = m_preparativeIdToPreparativeCallMap.find(id);
    return found == m_preparativeIdToPreparativeCallMap.end() ? nullptr : found->second;
}

QList<std::shared_ptr<VQX3PreparativeCallSession>> VQX3CallSessionManager::preparativeCallSessions() const {
    QList<std::shared_ptr<VQX3PreparativeCallSession>> list;
    for (const auto& [id, preparative] : m_preparativeIdToPreparativeCallMap) {
        list.append(preparative);
    }
    return list;
}

void VQX3CallSessionManager::setPreparativeCallForCallId(
    qint64 callId, const std::shared_ptr<VQX3PreparativeCallSession>& preparative) {
    m_callIdToPreparativeCallMap.insert(callId, preparative);
}

// --- Display sleep ---------------------------------------------------------------------

void VQX3CallSessionManager::enableSystemSleepLock(bool enable) {
    const bool established = anyCallEstablished();
    auto inhibitor = DisplaySleepInhibitor::current();
    if (!inhibitor || !inhibitor->isAvailable()) {
        // Without a session bus there is no screen saver to ask.
        return;
    }
    if (m_systemSleepLocked && !enable && !established) {
        if (inhibitor && inhibitor->release()) {
            VQX3Log::debug("[%@] CallSessionManager stopped preventing the system from idle screen sleep.", ClassName);
            m_systemSleepLocked = false;
        } else {
            VQX3Log::error("[%@] CallSessionManager failed to stop preventing the system from idle screen sleep.",
                           ClassName);
        }
        return;
    }
    if (m_systemSleepLocked || (!enable && !established)) {
        VQX3Log::debug("[%@] CallSessionManager sees no need to change system sleep state to '%d'", ClassName, enable);
        return;
    }
    if (inhibitor && inhibitor->take(QCoreApplication::applicationName(), SleepAssertionName)) {
        VQX3Log::debug("[%@] CallSessionManager started preventing the system from idle screen sleep, becuase there "
                       "are established calls.",
                       ClassName);
        m_systemSleepLocked = true;
    } else {
        VQX3Log::error("[%@] CallSessionManager failed to start preventing the system from idle screen sleep during "
                       "established call",
                       ClassName);
    }
}

// --- Video interface -------------------------------------------------------------------

void VQX3CallSessionManager::videoInterfaceOnVideoInactiveForChannelId(
    const std::shared_ptr<KXVideoInterface>& videoInterface, qint32 channelId) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("videoInterface:onVideoInactiveForChannelId:"), ClassName);
    if (isOnMainThread()) {
        NotificationCenter::defaultCenter().post(VQX3VideoChannelDidBecomeInactiveNotification, channelId);
        return;
    }
    auto self = shared_from_this();
    dispatchMain([self, videoInterface, channelId] {
        self->videoInterfaceOnVideoInactiveForChannelId(videoInterface, channelId);
    });
}

void VQX3CallSessionManager::videoInterfaceOnVideoResumedForChannelId(
    const std::shared_ptr<KXVideoInterface>& videoInterface, qint32 channelId) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("videoInterface:onVideoResumedForChannelId:"), ClassName);
    if (isOnMainThread()) {
        NotificationCenter::defaultCenter().post(VQX3VideoChannelDidBecomeActiveNotification, channelId);
        return;
    }
    auto self = shared_from_this();
    dispatchMain([self, videoInterface, channelId] {
        self->videoInterfaceOnVideoResumedForChannelId(videoInterface, channelId);
    });
}
