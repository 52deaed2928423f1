/*
 * Plays the call sounds and keypad tones through one Player, where each sound is known by an
 * integer audio type. start, stop, playKeypadTone and the two device setters move themselves to
 * the main thread, while the volume setters and the getters run on the calling thread. m_mutex
 * guards the shared state: m_playing holds the loops that were started, m_prepared the types whose
 * device and volume the player already has. A type is configured when it is first started, and
 * later device and volume changes reach it through m_prepared. The work is therefore split into a
 * locked part that reads the state and an unlocked part that drives the player.
 */
#include "VQX3AudioHelper.h"
#include "VQX3Devices.h"
#include "VQX3DTMFTones.h"

#include "VQX3QtSoundPlayer.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

// Without an application object there is no main loop to hand work to, so the caller then counts
// as being on the main thread and the work runs at once.
bool audioHelperOnMainThread() {
    const auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

VQX3AudioHelper& VQX3AudioHelper::sharedInstance() {
    // The function given to the slot puts a helper back to its first state. The old player is
    // moved out under the lock but released after it, because old outlives the inner block; a
    // player's destructor therefore never runs with m_mutex held.
    static SharedSlot<VQX3AudioHelper> slot([](VQX3AudioHelper& helper) {
        std::shared_ptr<Player> old;
        {
            std::lock_guard lock(helper.m_mutex);
            helper.m_playing.clear();
            helper.m_prepared.clear();
            old = std::exchange(helper.m_player, nullptr);
            helper.m_speakerDeviceId.clear();
            helper.m_ringerDeviceId.clear();
            helper.m_speakerVolume = 0.0;
            helper.m_ringerVolume = 0.0;
            helper.m_activeRecording = false;
        }
    });
    return *slot;
}

// Types 2, 6, 10 and 14 play once, as do the keypad types from KeypadToneBase up, which fall to
// the default. The answer also decides whether start records the type in m_playing.
bool VQX3AudioHelper::loops(int audioType) {
    switch (audioType) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
        return true;
    default:
        return false;
    }
}

// Several types share a file and differ only in looping: 2 and 6 play the coverage ring once while
// 7 to 9 repeat it, and 10 plays the intercom ring once while 11 to 13 repeat it.
QString VQX3AudioHelper::soundFileForType(int audioType) {
    switch (audioType) {
    case 1:
        return QStringLiteral("ringattendant.wav");
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
        return QStringLiteral("ringcoverage.wav");
    case 3:
        return QStringLiteral("ringback.wav");
    case 4:
        return QStringLiteral("busy.wav");
    case 5:
        return QStringLiteral("reorder.wav");
    case 10:
    case 11:
    case 12:
    case 13:
        return QStringLiteral("ringintercom.wav");
    case 14:
        return QStringLiteral("autoanswer.wav");
    default:
        return QString();
    }
}

QString VQX3AudioHelper::soundPathForType(int audioType) {
    const QString file = soundFileForType(audioType);
    if (file.isEmpty()) {
        return QString();
    }
    // The extension is passed separately, so the four characters of ".wav" are cut off: "busy.wav"
    // is looked up as "busy" with type "wav".
    return Bundle::mainBundle().pathForResource(file.chopped(4), QStringLiteral("wav"), QStringLiteral("Sounds"));
}

// Takes m_mutex itself, and std::mutex is not recursive, so a caller that already holds the lock
// would deadlock. start and playKeypadTone call it after their locked block for this reason.
std::shared_ptr<VQX3AudioHelper::Player> VQX3AudioHelper::player() {
    std::lock_guard lock(m_mutex);
    if (!m_player) {
        m_player = std::make_shared<VQX3QtSoundPlayer>();
    }
    return m_player;
}

void VQX3AudioHelper::start(int audioType) {
    if (!audioHelperOnMainThread()) {
        dispatchMain([this, audioType] { start(audioType); });
        return;
    }
    // Desk-phone shared control and other-phone mode hold sounds back.
    VQX3Devices::Calls& calls = VQX3Devices::calls();
    if (audioType != Ring && audioType != CallWaiting && calls.isSharedControlEnabled()) {
        VQX3Log::debug("[%@] ignoring call sound playback for type '%lu', because shared control is enabled.",
                       ClassName, audioType);
        return;
    }
    // Other-phone mode holds back Ring alone, so CallWaiting passes both this check and the one
    // for shared control.
    if (audioType == Ring && calls.isOtherPhoneActivated()) {
        VQX3Log::debug("[%@] ignoring call sound playback for type '%lu', because other phone is enabled.", ClassName,
                       audioType);
        return;
    }
    const bool looping = loops(audioType);
    const bool speaker = deviceKindForType(audioType) == SpeakerKind;
    QString deviceId;
    double volume = 0.0;
    bool firstTime = false;
    bool recording = false;
    {
        std::lock_guard lock(m_mutex);
        // Only loops are refused as duplicates. A one-shot sound is not recorded in m_playing, so
        // starting it twice plays it twice.
        if (looping && m_playing.contains(audioType)) {
            return;
        }
        deviceId = speaker ? m_speakerDeviceId : m_ringerDeviceId;
        volume = speaker ? m_speakerVolume : m_ringerVolume;
        recording = m_activeRecording;
        const QString path = soundPathForType(audioType);
        if (path.isEmpty()) {
            VQX3Log::debug("[%@] Will play sound of type %li on device: %@", ClassName, audioType, deviceId);
            return;
        }
        firstTime = !m_prepared.contains(audioType);
        if (firstTime) {
            m_prepared.append(audioType);
        }
        if (looping) {
            m_playing.append(audioType);
        }
    }
    auto output = player();
    if (firstTime) {
        // A refused device does not silence the sound: the empty identifier sends it to the
        // system's default output. The volume follows either way, before the first play.
        if (!output->setDevice(audioType, deviceId)) {
            VQX3Log::debug("[%@] VQX3AudioHelper:start:setPlaybackDeviceIdentifier exception, name = %@, reason = %@",
                           ClassName, QStringLiteral("device"), QStringLiteral("unknown output device"));
            output->setDevice(audioType, QString());
        }
        output->setVolume(audioType, volume);
    }
    VQX3Log::debug("[%@] Will play sound of type %li on device: %@", ClassName, audioType, deviceId);
    // During a recording the type is still prepared and, if it loops, still listed in m_playing.
    // After the recording a device change can then start that loop through
    // restartPlaybackIfNeeded.
    if (!recording) {
        output->play(audioType, soundPathForType(audioType), looping);
    }
}

