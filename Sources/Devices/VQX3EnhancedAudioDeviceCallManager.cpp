/*
 * Keeps one registered headset session in step with the application's calls, in both directions.
 * Towards the headset, the note methods compare the call's recorded state, send a command through
 * performCallCommand() and record the new state. From the headset, an event's token is turned back
 * into a call id, checked against the skip entries, recorded in the same state map and passed to
 * the delegate. Because both directions share that map, a delegate that notes the very change it
 * was just told of sends nothing back. create() sets a manager up, and cleanUp() takes it down.
 */
#include "VQX3EnhancedAudioDeviceCallManager.h"

#include "VQX3EnhancedAudioDeviceCallTokens.h"
#include "VQX3EnhancedAudioDeviceContactInfo.h"
#include "VQX3PlantronicsCall.h"
#include "VQX3PlantronicsCallStatusChangeInfo.h"
#include "VQX3PlantronicsContact.h"
#include "VQX3PlantronicsEventObservers.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Headset/SpokesRuntime.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

using Manager = VQX3EnhancedAudioDeviceCallManager;

namespace {

void managerLogEntry(const QString& method) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", Manager::ClassName, method, Manager::ClassName);
}

// The message must hold its placeholders in the order class name, status, class name, because the
// arguments are fixed here.
void managerLogFailure(const char* message, SpokesStatus status) {
    VQX3Log::debug(QString::fromLatin1(message), Manager::ClassName, status, Manager::ClassName);
}

// The headset runtime's call states that reach the manager.
enum class VendorCallState : std::int32_t {
    Answered = 1,
    Terminated = 2,
    Held = 3,
    Resumed = 4,
    Muted = 11,
    Unmuted = 12,
    Ignored = 23
};

} // namespace

void Manager::performSetUp() {
    managerLogEntry(QStringLiteral("performSetUp"));
    InitSpokesRuntime();
}

void Manager::performCleanUp() {
    managerLogEntry(QStringLiteral("performCleanUp"));
    ShutDownSpokesRuntime();
}

// A null table is replaced by a private one, so m_tokens is used elsewhere without a check. A
// table that is passed in stays shared with the caller.
Manager::VQX3EnhancedAudioDeviceCallManager(std::shared_ptr<VQX3EnhancedAudioDeviceCallTokens> tokens)
    : m_tokens(tokens ? std::move(tokens) : std::make_shared<VQX3EnhancedAudioDeviceCallTokens>()) {}

std::shared_ptr<Manager> Manager::create(const QString& sessionID,
                                         std::shared_ptr<VQX3EnhancedAudioDeviceCallTokens> tokens) {
    // Setup runs here and not in the constructor because weak_from_this() yields an empty pointer
    // until a shared_ptr owns the object, and the observers are built from it.
    std::shared_ptr<Manager> manager(new Manager(std::move(tokens)));
    if (!manager->setUpWithSessionID(sessionID)) {
        // A failed setup leaves what it had already obtained in the members, and this hands it
        // back. The destructor's own cleanUp() then finds the session pointers null.
        manager->cleanUp();
        return nullptr;
    }
    return manager;
}

// The weak pointers given to the observers have expired by now, so a callback that arrives during
// this cleanUp() cannot lock the manager again.
Manager::~VQX3EnhancedAudioDeviceCallManager() {
    managerLogEntry(QStringLiteral("dealloc"));
    cleanUp();
}

