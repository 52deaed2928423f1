#include "VQX3QIBRecordingViewController.h"

#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
std::function<VQX3QIBRecordingViewController::Devices()>& deviceProvider() {
    static std::function<VQX3QIBRecordingViewController::Devices()> provider;
    return provider;
}

VQX3QIBRecordingViewController::Question& questionPresenter() {
    static VQX3QIBRecordingViewController::Question presenter;
    return presenter;
}

VQX3QIBRecordingViewController::Devices selectedDevices() {
    if (deviceProvider()) {
        return deviceProvider()();
    }
    VQX3QIBRecordingViewController::Devices devices;
    if (auto model = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
        if (auto microphone = model->selectedMicrophoneDevice()) {
            devices.microphoneId = microphone->guid();
        }
        if (auto camera = model->selectedCameraDevice()) {
            devices.cameraId = camera->uniqueID();
        }
    }
    return devices;
}

QString timeText(int seconds) {
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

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

private:
    QPointer<VQX3QIBRecordingViewController> m_sheet;
};

QPushButton* makeButton(QWidget* parent, const QString& title, const QString& objectName) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    return button;
}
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
    VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        title, QString(), buttons, QStringLiteral("VQX3RecordingMenuWindowIdentifier"), QString(), std::move(answer));
}

VQX3QIBRecordingViewController::VQX3QIBRecordingViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VQX3QIBRecordingViewController"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("VQX3AutomationQIBRecordingWindowRecordingLabelIdentifier"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("VQX3QIBRecordingTimeLabel"));
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("VQX3QIBRecordingErrorLabel"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    m_mainButton = makeButton(this, QStringLiteral("Record"),
                              QStringLiteral("VQX3AutomationQIBRecordingWindowMainButtonIdentifier"));
    m_retakeButton = makeButton(this, VQX3LocalizedString("VQX3Common.retake", "Retake"),
                                QStringLiteral("VQX3AutomationQIBRecordingWindowRetakeButtonIdentifier"));
    m_useButton =
        makeButton(this, QStringLiteral("Use"), QStringLiteral("VQX3AutomationQIBRecordingWindowUseButtonIdentifier"));
    m_closeButton = makeButton(this, VQX3LocalizedString("VQX3Common.close", "Close"),
                               QStringLiteral("VQX3AutomationQIBRecordingWindowCloseButtonIdentifier"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_closeButton);
    top->addStretch();
    top->addWidget(m_titleLabel);
    top->addStretch();
    top->addWidget(m_timeLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_retakeButton);
    bottom->addStretch();
    bottom->addWidget(m_mainButton);
    bottom->addStretch();
    bottom->addWidget(m_useButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_errorLabel);
    layout->addLayout(bottom);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    connect(m_mainButton, &QPushButton::clicked, this, [this] { recordAction(); });
    connect(m_retakeButton, &QPushButton::clicked, this, [this] { retakeAction(); });
    connect(m_useButton, &QPushButton::clicked, this, [this] { useAction(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeAction(); });
    m_self = std::make_shared<RecorderForwarder>(QPointer<VQX3QIBRecordingViewController>(this));
}

VQX3QIBRecordingViewController::~VQX3QIBRecordingViewController() {
    if (m_recorder) {
        m_recorder->setDelegate({});
    }
}

QString VQX3QIBRecordingViewController::startTitle() const {
    switch (m_captureType) {
    case Audio:
        return VQX3LocalizedString("VQX3QIBRecordingAudioStartTitle", "Record an Audio Message");
    case Video:
        return VQX3LocalizedString("VQX3QIBRecordingVideoStartTitle", "Record a Video Message");
    default:
        return VQX3LocalizedString("VQX3QIBRecordingPhotoStartTitle", "Take a Photo");
    }
}

void VQX3QIBRecordingViewController::setCaptureType(int captureType) {
    m_captureType = std::clamp(captureType, int(Audio), int(Photo));
    auto delegate = m_recordDelegate.lock();
    switch (m_captureType) {
    case Audio: {
        m_recorder = std::make_shared<KXAudioRecorder>();
        m_recorder->setBitRate(AudioBitRate);
        const qint64 size = delegate ? delegate->maxAllowedAudioSizeForRecordingViewController(*this) : 0;
        m_maxRecordTime = int(std::max<qint64>(size, 0) / AudioBitRate);
        m_recorder->setMaxRecordedDuration(m_maxRecordTime);
        m_useButton->setText(VQX3LocalizedString("VQX3QIBRecordingUseAudioButtonTitle", "Use Audio"));
        break;
    }
    case Video: {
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
    setRecordingState(Ready);
}

void VQX3QIBRecordingViewController::bindDevices() {
    if (!m_recorder) {
        return;
    }
    const Devices devices = selectedDevices();
    m_recorder->setAudioCaptureDeviceWithUniqueID(devices.microphoneId);
    m_recorder->setVideoCaptureDeviceWithUniqueID(devices.cameraId);
    m_unavailableReason.clear();
    if (!m_recorder->hasCaptureDevices()) {
        switch (m_captureType) {
        case Audio:
            m_unavailableReason = QStringLiteral("No microphone is available: nothing can be recorded.");
            break;
        case Video:
            m_unavailableReason = QStringLiteral("A video message needs a camera and a microphone: "
                                                 "nothing can be recorded.");
            break;
        default:
            m_unavailableReason = QStringLiteral("No camera is available: no photo can be taken.");
            break;
        }
    } else if (m_captureType != Photo && m_maxRecordTime <= 0) {
        // A limit below one second's worth allows no recording at all.
        m_unavailableReason = QStringLiteral("The message size limit allows no recording.");
    }
    m_errorLabel->setText(m_unavailableReason);
    m_errorLabel->setVisible(!m_unavailableReason.isEmpty());
    m_mainButton->setEnabled(m_unavailableReason.isEmpty());
}

void VQX3QIBRecordingViewController::setRecordingState(int state) {
    VQX3Log::info(QStringLiteral("[%@] setRecordingState: %ld"), ClassName, long(state));
    m_state = state;
    switch (state) {
    case Ready:
        m_timeLeft = m_maxRecordTime;
        m_timeLabel->setText(timeText(m_timeLeft));
        m_timeLabel->setVisible(m_captureType != Photo);
        m_titleLabel->setText(startTitle());
        m_retakeButton->hide();
        m_useButton->hide();
        m_mainButton->show();
        m_mainButton->setText(m_captureType == Photo ? QStringLiteral("Take Photo") : QStringLiteral("Record"));
        m_mainButton->setAccessibleName(m_mainButton->text());
        m_closeButton->setEnabled(true);
        bindDevices();
        break;
    case Recording:
        m_activeRecording = true;
        if (!m_timer->isActive()) {
            m_timer->start();
        }
        m_titleLabel->setText(
            m_captureType == Audio
                ? VQX3LocalizedString("VQX3QIBRecordingAudioRecordingTitle", "Recording an Audio Message")
                : VQX3LocalizedString("VQX3QIBRecordingVideoRecordingTitle", "Recording a Video Message"));
        m_mainButton->setText(QStringLiteral("Stop"));
        m_mainButton->setAccessibleName(m_mainButton->text());
        m_closeButton->setEnabled(false);
        break;
    case Captured:
        m_timer->stop();
        m_titleLabel->setText(
            m_captureType == Audio   ? VQX3LocalizedString("VQX3QIBRecordingAudioPlayTitle", "Audio Message")
            : m_captureType == Video ? VQX3LocalizedString("VQX3QIBRecordingVideoPlayTitle", "Video Message")
                                     : VQX3LocalizedString("VQX3QIBRecordingPhotoPlayTitle", "Photo"));
        m_retakeButton->show();
        m_retakeButton->setEnabled(true);
        m_useButton->show();
        m_mainButton->hide();
        m_timeLabel->hide();
        m_closeButton->setEnabled(true);
        break;
    default:
        break;
    }
}

bool VQX3QIBRecordingViewController::isMediaCaptureActive() const { return m_url.isValid() || m_activeRecording; }

void VQX3QIBRecordingViewController::recordAction() {
    switch (m_state) {
    case Ready:
        if (!m_recorder || !m_unavailableReason.isEmpty()) {
            return; // said so already; nothing is recorded
        }
        setRecordingState(Starting);
        m_recorder->start();
        break;
    case Recording:
        setRecordingState(Stopping);
        stopRecording();
        break;
    default:
        break;
    }
}

void VQX3QIBRecordingViewController::stopRecording() {
    if (!m_activeRecording || !m_recorder) {
        return;
    }
    m_activeRecording = false;
    if (m_captureType != Photo) {
        m_recorder->stop();
    }
    m_retakeButton->setEnabled(false);
}

void VQX3QIBRecordingViewController::tick() {
    m_timeLeft = std::max(m_timeLeft - 1, 0);
    m_timeLabel->setText(timeText(m_timeLeft));
}

void VQX3QIBRecordingViewController::recorderDidStartRecordingToFileAtURL(KXMediaRecorder&, const QUrl&) {
    if (m_state == Starting) {
        setRecordingState(Recording);
    }
}

void VQX3QIBRecordingViewController::recorderDidFinishRecordingToFileAtURL(KXMediaRecorder&, const QUrl& url) {
    m_activeRecording = false;
    m_url = url;
    setRecordingState(Captured);
    if (m_captureType != Photo) {
        NotificationCenter::defaultCenter().post(DidFinishRecordingNotification);
    }
}

void VQX3QIBRecordingViewController::recorderDidFinishRecordingWithError(KXMediaRecorder&, const Error& error) {
    m_activeRecording = false;
    m_timer->stop();
    VQX3Log::error(QStringLiteral("[%@] Finish recording with error: %@"), ClassName, error.description());
    setRecordingState(Ready);
    if (m_unavailableReason.isEmpty()) {
        m_errorLabel->setText(error.localizedDescription());
        m_errorLabel->show();
    }
}

void VQX3QIBRecordingViewController::discardResult() {
    if (m_url.isLocalFile()) {
        QFile::remove(m_url.toLocalFile());
    }
    m_url = QUrl();
}

void VQX3QIBRecordingViewController::retakeAction() {
    const QString title =
        m_captureType == Audio ? VQX3LocalizedString("VQX3QIBRecordingRetakeAudioAlertTitle",
                                                     "Are you sure you want to retake recorded audio message?")
        : m_captureType == Video
            ? VQX3LocalizedString("VQX3QIBRecordingRetakeVideoAlertTitle",
                                  "Are you sure you want to retake recorded video message?")
            : VQX3LocalizedString("VQX3QIBRecordingRetakePhotoAlertTitle", "Are you sure you want to retake photo?");
    QPointer<VQX3QIBRecordingViewController> self(this);
    ask(title, {VQX3LocalizedString("VQX3Common.cancel", "Cancel"), VQX3LocalizedString("VQX3Common.retake", "Retake")},
        [self](qint64 index) {
            if (self && index == 1) {
                self->discardResult();
                self->setRecordingState(Ready);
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
    const QString title =
        m_captureType == Audio   ? VQX3LocalizedString("VQX3QIBRecordingCloseAudioAlertTitle",
                                                       "Are you sure you want to close recorded audio message?")
        : m_captureType == Video ? VQX3LocalizedString("VQX3QIBRecordingCloseVideoAlertTitle",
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
