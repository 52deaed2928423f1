#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Devices/VQX3DeviceSettingsChoices.h"
#include "Sources/Devices/VQX3DeviceVolumes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class KXAudioDevice;
class KXAudioInterface;
class KXMicrophoneDevice;
class KXSpeakerDevice;
class KXVideoCaptureDevice;
class KXVideoCaptureFormat;
class KXVideoCapturerOSX;
class KXVideoSink;
class Error;
class KXVideoInterface;
class VQXLClient;

// Notification names of the device model. Connected notifications carry the device
// (std::shared_ptr<KXAudioDevice> or std::shared_ptr<KXVideoCaptureDevice>), the
// disconnected ones only its name, list notifications the new list.
inline const QString VQX3MicrophoneDeviceListChanged = QStringLiteral("VQX3MicrophoneDeviceListChanged");
inline const QString VQX3SpeakerDeviceListChanged = QStringLiteral("VQX3SpeakerDeviceListChanged");
inline const QString VQX3RingingDeviceListChanged = QStringLiteral("VQX3RingingDeviceListChanged");
inline const QString VQX3CameraDeviceListChanged = QStringLiteral("VQX3CameraDeviceListChanged");
inline const QString VQX3ConnectedMicrophone = QStringLiteral("VQX3ConnectedMicrophone");
inline const QString VQX3ConnectedSpeaker = QStringLiteral("VQX3ConnectedSpeaker");
inline const QString VQX3ConnectedRingingDevice = QStringLiteral("VQX3ConnectedRingingDevice");
inline const QString VQX3DisconnectedMicrophone = QStringLiteral("VQX3DisconnectedMicrophone");
inline const QString VQX3DisconnectedSpeaker = QStringLiteral("VQX3DisconnectedSpeaker");
inline const QString VQX3DisconnectedRingingDevice = QStringLiteral("VQX3DisconnectedRingingDevice");
inline const QString VQX3NotificationConnectedCamera = QStringLiteral("VQX3NotificationConnectedCamera");
inline const QString VQX3NotificationDisconnectedCamera = QStringLiteral("VQX3NotificationDisconnectedCamera");
inline const QString VQX3MicrophoneDeviceChanged = QStringLiteral("VQX3MicrophoneDeviceChanged");
inline const QString VQX3SpeakerDeviceChanged = QStringLiteral("VQX3SpeakerDeviceChanged");
inline const QString VQX3RingingDeviceChanged = QStringLiteral("VQX3RingingDeviceChanged");
inline const QString VQX3DevicesDidChangeCameraNotification = QStringLiteral("VQX3DevicesDidChangeCameraNotification");
inline const QString VQX3MicrophoneVolumeChanged = QStringLiteral("VQX3MicrophoneVolumeChanged");
inline const QString VQX3SpeakerVolumeChanged = QStringLiteral("VQX3SpeakerVolumeChanged");
inline const QString VQX3RingingVolumeChanged = QStringLiteral("VQX3RingingVolumeChanged");
inline const QString VQX3DevicesDidStartCameraNotification = QStringLiteral("VQX3DevicesDidStartCameraNotification");
inline const QString VQX3DeviceEffectivelyChangedNotificationKey =
    QStringLiteral("VQX3DeviceEffectivelyChangedNotificationKey");

// The machine's media devices as the SDK offers them: microphones, speakers, ringing
// devices (the play devices that can ring) and cameras, with one selected device of
// each kind chosen from the user's most recent choices (the preferred lists, newest
// first, at most 10, in user defaults). Attached to the SDK's media services by
// setupMediaInterfaces and detached before the SDK client shuts down.
//
// Devices are named by their display name everywhere (cameras in the preferred list
// by their unique identifier). When nothing preferred is present the first listed
// device of a kind is used; the SDK lists the system's default device first, so that
// is where the kind goes then. Everything runs on the main thread, where the SDK
// delivers its list observations.
class VQX3Devices {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Devices");
    static constexpr int MaxPreferredDevices = 10;
    enum DeviceKind : int { Microphone = 0, Speaker = 1, RingingDevice = 2, Camera = 3 };

    // What the devices ask of the calls: whether an established call that is not a remote
    // call exists and whether it sends video, and whether the user's calls are under shared
    // control or on another phone. The call engine installs its answers; until then there
    // is no such call and neither mode is on.
    class Calls {
    public:
        virtual ~Calls() = default;
        virtual bool activeCallExists() { return false; }
        virtual bool activeCallSendsVideo() { return false; }
        virtual bool isSharedControlEnabled() { return false; }
        virtual bool isOtherPhoneActivated() { return false; }
    };
    // The installed answers, else the ones above; held until the shared instances are reset.
    static Calls& calls();
    static void installCalls(std::shared_ptr<Calls> calls);

