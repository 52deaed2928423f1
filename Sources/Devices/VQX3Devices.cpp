/*
 * Keeps the microphone, speaker, ringing device and camera selected as devices come and go, and
 * hands the choice to the media engine. setupMediaInterfaces attaches to the engine and observes
 * its lists; each observed change goes through handleAudioChange or updateVideoDevices to
 * applyActiveCallRule, which decides whether reselect may run now or has to wait for the end of a
 * call. A choice by the user enters through the change methods, which also move it to the front of
 * that kind's saved preferred list. Per-kind state sits in arrays indexed by device kind. Many
 * lookups search lists cached by the last names query, so the order of calls matters.
 */
#include "VQX3Devices.h"
#include "KXVideoCaptureDevice+VQX3Compare.h"

#include "VQX3AudioHelper.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Media/KXAudioInterface.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCapturerOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Platform/VornuKexcore/User/KXClient.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QScopedValueRollback>

namespace {

bool devicesActiveCallExists() { return VQX3Devices::calls().activeCallExists(); }

// Builds a new list of base-class pointers that share the same device objects. Callers can go on
// walking the result while the member list it came from is refilled.
template <class Device>
QList<std::shared_ptr<KXAudioDevice>> devicesAsAudio(const QList<std::shared_ptr<Device>>& list) {
    QList<std::shared_ptr<KXAudioDevice>> result;
    for (const auto& device : list) {
        result.append(device);
    }
    return result;
}

template <class Device>
QStringList devicesNames(const QList<std::shared_ptr<Device>>& devices) {
    QStringList names;
    for (const auto& device : devices) {
        names << device->name();
    }
    return names;
}

QStringList devicesAudioIds(const QList<std::shared_ptr<KXAudioDevice>>& devices) {
    QStringList ids;
    for (const auto& device : devices) {
        ids << device->guid();
    }
    return ids;
}

QStringList devicesCameraIds(const QList<std::shared_ptr<KXVideoCaptureDevice>>& cameras) {
    QStringList ids;
    for (const auto& camera : cameras) {
        ids << camera->uniqueID();
    }
    return ids;
}

// Names need not be unique; of several devices with one name the first listed is returned, and
// null when there is none.
template <class Device>
std::shared_ptr<Device> devicesFirstNamed(const QList<std::shared_ptr<Device>>& devices, const QString& name) {
    for (const auto& device : devices) {
        if (device->name() == name) {
            return device;
        }
    }
    return nullptr;
}

// Reads one kind's saved list, best choice first. Because entries are taken in order until
// MaxPreferredDevices is reached, an overlong list loses its least preferred names. Any kind other
// than the three audio ones is read as the camera.
QStringList devicesLoadPreferred(int kind) {
    QVariantList stored;
    switch (kind) {
    case VQX3Devices::Microphone:
        stored = VQX3DeviceDefaults::preferredAudioInputDevices();
        break;
    case VQX3Devices::Speaker:
        stored = VQX3DeviceDefaults::preferredAudioOutputDevices();
        break;
    case VQX3Devices::RingingDevice:
        stored = VQX3DeviceDefaults::preferredAudioRingingDevices();
        break;
    default:
        stored = VQX3DeviceDefaults::preferredCameraDevices();
        break;
    }
    QStringList list;
    for (const auto& value : stored) {
        const QString entry = value.toString();
        // Other shapes, empty and repeated entries from the file are dropped.
        if (value.typeId() == QMetaType::QString && !entry.isEmpty() && !list.contains(entry) &&
            list.size() < VQX3Devices::MaxPreferredDevices) {
            list << entry;
        }
    }
    return list;
}

void devicesSavePreferred(int kind, const QStringList& list) {
    QVariantList values;
    for (const auto& entry : list) {
        values << entry;
    }
    switch (kind) {
    case VQX3Devices::Microphone:
        VQX3DeviceDefaults::savePreferredAudioInputDevices(values);
        break;
    case VQX3Devices::Speaker:
        VQX3DeviceDefaults::savePreferredAudioOutputDevices(values);
        break;
    case VQX3Devices::RingingDevice:
        VQX3DeviceDefaults::savePreferredAudioRingingDevices(values);
        break;
    default:
        VQX3DeviceDefaults::savePreferredCameraDevices(values);
        break;
    }
}

// This array and the two after it are indexed by device kind, so their entries have to stay in the
// order microphone, speaker, ringing device, camera.
const QString devicesListChanged[4] = {VQX3MicrophoneDeviceListChanged, VQX3SpeakerDeviceListChanged,
                                       VQX3RingingDeviceListChanged, VQX3CameraDeviceListChanged};
const QString devicesConnected[4] = {VQX3ConnectedMicrophone, VQX3ConnectedSpeaker, VQX3ConnectedRingingDevice,
                                     VQX3NotificationConnectedCamera};
const QString devicesDisconnected[4] = {VQX3DisconnectedMicrophone, VQX3DisconnectedSpeaker,
                                        VQX3DisconnectedRingingDevice, VQX3NotificationDisconnectedCamera};

void devicesPost(const QString& name, const QVariant& object = QVariant(), const QVariantMap& userInfo = {}) {
    NotificationCenter::defaultCenter().post(name, object, userInfo);
}

// Where a name stands in a preferred list; absent counts as the largest position.
qsizetype devicesPreferredPosition(const QStringList& list, const QString& entry) {
    const qsizetype position = list.indexOf(entry);
    return position >= 0 ? position : std::numeric_limits<qsizetype>::max();
}

// Earlier versions kept the system's default as an entry of its own and audio devices
// by identifier: the default entry is dropped and an identifier of a present device
// becomes that device's name.
QStringList devicesMigratedPreferred(const QStringList& list, const QList<std::shared_ptr<KXAudioDevice>>& present) {
    QStringList migrated;
    for (const auto& entry : list) {
        if (entry == QLatin1String("@DEFAULT_DEVICE@")) {
            continue;
        }
        // With a present device "Headset" whose identifier is id-1, the list {id-1, Headset}
        // shrinks to {Headset}. An identifier whose device is absent stays as it is and can be
        // translated on a later load, when the device is there.
        QString name = entry;
        for (const auto& device : present) {
            if (device->guid() == entry && device->name() != entry) {
                name = device->name();
                break;
            }
        }
        if (!migrated.contains(name)) {
            migrated << name;
        }
    }
    return migrated;
}

} // namespace

