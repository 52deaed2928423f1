#include "VQX3QIBRecordingViewController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MediaLevelIndicatorView.h"
#include "VQX3QIBCapturePreviewView.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3ITunesUtils.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3Sliders.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXMediaPlayer.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <cmath>

namespace {
std::function<VQX3QIBRecordingViewController::Devices()>& deviceProvider() {
    static SharedSlot<std::function<VQX3QIBRecordingViewController::Devices()>> provider;
    return *provider;
}

VQX3QIBRecordingViewController::Question& questionPresenter() {
    static SharedSlot<VQX3QIBRecordingViewController::Question> presenter;
    return *presenter;
}

VQX3QIBRecordingViewController::Devices selectedDevices(VQX3CallsSession& session) {
    if (deviceProvider()) {
        return deviceProvider()();
    }
    VQX3QIBRecordingViewController::Devices devices;
    if (auto model = session.devices()) {
        if (auto microphone = model->selectedMicrophoneDevice()) {
            devices.microphoneId = microphone->guid();
        }
        if (auto camera = model->selectedCameraDevice()) {
            devices.cameraId = camera->uniqueID();
        }
    }
    return devices;
}

// The audio type of the ringing sound of an alerting call.
constexpr int RingingAudioType = 1;
constexpr int MainButtonSide = 44;
constexpr int CloseButtonSide = 16;

// Forwards the recorder's callbacks to the sheet while it lives.
class RecorderForwarder : public KXMediaRecorderDelegate {
public:
    explicit RecorderForwarder(QPointer<VQX3QIBRecordingViewController> sheet) : m_sheet(std::move(sheet)) {}
    void recorderDidStartRecordingToFileAtURL(KXMediaRecorder& recorder, const QUrl& url) override {
        if (m_sheet) {
            m_sheet->recorderDidStartRecordingToFileAtURL(recorder, url);
        }
    }
    void recorderDidFinishRecordingToFileAtURL(KXMediaRecorder& recorder, const QUrl& url) override {
        if (m_sheet) {
            m_sheet->recorderDidFinishRecordingToFileAtURL(recorder, url);
        }
    }
    void recorderDidFinishRecordingWithError(KXMediaRecorder& recorder, const Error& error) override {
        if (m_sheet) {
            m_sheet->recorderDidFinishRecordingWithError(recorder, error);
        }
    }
    void recorderHasAudioLevel(KXMediaRecorder& recorder, float level) override {
        if (m_sheet) {
            m_sheet->recorderHasAudioLevel(recorder, level);
        }
    }

private:
    QPointer<VQX3QIBRecordingViewController> m_sheet;
};

QPushButton* makeButton(QWidget* parent, const QString& title, const QString& objectName) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setFlat(true);
    // Retake and Use: the title in the theme's blue, light grey under the pointer.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:hover { color: %2; }")
                              .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")).name(),
                                   VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")).name()));
    return button;
}

void setSheetTextColor(QLabel* label, const QString& key) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(key));
    label->setPalette(palette);
}

// A container of the sheet with the theme's background.
QWidget* sheetContainer(QWidget* parent, const QString& key) {
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(key));
    widget->setPalette(palette);
    return widget;
}

// A button that shows one picture, and another while the pointer is over it. The names of the
// pictures in use stay readable as the properties "normalImageName" and "hoverImageName".
class ImageButton : public QPushButton {
public:
    ImageButton(QWidget* parent, const QString& accessibleName, const QString& objectName, int side)
        : QPushButton(parent) {
        setObjectName(objectName);
        setAccessibleName(accessibleName);
        setToolTip(accessibleName);
        setAttribute(Qt::WA_Hover);
        setFlat(true);
        setIconSize(QSize(side, side));
        setFixedSize(side + 4, side + 4);
    }
    void setImages(const QString& normal, const QString& hover) {
        setProperty("hoverImageName", hover);
        setNormalImage(normal);
    }
    void setNormalImage(const QString& normal) {
        setProperty("normalImageName", normal);
        refresh();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
            m_hovered = event->type() == QEvent::HoverEnter;
            refresh();
        }
        return QPushButton::event(event);
    }

private:
    void refresh() {
        const QString hover = property("hoverImageName").toString();
        const QString name = m_hovered && !hover.isEmpty() ? hover : property("normalImageName").toString();
        setIcon(QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(name))));
    }
    bool m_hovered = false;
};

ImageButton* imageButton(QPushButton* button) { return static_cast<ImageButton*>(button); }
} // namespace

void VQX3QIBRecordingViewController::setDeviceProvider(std::function<Devices()> provider) {
    deviceProvider() = std::move(provider);
}

