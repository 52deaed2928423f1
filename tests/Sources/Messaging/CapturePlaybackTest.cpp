#include "MessagingCallsFixture.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"

#include "Sources/Messaging/VQX3MediaLevelIndicatorView.h"
#include "Sources/Messaging/VQX3MediaPlaybackTouchBarController.h"
#include "Sources/Messaging/VQX3QIBCapturePreviewView.h"
#include "Sources/Messaging/VQX3QIBRecordingViewController.h"

#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Media/KXMediaPlayer.h"
#include "Platform/VornuKexcore/Media/KXMediaRecorder.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Toolkit/VQX3Sliders.h"

#include "support/TestSupport.h"

#include <QAudioBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Without a sound server Qt's GStreamer backend never prerolls a file, so its length
// stays unknown; the FFmpeg backend reads it from the file. Chosen before anything of
// Qt Multimedia starts.
const bool ffmpegMediaBackend = [] {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
    return true;
}();

class PlaybackHost : public VQX3QIBRecordingViewControllerDelegate {
public:
    qint64 maxAllowedAudioSizeForRecordingViewController(VQX3QIBRecordingViewController&) override { return 1048576; }
    qint64 maxAllowedVideoSizeForRecordingViewController(VQX3QIBRecordingViewController&) override { return 10485760; }
    void recordingViewControllerWillAddRecordedAttachmentForPath(VQX3QIBRecordingViewController&,
                                                                 const QString& path) override {
        added.append(path);
    }
    QStringList added;
};

// The capture sheet over the simulated devices, with Alice's call engine beside it.
class CapturePlaybackTest : public MessagingCallsTest {
protected:
    void SetUp() override {
        (void)ffmpegMediaBackend;
        MessagingCallsTest::SetUp();
        SimulatedMediaDevices::sharedInstance().setRecordsSimulatedMedia(true);
        host = std::make_shared<PlaybackHost>();
    }
    void TearDown() override {
        sheet.reset();
        MessagingCallsTest::TearDown();
    }
    void openSheet(VQX3CaptureType type, const QString& microphone, const QString& camera) {
        VQX3QIBRecordingViewController::setDeviceProvider([microphone, camera] {
            return VQX3QIBRecordingViewController::Devices{microphone, camera};
        });
        sheet = std::make_unique<VQX3QIBRecordingViewController>(
            std::make_shared<TestSupport::DefaultContainerSession>(), VQX3AlertHandler::sharedInstance());
        sheet->setRecordDelegate(host);
        sheet->setCaptureType(type);
        sheet->resize(420, type == VQX3CaptureType::Audio ? 150 : 320);
        sheet->show();
        settle();
    }
    template <typename T>
    T* control(const QString& name) const {
        return sheet->findChild<T*>(name);
    }
    QPushButton* mainButton() const {
        return control<QPushButton>(VQX3AutomationQIBRecordingWindowMainButtonIdentifier);
    }
    QPushButton* retakeButton() const {
        return control<QPushButton>(VQX3AutomationQIBRecordingWindowRetakeButtonIdentifier);
    }
    QLabel* errorView() const { return control<QLabel>(VQX3AutomationQIBRecordingErrorViewIdentifier); }
    // Records an audio message of about that many seconds.
    void recordAudio(double seconds) {
        QTest::mouseClick(mainButton(), Qt::LeftButton);
        EXPECT_EQ(sheet->recordingState(), VQX3RecordingState::Starting);
        ASSERT_TRUE(TestSupport::runUntil([&] { return sheet->recordingState() == VQX3RecordingState::Recording; }));
        for (double done = 0; done < seconds; done += 0.5) {
            advance(0.5);
        }
    }
    std::shared_ptr<VQX3CallSession> establishCall() {
        auto session = calls->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
        if (!session) {
            return nullptr;
        }
        EXPECT_TRUE(TestSupport::runUntil([&] { return session->callState() != KXCallState::Idle; }));
        advance(0.5);
        advance(2.0);
        EXPECT_EQ(session->callState(), KXCallState::Established);
        return session;
    }