void VQX3Devices::installCalls(std::shared_ptr<Calls> calls) { InstalledAnswers::install(std::move(calls)); }

VQX3Devices::Calls& VQX3Devices::calls() { return InstalledAnswers::current<Calls, Calls>(); }

// The two functions given to m_volumes read the members each time they are called, so they follow
// a new attach or a new speaker without being set again. They capture this, which ties them to the
// object's address. Constructing the model does not attach it; that takes setupMediaInterfaces.
VQX3Devices::VQX3Devices(ClientSource client)
    : m_client(std::move(client)),
      m_volumes([this] { return m_audioInterface; },
                [this] { return m_selectedSpeaker ? m_selectedSpeaker->name() : QString(); }) {
    setupSleepNotifications();
}

void VQX3Devices::setupSleepNotifications() {
    // The machine's sleep detaches from the SDK and its wake attaches again, which
    // re-reads every list and hands the devices to the SDK anew. A model that was not
    // attached when the machine slept, or that the SDK client's shutdown detached while
    // it slept (a sign-out), stays detached through the wake: no SDK client is there
    // to attach to, and the next one attaches the model when it is made.
    if (auto source = ScreenStateSource::current()) {
        m_sleepObservation = source->subscribe([this](ScreenStateEvent event) {
            if (event == ScreenStateEvent::ScreensSlept) {
                // Read before the detach and stored after it, because clearMediaInterfaces resets
                // both the interfaces and m_attachedBeforeSleep.
                const bool attached = hasMediaInterfaces();
                clearMediaInterfaces();
                m_attachedBeforeSleep = attached;
            } else if (event == ScreenStateEvent::ScreensWoke && m_attachedBeforeSleep) {
                setupMediaInterfaces();
            }
        });
    }
}

VQX3Devices::~VQX3Devices() { clearMediaInterfaces(); }

void VQX3Devices::setupMediaInterfaces() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("setupMediaInterfaces"));
    // A second attach first ends the observations of the first one.
    clearMediaInterfaces();
    // The application's source makes the client here when it does not exist yet.
    auto client = m_client ? m_client() : nullptr;
    auto sdk = client ? client->sdkClient() : nullptr;
    // Without an SDK client the shared media services are used, so devices can be listed before
    // there is one.
    auto services = sdk ? sdk->mediaServices() : KXMediaServicesInstance::sharedInstance();
    m_audioInterface = services ? services->audioInterface() : nullptr;
    m_videoInterface = services ? services->videoInterface() : nullptr;
    m_capturer = std::make_shared<KXVideoCapturerOSX>();
    if (m_audioInterface) {
        m_microphonesObservation =
            m_audioInterface->observeAvailableRecordDevices([this](const auto&, const auto&) { updateInputDevices(); });
        m_speakersObservation =
            m_audioInterface->observeAvailablePlayDevices([this](const auto&, const auto&) { updateOutputDevices(); });
    }
    m_camerasObservation =
        m_capturer->observeAvailableDevices([this](const auto&, const auto&) { updateVideoDevices(); });
    // While this is set, updateInputDevices, updateOutputDevices and updateVideoDevices ignore
    // what the observations report; mediaDevicesDidStart clears it and loads the lists as a whole.
    m_awaitingMediaDevices = !KXMediaServicesInstance::areDeviceListsRead();
    m_mediaDevicesAsked = false;
    getDevicesData();
    if (!m_mediaDevicesWaiters.empty()) {
        // Asked for while detached: asked again, or answered now.
        readMediaDevices();
        if (!m_awaitingMediaDevices) {
            // The waiters are moved out of the member before they run, so one that calls
            // readMediaDevices again cannot change the list being walked.
            for (auto& waiter : std::exchange(m_mediaDevicesWaiters, {})) {
                waiter();
            }
        }
    }
    m_callEndObservation = NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidEndNotification, [this](const Notification&) { refreshPreferredDevices(); }, this);
}

void VQX3Devices::clearMediaInterfaces() {
    // A detach while the machine sleeps is not undone by its wake.
    m_attachedBeforeSleep = false;
    // Makes a repeated detach harmless, as happens when the destructor runs after an earlier clear
    // or when setupMediaInterfaces clears before the first attach.
    if (!m_audioInterface && !m_capturer) {
        return;
    }
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("clearMediaInterfaces"));
    m_microphonesObservation.reset();
    m_speakersObservation.reset();
    m_camerasObservation.reset();
    m_callEndObservation = ObserverToken();
    // The camera is not left running behind a detached model, and the state machine
    // starts afresh with the next capturer.
    if (m_capturer && m_capturer->openDevice()) {
        m_capturer->setVideoSink(std::weak_ptr<KXVideoSink>());
        m_capturer->setLocalVideoSink(std::weak_ptr<KXVideoSink>());
        m_capturer->closeVideoCaptureDeviceWithCompletion({});
    }
    // A new token makes the weak copies held by pending readDeviceLists callbacks expire, so an
    // answer to a request made before the detach is dropped. m_mediaDevicesWaiters is kept, and
    // the next setupMediaInterfaces asks again on the waiters' behalf.
    m_alive = std::make_shared<int>(0);
    m_capturerState = CapturerStopped;
    m_capturerRequest = CapturerRequestNone;
    m_openedDevice.reset();
    m_requestedDevice.reset();
    m_audioInterface.reset();
    m_videoInterface.reset();
    m_capturer.reset();
    m_pluggedIn.clear();
}

