#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Media/KXAudioInterface.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3MediaSettings.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(VolumesTest, LevelsMapToTruncatedLogarithmicGains) {
    struct Case {
        double level;
        int gain;
    };
    for (const auto& c : {Case{0, 0}, Case{0.01, 9}, Case{0.1, 71}, Case{0.25, 130}, Case{0.5, 188}, Case{0.75, 226},
                          Case{1, 255}, Case{1.5, 255}, Case{-0.2, 0}, Case{std::nan(""), 0}}) {
        EXPECT_EQ(VQX3DeviceVolumes::gainForLevel(c.level), c.gain) << c.level;
    }
    for (const double level : {0.0, 0.1, 0.5, 1.0}) {
        EXPECT_NEAR(VQX3DeviceVolumes::levelForGain(VQX3DeviceVolumes::gainForLevel(level)), level, 0.01);
    }
}

TEST(VolumesTest, SpeakerMuteRemembersTheLevelAndRingingVolumesAreKeptPerDevice) {
    qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
    VQX3Devices devices;
    devices.setupMediaInterfaces();
    const QString speaker = devices.selectedSpeakerDevice()->name();
    // The first selection of a ringing device stores full volume for it.
    EXPECT_EQ(VQX3DeviceDefaults::ringingDevicesVolumes().value(speaker).toDouble(), 1.0);

    devices.volumes().setSpeakerVolume(0.75, speaker);
    EXPECT_EQ(KXMediaServicesInstance::sharedInstance()->audioInterface()->speakerGain(), 226);
    devices.volumes().toggleMuteSpeaker();
    EXPECT_EQ(devices.volumes().getSpeakerLevel(), 0.0);
    EXPECT_EQ(VQX3AudioHelper::sharedInstance().speakerVolume(), 0.0);
    devices.volumes().toggleMuteSpeaker();
    EXPECT_NEAR(devices.volumes().getSpeakerLevel(), 0.75, 0.01);
    // Brought to 0 some other way: unmutes to one half.
    VQX3Devices fresh;
    fresh.setupMediaInterfaces();
    fresh.volumes().setSpeakerVolume(0, speaker);
    fresh.volumes().toggleMuteSpeaker();
    EXPECT_NEAR(fresh.volumes().getSpeakerLevel(), 0.5, 0.01);

    devices.volumes().setRingingVolume(0.3, speaker);
    devices.volumes().setRingingVolume(0.9, QString());
    EXPECT_EQ(VQX3DeviceDefaults::ringingDevicesVolumes().value(speaker).toDouble(), 0.3);
    EXPECT_EQ(VQX3AudioHelper::sharedInstance().ringerVolume(), 0.3);
    devices.updateSelectedRingingDevice(false);
    EXPECT_EQ(devices.volumes().getRingerLevel(), 0.3);

    devices.tempSettings().setLastTempSpeakerVolume(0.0);
    EXPECT_EQ(devices.tempSettings().lastTempSpeakerVolume(), 0.5);
    qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
}

namespace {

// A fake sound-server tool that logs its arguments and answers from a table.
QString volumesFakeTool(const QString& name, const QString& cases) {
    const QString log = TestSupport::homeDirectory() + QStringLiteral("/") + name + QStringLiteral(".log");
    TestSupport::installFakeTool(
        name,
        QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\ncase \"$*\" in\n%2\n*) exit 1;;\nesac\n").arg(log, cases));
    return log;
}

QStringList volumesLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct VolumeAnswer {
    bool done = false;
    std::optional<double> volume;
    std::optional<Error> error;
};

VolumeAnswer volumesRead() {
    VolumeAnswer answer;
    VQX3MediaSettings::systemSettings()->outputVolumeLevel([&](std::optional<double> v, const std::optional<Error>& e) {
        answer = {true, v, e};
    });
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(TestSupport::runUntil([&] { return answer.done; }));
    return answer;
}

VolumeAnswer volumesWrite(double level) {
    VolumeAnswer answer;
    VQX3MediaSettings::systemSettings()->setOutputVolumeLevel(level, [&](const std::optional<Error>& e) {
        answer = {true, std::nullopt, e};
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return answer.done; }));
    return answer;
}

} // namespace

TEST(VolumesTest, SystemVolumeThroughPulseAudio) {
    const QString log = volumesFakeTool(
        QStringLiteral("pactl"),
        QStringLiteral("'get-sink-mute @DEFAULT_SINK@') echo 'Mute: no';;\n"
                       "'get-sink-volume @DEFAULT_SINK@') echo 'Volume: front-left: 26214 /  40% / -23.88 dB';;\n"
                       "'set-sink-volume @DEFAULT_SINK@ '*) exit 0;;\n"
                       "'set-sink-mute @DEFAULT_SINK@ 0') exit 0;;\n"));
    const auto read = volumesRead();
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.volume, 0.4);

    EXPECT_FALSE(volumesWrite(1.2).error);
    // A device that cannot be muted is brought to volume 0 instead.
    EXPECT_FALSE(volumesWrite(0.00005).error);
    EXPECT_EQ(volumesLines(log).mid(2), QStringList({QStringLiteral("set-sink-volume @DEFAULT_SINK@ 100%"),
                                                     QStringLiteral("set-sink-mute @DEFAULT_SINK@ 0"),
                                                     QStringLiteral("set-sink-mute @DEFAULT_SINK@ 1"),
                                                     QStringLiteral("set-sink-volume @DEFAULT_SINK@ 0%")}));
}

TEST(VolumesTest, SystemVolumeThroughWirePlumberOrNotAvailable) {
    volumesFakeTool(QStringLiteral("pactl"), QString());
    const QString log = volumesFakeTool(
        QStringLiteral("wpctl"), QStringLiteral("'get-volume @DEFAULT_AUDIO_SINK@') echo 'Volume: 0.55 [MUTED]';;\n"
                                                "'set-mute @DEFAULT_AUDIO_SINK@ '*) exit 0;;\n"
                                                "'set-volume @DEFAULT_AUDIO_SINK@ '*) exit 0;;\n"));
    EXPECT_EQ(volumesRead().volume, 0.0);
    EXPECT_FALSE(volumesWrite(0.3).error);
    EXPECT_EQ(volumesLines(log).mid(1), QStringList({QStringLiteral("set-volume @DEFAULT_AUDIO_SINK@ 0.30"),
                                                     QStringLiteral("set-mute @DEFAULT_AUDIO_SINK@ 0")}));

    volumesFakeTool(QStringLiteral("wpctl"), QString());
    const auto read = volumesRead();
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->code(), VQX3MediaSettings::NotAvailable);
    EXPECT_FALSE(read.volume);
    EXPECT_TRUE(volumesWrite(0.5).error);
}
