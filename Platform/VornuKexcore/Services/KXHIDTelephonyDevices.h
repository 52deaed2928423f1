#pragma once

#include "KXHIDTelephonyReport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The telephony headsets attached to the machine, read through hidraw (hidapi): each
// device whose report descriptor has telephony controls is opened and read on a thread
// of its own; its button presses, and its going away, reach the handler on the main
// thread. Where no such device is attached, or one cannot be opened (no permission on
// its /dev/hidraw node), it says so in the log and reads nothing.
class KXHIDTelephonyDevices {
public:
    // What a device tells: a button (the SDK's numbers), or a status (0 connected,
    // 1 failed, 2 disconnected).
    struct Event {
        enum Kind { Button, Status } kind = Button;
        QString deviceName;
        unsigned value = 0;
    };
    using Handler = std::function<void(const Event& event)>;

    // A found device: its hidraw path, its name and its descriptor's controls.
    struct Device {
        QString path;
        QString name;
        KXHIDTelephonyReport report;
    };

    explicit KXHIDTelephonyDevices(Handler handler);
    ~KXHIDTelephonyDevices();
    KXHIDTelephonyDevices(const KXHIDTelephonyDevices&) = delete;
    KXHIDTelephonyDevices& operator=(const KXHIDTelephonyDevices&) = delete;

    // Finds and opens the telephony headsets; the number opened. It reads the system's
    // device lists: call it off the main thread.
    int start();
    // Sets the off-hook, ring and mute lamps of every open headset that has them.
    void setLamps(bool offHook, bool ringing, bool muted);
    int openCount() const;

    // The telephony devices hidapi lists, with their descriptors (read from sysfs).
    static QList<Device> enumerate();
    // The report descriptor of a hidraw node ("/dev/hidraw3"), from sysfs.
    static QByteArray reportDescriptorOfHidraw(const QString& path);

private:
    struct Open;
    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Open>> m_open;
};
