/*
 * Checks the media side of calls: the drawn far-end picture, the device lists, the local camera
 * and the video received in a call. The tests on MediaTest run with simulated devices and use
 * advance() and settle() to move the fixture on. Received pictures are handled on a separate media
 * thread, so those tests also wait with runUntil() for something to happen, or call
 * KXMediaThread::drain() before they check that nothing more does. startVideoCall() gives the two
 * call tests their common start.
 */
#include "TelephonyFixture.h"

#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Internal/KXVideoDeviceNodes.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Media/KXAudioInterface.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureFormat.h"
#include "Platform/VornuKexcore/Media/KXVideoCapturerOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoInterfaceDelegate.h"
#include "Platform/VornuKexcore/Media/KXMediaThread.h"
#include "Platform/VornuKexcore/Media/KXSyntheticVideo.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QSet>
#include <QThread>

#include <atomic>
#include <thread>

class MediaTest : public TelephonyTest {
protected:
    void SetUp() override {
        // Set before the base fixture starts, so that whatever it brings up already finds the
        // simulated devices chosen.
        qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
        TelephonyTest::SetUp();
    }
    void TearDown() override {
        TelephonyTest::TearDown();
        // Cleared only after the base has shut down. The environment belongs to the whole process,
        // so a value left behind would reach later tests.
        qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    }

    // Alice in a video call with the test line, and its received channel's source.
    struct VideoCall {
        std::shared_ptr<TelephonyRecorder> recorder;
        std::shared_ptr<KXUser> user;
        std::shared_ptr<KXCall> call;
        // Stays -1, with a null source, when the call got no video channel. Tests therefore assert
        // the source before they use either.
        qint32 channel = -1;
        std::shared_ptr<KXVideoSource> source;
    };
    VideoCall startVideoCall();
};