    std::shared_ptr<PlaybackHost> host;
    std::unique_ptr<VQX3QIBRecordingViewController> sheet;
};
TEST(CaptureLevelTest, TheMeterFollowsTheLoudestSampleOfEachStretch) {
    struct Case {
        float peak;
        int meter;
        int lit;
    };
    for (const Case& c : {Case{0.0f, 0, 0}, Case{0.05f, 0, 0}, Case{0.35f, 3, 3}, Case{0.5f, 5, 5}, Case{0.8f, 8, 8},
                          Case{1.0f, 10, 8}}) {
        const float level = KXMediaRecorder::audioLevelOfBuffer(KXMediaRecorder::toneBuffer(c.peak, 800));
        EXPECT_NEAR(level, c.peak, 0.001) << c.peak;
        const int meter = VQX3MediaLevelIndicatorView::levelForAudioLevel(level);
        EXPECT_EQ(meter, c.meter) << c.peak;
        int lit = 0;
        for (int i = 0; i < VQX3MediaLevelIndicatorView::BarCount; ++i) {
            lit += VQX3MediaLevelIndicatorView::isBarLit(i, meter) ? 1 : 0;
        }
        EXPECT_EQ(lit, c.lit) << c.peak;
    }
    // Nothing to measure, or nonsense from a recorder.
    EXPECT_EQ(KXMediaRecorder::audioLevelOfBuffer(QAudioBuffer()), 0.0f);
    EXPECT_EQ(VQX3MediaLevelIndicatorView::levelForAudioLevel(-0.5f), 0);
    EXPECT_EQ(VQX3MediaLevelIndicatorView::levelForAudioLevel(std::nanf("")), 0);

    // 8 bars, (width - 21) / 8 wide, 3 points apart, full height.
    const auto bars = VQX3MediaLevelIndicatorView::barRects(QSizeF(101, 12));
    ASSERT_EQ(bars.size(), 8);
    EXPECT_EQ(bars[0], QRectF(0, 0, 10, 12));
    EXPECT_EQ(bars[7], QRectF(91, 0, 10, 12));
}

