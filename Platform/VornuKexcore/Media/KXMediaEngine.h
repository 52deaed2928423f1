#pragma once

#include "KXAudioSamples.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class KXVideoSink;

// Qt Multimedia and its back end bring shared libraries with them (the sound server's
// client and its codecs among them) that no start needs: as libraries of the program
// they were mapped and bound before the first window. They live in a module,
// LorimelMediaEngine, loaded on a thread of its own when media are
// first needed (a call, a sound, a camera's preview, the devices' settings: whatever
// starts the media engine), beside the back end's own load. The module binds to nothing
// of the program but Qt; what it makes is driven through the interfaces below, and it
// calls back only through the handlers it is given.
namespace KXMediaEngine {

enum class Kind { Microphone = 0, Speaker = 1, Camera = 2 };

struct Device {
    QString name;
    QString id;
    // The system's default of its kind (microphones and speakers).
    bool isDefault = false;
    // A camera whose place on the machine is known (a built-in one).
    bool positioned = false;
};

// Ends what it stands for when deleted.
class Handle {
public:
    virtual ~Handle() = default;
};

// The sounds of one player: one effect per audio type. Lives on the thread it is moved
// to; every call is made there.
class Sounds : public QObject {
public:
    // What a type's sound does now, for the latest ask it has had.
    using Told = std::function<void(int audioType, quint64 ask, bool playing)>;
    virtual void play(int audioType, quint64 ask, const QUrl& source, bool loops) = 0;
    virtual void stop(int audioType, quint64 ask) = 0;
    // The output of that identifier (the system's default when empty); false, changing
    // nothing, when the machine has none of that identifier.
    virtual bool setDevice(int audioType, const QString& deviceId) = 0;
    virtual void setVolume(int audioType, double volume) = 0;
    virtual void clear() = 0;
};

// What an open camera tells (main thread).
struct CameraEvents {
    // The camera runs.
    std::function<void()> opened;
    // It failed to open or stopped; refused: the system refused access to it.
    std::function<void(bool refused)> failed;
};

enum class CameraResult { Opening, DeviceNotFound, FormatNotFound };

// What a recording tells (main thread).
struct RecordingEvents {
    std::function<void()> started;
    std::function<void(const QUrl& file)> finished;
    std::function<void(const QString& reason)> failed;
    // The microphone's sound while an audio message is recorded.
    std::function<void(const KXAudioSamples& samples)> sound;
};

class Recording {
public:
    virtual ~Recording() = default;
    // Ends the recording; finished or failed follows.
    virtual void stop() = 0;
};

class Player {
public:
    virtual ~Player() = default;
    virtual void setVideoSink(std::weak_ptr<KXVideoSink> sink) = 0;
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool hasError() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToTime(double seconds) = 0;
    // Stops and lets the file go.
    virtual void close() = 0;
};

// The module's table. Everything but probe runs on the main thread once the module is
// loaded.
struct Entry {
    // Loads Qt Multimedia's back end and probes the devices (the loader's thread).
    void (*probe)();
    QList<Device> (*devices)(Kind kind);
    // Qt's lists' news of a kind that may have changed.
    std::unique_ptr<Handle> (*watchDevices)(std::function<void(Kind)> changed);
    Sounds* (*makeSounds)(Sounds::Told told);
    // The camera of that identifier at the largest size within the bounds that reaches
    // the rate; its pictures go to both sinks.
    std::unique_ptr<Handle> (*openCamera)(const QString& id, int maxWidth, int maxHeight, double minRate,
                                          std::weak_ptr<KXVideoSink> sink, std::weak_ptr<KXVideoSink> localSink,
                                          CameraEvents events, CameraResult* result);
    // The microphone of that identifier (the default when it names none) read at 16 kHz
    // where it can; null when the machine has no microphone.
    std::unique_ptr<Handle> (*readMicrophone)(const QString& id, std::function<void(const KXAudioSamples&)> sound);
    // A recording (kind: 0 audio, 1 video, 2 photo) from the devices of those identifiers
    // into the file, which exists; null when a device is missing.
    std::unique_ptr<Recording> (*record)(int kind, const QString& audioId, const QString& videoId, int bitRate,
                                         int maxSeconds, const QString& path, RecordingEvents events);
    // The camera's live picture into the sink; null when the machine has no such camera.
    std::unique_ptr<Handle> (*preview)(const QString& cameraId, std::weak_ptr<KXVideoSink> sink);
    // Plays the file back; the handler hears of every move of the time and of the end.
    std::unique_ptr<Player> (*play)(const QUrl& url, std::function<void(bool ended)> moved);
};

using EntryFunction = const Entry* (*)();
inline constexpr char EntryName[] = "lorimelMediaEngine";

// The loaded module's table, or null until the media engine has started (or when the
// module could not be loaded). Main thread.
const Entry* entry();
// Loads the module on the calling thread (the media engine's loader) unless loaded;
// the table, or null with the reason.
const Entry* load(QString* failure);
// Where the next load looks in place of the program's own places (an empty list
// restores them); for tests of a missing module.
void searchIn(const QStringList& paths);

} // namespace KXMediaEngine
