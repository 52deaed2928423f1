#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class KXAudioInterface;

// The levels of the selected devices: the microphone's and the speaker's gain in the
// media engine, the ringing volume (kept per ringing device in user defaults), and
// muting the speaker with the level it had. Levels run from 0 to 1; the SDK's gains
// (0 to 255) are logarithmic in the level, the ringing volume is linear. Owned by its
// device manager, which gives it the media engine's audio interface (none before the
// media devices start) and the name of the selected speaker.
class VQX3DeviceVolumes {
public:
    VQX3DeviceVolumes(std::function<std::shared_ptr<KXAudioInterface>()> audioInterface,
                      std::function<QString()> selectedSpeakerName)
        : m_audioInterface(std::move(audioInterface)), m_selectedSpeakerName(std::move(selectedSpeakerName)) {}
    VQX3DeviceVolumes(const VQX3DeviceVolumes&) = delete;
    VQX3DeviceVolumes& operator=(const VQX3DeviceVolumes&) = delete;

    static double logarithmicLevel(double level);
    static double linearLevel(double logarithmic);
    static int gainForLevel(double level);
    static double levelForGain(int gain);
    double getMicrophoneLevel() const;
    double getSpeakerLevel() const;
    double getRingerLevel() const { return m_ringerVolume; }
    void setMicrophoneVolume(double level, const QString& forMicrophoneDevice);
    void setSpeakerVolume(double level, const QString& forSpeakerDevice);
    void setRingingVolume(double volume, const QString& forRingingDevice);
    // Mutes the selected speaker, remembering its level, or restores that level.
    void toggleMuteSpeaker();
    double ringerVolume() const { return m_ringerVolume; }
    void setRingerVolume(double volume) { m_ringerVolume = volume; }
    QHash<QString, double> lastUnmutedSpeakerVolumes() const { return m_lastUnmutedSpeakerVolumes; }
    void setLastUnmutedSpeakerVolumes(QHash<QString, double> volumes) {
        m_lastUnmutedSpeakerVolumes = std::move(volumes);
    }

private:
    std::function<std::shared_ptr<KXAudioInterface>()> m_audioInterface;
    std::function<QString()> m_selectedSpeakerName;
    double m_ringerVolume = 0.0;
    QHash<QString, double> m_lastUnmutedSpeakerVolumes;
};
