#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Media/KXAudioLevelMeter.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr int CannotStartServer = 3;

class SoundServerClientAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("SoundServerClientAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQXLClient>(
            QStringLiteral("client"), VQX3Scope::LazySingleton,
            [](VQX3Resolution&) { return std::make_shared<VQXLClient>(VQX3DeviceData::sharedInstance()); })};
    }
};

// A sound server of the test's own, in a runtime folder of its own, with one play
// device ("speakers", shown as "Speakers"); it ends with the process that started it.
class SoundServer {
public:
    bool start() {
        if (!m_runtime.isValid()) {
            return false;
        }
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qunsetenv("PULSE_SERVER");
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
             QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=speakers sink_properties=device.description=Speakers"),
             QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix")});
        const QString socket = m_runtime.filePath(QStringLiteral("pulse/native"));
        return m_server.waitForStarted() &&
               TestSupport::runUntil([&] { return QFile::exists(socket) || m_server.state() != QProcess::Running; },
                                     10000) &&
               m_server.state() == QProcess::Running && pactl({QStringLiteral("info")}).has_value();
    }
    ~SoundServer() {
        m_server.terminate();
        m_server.waitForFinished();
    }

    // What pactl printed, or nothing when it failed.
    static std::optional<QString> pactl(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("pactl"), arguments);
        if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    qint64 pid() const { return m_server.processId(); }
    static QString loadSink(const QString& name, const QString& description) {
        return pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                      QStringLiteral("sink_name=") + name,
                      QStringLiteral("sink_properties=device.description=") + description})
            .value_or(QString());
    }

private:
    QTemporaryDir m_runtime;
    QProcess m_server;
};