void VQX3QIBRecordingViewController::setQuestionPresenter(Question presenter) {
    questionPresenter() = std::move(presenter);
}

void VQX3QIBRecordingViewController::ask(const QString& title, const QStringList& buttons,
                                         std::function<void(qint64)> answer) {
    if (questionPresenter()) {
        questionPresenter()(title, buttons, std::move(answer));
        return;
    }
    m_alerts.showAlertWithTitle(title, QString(), buttons, QStringLiteral("VQX3RecordingMenuWindowIdentifier"),
                                QString(), std::move(answer));
}

VQX3QIBRecordingViewController::VQX3QIBRecordingViewController(std::shared_ptr<VQX3CallsSession> session,
                                                               VQX3AlertHandler& alerts, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_alerts(alerts) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationQIBRecordingViewControllerIdentifier);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(VQX3AutomationQIBRecordingWindowRecordingLabelIdentifier);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(VQX3AutomationQIBRecordingTimeLabelIdentifier);
    m_mainButton = new ImageButton(this, QStringLiteral("Record"), VQX3AutomationQIBRecordingWindowMainButtonIdentifier,
                                   MainButtonSide);
    m_retakeButton = makeButton(this, VQX3LocalizedString("VQX3Common.retake", "Retake"),
                                VQX3AutomationQIBRecordingWindowRetakeButtonIdentifier);
    m_useButton = makeButton(this, QStringLiteral("Use"), VQX3AutomationQIBRecordingWindowUseButtonIdentifier);
    auto* closeButton = new ImageButton(this, VQX3LocalizedString("VQX3Common.close", "Close"),
                                        VQX3AutomationQIBRecordingWindowCloseButtonIdentifier, CloseButtonSide);
    closeButton->setImages(QStringLiteral("qib-ca-x-n"), QStringLiteral("qib-ca-x-h"));
    m_closeButton = closeButton;
    QWidget* topContainer = sheetContainer(this, QStringLiteral("VQX3White"));
    auto* top = new QHBoxLayout(topContainer);
    top->addWidget(m_closeButton);
    top->addStretch();
    top->addWidget(m_titleLabel);
    top->addStretch();
    top->addWidget(m_timeLabel);
    QWidget* bottomContainer = sheetContainer(this, QStringLiteral("VQX3White"));
    auto* bottom = new QHBoxLayout(bottomContainer);
    bottom->addWidget(m_retakeButton);
    bottom->addStretch();
    bottom->addWidget(m_mainButton);
    bottom->addStretch();
    bottom->addWidget(m_useButton);
    buildMainView();
    QWidget* separator = sheetContainer(this, QStringLiteral("VQX3MidGray"));
    separator->setFixedHeight(1);
    // The sheet's own background: the theme's light grey at half opacity.
    setAutoFillBackground(true);
    QPalette backdrop = palette();
    QColor light = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray"));
    light.setAlphaF(0.5);
    backdrop.setColor(QPalette::Window, light);
    setPalette(backdrop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topContainer);
    layout->addWidget(m_mainView);
    layout->addWidget(separator);
    layout->addWidget(bottomContainer);
    connectControls();
    m_self = std::make_shared<RecorderForwarder>(QPointer<VQX3QIBRecordingViewController>(this));

    observeCallsAndDevices();
}

