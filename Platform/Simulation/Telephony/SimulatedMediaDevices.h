#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The machine's media devices where it has none (a build or test machine): a
// built-in microphone, speakers and a camera, which tests plug in and out. HID
// telephony headsets are simulated here as well.
class SimulatedMediaDevices {
public:
    enum class Kind { Microphone = 0, Speaker = 1, Camera = 2 };

    struct Device {
        QString name;
        QString uniqueId;
        int type = 0; // transport: 2/3 wired, 4 built-in, 5 Bluetooth
        bool builtIn = false;
    };

    using ChangeHandler = std::function<void(Kind)>;
    using HIDHandler = std::function<void(const QString& event, const QString& deviceName, unsigned value)>;

    SimulatedMediaDevices();

    // Back to the built-in set on resetSharedInstances().
    static SimulatedMediaDevices& sharedInstance();

    QList<Device> devices(Kind kind) const;
    void plugIn(Kind kind, const Device& device);
    bool unplug(Kind kind, const QString& uniqueId);
    // One device leaves and another arrives in the same list change (the count stays).
    void swap(Kind kind, const QString& leavingId, const Device& arriving);

    // The next opens of that camera fail with the capturer's error code (0: they work).
    void setCameraOpenError(const QString& uniqueId, int code);
    int cameraOpenError(const QString& uniqueId) const { return m_cameraOpenErrors.value(uniqueId); }

    // While set, the SDK's recorders record from these devices: a sound of the length
    // recorded (a WAV file, its level rising and falling) and a picture of the camera
    // (a JPEG file). Off by default: without real devices nothing is recorded.
    void setRecordsSimulatedMedia(bool records) { m_recordsSimulatedMedia = records; }
    bool recordsSimulatedMedia() const { return m_recordsSimulatedMedia; }

    // Listeners hear list changes on the main thread, synchronously; the handle
    // keeps the registration.
    std::shared_ptr<void> addChangeHandler(ChangeHandler handler);

    // HID telephony headsets: a device connects ("status"), a button is pressed
    // ("button") or the service (de)activates ("active").
    std::shared_ptr<void> addHIDHandler(HIDHandler handler);
    void setHIDDeviceStatus(const QString& deviceName, unsigned status);
    void pressHIDButton(const QString& deviceName, unsigned button);
    void setHIDActive(bool active);
    // The lamps the SDK last set on the telephony headsets (off-hook, ring, mute), and
    // how often it set them.
    struct HIDLamps {
        bool offHook = false;
        bool ringing = false;
        bool muted = false;
        int updates = 0;
    };
    void setHIDLamps(bool offHook, bool ringing, bool muted);
    HIDLamps hidLamps() const { return m_hidLamps; }
    // Another application on this machine (a headset vendor's) registers with the SDK
    // or leaves it ("externalApp").
    void setExternalAppRegistered(const QString& appId, bool registered);

private:
    void reset();
    void notify(Kind kind);

    QList<Device> m_devices[3];
    QHash<QString, int> m_cameraOpenErrors;
    bool m_recordsSimulatedMedia = false;
    std::vector<std::weak_ptr<ChangeHandler>> m_handlers;
    std::vector<std::weak_ptr<HIDHandler>> m_hidHandlers;
    HIDLamps m_hidLamps;
};