// Works along a chain in which later steps use pointers from earlier ones: session manager,
// session, auxiliary interface, call command, the two observers and finally the active headset. A
// false return undoes nothing by itself; that is left to create().
bool Manager::setUpWithSessionID(const QString& sessionID) {
    managerLogEntry(QStringLiteral("setUpWithSessionID:"));
    SpokesStatus status = getSessionManager(&m_sessionManager);
    // Both the status and the pointer must be good. Resetting the member to null on failure
    // matters because cleanUp() acts on whatever is non-null.
    if (status != SpokesSuccess || !m_sessionManager) {
        m_sessionManager = nullptr;
        managerLogFailure("[%@] Failed to get session manager, status: %d. { Called from: %@ }", status);
        return false;
    }
    // The named string keeps the buffer behind c_str() alive during the registration call.
    const std::u32string wideID = VQX3NSString::wideCharString(sessionID);
    status = m_sessionManager->registerSession(wideID.c_str(), &m_session);
    if (status != SpokesSuccess || !m_session) {
        m_session = nullptr;
        managerLogFailure("[%@] Failed to register session, status: %d. { Called from: %@ }", status);
        return false;
    }
    ISessionManagerAuxiliary* auxiliary = nullptr;
    status = m_sessionManager->getAuxiliary(&auxiliary);
    if (status != SpokesSuccess || !auxiliary) {
        managerLogFailure("[%@] Failed to register session, status: %d. { Called from: %@ }", status);
        return false;
    }
    std::int32_t sessionNumber = 0;
    m_session->getID(&sessionNumber);
    // The auxiliary interface selects by the number the runtime gave the session, not by the
    // caller's sessionID text.
    auxiliary->selectSession(sessionNumber);
    status = m_session->getCallCommand(&m_callCommand);
    if (status != SpokesSuccess || !m_callCommand) {
        m_callCommand = nullptr;
        managerLogFailure("[%@] Failed to get call command, status: %d. { Called from: %@ }", status);
        return false;
    }
    // The runtime is handed a raw pointer, so the member owns the observer and must outlive the
    // registration.
    m_callEventObserver = std::make_unique<VQX3CallEventObserver>(weak_from_this());
    status = m_session->registerCallback(m_callEventObserver.get());
    if (status != SpokesSuccess) {
        managerLogFailure("[%@] Failed to register callbacks on session, status: %d. { Called from: %@ }", status);
        // cleanUp() takes a non-null observer as a registered one, so an observer whose
        // registration failed must not stay in the member.
        m_callEventObserver.reset();
        return false;
    }
    m_sessionManagerEventObserver = std::make_unique<VQX3SessionManagerEventObserver>(weak_from_this());
    status = m_sessionManager->registerCallback(m_sessionManagerEventObserver.get());
    if (status != SpokesSuccess) {
        managerLogFailure("[%@] Failed to register callbacks on session manager, status: %d. { Called from: %@ }",
                          status);
        m_sessionManagerEventObserver.reset();
        return false;
    }
    retrieveActiveDevice();
    if (auto lock = muteLock()) {
        lock->lockMuteState(false);
    }
    return true;
}

// Lets go of the mute lock and the headset first, then the call command, the callbacks and the
// session. Each session pointer is tested before use, which lets this follow a setup that stopped
// halfway.
void Manager::cleanUp() {
    managerLogEntry(QStringLiteral("cleanUp"));
    setMuteLock(nullptr);
    clearDevice();
    if (m_callCommand) {
        m_callCommand->Release();
        m_callCommand = nullptr;
    }
    // This must come before the observer is reset below, or the runtime would be left with a
    // pointer to a destroyed object.
    if (m_session && m_callEventObserver) {
        m_session->unregisterCallback(m_callEventObserver.get());
    }
    // Unregistering needs a live session pointer, so it precedes Release(). The reference is
    // dropped even when there is no session manager to tell.
    if (m_sessionManager && m_session) {
        m_sessionManager->unregisterSession(m_session);
        m_session->Release();
    } else if (m_session) {
        m_session->Release();
    }
    m_callEventObserver.reset();
    if (m_sessionManager && m_sessionManagerEventObserver) {
        m_sessionManager->unregisterCallback(m_sessionManagerEventObserver.get());
    }
    m_sessionManagerEventObserver.reset();
    m_session = nullptr;
    m_sessionManager = nullptr;
    m_callIDToStateMap.clear();
    m_lastHeldCallID.reset();
    m_callbackIgnoredDeviceStates.clear();
}

// --- Call commands ------------------------------------------------------------------

