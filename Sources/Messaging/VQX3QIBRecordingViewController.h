#pragma once

#include "Sources/Core/VQX3MessagingNotifications.h"
#include "Sources/Messaging/VQX3CaptureTypes.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Media/KXMediaRecorder.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class KXMediaPlayer;
class VQX3AlertHandler;
class VQX3CallsSession;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class VQX3Timer;
class VQX3MediaLevelIndicatorView;
class VQX3QIBCapturePreviewView;
class VQX3QIBRecordingViewController;

inline const QString VQX3AutomationQIBRecordingViewControllerIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingViewControllerIdentifier");
inline const QString VQX3AutomationQIBRecordingWindowRecordingLabelIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingWindowRecordingLabelIdentifier");
inline const QString VQX3AutomationQIBRecordingTimeLabelIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingTimeLabelIdentifier");
inline const QString VQX3AutomationQIBRecordingMainViewIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingMainViewIdentifier");
inline const QString VQX3AutomationQIBRecordingTimelineIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingTimelineIdentifier");
inline const QString VQX3AutomationQIBRecordingSliderIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingSliderIdentifier");
inline const QString VQX3AutomationQIBRecordingPositionLabelIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingPositionLabelIdentifier");
inline const QString VQX3AutomationQIBRecordingDurationLabelIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingDurationLabelIdentifier");
inline const QString VQX3AutomationQIBRecordingErrorViewIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingErrorViewIdentifier");
inline const QString VQX3AutomationQIBRecordingFlashIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingFlashIdentifier");
inline const QString VQX3AutomationQIBRecordingWindowMainButtonIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingWindowMainButtonIdentifier");
inline const QString VQX3AutomationQIBRecordingWindowRetakeButtonIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingWindowRetakeButtonIdentifier");
inline const QString VQX3AutomationQIBRecordingWindowUseButtonIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingWindowUseButtonIdentifier");
inline const QString VQX3AutomationQIBRecordingWindowCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingWindowCloseButtonIdentifier");

// The host of the capture sheet: the limits of the shown conversation and the place
// the result goes.
class VQX3QIBRecordingViewControllerDelegate {
public:
    virtual ~VQX3QIBRecordingViewControllerDelegate() = default;
    virtual qint64 maxAllowedAudioSizeForRecordingViewController(VQX3QIBRecordingViewController&) = 0;
    virtual qint64 maxAllowedVideoSizeForRecordingViewController(VQX3QIBRecordingViewController&) = 0;
    virtual void recordingViewControllerWillAddRecordedAttachmentForPath(VQX3QIBRecordingViewController&,
                                                                         const QString& path) = 0;
};

// The capture sheet: records an audio or a video message or takes a photo with the
// SDK's recorders, shows the camera's picture or the microphone's level, counts down
// the time the size limit allows, plays the result back and hands the file to its
// host. Without the device a capture needs (or with a limit that allows no recording)
// it says so and records nothing. A call that starts takes the devices: a running
// recording stops, and nothing new is captured until the call ends.
class VQX3QIBRecordingViewController : public QWidget, public KXMediaRecorderDelegate {
    Q_OBJECT
public:
    using CaptureType = VQX3CaptureType;
    using RecordingState = VQX3RecordingState;
    inline static const QString ClassName = QStringLiteral("VQX3QIBRecordingViewController");
    inline static const QString& DidFinishRecordingNotification = VQX3QIBDidFinishRecordingToFile;
    static constexpr int AudioBitRate = 5120;
    static constexpr int VideoBytesPerSecond = 163840;
    static constexpr int AudioMainViewHeight = 30;
    static constexpr int PictureMainViewHeight = 202;
    static constexpr int SliderSteps = 1000;
    // The playback slider's events (a mouse or a touch).
    enum SliderPhase : int { SliderPressed = 0, SliderReleased = 1, SliderMoved = 2 };

    // The identifiers of the selected microphone and camera.
    struct Devices {
        QString microphoneId;
        QString cameraId;
    };
    // Where the sheet takes them from: the device model unless replaced.
    static void setDeviceProvider(std::function<Devices()> provider);
    // How the sheet asks before it throws a result away: an alert in the sheet's window
    // unless replaced; the answer is the index of the button pressed.
    using Question =
        std::function<void(const QString& title, const QStringList& buttons, std::function<void(qint64 index)> answer)>;
    static void setQuestionPresenter(Question presenter);

