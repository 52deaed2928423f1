#include "KXAudioLevelMeter.h"

#include "KXMediaEngine.h"

#include "Platform/VornuKexcore/Internal/KXMediaDeviceCatalog.h"

#include <algorithm>
#include <cmath>

KXAudioLevelMeter::KXAudioLevelMeter(Handler handler) : m_handler(std::move(handler)) {}

KXAudioLevelMeter::~KXAudioLevelMeter() { stop(); }

double KXAudioLevelMeter::rmsOfBuffer(const KXAudioSamples& buffer) {
    const qsizetype samples = buffer.count();
    double sum = 0;
    qsizetype counted = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double value = buffer.normalized(i);
        if (std::isfinite(value)) {
            sum += value * value;
            ++counted;
        }
    }
    return counted == 0 ? 0.0 : std::min(std::sqrt(sum / double(counted)), 1.0);
}

double KXAudioLevelMeter::meterFraction(double rms) {
    if (!(rms > 0.0)) {
        return 0.0;
    }
    constexpr double floorDecibels = -60.0;
    const double decibels = 20.0 * std::log10(std::min(rms, 1.0));
    return std::clamp((decibels - floorDecibels) / -floorDecibels, 0.0, 1.0);
}

bool KXAudioLevelMeter::start(const QString& deviceId) {
    if (KXMediaDeviceCatalog::usesSimulatedDevicesOnly()) {
        return false;
    }
    m_deviceId = deviceId;
    m_wanted = true;
    if (!KXMediaDeviceCatalog::isEngineStarted()) {
        KXMediaDeviceCatalog::startEngine([this, alive = std::weak_ptr<int>(m_alive)] {
            if (!alive.expired() && m_wanted) {
                open();
            }
        });
        return true;
    }
    open();
    return m_source != nullptr;
}

void KXAudioLevelMeter::open() {
    m_source.reset();
    const auto* module = KXMediaEngine::entry();
    if (!module) {
        return;
    }
    m_source = module->readMicrophone(m_deviceId, [this](const KXAudioSamples& samples) {
        if (m_handler) {
            m_handler(meterFraction(rmsOfBuffer(samples)));
        }
    });
}

void KXAudioLevelMeter::stop() {
    m_wanted = false;
    m_source.reset();
}

bool KXAudioLevelMeter::isRunning() const { return m_source != nullptr; }
