#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class KXAudioInterface;
class KXSpeakerDevice;
class KXVideoCapturerOSX;
class KXVideoInterface;

// The machine's media devices as the SDK offers them: microphones, speakers (which
// also ring), cameras, and the speaker in use. Attached to the SDK's media services
// by setupMediaInterfaces and detached before the SDK client shuts down.
class VQX3Devices {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Devices");

    VQX3Devices();
    ~VQX3Devices();
    VQX3Devices(const VQX3Devices&) = delete;
    VQX3Devices& operator=(const VQX3Devices&) = delete;

    void setupMediaInterfaces();
    void clearMediaInterfaces();
    bool hasMediaInterfaces() const { return static_cast<bool>(m_audioInterface); }

    // The names offered now; empty while detached.
    QStringList inputDeviceNames() const;
    QStringList outputDeviceNames() const;
    QStringList ringingDeviceNames() const;
    QStringList cameraDeviceNames() const;

    // The speaker the SDK plays through, nullptr when none is selected.
    std::shared_ptr<KXSpeakerDevice> selectedSpeakerDevice() const;

    // Attaches the audio devices for a call when they are not attached yet.
    void startAudioDevices();
    // Sends the camera's frames to a call's sent video channel, opening the first
    // camera when none is open; stopVideoCapturer closes it again.
    void connectVideoCapturerWithVideoChannel(qint32 channelId);
    void stopVideoCapturer();
    bool isVideoCapturerRunning() const;

private:
    std::shared_ptr<KXAudioInterface> m_audioInterface;
    std::shared_ptr<KXVideoCapturerOSX> m_capturer;
    std::shared_ptr<KXVideoInterface> m_videoInterface;
};
