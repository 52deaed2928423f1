// The settings window's speaker row follows the volume set in the system mixer of a
// private sound server.

#include "fixtures/ComponentAssembly/DefaultContainerSettingsSession.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/ScriptedSettingsSources.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3SystemMixerMonitor.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"

#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a private PulseAudio daemon, changes its default sink's volume with pactl, and checks that
// the change arrives first at a bare mixer monitor and then at the speaker row of an open settings
// window. The daemon must answer before anything else runs, since both parts depend on it. The
// second part puts one shared devices object into the default container through this assembly, so
// the window and the test's own assertions look at the same volumes. The environment variable,
// default container and settings hosts set on the way are process-wide, and the test clears them
// at its end.
class Graph : public VQX3Assembly {
public:
    explicit Graph(std::shared_ptr<VQX3Devices> devices) : m_devices(std::move(devices)) {}
    QString assemblyName() const override { return QStringLiteral("SystemMixerGraph"); }
    QList<VQX3Definition> definitions() const override {
        // The factory lambda captures this local copy instead of the assembly, so a definition
        // stays usable even after the assembly itself is gone.
        auto devices = m_devices;
        return {
            VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton,
                                                   [devices](VQX3Resolution&) { return devices; }),
            VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton)};
    }

private:
    std::shared_ptr<VQX3Devices> m_devices;
};

// A sound server of the test's own, with one null sink, in a private runtime folder.
class PrivateSoundServer {
public:
    // Returns false when either tool is missing, when the daemon does not launch within 5 seconds,
    // or when it does not answer within a further 10. The caller treats all of these as a reason
    // to skip, not to fail.
    bool start() {
        const QString binary = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (binary.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
            return false;
        }
        // Set on the test process itself, so that the daemon and each pactl run inherit the same
        // folder and meet there, away from the user's own sound server.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qputenv("PULSE_RUNTIME_PATH", (m_runtime.path() + QStringLiteral("/pulse")).toUtf8());
        m_server.setProgram(binary);
        // With -n the daemon loads no default script, so it has just the two modules named by -L:
        // the null sink whose volume is changed, and the Unix socket protocol through which pactl
        // connects. The idle time of -1 keeps it running while no client is connected.
        m_server.setArguments({QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--disallow-exit"), QStringLiteral("-n"), QStringLiteral("-L"),
                               QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                               QStringLiteral("module-native-protocol-unix")});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        if (!m_server.waitForStarted(5000)) {
            return false;
        }
        // A started process may not have opened its socket yet, so pactl is retried until the
        // daemon answers.
        return TestSupport::runUntil([] { return pactl({QStringLiteral("info")}); }, 10000);
    }
    // Asks the daemon to end and kills it if it is still running after 5 seconds. This also covers
    // a daemon that launched but did not answer in start().
    ~PrivateSoundServer() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(2000);
            }
        }
    }
    static bool pactl(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("pactl"), arguments);
        // The exit code means something only after a normal exit, hence the check before it. A
        // tool that cannot be started, or runs past 5 seconds, also gives false.
        return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

private:
    // Declared before the process, so it is destroyed after it: the folder is removed once the
    // daemon has stopped using it.
    QTemporaryDir m_runtime;
    QProcess m_server;
};

} // namespace