void VQX3AudioHelper::playKeypadTone(int tone) {
    if (!audioHelperOnMainThread()) {
        dispatchMain([this, tone] { playKeypadTone(tone); });
        return;
    }
    if (VQX3Devices::calls().isSharedControlEnabled()) {
        return; // the desk phone sounds its own keys
    }
    const QString path = VQX3DTMFTones::soundPath(tone);
    if (path.isEmpty()) {
        return;
    }
    // Tone 5 becomes type 105. Being at or above KeypadToneBase, it counts as SpeakerKind in
    // deviceKindForType, so later speaker device and volume changes reach it.
    const int audioType = KeypadToneBase + tone;
    QString deviceId;
    double volume = 0.0;
    bool firstTime = false;
    {
        std::lock_guard lock(m_mutex);
        // Checked before the type enters m_prepared: a tone dropped here leaves its type
        // unconfigured, and the next one that does play sets the device and volume.
        if (m_activeRecording) {
            return;
        }
        deviceId = m_speakerDeviceId;
        volume = m_speakerVolume;
        firstTime = !m_prepared.contains(audioType);
        if (firstTime) {
            m_prepared.append(audioType);
        }
    }
    auto output = player();
    if (firstTime) {
        if (!output->setDevice(audioType, deviceId)) {
            output->setDevice(audioType, QString());
        }
        output->setVolume(audioType, volume);
    }
    VQX3Log::debug("[%@] Will play keypad tone %d on device: %@", ClassName, tone, deviceId);
    output->play(audioType, path, false);
}

void VQX3AudioHelper::stop(int audioType) {
    if (!audioHelperOnMainThread()) {
        dispatchMain([this, audioType] { stop(audioType); });
        return;
    }
    std::shared_ptr<Player> output;
    {
        std::lock_guard lock(m_mutex);
        // Only the asked type stops (a ringback stopped leaves another call's ring on):
        // a loop that was started, or a one-shot sound that still plays.
        const bool started = m_playing.removeOne(audioType);
        output = m_player;
        // A one-shot sound has no entry in m_playing, so the player is asked instead. The question
        // is put with m_mutex held, so a Player's isPlaying must not call back into this helper.
        const bool oneShotPlaying =
            !loops(audioType) && m_prepared.contains(audioType) && output && output->isPlaying(audioType);
        if (!started && !oneShotPlaying) {
            return;
        }
    }
    VQX3Log::debug("[%@] Stopping sound of type %d", ClassName, audioType);
    if (output) {
        output->stop(audioType);
    }
}

// Tells whether a loop was started and not yet stopped, not whether sound is coming out: a loop
// held back by a recording counts, a one-shot sound does not.
bool VQX3AudioHelper::isPlaying(int audioType) const {
    std::lock_guard lock(m_mutex);
    return m_playing.contains(audioType);
}

QList<int> VQX3AudioHelper::playingTypes() const {
    std::lock_guard lock(m_mutex);
    return m_playing;
}

void VQX3AudioHelper::setPlayer(std::shared_ptr<Player> player) {
    std::lock_guard lock(m_mutex);
    m_player = std::move(player);
    // The new player knows no devices or volumes, so every type has to be configured again at its
    // next start.
    m_prepared.clear();
}