    enum class CapturerState : quint64 {
        CapturerStopped = 0,
        CapturerStopping = 1,
        CapturerStarted = 2,
        CapturerStarting = 3
    };
    using enum CapturerState;
    enum class CapturerRequest : quint64 { CapturerRequestNone = 0, CapturerRequestStart = 1, CapturerRequestStop = 2 };
    using enum CapturerRequest;
    static QString stringForCapturerState(CapturerState state);
    static QString stringForCapturerRequest(CapturerRequest request);

    // Where the client library's client comes from, asked at each attach: the SDK's media
    // services are its SDK client's. Without one the devices attach to the process's
    // media services and make no client.
    using ClientSource = std::function<std::shared_ptr<VQXLClient>()>;

    explicit VQX3Devices(ClientSource client = {});
    ~VQX3Devices();
    VQX3Devices(const VQX3Devices&) = delete;
    VQX3Devices& operator=(const VQX3Devices&) = delete;

    void setupMediaInterfaces();
    void clearMediaInterfaces();
    bool hasMediaInterfaces() const { return static_cast<bool>(m_audioInterface); }
    // The machine's devices are read the first time a list, a call or the camera needs
    // them (off the main thread, without the media engine, which starts at a call, a
    // sound or a camera's first need); until then the lists are empty. Asks for them and runs `then` once the lists
    // hold them (at once when they already do, or while detached).
    void readMediaDevices(std::function<void()> then = {});
    bool hasReadMediaDevices() const { return !m_awaitingMediaDevices; }

    // The names offered now (refreshing the kept lists); empty while detached or when
    // the kind has no device.
    QStringList inputDeviceNames();
    QStringList outputDeviceNames();
    QStringList ringingDeviceNames();
    QStringList cameraDeviceNames();
    // The identifiers of the ringing devices, index-aligned with ringingDeviceNames.
    QStringList playbackDevicesNamesArray() const { return m_playbackIds; }

    QList<std::shared_ptr<KXMicrophoneDevice>> inputDevices() const { return m_inputDevices; }
    QList<std::shared_ptr<KXSpeakerDevice>> outputDevices() const { return m_outputDevices; }
    QList<std::shared_ptr<KXVideoCaptureDevice>> cameraDevices() const { return m_cameraDevices; }

    std::shared_ptr<KXMicrophoneDevice> microphoneDeviceWithName(const QString& name) const;
    std::shared_ptr<KXSpeakerDevice> speakerDeviceWithName(const QString& name) const;
    std::shared_ptr<KXSpeakerDevice> ringingDeviceWithName(const QString& name) const;
    std::shared_ptr<KXVideoCaptureDevice> cameraDeviceWithName(const QString& name) const;
    std::shared_ptr<KXVideoCaptureDevice> cameraDeviceWithUID(const QString& uniqueId) const;
    bool isDeviceHeadset(const std::shared_ptr<KXAudioDevice>& device);

    std::shared_ptr<KXMicrophoneDevice> selectedMicrophoneDevice() const { return m_selectedMicrophone; }
    std::shared_ptr<KXSpeakerDevice> selectedSpeakerDevice() const { return m_selectedSpeaker; }
    std::shared_ptr<KXSpeakerDevice> selectedRingingDevice() const { return m_selectedRinging; }
    std::shared_ptr<KXVideoCaptureDevice> selectedCameraDevice() const { return m_selectedCamera; }
    // The selected device's name; null with no selection.
    QString selectedMicrophoneName() const { return selectedNameOfKind(Microphone); }
    QString selectedSpeakerName() const { return selectedNameOfKind(Speaker); }
    QString selectedRingingName() const { return selectedNameOfKind(RingingDevice); }

    // Positions in a list: the first device (name, camera) of that name, else NotFound
    // with a warning.
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();
    static qint64 indexOfAudioDevice(const QString& name, const QList<std::shared_ptr<KXAudioDevice>>& devices);
    static qint64 indexOfDeviceName(const QString& name, const QStringList& names);
    static qint64 indexOfCameraDeviceName(const QString& name,
                                          const QList<std::shared_ptr<KXVideoCaptureDevice>>& cameras);

    // The user's choices: select, move to the front of the preferred list, hand to
    // the SDK and announce. A name that matches no device changes nothing.
    void changeMicrophoneDevice(const QString& name);
    void changeSpeakerDevice(const QString& name);
    void changeRingingDevice(const QString& name);
    // By name picks the selected camera when it has that name (of two cameras of one
    // model the chosen one stays), else the first of it; by identifier exactly that one.
    void changeCameraDevice(const QString& name);
    void changeCameraDeviceWithUID(const QString& uniqueId);

