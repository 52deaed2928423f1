#pragma once

#include <QString>

#include <optional>

// The device and level choices of the settings page, kept until its Done applies them
// (or they are cleared): one device name per kind, the three levels, and the speaker
// level to come back to after a mute.
class VQX3DeviceSettingsChoices {
public:
    VQX3DeviceSettingsChoices() = default;
    VQX3DeviceSettingsChoices(const VQX3DeviceSettingsChoices&) = delete;
    VQX3DeviceSettingsChoices& operator=(const VQX3DeviceSettingsChoices&) = delete;

    QString tempMicrophoneDevice() const { return m_tempDevice[Microphone]; }
    void setTempMicrophoneDevice(const QString& name) { m_tempDevice[Microphone] = name; }
    QString tempSpeakerDevice() const { return m_tempDevice[Speaker]; }
    void setTempSpeakerDevice(const QString& name) { m_tempDevice[Speaker] = name; }
    QString tempRingingDevice() const { return m_tempDevice[RingingDevice]; }
    void setTempRingingDevice(const QString& name) { m_tempDevice[RingingDevice] = name; }
    QString tempCameraDevice() const { return m_tempDevice[Camera]; }
    void setTempCameraDevice(const QString& name) { m_tempDevice[Camera] = name; }
    std::optional<double> tempMicrophoneVolume() const { return m_tempMicrophoneVolume; }
    void setTempMicrophoneVolume(std::optional<double> volume) { m_tempMicrophoneVolume = volume; }
    std::optional<double> tempSpeakerVolume() const { return m_tempSpeakerVolume; }
    void setTempSpeakerVolume(std::optional<double> volume) { m_tempSpeakerVolume = volume; }
    std::optional<double> tempRingerVolume() const { return m_tempRingerVolume; }
    void setTempRingerVolume(std::optional<double> volume) { m_tempRingerVolume = volume; }
    double lastTempSpeakerVolume() const { return m_lastTempSpeakerVolume; }
    // Stores the level when above 0, else 0.5.
    void setLastTempSpeakerVolume(std::optional<double> volume);
    void clearTempDevicesSettings();

private:
    // The device kinds, in the order of the device manager's own.
    enum : int { Microphone = 0, Speaker = 1, RingingDevice = 2, Camera = 3 };
    QString m_tempDevice[4];
    std::optional<double> m_tempMicrophoneVolume;
    std::optional<double> m_tempSpeakerVolume;
    std::optional<double> m_tempRingerVolume;
    double m_lastTempSpeakerVolume = 0.5;
};
