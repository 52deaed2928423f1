#pragma once

#include <tuple>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class VQX3QtSoundPlayer;

// Posted on the main thread when qibActiveRecording changes; the object is the new value.
inline const QString VQX3AudioHelperActiveRecordingChanged = QStringLiteral("qibActiveRecording");

// The call-progress sounds: rings, tones and the ringback, one kept player per audio
// type. Ringback plays on the speaker at the speaker volume, everything else on the
// ringing device at the ringing volume; the device model keeps both told. Looping
// sounds play until they are stopped, and are started again after a device change.
// All work happens on the main thread; a call from another thread is handed there, to
// the same helper, which therefore lives until the main loop ends.
class VQX3AudioHelper {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AudioHelper");

    enum AudioType : int {
        Ring = 1,
        CallWaiting = 2,
        Ringback = 3,
        Busy = 4,
        Reorder = 5,
        CoverageRing = 7,
        AutoAnswer = 14,
    };
    enum DeviceKind : int { SpeakerKind = 0, RingingKind = 1 };

    // The output of the sounds: one player per audio type, told its device (an output
    // device identifier; empty for the system's default), volume and loop flag before
    // it plays. The default plays through Qt Multimedia; tests install their own.
    class Player {
    public:
        virtual ~Player() = default;
        virtual void play(int audioType, const QString& soundFile, bool loops) = 0;
        virtual void stop(int audioType) = 0;
        // False when the device is refused; the sound then goes to the default output.
        virtual bool setDevice(int audioType, const QString& deviceId) {
            (void)audioType;
            (void)deviceId;
            return true;
        }
        virtual void setVolume(int audioType, double volume) {
            (void)audioType;
            (void)volume;
        }
        virtual bool isPlaying(int audioType) const {
            (void)audioType;
            return true;
        }
    };

    // The process's one, asked for by the application where it makes the session that
    // hands it to the call engine and the windows.
    static VQX3AudioHelper& sharedInstance();

    // The keypad's own tone for an SDK tone number (0 to 11 the keypad's keys), once,
    // on the output device at the speaker volume; each tone has its own player type.
    static constexpr int KeypadToneBase = 100;
    void playKeypadTone(int tone);

    // Starting a looping sound that already plays does nothing.
    void start(int audioType);
    // Stops the sound of that type only (a one-shot sound that still plays too).
    void stop(int audioType);
    bool isPlaying(int audioType) const;
    QList<int> playingTypes() const;

    void setPlayer(std::shared_ptr<Player> player);

    // Identifiers of the output devices that ring and that play the ringback.
    void setSpeakerDeviceName(const QString& deviceId);
    void setRingerDeviceName(const QString& deviceId);
    QString speakerDeviceName() const;
    QString ringerDeviceName() const;
    // Levels from 0 to 1, clamped.
    void setSpeakerVolume(double volume);
    void setRingerVolume(double volume);
    double speakerVolume() const;
    double ringerVolume() const;

    // While a message is recorded, sounds are prepared but not played.
    bool qibActiveRecording() const;
    void setQibActiveRecording(bool recording);

    static bool loops(int audioType);
    static QString soundFileForType(int audioType);
    // The ringback and the keypad's tones play on the output device, the rest rings.
    static int deviceKindForType(int audioType) {
        return audioType == Ringback || audioType >= KeypadToneBase ? SpeakerKind : RingingKind;
    }
    // The full path of the type's sound among the resources; empty when it has none.
    static QString soundPathForType(int audioType);

private:
    std::shared_ptr<Player> player();
    void restartPlaybackIfNeeded();

    mutable std::mutex m_mutex;
    QList<int> m_playing;
    QList<int> m_prepared; // types whose player was configured once
    std::shared_ptr<Player> m_player;
    QString m_speakerDeviceId;
    QString m_ringerDeviceId;
    // Silent until the device model tells the levels.
    double m_speakerVolume = 0.0;
    double m_ringerVolume = 0.0;
    bool m_activeRecording = false;
};
