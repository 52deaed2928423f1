// The media engine's module: everything of the program that runs Qt Multimedia. It binds to nothing of the program but
// Qt.
#include "KXQtVideoFrames.h"

#include "Platform/VornuKexcore/Media/KXMediaEngine.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"

#include <QAudioBuffer>
#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QHash>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QPointer>
#include <QSoundEffect>
#include <QVideoSink>

#include <optional>

using namespace KXMediaEngine;

namespace {

std::optional<QAudioDevice> audioInput(const QString& id) {
    for (const auto& device : QMediaDevices::audioInputs()) {
        if (!id.isEmpty() && QString::fromUtf8(device.id()) == id) {
            return device;
        }
    }
    return std::nullopt;
}

std::optional<QCameraDevice> camera(const QString& id) {
    for (const auto& device : QMediaDevices::videoInputs()) {
        if (!id.isEmpty() && QString::fromUtf8(device.id()) == id) {
            return device;
        }
    }
    return std::nullopt;
}

KXAudioSamples samplesOf(const QByteArray& data, const QAudioFormat& format) {
    KXAudioSamples samples;
    samples.data = data;
    samples.sampleRate = format.sampleRate();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        samples.format = KXAudioSamples::Format::UInt8;
        break;
    case QAudioFormat::Int16:
        samples.format = KXAudioSamples::Format::Int16;
        break;
    case QAudioFormat::Int32:
        samples.format = KXAudioSamples::Format::Int32;
        break;
    case QAudioFormat::Float:
        samples.format = KXAudioSamples::Format::Float;
        break;
    default:
        samples.format = KXAudioSamples::Format::Unknown;
        break;
    }
    return samples;
}

// Holds Qt objects until it is deleted.
template <typename T>
class Holder final : public Handle {
public:
    explicit Holder(T value) : value(std::move(value)) {}
    T value;
};

// --- Devices ---

void probe() {
    QMediaDevices::audioInputs();
    QMediaDevices::audioOutputs();
    QMediaDevices::videoInputs();
}

QList<Device> fromAudio(const QList<QAudioDevice>& devices, const QAudioDevice& fallback) {
    QList<Device> found;
    for (const auto& device : devices) {
        found.append({device.description(), QString::fromUtf8(device.id()), device.id() == fallback.id(), false});
    }
    return found;
}

