#pragma once

#include "KXKeyValueObservation.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class KXMediaDeviceCatalog;
class KXMicrophoneDevice;
class KXSpeakerDevice;

// The machine's microphones and speakers as the SDK offers them, their gains, and the
// devices the user asked for. Each list starts with the system's default device of its
// kind. Both lists are observable: observers hear the new and the old list on the main
// thread whenever a list changes, the system's default moving to another device too.
class KXAudioInterface {
public:
    using Microphones = QList<std::shared_ptr<KXMicrophoneDevice>>;
    using Speakers = QList<std::shared_ptr<KXSpeakerDevice>>;
    using MicrophonesObserver = std::function<void(const Microphones& newValue, const Microphones& oldValue)>;
    using SpeakersObserver = std::function<void(const Speakers& newValue, const Speakers& oldValue)>;

    KXAudioInterface();
    ~KXAudioInterface();
    KXAudioInterface(const KXAudioInterface&) = delete;
    KXAudioInterface& operator=(const KXAudioInterface&) = delete;

    Microphones availableRecordDevices() const { return m_microphones; }
    Speakers availablePlayDevices() const { return m_speakers; }
    // The system's default device of each kind (the first of the list where the system
    // names none); nothing while the list is empty.
    std::shared_ptr<KXMicrophoneDevice> defaultRecordDevice() const;
    std::shared_ptr<KXSpeakerDevice> defaultPlayDevice() const;
    [[nodiscard]] KXKeyValueObservation observeAvailableRecordDevices(MicrophonesObserver observer);
    [[nodiscard]] KXKeyValueObservation observeAvailablePlayDevices(SpeakersObserver observer);

    // Gains from 0 to 255; values outside are clamped.
    int microphoneGain() const { return m_microphoneGain; }
    void setMicrophoneGain(int gain);
    int speakerGain() const { return m_speakerGain; }
    void setSpeakerGain(int gain);

    // The device the user wants, or nothing for the system's choice.
    void setUserRequestedMicrophone(const std::shared_ptr<KXMicrophoneDevice>& device);
    std::shared_ptr<KXMicrophoneDevice> userRequestedMicrophone() const { return m_requestedMicrophone; }
    void setUserRequestedSpeaker(const std::shared_ptr<KXSpeakerDevice>& device);
    std::shared_ptr<KXSpeakerDevice> userRequestedSpeaker() const { return m_requestedSpeaker; }

private:
    void refreshMicrophones();
    void refreshSpeakers();

    std::unique_ptr<KXMediaDeviceCatalog> m_catalog;
    Microphones m_microphones;
    Speakers m_speakers;
    QString m_defaultMicrophoneId;
    QString m_defaultSpeakerId;
    std::vector<std::weak_ptr<MicrophonesObserver>> m_microphoneObservers;
    std::vector<std::weak_ptr<SpeakersObserver>> m_speakerObservers;
    std::shared_ptr<KXMicrophoneDevice> m_requestedMicrophone;
    std::shared_ptr<KXSpeakerDevice> m_requestedSpeaker;
    int m_microphoneGain = 191;
    int m_speakerGain = 191;
};