    // The session gives the calls the sheet hears of and the devices it records with.
    // Its questions and a failed recording show on the given alert presenter.
    VQX3QIBRecordingViewController(std::shared_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts,
                                   QWidget* parent = nullptr);
    ~VQX3QIBRecordingViewController() override;

    void setRecordDelegate(std::weak_ptr<VQX3QIBRecordingViewControllerDelegate> delegate) {
        m_recordDelegate = std::move(delegate);
    }
    void setCaptureType(CaptureType captureType);
    CaptureType captureType() const { return m_captureType; }
    RecordingState recordingState() const { return m_state; }
    int maxRecordTime() const { return m_maxRecordTime; }
    int currentTimeLeft() const { return m_timeLeft; }
    QUrl url() const { return m_url; }
    bool isMediaCaptureActive() const;
    // Why nothing can be recorded, or empty.
    QString unavailableReason() const { return m_unavailableReason; }
    bool activeRecording() const { return m_activeRecording; }
    bool sliderDragging() const { return m_sliderDragging; }
    bool mediaDevicesInUse() const { return m_mediaDevicesInUse; }
    KXMediaPlayer* mediaPlayer() const { return m_mediaPlayer.get(); }
    VQX3MediaLevelIndicatorView* levelIndicator() const { return m_levelIndicator; }
    VQX3QIBCapturePreviewView* preview() const { return m_preview; }
    QSlider* slider() const { return m_slider; }
    int mainViewHeight() const;

    void stopRecording();
    void startPreview();
    void stopPreview();
    void closeMediaPlayer();
    void recordAction();
    void retakeAction();
    void useAction();
    void closeAction();
    // The slider's value is a fraction of the result's length.
    void sliderAction(int phase);

    // The player's time observer: the current time and the length, in seconds.
    void playerTimeDidChange(double currentTime, double duration);
    // A call began, ended, was held or changed its media: capture gives way to it.
    void callsDidChange(bool deescalatedToAudio = false);

    // KXMediaRecorderDelegate
    void recorderDidStartRecordingToFileAtURL(KXMediaRecorder&, const QUrl& url) override;
    void recorderDidFinishRecordingToFileAtURL(KXMediaRecorder&, const QUrl& url) override;
    void recorderDidFinishRecordingWithError(KXMediaRecorder&, const Error& error) override;
    void recorderHasAudioLevel(KXMediaRecorder&, float level) override;

signals:
    void closeRequested();
    // The recording state went from one value to another (both as their numbers).
    void recordingStateChanged(int oldState, int newState);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
    VQX3AlertHandler& m_alerts;
    void buildMainView();
    void connectControls();
    void observeCallsAndDevices();
    void setRecordingState(RecordingState state);
    void setMainButtonTitle(const QString& title);
    void showReady();
    void showRecording();
    void showCaptured();
    void setActiveRecording(bool active);
    void showFlash();
    void pauseMusic(bool pause);
    void showMediaDevicesError();
    void removeMediaDevicesError();
    void updateMainButtonEnabled();
    void bindDevices();
    void tick();
    void discardResult();
    void ask(const QString& title, const QStringList& buttons, std::function<void(qint64)> answer);
    QString startTitle() const;
    static QString timeText(double seconds);

    std::weak_ptr<VQX3QIBRecordingViewControllerDelegate> m_recordDelegate;
    std::shared_ptr<KXMediaRecorder> m_recorder;
    std::shared_ptr<KXMediaRecorderDelegate> m_self; // the recorder's weak delegate
    CaptureType m_captureType = CaptureType::Audio;
    RecordingState m_state = RecordingState::Ready;
    int m_maxRecordTime = 0;
    int m_timeLeft = 0;
    bool m_activeRecording = false;
    bool m_sliderDragging = false;
    bool m_mediaDevicesInUse = false;
    bool m_hasRequiredDevices = false;
    QUrl m_url;
    QString m_unavailableReason;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    QPushButton* m_mainButton = nullptr;
    QPushButton* m_retakeButton = nullptr;
    QPushButton* m_useButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    // The countdown while recording.
    std::unique_ptr<VQX3Timer> m_timer;
    QWidget* m_mainView = nullptr;
    QLabel* m_errorView = nullptr;
    VQX3MediaLevelIndicatorView* m_levelIndicator = nullptr;
    VQX3QIBCapturePreviewView* m_preview = nullptr;
    QWidget* m_mediaTimelineView = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_timeCounterLabel = nullptr;
    QLabel* m_durationTimeLabel = nullptr;
    std::unique_ptr<KXMediaPlayer> m_mediaPlayer;
    std::vector<ObserverToken> m_observers;
};