void VQX3Devices::readMediaDevices(std::function<void()> then) {
    // The name queries call this without a waiter. While getDevicesData runs they must not set off
    // a read of the engine's lists, so such calls end here; a call with a waiter still goes on.
    if (m_choosingAmongKnownDevices && !then) {
        return;
    }
    // Once the lists have been read the waiter runs at once, inside this call, so a caller must be
    // ready for it before this method returns.
    if (!m_awaitingMediaDevices) {
        if (then) {
            then();
        }
        return;
    }
    if (then) {
        m_mediaDevicesWaiters.push_back(std::move(then));
    }
    // One request serves all the callers that come before the answer: a second waiter is only
    // queued, and mediaDevicesDidStart runs both.
    if (m_mediaDevicesAsked) {
        return;
    }
    m_mediaDevicesAsked = true;
    KXMediaServicesInstance::readDeviceLists([this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired()) {
            mediaDevicesDidStart();
        }
    });
}

void VQX3Devices::mediaDevicesDidStart() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("mediaDevicesDidStart"));
    m_awaitingMediaDevices = false;
    getDevicesData();
    devicesPost(VQX3MicrophoneDeviceListChanged, QVariant::fromValue(m_current[Microphone]));
    devicesPost(VQX3SpeakerDeviceListChanged, QVariant::fromValue(m_current[Speaker]));
    devicesPost(VQX3RingingDeviceListChanged, QVariant::fromValue(m_current[RingingDevice]));
    devicesPost(VQX3CameraDeviceListChanged, QVariant::fromValue(m_currentCameras));
    if (devicesActiveCallExists()) {
        refreshAudioDevicesIfNeeded();
        refreshVideoDevicesIfNeeded();
    }
    // The waiters run last, when the lists and selections are in place and the changes have been
    // announced.
    for (auto& waiter : std::exchange(m_mediaDevicesWaiters, {})) {
        waiter();
    }
}

void VQX3Devices::getDevicesData() {
    // Choosing among the devices known so far asks nothing of the media engine.
    const QScopedValueRollback choosing(m_choosingAmongKnownDevices, true);
    m_currentCameras = m_capturer ? m_capturer->availableDevices() : QList<std::shared_ptr<KXVideoCaptureDevice>>();
    if (m_currentCameras.isEmpty()) {
        VQX3Log::info("[%@] No camera devices available", ClassName);
    }
    for (const auto& camera : m_currentCameras) {
        VQX3Log::info("[%@] Camera device: %@ available", ClassName, camera->localizedName());
    }
    m_current[Microphone] = m_audioInterface ? devicesAsAudio(m_audioInterface->availableRecordDevices())
                                             : QList<std::shared_ptr<KXAudioDevice>>();
    if (m_current[Microphone].isEmpty()) {
        VQX3Log::info("[%@] No input devices available", ClassName);
    }
    for (const auto& device : m_current[Microphone]) {
        VQX3Log::info("[%@] Input device: %@ available", ClassName, device->name());
    }
    m_current[Speaker] = m_audioInterface ? devicesAsAudio(m_audioInterface->availablePlayDevices())
                                          : QList<std::shared_ptr<KXAudioDevice>>();
    if (m_current[Speaker].isEmpty()) {
        VQX3Log::info("[%@] No output devices available", ClassName);
    }
    for (const auto& device : m_current[Speaker]) {
        VQX3Log::info("[%@] Output device: %@ available", ClassName, device->name());
    }
    // Ringing devices are the play devices again, but kept as a list of their own so that
    // handleAudioChange can compare each kind with its own earlier state.
    m_current[RingingDevice] = m_current[Speaker];
    // The preferred lists have to be loaded before the selections below, which read them, and
    // after m_current is filled, which the migration needs to turn identifiers into names. Cameras
    // are left out of the migration because their entries are meant to be identifiers.
    for (int kind = Microphone; kind <= Camera; ++kind) {
        m_preferred[kind] = devicesLoadPreferred(kind);
        if (kind != Camera) {
            if (const QStringList migrated = devicesMigratedPreferred(m_preferred[kind], m_current[kind]);
                migrated != m_preferred[kind]) {
                m_preferred[kind] = migrated;
                devicesSavePreferred(kind, migrated);
            }
        }
    }
    // Forced, so the selected devices are handed to the interfaces even when the choice is the
    // same as before; after a new attach those interfaces have not been told of it.
    updateSelectedCameraDevice(true);
    updateSelectedInputDevice(true);
    updateSelectedOutputDevice(true);
    updateSelectedRingingDevice(true);
}

// --- Lists and lookups ---------------------------------------------------------

QStringList VQX3Devices::deviceNamesOfKind(int kind) {
    // Besides returning names this refills m_inputDevices or m_outputDevices, the caches that the
    // lookups by name and the audio setters search. Call it before them when the devices may have
    // changed. Any kind but the microphone means the play devices.
    readMediaDevices();
    if (kind == Microphone) {
        m_inputDevices = m_audioInterface ? m_audioInterface->availableRecordDevices() : decltype(m_inputDevices)();
        return devicesNames(m_inputDevices);
    }
    m_outputDevices = m_audioInterface ? m_audioInterface->availablePlayDevices() : decltype(m_outputDevices)();
    return devicesNames(m_outputDevices);
}

QStringList VQX3Devices::inputDeviceNames() { return deviceNamesOfKind(Microphone); }

QStringList VQX3Devices::outputDeviceNames() { return deviceNamesOfKind(Speaker); }

