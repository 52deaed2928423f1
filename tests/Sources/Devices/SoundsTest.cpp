#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3DTMFTones.h"
#include "Sources/Devices/VQX3Devices.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QThread>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

// What the helper asks of the output, as "device:T:id", "volume:T:v", "play:T:file"
// and "stop:T"; a sound counts as playing from play to stop.
class SoundsRecorder : public VQX3AudioHelper::Player {
public:
    void play(int type, const QString& file, bool loops) override {
        events << QStringLiteral("play:%1:%2:%3").arg(type).arg(file.section(QLatin1Char('/'), -1)).arg(loops);
        playing.insert(type);
    }
    void stop(int type) override {
        events << QStringLiteral("stop:%1").arg(type);
        playing.remove(type);
    }
    bool setDevice(int type, const QString& id) override {
        events << QStringLiteral("device:%1:%2").arg(type).arg(id);
        return true;
    }
    void setVolume(int type, double volume) override { events << QStringLiteral("volume:%1:%2").arg(type).arg(volume); }
    bool isPlaying(int type) const override { return playing.contains(type); }
    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
    QSet<int> playing;
};

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
        VQX3AudioHelper::sharedInstance().setPlayer(recorder);
        devices.setupMediaInterfaces();
        recorder->take();
    }
    void TearDown() override { qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES"); }

    std::shared_ptr<SoundsRecorder> recorder = std::make_shared<SoundsRecorder>();
    VQX3Devices devices;
    VQX3AudioHelper& audio = VQX3AudioHelper::sharedInstance();
};

TEST_F(SoundsTest, SoundsPlayOnTheChosenDevicesAndStopByType) {
    SimulatedMediaDevices::sharedInstance().plugIn(
        SimulatedMediaDevices::Kind::Speaker,
        SimulatedMediaDevices::Device{QStringLiteral("Desk Ringer"), QStringLiteral("desk-ringer"), 2, false});
    devices.changeRingingDevice(QStringLiteral("Desk Ringer"));
    devices.volumes().setRingingVolume(0.4, QStringLiteral("Desk Ringer"));
    recorder->take();

    audio.start(VQX3AudioHelper::Ring);
    audio.start(VQX3AudioHelper::Ring); // already ringing: nothing more
    audio.start(VQX3AudioHelper::Ringback);
    EXPECT_EQ(recorder->take(), QStringList({QStringLiteral("device:1:desk-ringer"), QStringLiteral("volume:1:0.4"),
                                             QStringLiteral("play:1:ringattendant.wav:1"),
                                             QStringLiteral("device:3:simulated-speaker-builtin"),
                                             QStringLiteral("volume:3:%1").arg(devices.volumes().getSpeakerLevel()),
                                             QStringLiteral("play:3:ringback.wav:1")}));

    // Stopping the ringback leaves the ringing of another call alone.
    audio.stop(VQX3AudioHelper::Ringback);
    audio.stop(VQX3AudioHelper::Busy); // never started
    EXPECT_EQ(recorder->take(), QStringList({QStringLiteral("stop:3")}));
    EXPECT_EQ(audio.playingTypes(), QList<int>({VQX3AudioHelper::Ring}));

    // A new ringing device takes the kept ringing players along; a loop the device
    // change ended plays again; the stopped ringback does not.
    recorder->playing.clear();
    devices.changeRingingDevice(QStringLiteral("Built-in Speakers"));
    EXPECT_EQ(recorder->take(),
              QStringList({QStringLiteral("device:1:simulated-speaker-builtin"),
                           QStringLiteral("play:1:ringattendant.wav:1"), QStringLiteral("volume:1:1")}));
    // A one-shot tone still sounding stops when asked; once over, nothing is asked of it.
    audio.start(VQX3AudioHelper::CallWaiting);
    recorder->take();
    audio.stop(VQX3AudioHelper::CallWaiting);
    audio.stop(VQX3AudioHelper::CallWaiting);
    EXPECT_EQ(recorder->take(), QStringList({QStringLiteral("stop:2")}));
    audio.stop(VQX3AudioHelper::Ring);
    EXPECT_TRUE(audio.playingTypes().isEmpty());
}

TEST_F(SoundsTest, SharedControlOtherPhoneAndRecordingHoldSoundsBack) {
    bool sharedControl = true;
    bool otherPhone = false;
    struct Modes : VQX3Devices::Calls {
        bool& sharedControl;
        bool& otherPhone;
        Modes(bool& shared, bool& other) : sharedControl(shared), otherPhone(other) {}
        bool isSharedControlEnabled() override { return sharedControl; }
        bool isOtherPhoneActivated() override { return otherPhone; }
    };
    VQX3Devices::installCalls(std::make_shared<Modes>(sharedControl, otherPhone));
    audio.start(VQX3AudioHelper::Busy);
    audio.start(VQX3AudioHelper::Ring);
    EXPECT_EQ(audio.playingTypes(), QList<int>({VQX3AudioHelper::Ring}));
    audio.stop(VQX3AudioHelper::Ring);

    sharedControl = false;
    otherPhone = true;
    audio.start(VQX3AudioHelper::Ring);
    EXPECT_FALSE(audio.isPlaying(VQX3AudioHelper::Ring));
    recorder->take();
    audio.start(VQX3AudioHelper::CallWaiting);
    EXPECT_TRUE(recorder->take().contains(QStringLiteral("play:2:ringcoverage.wav:0")));

    otherPhone = false;
    audio.setQibActiveRecording(true);
    audio.start(VQX3AudioHelper::Reorder);
    EXPECT_FALSE(recorder->take().join(' ').contains(QStringLiteral("play:")));
    audio.stop(VQX3AudioHelper::Reorder);
    audio.setQibActiveRecording(false);
    audio.start(VQX3AudioHelper::Reorder);
    EXPECT_TRUE(recorder->take().contains(QStringLiteral("play:5:reorder.wav:1")));
}

