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

void KXAudioInterface::refreshMicrophones() {
    const Microphones old = m_microphones;
    const bool changed = KXDeviceList::rebuild(
        m_microphones, m_catalog->entries(Kind::Microphone), [](const KXMediaDeviceCatalog::Entry& e) {
            return std::make_shared<KXMicrophoneDevice>(e.name, e.id, e.type, e.builtIn);
        });
    if (changed) {
        KXDeviceList::tell(m_microphoneObservers, m_microphones, old);
    }
}

void KXAudioInterface::refreshSpeakers() {
    const Speakers old = m_speakers;
    const bool changed =
        KXDeviceList::rebuild(m_speakers, m_catalog->entries(Kind::Speaker), [](const KXMediaDeviceCatalog::Entry& e) {
            return std::make_shared<KXSpeakerDevice>(e.name, e.id, e.type, e.builtIn);
        });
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
