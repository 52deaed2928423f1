/*
 * Records sound, video or one photo into a new file of the cache folder, from the media engine's
 * devices or, when the simulation offers them, from simulated ones. start() checks the devices and
 * the limit, makes the Session and hands the engine its events, or goes to startSimulated(), where
 * timers and generated samples take the device's place. Either way ends in dropSession() and a
 * delegate call with the file or an error. While m_session is set, a further start() does nothing.
 * Callbacks that may outlive the recorder hold m_alive weakly and check it first.
 */
#include "KXMediaRecorder.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Media/KXMediaEngine.h"
#include "Platform/VornuKexcore/Media/KXSyntheticVideo.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {
// Whether the machine has a device of that kind and identifier (none is known before
// the media engine has started).
bool machineHas(KXMediaEngine::Kind kind, const QString& id) {
    // A true result also proves that entry() is not null, which startPreview() and start() rely on
    // when they call the engine without a check of their own.
    const auto* module = KXMediaEngine::entry();
    if (id.isEmpty() || !module) {
        return false;
    }
    const auto devices = module->devices(kind);
    return std::any_of(devices.cbegin(), devices.cend(),
                       [&id](const KXMediaEngine::Device& device) { return device.id == id; });
}
bool audioInput(const QString& id) { return machineHas(KXMediaEngine::Kind::Microphone, id); }
bool camera(const QString& id) { return machineHas(KXMediaEngine::Kind::Camera, id); }

// An identifier counts as simulated only while the simulation records media; an empty one never
// matches.
bool simulatedDevice(SimulatedMediaDevices::Kind kind, const QString& id) {
    const auto& simulation = SimulatedMediaDevices::sharedInstance();
    if (id.isEmpty() || !simulation.recordsSimulatedMedia()) {
        return false;
    }
    for (const auto& device : simulation.devices(kind)) {
        if (device.uniqueId == id) {
            return true;
        }
    }
    return false;
}

constexpr int SimulatedSampleRate = 8000;