TEST(SystemMixer, TheSpeakerRowFollowsTheSinkVolumeSetInTheSystemMixer) {
    PrivateSoundServer server;
    if (!server.start()) {
        GTEST_SKIP() << "no sound server to run";
    }
    // The monitor on its own: each change reaches the main thread.
    QList<double> levels;
    {
        // The callback writes to a list declared outside this block, so the list outlives the
        // monitor. The block's end destroys this monitor before the settings window is built.
        VQX3SystemMixerMonitor monitor([&levels](double level, bool, const QString&) { levels << level; });
        ASSERT_TRUE(monitor.start());
        ASSERT_TRUE(PrivateSoundServer::pactl(
            {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("25%")}));
        // Looks at the last level only, so earlier reports do no harm: 25% must arrive as a
        // fraction between 0.24 and 0.26.
        EXPECT_TRUE(
            TestSupport::runUntil([&levels] { return !levels.isEmpty() && std::abs(levels.last() - 0.25) < 0.01; }));
    }

    qputenv("LORIMEL_SIMULATED_MEDIA_DEVICES", "1");
    auto devices = std::make_shared<VQX3Devices>();
    VQX3Container::containerWithAssemblies({std::make_shared<Graph>(devices)})->makeDefault();
    devices->setupMediaInterfaces();
    devices->changeSpeakerDevice(QStringLiteral("Built-in Speakers"));
    // Starts at 0.5, away from the 40% set later, so the final checks cannot pass on the initial
    // value.
    devices->volumes().setSpeakerVolume(0.5, QStringLiteral("Built-in Speakers"));
    TestSupport::processEvents();

    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    auto sources = ScriptedSettingsSources::make();
    auto& provider = sources->fields();
    provider.client = [client] { return client; };
    provider.launchOnLogin = [] { return false; };
    provider.analyticsManualOptOut = [] { return true; };
    provider.certificates = [] { return QList<QSslCertificate>(); };
    provider.cloudAccountExists = [] { return false; };
    provider.presenceACLPolicy = [] { return 2; };
    // The settings window over this client, with no camera and no recording.
    class Client final : public VQX3SettingsHosts::DefaultConfiguration {
    public:
        explicit Client(std::shared_ptr<VQXLClient> client)
            : DefaultConfiguration(TestSupport::defaultContainerSettingsSession()), m_client(std::move(client)) {}
        std::shared_ptr<VQXLClient> client() override { return m_client; }

    private:
        std::shared_ptr<VQXLClient> m_client;
    };
    class NoCamera final : public VQX3SettingsHosts::DefaultCalls {
    public:
        NoCamera() : DefaultCalls(TestSupport::defaultContainerSettingsSession()) {}
        bool allowsChangeCameraSettings() override { return false; }
        bool allowsSettingsCameraPreview() override { return false; }
    };
    class NoRecording final : public VQX3SettingsHosts::DefaultDevices {
    public:
        NoRecording() : DefaultDevices(TestSupport::defaultContainerSettingsSession()) {}
        bool isRecording() override { return false; }
    };
    // These replace the process-wide hosts before the window is created, so that it finds them
    // from the start.
    VQX3SettingsHosts::install(std::make_shared<Client>(client));
    VQX3SettingsHosts::install(std::make_shared<NoCamera>());
    VQX3SettingsHosts::install(std::make_shared<NoRecording>());
    {
        VQX3ConfigurationWindowController window(sources);
        window.showWindow(QStringLiteral("userPreferencesCategoryTitleKey"),
                          QStringLiteral("audioVideoCategoryTitleKey"), VQXLApplicationMode::Full, {});
        TestSupport::processEvents();
        auto& table = *window.configurationViewController()->rightMenuTableView();
        const auto right = window.configurationViewController()->rightSettingsDataSource();
        VQX3CellWithAudioDevice* speaker = nullptr;
        // The loop runs through all rows, so the last matching one is kept. A matching row with
        // another kind of view gives null, which the assertion below catches.
        for (int row = 0; row < table.numberOfRows(); ++row) {
            const auto item = right->configItemForRow(row);
            if (item && item->itemType() == VQX3XSDConfigurationItem::TypeAudioDevice &&
                item->audioDeviceConfigurationType() == 2) {
                speaker = qobject_cast<VQX3CellWithAudioDevice*>(table.viewAtRow(row));
            }
        }
        ASSERT_TRUE(speaker);
        ASSERT_TRUE(PrivateSoundServer::pactl(
            {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("40%")}));
        // The slider counts in whole percent while the devices hold a fraction: 40 here is 0.4 in
        // the check that follows.
        EXPECT_TRUE(TestSupport::runUntil([speaker] { return speaker->volumeSlider()->value() == 40; }))
            << speaker->volumeSlider()->value();
        EXPECT_NEAR(devices->volumes().getSpeakerLevel(), 0.4, 0.01);
    }
    // The window is already destroyed at this point. Each empty pointer keeps its type, which
    // tells install which of the three hosts to clear.
    VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Configuration>());
    VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Calls>());
    VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Devices>());
    VQX3Container::resetDefaultContainer();
    qunsetenv("LORIMEL_SIMULATED_MEDIA_DEVICES");
}
