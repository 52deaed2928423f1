#include "KXMediaDeviceCatalog.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Media/KXMediaEngine.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

bool forceSimulated() { return qEnvironmentVariableIntValue("LORIMEL_SIMULATED_MEDIA_DEVICES") == 1; }

// The back end's one load in the process. The loading thread is a plain one, not a Qt
// worker: the back end's device monitor then watches the default GLib context, which
// the main thread's event loop runs, and hot-plug events keep reaching it.
struct MediaEngine {
    enum class State { NotStarted, Loading, Loaded };
    State state = State::NotStarted;               // main thread
    std::vector<std::function<void()>> waiters;    // main thread
    std::vector<KXMediaDeviceCatalog*> catalogues; // main thread
    std::thread loader;
    // One watch on the sound server for the process, from the load on, and the
    // server's devices as it last told them (main thread).
    std::unique_ptr<KXMediaEngine::SoundServerWatch> soundServer;
    std::optional<KXMediaEngine::SoundServerPicture> picture;
    // Shared with the pictures queued on the main thread, which are dropped once it is false.
    std::shared_ptr<std::atomic<bool>> soundServerAlive = std::make_shared<std::atomic<bool>>(false);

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

QList<KXMediaDeviceCatalog::Entry> fromServer(const QList<KXMediaEngine::SoundServerDevice>& devices,
                                              const QString& fallback) {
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

void KXMediaDeviceCatalog::startEngine(std::function<void()> ready) {
    auto& engine = mediaEngine();
    if (engine.state == MediaEngine::State::Loaded || !QCoreApplication::instance()) {
        if (ready) {
            ready();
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
    // A load still running when the application ends is waited for before Qt's own
    // objects go.
    qAddPostRoutine([] {
        if (mediaEngine().loader.joinable()) {
            mediaEngine().loader.join();
        }
        *mediaEngine().soundServerAlive = false;
        mediaEngine().soundServer.reset();
    });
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
            const KXMediaEngine::Entry* module = KXMediaEngine::entry();
            if (!module) {
                VQX3Log::error("Could not load the media engine's module, only simulated devices are used: %@",
                               failure);
            } else {
                std::weak_ptr<std::atomic<bool>> alive = engine.soundServerAlive;
                engine.soundServer =
                    module->watchSoundServer([alive](const KXMediaEngine::SoundServerPicture& picture) {
                        dispatchMain([alive, picture] {
                            const auto running = alive.lock();
                            if (!running || !*running) {
                                return;
                            }
                            auto& engine = mediaEngine();
                            if (engine.picture == picture) {
                                return;
                            }
                            const auto before = std::exchange(engine.picture, picture);
                            soundServerDidChange(!before || before->sources != picture.sources ||
                                                     before->defaultSource != picture.defaultSource,
                                                 !before || before->sinks != picture.sinks ||
                                                     before->defaultSink != picture.defaultSink);
                        });
                    });
                // The first picture may come as soon as the connection's thread runs.
                *engine.soundServerAlive = true;
                *engine.soundServerAlive = engine.soundServer->start();
            }
            for (auto* catalogue : std::vector<KXMediaDeviceCatalog*>(engine.catalogues)) {
                if (std::find(engine.catalogues.cbegin(), engine.catalogues.cend(), catalogue) !=
                    engine.catalogues.cend()) {
                    catalogue->engineDidStart(true);
                }
            }
            for (auto& waiter : std::exchange(engine.waiters, {})) {
                waiter();
            }
        });
    });
}

void KXMediaDeviceCatalog::soundServerDidChange(bool microphones, bool speakers) {
    auto& engine = mediaEngine();
    for (auto* catalogue : std::vector<KXMediaDeviceCatalog*>(engine.catalogues)) {
        const auto& live = engine.catalogues;
        if (std::find(live.cbegin(), live.cend(), catalogue) == live.cend() || !catalogue->m_watch) {
            continue;
        }
        if (microphones) {
            catalogue->m_changed(Kind::Microphone);
        }
        if (speakers) {
            catalogue->m_changed(Kind::Speaker);
        }
    }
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
            if (isEngineStarted()) {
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
    if (!isEngineStarted()) {
        return {};
    }
    QList<Entry> real;
    const auto& picture = mediaEngine().picture;
    const KXMediaEngine::Entry* module = KXMediaEngine::entry();
    if (m_watch && module) {
        switch (kind) {
        case Kind::Microphone:
            real = picture ? fromServer(picture->sources, picture->defaultSource)
                           : fromAudio(module->devices(KXMediaEngine::Kind::Microphone));
            break;
        case Kind::Speaker:
            real = picture ? fromServer(picture->sinks, picture->defaultSink)
                           : fromAudio(module->devices(KXMediaEngine::Kind::Speaker));
            break;
        case Kind::Camera:
            for (const auto& camera : module->devices(KXMediaEngine::Kind::Camera)) {
                real.append({camera.name, camera.id, 0, camera.positioned, false});
            }
            break;
        }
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
