// The headset side of the session: which headset is active, its events and its mute.
#include "VQX3EnhancedAudioDeviceCallManager.h"

#include "VQX3PlantronicsEventObservers.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Headset/SpokesRuntime.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

using Manager = VQX3EnhancedAudioDeviceCallManager;

namespace {
void deviceLogEntry(const QString& method) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", Manager::ClassName, method, Manager::ClassName);
}
} // namespace

// A null device gives a null string, which isValidDevice refuses as an id.
QString Manager::deviceIDForDevice(IDevice* device) {
    if (!device) {
        return QString();
    }
    // The zero fill matters because the result of getDeviceID is not looked at: a call that writes
    // nothing leaves an empty text here instead of stray memory.
    char32_t buffer[SpokesDeviceIdCapacity] = {};
    device->getDeviceID(buffer, SpokesDeviceIdCapacity);
    return VQX3NSString::stringWithWideCharString(buffer, SpokesDeviceIdCapacity);
}

bool Manager::isDeviceAttached(IDevice* device) { return device && device->isAttached(); }

// Lends out m_device without adding a reference, so callers must not Release it. It gives null
// while the headset is held but detached, and so differs from a plain test of m_device.
IDevice* Manager::activeDevice() const { return isDeviceAttached(m_device) ? m_device : nullptr; }

// Asks the session anew instead of looking at m_device. A device returned from here carries a
// reference that the caller must either keep, as configureDevice does, or Release.
IDevice* Manager::getActiveDevicePointer() {
    if (!m_session) {
        return nullptr;
    }
    IDevice* device = nullptr;
    const SpokesStatus status = m_session->getActiveDevice(&device);
    if (status == SpokesSuccess && device && device->isAttached()) {
        return device;
    }
    VQX3Log::debug("[%@] Failed to get active device, sm_result: %d. { Called from: %@ }", ClassName, status,
                   ClassName);
    // The session can hand over a device that is not usable, for example with a success status but
    // detached. Callers see only null then, so its reference has to be given back here.
    if (device) {
        device->Release();
    }
    return nullptr;
}

void Manager::retrieveActiveDevice() {
    if (IDevice* device = getActiveDevicePointer()) {
        configureDevice(device);
    }
}

// Brings m_device in line with the session: no active headset clears it, the same headset leaves
// it alone, another one replaces it.
void Manager::refreshActiveDevice() {
    IDevice* device = getActiveDevicePointer();
    if (!device) {
        clearDevice();
        return;
    }
    // The same headset was fetched a second time. The new reference is surplus, and keeping the
    // old pointer leaves its registered observer undisturbed.
    if (m_device && deviceIDForDevice(device) == m_deviceID) {
        device->Release();
        return;
    }
    // The old headset goes first, because configureDevice overwrites m_device and the old observer
    // can be unregistered only while its device is still held.
    clearDevice();
    configureDevice(device);
}

// Takes over the caller's reference, which clearDevice later releases. No other device may be held
// at this point, since the pointer is overwritten without a Release. The id is cached for the
// comparisons in refreshActiveDevice and isValidDevice.
void Manager::configureDevice(IDevice* device) {
    m_device = device;
    m_deviceID = deviceIDForDevice(device);
    VQX3Log::debug("[%@] Retrieved active device: %@. { Called from: %@ }", ClassName, m_deviceID, ClassName);
    startDeviceObserving();
}

void Manager::clearDevice() {
    if (!m_device) {
        return;
    }
    // Must run while m_device is set, as stopDeviceObserving returns at once without one. The
    // events interface was obtained from the device, so it is also used for the last time before
    // the Release.
    stopDeviceObserving();
    m_device->Release();
    m_device = nullptr;
    m_deviceID.clear();
}

// True means that an observer is registered on return, whether this call or an earlier one
// registered it.
bool Manager::startDeviceObserving() {
    if (!m_device) {
        return false;
    }
    IDeviceEvents* events = nullptr;
    SpokesStatus status = m_device->getDeviceEvents(&events);
    if (status != SpokesSuccess || !events) {
        VQX3Log::debug("[%@] Failed to get device listener interface, dm_result: %d. { Called from: %@ }", ClassName,
                       status, ClassName);
        return false;
    }
    // One observer at a time: a second start while one is registered keeps it.
    if (m_deviceEventsCallback) {
        return true;
    }
    // The observer gets a weak pointer, so it does not keep the manager alive.
    auto callback = std::make_unique<VQX3DeviceEventsCallback>(weak_from_this());
    status = events->registerCallback(callback.get());
    if (status != SpokesSuccess) {
        VQX3Log::debug("[%@] Failed to register device events callback, dm_result: %d. { Called from: %@ }", ClassName,
                       status, ClassName);
        return false;
    }
    // The members are set only after the runtime accepted the observer, so a set
    // m_deviceEventsCallback means a registered one. On a refusal the local pointer destroys it.
    m_deviceEventsCallback = std::move(callback);
    m_deviceEvents = events;
    return true;
}

