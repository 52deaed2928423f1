#pragma once

#include <tuple>

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Services/KXHIDServiceDelegate.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class KXHIDService;
class VQX3Timer;

inline const QString VQX3HIDServiceEndButtonNotification = QStringLiteral("VQX3HIDServiceEndButtonNotification");
inline const QString VQX3HIDServiceFlashButtonNotification = QStringLiteral("VQX3HIDServiceFlashButtonNotification");
inline const QString VQX3HIDServiceHookSwitchButtonNotification =
    QStringLiteral("VQX3HIDServiceHookSwitchButtonNotification");
inline const QString VQX3HIDServiceIgnoreButtonNotification = QStringLiteral("VQX3HIDServiceIgnoreButtonNotification");
inline const QString VQX3HIDServiceMuteButtonNotification = QStringLiteral("VQX3HIDServiceMuteButtonNotification");
inline const QString VQX3HIDServiceRedialButtonNotification = QStringLiteral("VQX3HIDServiceRedialButtonNotification");
inline const QString VQX3HIDServiceDidBecomeActiveNotification =
    QStringLiteral("VQX3HIDServiceDidBecomeActiveNotification");
inline const QString VQX3HIDServiceDidBecomeInactiveNotification =
    QStringLiteral("VQX3HIDServiceDidBecomeInactiveNotification");
inline const QString VQX3MainWindowDidOpen = QStringLiteral("VQX3MainWindowDidOpen");

// Connects the SDK's HID telephony service to the application: the buttons the SDK
// leaves alone become notifications, and a headset whose call controls another
// application holds (a locked status) is reported with the locked-headset alert when
// it is the selected speaker or microphone and the status is not just the first sign
// of an unplug. Each headset is waited on, and queued until the main window opens,
// on its own. Main thread only.
class VQX3HIDManager : public KXHIDServiceDelegate, public std::enable_shared_from_this<VQX3HIDManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3HIDManager");
    // The SDK's connection statuses.
    static constexpr unsigned StatusFailed = 1;
    static constexpr unsigned StatusDisconnected = 2;
    // How long a locked status waits for an unplug, and the delay of the alert after a
    // locked headset was selected.
    static constexpr double UnplugWait = 2.0;
    static constexpr double SelectionDelay = 1.0;

    // What the manager asks of the windows: whether the main window shows (a status waits
    // for it), and the user's attention drawn to it with the locked-headset alert. The
    // main window installs its answers; until then it never shows.
    class Environment {
    public:
        virtual ~Environment() = default;
        virtual bool isMainWindowShown() { return false; }
        virtual void requestUserAttention() {}
    };
    // The names of the selected speaker and microphone (empty for none) the locked-headset
    // alert is judged by; the manager's device model's unless others are installed.
    class SelectedDevices {
    public:
        virtual ~SelectedDevices() = default;
        virtual QStringList selectedDeviceNames() = 0;
    };
    // The installed answers, else the ones above; held until the shared instances are reset.
    static Environment& environment();
    static void installEnvironment(std::shared_ptr<Environment> environment);
    static void installSelectedDevices(std::shared_ptr<SelectedDevices> devices);

    // Without a service it only logs a warning and works as a plain observer. The device
    // model, asked when an alert is judged, is the one whose selected speaker and
    // microphone it is judged by.
    using DevicesSource = std::function<std::shared_ptr<VQX3Devices>()>;
    static std::shared_ptr<VQX3HIDManager> create(const std::shared_ptr<KXHIDService>& service,
                                                  DevicesSource devices = {});
    ~VQX3HIDManager() override;
    VQX3HIDManager(const VQX3HIDManager&) = delete;
    VQX3HIDManager& operator=(const VQX3HIDManager&) = delete;

    void setHIDService(const std::shared_ptr<KXHIDService>& service);
    std::shared_ptr<KXHIDService> service() const { return m_service; }
    QSet<QString> lockedDevices() const { return m_lockedDevices; }
    bool isWaitingForUnplugOfDevice(const QString& deviceName) const;

    // --- KXHIDServiceDelegate ---------------------------------------------------------
    void hidServiceDidActivate(const Service& service) override;
    void hidServiceDidDeactivate(const Service& service) override;
    void hidServiceButtonPressUnhandled(const Service& service, unsigned button) override;
    void hidServiceDeviceNameDidChangeConnectionStatus(const Service& service, const QString& deviceName,
                                                       unsigned status) override;

    void handleDeviceNamedStatusChanged(const QString& deviceName, unsigned status);
    void onMainWindowDidShow();
    void onDeviceChanged(const Notification& notification);
    void showDeviceLockedAlertIfNecessary(const QString& deviceName);
    void showHIDAlert();

private:
    VQX3HIDManager() = default;
    void startListeningNotifications();

    std::shared_ptr<KXHIDService> m_service;
    DevicesSource m_devices;
    QSet<QString> m_lockedDevices;
    std::map<QString, std::unique_ptr<VQX3Timer>> m_statusChangeTimers;
    std::unique_ptr<VQX3Timer> m_deviceChangeTimer;
    // One waiting status per device, in the order they came.
    QList<QPair<QString, unsigned>> m_queuedStatuses;
    ObserverToken m_mainWindowObserver;
    std::vector<ObserverToken> m_observers;
};
