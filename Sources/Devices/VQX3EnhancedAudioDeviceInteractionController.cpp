/*
 * Links the application's calls with the headset's call manager in both directions. Call
 * notifications are turned into a call id, looked up in the call engine and passed on to the
 * manager as call and contact records. Delegate calls from the manager go the other way, to the
 * engine, and those that act on a call are dropped when no headset is active. Mute is aligned both
 * ways, with a comparison of the two states before a change is sent. An object is made through
 * create(), as the delegate link needs a shared owner.
 */
#include "VQX3EnhancedAudioDeviceInteractionController.h"

#include "VQX3EnhancedAudioDeviceCallTokens.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3EndpointAddressParser.h"

#include <QUuid>

using Controller = VQX3EnhancedAudioDeviceInteractionController;

namespace {

const QString& CallDidStart = VQX3CallDidStartNotification;
const QString& IncomingCall = VQX3IncomingCall;
const QString& CallDidEstablish = VQX3NotificationCallDidEstablish;
const QString& RemoteCallJoinDidFinish = VQX3NotificationRemoteCallJoinDidFinish;
const QString& CallDidEnd = VQX3CallDidEndNotification;
// The failures belong here too, because the handler reads the hold state from the call session and
// not from the notification's name. After a failed unhold the session is still held, and the
// headset is told so again.
const QStringList HoldFamily = {VQX3NotificationConferenceDidHold,   VQX3NotificationConferenceDidUnhold,
                                VQX3CallDidHoldNotification,         VQX3NotificationCallDidRemoteHold,
                                VQX3CallDidUnholdNotification,       VQX3NotificationCallDidRemoteUnhold,
                                VQX3CallDidFailToUnholdNotification, VQX3CallDidFailToHoldNotification};
const QStringList MuteFamily = {VQX3CallDidChangeMuteStatusNotification, VQX3CallDidFailToChangeMuteStatusNotification};
// The objects of these are not read as call ids; their handler asks the engine for the active call
// instead.
const QStringList MuteWithoutCall = {VQX3SharedControlManagerDidEnableSharedControlNotification,
                                     VQX3SharedControlManagerDidDisableSharedControlNotification,
                                     VQX3ActiveParticipantDidChangeAudioStatus};

Controller::CallEngineProvider& engineProvider() {
    // A function's static is made on first use, so the slot does not depend on the order in which
    // globals are initialized.
    static SharedSlot<Controller::CallEngineProvider> provider;
    return *provider;
}

void bridgeLogEntry(const QString& method) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", Controller::ClassName, method, Controller::ClassName);
}

void logNoActiveDevice(const QString& method) {
    VQX3Log::debug("[%@] Currently there is no active enhanced device. The aligning of call state with device will be "
                   "skipped. { Called from: %@ }",
                   Controller::ClassName, method);
}

} // namespace

// Until a provider is set, callSessionManager answers null and the handlers skip whatever needs
// the engine.
void Controller::setCallEngineProvider(CallEngineProvider provider) { engineProvider() = std::move(provider); }

Controller::VQX3EnhancedAudioDeviceInteractionController()
    : m_tokens(std::make_shared<VQX3EnhancedAudioDeviceCallTokens>()) {}

// Construction and start are separate steps because start uses weak_from_this(), which stays empty
// until a shared pointer owns the object. Called from the constructor, it would leave the manager
// without a delegate.
std::shared_ptr<Controller> Controller::create() {
    std::shared_ptr<Controller> controller(new Controller);
    controller->start();
    return controller;
}

void Controller::start() {
    bridgeLogEntry(QStringLiteral("init"));
    // Comes before the manager is created, and the flag set next makes the destructor call the
    // matching performCleanUp.
    VQX3EnhancedAudioDeviceCallManager::performSetUp();
    m_runtimeStarted = true;
    const QString sessionID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_deviceCallManager = VQX3EnhancedAudioDeviceCallManager::create(sessionID, m_tokens);
    // The manager may be missing after create. The controller then still subscribes, and its
    // handlers test the pointer before they use it.
    if (m_deviceCallManager) {
        m_deviceCallManager->setDelegate(weak_from_this());
    }
    // Subscribing comes last, so that the first notification finds the manager and its delegate in
    // place.
    subscribeForNotificationsNamed({CallDidStart}, &Controller::didInitiateOutgoingCallNotification);
    subscribeForNotificationsNamed({IncomingCall}, &Controller::didEncounterIncomingCallNotification);
    subscribeForNotificationsNamed({CallDidEstablish}, &Controller::callDidEstablishNotification);
    subscribeForNotificationsNamed({RemoteCallJoinDidFinish}, &Controller::callDidJoinNotification);
    subscribeForNotificationsNamed({CallDidEnd}, &Controller::callDidEndNotification);
    subscribeForNotificationsNamed(HoldFamily, &Controller::callDidChangeHoldStateNotification);
    subscribeForNotificationsNamed(MuteFamily, &Controller::callDidChangeMuteStateNotification);
    subscribeForNotificationsNamed(MuteWithoutCall, &Controller::callMuteMayHaveChangedNotification);
}

