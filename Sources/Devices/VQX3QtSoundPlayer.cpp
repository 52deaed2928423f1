#include "VQX3QtSoundPlayer.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

namespace {

const char* const ClassName = "VQX3QtSoundPlayer";
// How long the end of the player waits for the sounds' thread before leaving it be.
constexpr unsigned long SoundsThreadEndMilliseconds = 2000;

} // namespace

// Lives on the sounds' thread, with every QSoundEffect.
class VQX3QtSoundPlayer::Sounds : public QObject {
public:
    using Told = std::function<void(int audioType, quint64 ask, bool playing)>;
    explicit Sounds(Told told) : m_told(std::move(told)) {}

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
    void play(int audioType, quint64 ask, const QUrl& source, bool loops) {
        m_asks[audioType] = ask;
        auto* sound = effect(audioType);
        if (sound->source() != source) {
            sound->setSource(source);
        }
        sound->setLoopCount(loops ? QSoundEffect::Infinite : 1);
        sound->play();
        told(audioType);
    }
    void stop(int audioType, quint64 ask) {
        m_asks[audioType] = ask;
        if (auto* sound = m_effects.value(audioType)) {
            sound->stop();
        }
        told(audioType);
    }
    void clear() {
        for (auto* sound : std::as_const(m_effects)) {
            sound->stop();
            delete sound;
        }
        m_effects.clear();
    }

private:
    // What the type's sound does now, for the latest ask it has had.
    void told(int audioType) {
        const auto* sound = m_effects.value(audioType);
        m_told(audioType, m_asks.value(audioType), sound && sound->isPlaying());
    }

    Told m_told;
    QHash<int, QSoundEffect*> m_effects;
    QHash<int, quint64> m_asks;
};

VQX3QtSoundPlayer::VQX3QtSoundPlayer() {
    std::weak_ptr<VQX3QtSoundPlayer*> alive = m_alive;
    m_sounds = new Sounds([alive](int audioType, quint64 ask, bool playing) {
        auto* app = QCoreApplication::instance();
        if (!app) {
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [alive, audioType, ask, playing] {
                if (const auto player = alive.lock()) {
                    (*player)->soundDidChange(audioType, ask, playing);
                }
            },
            Qt::QueuedConnection);
    });
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("Sounds"));
    m_sounds->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_sounds, [sounds = m_sounds] {
        sounds->clear();
        delete sounds;
    });
    m_thread->start();
}

VQX3QtSoundPlayer::~VQX3QtSoundPlayer() {
    m_alive.reset();
    m_thread->quit();
    if (!m_thread->wait(SoundsThreadEndMilliseconds)) {
        // The sound server holds the thread: it is left to end with the process rather
        // than hold whoever ends the player.
        VQX3Log::error("[%@] the sounds' thread did not end; it is left running", ClassName);
        (void)m_thread.release();
    }
}

void VQX3QtSoundPlayer::onSoundsThread(std::function<void(Sounds&)> step) {
    QMetaObject::invokeMethod(
        m_sounds, [sounds = m_sounds, step = std::move(step)] { step(*sounds); }, Qt::QueuedConnection);
}

void VQX3QtSoundPlayer::soundDidChange(int audioType, quint64 ask, bool playing) {
    // What answers an older ask is already out of date.
    if (ask == m_asks.value(audioType)) {
        m_playing[audioType] = playing;
    }
}

void VQX3QtSoundPlayer::whenStarted(std::function<void()> step) {
    if (KXMediaServicesInstance::isMediaEngineStarted() && m_waiting.empty()) {
        step();
        return;
    }
    const bool first = m_waiting.empty();
    m_waiting.push_back(std::move(step));
    if (first) {
        KXMediaServicesInstance::startMediaEngine([this, alive = std::weak_ptr<VQX3QtSoundPlayer*>(m_alive)] {
            if (alive.expired()) {
                return;
            }
            for (auto& waiting : std::exchange(m_waiting, {})) {
                waiting();
            }
        });
    }
}

void VQX3QtSoundPlayer::play(int audioType, const QString& soundFile, bool loops) {
    const quint64 ask = ++m_asks[audioType];
    m_playing[audioType] = true;
    whenStarted([this, audioType, ask, source = QUrl::fromLocalFile(soundFile), loops] {
        onSoundsThread([audioType, ask, source, loops](Sounds& sounds) { sounds.play(audioType, ask, source, loops); });
    });
}

void VQX3QtSoundPlayer::stop(int audioType) {
    const quint64 ask = ++m_asks[audioType];
    m_playing[audioType] = false;
    whenStarted(
        [this, audioType, ask] { onSoundsThread([audioType, ask](Sounds& sounds) { sounds.stop(audioType, ask); }); });
}

bool VQX3QtSoundPlayer::setDevice(int audioType, const QString& deviceId) {
    if (!m_waiting.empty() || !KXMediaServicesInstance::isMediaEngineStarted()) {
        // The device is looked for once the engine has started; the system's default
        // plays where it is gone.
        whenStarted([this, audioType, deviceId] {
            if (!setDevice(audioType, deviceId)) {
                setDevice(audioType, QString());
            }
        });
        return true;
    }
    // The started engine keeps the device lists: reading them waits for nobody.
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
    onSoundsThread([audioType, chosen](Sounds& sounds) { sounds.effect(audioType)->setAudioDevice(chosen); });
    return true;
}

void VQX3QtSoundPlayer::setVolume(int audioType, double volume) {
    whenStarted([this, audioType, volume] {
        onSoundsThread([audioType, volume](Sounds& sounds) { sounds.effect(audioType)->setVolume(float(volume)); });
    });
}

bool VQX3QtSoundPlayer::isPlaying(int audioType) const { return m_playing.value(audioType); }