QStringList VQX3Devices::ringingDeviceNames() {
    // Every play device of the sound server can ring; the sound player is told its
    // identifier, index-aligned with the names.
    m_playbackIds.clear();
    QStringList names;
    const QStringList speakers = outputDeviceNames();
    for (const auto& device : m_outputDevices) {
        // An entry that fails the check is left out of both lists, which keeps them aligned: with
        // three devices and no identifier on the second, index 1 means the third device in the
        // names and in m_playbackIds alike.
        if (device->guid().isEmpty() || device->name().isEmpty() || !speakers.contains(device->name())) {
            VQX3Log::warn("[%@] There is an error %d, stringUID: %@, stringProperty: %@", ClassName, 0, device->guid(),
                          device->name());
            continue;
        }
        m_playbackIds << device->guid();
        names << device->name();
    }
    return names;
}

QStringList VQX3Devices::cameraDeviceNames() {
    readMediaDevices();
    m_cameraDevices = m_capturer ? m_capturer->availableDevices() : decltype(m_cameraDevices)();
    QStringList names;
    for (const auto& camera : m_cameraDevices) {
        names << camera->localizedName();
    }
    return names;
}

// Searches the devices cached by the last inputDeviceNames call and does not ask the engine.
std::shared_ptr<KXMicrophoneDevice> VQX3Devices::microphoneDeviceWithName(const QString& name) const {
    return devicesFirstNamed(m_inputDevices, name);
}

std::shared_ptr<KXSpeakerDevice> VQX3Devices::speakerDeviceWithName(const QString& name) const {
    return devicesFirstNamed(m_outputDevices, name);
}

std::shared_ptr<KXSpeakerDevice> VQX3Devices::ringingDeviceWithName(const QString& name) const {
    return speakerDeviceWithName(name);
}

std::shared_ptr<KXAudioDevice> VQX3Devices::audioDeviceWithName(int kind, const QString& name) const {
    if (kind == Microphone) {
        return microphoneDeviceWithName(name);
    }
    return speakerDeviceWithName(name);
}

std::shared_ptr<KXVideoCaptureDevice> VQX3Devices::cameraDeviceWithName(const QString& name) const {
    // Unlike the audio lookups this asks the capturer for its present list, so no names query has
    // to come first. A detached model has no capturer and finds nothing. Of two cameras with the
    // same name the first is returned; cameraDeviceWithUID tells them apart.
    if (!m_capturer) {
        return nullptr;
    }
    for (const auto& camera : m_capturer->availableDevices()) {
        if (camera->localizedName() == name) {
            return camera;
        }
    }
    return nullptr;
}

std::shared_ptr<KXVideoCaptureDevice> VQX3Devices::cameraDeviceWithUID(const QString& uniqueId) const {
    if (!m_capturer) {
        return nullptr;
    }
    for (const auto& camera : m_capturer->availableDevices()) {
        if (camera->uniqueID() == uniqueId) {
            return camera;
        }
    }
    return nullptr;
}

qint64 VQX3Devices::indexOfAudioDevice(const QString& name, const QList<std::shared_ptr<KXAudioDevice>>& devices) {
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (devices.at(i)->name() == name) {
            return i;
        }
    }
    VQX3Log::warn("[%@] Index of given audio device object not found in array", ClassName);
    return NotFound;
}

qint64 VQX3Devices::indexOfDeviceName(const QString& name, const QStringList& names) {
    if (const qsizetype index = names.indexOf(name); index >= 0) {
        return index;
    }
    VQX3Log::warn("[%@] Index of given device object not found in array", ClassName);
    return NotFound;
}

qint64 VQX3Devices::indexOfCameraDeviceName(const QString& name,
                                            const QList<std::shared_ptr<KXVideoCaptureDevice>>& cameras) {
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        if (cameras.at(i)->localizedName() == name) {
            return i;
        }
    }
    VQX3Log::warn("[%@] Index of given camera device object not found in array", ClassName);
    return NotFound;
}

bool VQX3Devices::isDeviceHeadset(const std::shared_ptr<KXAudioDevice>& device) {
    // A headset is recognised by its name standing in both the input and the output list, as "USB
    // Headset" would, without being built in. Asking refills m_inputDevices and m_outputDevices,
    // so a caller must not be walking either of them at the time.
    return device && inputDeviceNames().contains(device->name()) && outputDeviceNames().contains(device->name()) &&
           !device->isBuiltIn();
}

// Cameras are identified by uniqueID and audio devices by guid. A null string means nothing is
// selected, which handleAudioChange and applyActiveCallRule test for.
QString VQX3Devices::selectedIdOfKind(int kind) const {
    switch (kind) {
    case Microphone:
        return m_selectedMicrophone ? m_selectedMicrophone->guid() : QString();
    case Speaker:
        return m_selectedSpeaker ? m_selectedSpeaker->guid() : QString();
    case RingingDevice:
        return m_selectedRinging ? m_selectedRinging->guid() : QString();
    default:
        return m_selectedCamera ? m_selectedCamera->uniqueID() : QString();
    }
}

QString VQX3Devices::selectedNameOfKind(int kind) const {
    switch (kind) {
    case Microphone:
        return m_selectedMicrophone ? m_selectedMicrophone->name() : QString();
    case Speaker:
        return m_selectedSpeaker ? m_selectedSpeaker->name() : QString();
    case RingingDevice:
        return m_selectedRinging ? m_selectedRinging->name() : QString();
    default:
        return m_selectedCamera ? m_selectedCamera->localizedName() : QString();
    }
}

// --- Preference order ------------------------------------------------------------

bool VQX3Devices::isMicrophoneDevice(const std::shared_ptr<KXAudioDevice>& a,
                                     const std::shared_ptr<KXAudioDevice>& b) const {
    return isDevice(a, b, Microphone);
}

bool VQX3Devices::isSpeakerDevice(const std::shared_ptr<KXAudioDevice>& a,
                                  const std::shared_ptr<KXAudioDevice>& b) const {
    return isDevice(a, b, Speaker);
}

bool VQX3Devices::isRingingDevice(const std::shared_ptr<KXAudioDevice>& a,
                                  const std::shared_ptr<KXAudioDevice>& b) const {
    return isDevice(a, b, RingingDevice);
}