Controller::~VQX3EnhancedAudioDeviceInteractionController() {
    // Notifications stop first, so none can reach a controller that is half taken down. The
    // manager then goes before performCleanUp, the reverse of the order in start.
    m_observers.clear();
    if (m_deviceCallManager) {
        m_deviceCallManager->cleanUp();
        m_deviceCallManager.reset();
    }
    if (m_runtimeStarted) {
        VQX3EnhancedAudioDeviceCallManager::performCleanUp();
    }
}

// Stops the traffic but keeps the manager object and leaves performCleanUp to the destructor. The
// destructor calls the manager's cleanUp again, so that has to bear a second call.
void Controller::cleanUp() {
    bridgeLogEntry(QStringLiteral("cleanUp"));
    m_observers.clear();
    if (m_deviceCallManager) {
        m_deviceCallManager->cleanUp();
    }
}

bool Controller::isSessionOpen() const { return m_deviceCallManager && m_deviceCallManager->hasCallCommand(); }

// The provider is asked on each call and the engine is not kept, so a replaced engine is picked up
// at once. The result can be null.
std::shared_ptr<VQX3EnhancedAudioDeviceCallEngine> Controller::callSessionManager() const {
    const auto& provider = engineProvider();
    return provider ? provider() : nullptr;
}

void Controller::subscribeForNotificationsNamed(const QStringList& names, Handler handler) {
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : names) {
        // The lambda holds a bare this, so the entries in m_observers must not outlive the
        // controller.
        m_observers.push_back(center.addObserver(
            name, [this, handler](const Notification& notification) { (this->*handler)(notification); }, this));
    }
}

// --- Application to headset ---------------------------------------------------------

std::optional<qint64> Controller::callIDFromNotification(const Notification& notification) {
    // Only variants that hold an integer are taken. A string such as "42" is refused, although
    // toLongLong could convert it, and so is a notification without an object.
    switch (notification.object.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return notification.object.toLongLong();
    default:
        return std::nullopt;
    }
}

// The common first step of the handlers for a particular call. Without a usable id it logs an
// error and gives nullopt, and the handler then does nothing.
std::optional<qint64> Controller::takeCallID(const Notification& notification, const QString& handler) const {
    bridgeLogEntry(handler);
    VQX3Log::debug("[%@] Notification: %@. { Called from: %@ }", ClassName, notification.name, handler);
    const auto callId = callIDFromNotification(notification);
    if (!callId) {
        VQX3Log::error("[%@] Unexpected call id: '%@' in notification '%@'", ClassName, notification.object.toString(),
                       notification.name);
    }
    return callId;
}

void Controller::didEncounterIncomingCallNotification(const Notification& notification) {
    const auto callId = takeCallID(notification, QStringLiteral("didEncounterIncomingCallNotification:"));
    if (callId && m_deviceCallManager) {
        // A local handed over by address, so the pointer is good only while the call below runs.
        const auto contact = contactInfoForCallID(*callId);
        m_deviceCallManager->noteDidReceiveIncomingCall(callInfoForCallID(*callId), &contact);
    }
}

void Controller::didInitiateOutgoingCallNotification(const Notification& notification) {
    const auto callId = takeCallID(notification, QStringLiteral("didInitiateOutgoingCallNotification:"));
    if (callId && m_deviceCallManager) {
        const auto contact = contactInfoForCallID(*callId);
        m_deviceCallManager->noteOutgoingCallRequestedWithCallInfo(callInfoForCallID(*callId), &contact);
    }
}

void Controller::callDidEstablishNotification(const Notification& notification) {
    const auto callId = takeCallID(notification, QStringLiteral("callDidEstablishNotification:"));
    if (callId && m_deviceCallManager) {
        m_deviceCallManager->noteCallAnsweredWithCallInfo(callInfoForCallID(*callId));
    }
}

