#include "VQX3QtSoundPlayer.h"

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

void VQX3QtSoundPlayer::play(int audioType, const QString& soundFile, bool loops) {
    auto* sound = effect(audioType);
    const QUrl source = QUrl::fromLocalFile(soundFile);
    if (sound->source() != source) {
        sound->setSource(source);
    }
    sound->setLoopCount(loops ? QSoundEffect::Infinite : 1);
    sound->play();
}

void VQX3QtSoundPlayer::stop(int audioType) {
    if (const auto it = m_effects.constFind(audioType); it != m_effects.cend()) {
        (*it)->stop();
    }
}

bool VQX3QtSoundPlayer::setDevice(int audioType, const QString& deviceId) {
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

void VQX3QtSoundPlayer::setVolume(int audioType, double volume) { effect(audioType)->setVolume(float(volume)); }

bool VQX3QtSoundPlayer::isPlaying(int audioType) const {
    const auto it = m_effects.constFind(audioType);
    return it != m_effects.cend() && (*it)->isPlaying();
}