TEST_F(CapturePlaybackTest, AnAudioMessageIsRecordedMeteredAndPlayedBack) {
    openSheet(VQX3CaptureType::Audio, QStringLiteral("simulated-microphone-builtin"), QString());
    ASSERT_TRUE(mainButton()->isEnabled());
    EXPECT_EQ(sheet->mainViewHeight(), 30);
    // The pictures the main button shows, normal and under the pointer, as the sheet moves on.
    auto pictures = [](QWidget* button) {
        return button->property("normalImageName").toString() + QLatin1Char('/') +
               button->property("hoverImageName").toString();
    };
    EXPECT_EQ(pictures(mainButton()), QStringLiteral("qib-ca-record-n/qib-ca-record-h"));
    EXPECT_EQ(pictures(control<QPushButton>(VQX3AutomationQIBRecordingWindowCloseButtonIdentifier)),
              QStringLiteral("qib-ca-x-n/qib-ca-x-h"));
    EXPECT_FALSE(mainButton()->icon().isNull());
    EXPECT_TRUE(sheet->levelIndicator()->isVisible());

    recordAudio(3.0);
    EXPECT_TRUE(sheet->activeRecording());
    EXPECT_TRUE(VQX3AudioHelper::sharedInstance().qibActiveRecording()) << "the program's sounds keep quiet";
    // The countdown shows what the size limit leaves.
    EXPECT_EQ(control<QLabel>(VQX3AutomationQIBRecordingTimeLabelIdentifier)->text(), QStringLiteral("3:21"));
    EXPECT_TRUE(sheet->isMediaCaptureActive());
    EXPECT_GT(sheet->levelIndicator()->currentLevel(), 0);
    EXPECT_FALSE(control<QPushButton>(VQX3AutomationQIBRecordingWindowCloseButtonIdentifier)->isEnabled());
    EXPECT_EQ(mainButton()->accessibleName(), QStringLiteral("Stop"));
    // Three ticks of the countdown: the record button blinks, now in its dark phase.
    EXPECT_EQ(pictures(mainButton()), QStringLiteral("qib-ca-record-b/qib-ca-stop-n"));
    EXPECT_TRUE(saveGrab(sheet.get(), "capture-audio-recording.png"));

    int finished = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3QIBRecordingViewController::DidFinishRecordingNotification, [&](const Notification&) { ++finished; });
    QTest::mouseClick(mainButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sheet->recordingState() == VQX3RecordingState::Captured; }));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(sheet->activeRecording());
    EXPECT_FALSE(VQX3AudioHelper::sharedInstance().qibActiveRecording());
    ASSERT_TRUE(sheet->url().isLocalFile());
    EXPECT_TRUE(QFile::exists(sheet->url().toLocalFile()));
    EXPECT_FALSE(sheet->levelIndicator()->isVisible());
    EXPECT_TRUE(retakeButton()->isEnabled());
    ASSERT_TRUE(sheet->mediaPlayer());
    // The length of the file, once the player has read it.
    auto* length = control<QLabel>(VQX3AutomationQIBRecordingDurationLabelIdentifier);
    EXPECT_TRUE(TestSupport::runUntil([&] { return length->text() == QStringLiteral("0:03"); }))
        << length->text().toStdString();
    EXPECT_TRUE(control<QWidget>(VQX3AutomationQIBRecordingTimelineIdentifier)->isVisible());
    EXPECT_TRUE(saveGrab(sheet.get(), "capture-audio-captured.png"));
    EXPECT_EQ(pictures(mainButton()), QStringLiteral("qib-ca-play-n/qib-ca-play-h"));

    // The strip's model follows the state: a new state asks for its items anew.
    const auto strip = VQX3MediaPlaybackTouchBarController::makeModel();
    strip->setRecordingViewController(sheet.get());
    // Play, pause, play to the end; the next press starts from the beginning.
    QTest::mouseClick(mainButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->recordingState(), VQX3RecordingState::Playing);
    EXPECT_EQ(strip->touchBarInvalidations(), 1);
    const auto slider = strip->touchBarMakeItemForIdentifier(VQX3MediaPlaybackTouchBarController::SliderItemIdentifier);
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maximum, sheet->slider()->maximum());
    EXPECT_EQ(slider->imageName, QStringLiteral("ic_touchbar_medioaslider"));
    EXPECT_EQ(strip->touchBarMakeItemForIdentifier(VQX3MediaPlaybackTouchBarController::PlayItemIdentifier)->imageName,
              QStringLiteral("ic_touchbar_pause"));
    EXPECT_EQ(mainButton()->accessibleName(), QStringLiteral("Pause"));
    EXPECT_EQ(pictures(mainButton()), QStringLiteral("qib-ca-pause-n/qib-ca-pause-h"));
    QTest::mouseClick(mainButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->recordingState(), VQX3RecordingState::Captured);
    QTest::mouseClick(mainButton(), Qt::LeftButton);
    sheet->playerTimeDidChange(1.5, 3.0);
    EXPECT_EQ(sheet->slider()->value(), VQX3QIBRecordingViewController::SliderSteps / 2);
    // The playback slider is the device settings' slider, the played part filled.
    auto* playback = qobject_cast<VQX3DeviceSettingsSlider*>(sheet->slider());
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->volumeColorName(), QStringLiteral("VQX3Azure"));
    EXPECT_EQ(control<QLabel>(VQX3AutomationQIBRecordingPositionLabelIdentifier)->text(), QStringLiteral("0:01"));
    sheet->playerTimeDidChange(3.0, 3.0);
    EXPECT_EQ(sheet->recordingState(), VQX3RecordingState::Captured);
    EXPECT_EQ(sheet->slider()->value(), sheet->slider()->maximum());
    QTest::mouseClick(mainButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->recordingState(), VQX3RecordingState::Playing);
    EXPECT_EQ(sheet->slider()->value(), 0);

    // Dragging the knob pauses until it is let go; the state stays.
    sheet->slider()->setValue(VQX3QIBRecordingViewController::SliderSteps / 4);
    sheet->sliderAction(VQX3QIBRecordingViewController::SliderPressed);
    EXPECT_TRUE(sheet->sliderDragging());
    EXPECT_FALSE(sheet->mediaPlayer()->isPlaying());
    sheet->playerTimeDidChange(2.0, 3.0); // the knob is held: it stays where it is
    EXPECT_EQ(sheet->slider()->value(), VQX3QIBRecordingViewController::SliderSteps / 4);
    sheet->sliderAction(VQX3QIBRecordingViewController::SliderReleased);
    EXPECT_FALSE(sheet->sliderDragging());
    EXPECT_EQ(sheet->recordingState(), VQX3RecordingState::Playing);

    const QString path = sheet->url().toLocalFile();
    control<QPushButton>(VQX3AutomationQIBRecordingWindowUseButtonIdentifier)->click();
    EXPECT_EQ(host->added, QStringList{path});
}