QList<Device> devices(Kind kind) {
    switch (kind) {
    case Kind::Microphone:
        return fromAudio(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
    case Kind::Speaker:
        return fromAudio(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput());
    case Kind::Camera: {
        QList<Device> found;
        for (const auto& camera : QMediaDevices::videoInputs()) {
            found.append({camera.description(), QString::fromUtf8(camera.id()), false,
                          camera.position() != QCameraDevice::UnspecifiedPosition});
        }
        return found;
    }
    }
    return {};
}

std::unique_ptr<Handle> watchDevices(std::function<void(Kind)> changed) {
    auto watch = std::make_unique<Holder<std::unique_ptr<QMediaDevices>>>(std::make_unique<QMediaDevices>());
    auto* qt = watch->value.get();
    QObject::connect(qt, &QMediaDevices::audioInputsChanged, qt, [changed] { changed(Kind::Microphone); });
    QObject::connect(qt, &QMediaDevices::audioOutputsChanged, qt, [changed] { changed(Kind::Speaker); });
    QObject::connect(qt, &QMediaDevices::videoInputsChanged, qt, [changed] { changed(Kind::Camera); });
    return watch;
}

// --- Sounds ---

class QtSounds final : public Sounds {
public:
    explicit QtSounds(Told told) : m_told(std::move(told)) {}

    void play(int audioType, quint64 ask, const QUrl& source, bool loops) override {
        m_asks[audioType] = ask;
        auto* sound = effect(audioType);
        if (sound->source() != source) {
            sound->setSource(source);
        }
        sound->setLoopCount(loops ? QSoundEffect::Infinite : 1);
        sound->play();
        told(audioType);
    }
    void stop(int audioType, quint64 ask) override {
        m_asks[audioType] = ask;
        if (auto* sound = m_effects.value(audioType)) {
            sound->stop();
        }
        told(audioType);
    }
    bool setDevice(int audioType, const QString& deviceId) override {
        QAudioDevice chosen = QMediaDevices::defaultAudioOutput();
        if (!deviceId.isEmpty()) {
            bool found = false;
            for (const auto& device : QMediaDevices::audioOutputs()) {
                if (QString::fromUtf8(device.id()) == deviceId) {
                    chosen = device;
                    found = true;
                    break;
                }
            }
            if (!found) {
                return false;
            }
        }
        effect(audioType)->setAudioDevice(chosen);
        return true;
    }
    void setVolume(int audioType, double volume) override { effect(audioType)->setVolume(float(volume)); }
    void clear() override {
        for (auto* sound : std::as_const(m_effects)) {
            sound->stop();
            delete sound;
        }
        m_effects.clear();
    }

private:
    QSoundEffect* effect(int audioType) {
        auto& slot = m_effects[audioType];
        if (!slot) {
            slot = new QSoundEffect(this);
            const auto tell = [this, audioType] { told(audioType); };
            QObject::connect(slot, &QSoundEffect::playingChanged, this, tell);
            QObject::connect(slot, &QSoundEffect::statusChanged, this, tell);
        }
        return slot;
    }
    void told(int audioType) {
        const auto* sound = m_effects.value(audioType);
        m_told(audioType, m_asks.value(audioType), sound && sound->isPlaying());
    }

    Told m_told;
    QHash<int, QSoundEffect*> m_effects;
    QHash<int, quint64> m_asks;
};

Sounds* makeSounds(Sounds::Told told) { return new QtSounds(std::move(told)); }

// --- Cameras ---

// A camera feeding a sink through a capture session: an open camera and a preview alike.
struct CameraCapture final : Handle {
    std::unique_ptr<QMediaCaptureSession> session;
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QVideoSink> sink;
    ~CameraCapture() override {
        if (camera) {
            camera->stop();
        }
        if (session) {
            session->setVideoSink(nullptr);
        }
        session.reset();
        sink.reset();
        camera.reset();
    }
};

std::unique_ptr<Handle> openCamera(const QString& id, int maxWidth, int maxHeight, double minRate,
                                   std::weak_ptr<KXVideoSink> sink, std::weak_ptr<KXVideoSink> localSink,
                                   CameraEvents events, CameraResult* result) {
    const auto chosen = camera(id);
    if (!chosen) {
        *result = CameraResult::DeviceNotFound;
        return nullptr;
    }
    // The largest size within the bounds that reaches the lowest rate.
    QCameraFormat best;
    for (const auto& candidate : chosen->videoFormats()) {
        const QSize size = candidate.resolution();
        if (size.width() > maxWidth || size.height() > maxHeight || candidate.maxFrameRate() < minRate) {
            continue;
        }
        if (best.isNull() || size.width() * size.height() > best.resolution().width() * best.resolution().height()) {
            best = candidate;
        }
    }
    if (best.isNull() && !chosen->videoFormats().isEmpty()) {
        *result = CameraResult::FormatNotFound;
        return nullptr;
    }
    *result = CameraResult::Opening;
    auto open = std::make_unique<CameraCapture>();
    auto& state = *open;
    state.camera = std::make_unique<QCamera>(*chosen);
    if (!best.isNull()) {
        state.camera->setCameraFormat(best);
    }
    state.session = std::make_unique<QMediaCaptureSession>();
    state.sink = std::make_unique<QVideoSink>();
    state.session->setCamera(state.camera.get());
    state.session->setVideoSink(state.sink.get());
    QObject::connect(state.sink.get(), &QVideoSink::videoFrameChanged, state.sink.get(),
                     [sink, localSink](const QVideoFrame& picture) {
                         const KXVideoFrame frame = KXQtVideoFrames::frameOf(picture);
                         if (auto strong = sink.lock()) {
                             strong->handleVideoFrame(frame);
                         }
                         if (auto strong = localSink.lock()) {
                             strong->handleVideoFrame(frame);
                         }
                     });
    auto pending = std::make_shared<bool>(true);
    QObject::connect(state.camera.get(), &QCamera::activeChanged, state.camera.get(),
                     [opened = events.opened, pending](bool active) {
                         if (active && std::exchange(*pending, false) && opened) {
                             opened();
                         }
                     });
    QObject::connect(state.camera.get(), &QCamera::errorOccurred, state.camera.get(),
                     [failed = events.failed](QCamera::Error, const QString& text) {
                         // Access refused by the system reads as such; anything else as busy or gone.
                         const bool refused = text.contains(QLatin1String("permission"), Qt::CaseInsensitive) ||
                                              text.contains(QLatin1String("denied"), Qt::CaseInsensitive);
                         if (failed) {
                             failed(refused);
                         }
                     });
    state.camera->start();
    return open;
}

// --- The microphone's level ---

struct Microphone final : Handle {
    std::unique_ptr<QAudioSource> source;
    ~Microphone() override {
        if (source) {
            source->stop();
        }
    }
};

std::unique_ptr<Handle> readMicrophone(const QString& id, std::function<void(const KXAudioSamples&)> sound) {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) {
        return nullptr;
    }
    QAudioDevice microphone = QMediaDevices::defaultAudioInput();
    for (const auto& device : inputs) {
        if (!id.isEmpty() && QString::fromUtf8(device.id()) == id) {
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
    auto open = std::make_unique<Microphone>();
    open->source = std::make_unique<QAudioSource>(microphone, format);
    QIODevice* input = open->source->start();
    if (!input) {
        return nullptr;
    }
    QObject::connect(input, &QIODevice::readyRead, open->source.get(), [input, format, sound] {
        const QByteArray data = input->readAll();
        if (!data.isEmpty() && sound) {
            sound(samplesOf(data, format));
        }
    });
    return open;
}

// --- Recordings and the preview ---

class QtRecording final : public Recording {
public:
    QtRecording(int kind, RecordingEvents events) : m_kind(kind), m_events(std::move(events)) {}
    ~QtRecording() override { endLevel(); }

    bool begin(const QString& audioId, const QString& videoId, int bitRate, int maxSeconds, const QString& path) {
        const auto microphone = audioInput(audioId);
        const auto chosenCamera = camera(videoId);
        if ((m_kind != 2 && !microphone) || (m_kind != 0 && !chosenCamera)) {
            return false;
        }
        if (m_kind != 2) {
            m_audio = std::make_unique<QAudioInput>(*microphone);
            m_capture.setAudioInput(m_audio.get());
        }
        if (m_kind != 0) {
            m_camera = std::make_unique<QCamera>(*chosenCamera);
            m_capture.setCamera(m_camera.get());
            m_camera->start();
        }
        if (m_kind == 2) {
            m_image = std::make_unique<QImageCapture>();
            m_capture.setImageCapture(m_image.get());
            QObject::connect(
                m_image.get(), &QImageCapture::imageSaved, m_image.get(),
                [finished = m_events.finished](int, const QString& file) { finished(QUrl::fromLocalFile(file)); });
            QObject::connect(
                m_image.get(), &QImageCapture::errorOccurred, m_image.get(),
                [failed = m_events.failed](int, QImageCapture::Error, const QString& text) { failed(text); });
            if (m_image->captureToFile(path) < 0) {
                QMetaObject::invokeMethod(
                    m_image.get(),
                    [failed = m_events.failed] { failed(QStringLiteral("The photo could not be taken.")); },
                    Qt::QueuedConnection);
            }
            return true;
        }
        m_recorder = std::make_unique<QMediaRecorder>();
        m_capture.setRecorder(m_recorder.get());
        if (bitRate > 0) {
            m_recorder->setAudioBitRate(bitRate * 8);
        }
        m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
        auto* recorder = m_recorder.get();
        QObject::connect(recorder, &QMediaRecorder::recorderStateChanged, recorder,
                         [this, recorder](QMediaRecorder::RecorderState state) {
                             if (state == QMediaRecorder::RecordingState && !m_started) {
                                 m_started = true;
                                 m_events.started();
                             } else if (state == QMediaRecorder::StoppedState && m_started) {
                                 const QUrl url = recorder->actualLocation();
                                 // Told once this signal has returned: the owner drops the recording then.
                                 QMetaObject::invokeMethod(
                                     recorder, [finished = m_events.finished, url] { finished(url); },
                                     Qt::QueuedConnection);
                             }
                         });
        QObject::connect(recorder, &QMediaRecorder::durationChanged, recorder, [recorder, maxSeconds](qint64 ms) {
            if (ms >= qint64(maxSeconds) * 1000) {
                recorder->stop();
            }
        });
        QObject::connect(recorder, &QMediaRecorder::errorOccurred, recorder,
                         [failed = m_events.failed](QMediaRecorder::Error, const QString& text) { failed(text); });
        if (m_kind == 0) {
            const QAudioFormat format = microphone->preferredFormat();
            m_levelSource = std::make_unique<QAudioSource>(*microphone, format);
            m_levelInput = m_levelSource->start();
            if (m_levelInput) {
                QObject::connect(m_levelInput, &QIODevice::readyRead, m_levelSource.get(), [this, format] {
                    if (!m_levelInput) {
                        return;
                    }
                    const QByteArray data = m_levelInput->readAll();
                    if (m_events.sound) {
                        m_events.sound(samplesOf(data, format));
                    }
                });
            }
        }
        m_recorder->record();
        return true;
    }

    void stop() override {
        endLevel();
        if (m_recorder) {
            m_recorder->stop();
        }
    }

private:
    void endLevel() {
        if (m_levelSource) {
            m_levelInput = nullptr;
            m_levelSource->stop();
        }
    }

    const int m_kind;
    RecordingEvents m_events;
    QMediaCaptureSession m_capture;
    std::unique_ptr<QAudioInput> m_audio;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaRecorder> m_recorder;
    std::unique_ptr<QImageCapture> m_image;
    // The microphone's level, read alongside the recording.
    std::unique_ptr<QAudioSource> m_levelSource;
    QIODevice* m_levelInput = nullptr;
    bool m_started = false;
};

std::unique_ptr<Recording> record(int kind, const QString& audioId, const QString& videoId, int bitRate, int maxSeconds,
                                  const QString& path, RecordingEvents events) {
    auto recording = std::make_unique<QtRecording>(kind, std::move(events));
    if (!recording->begin(audioId, videoId, bitRate, maxSeconds, path)) {
        return nullptr;
    }
    return recording;
}

std::unique_ptr<Handle> preview(const QString& cameraId, std::weak_ptr<KXVideoSink> sink) {
    const auto device = camera(cameraId);
    if (!device) {
        return nullptr;
    }
    auto open = std::make_unique<CameraCapture>();
    auto& state = *open;
    state.session = std::make_unique<QMediaCaptureSession>();
    state.camera = std::make_unique<QCamera>(*device);
    state.sink = KXQtVideoFrames::forwardingTo(std::move(sink));
    state.session->setCamera(state.camera.get());
    state.session->setVideoSink(state.sink.get());
    state.camera->start();
    return open;
}

// --- Playing back ---

class QtPlayer final : public Player {
public:
    QtPlayer(const QUrl& url, std::function<void(bool ended)> moved) : m_player(std::make_unique<QMediaPlayer>()) {
        auto* player = m_player.get();
        QObject::connect(player, &QMediaPlayer::positionChanged, player, [moved](qint64) { moved(false); });
        QObject::connect(player, &QMediaPlayer::durationChanged, player, [moved](qint64) { moved(false); });
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [moved](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia) {
                moved(true);
            }
        });
        QObject::connect(
            player, &QMediaPlayer::errorOccurred, player,
            [this](QMediaPlayer::Error error, const QString&) { m_error = error != QMediaPlayer::NoError; });
        // Without a speaker the player plays nothing (it opens the file and seeks in it):
        // an output without a device is never attached.
        if (!QMediaDevices::defaultAudioOutput().isNull()) {
            player->setAudioOutput(new QAudioOutput(QMediaDevices::defaultAudioOutput(), player));
        }
        player->setSource(url);
    }
    ~QtPlayer() override { close(); }

    void setVideoSink(std::weak_ptr<KXVideoSink> sink) override {
        if (!m_player) {
            return;
        }
        auto forwarding = KXQtVideoFrames::forwardingTo(std::move(sink));
        m_player->setVideoSink(forwarding.get());
        m_sink = std::move(forwarding);
    }
    double duration() const override { return m_player ? double(m_player->duration()) / 1000.0 : 0; }
    double currentTime() const override { return m_player ? double(m_player->position()) / 1000.0 : 0; }
    bool isPlaying() const override { return m_player && m_player->playbackState() == QMediaPlayer::PlayingState; }
    bool hasError() const override { return m_error || !m_player; }
    void play() override {
        if (m_player) {
            m_player->play();
        }
    }
    void pause() override {
        if (m_player) {
            m_player->pause();
        }
    }
    void seekToTime(double seconds) override {
        if (m_player) {
            m_player->setPosition(qint64(std::max(seconds, 0.0) * 1000.0));
        }
    }
    void close() override {
        if (!m_player) {
            return;
        }
        m_player->disconnect();
        m_player->stop();
        m_player->setVideoSink(nullptr);
        m_player->setSource(QUrl());
        // Destroyed later: this may run inside one of the player's own signals.
        m_player.release()->deleteLater();
        if (m_sink) {
            m_sink.release()->deleteLater();
        }
    }

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QVideoSink> m_sink;
    bool m_error = false;
};

std::unique_ptr<Player> play(const QUrl& url, std::function<void(bool ended)> moved) {
    return std::make_unique<QtPlayer>(url, std::move(moved));
}

} // namespace

extern "C" __attribute__((visibility("default"))) const Entry* lorimelMediaEngine() {
    static const Entry entry{&probe,          &devices, &watchDevices, &makeSounds, &openCamera,
                             &readMicrophone, &record,  &preview,      &play};
    return &entry;
}