void Controller::callDidJoinNotification(const Notification& notification) {
    const auto callId = takeCallID(notification, QStringLiteral("callDidJoinNotification:"));
    if (callId && m_deviceCallManager) {
        const auto contact = contactInfoForCallID(*callId);
        // The same report as after a hang-up that did not end the call, with the contact looked up
        // afresh.
        m_deviceCallManager->noteCallInsertedWithCallInfo(callInfoForCallID(*callId), &contact);
    }
}

void Controller::callDidEndNotification(const Notification& notification) {
    const auto callId = takeCallID(notification, QStringLiteral("callDidEndNotification:"));
    if (callId && m_deviceCallManager) {
        // The engine may have dropped the session by now. callInfoForCallID still returns the
        // right identifier then, but marks the call as no conference.
        m_deviceCallManager->noteCallDidEndWithCallInfo(callInfoForCallID(*callId));
    }
}

void Controller::callDidChangeHoldStateNotification(const Notification& notification) {
    const QString method = QStringLiteral("callDidChangeHoldStateNotification:");
    const auto callId = takeCallID(notification, method);
    if (!callId) {
        return;
    }
    const auto callInfo = callInfoForCallID(*callId);
    auto engine = callSessionManager();
    const auto session = engine ? engine->callSessionWithID(*callId) : std::nullopt;
    VQX3Log::debug("[%@] Call session: @'%@' id: '%ld'. { Called from: %@ }", ClassName,
                   session ? QStringLiteral("present") : QStringLiteral("(null)"), *callId, method);
    // Without a session the hold state is unknown, so nothing is reported. Past this point the
    // engine is known to exist, since the session came from it.
    if (!session || !m_deviceCallManager) {
        return;
    }
    if (session->callIsHeld) {
        m_deviceCallManager->noteCallDidHoldWithCallInfo(callInfo);
    } else {
        m_deviceCallManager->noteCallDidUnholdWithCallInfo(callInfo);
    }
    // The headset's mute follows the active call only. If call 5 is held while call 8 is active,
    // the headset learns of the hold, but its mute stays as it is. No active call compares unequal
    // to any id.
    if (engine->findActiveCall() == *callId) {
        updateDeviceMuteStateWithCallSession(*session);
    }
}

void Controller::callDidChangeMuteStateNotification(const Notification& notification) {
    const QString method = QStringLiteral("callDidChangeMuteStateNotification:");
    const auto callId = takeCallID(notification, method);
    if (!callId) {
        return;
    }
    auto engine = callSessionManager();
    const auto active = engine ? engine->findActiveCall() : std::nullopt;
    VQX3Log::debug("[%@] Active call session: @'%@' id: '%ld'. { Called from: %@ }", ClassName,
                   active ? QStringLiteral("present") : QStringLiteral("(null)"), active.value_or(0), method);
    // A mute change on a call that is not the active one must not reach the headset, whose mute
    // state stands for the active call.
    if (active && *active == *callId) {
        if (const auto session = engine->callSessionWithID(*active)) {
            updateDeviceMuteStateWithCallSession(*session);
        }
    }
}

void Controller::callMuteMayHaveChangedNotification(const Notification& notification) {
    VQX3Log::debug("[%@] Notification: %@. { Called from: %@ }", ClassName, notification.name,
                   QStringLiteral("callMuteMayHaveChangedNotification:"));
    auto engine = callSessionManager();
    const auto active = engine ? engine->findActiveCall() : std::nullopt;
    // Without an engine active is empty, so the engine pointer is not followed here.
    if (const auto session = active ? engine->callSessionWithID(*active) : std::nullopt) {
        updateDeviceMuteStateWithCallSession(*session);
    }
}

// --- Headset to application ---------------------------------------------------------

bool Controller::canAlignWithDevice(const QString& method) const {
    bridgeLogEntry(method);
    // Guards the way from headset to application: an event that arrives after the headset has gone
    // is logged and dropped instead of acting on a call. On true the manager pointer is known to
    // be set, and callers rely on that.
    if (!m_deviceCallManager || !m_deviceCallManager->hasActiveDevice()) {
        logNoActiveDevice(method);
        return false;
    }
    return true;
}

