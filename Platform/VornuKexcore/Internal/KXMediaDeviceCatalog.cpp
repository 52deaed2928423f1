#include "KXMediaDeviceCatalog.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Internal/KXVideoDeviceNodes.h"
#include "Platform/VornuKexcore/Media/KXMediaEngine.h"
#include "Platform/VornuKexcore/Media/KXSoundServer.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

bool forceSimulated() { return qEnvironmentVariableIntValue("LORIMEL_SIMULATED_MEDIA_DEVICES") == 1; }

// The back end's one load in the process, and the device lists read without it. The
// loading thread is a plain one, not a Qt worker: the back end's device monitor then
// watches the default GLib context, which the main thread's event loop runs, and
// hot-plug events keep reaching it.
struct MediaEngine {
    enum class State { NotStarted, Loading, Loaded };
    State state = State::NotStarted;               // main thread
    std::vector<std::function<void()>> waiters;    // main thread
    std::vector<KXMediaDeviceCatalog*> catalogues; // main thread
    std::thread loader;
    bool endsWithTheApplication = false;

    // The lists: read once the sound server has answered (or is known to be absent)
    // and the cameras have been listed, without the back end where the server's lists
    // and the kernel's video nodes are what it would list (main thread).
    enum class Lists { NotRead, Reading, Read };
    Lists lists = Lists::NotRead;
    std::vector<std::function<void()>> listWaiters;
    // Whether the sound server's module has loaded and the server answered or refused,
    // and whether the module could not be loaded.
    bool soundServerSettled = false;
    bool soundServerMissing = false;
    // One watch on the sound server for the process, from the first read of the lists
    // on, and the server's devices as it last told them (main thread).
    std::unique_ptr<KXSoundServer::Watch> soundServer;
    std::optional<KXSoundServer::Picture> picture;
    // Shared with the pictures queued on the main thread, which are dropped once it is false.
    std::shared_ptr<std::atomic<bool>> soundServerAlive = std::make_shared<std::atomic<bool>>(false);
    // The cameras among the kernel's video nodes, followed while the back end is not loaded.
    QList<KXVideoDeviceNodes::Camera> cameras;
    std::unique_ptr<QFileSystemWatcher> nodes;

    ~MediaEngine() {
        if (loader.joinable()) {
            loader.join();
        }
    }
};

MediaEngine& mediaEngine() {
    static MediaEngine engine;
    return engine;
}

// A load or a watch still running when the application ends is ended before Qt's own
// objects go.
void endWithTheApplication() {
    auto& engine = mediaEngine();
    if (std::exchange(engine.endsWithTheApplication, true)) {
        return;
    }
    qAddPostRoutine([] {
        auto& engine = mediaEngine();
        if (engine.loader.joinable()) {
            engine.loader.join();
        }
        *engine.soundServerAlive = false;
        engine.soundServer.reset();
        engine.nodes.reset();
    });
}

// Every live catalogue, each asked whether it is still there before it is told.
template <typename Tell>
void tellCatalogues(Tell tell) {
    const auto& live = mediaEngine().catalogues;
    for (auto* catalogue : std::vector<KXMediaDeviceCatalog*>(live)) {
        if (std::find(live.cbegin(), live.cend(), catalogue) != live.cend()) {
            tell(catalogue);
        }
    }
}