// A missing device (nothing selected) stands in no list and is not built in, so a
// listed device is preferred to it.
bool VQX3Devices::isDevice(const std::shared_ptr<KXAudioDevice>& a, const std::shared_ptr<KXAudioDevice>& b,
                           int withType) const {
    // Answers whether a is preferred to b. With the list {Headset, Desk}, a = Headset and b = Desk
    // compare 0 < 1 and give true; the other way round gives false, and so does a listed device
    // compared with itself.
    const QStringList& list = m_preferred[withType == Microphone      ? Microphone
                                          : withType == RingingDevice ? RingingDevice
                                                                      : Speaker];
    constexpr auto absent = std::numeric_limits<qsizetype>::max();
    const qsizetype posA = a ? devicesPreferredPosition(list, a->name()) : absent;
    const qsizetype posB = b ? devicesPreferredPosition(list, b->name()) : absent;
    // When neither name is listed the answer depends on b alone: anything is preferred to a
    // built-in device, and nothing is preferred to an external one.
    if (posA == absent && posB == absent) {
        return b && b->isBuiltIn();
    }
    return posA < posB;
}

bool VQX3Devices::isCameraDevice(const std::shared_ptr<KXVideoCaptureDevice>& a,
                                 const std::shared_ptr<KXVideoCaptureDevice>& b) const {
    constexpr auto absent = std::numeric_limits<qsizetype>::max();
    const QStringList& list = m_preferred[Camera];
    const qsizetype posA = a ? devicesPreferredPosition(list, a->uniqueID()) : absent;
    const qsizetype posB = b ? devicesPreferredPosition(list, b->uniqueID()) : absent;
    // Two unlisted cameras both have the largest position, so neither is preferred; there is no
    // built-in rule here as there is for audio.
    return posA < posB;
}

void VQX3Devices::printPreferredDeviceList(const QStringList& list) const {
    for (qsizetype i = 0; i < list.size(); ++i) {
        VQX3Log::debug("[%@] %i - %@\n", ClassName, int(i), list.at(i));
    }
}

namespace {

// Newest first, each entry once, at most MaxPreferredDevices entries. A choice that
// names nothing never enters a list.
bool devicesMoveToFront(QStringList& list, const QString& entry) {
    if (entry.isEmpty()) {
        return false;
    }
    // Removing before prepending moves an entry instead of repeating it: {A, B, C} with B chosen
    // becomes {B, A, C}.
    list.removeAll(entry);
    list.prepend(entry);
    // A list that was within the limit can be at most one entry over it here, so removing a single
    // entry is enough.
    if (list.size() > VQX3Devices::MaxPreferredDevices) {
        list.removeLast();
    }
    return true;
}

} // namespace

void VQX3Devices::updatePreferredAudioDeviceList(QStringList& list, const QString& name) {
    if (!devicesMoveToFront(list, name)) {
        return;
    }
    // Which list it is decides where it is kept; any other list is not saved.
    for (int kind : {Microphone, Speaker, RingingDevice}) {
        // The lists are compared by address, so a caller has to pass the member list itself; a
        // copy with the same entries is changed but not saved.
        if (&list == &m_preferred[kind]) {
            devicesSavePreferred(kind, list);
        }
    }
    printPreferredDeviceList(list);
}

void VQX3Devices::updatePreferredCameraDeviceListWithDevice(const std::shared_ptr<KXVideoCaptureDevice>& camera) {
    if (camera && devicesMoveToFront(m_preferred[Camera], camera->uniqueID())) {
        devicesSavePreferred(Camera, m_preferred[Camera]);
    }
}

// --- Selection ---------------------------------------------------------------------

QString VQX3Devices::getCustomDeviceForKind(int kind) {
    const QStringList current = kind == Microphone ? inputDeviceNames()
                                : kind == Speaker  ? outputDeviceNames()
                                                   : ringingDeviceNames();
    // Choices are tried in a fixed order: the first preferred name that is present, then a headset
    // that has just been plugged in, then any listed headset. A null result leaves the fallback to
    // reselect.
    for (const auto& name : m_preferred[kind]) {
        if (current.contains(name)) {
            return name;
        }
    }
    QString candidate;
    for (const auto& device : m_pluggedIn) {
        if (isDeviceHeadset(device)) {
            candidate = device->name();
            break;
        }
    }
    if (candidate.isNull()) {
        // A copy is walked because isDeviceHeadset refills m_inputDevices and m_outputDevices
        // during the loop.
        const auto kept = kind == Microphone ? devicesAsAudio(m_inputDevices) : devicesAsAudio(m_outputDevices);
        for (const auto& device : kept) {
            if (isDeviceHeadset(device)) {
                candidate = device->name();
                break;
            }
        }
    }
    if (!candidate.isNull()) {
        // A headset chosen as the speaker is taken as the microphone right after.
        m_shouldReloadInputDevicesLater = kind == Speaker;
    }
    return candidate;
}

QString VQX3Devices::playbackIdForName(const QString& name) {
    // Rebuilds m_playbackIds and m_outputDevices on the way, so the index fits the list just made.
    // The result is null for a name that cannot ring, and the callers then leave the sound
    // player's device as it was.
    const QStringList ringing = ringingDeviceNames();
    const qsizetype index = ringing.indexOf(name);
    return index >= 0 ? m_playbackIds.value(index) : QString();
}

bool VQX3Devices::setMicrophoneDevice(const QString& name) {
    if (name.isNull()) {
        return false;
    }
    if (m_inputDevices.isEmpty()) {
        VQX3Log::info("[%@] No microphone available", ClassName);
        return false;
    }
    const qint64 index = indexOfAudioDevice(name, devicesAsAudio(m_inputDevices));
    if (index == NotFound) {
        return false;
    }
    const bool sameName = m_selectedMicrophone && m_selectedMicrophone->name() == name;
    // The device object is replaced even when the name is the same, so a device that was listed
    // anew is taken in its new form. The result is true only when the selected name changes; a
    // null, unknown or unchanged name gives false.
    m_selectedMicrophone = m_inputDevices.at(index);
    return !sameName;
}

