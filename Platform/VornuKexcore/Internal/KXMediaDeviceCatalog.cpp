#include "KXMediaDeviceCatalog.h"

#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QObject>

namespace {

bool forceSimulated() { return qEnvironmentVariableIntValue("LORIMEL_SIMULATED_MEDIA_DEVICES") == 1; }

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

QList<KXMediaDeviceCatalog::Entry> fromAudio(const QList<QAudioDevice>& devices) {
    QList<KXMediaDeviceCatalog::Entry> entries;
    for (const auto& device : devices) {
        const QString name = device.description();
        entries.append({name, QString::fromUtf8(device.id()), transportOf(name), looksBuiltIn(name), false});
    }
    return entries;
}

} // namespace

KXMediaDeviceCatalog::KXMediaDeviceCatalog(std::function<void(Kind)> changed)
    : m_changed(std::move(changed)), m_context(std::make_unique<QObject>()) {
    if (!forceSimulated() && QCoreApplication::instance()) {
        m_mediaDevices = new QMediaDevices(m_context.get());
        QObject::connect(m_mediaDevices, &QMediaDevices::audioInputsChanged, m_context.get(),
                         [this] { m_changed(Kind::Microphone); });
        QObject::connect(m_mediaDevices, &QMediaDevices::audioOutputsChanged, m_context.get(),
                         [this] { m_changed(Kind::Speaker); });
        QObject::connect(m_mediaDevices, &QMediaDevices::videoInputsChanged, m_context.get(),
                         [this] { m_changed(Kind::Camera); });
    }
    m_simulatedHandle = SimulatedMediaDevices::sharedInstance().addChangeHandler(
        [this](SimulatedMediaDevices::Kind kind) { m_changed(static_cast<Kind>(kind)); });
}

KXMediaDeviceCatalog::~KXMediaDeviceCatalog() = default;

QList<KXMediaDeviceCatalog::Entry> KXMediaDeviceCatalog::entries(Kind kind) const {
    QList<Entry> real;
    if (m_mediaDevices) {
        switch (kind) {
        case Kind::Microphone:
            real = fromAudio(QMediaDevices::audioInputs());
            break;
        case Kind::Speaker:
            real = fromAudio(QMediaDevices::audioOutputs());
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
