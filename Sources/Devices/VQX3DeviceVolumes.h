#pragma once

#include <QHash>
#include <QString>

class VQX3Devices;

// The levels of the selected devices: the microphone's and the speaker's gain in the
// media engine, the ringing volume (kept per ringing device in user defaults), and
// muting the speaker with the level it had. Levels run from 0 to 1; the SDK's gains
// (0 to 255) are logarithmic in the level, the ringing volume is linear. Owned by its
// device manager and never outliving it.
class VQX3DeviceVolumes {
public:
    explicit VQX3DeviceVolumes(VQX3Devices& devices) : m_devices(devices) {}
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

private:
    VQX3Devices& m_devices;
    double m_ringerVolume = 0.0;
    QHash<QString, double> m_lastUnmutedSpeakerVolumes;
};