bool VQX3Devices::setSpeakerDevice(const QString& name) {
    if (name.isNull()) {
        return false;
    }
    // The sound player is told first, and the lookup refills m_outputDevices, so the checks below
    // work on the present list.
    if (const QString id = playbackIdForName(name); !id.isNull()) {
        VQX3AudioHelper::sharedInstance().setSpeakerDeviceName(id);
    }
    if (m_outputDevices.isEmpty()) {
        VQX3Log::info("[%@] No speaker available", ClassName);
        return false;
    }
    const qint64 index = indexOfAudioDevice(name, devicesAsAudio(m_outputDevices));
    if (index == NotFound) {
        return false;
    }
    const bool sameName = m_selectedSpeaker && m_selectedSpeaker->name() == name;
    m_selectedSpeaker = m_outputDevices.at(index);
    return !sameName;
}

void VQX3Devices::setRingingDevice(const QString& name) {
    if (name.isNull()) {
        return;
    }
    if (const QString id = playbackIdForName(name); !id.isNull()) {
        VQX3AudioHelper::sharedInstance().setRingerDeviceName(id);
    }
    if (m_outputDevices.isEmpty()) {
        VQX3Log::info("[%@] No ringer available", ClassName);
        return;
    }
    // Gives no result, unlike the setters for the microphone and the speaker, so the notice of a
    // ringing change carries no flag for an effective change. A name that is not found leaves the
    // selection alone.
    if (auto device = ringingDeviceWithName(name)) {
        m_selectedRinging = device;
    } else {
        VQX3Log::warn("[%@] Index of given audio device object not found in array", ClassName);
    }
}

void VQX3Devices::reselect(int kind, bool forced) {
    if (kind == Camera) {
        updateSelectedCameraDevice(forced);
        return;
    }
    const QString oldName = selectedNameOfKind(kind);
    const QStringList current = kind == Microphone ? inputDeviceNames()
                                : kind == Speaker  ? outputDeviceNames()
                                                   : ringingDeviceNames();
    // A device that vanished and whose name is chosen again still has to be handed over below, so
    // its presence is noted apart from whether the name changed.
    const bool oldPresent = !oldName.isNull() && current.contains(oldName);
    QString chosen = getCustomDeviceForKind(kind);
    if (chosen.isNull()) {
        // Nothing preferred and no headset: the first listed device (the SDK lists the
        // system's default first), else the device selected before.
        chosen = current.isEmpty() ? oldName : current.first();
    }
    const bool sameName = chosen == oldName;
    bool effective = false;
    if (kind == Microphone) {
        effective = setMicrophoneDevice(chosen);
    } else if (kind == Speaker) {
        effective = setSpeakerDevice(chosen);
    } else {
        setRingingDevice(chosen);
    }
    // The engine is left alone only when the call is not forced, the old device is still listed
    // and the choice is the same. The notifications below are posted in any case, and their flag
    // tells observers whether the selection moved.
    if (forced || !oldPresent || !sameName) {
        refreshAudioDevicesIfNeeded();
    }
    if (kind == Microphone) {
        devicesPost(VQX3MicrophoneDeviceChanged, chosen, {{VQX3DeviceEffectivelyChangedNotificationKey, effective}});
        devicesPost(VQX3MicrophoneVolumeChanged, chosen);
    } else if (kind == Speaker) {
        volumes().setSpeakerVolume(volumes().getSpeakerLevel(), chosen);
        devicesPost(VQX3SpeakerDeviceChanged, chosen, {{VQX3DeviceEffectivelyChangedNotificationKey, effective}});
        devicesPost(VQX3SpeakerVolumeChanged, chosen);
        if (m_shouldReloadInputDevicesLater) {
            // Cleared before the nested choice of a microphone. That choice cannot set it again,
            // as getCustomDeviceForKind raises it for the speaker only, so the chain ends after
            // one step.
            m_shouldReloadInputDevicesLater = false;
            updateSelectedInputDevice(forced);
        }
    } else {
        // The ringing level is stored per device name; a device without a stored level rings at
        // the full 1.0.
        const QVariant stored = VQX3DeviceDefaults::ringingDevicesVolumes().value(chosen);
        volumes().setRingingVolume(stored.canConvert<double>() ? stored.toDouble() : 1.0, chosen);
        devicesPost(VQX3RingingDeviceChanged, chosen);
    }
}

void VQX3Devices::updateSelectedInputDevice(bool forced) { reselect(Microphone, forced); }

void VQX3Devices::updateSelectedOutputDevice(bool forced) { reselect(Speaker, forced); }

void VQX3Devices::updateSelectedRingingDevice(bool forced) { reselect(RingingDevice, forced); }

void VQX3Devices::updateSelectedCameraDevice(bool forced) {
    const auto old = m_selectedCamera;
    const QStringList current = cameraDeviceNames();
    // The old camera is looked for in m_cameraDevices, which the cameraDeviceNames call above has
    // just refilled.
    const bool oldPresent = old && std::any_of(m_cameraDevices.cbegin(), m_cameraDevices.cend(),
                                               [&](const auto& camera) { return VQX3Compare::isEqual(camera, old); });
    // The camera of the first preferred identifier that is present; the camera itself,
    // not the first of its name, so that of two cameras of one model the chosen one
    // stays chosen.
    std::shared_ptr<KXVideoCaptureDevice> chosen;
    for (const auto& uniqueId : m_preferred[Camera]) {
        if (auto camera = cameraDeviceWithUID(uniqueId); camera && current.contains(camera->localizedName())) {
            chosen = camera;
            break;
        }
    }
    if (!chosen && !current.isEmpty()) {
        chosen = cameraDeviceWithName(current.first());
    }
    // With no camera present the selection becomes null. This differs from the audio kinds, where
    // reselect falls back to the old name and the setter leaves the old device selected.
    m_selectedCamera = chosen;
    devicesPost(VQX3DevicesDidChangeCameraNotification, chosen ? QVariant(chosen->localizedName()) : QVariant());
    if (forced || !oldPresent) {
        refreshVideoDevicesIfNeeded();
    }
}

