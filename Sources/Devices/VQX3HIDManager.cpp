/*
 * Turns HID service callbacks into application notifications and decides when a locked headset
 * deserves an alert. A connection status is handled at once if the main window shows, otherwise
 * queued until it opens. A failed status starts a wait for that device; if no other status arrives
 * in time, the device joins the locked set and the alert is considered. Selecting a locked device
 * later leads to the same check after a short delay. Observers and timers capture the manager
 * weakly, so none of them keeps it alive.
 */
#include "VQX3HIDManager.h"

#include "VQX3Devices.h"

#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Services/KXHIDService.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

namespace {

// The key under which the user's choice to silence the alert is looked up; renaming it would lose
// choices already stored.
const QString DontShowAgainCallControlLockedAlert = QStringLiteral("VQX3DontShowAgainCallControlLockedAlert");

// Yields a null string for a button number outside 0 to 5, which the caller takes as a sign to log
// the press but post nothing.
QString buttonNotificationName(unsigned button) {
    switch (button) {
    case 0:
        return VQX3HIDServiceEndButtonNotification;
    case 1:
        return VQX3HIDServiceFlashButtonNotification;
    case 2:
        return VQX3HIDServiceHookSwitchButtonNotification;
    case 3:
        return VQX3HIDServiceIgnoreButtonNotification;
    case 4:
        return VQX3HIDServiceMuteButtonNotification;
    case 5:
        return VQX3HIDServiceRedialButtonNotification;
    default:
        return QString();
    }
}

// Returns two entries in every case, speaker first, with an empty string where nothing is
// selected. The alert check therefore has to refuse an empty device name before searching this
// list, or it would match a missing selection.
QStringList selectedDeviceNamesOf(const std::shared_ptr<VQX3Devices>& devices) {
    if (!devices) {
        return {QString(), QString()};
    }
    auto speaker = devices->selectedSpeakerDevice();
    auto microphone = devices->selectedMicrophoneDevice();
    return {speaker ? speaker->name() : QString(), microphone ? microphone->name() : QString()};
}

void logCall(const QString& method) { VQX3Log::debug("[%@] Called method: %@", VQX3HIDManager::ClassName, method); }

// The installed answers of one kind, else its own.
template <class T>
T& hidAnswers() {
    return InstalledAnswers::current<T, T>();
}

} // namespace

VQX3HIDManager::Environment& VQX3HIDManager::environment() { return hidAnswers<Environment>(); }

void VQX3HIDManager::installEnvironment(std::shared_ptr<Environment> environment) {
    InstalledAnswers::install(std::move(environment));
}

void VQX3HIDManager::installSelectedDevices(std::shared_ptr<SelectedDevices> devices) {
    InstalledAnswers::install(std::move(devices));
}

std::shared_ptr<VQX3HIDManager> VQX3HIDManager::create(const std::shared_ptr<KXHIDService>& service,
                                                       DevicesSource devices) {
    if (!service) {
        VQX3Log::warn("[%@] hidService is nil! Verify call control is enabled in autoconfig", ClassName);
    }
    // The shared pointer must exist before the next calls: both take weak_from_this, which would
    // still be empty inside the constructor.
    std::shared_ptr<VQX3HIDManager> manager(new VQX3HIDManager);
    manager->m_devices = std::move(devices);
    manager->setHIDService(service);
    manager->startListeningNotifications();
    return manager;
}

VQX3HIDManager::~VQX3HIDManager() {
    // The service is shared and may outlive the manager, so it is detached here.
    if (m_service) {
        m_service->setDelegate(std::weak_ptr<KXHIDServiceDelegate>());
    }
}

void VQX3HIDManager::setHIDService(const std::shared_ptr<KXHIDService>& service) {
    logCall(QStringLiteral("setHIDService:"));
    // The old service is detached before the new one is stored, so a replaced service stops
    // reporting here. Passing the same service again simply sets the delegate anew.
    if (m_service) {
        m_service->setDelegate(std::weak_ptr<KXHIDServiceDelegate>());
    }
    m_service = service;
    if (m_service) {
        m_service->setDelegate(weak_from_this());
    }
}