    // Selects without touching the preferred list; true when the name differs.
    bool setMicrophoneDevice(const QString& name);
    bool setSpeakerDevice(const QString& name);
    void setRingingDevice(const QString& name);

    void updateSelectedInputDevice(bool forced);
    void updateSelectedOutputDevice(bool forced);
    void updateSelectedRingingDevice(bool forced);
    void updateSelectedCameraDevice(bool forced);
    void updateSelectedInputDeviceIfNeeded() { updateSelectedInputDevice(false); }
    void updateSelectedOutputDeviceIfNeeded() { updateSelectedOutputDevice(false); }
    void updateSelectedRingingDeviceIfNeeded() { updateSelectedRingingDevice(false); }
    void updateSelectedCameraDeviceIfNeeded() { updateSelectedCameraDevice(false); }

    bool isMicrophoneDevice(const std::shared_ptr<KXAudioDevice>& a, const std::shared_ptr<KXAudioDevice>& b) const;
    bool isSpeakerDevice(const std::shared_ptr<KXAudioDevice>& a, const std::shared_ptr<KXAudioDevice>& b) const;
    bool isRingingDevice(const std::shared_ptr<KXAudioDevice>& a, const std::shared_ptr<KXAudioDevice>& b) const;
    bool isDevice(const std::shared_ptr<KXAudioDevice>& a, const std::shared_ptr<KXAudioDevice>& b, int withType) const;
    bool isCameraDevice(const std::shared_ptr<KXVideoCaptureDevice>& a,
                        const std::shared_ptr<KXVideoCaptureDevice>& b) const;

    QStringList preferredInputDeviceNames() const { return m_preferred[Microphone]; }
    QStringList preferredOutputDeviceNames() const { return m_preferred[Speaker]; }
    QStringList preferredRingingDeviceNames() const { return m_preferred[RingingDevice]; }
    QStringList preferredCameraDeviceNames() const { return m_preferred[Camera]; }
    // Plain setters: the lists are saved by the next choice of their kind.
    void setPreferredInputDeviceNames(const QStringList& names) { m_preferred[Microphone] = names; }
    void setPreferredOutputDeviceNames(const QStringList& names) { m_preferred[Speaker] = names; }
    void setPreferredRingingDeviceNames(const QStringList& names) { m_preferred[RingingDevice] = names; }
    void setPreferredCameraDeviceNames(const QStringList& uniqueIds) { m_preferred[Camera] = uniqueIds; }

    // The audio devices found new by the latest list comparison.
    QList<std::shared_ptr<KXAudioDevice>> pluggedInDevices() const { return m_pluggedIn; }

    // Re-selects the microphone and the speaker and hands both to the SDK.
    void startAudioDevices();
    void refreshAudioDevicesIfNeeded();
    void stopAudioDevices();
    // The camera capturer: one camera open at a time; requests that come while it
    // opens or closes are served when it settles (the latest wins). Every step runs
    // on the main thread; a call from another thread is handed there.
    void startVideoCapturer(const std::shared_ptr<KXVideoCaptureDevice>& camera);
    void stopVideoCapturer();
    void connectVideoCapturerWithLocalSink(std::weak_ptr<KXVideoSink> sink);
    // Sends the selected camera's frames to a call's sent video channel.
    void connectVideoCapturerWithVideoChannel(qint32 channelId);
    // Restarts the capturer on the selected camera when the active call sends video.
    void refreshVideoDevicesIfNeeded();
    void videoCapturerRuntimeError(const Error& error);
    bool isVideoCapturerRunning() const;
    CapturerState capturerState() const { return m_capturerState; }
    CapturerRequest capturerRequestState() const { return m_capturerRequest; }
    std::shared_ptr<KXVideoCaptureDevice> openedDevice() const { return m_openedDevice; }
    std::shared_ptr<KXVideoCaptureDevice> capturerRequestedDevice() const { return m_requestedDevice; }
    std::shared_ptr<KXVideoCaptureFormat> videoCaptureFormat();
    std::shared_ptr<KXVideoCapturerOSX> videoCapturer() const { return m_capturer; }

    // The end of a call: with no established call left, every kind is re-selected.
    void refreshPreferredDevices();

