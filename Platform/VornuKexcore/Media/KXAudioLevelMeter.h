#pragma once

#include <QString>

#include <functional>
#include <memory>

struct KXAudioSamples;

namespace KXMediaEngine {
class Handle;
} // namespace KXMediaEngine

// The level of one microphone while it is watched: its sound is read through the
// media engine (Qt Multimedia) and each stretch that arrives is told to the handler on the main thread
// as the meter's fraction (0 to 1) of its root-mean-square level. Nothing is recorded.
// Main thread.
class KXAudioLevelMeter {
public:
    using Handler = std::function<void(double fraction)>;

    explicit KXAudioLevelMeter(Handler handler);
    ~KXAudioLevelMeter();
    KXAudioLevelMeter(const KXAudioLevelMeter&) = delete;
    KXAudioLevelMeter& operator=(const KXAudioLevelMeter&) = delete;

    // Reads the microphone of that identifier, or the system's default microphone when
    // the identifier names none; a running meter moves to it. False when there is no
    // microphone to read (none on the machine, or only the simulated ones); while the
    // media engine starts, reading begins once it has.
    bool start(const QString& deviceId);
    void stop();
    bool isRunning() const;

    // The root-mean-square of the samples as a fraction of full scale (0 for silence
    // or a format without samples).
    static double rmsOfBuffer(const KXAudioSamples& buffer);
    // Where that level stands on the meter: -60 dBFS and below at 0, full scale at 1.
    static double meterFraction(double rms);

private:
    void open();

    Handler m_handler;
    QString m_deviceId;
    bool m_wanted = false;
    std::unique_ptr<KXMediaEngine::Handle> m_source;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