// The main view: the level meter or the picture, with the playback bar under it, and
// the notice laid over it while a call holds the devices.
void VQX3QIBRecordingViewController::buildMainView() {
    m_mainView = new QWidget(this);
    m_mainView->setObjectName(VQX3AutomationQIBRecordingMainViewIdentifier);
    m_levelIndicator = new VQX3MediaLevelIndicatorView(m_mainView);
    m_preview = new VQX3QIBCapturePreviewView(m_mainView);
    m_mediaTimelineView = new QWidget(m_mainView);
    m_mediaTimelineView->setObjectName(VQX3AutomationQIBRecordingTimelineIdentifier);
    auto* slider = new VQX3DeviceSettingsSlider(m_mediaTimelineView);
    // Drawn as the device settings' level sliders: the played part filled over the bar.
    slider->setKnobImageName(QStringLiteral("avsett-slider-knob"));
    slider->setVolumeColorName(QStringLiteral("VQX3Azure"));
    slider->setBackgroundColorName(QStringLiteral("VQX3BlueGray"));
    m_slider = slider;
    m_slider->setObjectName(VQX3AutomationQIBRecordingSliderIdentifier);
    m_slider->setAccessibleName(VQX3LocalizedString("VQX3QIBRecordingPlaybackPosition", "Playback position"));
    m_slider->setRange(0, SliderSteps);
    m_timeCounterLabel = new QLabel(m_mediaTimelineView);
    m_timeCounterLabel->setObjectName(VQX3AutomationQIBRecordingPositionLabelIdentifier);
    m_durationTimeLabel = new QLabel(m_mediaTimelineView);
    m_durationTimeLabel->setObjectName(VQX3AutomationQIBRecordingDurationLabelIdentifier);
    for (QLabel* label : {m_timeCounterLabel, m_durationTimeLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        label->setPalette(palette);
    }
    auto* timeline = new QHBoxLayout(m_mediaTimelineView);
    timeline->setContentsMargins(6, 0, 6, 0);
    timeline->addWidget(m_timeCounterLabel);
    timeline->addWidget(m_slider, 1);
    timeline->addWidget(m_durationTimeLabel);
    auto* main = new QVBoxLayout(m_mainView);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(m_levelIndicator, 0, Qt::AlignCenter);
    main->addWidget(m_preview, 1);
    main->addWidget(m_mediaTimelineView);
    m_mainView->setAutoFillBackground(true);
    QPalette dark = m_mainView->palette();
    dark.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    m_mainView->setPalette(dark);

    // Laid over the main view while a call holds the devices.
    m_errorView =
        new QLabel(VQX3LocalizedString("VQX3QIBRecordingMediaDevicesInUse", "Media devices are in use"), m_mainView);
    m_errorView->setObjectName(VQX3AutomationQIBRecordingErrorViewIdentifier);
    m_errorView->setAlignment(Qt::AlignCenter);
    m_errorView->setAutoFillBackground(true);
    QPalette errorPalette = m_errorView->palette();
    errorPalette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    errorPalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_errorView->setPalette(errorPalette);
    m_errorView->hide();
    m_mainView->installEventFilter(this);
}

void VQX3QIBRecordingViewController::connectControls() {
    connect(m_mainButton, &QPushButton::clicked, this, [this] { recordAction(); });
    connect(m_retakeButton, &QPushButton::clicked, this, [this] { retakeAction(); });
    connect(m_useButton, &QPushButton::clicked, this, [this] { useAction(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeAction(); });
    connect(m_slider, &QSlider::sliderPressed, this, [this] { sliderAction(SliderPressed); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { sliderAction(SliderReleased); });
    connect(m_slider, &QSlider::sliderMoved, this, [this] { sliderAction(SliderMoved); });
}

// The calls that take or free the devices, and the devices chosen while ready to record.
void VQX3QIBRecordingViewController::observeCallsAndDevices() {
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name :
         {VQX3NotificationCallDidEstablish, VQX3CallDidEndNotification, VQX3NotificationConferenceDidHold,
          VQX3CallDidHoldNotification, VQX3NotificationConferenceDidUnhold, VQX3CallDidUnholdNotification,
          VQX3CallDidUpdateVideoChannelsNotification, VQX3ConferenceDidUpdateVideoChannelsNotification,
          VQX3CallDidChangeCapabilitiesNotification, VQX3ConferenceDidUpdateCapabilitiesNotification}) {
        m_observers.push_back(center.addObserver(
            name, [this](const Notification&) { callsDidChange(); }, this));
    }
    m_observers.push_back(center.addObserver(
        VQX3CallDidDeescalateToAudioNotification, [this](const Notification&) { callsDidChange(true); }, this));
    m_observers.push_back(center.addObserver(
        VQX3MicrophoneDeviceChanged,
        [this](const Notification&) {
            if (m_state == RecordingState::Ready) {
                bindDevices();
            }
        },
        this));
    m_observers.push_back(center.addObserver(
        VQX3DevicesDidChangeCameraNotification,
        [this](const Notification&) {
            if (m_state == RecordingState::Ready) {
                bindDevices();
            }
        },
        this));
}

VQX3QIBRecordingViewController::~VQX3QIBRecordingViewController() {
    m_observers.clear();
    if (m_state == RecordingState::Playing) {
        pauseMusic(false);
    }
    if (m_activeRecording) {
        m_session->sounds().setQibActiveRecording(false);
    }
    if (m_recorder) {
        m_recorder->stopPreview();
        m_recorder->setDelegate({});
    }
    closeMediaPlayer();
}

QString VQX3QIBRecordingViewController::timeText(double seconds) { return VQX3NSString::stringForTime(seconds); }

int VQX3QIBRecordingViewController::mainViewHeight() const {
    return m_captureType == CaptureType::Audio ? AudioMainViewHeight : PictureMainViewHeight;
}

void VQX3QIBRecordingViewController::setActiveRecording(bool active) {
    m_activeRecording = active;
    m_session->sounds().setQibActiveRecording(active);
}

void VQX3QIBRecordingViewController::pauseMusic(bool pause) {
    if (m_captureType == CaptureType::Photo) {
        return;
    }
    auto sessions = m_session->callSessionManager();
    const int calls = sessions ? sessions->numberOfCallsIncludingPreparativeCalls(false) : 0;
    // A resume keeps the music paused while a call goes on.
    const bool stayPaused = pause || calls >= 1;
    VQX3Log::info(QStringLiteral("[%@] pauseItunesMusic: %hhd (with number of calls:%ld)"), ClassName, int(stayPaused),
                  long(calls));
    VQX3ITunesUtils::pauseITunesPlayback(stayPaused);
}

QString VQX3QIBRecordingViewController::startTitle() const {
    switch (m_captureType) {
    case CaptureType::Audio:
        return VQX3LocalizedString("VQX3QIBRecordingAudioStartTitle", "Record an Audio Message");
    case CaptureType::Video:
        return VQX3LocalizedString("VQX3QIBRecordingVideoStartTitle", "Record a Video Message");
    default:
        return VQX3LocalizedString("VQX3QIBRecordingPhotoStartTitle", "Take a Photo");
    }
}

void VQX3QIBRecordingViewController::setCaptureType(CaptureType captureType) {
    m_captureType = captureType;
    auto delegate = m_recordDelegate.lock();
    switch (m_captureType) {
    case CaptureType::Audio: {
        m_recorder = std::make_shared<KXAudioRecorder>();
        m_recorder->setBitRate(AudioBitRate);
        const qint64 size = delegate ? delegate->maxAllowedAudioSizeForRecordingViewController(*this) : 0;
        m_maxRecordTime = int(std::max<qint64>(size, 0) / AudioBitRate);
        m_recorder->setMaxRecordedDuration(m_maxRecordTime);
        m_useButton->setText(VQX3LocalizedString("VQX3QIBRecordingUseAudioButtonTitle", "Use Audio"));
        break;
    }
    case CaptureType::Video: {
        m_recorder = std::make_shared<KXVideoRecorder>();
        const qint64 size = delegate ? delegate->maxAllowedVideoSizeForRecordingViewController(*this) : 0;
        m_maxRecordTime = int(std::max<qint64>(size, 0) / VideoBytesPerSecond);
        m_recorder->setMaxRecordedDuration(m_maxRecordTime);
        m_useButton->setText(VQX3LocalizedString("VQX3QIBRecordingUseVideoButtonTitle", "Use Video"));
        break;
    }
    default:
        m_recorder = std::make_shared<KXImageRecorder>();
        m_maxRecordTime = 0;
        m_useButton->setText(VQX3LocalizedString("VQX3QIBRecordingUsePhotoButtonTitle", "Use Photo"));
        break;
    }
    m_useButton->setAccessibleName(m_useButton->text());
    m_recorder->setDelegate(m_self);
    m_mainView->setFixedHeight(mainViewHeight());
    m_levelIndicator->setVisible(m_captureType == CaptureType::Audio);
    m_preview->setVisible(m_captureType != CaptureType::Audio);
    setRecordingState(RecordingState::Ready);
}

void VQX3QIBRecordingViewController::bindDevices() {
    if (!m_recorder) {
        return;
    }
    if (!KXMediaServicesInstance::isMediaEngineStarted()) {
        // The recorder's devices are the media engine's: it starts now, and they are bound
        // once it has (the main button waits meanwhile).
        m_mainButton->setEnabled(false);
        QPointer<VQX3QIBRecordingViewController> self(this);
        KXMediaServicesInstance::startMediaEngine([self] {
            if (self) {
                self->bindDevices();
            }
        });
        return;
    }
    const Devices devices = selectedDevices(*m_session);
    m_recorder->setAudioCaptureDeviceWithUniqueID(devices.microphoneId);
    m_recorder->setVideoCaptureDeviceWithUniqueID(devices.cameraId);
    m_unavailableReason.clear();
    if (!m_recorder->hasCaptureDevices()) {
        switch (m_captureType) {
        case CaptureType::Audio:
            m_unavailableReason = QStringLiteral("No microphone is available: nothing can be recorded.");
            break;
        case CaptureType::Video:
            m_unavailableReason = QStringLiteral("A video message needs a camera and a microphone: "
                                                 "nothing can be recorded.");
            break;
        default:
            m_unavailableReason = QStringLiteral("No camera is available: no photo can be taken.");
            break;
        }
    } else if (m_captureType != CaptureType::Photo && m_maxRecordTime <= 0) {
        // A limit below one second's worth allows no recording at all.
        m_unavailableReason = QStringLiteral("The message size limit allows no recording.");
    }
    if (!m_unavailableReason.isEmpty()) {
        VQX3Log::info(QStringLiteral("[%@] %@"), ClassName, m_unavailableReason);
    }
    updateMainButtonEnabled();
    // The camera's picture, once the recorder has its camera.
    if (m_captureType != CaptureType::Audio && !devices.cameraId.isEmpty()) {
        QPointer<VQX3QIBRecordingViewController> self(this);
        dispatchMain([self] {
            if (self && self->m_state == RecordingState::Ready && !self->m_mediaDevicesInUse) {
                self->startPreview();
            }
        });
    }
}

void VQX3QIBRecordingViewController::updateMainButtonEnabled() {
    m_mainButton->setEnabled(m_unavailableReason.isEmpty() && !m_mediaDevicesInUse);
}

void VQX3QIBRecordingViewController::startPreview() {
    if (m_url.isValid() || !m_recorder) {
        return;
    }
    if (m_captureType == CaptureType::Audio) {
        m_levelIndicator->show();
    } else {
        m_preview->setStillImage(QImage());
        m_recorder->startPreview(m_preview->videoSink());
    }
    updateMainButtonEnabled();
}

void VQX3QIBRecordingViewController::stopPreview() {
    if (m_recorder) {
        m_recorder->stopPreview();
    }
    if (m_captureType == CaptureType::Audio) {
        m_levelIndicator->hide();
    }
    m_mainButton->setEnabled(false);
}

void VQX3QIBRecordingViewController::closeMediaPlayer() {
    if (m_mediaPlayer) {
        m_mediaPlayer->close();
        m_mediaPlayer.reset();
    }
}

void VQX3QIBRecordingViewController::setRecordingState(RecordingState state) {
    VQX3Log::info(QStringLiteral("[%@] setRecordingState: %ld"), ClassName, long(state));
    const RecordingState old = m_state;
    m_state = state;
    emit recordingStateChanged(int(old), int(state));
    switch (state) {
    case RecordingState::Ready:
        showReady();
        break;
    case RecordingState::Recording:
        showRecording();
        break;
    case RecordingState::Captured:
        showCaptured();
        break;
    case RecordingState::Playing:
        pauseMusic(true);
        setMainButtonTitle(QStringLiteral("Pause"));
        imageButton(m_mainButton)->setImages(QStringLiteral("qib-ca-pause-n"), QStringLiteral("qib-ca-pause-h"));
        break;
    default:
        break;
    }
}

void VQX3QIBRecordingViewController::setMainButtonTitle(const QString& title) {
    m_mainButton->setAccessibleName(title);
    m_mainButton->setToolTip(title);
}

// Ready to record: the counters at zero, the full time left, the devices bound.
void VQX3QIBRecordingViewController::showReady() {
    m_slider->setValue(0);
    m_levelIndicator->setCurrentLevel(0);
    m_timeCounterLabel->setText(timeText(0));
    m_durationTimeLabel->setText(timeText(0));
    m_timeLeft = m_maxRecordTime;
    m_timeLabel->setText(timeText(m_timeLeft));
    m_timeLabel->setVisible(m_captureType != CaptureType::Photo);
    setSheetTextColor(m_timeLabel, QStringLiteral("VQX3Black"));
    m_titleLabel->setText(startTitle());
    setSheetTextColor(m_titleLabel, QStringLiteral("VQX3Black"));
    m_mediaTimelineView->hide();
    m_retakeButton->hide();
    m_useButton->hide();
    m_mainButton->show();
    m_levelIndicator->setVisible(m_captureType == CaptureType::Audio);
    setMainButtonTitle(m_captureType == CaptureType::Photo ? QStringLiteral("Take Photo") : QStringLiteral("Record"));
    if (m_captureType == CaptureType::Photo) {
        imageButton(m_mainButton)->setImages(QStringLiteral("qib-ca-photo-n"), QStringLiteral("qib-ca-photo-h"));
    } else {
        imageButton(m_mainButton)->setImages(QStringLiteral("qib-ca-record-n"), QStringLiteral("qib-ca-record-h"));
    }
    m_closeButton->setEnabled(true);
    m_retakeButton->setEnabled(true);
    bindDevices();
}

// Recording: the music paused, the time counting down, a ringing call silenced.
void VQX3QIBRecordingViewController::showRecording() {
    const auto sessions = m_session->callSessionManager();
    pauseMusic(true);
    setActiveRecording(true);
    if (!m_timer || !m_timer->isValid()) {
        QPointer<VQX3QIBRecordingViewController> self(this);
        m_timer = VQX3Timer::scheduledTimerWithTimeInterval(1.0, true, [self] {
            if (self) {
                self->tick();
            }
        });
    }
    m_titleLabel->setText(m_captureType == CaptureType::Audio
                              ? VQX3LocalizedString("VQX3QIBRecordingAudioRecordingTitle", "Recording an Audio Message")
                          : m_captureType == CaptureType::Video
                              ? VQX3LocalizedString("VQX3QIBRecordingVideoRecordingTitle", "Recording a Video Message")
                              : VQX3LocalizedString("VQX3QIBRecordingPhotoRecordingTitle", ""));
    setSheetTextColor(m_titleLabel, QStringLiteral("VQX3PresenceRed"));
    setSheetTextColor(m_timeLabel, QStringLiteral("VQX3PresenceRed"));
    setMainButtonTitle(QStringLiteral("Stop"));
    m_mainButton->setProperty("hoverImageName", QStringLiteral("qib-ca-stop-n"));
    imageButton(m_mainButton)->setNormalImage(m_mainButton->property("normalImageName").toString());
    m_closeButton->setEnabled(false);
    if (sessions && sessions->anyCallInAlertingState()) {
        m_session->sounds().stop(RingingAudioType);
    }
}

// Captured: the playback bar, retake and use; a ringing call rings again.
void VQX3QIBRecordingViewController::showCaptured() {
    const auto sessions = m_session->callSessionManager();
    const bool callActive = sessions && sessions->hasActiveCall();
    pauseMusic(false);
    m_timer.reset();
    m_titleLabel->setText(
        m_captureType == CaptureType::Audio   ? VQX3LocalizedString("VQX3QIBRecordingAudioPlayTitle", "Audio Message")
        : m_captureType == CaptureType::Video ? VQX3LocalizedString("VQX3QIBRecordingVideoPlayTitle", "Video Message")
                                              : VQX3LocalizedString("VQX3QIBRecordingPhotoPlayTitle", "Photo"));
    setSheetTextColor(m_titleLabel, QStringLiteral("VQX3Black"));
    m_mediaTimelineView->setVisible(m_captureType != CaptureType::Photo);
    m_retakeButton->show();
    m_retakeButton->setEnabled(m_captureType == CaptureType::Photo || !callActive);
    m_useButton->show();
    m_mainButton->setVisible(m_captureType != CaptureType::Photo);
    setMainButtonTitle(QStringLiteral("Play"));
    imageButton(m_mainButton)->setImages(QStringLiteral("qib-ca-play-n"), QStringLiteral("qib-ca-play-h"));
    m_levelIndicator->hide();
    m_timeLabel->hide();
    m_closeButton->setEnabled(true);
    if (sessions && sessions->anyCallInAlertingState()) {
        m_session->sounds().start(RingingAudioType);
    }
}

bool VQX3QIBRecordingViewController::isMediaCaptureActive() const { return m_url.isValid() || m_activeRecording; }

void VQX3QIBRecordingViewController::recordAction() {
    switch (m_state) {
    case RecordingState::Ready:
        if (!m_recorder || !m_unavailableReason.isEmpty() || m_mediaDevicesInUse) {
            return; // said so already; nothing is recorded
        }
        setRecordingState(RecordingState::Starting);
        if (m_captureType == CaptureType::Photo) {
            showFlash();
        }
        m_recorder->start();
        break;
    case RecordingState::Recording:
        setRecordingState(RecordingState::Stopping);
        stopRecording();
        break;
    case RecordingState::Captured:
        if (!m_mediaPlayer) {
            return;
        }
        if (m_slider->value() == m_slider->maximum()) {
            m_mediaPlayer->seekToTime(0);
        }
        m_mediaPlayer->play();
        setRecordingState(RecordingState::Playing);
        break;
    case RecordingState::Playing:
        if (m_mediaPlayer) {
            m_mediaPlayer->pause();
        }
        setRecordingState(RecordingState::Captured);
        break;
    default:
        break;
    }
}

void VQX3QIBRecordingViewController::showFlash() {
    // A white view over the picture for a moment, as a camera's flash.
    auto* flash = new QWidget(m_preview);
    flash->setObjectName(VQX3AutomationQIBRecordingFlashIdentifier);
    flash->setAutoFillBackground(true);
    QPalette palette = flash->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    flash->setPalette(palette);
    flash->setGeometry(m_preview->rect());
    flash->show();
    QPointer<QWidget> guarded(flash);
    dispatchAfter(0.2, flash, [guarded] {
        if (guarded) {
            guarded->deleteLater();
        }
    });
}

void VQX3QIBRecordingViewController::sliderAction(int phase) {
    if (!m_mediaPlayer) {
        return;
    }
    const double fraction = double(m_slider->value()) / double(m_slider->maximum());
    switch (phase) {
    case SliderPressed:
        m_sliderDragging = true;
        m_mediaPlayer->seekToTimeAsPercentage(fraction);
        m_mediaPlayer->pause();
        break;
    case SliderReleased:
        m_sliderDragging = false;
        m_mediaPlayer->play();
        break;
    case SliderMoved:
        m_mediaPlayer->seekToTimeAsPercentage(fraction);
        break;
    default:
        break;
    }
}

void VQX3QIBRecordingViewController::playerTimeDidChange(double currentTime, double duration) {
    m_timeCounterLabel->setText(timeText(currentTime));
    if (duration > 0) {
        m_durationTimeLabel->setText(timeText(duration));
    }
    if (m_state == RecordingState::Playing && duration > 0 && currentTime >= duration) {
        setRecordingState(RecordingState::Captured);
        m_sliderDragging = false;
    }
    if (!m_sliderDragging && duration > 0) {
        m_slider->setValue(int(std::lround(std::clamp(currentTime / duration, 0.0, 1.0) * m_slider->maximum())));
    }
}

void VQX3QIBRecordingViewController::showMediaDevicesError() {
    stopPreview();
    m_mediaDevicesInUse = true;
    m_errorView->setGeometry(m_mainView->rect());
    m_errorView->show();
    m_errorView->raise();
}

void VQX3QIBRecordingViewController::removeMediaDevicesError() {
    if (!m_mediaDevicesInUse) {
        return;
    }
    m_mediaDevicesInUse = false;
    m_errorView->hide();
}

bool VQX3QIBRecordingViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mainView && event->type() == QEvent::Resize) {
        m_errorView->setGeometry(m_mainView->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3QIBRecordingViewController::callsDidChange(bool deescalatedToAudio) {
    auto sessions = m_session->callSessionManager();
    bool blocking = sessions && sessions->hasActiveCall();
    if (blocking && m_captureType == CaptureType::Photo) {
        // A photo needs only the camera: only a call that carries video takes it.
        const auto active = sessions->findActiveCall();
        blocking = active && active->media().callHasVideo();
    }
    if (blocking) {
        switch (m_state) {
        case RecordingState::Recording:
            if (m_captureType != CaptureType::Photo) {
                setRecordingState(RecordingState::Stopping);
                stopRecording();
            }
            break;
        case RecordingState::Ready:
            showMediaDevicesError();
            break;
        case RecordingState::Captured:
        case RecordingState::Playing:
            m_retakeButton->setEnabled(false);
            break;
        default:
            break;
        }
    } else {
        removeMediaDevicesError();
        startPreview();
        setRecordingState(m_state);
    }
    if (deescalatedToAudio && blocking) {
        removeMediaDevicesError();
        startPreview();
        setRecordingState(m_state);
    }
}

void VQX3QIBRecordingViewController::stopRecording() {
    if (!m_activeRecording || !m_recorder) {
        return;
    }
    setActiveRecording(false);
    if (m_captureType != CaptureType::Photo) {
        m_recorder->stop();
    }
    m_retakeButton->setEnabled(false);
}

void VQX3QIBRecordingViewController::tick() {
    m_timeLeft = std::max(m_timeLeft - 1, 0);
    m_timeLabel->setText(timeText(m_timeLeft));
    // The record button blinks once a second while recording.
    if (m_captureType == CaptureType::Photo) {
        return;
    }
    const bool lit = m_mainButton->property("normalImageName").toString() == QLatin1String("qib-ca-record-n");
    imageButton(m_mainButton)
        ->setNormalImage(lit ? QStringLiteral("qib-ca-record-b") : QStringLiteral("qib-ca-record-n"));
}

void VQX3QIBRecordingViewController::recorderDidStartRecordingToFileAtURL(KXMediaRecorder&, const QUrl&) {
    if (m_state == RecordingState::Starting) {
        setRecordingState(RecordingState::Recording);
    }
}

void VQX3QIBRecordingViewController::recorderDidFinishRecordingToFileAtURL(KXMediaRecorder&, const QUrl& url) {
    setActiveRecording(false);
    m_url = url;
    if (m_captureType == CaptureType::Photo) {
        m_recorder->stopPreview();
        QImageReader reader(url.toLocalFile(), "jpeg");
        const QImage photo = reader.read();
        // A file that is no JPEG image leaves the live picture; Use still hands it over.
        if (!photo.isNull()) {
            m_preview->setStillImage(photo);
        }
        setRecordingState(RecordingState::Captured);
        return;
    }
    closeMediaPlayer();
    m_mediaPlayer = std::make_unique<KXMediaPlayer>(url);
    QPointer<VQX3QIBRecordingViewController> self(this);
    m_mediaPlayer->setTimeObserver([self](double currentTime, double duration) {
        if (self) {
            self->playerTimeDidChange(currentTime, duration);
        }
    });
    m_durationTimeLabel->setText(timeText(m_mediaPlayer->duration()));
    if (m_captureType == CaptureType::Video) {
        m_recorder->stopPreview();
        m_mediaPlayer->setVideoSink(m_preview->videoSink());
    }
    setRecordingState(RecordingState::Captured);
    NotificationCenter::defaultCenter().post(DidFinishRecordingNotification);
}

void VQX3QIBRecordingViewController::recorderHasAudioLevel(KXMediaRecorder&, float level) {
    if (m_captureType == CaptureType::Audio) {
        m_levelIndicator->setCurrentLevel(VQX3MediaLevelIndicatorView::levelForAudioLevel(level));
    }
}

void VQX3QIBRecordingViewController::recorderDidFinishRecordingWithError(KXMediaRecorder&, const Error& error) {
    setActiveRecording(false);
    VQX3Log::error(QStringLiteral("[%@] Finish recording with error: %@"), ClassName, error.description());
    m_alerts.handleError(error, QStringLiteral("VQX3RecordingMenuWindowIdentifier"), {});
    m_timer.reset();
    setRecordingState(RecordingState::Ready);
}

void VQX3QIBRecordingViewController::discardResult() {
    if (m_url.isLocalFile()) {
        QFile::remove(m_url.toLocalFile());
    }
    m_url = QUrl();
}

void VQX3QIBRecordingViewController::retakeAction() {
    const QString title =
        m_captureType == CaptureType::Audio
            ? VQX3LocalizedString("VQX3QIBRecordingRetakeAudioAlertTitle",
                                  "Are you sure you want to retake recorded audio message?")
        : m_captureType == CaptureType::Video
            ? VQX3LocalizedString("VQX3QIBRecordingRetakeVideoAlertTitle",
                                  "Are you sure you want to retake recorded video message?")
            : VQX3LocalizedString("VQX3QIBRecordingRetakePhotoAlertTitle", "Are you sure you want to retake photo?");
    QPointer<VQX3QIBRecordingViewController> self(this);
    ask(title, {VQX3LocalizedString("VQX3Common.cancel", "Cancel"), VQX3LocalizedString("VQX3Common.retake", "Retake")},
        [self](qint64 index) {
            if (self && index == 1) {
                self->discardResult();
                self->setRecordingState(RecordingState::Ready);
                self->closeMediaPlayer();
                self->m_preview->clear();
                self->startPreview();
            }
        });
}

void VQX3QIBRecordingViewController::useAction() {
    if (!m_url.isLocalFile()) {
        return;
    }
    const QString path = m_url.toLocalFile();
    m_url = QUrl(); // the file now belongs to the attachment
    if (auto delegate = m_recordDelegate.lock()) {
        delegate->recordingViewControllerWillAddRecordedAttachmentForPath(*this, path);
    }
    emit closeRequested();
}

void VQX3QIBRecordingViewController::closeAction() {
    stopRecording();
    if (!m_url.isValid()) {
        emit closeRequested();
        return;
    }
    const QString title = m_captureType == CaptureType::Audio
                              ? VQX3LocalizedString("VQX3QIBRecordingCloseAudioAlertTitle",
                                                    "Are you sure you want to close recorded audio message?")
                          : m_captureType == CaptureType::Video
                              ? VQX3LocalizedString("VQX3QIBRecordingCloseVideoAlertTitle",
                                                    "Are you sure you want to close recorded video message?")
                              : VQX3LocalizedString("VQX3QIBRecordingClosePhotoAlertTitle",
                                                    "Are you sure you want to close taken photo?");
    QPointer<VQX3QIBRecordingViewController> self(this);
    ask(title, {VQX3LocalizedString("VQX3Common.close", "Close"), VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        [self](qint64 index) {
            if (self && index == 0) {
                self->discardResult();
                emit self->closeRequested();
            }
        });
}