// A 16-bit mono PCM WAV file of the samples.
QByteArray wavFile(const QByteArray& pcm, int sampleRate) {
    // The header takes 44 bytes, and its numbers are little-endian whatever the machine's byte
    // order.
    QByteArray wav;
    auto put32 = [&wav](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    auto put16 = [&wav](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(quint32(sampleRate));
    // Bytes per second: 8000 samples of 2 bytes give 16000.
    put32(quint32(sampleRate * 2));
    put16(2);
    put16(16);
    wav.append("data");
    put32(quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

// A new file of the user's own recordings folder.
QString newRecordingPath(const QString& extension) {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/recordings");
    QDir().mkpath(folder);
    // Set on every call, so a folder that already existed is narrowed to its owner too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128) + extension;
    // The file is created here, empty and with the owner's permissions, and NewOnly refuses a path
    // that already exists. An empty result tells the callers that nothing could be created.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return {};
    }
    return path;
}
} // namespace

// One recording, from start() until dropSession(). Either recording is set (the engine's devices)
// or simulated is true and the timers drive it.
struct KXMediaRecorder::Session {
    // A recording from the machine's devices.
    std::unique_ptr<KXMediaEngine::Recording> recording;
    QString path;
    bool started = false;
    // A recording from the simulated devices: when it began, and its timers.
    bool simulated = false;
    QDateTime startDate;
    std::shared_ptr<ScheduledTimer> levelTimer;
    std::shared_ptr<ScheduledTimer> limitTimer;
};

struct KXMediaRecorder::Preview {
    // The machine's camera.
    std::unique_ptr<KXMediaEngine::Handle> camera;
    // Where the simulated camera's pictures go.
    std::weak_ptr<KXVideoSink> sink;
    std::shared_ptr<ScheduledTimer> frameTimer;
};

KXMediaRecorder::KXMediaRecorder(Kind kind) : m_kind(kind) {}

// Defined here because Session and Preview are complete types only in this file. m_alive is the
// last member declared and so the first destroyed: it has expired before the preview and the
// session go, and a callback they set off then finds the recorder gone.
KXMediaRecorder::~KXMediaRecorder() {
    *m_alive = false;
    stopPreview();
}

float KXMediaRecorder::audioLevelOfBuffer(const KXAudioSamples& buffer) {
    const qsizetype samples = buffer.count();
    float peak = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        // Both halves of the wave count, so a trough of -0.7 gives 0.7. Values that are not finite
        // are passed over, as an infinite one would otherwise become the peak.
        const float value = float(std::fabs(buffer.normalized(i)));
        if (std::isfinite(value)) {
            peak = std::max(peak, value);
        }
    }
    return std::min(peak, 1.0f);
}

KXAudioSamples KXMediaRecorder::toneBuffer(float peak, int sampleCount, int sampleRate) {
    // A negative count gives an empty buffer, and the loop below then does not run.
    QByteArray data(qsizetype(std::max(sampleCount, 0)) * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(data.data());
    // The clamp keeps every sample within 16 bits. A peak of 0.5 gives an amplitude of 16383.5,
    // which sample 10, where the sine is 1, rounds to 16384.
    const float amplitude = std::clamp(peak, 0.0f, 1.0f) * 32767.0f;
    for (int i = 0; i < sampleCount; ++i) {
        // A quarter period every 10 samples, so the peak itself is among them.
        samples[i] = qint16(std::lround(amplitude * std::sin(double(i) * M_PI / 20.0)));
    }
    return KXAudioSamples{data, KXAudioSamples::Format::Int16, sampleRate};
}

// A device of the machine wins over a simulated one with the same identifier. Video is never
// recorded from simulated devices.
bool KXMediaRecorder::usesSimulatedDevices() const {
    switch (m_kind) {
    case Kind::Audio:
        return !audioInput(m_audioId) && simulatedDevice(SimulatedMediaDevices::Kind::Microphone, m_audioId);
    case Kind::Image:
        return !camera(m_videoId) && simulatedDevice(SimulatedMediaDevices::Kind::Camera, m_videoId);
    case Kind::Video:
        return false;
    }
    return false;
}

// Sends one picture and books the next, so the chain ends by itself once the sink is gone or the
// preview is stopped. Fifteen a second matches the rate the synthetic scene is timed by: frame 30
// shows it two seconds in.
void KXMediaRecorder::simulatedPreviewFrame(quint64 frameNumber) {
    auto sink = m_preview ? m_preview->sink.lock() : nullptr;
    if (!sink) {
        return;
    }
    sink->handleVideoFrame(KXSyntheticVideo::frame(QStringLiteral("Simulated Camera"), frameNumber));
    std::weak_ptr<bool> alive = m_alive;
    m_preview->frameTimer = dispatchAfter(1.0 / 15.0, [this, alive, frameNumber] {
        if (!alive.expired()) {
            simulatedPreviewFrame(frameNumber + 1);
        }
    });
}

// An audio recorder or an expired sink is refused before anything changes, so a running preview
// goes on. Past that check the old preview is stopped first, and a failure leaves none.
bool KXMediaRecorder::startPreview(std::weak_ptr<KXVideoSink> sink) {
    if (m_kind == Kind::Audio || sink.expired()) {
        return false;
    }
    if (!camera(m_videoId)) {
        stopPreview();
        // The kind is not asked here, so a video recorder can show the simulated camera although
        // it cannot record from it.
        if (!simulatedDevice(SimulatedMediaDevices::Kind::Camera, m_videoId)) {
            return false;
        }
        m_preview = std::make_unique<Preview>();
        m_preview->sink = std::move(sink);
        simulatedPreviewFrame(0);
        return true;
    }
    stopPreview();
    auto camera = KXMediaEngine::entry()->preview(m_videoId, std::move(sink));
    if (!camera) {
        return false;
    }
    m_preview = std::make_unique<Preview>();
    m_preview->camera = std::move(camera);
    return true;
}

void KXMediaRecorder::stopPreview() {
    if (!m_preview) {
        return;
    }
    // Cancelled before the preview is dropped, so that the pending frame is not drawn into a later
    // preview as a second chain.
    if (m_preview->frameTimer) {
        m_preview->frameTimer->cancel();
    }
    m_preview.reset();
}

bool KXMediaRecorder::hasCaptureDevices() const {
    if (usesSimulatedDevices()) {
        return true;
    }
    switch (m_kind) {
    case Kind::Audio:
        return audioInput(m_audioId);
    case Kind::Video:
        return audioInput(m_audioId) && camera(m_videoId);
    case Kind::Image:
        return camera(m_videoId);
    }
    return false;
}

bool KXMediaRecorder::isRecording() const { return m_session && m_session->started; }

void KXMediaRecorder::dropSession() {
    // Destroyed later: this may run inside a signal of one of the session's objects.
    if (m_session) {
        // m_session is null from here on, so the delegate may call start() again from its
        // callback, while the old session lives until the posted lambda is destroyed.
        std::shared_ptr<Session> doomed(m_session.release());
        dispatchMain([doomed] {});
    }
}

// Ends the session at once but tells the delegate through the main queue, so a start() that fails
// has returned before the error arrives. The delegate is the one set at the time of the failure.
void KXMediaRecorder::fail(int code, const QString& description) {
    std::weak_ptr<bool> alive = m_alive;
    auto delegate = m_delegate;
    dropSession();
    dispatchMain([this, alive, delegate, code, description] {
        if (alive.expired()) {
            return;
        }
        if (auto strong = delegate.lock()) {
            strong->recorderDidFinishRecordingWithError(*this, Error(KXErrorDomain, code, description));
        }
    });
}

void KXMediaRecorder::start() {
    if (m_session) {
        return;
    }
    if (!hasCaptureDevices()) {
        fail(NoDeviceErrorCode, m_kind == Kind::Audio ? QStringLiteral("No microphone is available.")
                                                      : QStringLiteral("No camera is available."));
        return;
    }
    // A photo has no length, so only sound and video need a positive limit.
    if (m_kind != Kind::Image && m_maxSeconds <= 0) {
        fail(KXErrorInvalidParameter, QStringLiteral("The message size limit allows no recording."));
        return;
    }
    if (usesSimulatedDevices()) {
        startSimulated();
        return;
    }
    m_session = std::make_unique<Session>();
    // Events find the session through m_session, while this pointer still reaches it below should
    // an event have cleared m_session during record(): dropSession() puts the destruction off.
    auto* session = m_session.get();
    std::weak_ptr<bool> alive = m_alive;
    session->path = newRecordingPath(m_kind == Kind::Image   ? QStringLiteral(".jpg")
                                     : m_kind == Kind::Audio ? QStringLiteral(".m4a")
                                                             : QStringLiteral(".mp4"));
    if (session->path.isEmpty()) {
        fail(KXErrorMediaStartFailure, m_kind == Kind::Image ? QStringLiteral("The photo could not be taken.")
                                                             : QStringLiteral("The recording could not be stored."));
        return;
    }
    KXMediaEngine::RecordingEvents events;
    events.started = [this, alive] {
        // The check of started lets the delegate hear of the start once per session.
        if (alive.expired() || !m_session || m_session->started) {
            return;
        }
        m_session->started = true;
        if (auto delegate = m_delegate.lock()) {
            delegate->recorderDidStartRecordingToFileAtURL(*this, QUrl::fromLocalFile(m_session->path));
        }
    };
    events.finished = [this, alive](const QUrl& url) {
        if (alive.expired()) {
            return;
        }
        // Dropped before the delegate is told, so that it sees a recorder that is idle and can
        // start again.
        dropSession();
        if (auto delegate = m_delegate.lock()) {
            delegate->recorderDidFinishRecordingToFileAtURL(*this, url);
        }
    };
    events.failed = [this, alive](const QString& text) {
        if (!alive.expired()) {
            fail(KXErrorMediaStartFailure, text);
        }
    };
    if (m_kind == Kind::Audio) {
        events.sound = [this, alive](const KXAudioSamples& samples) {
            if (alive.expired() || !m_session) {
                return;
            }
            const float level = audioLevelOfBuffer(samples);
            if (auto delegate = m_delegate.lock()) {
                delegate->recorderHasAudioLevel(*this, level);
            }
        };
    }
    session->recording = KXMediaEngine::entry()->record(int(m_kind), m_audioId, m_videoId, m_bitRate, m_maxSeconds,
                                                        session->path, std::move(events));
    if (!session->recording) {
        fail(NoDeviceErrorCode, m_kind == Kind::Audio ? QStringLiteral("No microphone is available.")
                                                      : QStringLiteral("No camera is available."));
    }
}

// Reached from start() for sound and photos only, with the device and the limit already checked.
void KXMediaRecorder::startSimulated() {
    m_session = std::make_unique<Session>();
    m_session->simulated = true;
    m_session->path = newRecordingPath(m_kind == Kind::Image ? QStringLiteral(".jpg") : QStringLiteral(".wav"));
    if (m_session->path.isEmpty()) {
        fail(KXErrorMediaStartFailure, QStringLiteral("The recording could not be stored."));
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    if (m_kind == Kind::Image) {
        // JPEG holds no transparency, so the picture is brought to a format without it before
        // saving.
        const QImage picture = KXSyntheticVideo::frame(QStringLiteral("Simulated Camera"), 0)
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
        if (!picture.save(m_session->path, "JPEG")) {
            fail(KXErrorMediaStartFailure, QStringLiteral("The photo could not be taken."));
            return;
        }
        const QUrl url = QUrl::fromLocalFile(m_session->path);
        // The session stays set until this runs, which keeps a second start() out until the photo
        // has been handed over.
        dispatchMain([this, alive, url] {
            if (alive.expired()) {
                return;
            }
            dropSession();
            if (auto delegate = m_delegate.lock()) {
                delegate->recorderDidFinishRecordingToFileAtURL(*this, url);
            }
        });
        return;
    }
    dispatchMain([this, alive] {
        if (alive.expired() || !m_session || !m_session->simulated) {
            return;
        }
        m_session->started = true;
        m_session->startDate = Clock::current().now();
        // stop() on reaching the limit takes the same path as a stop by the user.
        m_session->limitTimer = dispatchAfter(m_maxSeconds, [this, alive] {
            if (!alive.expired()) {
                stop();
            }
        });
        simulatedLevelTick(0);
        if (auto delegate = m_delegate.lock()) {
            delegate->recorderDidStartRecordingToFileAtURL(*this, QUrl::fromLocalFile(m_session->path));
        }
    });
}

void KXMediaRecorder::simulatedLevelTick(int tick) {
    if (!m_session || !m_session->started) {
        return;
    }
    // A voice that rises and falls, ten readings a second.
    const float peak = 0.1f + 0.8f * float(std::fabs(std::sin(tick * 0.4)));
    // A real tone of 800 samples, a tenth of a second, goes through the same measurement as a
    // microphone's sound. Tick 0 has a peak of 0.1, tick 4 one of about 0.9.
    const float level = audioLevelOfBuffer(toneBuffer(peak, SimulatedSampleRate / 10));
    std::weak_ptr<bool> alive = m_alive;
    // Booked before the delegate is called, so that a stop() from inside the callback finds this
    // timer and cancels it.
    m_session->levelTimer = dispatchAfter(0.1, [this, alive, tick] {
        if (!alive.expired()) {
            simulatedLevelTick(tick + 1);
        }
    });
    if (auto delegate = m_delegate.lock()) {
        delegate->recorderHasAudioLevel(*this, level);
    }
}

// Called by stop() for a simulated session that has started. The file gets a steady tone as long
// as the time that passed, not the levels reported meanwhile.
void KXMediaRecorder::finishSimulated() {
    auto* session = m_session.get();
    for (const auto& timer : {session->levelTimer, session->limitTimer}) {
        if (timer) {
            timer->cancel();
        }
    }
    // The upper bound is at least 1, above the lower one, as std::clamp requires. Stopped after
    // 2.5 seconds of 60, this gives 20000 samples, 40000 bytes; an immediate stop still gives 800
    // samples.
    const double seconds = std::clamp(double(session->startDate.msecsTo(Clock::current().now())) / 1000.0, 0.1,
                                      double(std::max(m_maxSeconds, 1)));
    const int samples = int(seconds * SimulatedSampleRate);
    QByteArray pcm;
    pcm.reserve(samples * 2);
    pcm.append(toneBuffer(0.5f, samples).data);
    QFile file(session->path);
    std::weak_ptr<bool> alive = m_alive;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(wavFile(pcm, SimulatedSampleRate)) < 0) {
        fail(KXErrorMediaStartFailure, QStringLiteral("The recording could not be stored."));
        return;
    }
    file.close();
    const QUrl url = QUrl::fromLocalFile(session->path);
    // A second stop() before the lambda below has run now does nothing, so the file is reported
    // once.
    session->started = false;
    dispatchMain([this, alive, url] {
        if (alive.expired()) {
            return;
        }
        dropSession();
        if (auto delegate = m_delegate.lock()) {
            delegate->recorderDidFinishRecordingToFileAtURL(*this, url);
        }
    });
}

void KXMediaRecorder::stop() {
    if (m_session && m_session->simulated) {
        if (m_session->started) {
            finishSimulated();
        }
        return;
    }
    // The session stays until the engine's finished or failed event drops it.
    if (m_session && m_session->recording) {
        m_session->recording->stop();
    }
}