TEST_F(CapturePlaybackTest, ADeviceChangeWhileReadyDecidesWhetherRecordingIsPossible) {
    openSheet(VQX3CaptureType::Audio, QStringLiteral("simulated-microphone-builtin"), QString());
    ASSERT_TRUE(mainButton()->isEnabled());
    VQX3QIBRecordingViewController::setDeviceProvider([] { return VQX3QIBRecordingViewController::Devices{}; });
    NotificationCenter::defaultCenter().post(VQX3MicrophoneDeviceChanged);
    EXPECT_FALSE(mainButton()->isEnabled());
    VQX3QIBRecordingViewController::setDeviceProvider([] {
        return VQX3QIBRecordingViewController::Devices{QStringLiteral("simulated-microphone-builtin"), {}};
    });
    NotificationCenter::defaultCenter().post(VQX3MicrophoneDeviceChanged);
    EXPECT_TRUE(mainButton()->isEnabled());
}

TEST_F(CapturePlaybackTest, ACallStopsTheRecordingAndBlocksCaptureUntilItEnds) {
    openSheet(VQX3CaptureType::Audio, QStringLiteral("simulated-microphone-builtin"), QString());
    recordAudio(1.0);
    auto call = establishCall();
    ASSERT_TRUE(call);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sheet->recordingState() == VQX3RecordingState::Captured; }));
    EXPECT_TRUE(sheet->url().isLocalFile()) << "a call never discards a result";
    EXPECT_FALSE(retakeButton()->isEnabled());
    calls->endAllCalls();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !calls->hasActiveCall(); }));
    settle();
    EXPECT_TRUE(retakeButton()->isEnabled());

    // A sheet that is ready says the devices are taken while a call goes on.
    openSheet(VQX3CaptureType::Audio, QStringLiteral("simulated-microphone-builtin"), QString());
    ASSERT_TRUE(mainButton()->isEnabled());
    call = establishCall();
    ASSERT_TRUE(call);
    settle();
    EXPECT_TRUE(sheet->mediaDevicesInUse());
    EXPECT_TRUE(errorView()->isVisible());
    EXPECT_EQ(errorView()->text(), QStringLiteral("Media devices are in use"));
    EXPECT_EQ(errorView()->size(), control<QWidget>(VQX3AutomationQIBRecordingMainViewIdentifier)->size());
    EXPECT_FALSE(mainButton()->isEnabled());
    EXPECT_TRUE(saveGrab(sheet.get(), "capture-devices-in-use.png"));
    calls->endAllCalls();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !calls->hasActiveCall(); }));
    settle();
    EXPECT_FALSE(errorView()->isVisible());
    EXPECT_TRUE(mainButton()->isEnabled());
}

TEST_F(CapturePlaybackTest, AnAlertingCallIsSilentWhileRecordingAndRingsAgainAfterwards) {
    ASSERT_NE(server->placeIncomingCall(QStringLiteral("bob@lorimel.test"), QStringLiteral("Bob"), Alice), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return calls->anyCallInAlertingState(); }));
    openSheet(VQX3CaptureType::Audio, QStringLiteral("simulated-microphone-builtin"), QString());
    sounds->take();
    recordAudio(1.0);
    EXPECT_TRUE(sounds->take().contains(QStringLiteral("stop:1")));
    QTest::mouseClick(mainButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sheet->recordingState() == VQX3RecordingState::Captured; }));
    EXPECT_TRUE(sounds->take().contains(QStringLiteral("play:1")));
}