void VQX3AudioHelper::setSpeakerDeviceName(const QString& deviceId) {
    if (!audioHelperOnMainThread()) {
        dispatchMain([this, deviceId] { setSpeakerDeviceName(deviceId); });
        return;
    }
    QList<int> retarget;
    std::shared_ptr<Player> output;
    {
        std::lock_guard lock(m_mutex);
        // A null identifier is ignored, whereas an empty, non-null one can switch back to the
        // default output. QString compares null and empty as equal, so an empty one changes
        // nothing while no device is set.
        if (deviceId.isNull() || deviceId == m_speakerDeviceId) {
            return;
        }
        m_speakerDeviceId = deviceId;
        for (int type : m_prepared) {
            if (deviceKindForType(type) == SpeakerKind) {
                retarget << type;
            }
        }
        output = m_player;
    }
    for (int type : retarget) {
        if (!output->setDevice(type, deviceId)) {
            VQX3Log::warn("[%@] VQX3AudioHelper:setSpeakerDeviceName:setPlaybackDeviceIdentifier exception, name = %@, "
                          "reason = %@",
                          ClassName, QStringLiteral("device"), QStringLiteral("unknown output device"));
            output->setDevice(type, QString());
        }
    }
    // A player may drop its loops when their device changes; those it no longer reports as playing
    // are started again.
    restartPlaybackIfNeeded();
}

void VQX3AudioHelper::setRingerDeviceName(const QString& deviceId) {
    if (!audioHelperOnMainThread()) {
        dispatchMain([this, deviceId] { setRingerDeviceName(deviceId); });
        return;
    }
    QList<int> retarget;
    std::shared_ptr<Player> output;
    {
        std::lock_guard lock(m_mutex);
        if (deviceId.isNull() || deviceId == m_ringerDeviceId) {
            return;
        }
        m_ringerDeviceId = deviceId;
        for (int type : m_prepared) {
            if (deviceKindForType(type) == RingingKind) {
                retarget << type;
            }
        }
        output = m_player;
    }
    for (int type : retarget) {
        if (!output->setDevice(type, deviceId)) {
            VQX3Log::warn("[%@] VQX3AudioHelper:setRingerDeviceName:setPlaybackDeviceIdentifier exception, name = %@, "
                          "reason = %@",
                          ClassName, QStringLiteral("device"), QStringLiteral("unknown output device"));
            output->setDevice(type, QString());
        }
    }
    restartPlaybackIfNeeded();
}

void VQX3AudioHelper::restartPlaybackIfNeeded() {
    QList<int> restart;
    std::shared_ptr<Player> output;
    {
        std::lock_guard lock(m_mutex);
        output = m_player;
        if (!output || m_activeRecording) {
            return;
        }
        // m_playing holds loops only, which is why the replay below can pass true for looping
        // without asking loops().
        for (int type : m_playing) {
            if (!output->isPlaying(type)) {
                restart << type;
            }
        }
    }
    for (int type : restart) {
        output->play(type, soundPathForType(type), true);
    }
}

QString VQX3AudioHelper::speakerDeviceName() const {
    std::lock_guard lock(m_mutex);
    return m_speakerDeviceId;
}

QString VQX3AudioHelper::ringerDeviceName() const {
    std::lock_guard lock(m_mutex);
    return m_ringerDeviceId;
}

void VQX3AudioHelper::setSpeakerVolume(double volume) {
    // NaN is replaced first because std::clamp would let it through, and the comparison below
    // would then never see it as unchanged. A level of 1.4 becomes 1.0.
    volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    QList<int> types;
    std::shared_ptr<Player> output;
    {
        std::lock_guard lock(m_mutex);
        // Tiny steps are dropped: going from 0.5 to 0.500001 does not touch the player.
        if (std::abs(volume - m_speakerVolume) < 0.00001) {
            return;
        }
        m_speakerVolume = volume;
        for (int type : m_prepared) {
            if (deviceKindForType(type) == SpeakerKind) {
                types << type;
            }
        }
        output = m_player;
    }
    for (int type : types) {
        output->setVolume(type, volume);
    }
}

void VQX3AudioHelper::setRingerVolume(double volume) {
    volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    QList<int> types;
    std::shared_ptr<Player> output;
    {
        std::lock_guard lock(m_mutex);
        if (std::abs(volume - m_ringerVolume) < 0.00001) {
            return;
        }
        m_ringerVolume = volume;
        // Types not prepared yet need no call here, since start reads m_ringerVolume when it first
        // configures them.
        for (int type : m_prepared) {
            if (deviceKindForType(type) == RingingKind) {
                types << type;
            }
        }
        output = m_player;
    }
    for (int type : types) {
        output->setVolume(type, volume);
    }
}

double VQX3AudioHelper::speakerVolume() const {
    std::lock_guard lock(m_mutex);
    return m_speakerVolume;
}

double VQX3AudioHelper::ringerVolume() const {
    std::lock_guard lock(m_mutex);
    return m_ringerVolume;
}

bool VQX3AudioHelper::qibActiveRecording() const {
    std::lock_guard lock(m_mutex);
    return m_activeRecording;
}

void VQX3AudioHelper::setQibActiveRecording(bool recording) {
    {
        std::lock_guard lock(m_mutex);
        if (m_activeRecording == recording) {
            return;
        }
        m_activeRecording = recording;
    }
    // Posted after the lock is released, so an observer can call qibActiveRecording without
    // deadlocking. Changing the flag does not itself stop or start a sound.
    NotificationCenter::defaultCenter().post(VQX3AudioHelperActiveRecordingChanged, recording);
}