void VQX3HIDManager::startListeningNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<VQX3HIDManager> weak = weak_from_this();
    for (const QString& name : {VQX3MicrophoneDeviceChanged, VQX3SpeakerDeviceChanged}) {
        m_observers.push_back(center.addObserver(name, guardedObserver(weak, &VQX3HIDManager::onDeviceChanged)));
    }
}

bool VQX3HIDManager::isWaitingForUnplugOfDevice(const QString& deviceName) const {
    return m_statusChangeTimers.count(deviceName) != 0;
}

void VQX3HIDManager::hidServiceDidActivate(const Service&) {
    logCall(QStringLiteral("hidServiceDidActivate:"));
    NotificationCenter::defaultCenter().post(VQX3HIDServiceDidBecomeActiveNotification);
}

void VQX3HIDManager::hidServiceDidDeactivate(const Service&) {
    logCall(QStringLiteral("hidServiceDidDeactivate:"));
    NotificationCenter::defaultCenter().post(VQX3HIDServiceDidBecomeInactiveNotification);
}

void VQX3HIDManager::hidServiceButtonPressUnhandled(const Service&, unsigned button) {
    const QString name = buttonNotificationName(button);
    VQX3Log::info("[%@] HID SERVICE: pressed %@ button", ClassName, name.isNull() ? QStringLiteral("(null)") : name);
    if (!name.isNull()) {
        NotificationCenter::defaultCenter().post(name);
    }
}

void VQX3HIDManager::hidServiceDeviceNameDidChangeConnectionStatus(const Service&, const QString& deviceName,
                                                                   unsigned status) {
    logCall(QStringLiteral("hidService:deviceName:didChangeConnectionStatus:"));
    VQX3Log::debug("[%@] hidService device %@ did change status %lu", ClassName, deviceName,
                   static_cast<quint64>(status));
    if (environment().isMainWindowShown()) {
        handleDeviceNamedStatusChanged(deviceName, status);
        return;
    }
    VQX3Log::debug("[%@] Will queue hid device status change handling due to main window not being open", ClassName);
    // Only the newest status of a device is kept, and it moves to the end. With A:1 and B:1
    // queued, A:2 leaves B:1, A:2, so A's unplug never starts a wait when the window opens.
    m_queuedStatuses.removeIf(
        [&deviceName](const QPair<QString, unsigned>& entry) { return entry.first == deviceName; });
    m_queuedStatuses.append({deviceName, status});
    // One observer serves the whole queue, however many devices are waiting in it.
    if (!m_mainWindowObserver.isRegistered()) {
        std::weak_ptr<VQX3HIDManager> weak = weak_from_this();
        m_mainWindowObserver = NotificationCenter::defaultCenter().addObserver(
            VQX3MainWindowDidOpen, guardedObserver(weak, &VQX3HIDManager::onMainWindowDidShow));
    }
}

void VQX3HIDManager::onMainWindowDidShow() {
    // The queue is emptied before its entries are handled, so a status queued meanwhile cannot
    // disturb the loop. Resetting the observer lets a later queue register again.
    const auto queued = std::exchange(m_queuedStatuses, {});
    m_mainWindowObserver.reset();
    for (const auto& [deviceName, status] : queued) {
        VQX3Log::debug("[%@] Handling queued status change %lu for device %@", ClassName, static_cast<quint64>(status),
                       deviceName);
        handleDeviceNamedStatusChanged(deviceName, status);
    }
}

