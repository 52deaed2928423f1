/*
 * Receives the headset runtime's callbacks, logs them, and passes those that matter to the call
 * manager on the main queue. Each forwarding handler first copies what it needs out of the event,
 * then queues a block holding those copies and a weak pointer to the manager. The block locks that
 * pointer when it runs and does nothing if the manager is gone. Callbacks therefore return without
 * waiting for the manager, and their true result says nothing about its handling.
 */
#include "VQX3PlantronicsEventObservers.h"

#include "VQX3EnhancedAudioDeviceCallManager.h"
#include "VQX3EnhancedAudioDeviceContactInfo.h"
#include "VQX3EnhancedAudioDeviceMuteLock.h"
#include "VQX3PlantronicsCallStatusChangeInfo.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

namespace {

// The signature is passed in because __PRETTY_FUNCTION__ names the function it is written in; used
// here, it would name this helper each time.
void logSignature(const char* signature) { VQX3Log::debug("%s", QString::fromLatin1(signature)); }

QString deviceText(const CallStateEventArgs& args) {
    return VQX3NSString::stringWithWideCharString(args.deviceName, SpokesDeviceTextCapacity);
}

// What the runtime reports of a headset: added, removed, or any other number for a change.
enum class DeviceStateChange : std::int32_t { Added = 1, Removed = 2 };

} // namespace

bool VQX3CallEventObserver::OnCallStateChanged(const CallStateEventArgs& args) {
    logSignature(__PRETTY_FUNCTION__);
    VQX3Log::debug("[VQX3CallEventObserver] Call state change: '%d' kind: '%d' device: '%@'", args.callState, args.kind,
                   deviceText(args));
    // Built before queuing: args is a reference to the caller's data, which may be gone when the
    // block runs.
    const auto info = VQX3PlantronicsCallStatusChangeInfo::statusChangeInfoWithCallStateEvent(args);
    dispatchMain([manager = m_manager, info] {
        if (auto strong = manager.lock()) {
            strong->notifyCallDidChangeStateWithChangeInfo(info);
        }
    });
    return true;
}

bool VQX3CallEventObserver::OnCallRequest(const CallRequestEventArgs& args) {
    logSignature(__PRETTY_FUNCTION__);
    // Converted here, not in the block, so that the queued work never touches args.
    const auto contact = VQX3EnhancedAudioDeviceContactInfo::contactInfoWithContactData(args.contact);
    VQX3Log::debug("[VQX3CallEventObserver] Contact: %@", contact.description());
    dispatchMain([manager = m_manager, contact] {
        if (auto strong = manager.lock()) {
            strong->notifyDidRequestCallWithContactInfo(contact);
        }
    });
    return true;
}

// Only logs: the manager hears of call-state changes through VQX3CallEventObserver, and forwarding
// here too could notify it twice.
bool VQX3SessionManagerEventObserver::OnCallStateChanged(const CallStateEventArgs& args) {
    logSignature(__PRETTY_FUNCTION__);
    VQX3Log::debug("[VQX3SessionManagerEventObserver] Call state change: '%d' kind: '%d' device: '%@'", args.callState,
                   args.kind, deviceText(args));
    return true;
}

bool VQX3SessionManagerEventObserver::OnDeviceStateChanged(const DeviceStateEventArgs& args) {
    logSignature(__PRETTY_FUNCTION__);
    const std::int32_t state = args.state;
    const QString path = VQX3NSString::stringWithWideCharString(args.devicePath, SpokesDeviceTextCapacity);
    VQX3Log::debug("[VQX3SessionManagerEventObserver] Device state: %d path: '%@'", state, path);
    dispatchMain([manager = m_manager, state, path] {
        auto strong = manager.lock();
        if (!strong) {
            return;
        }
        // The enum has a fixed underlying type, so casting any 32-bit number is well defined: 1
        // adds, 2 removes, and a value such as 5 matches neither and reaches the last branch.
        const auto change = DeviceStateChange(state);
        if (change == DeviceStateChange::Added) {
            strong->notifyDidAddDeviceWithID(path);
        } else if (change == DeviceStateChange::Removed) {
            strong->notifyDidRemoveDeviceWithID(path);
        } else {
            strong->handleStateChangeOfDeviceWithID(path);
        }
    });
    return true;
}

VQX3DeviceEventsCallback::VQX3DeviceEventsCallback(std::weak_ptr<VQX3EnhancedAudioDeviceCallManager> manager)
    : m_manager(std::move(manager)) {
    logSignature(__PRETTY_FUNCTION__);
}

// These five events are traced in the log and have no effect on the manager.
void VQX3DeviceEventsCallback::onTalkButtonPressed(const DeviceEventArgs&) { logSignature(__PRETTY_FUNCTION__); }
void VQX3DeviceEventsCallback::onButtonPressed(const DeviceEventArgs&) { logSignature(__PRETTY_FUNCTION__); }
void VQX3DeviceEventsCallback::onAudioStateChanged(const DeviceEventArgs&) { logSignature(__PRETTY_FUNCTION__); }
void VQX3DeviceEventsCallback::onFlashButtonPressed(const DeviceEventArgs&) { logSignature(__PRETTY_FUNCTION__); }
void VQX3DeviceEventsCallback::onSmartButtonPressed(const DeviceEventArgs&) { logSignature(__PRETTY_FUNCTION__); }

// The event's data is ignored: the block only tells the mute lock that something changed. The lock
// is fetched on the main queue when the block runs, and without one the event is dropped.
void VQX3DeviceEventsCallback::onMuteStateChanged(const DeviceEventArgs&) {
    logSignature(__PRETTY_FUNCTION__);
    VQX3Log::debug("[VQX3DeviceEventsCallback] Querying mute change handling to %@",
                   VQX3EnhancedAudioDeviceCallManager::ClassName);
    dispatchMain([manager = m_manager] {
        auto strong = manager.lock();
        if (!strong) {
            return;
        }
        if (auto lock = strong->muteLock()) {
            lock->handleMuteStateChange();
        }
    });
}