TEST_F(SoundsTest, AStartFromAnotherThreadPlaysOnTheMainThread) {
    QThread* playedOn = nullptr;
    class ThreadRecorder : public SoundsRecorder {
    public:
        explicit ThreadRecorder(QThread** on) : m_on(on) {}
        void play(int type, const QString& file, bool loops) override {
            *m_on = QThread::currentThread();
            SoundsRecorder::play(type, file, loops);
        }
        QThread** m_on;
    };
    audio.setPlayer(std::make_shared<ThreadRecorder>(&playedOn));
    std::unique_ptr<QThread> thread(QThread::create([this] { audio.start(VQX3AudioHelper::Ringback); }));
    thread->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return playedOn != nullptr; }));
    thread->wait();
    EXPECT_EQ(playedOn, QThread::currentThread());
}

TEST(SoundFilesTest, EveryTypeWithASoundHasAPcmWaveFile) {
    for (int type = 1; type <= 14; ++type) {
        const QString path = VQX3AudioHelper::soundPathForType(type);
        ASSERT_FALSE(path.isEmpty()) << type;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray header = file.read(44);
        EXPECT_TRUE(header.startsWith("RIFF") && header.mid(8, 8) == "WAVEfmt ") << path.toStdString();
        EXPECT_GT(file.size(), 1000) << path.toStdString();
    }
    EXPECT_TRUE(VQX3AudioHelper::soundPathForType(0).isEmpty());
    EXPECT_TRUE(VQX3AudioHelper::soundPathForType(15).isEmpty());
}

// The keypad's tones: the standard pairs, a WAV whose samples hold exactly those two
// frequencies, and the helper plays each once on the output device at the speaker
// volume, held back while a message is recorded.
TEST(KeypadTonesTest, EachToneIsItsStandardPairOfFrequencies) {
    const std::pair<int, std::pair<int, int>> table[] = {
        {1, {697, 1209}},  {5, {770, 1336}},  {9, {852, 1477}},  {0, {941, 1336}}, {10, {941, 1209}},
        {11, {941, 1477}}, {12, {697, 1633}}, {15, {941, 1633}}, {16, {0, 0}},     {-1, {0, 0}}};
    for (const auto& [tone, pair] : table) {
        EXPECT_EQ(VQX3DTMFTones::frequencies(tone), pair) << tone;
    }
    // The energy of a frequency in the samples (Goertzel), relative to the signal's.
    const QByteArray wav = VQX3DTMFTones::wavData(5);
    ASSERT_TRUE(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt ");
    const int rate = VQX3DTMFTones::SampleRate;
    EXPECT_EQ(wav.size(), 44 + 2 * rate * VQX3DTMFTones::DurationMilliseconds / 1000);
    QList<double> samples;
    for (int i = 44; i + 1 < wav.size(); i += 2) {
        samples << qint16(quint8(wav[i]) | (quint8(wav[i + 1]) << 8)) / 32768.0;
    }
    const auto power = [&](double frequency) {
        const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
        double s1 = 0, s2 = 0;
        for (double x : samples) {
            const double s = x + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return (s1 * s1 + s2 * s2 - k * s1 * s2) / samples.size();
    };
    for (double present : {770.0, 1336.0}) {
        for (double absent : {697.0, 852.0, 941.0, 1209.0, 1477.0, 1633.0}) {
            EXPECT_GT(power(present), 20 * power(absent)) << present << " over " << absent;
        }
    }
}

TEST_F(SoundsTest, AKeypadToneSoundsOnceOnTheOutputDeviceAndNotWhileRecording) {
    audio.playKeypadTone(7);
    const QStringList first = recorder->take();
    ASSERT_EQ(first.size(), 3) << first.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(first[0], QStringLiteral("device:107:%1").arg(audio.speakerDeviceName()));
    EXPECT_EQ(first[2], QStringLiteral("play:107:dtmf-7.wav:0"));
    QFile file(VQX3DTMFTones::soundPath(7));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), VQX3DTMFTones::wavData(7));
    audio.playKeypadTone(7);
    EXPECT_EQ(recorder->take(), QStringList{QStringLiteral("play:107:dtmf-7.wav:0")}) << "the player is kept";
    audio.setQibActiveRecording(true);
    audio.playKeypadTone(7);
    EXPECT_TRUE(recorder->take().isEmpty());
    audio.setQibActiveRecording(false);
    audio.playKeypadTone(42);
    EXPECT_TRUE(recorder->take().isEmpty()) << "no such tone";
}