// Runs the wait for each device separately. Status 1 followed by 2 after half a second stops the
// timer and shows nothing; status 1 with no other status for two seconds marks the device as
// locked and leads to the alert check.
void VQX3HIDManager::handleDeviceNamedStatusChanged(const QString& deviceName, unsigned status) {
    VQX3Log::debug("[%@] Handling new state %li for device %@", ClassName, static_cast<qint64>(status), deviceName);
    if (status == StatusFailed) {
        // A repeated failed status does not restart the running wait; the device counts as locked
        // again only when the timer fires.
        if (isWaitingForUnplugOfDevice(deviceName)) {
            m_lockedDevices.remove(deviceName);
            return;
        }
        VQX3Log::debug("[%@] Received failed (locked) status. Will wait at most 2 seconds to discard an unplug",
                       ClassName);
        std::weak_ptr<VQX3HIDManager> weak = weak_from_this();
        m_statusChangeTimers[deviceName] =
            VQX3Timer::scheduledTimerWithTimeInterval(UnplugWait, false, [weak, deviceName] {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                VQX3Log::debug("[%@] Timer for waiting unplug expired! Will show alert if necessary", ClassName);
                // The timer goes first: the alert may run a nested event loop.
                auto timer = std::move(self->m_statusChangeTimers[deviceName]);
                self->m_statusChangeTimers.erase(deviceName);
                // Recorded whether or not the alert is shown, so that a headset not selected now
                // can still raise it when the user selects it later.
                self->m_lockedDevices.insert(deviceName);
                self->showDeviceLockedAlertIfNecessary(deviceName);
                if (timer) {
                    timer->stopTimer();
                }
            });
        return;
    }
    // Any other status ends the lock; an unplug also ends the wait, and so does any
    // status that says the headset is not locked after all.
    if (auto it = m_statusChangeTimers.find(deviceName); it != m_statusChangeTimers.end()) {
        if (status == StatusDisconnected) {
            VQX3Log::debug("[%@] Got disconnected notification before timer expires!", ClassName);
        }
        if (it->second) {
            it->second->stopTimer();
        }
        m_statusChangeTimers.erase(it);
    }
    m_lockedDevices.remove(deviceName);
}

void VQX3HIDManager::onDeviceChanged(const Notification& notification) {
    // A missing key reads as false, so only a change explicitly marked as effective goes further,
    // and then only if the notification's object is a device name.
    if (!notification.userInfo.value(VQX3DeviceEffectivelyChangedNotificationKey).toBool()) {
        return;
    }
    if (notification.object.typeId() != QMetaType::QString) {
        return;
    }
    const QString deviceName = notification.object.toString();
    if (!m_lockedDevices.contains(deviceName)) {
        return;
    }
    // One timer serves all devices, so a newer selection replaces the pending check. A headset
    // selected as both speaker and microphone in quick succession is judged once, one second after
    // the last change.
    if (m_deviceChangeTimer) {
        m_deviceChangeTimer->stopTimer();
    }
    std::weak_ptr<VQX3HIDManager> weak = weak_from_this();
    m_deviceChangeTimer = VQX3Timer::scheduledTimerWithTimeInterval(SelectionDelay, false, [weak, deviceName] {
        if (auto self = weak.lock()) {
            self->showDeviceLockedAlertIfNecessary(deviceName);
        }
    });
}

// Judges the alert by the situation at the time of the call, so a selection that moved away during
// a wait or delay shows nothing. The device must be named and selected, calls must not be under
// shared control or on another phone, and the user must not have silenced the alert.
void VQX3HIDManager::showDeviceLockedAlertIfNecessary(const QString& deviceName) {
    VQX3Log::debug("[%@] Will show device locked alert if necessary for device %@", ClassName, deviceName);
    VQX3Devices::Calls& calls = VQX3Devices::calls();
    if (calls.isSharedControlEnabled() || calls.isOtherPhoneActivated() || deviceName.isEmpty()) {
        return;
    }
    // Installed names take precedence over the device model. The source is tested before it is
    // called because calling an empty std::function throws; without a source both names are empty
    // and no alert follows.
    const auto& installed = InstalledAnswers::installed<SelectedDevices>();
    const QStringList selected =
        installed ? installed->selectedDeviceNames() : selectedDeviceNamesOf(m_devices ? m_devices() : nullptr);
    if (!selected.contains(deviceName)) {
        return;
    }
    if (VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(DontShowAgainCallControlLockedAlert)) {
        return;
    }
    showHIDAlert();
}

void VQX3HIDManager::showHIDAlert() {
    VQX3AlertService::shared().showHIDDeviceLockedAlert();
    environment().requestUserAttention();
}