TEST_F(CapturePlaybackTest, APhotoShowsTheCameraThenThePictureAndIgnoresAudioCalls) {
    openSheet(VQX3CaptureType::Photo, QString(), QStringLiteral("simulated-camera-1"));
    EXPECT_EQ(sheet->mainViewHeight(), 202);
    ASSERT_TRUE(mainButton()->isEnabled());
    // The camera's picture arrives once the recorder has the camera.
    advance(0.1);
    EXPECT_FALSE(sheet->preview()->currentImage().isNull());
    EXPECT_TRUE(sheet->preview()->stillImage().isNull());

    // An audio-only call leaves a photo sheet alone.
    auto call = establishCall();
    ASSERT_TRUE(call);
    settle();
    EXPECT_FALSE(sheet->mediaDevicesInUse());
    EXPECT_TRUE(mainButton()->isEnabled());

    QTest::mouseClick(mainButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sheet->recordingState() == VQX3RecordingState::Captured; }));
    EXPECT_FALSE(sheet->preview()->stillImage().isNull()) << "the photo is shown";
    EXPECT_FALSE(mainButton()->isVisible());
    EXPECT_TRUE(retakeButton()->isEnabled()) << "a photo may be taken again during an audio call";
    EXPECT_TRUE(saveGrab(sheet.get(), "capture-photo.png"));

    // Retake throws the photo away and brings the camera's picture back.
    const QString photo = sheet->url().toLocalFile();
    VQX3QIBRecordingViewController::setQuestionPresenter(
        [](const QString&, const QStringList&, std::function<void(qint64)> answer) { answer(1); });
    retakeButton()->click();
    VQX3QIBRecordingViewController::setQuestionPresenter({});
    EXPECT_EQ(sheet->recordingState(), VQX3RecordingState::Ready);
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_TRUE(sheet->preview()->stillImage().isNull());
    advance(0.1);
    EXPECT_FALSE(sheet->preview()->currentImage().isNull());
    EXPECT_EQ(VQX3QIBCapturePreviewView::fittedRect(QSizeF(640, 360), QSizeF(320, 202)), QRectF(0, 11, 320, 180));
}

TEST_F(CapturePlaybackTest, AVideoCallTakesThePhotoSheetsCameraUntilItGoesBackToAudio) {
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
    auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
    ASSERT_TRUE(devices);
    devices->setupMediaInterfaces(); // the simulated camera
    openSheet(VQX3CaptureType::Photo, QString(), QStringLiteral("simulated-camera-1"));
    auto call = establishCall();
    ASSERT_TRUE(call);
    settle();
    EXPECT_FALSE(sheet->mediaDevicesInUse());

    call->media().escalateCallToVideo();
    settle();
    ASSERT_TRUE(call->media().callHasVideo());
    EXPECT_TRUE(sheet->mediaDevicesInUse());
    EXPECT_FALSE(mainButton()->isEnabled());
    EXPECT_EQ(errorView()->text(), QStringLiteral("Media devices are in use"));

    call->media().deescalateCallToAudio();
    settle();
    EXPECT_FALSE(sheet->mediaDevicesInUse());
    EXPECT_TRUE(mainButton()->isEnabled());
}
} // namespace

TEST(MediaPlaybackTouchBar, IsNotAvailableOnThisDesktopAndKeepsItsItemRules) {
    using Bar = VQX3MediaPlaybackTouchBarController;
    EXPECT_FALSE(Bar::touchBarAvailable());
    EXPECT_EQ(Bar::create(nullptr), nullptr);
    EXPECT_FALSE(Bar::shownForCapture(VQX3CaptureType::Audio, VQX3RecordingState::Playing)) << "no strip to show it on";
    EXPECT_EQ(Bar::playImageNameForState(VQX3RecordingState::Captured), QStringLiteral("ic_touchbar_play"));
    EXPECT_EQ(Bar::playImageNameForState(VQX3RecordingState::Playing), QStringLiteral("ic_touchbar_pause"));
    EXPECT_FALSE(Bar::hasSliderForState(VQX3RecordingState::Captured));
    EXPECT_TRUE(Bar::hasSliderForState(VQX3RecordingState::Playing));
    EXPECT_DOUBLE_EQ(Bar::sliderValueForTouch(50, 100, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(Bar::sliderValueForTouch(50, 0, 1.0), 0);
    // The items as the strip would make them: play, slider, the others; outside playback
    // only the play button, labelled, with the play picture.
    EXPECT_EQ(Bar::defaultItemIdentifiers(),
              (QStringList{Bar::PlayItemIdentifier, Bar::SliderItemIdentifier, Bar::OtherItemsProxyIdentifier}));
    const auto model = Bar::makeModel();
    const auto play = model->touchBarMakeItemForIdentifier(Bar::PlayItemIdentifier);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->customizationLabel, QStringLiteral("Play"));
    EXPECT_EQ(play->imageName, QStringLiteral("ic_touchbar_play"));
    EXPECT_FALSE(model->touchBarMakeItemForIdentifier(Bar::SliderItemIdentifier));
    EXPECT_FALSE(model->touchBarMakeItemForIdentifier(QStringLiteral("another")));
}
