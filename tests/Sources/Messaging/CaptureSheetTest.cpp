/*
 * Drives the capture sheet without real hardware and checks when it refuses to record, how the
 * delegate's byte limits become a recording time, and when a finished result may be dropped. The
 * fixture replaces the class-wide device provider during a test and supplies a delegate that notes
 * the paths it is given. A sheet gets its delegate first and its capture type next. Finished files
 * and user answers are fed in by calling the recorder callback and the stored answer function
 * directly.
 */
#include "Sources/Messaging/VQX3QIBRecordingViewController.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class Host : public VQX3QIBRecordingViewControllerDelegate {
public:
    qint64 maxAllowedAudioSizeForRecordingViewController(VQX3QIBRecordingViewController&) override { return audioSize; }
    qint64 maxAllowedVideoSizeForRecordingViewController(VQX3QIBRecordingViewController&) override { return videoSize; }
    void recordingViewControllerWillAddRecordedAttachmentForPath(VQX3QIBRecordingViewController&,
                                                                 const QString& path) override {
        added.append(path);
    }
    qint64 audioSize = 1048576;
    qint64 videoSize = 10485760;
    QStringList added;
};

class CaptureSheetTest : public testing::Test {
protected:
    void SetUp() override {
        // Devices the machine does not have: what a machine without any looks like.
        VQX3QIBRecordingViewController::setDeviceProvider([] {
            // The second member stays empty, so video and photo have no camera at all, while audio
            // names a device that does not exist. Both ways of lacking a device must end in a
            // disabled sheet.
            return VQX3QIBRecordingViewController::Devices{QStringLiteral("no-such-microphone"), {}};
        });
        host = std::make_shared<Host>();
    }
    // The provider belongs to the class, not to a sheet, so without this reset it would reach
    // tests that run later in the same process.
    void TearDown() override { VQX3QIBRecordingViewController::setDeviceProvider({}); }

    std::shared_ptr<Host> host;
};
} // namespace

TEST_F(CaptureSheetTest, WithoutADeviceTheMainButtonIsOffAndRecordsNothing) {
    using Type = VQX3CaptureType;
    for (Type type : {Type::Audio, Type::Video, Type::Photo}) {
        VQX3QIBRecordingViewController sheet(std::make_shared<TestSupport::DefaultContainerSession>(),
                                             VQX3AlertHandler::sharedInstance());
        sheet.setRecordDelegate(host);
        sheet.setCaptureType(type);
        sheet.resize(420, 140);
        sheet.show();
        auto* main = sheet.findChild<QPushButton*>(VQX3AutomationQIBRecordingWindowMainButtonIdentifier);
        ASSERT_TRUE(main);
        EXPECT_FALSE(main->accessibleName().isEmpty());
        EXPECT_FALSE(main->isEnabled()) << int(type);
        EXPECT_TRUE(sheet.unavailableReason().contains(type == Type::Audio ? QLatin1String("microphone")
                                                                           : QLatin1String("camera")))
            << int(type);
        if (type == Type::Audio) {
            QImage image = sheet.grab().toImage();
            EXPECT_TRUE(image.save(TestSupport::homeDirectory() + QStringLiteral("/capture-sheet.png")));
        }
        // Even a direct press records nothing.
        sheet.recordAction();
        // recordAction() goes past the disabled button, so the events are processed before the
        // state is read: work it had queued would show up here.
        TestSupport::processEvents();
        EXPECT_EQ(sheet.recordingState(), VQX3RecordingState::Ready);
        EXPECT_FALSE(sheet.isMediaCaptureActive());
        EXPECT_TRUE(host->added.isEmpty());
    }
}

