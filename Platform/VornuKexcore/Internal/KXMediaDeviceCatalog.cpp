#include "KXMediaDeviceCatalog.h"

#include "KXSoundServerMonitor.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QObject>

#include <algorithm>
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
    std::unique_ptr<KXSoundServerMonitor> soundServer;
    std::optional<KXSoundServerMonitor::Picture> picture;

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

QList<KXMediaDeviceCatalog::Entry> fromAudio(const QList<QAudioDevice>& devices, const QAudioDevice& fallback) {
    QList<KXMediaDeviceCatalog::Entry> entries;
    for (const auto& device : devices) {
        const QString name = device.description();
        entries.append({name, QString::fromUtf8(device.id()), transportOf(name), looksBuiltIn(name), false,
                        device.id() == fallback.id()});
    }
    return entries;
}

QList<KXMediaDeviceCatalog::Entry> fromServer(const QList<KXSoundServerMonitor::Device>& devices,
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
        mediaEngine().soundServer.reset();
    });
    engine.loader = std::thread([] {
        // The first use loads the back end and probes the devices; the lists are read
        // again on the main thread.
        QMediaDevices::audioInputs();
        QMediaDevices::audioOutputs();
        QMediaDevices::videoInputs();
        dispatchMain([] {
            auto& engine = mediaEngine();
            engine.state = MediaEngine::State::Loaded;
            engine.soundServer =
                std::make_unique<KXSoundServerMonitor>([](const KXSoundServerMonitor::Picture& picture) {
                    auto& engine = mediaEngine();
                    if (engine.picture == picture) {
                        return;
                    }
                    const auto before = std::exchange(engine.picture, picture);
                    soundServerDidChange(
                        !before || before->sources != picture.sources || before->defaultSource != picture.defaultSource,
                        !before || before->sinks != picture.sinks || before->defaultSink != picture.defaultSink);
                });
            engine.soundServer->start();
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
        if (std::find(live.cbegin(), live.cend(), catalogue) == live.cend() || !catalogue->m_mediaDevices) {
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

KXMediaDeviceCatalog::KXMediaDeviceCatalog(std::function<void(Kind)> changed)
    : m_changed(std::move(changed)), m_context(std::make_unique<QObject>()) {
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
    if (!m_mediaDevices) {
        m_mediaDevices = new QMediaDevices(m_context.get());
        QObject::connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, m_context.get(),
                         [this] { m_changed(Kind::Microphone); });
        QObject::connect(m_mediaDevices, &QMediaDevices::audioOutputsChanged, m_context.get(),
                         [this] { m_changed(Kind::Speaker); });
        QObject::connect(m_mediaDevices, &QMediaDevices::videoInputsChanged, m_context.get(),
                         [this] { m_changed(Kind::Camera); });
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
    if (m_mediaDevices) {
        switch (kind) {
        case Kind::Microphone:
            real = picture ? fromServer(picture->sources, picture->defaultSource)
                           : fromAudio(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
            break;
        case Kind::Speaker:
            real = picture ? fromServer(picture->sinks, picture->defaultSink)
                           : fromAudio(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput());
            break;
        case Kind::Camera:
            for (const auto& camera : QMediaDevices::videoInputs()) {
                real.append({camera.description(), QString::fromUtf8(camera.id()), 0,
                             camera.position() != QCameraDevice::UnspecifiedPosition, false});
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