void Manager::stopDeviceObserving() {
    if (!m_device) {
        return;
    }
    if (m_deviceEvents && m_deviceEventsCallback) {
        // The runtime waits for a running call of the observer before this returns.
        m_deviceEvents->unregisterCallback(m_deviceEventsCallback.get());
        // The runtime was given the bare pointer, so the observer may be destroyed only after it
        // is unregistered.
        m_deviceEventsCallback.reset();
        m_deviceEvents = nullptr;
        return;
    }
    // Reached when a device is held but no observer was registered for it, for example after
    // startDeviceObserving failed. There is nothing to undo.
    VQX3Log::debug("[%@] Failed to unregister device events callback, dm_result: %d. { Called from: %@ }", ClassName, 0,
                   ClassName);
}

// Reads the held device even if it is detached, whereas muted() wants an attached one. A state
// that cannot be read counts as not muted.
bool Manager::isMuted() {
    if (!m_device) {
        return false;
    }
    IDeviceListener* listener = nullptr;
    const SpokesStatus status = m_device->getDeviceListener(&listener);
    bool value = false;
    if (status != SpokesSuccess || !listener || listener->getMute(&value) != SpokesSuccess) {
        VQX3Log::debug("[%@] Device listener cannot be retrieved. Status: %d. { Called from: %@ }", ClassName, status,
                       ClassName);
        return false;
    }
    return value;
}

// Writes to the headset's listener directly. Unlike sendMuteRequest it does not go through the
// call command and adds no entry to m_callbackIgnoredDeviceStates.
void Manager::setMute(bool value) {
    if (!m_device) {
        return;
    }
    IDeviceListener* listener = nullptr;
    SpokesStatus status = m_device->getDeviceListener(&listener);
    if (status != SpokesSuccess || !listener) {
        VQX3Log::debug("[%@] Device listener cannot be retrieved. Status: %d. { Called from: %@ }", ClassName, status,
                       ClassName);
        return;
    }
    status = listener->setMute(value);
    if (status != SpokesSuccess) {
        VQX3Log::debug("[%@] Device mute status cannot be set. Status: %d. { Called from: %@ }", ClassName, status,
                       ClassName);
    }
}

bool Manager::isValidDevice(const QString& deviceID) {
    // Qt treats a null string as equal to another null or empty one, and clearDevice leaves
    // m_deviceID null. Without the first test a null id would match while no headset is held.
    return !deviceID.isNull() && deviceID == m_deviceID && isDeviceAttached();
}

bool Manager::muted() {
    IDevice* device = activeDevice();
    if (!device) {
        return false;
    }
    IDeviceListener* listener = nullptr;
    const SpokesStatus status = device->getDeviceListener(&listener);
    if (status != SpokesSuccess || !listener) {
        VQX3Log::debug("[%@] Failed to retrieve muted state (retrieval status: %d, deviceListener: %p). { Called from: "
                       "%@ }",
                       ClassName, status, static_cast<const void*>(listener), ClassName);
        return false;
    }
    // Preset to false, which is the answer if getMute writes nothing, as its status is not
    // checked.
    bool value = false;
    listener->getMute(&value);
    VQX3Log::debug("[%@] Device muted: %d. { Called from: %@ }", ClassName, value ? 1 : 0, ClassName);
    return value;
}

// The entry is added before the request goes out, so a report that arrives while muteCall is still
// running already finds it.
void Manager::sendMuteRequest(bool mute) {
    if (!m_callCommand) {
        return;
    }
    // The headset reports the change it is asked for; that one report is skipped, but
    // only when a headset is there to make it, and only for a short while.
    const bool reported = hasActiveDevice();
    if (reported) {
        SkipEntry entry;
        // Without an active call the entry carries 0 as its call id.
        entry.callId = callIDOfCallInState(Active).value_or(0);
        entry.state = mute ? 11 : 12;
        // The lifetime is in seconds and addMSecs wants milliseconds: a lifetime of 1.5 would give
        // 1500.
        entry.expires = Clock::current().now().addMSecs(static_cast<qint64>(SkipEntryLifetime * 1000));
        m_callbackIgnoredDeviceStates << entry;
    }
    VQX3Log::debug(mute ? "[%@] Performing call command 'mute'. { Called from: %@ }"
                        : "[%@] Performing call command 'unmute'. { Called from: %@ }",
                   ClassName, ClassName);
    const SpokesStatus status = m_callCommand->muteCall(mute);
    VQX3Log::debug(mute ? "[%@] Mute request status: %d. { Called from: %@ }"
                        : "[%@] Unmute request status: %d. { Called from: %@ }",
                   ClassName, status, ClassName);
    // A refused request changes nothing on the headset, so no report of it comes.
    if (reported && status != SpokesSuccess && !m_callbackIgnoredDeviceStates.isEmpty()) {
        // Takes back the entry appended above. The list may have been emptied during muteCall, and
        // removeLast must not be called on an empty list, hence the test.
        m_callbackIgnoredDeviceStates.removeLast();
    }
}

