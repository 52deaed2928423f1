#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace KXMediaEngine {
class Handle;
} // namespace KXMediaEngine
namespace KXSoundServer {
struct Picture;
} // namespace KXSoundServer

// The machine's microphones, speakers and cameras: the lists the media engine's back end
// gives where the machine has devices of a kind, the simulated set where it has none (or
// always, with LORIMEL_SIMULATED_MEDIA_DEVICES=1). Internal to the SDK stand-in.
//
// The lists are read once per process, the first time they are needed (readLists),
// without the media engine: where a sound server runs, the audio lists and their
// defaults are the server's own (through the sound server's module, KXSoundServer.h),
// followed as devices come and go and as the server's default moves (Qt Multimedia's
// lists tell no change and keep the default they first saw); the cameras are the
// kernel's video nodes that capture, followed as nodes come and go. Where no server runs
// but the machine has sound cards, the back end lists them, and without the server's
// module it asks the server itself: the lists wait for the media engine then. Until the lists are read they are empty;
// once they are, every catalogue tells its handler that each kind may have changed, and then the lists' waiters run.
//
// The media engine's module (Qt Multimedia, KXMediaEngine.h) and Qt Multimedia's back
// end (GStreamer, its plugin scan and device probes) are loaded once per process, the
// first time media are needed (startEngine), on a thread of their own: nothing waits
// for them, and a start that needs no media never loads them. Once they are, the
// cameras (and the audio lists where no server answered) are the back end's, every
// catalogue is told that each kind may have changed, and then the engine's waiters run.
// Without the module the lists are the simulated set's. Streams Qt opens carry the phone
// role and the program's icon, so that the desktop can duck other sounds.
class KXMediaDeviceCatalog {
public:
    enum class Kind { Microphone = 0, Speaker = 1, Camera = 2 };

    struct Entry {
        QString name;
        QString id;
        int type = 0;
        bool builtIn = false;
        bool simulated = false;
        // The system's default device of its kind.
        bool isDefault = false;
    };

    // The handler hears that a kind's list may have changed (main thread).
    explicit KXMediaDeviceCatalog(std::function<void(Kind)> changed);
    ~KXMediaDeviceCatalog();
    KXMediaDeviceCatalog(const KXMediaDeviceCatalog&) = delete;
    KXMediaDeviceCatalog& operator=(const KXMediaDeviceCatalog&) = delete;

    QList<Entry> entries(Kind kind) const;

    // Reads the lists unless they are read or being read; `ready` runs on the main thread
    // once they hold the machine's devices (at once when they already do). Main thread.
    static void readLists(std::function<void()> ready = {});
    // Whether the lists hold the machine's devices (always with simulated devices only).
    static bool areListsRead();
    // Loads the back end if it is not loaded or loading; `ready` runs on the main thread
    // once it is loaded and the lists are read (at once when both are). Main thread.
    static void startEngine(std::function<void()> ready = {});
    // Whether the back end is loaded, or not needed for the lists (simulated devices);
    // false while it loads. Main thread.
    static bool isEngineStarted();
    // Whether the lists come from the simulated set alone.
    static bool usesSimulatedDevicesOnly();

private:
    // The sound server's news reach every catalogue once the lists are read (main thread).
    static void soundServerDidTell(const KXSoundServer::Picture& picture);
    // The server answered, refused or is not there: the lists may be read.
    static void soundServerSettled();
    static void finishReadingLists();
    // The kernel's video nodes, listed and followed until the back end follows them.
    static void followVideoNodes();
    void engineDidStart(bool tell);

    std::function<void(Kind)> m_changed;
    std::unique_ptr<KXMediaEngine::Handle> m_watch;
    std::shared_ptr<void> m_simulatedHandle;
};
