#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The sound server's devices as it announces them (PulseAudio, or PipeWire's pulse
// server): the play devices (sinks), the record devices (sources) and the server's
// default of each. The server is watched on a thread of its own; every device or
// default that comes, goes or changes sends a fresh picture to the handler on the main
// thread. Without a sound server the monitor stays idle. Internal to the SDK stand-in.
class KXSoundServerMonitor {
public:
    struct Device {
        QString name; // the server's name, stable across plugs (the Qt device identifier)
        QString description;
        bool monitor = false; // a source that records a sink
        bool operator==(const Device&) const = default;
    };
    struct Picture {
        QList<Device> sinks;
        QList<Device> sources;
        QString defaultSink;
        QString defaultSource;
        bool operator==(const Picture&) const = default;
    };
    using Handler = std::function<void(const Picture&)>;

    explicit KXSoundServerMonitor(Handler handler);
    ~KXSoundServerMonitor();
    KXSoundServerMonitor(const KXSoundServerMonitor&) = delete;
    KXSoundServerMonitor& operator=(const KXSoundServerMonitor&) = delete;

    // Connects to a running server (never starts one); false when there is none.
    bool start();
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
