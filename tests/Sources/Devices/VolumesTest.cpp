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
};

VolumeAnswer volumesRead() {
    VolumeAnswer answer;
    VQX3MediaSettings::systemSettings()->outputVolumeLevel([&](double v) { answer = {true, v}; });
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(TestSupport::runUntil([&] { return answer.done; }));
    return answer;
}

VolumeAnswer volumesWrite(double level) {
    VolumeAnswer answer;
    VQX3MediaSettings::systemSettings()->setOutputVolumeLevel(level, [&] { answer = {true, std::nullopt}; });
    EXPECT_TRUE(TestSupport::runUntil([&] { return answer.done; }));
    return answer;
}

} // namespace

namespace {

// A PulseAudio whose default sink is listed with id 42 (0x2a), and the steps it answers.
QString volumesPulse(const QString& cases) {
    QFile::remove(TestSupport::homeDirectory() + QStringLiteral("/pactl.log"));
    return volumesFakeTool(QStringLiteral("pactl"),
                           QStringLiteral("'get-default-sink') echo 'sink.test';;\n"
                                          "'list short sinks') printf '7\\tother\\tm\\n42\\tsink.test\\tm\\n';;\n") +
                               cases);
}

const QString PulseUnmuted = QStringLiteral("'get-sink-mute @DEFAULT_SINK@') echo 'Mute: no';;\n");
const QString PulseForty =
    QStringLiteral("'get-sink-volume @DEFAULT_SINK@') echo 'Volume: front-left: 26214 /  40% / -23.88 dB';;\n");

// The steps after finding the device and reading its state.
QStringList volumesWrites(const QString& log) {
    QStringList writes;
    for (const QString& line : volumesLines(log)) {
        if (line.startsWith(QLatin1String("set-"))) {
            writes.append(line);
        }
    }
    return writes;
}

} // namespace

TEST(VolumesTest, SystemVolumeThroughPulseAudio) {
    const QString log = volumesPulse(PulseUnmuted + PulseForty +
                                     QStringLiteral("'set-sink-volume @DEFAULT_SINK@ '*) exit 0;;\n"
                                                    "'set-sink-mute @DEFAULT_SINK@ '*) exit 0;;\n"));
    const auto read = volumesRead();
    EXPECT_EQ(read.volume, 0.4);

    TestSupport::LogCapture logs;
    EXPECT_TRUE(volumesWrite(1.2).done);
    EXPECT_TRUE(logs.contains(QStringLiteral("[VQX3MediaSettings] Tentative volume ( 1.20) was out of range; reset to "
                                             " 1.00"),
                              KXULogLevel::Debug));
    // Below 0.0001 a device with mute is muted and keeps its volume; no range message.
    EXPECT_TRUE(volumesWrite(0.00005).done);
    EXPECT_EQ(logs.textsAt(KXULogLevel::Debug).filter(QStringLiteral("out of range")).size(), 1);
    EXPECT_EQ(volumesWrites(log), QStringList({QStringLiteral("set-sink-volume @DEFAULT_SINK@ 100%"),
                                               QStringLiteral("set-sink-mute @DEFAULT_SINK@ 0"),
                                               QStringLiteral("set-sink-mute @DEFAULT_SINK@ 1")}));
}

