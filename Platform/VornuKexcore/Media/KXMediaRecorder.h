#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QUrl>

#include <memory>

class KXMediaRecorder;
class KXVideoSink;
struct KXAudioSamples;

class KXMediaRecorderDelegate {
public:
    virtual ~KXMediaRecorderDelegate() = default;
    virtual void recorderDidStartRecordingToFileAtURL(KXMediaRecorder&, const QUrl&) {}
    virtual void recorderDidFinishRecordingToFileAtURL(KXMediaRecorder&, const QUrl&) {}
    virtual void recorderDidFinishRecordingWithError(KXMediaRecorder&, const Error&) {}
    virtual void recorderHasAudioLevel(KXMediaRecorder&, float) {}
};

// Records an audio message, a video message or one photo with the machine's devices
// (the media engine, Qt Multimedia; none are known before it has started) into a new file of the user's cache that only
// the user may read. A device is named by its identifier; one the machine does not have (or none) records nothing:
// start() reports the error. Callbacks arrive later on the main thread.
class KXMediaRecorder {
public:
    enum class Kind { Audio = 0, Video = 1, Image = 2 };
    // The error of a start without the device the recording needs.
    static constexpr int NoDeviceErrorCode = 400;

    explicit KXMediaRecorder(Kind kind);
    virtual ~KXMediaRecorder();
    KXMediaRecorder(const KXMediaRecorder&) = delete;
    KXMediaRecorder& operator=(const KXMediaRecorder&) = delete;

    Kind kind() const { return m_kind; }
    void setDelegate(std::weak_ptr<KXMediaRecorderDelegate> delegate) { m_delegate = std::move(delegate); }
    void setAudioCaptureDeviceWithUniqueID(const QString& id) { m_audioId = id; }
    void setVideoCaptureDeviceWithUniqueID(const QString& id) { m_videoId = id; }
    void setBitRate(int bitRate) { m_bitRate = bitRate; }
    // Seconds; 0 or less: the recorder refuses to record.
    void setMaxRecordedDuration(int seconds) { m_maxSeconds = seconds; }
    int maxRecordedDuration() const { return m_maxSeconds; }

    // Whether the machine has the devices this recording needs, as set.
    bool hasCaptureDevices() const;
    bool isRecording() const;
    void start();
    void stop();

    // The live picture of the camera as set (video and photo), into the sink; false
    // when the machine has no such camera (nothing is shown then).
    bool startPreview(std::weak_ptr<KXVideoSink> sink);
    void stopPreview();
    bool isPreviewing() const { return m_preview != nullptr; }

    // The level of a stretch of sound: its loudest sample as a fraction of full scale,
    // 0 to 1 (0 for silence or a format without samples). While an audio message is
    // recorded, the delegate hears the microphone's level through this.
    static float audioLevelOfBuffer(const KXAudioSamples& buffer);
    // A sine tone of that peak (a fraction of full scale) in 16-bit mono samples.
    static KXAudioSamples toneBuffer(float peak, int sampleCount, int sampleRate = 8000);

private:
    struct Session;
    struct Preview;
    void fail(int code, const QString& description);
    void dropSession();
    bool usesSimulatedDevices() const;
    void startSimulated();
    void finishSimulated();
    void simulatedLevelTick(int tick);
    void simulatedPreviewFrame(quint64 frameNumber);

    Kind m_kind;
    std::weak_ptr<KXMediaRecorderDelegate> m_delegate;
    QString m_audioId;
    QString m_videoId;
    int m_bitRate = 0;
    int m_maxSeconds = 0;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Preview> m_preview;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class KXAudioRecorder : public KXMediaRecorder {
public:
    KXAudioRecorder() : KXMediaRecorder(Kind::Audio) {}
};
class KXVideoRecorder : public KXMediaRecorder {
public:
    KXVideoRecorder() : KXMediaRecorder(Kind::Video) {}
};
class KXImageRecorder : public KXMediaRecorder {
public:
    KXImageRecorder() : KXMediaRecorder(Kind::Image) {}
};