void Manager::performCallCommand(const QString& logName, const VQX3EnhancedAudioDeviceCallInfo& callInfo,
                                 const ContactInfo* contactInfo, bool takesContact, int newState, const Send& send) {
    // Without a call command the recorded state stays as it was too, so the map does not claim a
    // change the headset was not told of.
    if (!m_callCommand) {
        return;
    }
    // The runtime gets the token in place of the 64-bit call id, and a conference uses the same
    // token as its conference id. With token 7, a plain call goes out as 7, 0, false and a
    // conference as 7, 7, true.
    const qint32 token = m_tokens->tokenForCallID(callInfo.identifier());
    const VQX3EnhancedAudioDeviceCallInfo vendorInfo(token, callInfo.isConference() ? token : 0,
                                                     callInfo.isConference());
    std::unique_ptr<VQX3PlantronicsCall> call = vendorInfo.plantronicsCall();
    // Null for commands that take no contact and also when the caller passed none. Both records
    // are freed when this method returns, after the command has been sent.
    std::unique_ptr<VQX3PlantronicsContact> contact =
        takesContact && contactInfo ? contactInfo->plantronicsContact() : nullptr;
    if (takesContact) {
        VQX3Log::debug("[%@] Performing call command '%@' with call info: %@ contact info: '%@'. { Called from: %@ }",
                       ClassName, logName, callInfo.description(),
                       contactInfo ? contactInfo->description() : QStringLiteral("(null)"), ClassName);
    } else {
        VQX3Log::debug("[%@] Performing call command '%@' with call info: %@. { Called from: %@ }", ClassName, logName,
                       callInfo.description(), ClassName);
    }
    // The command goes out while the token still belongs to the call, because a change to Absent
    // releases it.
    send(*m_callCommand, call.get(), contact.get());
    changeStateOfCallID(callInfo.identifier(), newState);
}

// Only a repeat of the same state is dropped. A call recorded in another state is announced and
// becomes Incoming.
void Manager::noteDidReceiveIncomingCall(const VQX3EnhancedAudioDeviceCallInfo& callInfo,
                                         const ContactInfo* contactInfo) {
    managerLogEntry(QStringLiteral("noteDidReceiveIncomingCall:contactInfo:"));
    if (stateOfCallID(callInfo.identifier()) == Incoming) {
        return;
    }
    performCallCommand(QStringLiteral("incomingCall"), callInfo, contactInfo, true, Incoming,
                       [](ICallCommand& command, ICall* call, IContact* contact) {
                           return command.incomingCall(call, contact, 0, 0);
                       });
}

void Manager::noteOutgoingCallRequestedWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo,
                                                    const ContactInfo* contactInfo) {
    managerLogEntry(QStringLiteral("noteOutgoingCallRequestedWithCallInfo:contactInfo:"));
    if (stateOfCallID(callInfo.identifier()) == Outgoing) {
        return;
    }
    performCallCommand(
        QStringLiteral("outgoingCall"), callInfo, contactInfo, true, Outgoing,
        [](ICallCommand& command, ICall* call, IContact* contact) { return command.outgoingCall(call, contact, 0); });
}

// A call answered on the headset is already Active when the delegate hears of it, so the
// application's note of that answer ends at this test.
void Manager::noteCallAnsweredWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo) {
    managerLogEntry(QStringLiteral("noteCallAnsweredWithCallInfo:"));
    if (stateOfCallID(callInfo.identifier()) == Active) {
        return;
    }
    performCallCommand(QStringLiteral("plantronicsCall"), callInfo, nullptr, false, Active,
                       [](ICallCommand& command, ICall* call, IContact*) { return command.answeredCall(call); });
}

// Stricter than the other announcements: an entry in whatever state stops it. The call goes
// straight to Active, with no Incoming or Outgoing stage before it.
void Manager::noteCallInsertedWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo,
                                           const ContactInfo* contactInfo) {
    managerLogEntry(QStringLiteral("noteCallInsertedWithCallInfo:contactInfo:"));
    if (stateOfCallID(callInfo.identifier()) != Absent) {
        return;
    }
    performCallCommand(
        QStringLiteral("insertCall"), callInfo, contactInfo, true, Active,
        [](ICallCommand& command, ICall* call, IContact* contact) { return command.insertCall(call, contact); });
}

// Absent covers calls that were not announced as well as calls already ended. An end reported by
// the headset has removed the entry, so noting it here sends nothing.
void Manager::noteCallDidEndWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo) {
    managerLogEntry(QStringLiteral("noteCallDidEndWithCallInfo:"));
    if (stateOfCallID(callInfo.identifier()) == Absent) {
        return;
    }
    performCallCommand(QStringLiteral("terminateCall"), callInfo, nullptr, false, Absent,
                       [](ICallCommand& command, ICall* call, IContact*) { return command.terminateCall(call); });
}