bool looksBuiltIn(const QString& name) {
    return name.contains(QLatin1String("built-in"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("internal"), Qt::CaseInsensitive);
}

int transportOf(const QString& name) {
    if (looksBuiltIn(name)) {
        return 4;
    }
    if (name.contains(QLatin1String("bluetooth"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("bluez"), Qt::CaseInsensitive)) {
        return 5;
    }
    return name.contains(QLatin1String("usb"), Qt::CaseInsensitive) ? 3 : 0;
}

QList<KXMediaDeviceCatalog::Entry> fromAudio(const QList<KXMediaEngine::Device>& devices) {
    QList<KXMediaDeviceCatalog::Entry> entries;
    for (const auto& device : devices) {
        entries.append(
            {device.name, device.id, transportOf(device.name), looksBuiltIn(device.name), false, device.isDefault});
    }
    return entries;
}

QList<KXMediaDeviceCatalog::Entry> fromServer(const QList<KXSoundServer::Device>& devices, const QString& fallback) {
    QList<KXMediaDeviceCatalog::Entry> entries;
    for (const auto& device : devices) {
        // What a sink plays is no microphone (nor can Qt Multimedia open it as one).
        if (device.monitor) {
            continue;
        }
        const QString name = device.description.isEmpty() ? device.name : device.description;
        entries.append({name, device.name, transportOf(name + QLatin1Char(' ') + device.name), looksBuiltIn(name),
                        false, device.name == fallback});
    }
    return entries;
}

// What the sound server is told of the streams Qt Multimedia opens: Qt gives a stream
// no properties of its own, so the client's properties (read from the environment when
// Qt connects) carry the role for every stream of the process, rings and calls alike,
// and the program's name, which stands over the one Qt gives its connection. Values the
// user set in the environment are kept.
void describeStreamsToSoundServer() {
    if (!qEnvironmentVariableIsSet("PULSE_PROP_application.name") &&
        !qEnvironmentVariableIsSet("PULSE_PROP_OVERRIDE_application.name")) {
        qputenv("PULSE_PROP_OVERRIDE_application.name", "Lorimel");
    }
    const std::pair<const char*, const char*> properties[] = {
        {"PULSE_PROP_media.role", "phone"},
        {"PULSE_PROP_application.icon_name", "com.vornu.lorimel"},
        {"PULSE_PROP_application.id", "com.vornu.lorimel"},
    };
    for (const auto& [name, value] : properties) {
        if (!qEnvironmentVariableIsSet(name)) {
            qputenv(name, value);
        }
    }
}

} // namespace

bool KXMediaDeviceCatalog::usesSimulatedDevicesOnly() { return forceSimulated() || !QCoreApplication::instance(); }

bool KXMediaDeviceCatalog::isEngineStarted() {
    return usesSimulatedDevicesOnly() || mediaEngine().state == MediaEngine::State::Loaded;
}

bool KXMediaDeviceCatalog::areListsRead() {
    return usesSimulatedDevicesOnly() || mediaEngine().lists == MediaEngine::Lists::Read;
}

void KXMediaDeviceCatalog::readLists(std::function<void()> ready) {
    auto& engine = mediaEngine();
    if (areListsRead()) {
        if (ready) {
            ready();
        }
        return;
    }
    if (ready) {
        engine.listWaiters.push_back(std::move(ready));
    }
    if (engine.lists == MediaEngine::Lists::Reading) {
        return;
    }
    engine.lists = MediaEngine::Lists::Reading;
    // Set before the server's client runs a thread that may read the environment.
    describeStreamsToSoundServer();
    endWithTheApplication();
    KXSoundServer::load([] {
        QString failure;
        const KXSoundServer::Entry* module = KXSoundServer::entry(&failure);
        if (!module) {
            VQX3Log::error("Could not load the sound server's module, the media engine lists the devices: %@", failure);
            mediaEngine().soundServerMissing = true;
            soundServerSettled();
            return;
        }
        std::weak_ptr<std::atomic<bool>> alive = mediaEngine().soundServerAlive;
        // Both on the server's thread; what they tell is taken on the main thread while
        // the watch lives.
        auto onMain = [alive](std::function<void()> work) {
            dispatchMain([alive, work = std::move(work)] {
                if (const auto running = alive.lock(); running && *running) {
                    work();
                }
            });
        };
        auto& engine = mediaEngine();
        engine.soundServer = module->watchDevices(
            [onMain](const KXSoundServer::Picture& picture) { onMain([picture] { soundServerDidTell(picture); }); },
            [onMain] { onMain(&soundServerSettled); });
        // The first picture may come as soon as the connection's thread runs.
        *engine.soundServerAlive = true;
        if (!engine.soundServer->start()) {
            *engine.soundServerAlive = false;
            if (engine.soundServer->refusal()) {
                VQX3Log::info("No sound server to list the devices of: %s", engine.soundServer->refusal());
            }
            soundServerSettled();
        }
    });
}

void KXMediaDeviceCatalog::soundServerDidTell(const KXSoundServer::Picture& picture) {
    auto& engine = mediaEngine();
    if (engine.picture == picture) {
        soundServerSettled();
        return;
    }
    const auto before = std::exchange(engine.picture, picture);
    if (engine.lists != MediaEngine::Lists::Read) {
        // The first answer: every list is told once they are read.
        soundServerSettled();
        return;
    }
    const bool microphones =
        !before || before->sources != picture.sources || before->defaultSource != picture.defaultSource;
    const bool speakers = !before || before->sinks != picture.sinks || before->defaultSink != picture.defaultSink;
    tellCatalogues([&](KXMediaDeviceCatalog* catalogue) {
        if (microphones) {
            catalogue->m_changed(Kind::Microphone);
        }
        if (speakers) {
            catalogue->m_changed(Kind::Speaker);
        }
    });
}

void KXMediaDeviceCatalog::soundServerSettled() {
    auto& engine = mediaEngine();
    if (std::exchange(engine.soundServerSettled, true) || engine.lists != MediaEngine::Lists::Reading) {
        return;
    }
    finishReadingLists();
}

void KXMediaDeviceCatalog::finishReadingLists() {
    auto& engine = mediaEngine();
    if (engine.lists != MediaEngine::Lists::Reading || !engine.soundServerSettled) {
        return;
    }
    // Without a sound server the back end lists the sound cards itself, and without the
    // server's module it asks the server itself: the lists wait for it then.
    if (!engine.picture && engine.state != MediaEngine::State::Loaded &&
        (engine.soundServerMissing || KXVideoDeviceNodes::hasSoundCards())) {
        startEngine();
        return;
    }
    engine.lists = MediaEngine::Lists::Read;
    if (engine.state != MediaEngine::State::Loaded) {
        followVideoNodes();
    }
    tellCatalogues([](KXMediaDeviceCatalog* catalogue) {
        for (const Kind kind : {Kind::Microphone, Kind::Speaker, Kind::Camera}) {
            catalogue->m_changed(kind);
        }
    });
    for (auto& waiter : std::exchange(engine.listWaiters, {})) {
        waiter();
    }
}

void KXMediaDeviceCatalog::followVideoNodes() {
    auto& engine = mediaEngine();
    const QString folder = QStringLiteral("/dev");
    engine.cameras = KXVideoDeviceNodes::cameras(folder);
    engine.nodes = std::make_unique<QFileSystemWatcher>(QStringList{folder});
    QObject::connect(engine.nodes.get(), &QFileSystemWatcher::directoryChanged, engine.nodes.get(), [folder] {
        auto& engine = mediaEngine();
        if (engine.state == MediaEngine::State::Loaded) {
            return;
        }
        // Sound cards that come without a sound server are the back end's to list.
        if (!engine.picture && KXVideoDeviceNodes::hasSoundCards()) {
            startEngine();
        }
        auto cameras = KXVideoDeviceNodes::cameras(folder);
        if (cameras == engine.cameras) {
            return;
        }
        engine.cameras = std::move(cameras);
        tellCatalogues([](KXMediaDeviceCatalog* catalogue) { catalogue->m_changed(Kind::Camera); });
    });
}

void KXMediaDeviceCatalog::startEngine(std::function<void()> ready) {
    auto& engine = mediaEngine();
    if (engine.state == MediaEngine::State::Loaded || !QCoreApplication::instance()) {
        if (ready) {
            readLists(std::move(ready));
        }
        return;
    }
    if (ready) {
        engine.waiters.push_back(std::move(ready));
    }
    if (engine.state == MediaEngine::State::Loading) {
        return;
    }
    engine.state = MediaEngine::State::Loading;
    describeStreamsToSoundServer();
    endWithTheApplication();
    engine.loader = std::thread([] {
        // The module, then the back end's first use, which probes the devices; the lists
        // are read again on the main thread.
        QString failure;
        const KXMediaEngine::Entry* module = KXMediaEngine::load(&failure);
        if (module) {
            module->probe();
        }
        dispatchMain([failure] {
            auto& engine = mediaEngine();
            engine.state = MediaEngine::State::Loaded;
            if (!KXMediaEngine::entry()) {
                VQX3Log::error("Could not load the media engine's module, only simulated devices are used: %@",
                               failure);
            }
            // The back end follows the cameras from now on.
            engine.nodes.reset();
            const bool listed = engine.lists == MediaEngine::Lists::Read;
            tellCatalogues([listed](KXMediaDeviceCatalog* catalogue) { catalogue->engineDidStart(listed); });
            // Lists that waited for the back end are read now; the engine's waiters run
            // once the lists hold the machine's devices.
            finishReadingLists();
            readLists([] {
                for (auto& waiter : std::exchange(mediaEngine().waiters, {})) {
                    waiter();
                }
            });
        });
    });
}

KXMediaDeviceCatalog::KXMediaDeviceCatalog(std::function<void(Kind)> changed) : m_changed(std::move(changed)) {
    if (!usesSimulatedDevicesOnly()) {
        auto& engine = mediaEngine();
        engine.catalogues.push_back(this);
        if (engine.state == MediaEngine::State::Loaded) {
            // Made after the load: the owner reads its lists itself.
            engineDidStart(false);
        }
    }
    m_simulatedHandle =
        SimulatedMediaDevices::sharedInstance().addChangeHandler([this](SimulatedMediaDevices::Kind kind) {
            if (areListsRead()) {
                m_changed(static_cast<Kind>(kind));
            }
        });
}

KXMediaDeviceCatalog::~KXMediaDeviceCatalog() {
    auto& catalogues = mediaEngine().catalogues;
    catalogues.erase(std::remove(catalogues.begin(), catalogues.end(), this), catalogues.end());
}

void KXMediaDeviceCatalog::engineDidStart(bool tell) {
    const KXMediaEngine::Entry* module = KXMediaEngine::entry();
    if (!m_watch && module) {
        m_watch = module->watchDevices([this](KXMediaEngine::Kind kind) { m_changed(static_cast<Kind>(kind)); });
    }
    if (tell) {
        for (const Kind kind : {Kind::Microphone, Kind::Speaker, Kind::Camera}) {
            m_changed(kind);
        }
    }
}

QList<KXMediaDeviceCatalog::Entry> KXMediaDeviceCatalog::entries(Kind kind) const {
    if (!areListsRead()) {
        return {};
    }
    QList<Entry> real;
    const auto& engine = mediaEngine();
    const auto& picture = engine.picture;
    // The back end's lists once it runs (the sound server's, where one answers, are the
    // same it would give); before, the server's and the kernel's.
    const KXMediaEngine::Entry* module = m_watch ? KXMediaEngine::entry() : nullptr;
    switch (kind) {
    case Kind::Microphone:
        real = picture  ? fromServer(picture->sources, picture->defaultSource)
               : module ? fromAudio(module->devices(KXMediaEngine::Kind::Microphone))
                        : real;
        break;
    case Kind::Speaker:
        real = picture  ? fromServer(picture->sinks, picture->defaultSink)
               : module ? fromAudio(module->devices(KXMediaEngine::Kind::Speaker))
                        : real;
        break;
    case Kind::Camera:
        if (module) {
            for (const auto& camera : module->devices(KXMediaEngine::Kind::Camera)) {
                real.append({camera.name, camera.id, 0, camera.positioned, false});
            }
        } else if (engine.state != MediaEngine::State::Loaded) {
            for (const auto& camera : engine.cameras) {
                real.append({camera.name, camera.path, 0, false, false});
            }
        }
        break;
    }
    if (!real.isEmpty()) {
        return real;
    }
    QList<Entry> simulated;
    for (const auto& device :
         SimulatedMediaDevices::sharedInstance().devices(static_cast<SimulatedMediaDevices::Kind>(kind))) {
        simulated.append({device.name, device.uniqueId, device.type, device.builtIn, true});
    }
    return simulated;
}