// Run in a process of its own, against the test's own sound server: the model follows
// the server's default and its devices coming and going before the media engine has
// started, and the ring (which starts it) plays as a phone stream.
void followTheSoundServer() {
    SoundServer server;
    if (!server.start()) {
        std::fprintf(stderr, "pulseaudio cannot start\n");
        std::fflush(stderr);
        std::_Exit(CannotStartServer);
    }
    qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
    VQX3Container::containerWithAssemblies({std::make_shared<SoundServerClientAssembly>()})->makeDefault();
    QStringList faults;
    auto expect = [&](bool held, const char* what) {
        if (!held) {
            faults << QString::fromUtf8(what);
        }
    };
    auto speakerId = [](const VQX3Devices& devices) {
        return devices.selectedSpeakerDevice() ? devices.selectedSpeakerDevice()->guid() : QString();
    };
    auto ringingId = [](const VQX3Devices& devices) {
        return devices.selectedRingingDevice() ? devices.selectedRingingDevice()->guid() : QString();
    };

    VQX3Devices devices;
    devices.setupMediaInterfaces();
    bool read = false;
    devices.readMediaDevices([&] { read = true; });
    expect(TestSupport::runUntil(
               [&] { return read && devices.outputDeviceNames().contains(QStringLiteral("Speakers")); }, 20000),
           "the server's play device was never listed");
    expect(devices.outputDeviceNames().value(0) == QStringLiteral("Speakers"),
           "the list does not start with the system's default");
    expect(devices.selectedSpeakerName() == QStringLiteral("Speakers") && speakerId(devices) == "speakers",
           "with nothing chosen the system's default is not what plays");

    // A device loaded joins the lists; the server's default moving to it puts it first,
    // so that the speaker, the ringing device and the sound player follow it.
    const QString desk = SoundServer::loadSink(QStringLiteral("desk"), QStringLiteral("Desk"));
    expect(!desk.isEmpty(), "the desk sink could not be loaded");
    expect(TestSupport::runUntil([&] { return devices.outputDeviceNames().contains(QStringLiteral("Desk")); }, 10000),
           "a loaded device never joined the list");
    expect(SoundServer::pactl({QStringLiteral("set-default-sink"), QStringLiteral("desk")}).has_value(),
           "the default could not be set");
    expect(TestSupport::runUntil(
               [&] {
                   return speakerId(devices) == "desk" && ringingId(devices) == "desk" &&
                          VQX3AudioHelper::sharedInstance().ringerDeviceName() == "desk";
               },
               10000),
           "the system's new default was not followed");
    expect(devices.outputDeviceNames().value(0) == QStringLiteral("Desk"), "the new default is not listed first");

    // A chosen device unloaded gives way to the system's default and leaves the list;
    // loaded again, it is taken back.
    const QString headset = SoundServer::loadSink(QStringLiteral("headset"), QStringLiteral("Headset"));
    expect(
        TestSupport::runUntil([&] { return devices.outputDeviceNames().contains(QStringLiteral("Headset")); }, 10000),
        "the headset never joined the list");
    devices.changeSpeakerDevice(QStringLiteral("Headset"));
    devices.changeRingingDevice(QStringLiteral("Headset"));
    expect(speakerId(devices) == "headset" && devices.selectedSpeakerName() == QStringLiteral("Headset"),
           "the chosen headset is not selected");
    SoundServer::pactl({QStringLiteral("unload-module"), headset});
    expect(
        TestSupport::runUntil([&] { return !devices.outputDeviceNames().contains(QStringLiteral("Headset")); }, 10000),
        "an unloaded device stayed listed");
    expect(speakerId(devices) == "desk" && ringingId(devices) == "desk" &&
               devices.selectedRingingName() == QStringLiteral("Desk"),
           "an unloaded choice did not give way to the system's default");
    SoundServer::loadSink(QStringLiteral("headset"), QStringLiteral("Headset"));
    expect(TestSupport::runUntil([&] { return speakerId(devices) == "headset" && ringingId(devices) == "headset"; },
                                 10000),
           "the chosen device was not taken back when it returned");

    // The lists and their news came from the server alone: nothing asked for media yet.
    expect(!KXMediaServicesInstance::isMediaEngineStarted(),
           "reading and following the lists started the media engine");

    // The ring plays on the ringing device as a phone stream of the program. It is
    // started while the server is stopped and cannot answer: the main thread goes on
    // meanwhile (the stream opens on the sounds' own thread), and the ring comes once
    // the server answers again, which a watchdog lets it do in any case.
    const auto serverPid = pid_t(server.pid());
    ::kill(serverPid, SIGSTOP);
    std::promise<void> answered;
    std::thread watchdog([serverPid, answering = answered.get_future()] {
        answering.wait_for(std::chrono::seconds(8));
        ::kill(serverPid, SIGCONT);
    });
    VQX3AudioHelper::sharedInstance().start(VQX3AudioHelper::Ring);
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(10);
    expect(TestSupport::runUntil([&] { return ticks >= 20; }, 6000),
           "the main thread waited for a sound server that did not answer");
    ticking.stop();
    answered.set_value();
    watchdog.join();
    QString streams;
    const bool ringing = TestSupport::runUntil(
        [&] {
            streams = SoundServer::pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).value_or(QString());
            return streams.contains(QStringLiteral("media.role = \"phone\""));
        },
        10000);
    expect(ringing, "no ring stream with the phone role");
    expect(streams.contains(QStringLiteral("application.icon_name = \"com.vornu.lorimel\"")),
           "the ring stream does not carry the program's icon");
    expect(streams.contains(QStringLiteral("application.name = \"Lorimel\"")),
           "the ring stream is not named after the program");
    // The level of a microphone that hears what the headset plays, while the ring sounds.
    expect(SoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                               QStringLiteral("master=headset.monitor"), QStringLiteral("source_name=mic"),
                               QStringLiteral("source_properties=device.description=Mic")})
               .has_value(),
           "the microphone could not be loaded");
    expect(TestSupport::runUntil([&] { return devices.inputDeviceNames().contains(QStringLiteral("Mic")); }, 10000),
           "the microphone never joined the list");
    double loudest = 0;
    KXAudioLevelMeter meter([&](double fraction) { loudest = std::max(loudest, fraction); });
    // Qt Multimedia hears of the new source on its own, maybe after the model did.
    expect(TestSupport::runUntil([&] { return meter.start(QStringLiteral("mic")); }, 10000),
           "the level meter could not start");
    expect(TestSupport::runUntil([&] { return loudest > 0.2; }, 10000), "the level meter never heard the ring");
    meter.stop();
    VQX3AudioHelper::sharedInstance().stop(VQX3AudioHelper::Ring);
    if (!faults.isEmpty()) {
        std::fprintf(stderr, "sink inputs:\n%s\n", qPrintable(streams));
    }
    devices.clearMediaInterfaces();

    std::fprintf(stderr, "faults: [%s]\n", qPrintable(faults.join(QStringLiteral("; "))));
    std::fflush(stderr);
    std::_Exit(faults.isEmpty() ? 0 : 1);
}

} // namespace

TEST(SoundServerDevicesTest, TheDevicesFollowTheSoundServersDefaultAndItsDevicesComingAndGoing) {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        GTEST_SKIP() << "pulseaudio and pactl are not installed";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int status = -1;
    EXPECT_EXIT(
        followTheSoundServer(),
        [&status](int exitStatus) {
            status = exitStatus;
            return WIFEXITED(exitStatus) &&
                   (WEXITSTATUS(exitStatus) == 0 || WEXITSTATUS(exitStatus) == CannotStartServer);
        },
        "faults: \\[\\]|pulseaudio cannot start");
    if (WIFEXITED(status) && WEXITSTATUS(status) == CannotStartServer) {
        GTEST_SKIP() << "pulseaudio cannot start here";
    }
}