TEST_F(CaptureSheetTest, TheSizeLimitGivesTheRecordingTime) {
    VQX3QIBRecordingViewController audio(std::make_shared<TestSupport::DefaultContainerSession>(),
                                         VQX3AlertHandler::sharedInstance());
    audio.setRecordDelegate(host);
    audio.setCaptureType(VQX3CaptureType::Audio);
    // 204 seconds is 3 minutes 24, the text the label shows. 1048576 bytes over 204 seconds is
    // about 5140 bytes a second, so the 5000 bytes used further down do not fill one second and
    // give 0.
    EXPECT_EQ(audio.maxRecordTime(), 204);
    EXPECT_EQ(audio.findChild<QLabel*>(VQX3AutomationQIBRecordingTimeLabelIdentifier)->text(), QStringLiteral("3:24"));
    VQX3QIBRecordingViewController video(std::make_shared<TestSupport::DefaultContainerSession>(),
                                         VQX3AlertHandler::sharedInstance());
    video.setRecordDelegate(host);
    video.setCaptureType(VQX3CaptureType::Video);
    EXPECT_EQ(video.maxRecordTime(), 64);

    // A limit below one second's worth leaves no recording time.
    host->audioSize = 5000;
    VQX3QIBRecordingViewController tiny(std::make_shared<TestSupport::DefaultContainerSession>(),
                                        VQX3AlertHandler::sharedInstance());
    tiny.setRecordDelegate(host);
    tiny.setCaptureType(VQX3CaptureType::Audio);
    EXPECT_EQ(tiny.maxRecordTime(), 0);
    EXPECT_FALSE(tiny.findChild<QPushButton*>(VQX3AutomationQIBRecordingWindowMainButtonIdentifier)->isEnabled());
}

TEST_F(CaptureSheetTest, AResultIsKeptUntilTheUserAgreesToThrowItAway) {
    QList<std::pair<QString, QStringList>> questions;
    std::function<void(qint64)> pending;
    // The presenter stands in for the dialog: it notes the title and the button texts and keeps
    // the answer function, so the question stays open until the test calls it with a button's
    // position.
    VQX3QIBRecordingViewController::setQuestionPresenter(
        [&](const QString& title, const QStringList& buttons, std::function<void(qint64)> answer) {
            questions.append({title, buttons});
            pending = std::move(answer);
        });
    VQX3QIBRecordingViewController sheet(std::make_shared<TestSupport::DefaultContainerSession>(),
                                         VQX3AlertHandler::sharedInstance());
    sheet.setRecordDelegate(host);
    sheet.setCaptureType(VQX3CaptureType::Audio);
    int closed = 0;
    QObject::connect(&sheet, &VQX3QIBRecordingViewController::closeRequested, [&] { ++closed; });

    // Nothing captured: Close closes at once.
    sheet.closeAction();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(questions.isEmpty());

    // The recorder reports a finished file.
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/recording.m4a");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    KXAudioRecorder recorder;
    // No recording ran, so this callback is what moves the sheet to Captured. A result that is
    // waiting for a decision still counts as active media capture.
    sheet.recorderDidFinishRecordingToFileAtURL(recorder, QUrl::fromLocalFile(path));
    EXPECT_EQ(sheet.recordingState(), VQX3RecordingState::Captured);
    EXPECT_TRUE(sheet.isMediaCaptureActive());

    sheet.closeAction();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.last().second, (QStringList{"Close", "Cancel"}));
    // The answer is an index into the button list just shown. Here 1 picks Cancel from Close,
    // Cancel, while the retake question lists Cancel first and needs 0.
    pending(1); // Cancel
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(QFile::exists(path));

    sheet.retakeAction();
    EXPECT_EQ(questions.last().second, (QStringList{"Cancel", "Retake"}));
    pending(0); // Cancel
    EXPECT_EQ(sheet.recordingState(), VQX3RecordingState::Captured);

    sheet.useAction();
    EXPECT_EQ(host->added, QStringList{path});
    // Using the result also asks to close: the counter was 1 after the first close, stayed 1
    // through the cancelled one and is now 2.
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(QFile::exists(path)); // the attachment's now
    // The presenter is class-wide and refers to this test's local variables, so it has to be taken
    // out before they go.
    VQX3QIBRecordingViewController::setQuestionPresenter({});
}