// A far end's picture reads as video of a person: it moves all over from one moment to
// the next (not only along a strip), each person looks their own, and it is no flat card.
TEST(SyntheticVideoTest, APictureIsAMovingPersonOfTheirOwnLookNotAFlatCard) {
    const QSize size(320, 180);
    const QImage first = KXSyntheticVideo::picture(QStringLiteral("Avery Quinn"), 0, size);
    const QImage later = KXSyntheticVideo::picture(QStringLiteral("Avery Quinn"), 8, size);
    const QImage other = KXSyntheticVideo::picture(QStringLiteral("Jordan Blake"), 0, size);
    ASSERT_EQ(first.size(), size);
    // Counts the pixels that differ in the rows from fromRow up to, but not including, toRow. Both
    // images must have the given size, as pixel() needs coordinates inside the image.
    const auto differing = [&](const QImage& a, const QImage& b, int fromRow, int toRow) {
        int count = 0;
        for (int y = fromRow; y < toRow; ++y) {
            for (int x = 0; x < size.width(); ++x) {
                count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        return count;
    };
    // For 320 x 180 this is 28800 pixels. Movement must change more than a twentieth of the upper
    // half, 1440 pixels; another person must change more than 28800 of all 57600.
    const int upperHalf = size.width() * size.height() / 2;
    EXPECT_GT(differing(first, later, 0, size.height() / 2), upperHalf / 20)
        << "half a second on, the upper half moves";
    EXPECT_GT(differing(first, other, 0, size.height()), upperHalf) << "another person looks otherwise";
    // Every third pixel both ways is enough: 107 columns by 60 rows give 6420 samples, and a card
    // in a few flat colours would stay far below 100 different ones.
    QSet<QRgb> colours;
    for (int y = 0; y < size.height(); y += 3) {
        for (int x = 0; x < size.width(); x += 3) {
            colours.insert(first.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 100);
    EXPECT_TRUE(KXSyntheticVideo::frame(QStringLiteral("Avery Quinn"), 1, size).isValid());
    // A default QSize is invalid (-1 by -1), and asking for such a picture gives an invalid frame.
    EXPECT_FALSE(KXSyntheticVideo::frame(QStringLiteral("Avery Quinn"), 1, QSize()).isValid());
}

// Without a sound server, the lists wait for the media engine only where the kernel
// names a sound card: its list of cards decides.
TEST(VideoDeviceNodesTest, OnlyACardLineOfTheKernelsListCountsAsASoundCard) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A card is told by its numbered line, not by the file having text: the first case has a line
    // but no card. The third has one card over two lines, the fourth two cards.
    const std::pair<QByteArray, bool> cases[] = {
        {"--- no soundcards ---\n", false},
        {"", false},
        {" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at 0xf7f10000 irq 32\n",
         true},
        {" 0 [NVidia         ]: HDA-Intel - HDA NVidia\n 1 [Headset        ]: USB-Audio - USB Headset\n", true},
    };
    for (const auto& [text, card] : cases) {
        const QString path = folder.filePath(QStringLiteral("cards"));
        QFile file(path);
        // The cases share one path, so Truncate keeps the end of a longer earlier text out of a
        // shorter one. Closing the file below writes it out before the list is read.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(KXVideoDeviceNodes::hasSoundCards(path), card) << text.toStdString();
    }
    // A list that cannot be found counts as no sound card.
    EXPECT_FALSE(KXVideoDeviceNodes::hasSoundCards(folder.filePath(QStringLiteral("absent"))));
    // Nodes that are no video device (a file of that name, another name) list no camera.
    QFile(folder.filePath(QStringLiteral("video0"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("videox"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(KXVideoDeviceNodes::cameras(folder.path()).isEmpty());
}

TEST_F(MediaTest, DeviceListsKeepTheirObjectsAndTellObserversOfPlugging) {
    auto audio = std::make_shared<KXAudioInterface>();
    ASSERT_EQ(audio->availableRecordDevices().size(), 1);
    auto builtIn = audio->availableRecordDevices().first();
    EXPECT_TRUE(builtIn->isBuiltIn());
    QList<int> sizes;
    // The returned observation keeps the callback registered; it has to be held for as long as
    // changes should be heard.
    auto observation = audio->observeAvailableRecordDevices(
        [&](const KXAudioInterface::Microphones& now, const KXAudioInterface::Microphones& before) {
            // Each change adds two numbers, the size before and the size after: plugging in gives
            // 1, 2 and unplugging 2, 1. The checks follow with no settle(), so observers are told
            // before plugIn() and unplug() return.
            sizes << before.size() << now.size();
        });
    SimulatedMediaDevices::sharedInstance().plugIn(SimulatedMediaDevices::Kind::Microphone,
                                                   {QStringLiteral("USB Headset"), QStringLiteral("usb-1"), 3, false});
    EXPECT_EQ(sizes, QList<int>({1, 2}));
    EXPECT_EQ(audio->availableRecordDevices().first(), builtIn) << "the same device keeps its object";
    SimulatedMediaDevices::sharedInstance().unplug(SimulatedMediaDevices::Kind::Microphone, QStringLiteral("usb-1"));
    EXPECT_EQ(sizes, QList<int>({1, 2, 2, 1}));
    observation.reset();
    SimulatedMediaDevices::sharedInstance().plugIn(SimulatedMediaDevices::Kind::Microphone,
                                                   {QStringLiteral("USB Headset"), QStringLiteral("usb-1"), 3, false});
    EXPECT_EQ(sizes.size(), 4) << "a dropped observation hears nothing";

    // Gains are held within 0 to 255: 300 becomes 255 and -4 becomes 0.
    audio->setMicrophoneGain(300);
    EXPECT_EQ(audio->microphoneGain(), 255);
    audio->setSpeakerGain(-4);
    EXPECT_EQ(audio->speakerGain(), 0);
}

TEST_F(MediaTest, TheCapturerOpensListedCamerasOnlyAndFeedsItsSinks) {
    auto capturer = std::make_shared<KXVideoCapturerOSX>();
    ASSERT_EQ(capturer->availableDevices().size(), 1);
    auto preview = std::make_shared<KXVideoRendererOSX>();
    capturer->setLocalVideoSink(preview);

    std::optional<Error> result;
    // A device made by hand, whose id is not in the available list, is refused through the
    // completion handler. The handler has run once settle() returns.
    capturer->openVideoCaptureDevice(std::make_shared<KXVideoCaptureDevice>("Gone", "gone"),
                                     std::make_shared<KXVideoCaptureFormat>(),
                                     [&](const std::optional<Error>& error) { result = error; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), KXVideoCapturerOSX::DeviceNotFound);

    bool opened = false;
    capturer->openVideoCaptureDevice(capturer->availableDevices().first(), std::make_shared<KXVideoCaptureFormat>(),
                                     [&](const std::optional<Error>& error) { opened = !error; });
    settle();
    EXPECT_TRUE(opened);
    advance(0.5);
    EXPECT_GT(preview->frameCount(), 0u);
    // The width comes from a default-made capture format.
    EXPECT_EQ(preview->frameWidth(), 640);
    bool closed = false;
    capturer->closeVideoCaptureDeviceWithCompletion([&] { closed = true; });
    settle();
    EXPECT_TRUE(closed);
    // Counted after the close has completed, so a camera still running would show up as extra
    // frames during the next second.
    const auto frames = preview->frameCount();
    advance(1.0);
    EXPECT_EQ(preview->frameCount(), frames);
}

namespace {
// Keeps the last channel id told for each event, with -1 for none yet. The fields are atomic
// because the test polls them while the media side may write them from another thread.
class ChannelRecorder : public KXVideoInterfaceDelegate {
public:
    void videoInterfaceOnVideoInactiveForChannelId(const std::shared_ptr<KXVideoInterface>&, qint32 id) override {
        inactive = id;
    }
    void videoInterfaceOnVideoResumedForChannelId(const std::shared_ptr<KXVideoInterface>&, qint32 id) override {
        resumed = id;
    }
    std::atomic<qint32> inactive{-1};
    std::atomic<qint32> resumed{-1};
};
} // namespace

MediaTest::VideoCall MediaTest::startVideoCall() {
    VideoCall video;
    video.recorder = std::make_shared<TelephonyRecorder>();
    video.user = signIn(Alice, QStringLiteral("alice-secret"), video.recorder);
    video.call = dial(video.user, QStringLiteral("5000"), video.recorder);
    // The video mode is chosen before start(), so the call is set up with video from the
    // beginning.
    video.call->setVideoMode(KXVideoMode::SendReceive, nullptr);
    video.call->start();
    advance(0.5);
    advance(2.0);
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. The check for an empty list below then keeps first() from being
    // called on it.
    EXPECT_EQ(video.call->videoChannels().size(), 1);
    if (!video.call->videoChannels().isEmpty()) {
        video.channel = video.call->videoChannels().first()->channelId();
        video.source = KXMediaServicesInstance::sharedInstance()->videoInterface()->getRemoteVideoSource(video.channel);
    }
    return video;
}

TEST_F(MediaTest, AVideoCallDrawsTheFarEndsFramesAndReportsQuietChannels) {
    const VideoCall video = startVideoCall();
    ASSERT_TRUE(video.source);
    const auto& call = video.call;
    const qint32 channel = video.channel;
    const auto& source = video.source;
    auto videoInterface = KXMediaServicesInstance::sharedInstance()->videoInterface();
    auto renderer = std::make_shared<KXVideoRendererOSX>();
    // Atomic, as the listener runs where the frames are delivered, which is not the test's thread.
    std::atomic<int> sizeReports{0};
    // The listener is in place before the renderer becomes the sink, so the report for the very
    // first picture is not missed.
    renderer->setVideoFrameSizeListener([&](int width, int height) {
        if (width == 640 && height == 360) {
            ++sizeReports;
        }
    });
    source->setVideoSink(renderer);
    advance(1.0);
    // The pictures are drawn and delivered on the media thread.
    EXPECT_TRUE(TestSupport::runUntil([&] { return renderer->frameCount() >= 10u; }));
    EXPECT_NE(renderer->frameThread(), QThread::currentThread());
    // Ten or more pictures have arrived by now, all of one size, and gave a single report.
    EXPECT_EQ(sizeReports, 1) << "the size is reported when it changes";
    EXPECT_FALSE(renderer->currentImage().isNull());

    auto channels = std::make_shared<ChannelRecorder>();
    videoInterface->setDelegate(channels);
    videoInterface->setRemoteVideoActive(channel, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return channels->inactive == channel; }));
    // A picture already under way on the media thread could still arrive after the inactive
    // notice. Draining first makes the count below final, so that the comparison after advance()
    // is reliable.
    KXMediaThread::drain();
    const auto frames = renderer->frameCount();
    advance(1.0);
    EXPECT_EQ(renderer->frameCount(), frames);
    videoInterface->setRemoteVideoActive(channel, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return channels->resumed == channel; }));

    call->end();
    settle();
    // The interface forgets the channel when the call ends, even though the test still holds the
    // source itself.
    EXPECT_FALSE(videoInterface->getRemoteVideoSource(channel));
}

TEST_F(MediaTest, ASourceFedByTheCallsEngineDrawsNothingItselfAndDropsPicturesWhileQuiet) {
    const VideoCall video = startVideoCall();
    ASSERT_TRUE(video.source);
    const auto& call = video.call;
    const qint32 channel = video.channel;
    const auto& source = video.source;
    auto videoInterface = KXMediaServicesInstance::sharedInstance()->videoInterface();
    // Switched over before the renderer is attached, so no picture the source draws itself can
    // reach the renderer and spoil the count of zero.
    source->takeFramesFromEngine();
    auto renderer = std::make_shared<KXVideoRendererOSX>();
    source->setVideoSink(renderer);
    advance(1.0);
    // Lets pending media work finish; without it, a zero could merely mean that a picture had not
    // arrived yet.
    KXMediaThread::drain();
    EXPECT_EQ(renderer->frameCount(), 0u) << "the source drew pictures of its own";

    // The engine hands its pictures on from a thread of its own.
    auto fromEngine = [&] {
        std::thread engine([&] { source->deliverEngineFrame(KXSyntheticVideo::frame(QStringLiteral("far end"), 1)); });
        // The count is checked right after the join with no further wait, so the picture must
        // reach the sink within deliverEngineFrame() itself, on the engine's thread.
        engine.join();
    };
    fromEngine();
    EXPECT_EQ(renderer->frameCount(), 1u);
    EXPECT_FALSE(renderer->currentImage().isNull());
    videoInterface->setRemoteVideoActive(channel, false);
    // The change to inactive is carried out on the media thread. A picture delivered before that
    // is done could still be let through.
    KXMediaThread::drain();
    fromEngine();
    EXPECT_EQ(renderer->frameCount(), 1u);
    // Going quiet also clears the picture shown, while the frame count stays at 1.
    EXPECT_TRUE(renderer->currentImage().isNull()) << "a quiet stream keeps its last picture";
    call->end();
    settle();
}