void Controller::enhancedDeviceCallManagerDidAnswerCallWithInfo(Manager&, const CallInfo& info) {
    if (!canAlignWithDevice(QStringLiteral("enhancedDeviceCallManager:didAnswerCallWithInfo:"))) {
        return;
    }
    if (auto engine = callSessionManager()) {
        engine->acceptAudioCallWithId(info.identifier());
    }
}

void Controller::enhancedDeviceCallManagerDidIgnoreCallWithInfo(Manager&, const CallInfo& info) {
    if (!canAlignWithDevice(QStringLiteral("enhancedDeviceCallManager:didIgnoreCallWithInfo:"))) {
        return;
    }
    if (auto engine = callSessionManager()) {
        // No completion is passed, unlike in the terminate handler, so nothing is sent back to the
        // headset from here.
        engine->ignoreOrEndCallWithId(info.identifier());
    }
}

void Controller::enhancedDeviceCallManagerDidHoldCallWithInfo(Manager&, const CallInfo& info) {
    if (!canAlignWithDevice(QStringLiteral("enhancedDeviceCallManager:didHoldCallWithInfo:"))) {
        return;
    }
    if (auto engine = callSessionManager()) {
        // The outcome is not reported here. It reaches the headset through
        // callDidChangeHoldStateNotification, which also handles the notifications of a failed
        // hold or unhold.
        engine->holdCallWithId(info.identifier());
    }
}

void Controller::enhancedDeviceCallManagerDidUnholdCallWithInfo(Manager&, const CallInfo& info) {
    if (!canAlignWithDevice(QStringLiteral("enhancedDeviceCallManager:didUnholdCallWithInfo:"))) {
        return;
    }
    if (auto engine = callSessionManager()) {
        engine->unholdCallWithId(info.identifier());
    }
}

void Controller::enhancedDeviceCallManagerDidTerminateCallWithInfo(Manager&, const CallInfo& info) {
    if (!canAlignWithDevice(QStringLiteral("enhancedDeviceCallManager:didTerminateCallWithInfo:"))) {
        return;
    }
    auto engine = callSessionManager();
    if (!engine) {
        return;
    }
    // The completion may run after the controller is gone, so it holds a weak pointer and its own
    // copy of the call info.
    std::weak_ptr<Controller> weak = weak_from_this();
    engine->ignoreOrEndCallWithId(info.identifier(), [weak, info](bool ended) {
        auto self = weak.lock();
        // Nothing to do for a call that did end: callDidEndNotification tells the headset about
        // it.
        if (ended || !self || !self->m_deviceCallManager) {
            return;
        }
        // The call goes on: the headset shows it as active again.
        const auto contact = self->contactInfoForCallID(info.identifier());
        self->m_deviceCallManager->noteCallInsertedWithCallInfo(info, &contact);
    });
}

// The event names no call, so the headset's state is applied to the active one. With no active
// call an empty session goes on, which changes nothing.
void Controller::enhancedDeviceCallManagerDidChangeMuteState(Manager&) {
    auto engine = callSessionManager();
    const auto active = engine ? engine->findActiveCall() : std::nullopt;
    applyDeviceGlobalStateIfNeededToCallSession(active ? engine->callSessionWithID(*active) : std::nullopt);
}

bool Controller::enhancedDeviceCallManagerCallIsMutedForCallID(Manager&, qint64 callId) {
    auto engine = callSessionManager();
    const auto session = engine ? engine->callSessionWithID(callId) : std::nullopt;
    // A call the engine does not know counts as not muted.
    return session && session->isAudioMuted;
}

// --- Records and mute alignment -----------------------------------------------------

VQX3EnhancedAudioDeviceCallInfo Controller::callInfoForCallID(qint64 callId) const {
    auto engine = callSessionManager();
    const auto session = engine ? engine->callSessionWithID(callId) : std::nullopt;
    const bool conference = session && session->isConference;
    // A conference uses its own call id as the second value, other calls use 0: call 42 gives (42,
    // 42, true) as a conference and (42, 0, false) otherwise.
    return VQX3EnhancedAudioDeviceCallInfo(callId, conference ? callId : 0, conference);
}

