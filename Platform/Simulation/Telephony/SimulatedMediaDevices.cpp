/*
 * Keeps one in-memory device list per kind and tells registered handlers when a list changes.
 * Plugging in, unplugging and swapping edit a list and then notify with the kind alone, so a
 * handler calls devices() to learn what is there now. Headset events go to a second set of
 * handlers through the same callAll, while lamp states and camera errors are stored for others to
 * read.
 */
#include "SimulatedMediaDevices.h"

#include "Platform/Foundation/SharedInstances.h"

namespace {

template <typename Handler, typename... Args>
void callAll(std::vector<std::weak_ptr<Handler>>& handlers, const Args&... args) {
    // Drops registrations whose handle is gone, then walks a copy, because a handler may register
    // another one or trigger a nested event, and either can change the original vector.
    std::erase_if(handlers, [](const auto& weak) { return weak.expired(); });
    const auto copy = handlers;
    for (const auto& weak : copy) {
        // Locking keeps the handler alive during its own call and skips one whose handle was
        // released earlier in this loop.
        if (auto handler = weak.lock(); handler && *handler) {
            (*handler)(args...);
        }
    }
}

} // namespace

SimulatedMediaDevices::SimulatedMediaDevices() { reset(); }

SimulatedMediaDevices& SimulatedMediaDevices::sharedInstance() {
    // reset() leaves handlers, camera errors and the recording flag alone, so they are cleared
    // here as well.
    static SharedSlot<SimulatedMediaDevices> slot([](SimulatedMediaDevices& devices) {
        devices.reset();
        devices.m_handlers.clear();
        devices.m_hidHandlers.clear();
        devices.m_cameraOpenErrors.clear();
        devices.m_recordsSimulatedMedia = false;
    });
    return *slot;
}

void SimulatedMediaDevices::reset() {
    m_devices[int(Kind::Microphone)] = {
        Device{QStringLiteral("Built-in Microphone"), QStringLiteral("simulated-microphone-builtin"), 4, true}};
    m_devices[int(Kind::Speaker)] = {
        Device{QStringLiteral("Built-in Speakers"), QStringLiteral("simulated-speaker-builtin"), 4, true}};
    m_devices[int(Kind::Camera)] = {
        Device{QStringLiteral("Simulated Camera"), QStringLiteral("simulated-camera-1"), 4, true}};
    m_hidLamps = HIDLamps();
}

void SimulatedMediaDevices::setHIDLamps(bool offHook, bool ringing, bool muted) {
    // The count rises even when the lamps stay as they were.
    m_hidLamps = HIDLamps{offHook, ringing, muted, m_hidLamps.updates + 1};
}

QList<SimulatedMediaDevices::Device> SimulatedMediaDevices::devices(Kind kind) const { return m_devices[int(kind)]; }

void SimulatedMediaDevices::plugIn(Kind kind, const Device& device) {
    // Keeps an id unique within its kind. Plugging in a known id again therefore notifies twice:
    // once without the device, once with it.
    unplug(kind, device.uniqueId);
    m_devices[int(kind)].append(device);
    notify(kind);
}

bool SimulatedMediaDevices::unplug(Kind kind, const QString& uniqueId) {
    auto& list = m_devices[int(kind)];
    const auto removed = list.removeIf([&](const Device& device) { return device.uniqueId == uniqueId; });
    if (removed > 0) {
        notify(kind);
    }
    return removed > 0;
}

void SimulatedMediaDevices::setCameraOpenError(const QString& uniqueId, int code) {
    // A missing entry reads as 0 in cameraOpenError, so success needs no entry.
    if (code == 0) {
        m_cameraOpenErrors.remove(uniqueId);
    } else {
        m_cameraOpenErrors.insert(uniqueId, code);
    }
}

void SimulatedMediaDevices::swap(Kind kind, const QString& leavingId, const Device& arriving) {
    auto& list = m_devices[int(kind)];
    // Removing the arriving id too prevents a duplicate. The single notify means handlers never
    // see the list between the two changes.
    list.removeIf(
        [&](const Device& device) { return device.uniqueId == leavingId || device.uniqueId == arriving.uniqueId; });
    list.append(arriving);
    notify(kind);
}

std::shared_ptr<void> SimulatedMediaDevices::addChangeHandler(ChangeHandler handler) {
    // The list holds only a weak pointer, so the caller must keep the returned handle; dropping it
    // ends the registration.
    auto shared = std::make_shared<ChangeHandler>(std::move(handler));
    m_handlers.push_back(shared);
    return shared;
}

std::shared_ptr<void> SimulatedMediaDevices::addHIDHandler(HIDHandler handler) {
    auto shared = std::make_shared<HIDHandler>(std::move(handler));
    m_hidHandlers.push_back(shared);
    return shared;
}

void SimulatedMediaDevices::notify(Kind kind) { callAll(m_handlers, kind); }

void SimulatedMediaDevices::setHIDDeviceStatus(const QString& deviceName, unsigned status) {
    callAll(m_hidHandlers, QStringLiteral("status"), deviceName, status);
}

void SimulatedMediaDevices::pressHIDButton(const QString& deviceName, unsigned button) {
    callAll(m_hidHandlers, QStringLiteral("button"), deviceName, button);
}

void SimulatedMediaDevices::setHIDActive(bool active) {
    callAll(m_hidHandlers, QStringLiteral("active"), QString(), active ? 1u : 0u);
}

void SimulatedMediaDevices::setExternalAppRegistered(const QString& appId, bool registered) {
    callAll(m_hidHandlers, QStringLiteral("externalApp"), appId, registered ? 1u : 0u);
}
