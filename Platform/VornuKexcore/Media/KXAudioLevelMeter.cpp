#include "KXAudioLevelMeter.h"

#include "Platform/VornuKexcore/Internal/KXMediaDeviceCatalog.h"

#include <QAudioBuffer>
#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>

struct KXAudioLevelMeter::Source {
    std::unique_ptr<QAudioSource> source;
    QIODevice* input = nullptr;
};

KXAudioLevelMeter::KXAudioLevelMeter(Handler handler) : m_handler(std::move(handler)) {}

KXAudioLevelMeter::~KXAudioLevelMeter() { stop(); }

double KXAudioLevelMeter::rmsOfBuffer(const QAudioBuffer& buffer) {
    const QAudioFormat format = buffer.format();
    const int bytesPerSample = format.bytesPerSample();
    if (!buffer.isValid() || bytesPerSample <= 0) {
        return 0;
    }
    const auto* data = buffer.constData<char>();
    const qsizetype samples = buffer.byteCount() / bytesPerSample;
    double sum = 0;
    qsizetype counted = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double value = format.normalizedSampleValue(data + i * bytesPerSample);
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
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) {
        return;
    }
    QAudioDevice microphone = QMediaDevices::defaultAudioInput();
    for (const auto& device : inputs) {
        if (!m_deviceId.isEmpty() && QString::fromUtf8(device.id()) == m_deviceId) {
            microphone = device;
            break;
        }
    }
    if (microphone.isNull()) {
        microphone = inputs.first();
    }
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!microphone.isFormatSupported(format)) {
        format = microphone.preferredFormat();
    }
    auto source = std::make_unique<Source>();
    source->source = std::make_unique<QAudioSource>(microphone, format);
    source->input = source->source->start();
    if (!source->input) {
        return;
    }
    QObject::connect(source->input, &QIODevice::readyRead, source->source.get(), [this, input = source->input, format] {
        const QByteArray data = input->readAll();
        if (!data.isEmpty() && m_handler) {
            m_handler(meterFraction(rmsOfBuffer(QAudioBuffer(data, format))));
        }
    });
    m_source = std::move(source);
}

void KXAudioLevelMeter::stop() {
    m_wanted = false;
    if (m_source && m_source->source) {
        m_source->source->stop();
    }
    m_source.reset();
}

bool KXAudioLevelMeter::isRunning() const { return m_source != nullptr; }
