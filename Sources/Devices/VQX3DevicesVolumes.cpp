/*
 * Turns volume levels into audio interface gains and back, passes changes on to the audio helper
 * and to listeners, and keeps the temporary volume choices of the device settings. A level runs
 * from 0.0 to 1.0, while a gain is an integer from 0 to 255 on a logarithmic scale. Setters apply
 * the value first and post their notification last, so a listener that reads back sees the new
 * value. The speaker mute is built from the speaker getter and setter plus a table of earlier
 * volumes by speaker name.
 */
#include "VQX3AudioHelper.h"
#include "VQX3Devices.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXAudioInterface.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3NumericHelpers.h"

#include <algorithm>
#include <cmath>

double VQX3DeviceVolumes::logarithmicLevel(double level) { return VQX3LevelToLogScale(level); }

double VQX3DeviceVolumes::linearLevel(double logarithmic) { return VQX3LogScaleToLevel(logarithmic); }

// NaN is caught first because converting it to int is undefined. The cast drops the fraction, so a
// logarithmic value of 0.5 gives 127.5 and then gain 127, and a level need not read back exactly.
int VQX3DeviceVolumes::gainForLevel(double level) {
    if (std::isnan(level)) {
        return 0;
    }
    return std::clamp(static_cast<int>(255.0 * logarithmicLevel(level)), 0, 255);
}

// Dividing by 255.0 keeps the fraction; an integer division would give 0 for each gain below 255.
double VQX3DeviceVolumes::levelForGain(int gain) { return linearLevel(gain / 255.0); }

double VQX3DeviceVolumes::getMicrophoneLevel() const {
    const auto audio = m_audioInterface();
    return audio ? levelForGain(audio->microphoneGain()) : 0.0;
}

// Without an audio interface this reads 0.0, which toggleMuteSpeaker() takes as muted.
double VQX3DeviceVolumes::getSpeakerLevel() const {
    const auto audio = m_audioInterface();
    return audio ? levelForGain(audio->speakerGain()) : 0.0;
}

void VQX3DeviceVolumes::setMicrophoneVolume(double level, const QString& forMicrophoneDevice) {
    if (const auto audio = m_audioInterface()) {
        audio->setMicrophoneGain(gainForLevel(level));
    }
    NotificationCenter::defaultCenter().post(VQX3MicrophoneVolumeChanged, forMicrophoneDevice);
}

void VQX3DeviceVolumes::setSpeakerVolume(double level, const QString& forSpeakerDevice) {
    if (const auto audio = m_audioInterface()) {
        audio->setSpeakerGain(gainForLevel(level));
    }
    // The helper takes the plain level, not the gain, and is told even when there is no audio
    // interface. A level of 1.4 arrives as 1.0, and NaN as 0.0.
    VQX3AudioHelper::sharedInstance().setSpeakerVolume(std::isnan(level) ? 0.0 : VQX3ClampValue(level, 0.0, 1.0));
    NotificationCenter::defaultCenter().post(VQX3SpeakerVolumeChanged, forSpeakerDevice);
}

void VQX3DeviceVolumes::setRingingVolume(double volume, const QString& forRingingDevice) {
    // A null name would leave the stored volume without a device key, so nothing is changed or
    // posted. An empty but non-null name passes this test.
    if (forRingingDevice.isNull()) {
        VQX3Log::error("[%@] Ringing device is nil!", VQX3Devices::ClassName);
        return;
    }
    volume = std::isnan(volume) ? 0.0 : VQX3ClampValue(volume, 0.0, 1.0);
    m_ringerVolume = volume;
    // The whole map is read, changed and saved again, which keeps the volumes of the other ringing
    // devices.
    QVariantMap stored = VQX3DeviceDefaults::ringingDevicesVolumes();
    stored.insert(forRingingDevice, volume);
    VQX3DeviceDefaults::saveRingingDevicesVolumes(stored);
    VQX3AudioHelper::sharedInstance().setRingerVolume(volume);
    NotificationCenter::defaultCenter().post(VQX3RingingVolumeChanged, forRingingDevice);
}

void VQX3DeviceVolumes::toggleMuteSpeaker() {
    const double level = getSpeakerLevel();
    const QString name = m_selectedSpeakerName();
    // Muted is judged from the level alone, with a small tolerance; no separate flag is kept.
    if (std::abs(level) < 0.00001) {
        VQX3Log::debug("[%@] Unmuting speaker.. { Called from: %@ }", VQX3Devices::ClassName,
                       QStringLiteral("toggleMuteSpeaker"));
        double restored = 0.5;
        if (const auto it = m_lastUnmutedSpeakerVolumes.constFind(name); it != m_lastUnmutedSpeakerVolumes.cend()) {
            restored = *it;
        } else {
            VQX3Log::warn("[%@] Could not read last unmuted volume for speaker with name '%@'. Using the default '%f' "
                          "volume.. { Called from: %@ }",
                          VQX3Devices::ClassName, name, 0.5, QStringLiteral("toggleMuteSpeaker"));
        }
        setSpeakerVolume(static_cast<float>(restored), name);
        return;
    }
    VQX3Log::debug("[%@] Muting speaker.. { Called from: %@ }", VQX3Devices::ClassName,
                   QStringLiteral("toggleMuteSpeaker"));
    if (!name.isEmpty()) {
        // The level must be saved before the speaker is set to 0.0. The entry stays after an
        // unmute and is overwritten by the next mute under the same name.
        m_lastUnmutedSpeakerVolumes.insert(name, level);
    } else {
        VQX3Log::warn("[%@] Can't save last unmuted volume for speaker with name '%@'. { Called from: %@ }",
                      VQX3Devices::ClassName, name, QStringLiteral("toggleMuteSpeaker"));
    }
    setSpeakerVolume(0.0, name);
}

void VQX3DeviceSettingsChoices::setLastTempSpeakerVolume(std::optional<double> volume) {
    // Empty, zero, negative and NaN volumes all become 0.5, since NaN > 0.0 is false. A volume of
    // 0.7 is kept as it is.
    m_lastTempSpeakerVolume = volume && *volume > 0.0 ? *volume : 0.5;
}

void VQX3DeviceSettingsChoices::clearTempDevicesSettings() {
    for (auto& name : m_tempDevice) {
        name = QString();
    }
    m_tempMicrophoneVolume.reset();
    m_tempSpeakerVolume.reset();
    m_tempRingerVolume.reset();
    // The last volume goes back to 0.5 rather than to empty like the three above.
    setLastTempSpeakerVolume(std::nullopt);
}