// Fills the record in layers, first from the call session, then from the remote contact. An
// unknown call gives a blank record, so callers have something to pass in every case.
VQX3EnhancedAudioDeviceContactInfo Controller::contactInfoForCallID(qint64 callId) const {
    bridgeLogEntry(QStringLiteral("contactInfoForCallID:"));
    auto engine = callSessionManager();
    const auto session = engine ? engine->callSessionWithID(callId) : std::nullopt;
    if (!session) {
        return VQX3EnhancedAudioDeviceContactInfo();
    }
    // The number stands in for the name only when the name is null; an empty but non-null name is
    // kept.
    VQX3EnhancedAudioDeviceContactInfo info(session->remoteDisplayName.isNull() ? session->remoteDisplayNumber
                                                                                : session->remoteDisplayName,
                                            session->remoteDisplayNumber);
    const VQX3EndpointAddressParser& parser = VQX3EndpointAddressParser::defaultParser();
    // The session's own address has priority: once set here, no endpoint below replaces it.
    if (parser.isSIPURI(session->remoteAddress)) {
        info.setSipURI(session->remoteAddress);
    }
    if (!session->isConference) {
        if (const auto contact = engine->remoteContactForCallID(callId)) {
            info.setFriendlyName(contact->displayName);
            info.setEmail(contact->emailAddress);
            // The endpoints' type names are compared with localized labels, so they match only
            // when both are in the same language.
            const QString work = VQX3LocalizedString("VQX3KXEndpointLabelType.work", "Work");
            const QString mobile = VQX3LocalizedString("VQX3KXEndpointLabelType.mobile", "Mobile");
            const QString home = VQX3LocalizedString("VQX3KXEndpointLabelType.home", "Home");
            // An empty text counts as missing here, so the search goes on for it.
            const auto complete = [&info] {
                return !info.workPhone().isEmpty() && !info.mobilePhone().isEmpty() && !info.homePhone().isEmpty() &&
                       !info.sipURI().isEmpty();
            };
            // For two endpoints of the same type the later one wins, as long as the loop has not
            // ended. With two work numbers and no mobile number the second is kept, because
            // complete() never becomes true.
            for (const auto& endpoint : contact->callEndpoints) {
                if (endpoint.typeName == work) {
                    info.setWorkPhone(endpoint.address);
                } else if (endpoint.typeName == mobile) {
                    info.setMobilePhone(endpoint.address);
                } else if (endpoint.typeName == home) {
                    info.setHomePhone(endpoint.address);
                }
                // Tested apart from the type, so one endpoint can be both the work number and the
                // SIP address. Unlike the numbers, the first match is kept.
                if (info.sipURI().isNull() && parser.isSIPURI(endpoint.address)) {
                    info.setSipURI(endpoint.address);
                }
                if (complete()) {
                    break;
                }
            }
        }
    }
    VQX3Log::debug("[%@] Contact info: '%@' for call id: '%ld'. { Called from: %@ }", ClassName, info.description(),
                   callId, QStringLiteral("contactInfoForCallID:"));
    return info;
}

// Safe to repeat with an unchanged state: the two requests compare it with the headset's own and
// send nothing when they agree or when the mute lock is enabled.
void Controller::updateDeviceMuteStateWithCallSession(const VQX3EnhancedAudioDeviceCallSnapshot& session) {
    if (!m_deviceCallManager) {
        return;
    }
    if (session.isAudioMuted) {
        m_deviceCallManager->requestMute();
    } else {
        m_deviceCallManager->requestUnmute();
    }
}

void Controller::applyDeviceGlobalStateIfNeededToCallSession(
    const std::optional<VQX3EnhancedAudioDeviceCallSnapshot>& session) {
    const QString method = QStringLiteral("applyDeviceGlobalStateIfNeededToCallSession:");
    if (!canAlignWithDevice(method)) {
        return;
    }
    // The state is read from the headset at this moment, since the delegate call carries none.
    const bool deviceMuted = m_deviceCallManager->muted();
    VQX3Log::debug("[%@] Call session: '%@' (id: '%ld' muted: '%d') will change mute state to: '%d'. { Called from: "
                   "%@ }",
                   ClassName, session ? QStringLiteral("present") : QStringLiteral("(null)"),
                   session ? session->callId : 0, session && session->isAudioMuted ? 1 : 0, deviceMuted ? 1 : 0,
                   method);
    // Equal states end the exchange. With a muted headset and call 7 unmuted, call 7 gets muted
    // below; a mute notification that follows leads to requestMute, which finds the headset muted
    // and sends nothing.
    if (!session || session->isAudioMuted == deviceMuted) {
        return;
    }
    if (auto engine = callSessionManager()) {
        engine->setAudioMuted(session->callId, deviceMuted);
    }
}