// --- User choice ---------------------------------------------------------------------

void VQX3Devices::changeMicrophoneDevice(const QString& name) {
    // A name of no present device still heads the list (it is taken when it comes
    // back); the selection stays and the change is announced as not effective.
    if (name.isEmpty()) {
        return;
    }
    // Called for its side effect: it refills m_inputDevices, which setMicrophoneDevice searches.
    // Without it a device plugged in since the last query might not be found.
    inputDeviceNames();
    const bool effective = setMicrophoneDevice(name);
    updatePreferredAudioDeviceList(m_preferred[Microphone], name);
    refreshAudioDevicesIfNeeded();
    devicesPost(VQX3MicrophoneDeviceChanged, name, {{VQX3DeviceEffectivelyChangedNotificationKey, effective}});
}

void VQX3Devices::changeSpeakerDevice(const QString& name) {
    // A name of no present device still heads the list (it is taken when it comes
    // back); the selection stays and the change is announced as not effective.
    if (name.isEmpty()) {
        return;
    }
    outputDeviceNames();
    const bool effective = setSpeakerDevice(name);
    // The list is saved whether or not the device was found, and before the change is announced,
    // so an observer that reads the saved preference finds the new one.
    updatePreferredAudioDeviceList(m_preferred[Speaker], name);
    refreshAudioDevicesIfNeeded();
    devicesPost(VQX3SpeakerDeviceChanged, name, {{VQX3DeviceEffectivelyChangedNotificationKey, effective}});
}

void VQX3Devices::changeRingingDevice(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    // Refills m_outputDevices, which the ringing choice shares with the speaker.
    outputDeviceNames();
    setRingingDevice(name);
    updatePreferredAudioDeviceList(m_preferred[RingingDevice], name);
    updateSelectedRingingDeviceIfNeeded();
}

void VQX3Devices::changeCameraDevice(const QString& name) {
    if (m_selectedCamera && m_selectedCamera->localizedName() == name &&
        cameraDeviceWithUID(m_selectedCamera->uniqueID())) {
        // Choosing the name that is already selected keeps that very camera. A lookup by name
        // would return the first of two cameras with the same name and could switch to the other
        // one.
        changeCameraDeviceWithUID(m_selectedCamera->uniqueID());
    } else if (auto camera = cameraDeviceWithName(name)) {
        changeCameraDeviceWithUID(camera->uniqueID());
    } else {
        VQX3Log::warn("[%@] Index of given camera device object not found in array", ClassName);
    }
}

void VQX3Devices::changeCameraDeviceWithUID(const QString& uniqueId) {
    auto camera = cameraDeviceWithUID(uniqueId);
    // An absent camera changes nothing, neither the selection nor the preferred list, whereas a
    // missing audio device is still moved to the front of its list.
    if (!camera) {
        VQX3Log::warn("[%@] Index of given camera device object not found in array", ClassName);
        return;
    }
    m_selectedCamera = camera;
    updatePreferredCameraDeviceListWithDevice(camera);
    refreshVideoDevicesIfNeeded();
    devicesPost(VQX3DevicesDidChangeCameraNotification, camera->localizedName());
}

// --- SDK hand-over ---------------------------------------------------------------------

void VQX3Devices::startAudioDevices() {
    // If the lists have not been read yet, the steps below work with the devices known so far, and
    // mediaDevicesDidStart chooses and hands over again when the answer arrives.
    readMediaDevices();
    updateSelectedInputDeviceIfNeeded();
    updateSelectedOutputDeviceIfNeeded();
    refreshAudioDevicesIfNeeded();
}

void VQX3Devices::refreshAudioDevicesIfNeeded() {
    if (!m_audioInterface) {
        return;
    }
    // A missing selection is not passed on, so the engine keeps what it was last told;
    // stopAudioDevices is what takes the devices back, by passing null.
    if (m_selectedMicrophone) {
        m_audioInterface->setUserRequestedMicrophone(m_selectedMicrophone);
    }
    if (m_selectedSpeaker) {
        m_audioInterface->setUserRequestedSpeaker(m_selectedSpeaker);
    }
}

void VQX3Devices::stopAudioDevices() {
    if (m_audioInterface) {
        // The selections themselves stay, so startAudioDevices can later hand over the same
        // devices.
        m_audioInterface->setUserRequestedMicrophone(nullptr);
        m_audioInterface->setUserRequestedSpeaker(nullptr);
    }
}

// --- Plug and unplug ----------------------------------------------------------------------

void VQX3Devices::updateInputDevices() {
    // Reports that come before the lists have been read are skipped, since mediaDevicesDidStart
    // loads and announces the complete lists.
    if (m_audioInterface && !m_awaitingMediaDevices) {
        handleAudioChange(Microphone, devicesAsAudio(m_audioInterface->availableRecordDevices()));
    }
}

void VQX3Devices::updateOutputDevices() {
    if (m_audioInterface && !m_awaitingMediaDevices) {
        // One snapshot serves both kinds. The ringing pass compares it with its own m_current
        // entry, so it still finds the devices that the speaker pass has already recorded, and
        // fills m_pluggedIn again.
        const auto next = devicesAsAudio(m_audioInterface->availablePlayDevices());
        handleAudioChange(Speaker, next);
        handleAudioChange(RingingDevice, next);
    }
}