// Sends a request only when it would change something and no lock holds the state.
void Manager::requestMute() {
    deviceLogEntry(QStringLiteral("requestMute"));
    auto lock = muteLock();
    if ((lock && lock->lockEnabled()) || muted()) {
        return;
    }
    sendMuteRequest(true);
}

void Manager::requestUnmute() {
    deviceLogEntry(QStringLiteral("requestUnmute"));
    auto lock = muteLock();
    // Without an attached headset muted() is false, so an unmute stops here, while requestMute can
    // still get as far as the call command.
    if ((lock && lock->lockEnabled()) || !muted()) {
        return;
    }
    sendMuteRequest(false);
}

// More than a getter: it unlocks and drops a lock that is no longer valid, and makes a new one
// when a headset is attached. The result is null if there is none, so callers must test it.
std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock> Manager::muteLock() {
    if (m_muteLock && !m_muteLock->valid()) {
        m_muteLock->unlock();
        m_muteLock.reset();
    }
    if (!m_muteLock) {
        if (IDevice* device = activeDevice()) {
            // The lock is tied to the id of the headset active now. shared_from_this needs the
            // manager to be owned by a shared pointer.
            m_muteLock = VQX3EnhancedAudioDeviceMuteLock::create(
                std::static_pointer_cast<VQX3EnhancedAudioDeviceMuteLockDeviceProvider>(shared_from_this()),
                deviceIDForDevice(device));
        }
    }
    return m_muteLock;
}

// The lock being replaced is unlocked first, so it does not go on holding the mute state. Passing
// null just drops it.
void Manager::setMuteLock(const std::shared_ptr<VQX3EnhancedAudioDeviceMuteLock>& lock) {
    if (lock == m_muteLock) {
        return;
    }
    if (m_muteLock) {
        m_muteLock->unlock();
    }
    m_muteLock = lock;
}

// Aligns the headset with the calls. With an active call the lock is opened and the call's mute
// state is sent; without one the state is locked to that of the last held call.
void Manager::updateDeviceState() {
    deviceLogEntry(QStringLiteral("updateDeviceState"));
    auto lock = muteLock();
    if (!lock || !lock->valid()) {
        VQX3Log::debug("[%@] Mute lock became invalid. { Called from: %@ }", ClassName, ClassName);
        setMuteLock(nullptr);
    }
    if (!hasActiveDevice()) {
        VQX3Log::debug("[%@] Currently there is no active device or mute lock became invalid. { Called from: %@ }",
                       ClassName, ClassName);
        setMuteLock(nullptr);
        return;
    }
    VQX3Log::debug("[%@] Updating device state. { Called from: %@ }", ClassName, ClassName);
    if (const auto active = callIDOfCallInState(Active)) {
        VQX3Log::debug("[%@] Active call found. Unlocking mute state and aligning mute state of device with the one of "
                       "active call. { Called from: %@ }",
                       ClassName, ClassName);
        // Unlocking has to come first, because requestMute and requestUnmute do nothing while the
        // lock is enabled.
        if (auto current = muteLock()) {
            current->unlock();
        }
        if (isMutedForCallID(*active)) {
            requestMute();
        } else {
            requestUnmute();
        }
        return;
    }
    // With no held call on record, the state to lock is unmuted.
    const bool lockState = m_lastHeldCallID ? isMutedForCallID(*m_lastHeldCallID) : false;
    VQX3Log::debug("[%@] No active call found. Last hold call ID: '%@'. Mute state to lock: %d. { Called from: %@ }",
                   ClassName, m_lastHeldCallID ? QString::number(*m_lastHeldCallID) : QStringLiteral("(null)"),
                   lockState ? 1 : 0, ClassName);
    if (auto current = muteLock()) {
        current->lockMuteState(lockState);
    }
}

void Manager::notifyDidAddDeviceWithID(const QString& deviceID) {
    deviceLogEntry(QStringLiteral("notifyDidAddDeviceWithID:"));
    // Runs before the delegate is told, so the delegate already finds the new active headset in
    // place.
    handleStateChangeOfDeviceWithID(deviceID);
    if (auto target = delegate()) {
        target->enhancedDeviceCallManagerDidConnectDeviceWithID(*this, deviceID);
    }
}

void Manager::notifyDidRemoveDeviceWithID(const QString& deviceID) {
    deviceLogEntry(QStringLiteral("notifyDidRemoveDeviceWithID:"));
    handleStateChangeOfDeviceWithID(deviceID);
    if (auto target = delegate()) {
        target->enhancedDeviceCallManagerDidDisconnectDeviceWithID(*this, deviceID);
    }
}

// The id is not used, since the headset added or removed need not be the active one. The session
// is asked again, and if the active headset is the same as before, refreshActiveDevice keeps it.
void Manager::handleStateChangeOfDeviceWithID(const QString&) {
    deviceLogEntry(QStringLiteral("handleStateChangeOfDeviceWithID:"));
    // Must precede updateDeviceState, which works on the headset chosen here.
    refreshActiveDevice();
    updateDeviceState();
}