    // The selected devices' levels and the speaker's mute (the volumes part answers these).
    VQX3DeviceVolumes& volumes() { return m_volumes; }
    const VQX3DeviceVolumes& volumes() const { return m_volumes; }
    // Choices of the settings page, applied on its Done (the choices part keeps them).
    VQX3DeviceSettingsChoices& tempSettings() { return m_tempSettings; }
    const VQX3DeviceSettingsChoices& tempSettings() const { return m_tempSettings; }

private:
    struct Comparison {
        QList<std::shared_ptr<KXAudioDevice>> appearedAudio;
        QList<std::shared_ptr<KXVideoCaptureDevice>> appearedCameras;
        bool vanishedSelected = false;
    };

    // Detaches on the machine's sleep and attaches again on its wake.
    void setupSleepNotifications();
    void getDevicesData();
    void mediaDevicesDidStart();
    void updateInputDevices();
    void updateOutputDevices();
    void updateVideoDevices();
    void handleAudioChange(int kind, const QList<std::shared_ptr<KXAudioDevice>>& next);
    void applyActiveCallRule(int kind, bool selectedPresent, const QStringList& appearedIds);
    void reselect(int kind, bool forced);
    // The name the preferred list or the headset rule gives a kind, or null.
    QString getCustomDeviceForKind(int kind);
    std::shared_ptr<KXAudioDevice> audioDeviceWithName(int kind, const QString& name) const;
    // Tells the sound player the identifier of a ringing device of that name.
    QString playbackIdForName(const QString& name);
    QStringList deviceNamesOfKind(int kind);
    void printPreferredDeviceList(const QStringList& list) const;
    // Moves the name to the front of one of the three audio lists and saves it.
    void updatePreferredAudioDeviceList(QStringList& list, const QString& name);
    // Moves the camera's unique identifier to the front of the camera list and saves it.
    void updatePreferredCameraDeviceListWithDevice(const std::shared_ptr<KXVideoCaptureDevice>& camera);
    QString selectedIdOfKind(int kind) const;
    QString selectedNameOfKind(int kind) const;
    void videoCapturerDidOpen(const std::shared_ptr<KXVideoCaptureDevice>& camera, const std::optional<Error>& error);
    void videoCapturerDidClose();

    std::shared_ptr<KXAudioInterface> m_audioInterface;
    std::shared_ptr<KXVideoCapturerOSX> m_capturer;
    std::shared_ptr<KXVideoInterface> m_videoInterface;
    std::shared_ptr<void> m_microphonesObservation;
    std::shared_ptr<void> m_speakersObservation;
    std::shared_ptr<void> m_camerasObservation;
    ObserverToken m_callEndObservation;
    std::shared_ptr<void> m_sleepObservation;
    bool m_attachedBeforeSleep = false;

    QList<std::shared_ptr<KXMicrophoneDevice>> m_inputDevices;
    QList<std::shared_ptr<KXSpeakerDevice>> m_outputDevices;
    QList<std::shared_ptr<KXVideoCaptureDevice>> m_cameraDevices;
    QStringList m_playbackIds;
    // The lists as the change handlers last saw them, by kind (identifiers).
    QList<std::shared_ptr<KXAudioDevice>> m_current[3];
    QList<std::shared_ptr<KXVideoCaptureDevice>> m_currentCameras;
    QList<std::shared_ptr<KXAudioDevice>> m_pluggedIn;
    // Per kind, identifiers of selected devices that vanished during an established call
    // (cameras by unique identifier, so that of two cameras of one model only the lost
    // one counts as coming back).
    QSet<QString> m_lostDuringActiveCall[4];
    QStringList m_preferred[4];
    bool m_shouldReloadInputDevicesLater = false;
    qint32 m_videoChannel = -1;
    CapturerState m_capturerState = CapturerStopped;
    CapturerRequest m_capturerRequest = CapturerRequestNone;
    std::shared_ptr<KXVideoCaptureDevice> m_openedDevice;
    std::shared_ptr<KXVideoCaptureDevice> m_requestedDevice;
    std::shared_ptr<KXVideoCaptureFormat> m_captureFormat;
    // Completions and handed-over calls hold this weakly and do nothing once it is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Attached before the media engine started: the first lists it gives are the
    // machine's devices as they are, not devices plugged in.
    bool m_awaitingMediaDevices = false;
    bool m_mediaDevicesAsked = false;
    bool m_choosingAmongKnownDevices = false;
    std::vector<std::function<void()>> m_mediaDevicesWaiters;

    ClientSource m_client;
    VQX3DeviceVolumes m_volumes;
    VQX3DeviceSettingsChoices m_tempSettings;

    std::shared_ptr<KXMicrophoneDevice> m_selectedMicrophone;
    std::shared_ptr<KXSpeakerDevice> m_selectedSpeaker;
    std::shared_ptr<KXSpeakerDevice> m_selectedRinging;
    std::shared_ptr<KXVideoCaptureDevice> m_selectedCamera;
};