void VQX3Devices::handleAudioChange(int kind, const QList<std::shared_ptr<KXAudioDevice>>& next) {
    // A reference to the list that is replaced further down, so everything that needs the earlier
    // devices has to come before that assignment.
    const auto& old = m_current[kind];
    const QStringList oldIds = devicesAudioIds(old);
    const QStringList newIds = devicesAudioIds(next);
    QStringList appearedIds;
    // Holds only the devices that appeared in this pass, which lets getCustomDeviceForKind favour
    // a headset that was just plugged in over one listed earlier.
    m_pluggedIn.clear();
    // The order counts too: going from {a, b} to {b, a} announces a changed list but no
    // connection. Going from {a, b} to {a, c} connects c and disconnects b.
    if (oldIds != newIds) {
        devicesPost(devicesListChanged[kind], QVariant::fromValue(next));
        // Appearances and disappearances by identifier, compared exactly and whatever
        // the counts: a device swapped for another between two lists is both.
        QList<std::shared_ptr<KXAudioDevice>> appeared;
        QList<std::shared_ptr<KXAudioDevice>> vanished;
        for (const auto& device : next) {
            if (!oldIds.contains(device->guid())) {
                appeared << device;
            }
        }
        for (const auto& device : old) {
            if (!newIds.contains(device->guid())) {
                vanished << device;
            }
        }
        if (!appeared.isEmpty()) {
            VQX3Log::info("[%@] An audio device has been plugged in. { Called from: %@ }", ClassName,
                          QStringLiteral("checkCurrentDevicesArray"));
        }
        for (const auto& device : appeared) {
            devicesPost(devicesConnected[kind], QVariant::fromValue(device));
            m_pluggedIn.append(device);
            appearedIds << device->guid();
        }
        if (!vanished.isEmpty()) {
            VQX3Log::info("[%@] An audio device has been plugged out. { Called from: %@ }", ClassName,
                          QStringLiteral("checkCurrentDevicesArray"));
        }
        for (const auto& device : vanished) {
            // A disconnection is announced with the device's name, a connection with the device
            // object, so observers of the two read different types.
            devicesPost(devicesDisconnected[kind], device->name());
        }
    }
    m_current[kind] = next;
    for (const auto& device : next) {
        VQX3Log::debug("[%@] Device: %@ available", ClassName, device->name());
    }
    // Posted on every pass, changed or not, and now with m_current up to date; the earlier post,
    // made for a difference, still came before the update.
    devicesPost(devicesListChanged[kind], QVariant::fromValue(next));
    // Presence is judged by identifier, not name, so another device with the same name does not
    // count as the selected one.
    const QString selected = selectedIdOfKind(kind);
    applyActiveCallRule(kind, !selected.isNull() && newIds.contains(selected), appearedIds);
}

void VQX3Devices::updateVideoDevices() {
    if (!m_capturer || m_awaitingMediaDevices) {
        return;
    }
    const auto next = m_capturer->availableDevices();
    const QStringList oldIds = devicesCameraIds(m_currentCameras);
    const QStringList newIds = devicesCameraIds(next);
    QStringList appearedIds;
    // Cameras are not added here, as the list holds audio devices; clearing it means that after a
    // camera change no audio device counts as just plugged in.
    m_pluggedIn.clear();
    if (oldIds != newIds) {
        devicesPost(VQX3CameraDeviceListChanged, QVariant::fromValue(next));
        for (const auto& camera : next) {
            if (!oldIds.contains(camera->uniqueID())) {
                devicesPost(VQX3NotificationConnectedCamera, QVariant::fromValue(camera));
                appearedIds << camera->uniqueID();
            }
        }
        for (const auto& camera : m_currentCameras) {
            if (!newIds.contains(camera->uniqueID())) {
                devicesPost(VQX3NotificationDisconnectedCamera, camera->localizedName());
            }
        }
    }
    m_currentCameras = next;
    for (const auto& camera : next) {
        VQX3Log::debug("[%@] Camera device: %@ available", ClassName, camera->localizedName());
    }
    devicesPost(VQX3CameraDeviceListChanged, QVariant::fromValue(next));
    const QString selected = selectedIdOfKind(Camera);
    // The selection is still the old one here, so the call rule can tell whether the camera in use
    // has gone.
    applyActiveCallRule(Camera, !selected.isNull() && newIds.contains(selected), appearedIds);
}

void VQX3Devices::applyActiveCallRule(int kind, bool selectedPresent, const QStringList& appearedIds) {
    // Outside a call every change may lead to a new choice at once.
    if (!devicesActiveCallExists()) {
        reselect(kind, false);
        return;
    }
    auto& lost = m_lostDuringActiveCall[kind];
    if (selectedPresent) {
        // During a call only a device lost in it comes back at once; others wait.
        for (const auto& id : appearedIds) {
            // Say headset H is pulled out during a call and desk speaker D takes over. Plugging in
            // X changes nothing, as D is present and X was not lost. When H returns its identifier
            // is found here, and a new choice is made by the usual preference order.
            if (lost.contains(id)) {
                reselect(kind, false);
                return;
            }
        }
        return;
    }
    if (const QString selected = selectedIdOfKind(kind); !selected.isNull()) {
        // Recorded before reselect, which replaces the selection and with it the identifier of the
        // lost device.
        lost.insert(selected);
    }
    reselect(kind, false);
}

void VQX3Devices::refreshPreferredDevices() {
    // Runs at the end of a call, but another call may still be active; the devices then stay as
    // they are until a later call end finds none.
    if (devicesActiveCallExists()) {
        return;
    }
    for (auto& lost : m_lostDuringActiveCall) {
        // What was lost in one call must not count in the next, where a returning device would
        // otherwise be taken at once.
        lost.clear();
    }
    // Devices that were plugged in during the call and had to wait get their turn now, kind by
    // kind.
    updateSelectedCameraDeviceIfNeeded();
    updateSelectedInputDeviceIfNeeded();
    updateSelectedOutputDeviceIfNeeded();
    updateSelectedRingingDeviceIfNeeded();
}
