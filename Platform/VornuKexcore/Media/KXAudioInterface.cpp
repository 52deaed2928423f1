#include "KXAudioInterface.h"

#include "KXDeviceList.h"
#include "KXMicrophoneDevice.h"
#include "KXSpeakerDevice.h"

#include <algorithm>

using Kind = KXMediaDeviceCatalog::Kind;

KXAudioInterface::KXAudioInterface() {
    m_catalog = std::make_unique<KXMediaDeviceCatalog>([this](Kind kind) {
        if (kind == Kind::Microphone) {
            refreshMicrophones();
        } else if (kind == Kind::Speaker) {
            refreshSpeakers();
        }
    });
    refreshMicrophones();
    refreshSpeakers();
}

KXAudioInterface::~KXAudioInterface() = default;

namespace {

QString defaultIdOf(const QList<KXMediaDeviceCatalog::Entry>& entries) {
    for (const auto& entry : entries) {
        if (entry.isDefault) {
            return entry.id;
        }
    }
    return entries.isEmpty() ? QString() : entries.first().id;
}

template <class Device>
std::shared_ptr<Device> withId(const QList<std::shared_ptr<Device>>& devices, const QString& id) {
    for (const auto& device : devices) {
        if (device->guid() == id) {
            return device;
        }
    }
    return devices.isEmpty() ? nullptr : devices.first();
}

// The system's default device heads the list, the others keep the server's order, so
// that the first listed device is the one the system would use.
QList<KXMediaDeviceCatalog::Entry> defaultFirst(QList<KXMediaDeviceCatalog::Entry> entries, const QString& defaultId) {
    std::stable_partition(entries.begin(), entries.end(),
                          [&](const KXMediaDeviceCatalog::Entry& entry) { return entry.id == defaultId; });
    return entries;
}

} // namespace

std::shared_ptr<KXMicrophoneDevice> KXAudioInterface::defaultRecordDevice() const {
    return withId(m_microphones, m_defaultMicrophoneId);
}

std::shared_ptr<KXSpeakerDevice> KXAudioInterface::defaultPlayDevice() const {
    return withId(m_speakers, m_defaultSpeakerId);
}

void KXAudioInterface::refreshMicrophones() {
    const Microphones old = m_microphones;
    const auto listed = m_catalog->entries(Kind::Microphone);
    const QString defaultId = defaultIdOf(listed);
    const auto entries = defaultFirst(listed, defaultId);
    bool changed = KXDeviceList::rebuild(m_microphones, entries, [](const KXMediaDeviceCatalog::Entry& e) {
        return std::make_shared<KXMicrophoneDevice>(e.name, e.id, e.type, e.builtIn);
    });
    if (defaultId != m_defaultMicrophoneId) {
        m_defaultMicrophoneId = defaultId;
        changed = true;
    }
    if (changed) {
        KXDeviceList::tell(m_microphoneObservers, m_microphones, old);
    }
}

void KXAudioInterface::refreshSpeakers() {
    const Speakers old = m_speakers;
    const auto listed = m_catalog->entries(Kind::Speaker);
    const QString defaultId = defaultIdOf(listed);
    const auto entries = defaultFirst(listed, defaultId);
    bool changed = KXDeviceList::rebuild(m_speakers, entries, [](const KXMediaDeviceCatalog::Entry& e) {
        return std::make_shared<KXSpeakerDevice>(e.name, e.id, e.type, e.builtIn);
    });
    if (defaultId != m_defaultSpeakerId) {
        m_defaultSpeakerId = defaultId;
        changed = true;
    }
    if (changed) {
        KXDeviceList::tell(m_speakerObservers, m_speakers, old);
    }
}

KXKeyValueObservation KXAudioInterface::observeAvailableRecordDevices(MicrophonesObserver observer) {
    auto shared = std::make_shared<MicrophonesObserver>(std::move(observer));
    m_microphoneObservers.push_back(shared);
    return shared;
}

KXKeyValueObservation KXAudioInterface::observeAvailablePlayDevices(SpeakersObserver observer) {
    auto shared = std::make_shared<SpeakersObserver>(std::move(observer));
    m_speakerObservers.push_back(shared);
    return shared;
}

void KXAudioInterface::setMicrophoneGain(int gain) { m_microphoneGain = std::clamp(gain, 0, 255); }

void KXAudioInterface::setSpeakerGain(int gain) { m_speakerGain = std::clamp(gain, 0, 255); }

void KXAudioInterface::setUserRequestedMicrophone(const std::shared_ptr<KXMicrophoneDevice>& device) {
    m_requestedMicrophone = device;
}

void KXAudioInterface::setUserRequestedSpeaker(const std::shared_ptr<KXSpeakerDevice>& device) {
    m_requestedSpeaker = device;
}