// Every failure with a known device is only logged, with the device's id in hexadecimal.
TEST(VolumesTest, SystemVolumeFailuresAreLoggedPerStep) {
    struct Case {
        const char* name;
        QString cases;
        double level; // < 0: a read
        QStringList writes;
        const char* line;
    };
    const QString crash = QStringLiteral("kill -SEGV $$;;\n");
    const QList<Case> cases = {
        {"no mute: brought to 0",
         PulseForty + QStringLiteral("'set-sink-volume @DEFAULT_SINK@ 0%') exit 0;;\n"),
         0,
         {QStringLiteral("set-sink-volume @DEFAULT_SINK@ 0%")},
         nullptr},
        {"no mute and no volume", QString(), 0, {}, "The device 0x2a does not have a volume to set"},
        {"no volume to set", PulseUnmuted, 0.3, {}, "The device 0x2a does not have a volume to set"},
        {"mute refused",
         PulseUnmuted + PulseForty,
         0,
         {QStringLiteral("set-sink-mute @DEFAULT_SINK@ 1")},
         "Should mute device 0x2a but did not success"},
        {"mute refused, then stops",
         PulseUnmuted + PulseForty,
         0,
         {QStringLiteral("set-sink-mute @DEFAULT_SINK@ 1")},
         "The volume of device 0x2a cannot be set"},
        {"mute write fails",
         PulseUnmuted + PulseForty + QStringLiteral("'set-sink-mute @DEFAULT_SINK@ 1') ") + crash,
         0,
         {QStringLiteral("set-sink-mute @DEFAULT_SINK@ 1")},
         "The device 0x2a was not muted"},
        {"volume refused: no unmute",
         PulseUnmuted + PulseForty,
         0.3,
         {QStringLiteral("set-sink-volume @DEFAULT_SINK@ 30%")},
         "The volume of device 0x2a cannot be set"},
        {"volume write fails, unmutes all the same",
         PulseUnmuted + PulseForty + QStringLiteral("'set-sink-volume @DEFAULT_SINK@ 30%') ") + crash +
             QStringLiteral("'set-sink-mute @DEFAULT_SINK@ 0') exit 0;;\n"),
         0.3,
         {QStringLiteral("set-sink-volume @DEFAULT_SINK@ 30%"), QStringLiteral("set-sink-mute @DEFAULT_SINK@ 0")},
         "The device 0x2a was unable to set volume"},
        {"unmute fails",
         PulseUnmuted + PulseForty + QStringLiteral("'set-sink-volume @DEFAULT_SINK@ 30%') exit 0;;\n"),
         0.3,
         {QStringLiteral("set-sink-volume @DEFAULT_SINK@ 30%"), QStringLiteral("set-sink-mute @DEFAULT_SINK@ 0")},
         "Unable to set volume for device 0x2a"},
        {"read fails", PulseUnmuted, -1, {}, "Unable to read volume for device 0x2a"},
        {"read without a volume",
         PulseUnmuted + QStringLiteral("'get-sink-volume @DEFAULT_SINK@') echo 'none';;\n"),
         -1,
         {},
         "No volume control for device 0x2a"},
    };
    for (const Case& c : cases) {
        const QString log = volumesPulse(c.cases);
        TestSupport::LogCapture logs;
        if (c.level < 0) {
            const auto read = volumesRead();
            EXPECT_EQ(read.volume, 0.0) << c.name;
        } else {
            EXPECT_TRUE(volumesWrite(c.level).done) << c.name;
        }
        EXPECT_EQ(volumesWrites(log), c.writes) << c.name;
        if (c.line) {
            EXPECT_TRUE(
                logs.contains(QStringLiteral("[VQX3MediaSettings] ") + QString::fromLatin1(c.line), KXULogLevel::Debug))
                << c.name << ": " << logs.textsAt(KXULogLevel::Debug).join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_TRUE(logs.textsAt(KXULogLevel::Debug).filter(QStringLiteral("device 0x")).isEmpty()) << c.name;
        }
    }
}

TEST(VolumesTest, SystemVolumeThroughWirePlumberOrNotAvailable) {
    volumesFakeTool(QStringLiteral("pactl"), QString());
    QFile::remove(TestSupport::homeDirectory() + QStringLiteral("/wpctl.log"));
    const QString log =
        volumesFakeTool(QStringLiteral("wpctl"),
                        QStringLiteral("'inspect @DEFAULT_AUDIO_SINK@') echo 'id 52, type PipeWire:Interface:Node';;\n"
                                       "'get-volume @DEFAULT_AUDIO_SINK@') echo 'Volume: 0.55 [MUTED]';;\n"
                                       "'set-mute @DEFAULT_AUDIO_SINK@ 0') exit 0;;\n"
                                       "'set-volume @DEFAULT_AUDIO_SINK@ '*) exit 0;;\n"));
    EXPECT_EQ(volumesRead().volume, 0.0);
    TestSupport::LogCapture logs;
    EXPECT_TRUE(volumesWrite(0.3).done);
    EXPECT_TRUE(volumesWrite(0).done);
    EXPECT_EQ(volumesWrites(log), QStringList({QStringLiteral("set-volume @DEFAULT_AUDIO_SINK@ 0.30"),
                                               QStringLiteral("set-mute @DEFAULT_AUDIO_SINK@ 0"),
                                               QStringLiteral("set-mute @DEFAULT_AUDIO_SINK@ 1")}));
    EXPECT_TRUE(logs.contains(QStringLiteral("[VQX3MediaSettings] Should mute device 0x34 but did not success"),
                              KXULogLevel::Debug));

    // Neither tool names a default device: the log says so, and the caller hears 0 and
    // no failure.
    volumesFakeTool(QStringLiteral("wpctl"), QString());
    const auto read = volumesRead();
    EXPECT_EQ(read.volume, 0.0);
    EXPECT_TRUE(
        logs.contains(QStringLiteral("[VQX3MediaSettings] Unable to get default audio device"), KXULogLevel::Debug));
    EXPECT_TRUE(volumesWrite(0.5).done);
    EXPECT_TRUE(logs.contains(QStringLiteral("[VQX3MediaSettings] Device unknown"), KXULogLevel::Debug));
    // A tool that answers without naming a device.
    volumesFakeTool(QStringLiteral("pactl"), QStringLiteral("'get-default-sink') echo;;\n"));
    EXPECT_EQ(volumesRead().volume, 0.0);
    EXPECT_TRUE(
        logs.contains(QStringLiteral("[VQX3MediaSettings] Unable to get output audio device"), KXULogLevel::Debug));
}
