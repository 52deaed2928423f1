#include "VQX3QtSoundPlayer.h"

#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

VQX3QtSoundPlayer::VQX3QtSoundPlayer() = default;

VQX3QtSoundPlayer::~VQX3QtSoundPlayer() = default;

QSoundEffect* VQX3QtSoundPlayer::effect(int audioType) {
    auto& slot = m_effects[audioType];
    if (!slot) {
        slot = std::make_shared<QSoundEffect>();
    }
    return slot.get();
}

void VQX3QtSoundPlayer::whenStarted(std::function<void()> step) {
    if (KXMediaServicesInstance::isMediaEngineStarted() && m_waiting.empty()) {
        step();
        return;
    }
    const bool first = m_waiting.empty();
    m_waiting.push_back(std::move(step));
    if (first) {
        KXMediaServicesInstance::startMediaEngine([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.expired()) {
                return;
            }
            m_playingWhileStarting.clear();
            for (auto& waiting : std::exchange(m_waiting, {})) {
                waiting();
            }
        });
    }
}

void VQX3QtSoundPlayer::play(int audioType, const QString& soundFile, bool loops) {
    if (!m_waiting.empty() || !KXMediaServicesInstance::isMediaEngineStarted()) {
        m_playingWhileStarting[audioType] = true;
    }
    whenStarted([this, audioType, soundFile, loops] {
        auto* sound = effect(audioType);
        const QUrl source = QUrl::fromLocalFile(soundFile);
        if (sound->source() != source) {
            sound->setSource(source);
        }
        sound->setLoopCount(loops ? QSoundEffect::Infinite : 1);
        sound->play();
    });
}

void VQX3QtSoundPlayer::stop(int audioType) {
    if (!m_waiting.empty()) {
        m_playingWhileStarting.remove(audioType);
        whenStarted([this, audioType] { stop(audioType); });
        return;
    }
    if (const auto it = m_effects.constFind(audioType); it != m_effects.cend()) {
        (*it)->stop();
    }
}

bool VQX3QtSoundPlayer::setDevice(int audioType, const QString& deviceId) {
    if (!m_waiting.empty() || !KXMediaServicesInstance::isMediaEngineStarted()) {
        // The device is looked for once the engine has started; the system's default
        // plays where it is gone.
        whenStarted([this, audioType, deviceId] { setDevice(audioType, deviceId); });
        return true;
    }
    auto* sound = effect(audioType);
    if (deviceId.isEmpty()) {
        sound->setAudioDevice(QMediaDevices::defaultAudioOutput());
        return true;
    }
    for (const auto& device : QMediaDevices::audioOutputs()) {
        if (QString::fromUtf8(device.id()) == deviceId) {
            sound->setAudioDevice(device);
            return true;
        }
    }
    return false;
}

void VQX3QtSoundPlayer::setVolume(int audioType, double volume) {
    whenStarted([this, audioType, volume] { effect(audioType)->setVolume(float(volume)); });
}

bool VQX3QtSoundPlayer::isPlaying(int audioType) const {
    if (m_playingWhileStarting.value(audioType)) {
        return true;
    }
    const auto it = m_effects.constFind(audioType);
    return it != m_effects.cend() && (*it)->isPlaying();
}