// Recording Held also makes this the last held call, through changeStateOfCallID().
void Manager::noteCallDidHoldWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo) {
    managerLogEntry(QStringLiteral("noteCallDidHoldWithCallInfo:"));
    if (stateOfCallID(callInfo.identifier()) == Held) {
        return;
    }
    performCallCommand(QStringLiteral("holdCall"), callInfo, nullptr, false, Held,
                       [](ICallCommand& command, ICall* call, IContact*) { return command.holdCall(call); });
}

// Answered and resumed calls share the state Active, so a call that is answered but not on hold
// sends no resume command.
void Manager::noteCallDidUnholdWithCallInfo(const VQX3EnhancedAudioDeviceCallInfo& callInfo) {
    managerLogEntry(QStringLiteral("noteCallDidUnholdWithCallInfo:"));
    if (stateOfCallID(callInfo.identifier()) == Active) {
        return;
    }
    performCallCommand(QStringLiteral("resumeCall"), callInfo, nullptr, false, Active,
                       [](ICallCommand& command, ICall* call, IContact*) { return command.resumeCall(call); });
}

// --- Runtime events -----------------------------------------------------------------

bool Manager::consumeSkipEntry(qint64 callId, std::int32_t state) {
    // The clock is read once so that the entries are judged against the same moment. An entry
    // whose deadline equals that moment is already expired.
    const QDateTime now = Clock::current().now();
    m_callbackIgnoredDeviceStates.removeIf([&now](const SkipEntry& entry) { return entry.expires <= now; });
    for (qsizetype i = 0; i < m_callbackIgnoredDeviceStates.size(); ++i) {
        const SkipEntry& entry = m_callbackIgnoredDeviceStates.at(i);
        if (entry.state == state && entry.callId == callId) {
            // Removing the entry ends the life of the reference above, so the loop must stop here.
            // Only the first match goes: two entries for the same call and state absorb two
            // reports.
            m_callbackIgnoredDeviceStates.removeAt(i);
            return true;
        }
    }
    return false;
}

// Filters a runtime event in stages: reports matched by a skip entry, then mute changes, then
// unlisted states, then calls without an entry. What remains is recorded and passed to the
// delegate.
void Manager::notifyCallDidChangeStateWithChangeInfo(const VQX3PlantronicsCallStatusChangeInfo& changeInfo) {
    managerLogEntry(QStringLiteral("notifyCallDidChangeStateWithChangeInfo:"));
    VQX3Log::debug("[%@] Status change info: %@. { Called from: %@ }", ClassName, changeInfo.description(), ClassName);
    const auto token = static_cast<qint32>(changeInfo.callInfo().identifier());
    // Token 0 counts as no call and is not looked up.
    const std::optional<qint64> callId = token != 0 ? m_tokens->callIDForToken(token) : std::nullopt;
    const std::int32_t vendorState = changeInfo.callState();
    // A token without a call id is compared as call id 0, so it can match only a skip entry stored
    // with 0. A match ends the event before it touches the state map.
    if (consumeSkipEntry(callId.value_or(0), vendorState)) {
        VQX3Log::debug("[%@] Ignoring change: '%@'. Delegate will not be notified since change was caused by request "
                       "to device. { Called from: %@ }",
                       ClassName, changeInfo.description(), ClassName);
        return;
    }
    int newState = Absent;
    // The enum has a fixed underlying type, so casting an unlisted code is well defined and leads
    // to the default branch.
    switch (VendorCallState(vendorState)) {
    case VendorCallState::Answered:
    case VendorCallState::Resumed:
        newState = Active;
        break;
    case VendorCallState::Held:
        newState = Held;
        break;
    case VendorCallState::Terminated:
    case VendorCallState::Ignored:
        newState = Absent;
        break;
    case VendorCallState::Muted:
    case VendorCallState::Unmuted: {
        // Mute changes are settled before the test for a known call, so they reach the delegate
        // even when the token has no call id. An enabled mute lock swallows them.
        auto lock = muteLock();
        if (lock && lock->lockEnabled()) {
            return;
        }
        if (auto target = delegate()) {
            target->enhancedDeviceCallManagerDidChangeMuteState(*this);
        }
        return;
    }
    default:
        return;
    }
    // Only a call the headset was offered, and still knows, can be acted on.
    if (!callId || stateOfCallID(*callId) == Absent) {
        VQX3Log::warn("[%@] Ignoring change for a call the headset was not offered: '%@'. { Called from: %@ }",
                      ClassName, changeInfo.description(), ClassName);
        return;
    }
    const bool conference = changeInfo.callInfo().isConference();
    // The delegate gets the application's call id, not the token. A conference carries that id as
    // its conference id as well, and a plain call carries 0 there.
    const VQX3EnhancedAudioDeviceCallInfo callInfo(*callId, conference ? *callId : 0, conference);
    // The state is recorded before the delegate runs, so that its follow-up notes find the change
    // already made. For Terminated and Ignored this also releases the token, which is why the call
    // id was looked up earlier.
    changeStateOfCallID(*callId, newState);
    // The shared pointer keeps the delegate alive during the callback. Without a delegate the new
    // state still stands.
    auto target = delegate();
    if (!target) {
        return;
    }
    switch (VendorCallState(vendorState)) {
    case VendorCallState::Answered:
        target->enhancedDeviceCallManagerDidAnswerCallWithInfo(*this, callInfo);
        break;
    case VendorCallState::Terminated:
        target->enhancedDeviceCallManagerDidTerminateCallWithInfo(*this, callInfo);
        break;
    case VendorCallState::Held:
        target->enhancedDeviceCallManagerDidHoldCallWithInfo(*this, callInfo);
        break;
    case VendorCallState::Resumed:
        target->enhancedDeviceCallManagerDidUnholdCallWithInfo(*this, callInfo);
        break;
    case VendorCallState::Ignored:
        target->enhancedDeviceCallManagerDidIgnoreCallWithInfo(*this, callInfo);
        break;
    default:
        break;
    }
}

