#pragma once

#include <QString>

#include <functional>
#include <memory>

// Follows the volume of the system's default output in the sound server (PulseAudio,
// or PipeWire's pulse server): the server is watched on a thread of its own and each
// change of the default sink's volume or mute reaches the handler on the main thread.
// Without a sound server the monitor stays idle.
class VQX3SystemMixerMonitor {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SystemMixerMonitor");
    // The level from 0 to 1 (the average of the channels, 1 at the server's normal
    // volume and capped there), whether the sink is muted, and the sink's name.
    using Handler = std::function<void(double level, bool muted, const QString& sink)>;

    explicit VQX3SystemMixerMonitor(Handler handler);
    ~VQX3SystemMixerMonitor();
    VQX3SystemMixerMonitor(const VQX3SystemMixerMonitor&) = delete;
    VQX3SystemMixerMonitor& operator=(const VQX3SystemMixerMonitor&) = delete;

    // Connects to the sound server; false when there is none to connect to. While the
    // sound server's module, which brings the server's client, loads, the watch begins
    // once it has (and answers true meanwhile).
    bool start();
    void stop();
    bool isRunning() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