// The state map is left alone because the request carries no call id; an entry appears once the
// application notes a call.
void Manager::notifyDidRequestCallWithContactInfo(const ContactInfo& contactInfo) {
    managerLogEntry(QStringLiteral("notifyDidRequestCallWithContactInfo:"));
    if (auto target = delegate()) {
        target->enhancedDeviceCallManagerDidRequestCallWithContactInfo(*this, contactInfo);
    }
}

// --- State bookkeeping --------------------------------------------------------------

void Manager::changeStateOfCallID(qint64 callId, int state) {
    managerLogEntry(QStringLiteral("changeStateOfCallID:toState:"));
    VQX3Log::debug("[%@] Changing state '%ld' to state: '%ld'. { Called from: %@ }", ClassName,
                   static_cast<qint64>(stateOfCallID(callId)), static_cast<qint64>(state), ClassName);
    // Absent is expressed by a missing entry and is not stored, so ending a call erases it and
    // frees its token for the table.
    if (state != Absent) {
        m_callIDToStateMap[callId] = state;
        if (state == Held) {
            m_lastHeldCallID = callId;
        }
    } else {
        m_callIDToStateMap.erase(callId);
        m_tokens->releaseCallID(callId);
    }
    // The last held call is replaced only when it leaves the map; resuming it does not clear it.
    // If calls 3 and 8 are held and 8 was last, ending 8 makes it 3, and ending 3 as well leaves
    // it empty.
    if (m_lastHeldCallID && !m_callIDToStateMap.count(*m_lastHeldCallID)) {
        m_lastHeldCallID = callIDOfCallInState(Held);
    }
    // Runs after the map and the last held call are settled, so the headset's state is worked out
    // from the finished change.
    updateDeviceState();
}

// Using find() adds no entry for an unknown id, which keeps the rule that a call without an entry
// is Absent.
int Manager::stateOfCallID(qint64 callId) const {
    auto it = m_callIDToStateMap.find(callId);
    return it == m_callIDToStateMap.end() ? Absent : it->second;
}

// The map is walked in ascending key order, so with calls 8 and 3 both Held the result is 3.
std::optional<qint64> Manager::callIDOfCallInState(int state) const {
    for (const auto& [callId, callState] : m_callIDToStateMap) {
        if (callState == state) {
            return callId;
        }
    }
    return std::nullopt;
}

// Mute per call is not recorded here; the delegate is asked each time, and without one the answer
// is false.
bool Manager::isMutedForCallID(qint64 callId) {
    auto target = delegate();
    return target && target->enhancedDeviceCallManagerCallIsMutedForCallID(*this, callId);
}
