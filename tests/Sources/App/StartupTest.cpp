#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/Simulation/Calendar/SimulatedCalendarServer.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/Contacts/Model/VQX3ContactNameOrder.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/Windows/VQX3CrashAlert.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "support/LaunchTestSupport.h"
#include "Platform/Desktop/SystemProxySettings.h"
#include "Platform/Desktop/XdgMime.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdio>
#include <cstdlib>

// The program the build made (written by the build).
extern const char lorimelAppPath[];

namespace {

// Index of the first captured line containing the text, or -1.
int indexOf(const std::vector<std::pair<KXULogLevel, QString>>& lines, const QString& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].second.contains(text)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int countOf(const std::vector<std::pair<KXULogLevel, QString>>& lines, const QString& text) {
    int count = 0;
    for (const auto& line : lines) {
        count += line.second.contains(text) ? 1 : 0;
    }
    return count;
}

std::shared_ptr<VQX3AppDelegate> launch() {
    auto delegate = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    return delegate;
}

} // namespace

TEST(StartupTest, LaunchRunsItsStepsInOrderAndReachesTheClientLibrary) {
    TestSupport::LogCapture log;
    TestSupport::StandardErrorCapture systemLog;
    int emailRequests = 0;
    auto delegate = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    ASSERT_TRUE(delegate->windowManager());
    ASSERT_TRUE(delegate->notificationWindowsManager()) << "kept for the life of the process";
    delegate->windowManager()->setLoginStepPresenter(
        [&](int type, const QVariantMap&, const VQX3WindowManager::LoginStepCompletion&) {
            emailRequests += type == VQX3ClientDelegate::StepEmailAddress ? 1 : 0;
        });
    ASSERT_TRUE(TestSupport::runUntil([&] { return emailRequests == 1; }));
    EXPECT_FALSE(delegate->windowManager()->madeDialPadWindowController()) << "the dial pad is made on first opening";

    const QStringList order{
        "Launch step: termination signal",
        "Launch step: analytics",
        "Launch step: crash reporting",
        "Launch step: console log",
        "Launch step: library logger",
        "Called method: registerFonts",
        "Launch step: container",
        "Launch step: notification windows",
        "[VQX3UserNotificationsWindowController] Called method: showNotificationsWindow",
        "[VQX3CustomNotificationWindowController] Called method: showNotificationsWindow",
        "Called method: finishApplicationLaunching",
        "Called method: finishAppLaunch",
        "[VQX3WindowManager] Called method: showSplashScreenWindow",
        "Launch step: default devices",
        "Launch step: url scheme",
        "Launch step: client delegate",
        "Launch step: screen-state monitor",
        "Called method: logProxySettings",
        "Launch step: media permissions",
        "Interaction with enhanced device started.",
        "Launch step: version check",
        "[VQX3ClientDelegate] Called method: clientDidStartInitialization:",
        "[VQX3ClientDelegate] Called method: clientDidRequestEmailAddress:",
    };
    const auto lines = log.lines();
    int previous = -1;
    for (const QString& step : order) {
        const int index = indexOf(lines, step);
        EXPECT_GT(index, previous) << step.toStdString();
        previous = std::max(previous, index);
    }
    // Crash reporting speaks to the system log only.
    for (const QString& message : {"Initializing crash reporting.", "Crash reporting enabled."}) {
        EXPECT_TRUE(systemLog.text().contains(message)) << message.toStdString();
        EXPECT_EQ(indexOf(lines, message), -1) << message.toStdString();
    }
    EXPECT_TRUE(delegate->isConsoleLoggingEnabled());
    EXPECT_TRUE(delegate->windowManager()->isSplashScreenVisible());
    {
        // The splash stays up until the main window comes: drawn opaque, as a desktop
        // without a compositor shows a see-through window black.
        const QImage splash = delegate->windowManager()->splashScreenWindow()->grab().toImage();
        ASSERT_FALSE(splash.isNull());
        int seeThrough = 0;
        int dark = 0;
        // Its corners are rounded off by a mask of radius 6, which needs no compositor.
        const QRegion shape = delegate->windowManager()->splashScreenWindow()->mask();
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
        EXPECT_FALSE(shape.contains(QPoint(splash.width() - 1, splash.height() - 1)));
        EXPECT_TRUE(shape.contains(QPoint(6, 0)));
        EXPECT_TRUE(shape.contains(QPoint(0, 6)));
        for (int y = 0; y < splash.height(); y += 4) {
            for (int x = 0; x < splash.width(); x += 4) {
                if (!shape.contains(QPoint(x, y))) {
                    continue;
                }
                const QColor pixel = splash.pixelColor(x, y);
                seeThrough += pixel.alpha() < 255 ? 1 : 0;
                dark += pixel.lightness() < 64 ? 1 : 0;
            }
        }
        EXPECT_EQ(seeThrough, 0);
        EXPECT_LT(dark, splash.width() * splash.height() / 16 / 4) << "mostly light, with the name on it";
        if (const QString folder = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR"); !folder.isEmpty()) {
            splash.save(folder + QStringLiteral("/splash.png"));
        }
    }
    EXPECT_EQ(delegate->client()->delegate(), delegate->clientDelegate());
    // The client and the window manager are the container's one instances.
    EXPECT_EQ(delegate->client(), VQX3Container::defaultContainer()->component<VQXLClient>());
    EXPECT_EQ(delegate->windowManager(), VQX3Container::defaultContainer()->component<VQX3WindowManager>());
    ASSERT_TRUE(delegate->applicationDockMenu());
    const QList<QAction*> trayItems = delegate->applicationDockMenu()->actions();
    EXPECT_EQ(trayItems.value(0)->objectName(), VQX3AutomationDockMenuShowIdentifier);
    EXPECT_EQ(trayItems.last()->text(), QStringLiteral("Quit"));
    // The tray icon's menu and the menu bar's last menu open the one Tovrel list window.
    const QAction* tovrel = trayItems.value(2);
    ASSERT_TRUE(tovrel && tovrel->menu());
    EXPECT_EQ(tovrel->text(), QStringLiteral("Tovrel"));
    EXPECT_EQ(tovrel->menu()->actions().size(), 2);
}

TEST(StartupTest, LaunchGoesOnWhileTheDesktopIsSlowToMakeTheProgramTheHandlerOfItsLinks) {
    LaunchTestSupport::useGenericDesktop();
    const QString home = TestSupport::homeDirectory();
    const QString realTool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    ASSERT_FALSE(realTool.isEmpty());
    // An xdg-mime that notes how it was asked and does not answer until the test lets it
    // (it gives up waiting by itself after about ten seconds), then does the real work.
    const QString started = home + QStringLiteral("/xdg-mime.started");
    const QString release = home + QStringLiteral("/xdg-mime.release");
    ASSERT_FALSE(TestSupport::installFakeTool(
                     QStringLiteral("xdg-mime"),
                     QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\ni=0\n"
                                    "while [ ! -e '%2' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                    "exec '%3' \"$@\"\n")
                         .arg(started, release, realTool))
                     .isEmpty());
    TestSupport::LogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    auto delegate = launch();
    EXPECT_LT(elapsed.elapsed(), XdgMime::ToolTimeoutMs);
    // Launch went past the scheme check without waiting for the desktop.
    EXPECT_GT(indexOf(log.lines(), QStringLiteral("Launch step: client delegate")),
              indexOf(log.lines(), QStringLiteral("Launch step: url scheme")));
    bool timerFired = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&timerFired] { timerFired = true; });
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return timerFired && LaunchTestSupport::readFile(started).endsWith(QLatin1Char('\n')); }));
    EXPECT_FALSE(QFile::exists(release));
    // Whether it is the handler was read from the desktop's files: the tool only ran to change it.
    EXPECT_TRUE(log.contains(QStringLiteral("Application is not registered for 'vornu' protocol")));
    const QString asked = LaunchTestSupport::readFile(started);
    EXPECT_FALSE(asked.contains(QLatin1String("query"))) << asked.toStdString();
    EXPECT_TRUE(asked.startsWith(QLatin1String("default "))) << asked.toStdString();

    // Once the desktop answers, the program is the scheme's handler.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            return LaunchTestSupport::readFile(home + QStringLiteral("/.config/mimeapps.list"))
                .contains(QLatin1String("x-scheme-handler/vornu=com.vornu.lorimel.desktop"));
        },
        3 * XdgMime::ToolTimeoutMs));
    EXPECT_FALSE(log.contains(QStringLiteral("Failed to register for 'vornu' protocol")));
}

TEST(StartupTest, QuitFinishesOnceOnTheClientShutdown) {
    auto delegate = launch();
    VQX3ConfigurationStateManager::sharedInstance()->publishTemporaryRazuRuOnlyConfiguration();
    const QString published = VQX3PublishedConfiguration().persistentFilePath();
    ASSERT_TRUE(QFile::exists(published));
    TestSupport::LogCapture log;
    int replies = 0;
    delegate->applicationShouldTerminate([&](bool terminate) { replies += terminate ? 1 : 0; });
    EXPECT_TRUE(delegate->isTerminateInProgress());
    ASSERT_TRUE(TestSupport::runUntil([&] { return replies == 1; }));
    // A second quit request changes nothing once termination is under way.
    delegate->applicationShouldTerminate([&](bool) { ++replies; });
    TestSupport::processEvents();
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(countOf(log.lines(), "finishing application termination."), 1);
    EXPECT_FALSE(log.contains("Forcing a terminate"));
    EXPECT_FALSE(delegate->windowManager()->isSplashScreenVisible());
    EXPECT_FALSE(QFile::exists(published)) << "a temporary published configuration goes at shutdown";
    EXPECT_TRUE(VQX3AccountDefaults::dontShowBackButtonOnJoinMeetingView());
}

TEST(StartupTest, EmptyDeviceChoicesAreFilledWithTheFirstDeviceOfEachKindAndStoredOnesKept) {
    {
        VQX3ConfigFactory factory;
        auto config = factory.currentConfig();
        config->devices().setMicrophone(QStringLiteral("Kept Microphone"));
        ASSERT_TRUE(config->save());
    }
    auto delegate = launch();
    auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
    ASSERT_TRUE(devices);
    // The machine's devices are read after the first window, off the main thread.
    ASSERT_TRUE(TestSupport::runUntil([&] { return devices->hasReadMediaDevices(); }, 30000));
    TestSupport::processEvents();
    ASSERT_FALSE(devices->outputDeviceNames().isEmpty());
    const auto saved = delegate->configFactory()->savedConfig();
    EXPECT_EQ(saved->devices().microphone(), QStringLiteral("Kept Microphone"));
    EXPECT_EQ(saved->devices().ringingDevice(), devices->ringingDeviceNames().first());
    EXPECT_EQ(saved->devices().speaker(), devices->outputDeviceNames().first());
    EXPECT_EQ(saved->devices().camera(), devices->cameraDeviceNames().value(0));
}

namespace {

// The names of the files mapped in this process that the filter takes (by path and name).
QStringList mappedLibraries(const std::function<bool(const QString& path, const QString& name)>& takes) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("(no /proc/self/maps)")};
    }
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        const QString name = path.section(QLatin1Char('/'), -1);
        if (takes(path, name) && !found.contains(name)) {
            found << name;
        }
    }
    return found;
}

// The media libraries that a launch maps once the media engine has started: Qt
// Multimedia, the media engine's module and the back end (GStreamer and Qt's multimedia
// plugins); with soundServer, the sound server's client with its codecs and its module,
// which the device lists need.
QStringList mappedMediaLibraries(bool soundServer = true) {
    return mappedLibraries([soundServer](const QString& path, const QString& name) {
        for (const char* prefix : {"libgst", "libQt6Multimedia", "LorimelMediaEngine"}) {
            if (name.startsWith(QLatin1String(prefix))) {
                return true;
            }
        }
        for (const char* prefix : {"libpulse", "libsndfile", "LorimelSoundServer"}) {
            if (soundServer && name.startsWith(QLatin1String(prefix))) {
                return true;
            }
        }
        return path.contains(QLatin1String("/plugins/multimedia/"));
    });
}

// What the program loads when first used, never at its start: Evolution Data Server's
// client libraries and the module that reads the desktop's address books and calendars
// through them, OpenLDAP's library and the module of the directory's LDAP client,
// PipeWire's library and the module that receives a Wayland desktop's shared screen.
bool isLoadedOnFirstUse(const QString& name) {
    for (const char* prefix : {"libebook", "libecal", "libedataserver", "libcamel", "LorimelLocalStores", "libldap",
                               "LorimelLdapClient", "libpipewire", "LorimelPipeWire"}) {
        if (name.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

// Run in a process of its own (nothing of an earlier test loaded): the launch up to its
// first window, then until the devices are read and the empty device choices filled
// from them.
void launchAndWatchTheMedia() {
    QStringList atFirstWindow = {QStringLiteral("(no first window)")};
    const int observer = KXULoggerFactory::addObserver([&](KXULogLevel, const QString& line) {
        if (line.contains(QLatin1String("Splash screen shown"))) {
            atFirstWindow = mappedMediaLibraries();
        }
    });
    auto delegate = launch();
    KXULoggerFactory::removeObserver(observer);
    auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
    const bool read = devices && TestSupport::runUntil([&] { return devices->hasReadMediaDevices(); }, 30000);
    TestSupport::processEvents(5);
    QStringList unfilled;
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    auto config = factory ? factory->currentConfig() : nullptr;
    if (!config || !devices) {
        unfilled << QStringLiteral("(no preferences)");
    } else {
        const std::pair<QString, QString> choices[] = {
            {config->devices().microphone(), devices->inputDeviceNames().value(0)},
            {config->devices().speaker(), devices->outputDeviceNames().value(0)},
            {config->devices().ringingDevice(), devices->ringingDeviceNames().value(0)},
            {config->devices().camera(), devices->cameraDeviceNames().value(0)},
        };
        for (const auto& [chosen, first] : choices) {
            if (first.isEmpty() || chosen != first) {
                unfilled << chosen + QLatin1Char('/') + first;
            }
        }
    }
    std::fprintf(stderr, "at the first window: [%s]; devices read: %d; unfilled: [%s]; engine: [%s]\n",
                 qPrintable(atFirstWindow.join(QLatin1Char(' '))), read ? 1 : 0,
                 qPrintable(unfilled.join(QLatin1Char(' '))),
                 qPrintable(mappedMediaLibraries(false).join(QLatin1Char(' '))));
    std::fflush(stderr);
    std::_Exit(atFirstWindow.isEmpty() && read && unfilled.isEmpty() ? 0 : 1);
}

} // namespace

TEST(StartupTest, TheFirstWindowShowsBeforeAnyMediaAndTheLaunchFillsTheDeviceChoicesWithoutTheMediaEngine) {
    if (qEnvironmentVariableIntValue("LORIMEL_SIMULATED_MEDIA_DEVICES") == 1) {
        GTEST_SKIP() << "the simulated devices need no media engine";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Qt Multimedia, the sound server's client, their back end and GStreamer are not
    // mapped when the first window shows; the devices are read later without holding the
    // event loop, and without the media engine, and the empty choices take the first
    // device of each kind.
    EXPECT_EXIT(launchAndWatchTheMedia(), testing::ExitedWithCode(0),
                "at the first window: \\[\\]; devices read: 1; unfilled: \\[\\]; engine: \\[\\]");
}

namespace {

// Run in a process of its own: a launch, then its client's start, with no address book
// or calendar service on the bus and no directory on an LDAP server.
void launchAndWatchTheModulesLoadedOnFirstUse() {
    QStringList atFirstWindow = {QStringLiteral("(no first window)")};
    const int observer = KXULoggerFactory::addObserver([&](KXULogLevel, const QString& line) {
        if (line.contains(QLatin1String("Splash screen shown"))) {
            atFirstWindow =
                mappedLibraries([](const QString&, const QString& name) { return isLoadedOnFirstUse(name); });
        }
    });
    auto delegate = launch();
    KXULoggerFactory::removeObserver(observer);
    TestSupport::processEvents(20);
    const QStringList after =
        mappedLibraries([](const QString&, const QString& name) { return isLoadedOnFirstUse(name); });
    std::fprintf(stderr, "at the first window: [%s]; after the launch: [%s]\n",
                 qPrintable(atFirstWindow.join(QLatin1Char(' '))), qPrintable(after.join(QLatin1Char(' '))));
    std::fflush(stderr);
    std::_Exit(atFirstWindow.isEmpty() && after.isEmpty() ? 0 : 1);
}

} // namespace

TEST(StartupTest, NoStartLoadsTheLocalAddressBooksTheCalendarsOrTheLdapClient) {
    // The program does not name their libraries: they come with their modules, loaded
    // when a store first reads a running service or a directory is first searched.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QString::fromUtf8(lorimelAppPath)});
    ASSERT_TRUE(TestSupport::runUntil([&] { return readelf.state() == QProcess::NotRunning; }, 10000));
    QStringList needed;
    for (const QByteArray& line : readelf.readAllStandardOutput().split('\n')) {
        if (line.contains("(NEEDED)")) {
            needed << QString::fromUtf8(line).section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
        }
    }
    ASSERT_GT(needed.size(), 5) << "readelf -d found no NEEDED entries";
    for (const QString& name : needed) {
        EXPECT_FALSE(isLoadedOnFirstUse(name)) << name.toStdString();
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(launchAndWatchTheModulesLoadedOnFirstUse(), testing::ExitedWithCode(0),
                "at the first window: \\[\\]; after the launch: \\[\\]");
}

namespace {

// The numbering plans (libphonenumber with the libraries it brings) and the Secret
// Service (libsecret), and their modules.
bool isNumberingPlanLibrary(const QString& name) {
    for (const char* prefix :
         {"libphonenumber", "libprotobuf", "LorimelPhoneNumberEngine", "libsecret", "LorimelSecretService"}) {
        if (name.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

// Run in a process of its own: a launch to its first window, then until the numbering
// plans have loaded beside it.
void launchAndWatchTheNumberingPlans() {
    QStringList atFirstWindow = {QStringLiteral("(no first window)")};
    const int observer = KXULoggerFactory::addObserver([&](KXULogLevel, const QString& line) {
        if (line.contains(QLatin1String("Splash screen shown"))) {
            atFirstWindow =
                mappedLibraries([](const QString&, const QString& name) { return isNumberingPlanLibrary(name); });
        }
    });
    auto delegate = launch();
    KXULoggerFactory::removeObserver(observer);
    const bool loaded = TestSupport::runUntil(
        [] {
            return mappedLibraries([](const QString&, const QString& name) {
                       return name.startsWith(QLatin1String("LorimelPhoneNumberEngine")) ||
                              name.startsWith(QLatin1String("LorimelSecretService"));
                   }).size() == 2;
        },
        30000);
    std::fprintf(stderr, "at the first window: [%s]; loaded after it: %d\n",
                 qPrintable(atFirstWindow.join(QLatin1Char(' '))), loaded ? 1 : 0);
    std::fflush(stderr);
    std::_Exit(atFirstWindow.isEmpty() && loaded ? 0 : 1);
}

} // namespace

TEST(StartupTest, TheNumberingPlansAndTheSecretServiceLoadBesideTheFirstWindowNotBeforeIt) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QString::fromUtf8(lorimelAppPath)});
    ASSERT_TRUE(TestSupport::runUntil([&] { return readelf.state() == QProcess::NotRunning; }, 10000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    ASSERT_TRUE(dynamic.contains("(NEEDED)"));
    EXPECT_FALSE(dynamic.contains("libphonenumber")) << "the program names libphonenumber itself";
    EXPECT_FALSE(dynamic.contains("libsecret")) << "the program names libsecret itself";
    // OpenSSL comes with the first handshake, through Qt's TLS backend, with the demo's
    // calendar server or with the first archive.
    EXPECT_FALSE(dynamic.contains("libcrypto")) << "the program names libcrypto itself";
    EXPECT_FALSE(dynamic.contains("libzip")) << "libzip, which brings libcrypto, is the program's";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(launchAndWatchTheNumberingPlans(), testing::ExitedWithCode(0),
                "at the first window: \\[\\]; loaded after it: 1");
}

namespace {

// Run in a process of its own: the demo deployment's launch to its first window, and
// the start of its client.
void launchTheDemoAndWatchTheTlsBackend() {
    QStringList atFirstWindow = {QStringLiteral("(no first window)")};
    bool seededAtFirstWindow = true;
    const int observer = KXULoggerFactory::addObserver([&](KXULogLevel, const QString& line) {
        if (line.contains(QLatin1String("Splash screen shown"))) {
            atFirstWindow = mappedLibraries(
                [](const QString& path, const QString&) { return path.contains(QLatin1String("/plugins/tls/")); });
            seededAtFirstWindow = SimulatedDeployment::shared().isDemoRun();
        }
    });
    const bool demo = VQXLClient::useEmbeddedDemoDeployment(QStringLiteral("alice"));
    auto delegate = launch();
    KXULoggerFactory::removeObserver(observer);
    // With the client started, the demo domain names its calendar server, whose authority
    // the client trusts.
    SimulatedCalendarServer* calendar = SimulatedDeployment::shared().calendarServer();
    const SimulatedDomain* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain);
    const bool named = calendar && domain &&
                       domain->settings.value(QStringLiteral("ewsConfiguration.ewsServerAddress")).toString() ==
                           calendar->servicesURL().toString() &&
                       domain->settings.value(QStringLiteral("ewsConfiguration.ewsEnabled")).toBool();
    const bool trusted =
        calendar && VQXLConfigurationRetriever::additionalCaCertificates().count(calendar->authority()) == 1;
    // The demo's data is seeded with the client too.
    const bool seeded = SimulatedDeployment::shared().isDemoRun();
    std::fprintf(stderr,
                 "demo: %d; at the first window: [%s], seeded: %d; calendar named: %d, trusted: %d; seeded: %d\n",
                 demo ? 1 : 0, qPrintable(atFirstWindow.join(QLatin1Char(' '))), seededAtFirstWindow ? 1 : 0,
                 named ? 1 : 0, trusted ? 1 : 0, seeded ? 1 : 0);
    std::fflush(stderr);
    std::_Exit(demo && atFirstWindow.isEmpty() && !seededAtFirstWindow && named && trusted && seeded ? 0 : 1);
}

} // namespace

TEST(StartupTest, TheDemosDataAndCalendarServerStartWithTheClientAndNoTlsBackendIsLoadedForTheFirstWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(launchTheDemoAndWatchTheTlsBackend(), testing::ExitedWithCode(0),
                "demo: 1; at the first window: \\[\\], seeded: 0; calendar named: 1, trusted: 1; seeded: 1");
}

TEST(StartupTest, TheTenSecondFallbackFinishesWhenTheShutdownIsLateAndOnlyOnce) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto delegate = launch();
    TestSupport::LogCapture log;
    int replies = 0;
    delegate->applicationShouldTerminate([&](bool) { ++replies; });
    // The client reports its shutdown later, on the event loop; the clock gets there first.
    clock->advance(9.9);
    EXPECT_EQ(replies, 0);
    clock->advance(0.2);
    EXPECT_EQ(replies, 1);
    EXPECT_TRUE(log.contains("Forcing a terminate without shutting down properly.", KXULogLevel::Warn));
    TestSupport::processEvents(5);
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(countOf(log.lines(), "finishing application termination."), 1);
    Clock::setCurrent(nullptr);
}

TEST(StartupTest, TheTerminationSignalRunsTheStoredBlockOnceInTheEventLoop) {
    auto delegate = launch();
    int blocks = 0;
    int finished = 0;
    VQX3AppDelegate::setSigtermFinisher([&] { ++finished; });
    VQX3AppDelegate::setSigtermCompletionHandler([&] { ++blocks; });
    std::raise(SIGTERM);
    EXPECT_EQ(blocks, 0); // never inside the signal handler
    ASSERT_TRUE(TestSupport::runUntil([&] { return finished == 1; }));
    EXPECT_EQ(blocks, 1);
    std::raise(SIGTERM);
    ASSERT_TRUE(TestSupport::runUntil([&] { return finished == 2; }));
    EXPECT_EQ(blocks, 1);
    // An interrupt and a hang-up take the same way.
    VQX3AppDelegate::setSigtermCompletionHandler([&] { ++blocks; });
    std::raise(SIGINT);
    ASSERT_TRUE(TestSupport::runUntil([&] { return finished == 3; }));
    EXPECT_EQ(blocks, 2);
    std::raise(SIGHUP);
    ASSERT_TRUE(TestSupport::runUntil([&] { return finished == 4; }));
}

namespace {

struct RoutingCase {
    const char* service;
    VQXLClientState clientState;
    bool opensStep;
    bool posts;
    bool parks;
};

} // namespace

TEST(StartupTest, CredentialRequestsAreRoutedByService) {
    constexpr auto Configuring = VQXLClientState::Configuring;
    constexpr auto SignedIn = VQXLClientState::SignedIn;
    const RoutingCase cases[] = {
        {"VornuProxyService", Configuring, false, false, false}, {"VornuSipService", Configuring, true, true, true},
        {"VornuSipService", SignedIn, false, true, true},        {"VornuAutoConfig", Configuring, true, true, true},
        {"VornuOAuthService", Configuring, false, true, true},   {"VornuPrukService", SignedIn, false, true, true},
    };
    for (const RoutingCase& routing : cases) {
        SCOPED_TRACE(std::string(routing.service) + " state " + std::to_string(static_cast<int>(routing.clientState)));
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        auto windows = std::make_shared<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
        int steps = 0;
        VQX3WindowManager::LoginStepCompletion stepCompletion;
        windows->setLoginStepPresenter(
            [&](int type, const QVariantMap&, const VQX3WindowManager::LoginStepCompletion& done) {
                EXPECT_EQ(type, VQX3ClientDelegate::StepCredentials);
                ++steps;
                stepCompletion = done;
            });
        auto delegate = std::make_shared<VQX3ClientDelegate>(
            windows, nullptr, nullptr, std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()),
            VQX3ConfigurationStateManager::sharedInstance());
        VQXLClient client(VQX3DeviceData::sharedInstance());
        client.setState(routing.clientState);
        auto challenge = std::make_shared<VQXLChallenge>(
            client.credentialMediator()->credentialCacheForService(QString::fromLatin1(routing.service)),
            VQXLAuthenticationChallenge(), QVariantMap());
        int posted = 0;
        auto token = NotificationCenter::defaultCenter().addObserver(VQXLClientDidRequestCredentialNotification,
                                                                     [&](const Notification&) { ++posted; });
        int answers = 0;
        QString answeredUser;
        delegate->clientDidRequestCredential(client, challenge, [&](int action, const QString& user, const QString&) {
            EXPECT_EQ(action, 0);
            answeredUser = user;
            ++answers;
        });
        EXPECT_EQ(steps, routing.opensStep ? 1 : 0);
        EXPECT_EQ(posted, routing.posts ? 1 : 0);
        EXPECT_EQ(VQX3ErrorCenter::sharedInstance().notifications().size(), routing.parks ? 1 : 0);
        EXPECT_EQ(answers, 0);
        if (stepCompletion) {
            // The step's answer reaches the library's completion unchanged.
            stepCompletion(0, {{QStringLiteral("user"), QStringLiteral("alice")}});
            EXPECT_EQ(answers, 1);
            EXPECT_EQ(answeredUser, QStringLiteral("alice"));
        }
        if (routing.parks) {
            // Accepting the credentials clears the parked request.
            delegate->clientDidAcceptCredential(client, challenge);
            EXPECT_EQ(VQX3ErrorCenter::sharedInstance().notifications().size(), 0);
        }
    }
}

TEST(StartupTest, LibraryEventsAreRepublishedAsNotifications) {
    auto delegate = std::make_shared<VQX3ClientDelegate>(
        nullptr, nullptr, nullptr, std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()),
        VQX3ConfigurationStateManager::sharedInstance());
    VQXLClient client(VQX3DeviceData::sharedInstance());
    QStringList names;
    QVariant configurationObject;
    auto token = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& notification) {
        if (notification.name.startsWith(QStringLiteral("VQXLClient"))) {
            names << notification.name;
        }
        if (notification.name == VQXLClientReceivedNewConfiguration) {
            configurationObject = notification.object;
        }
    });
    delegate->clientDidStartLogin(client);
    delegate->clientDidChangeConfiguration(client, nullptr, 2);
    delegate->clientDidFinishLogin(client, nullptr); // refused by the missing connection manager: no login
    delegate->clientDidFinishShutdown(client);
    EXPECT_EQ(names, QStringList({VQXLClientDidStartLoginNotification, VQXLClientReceivedNewConfiguration,
                                  VQXLClientDidShutdownNotification}));
    EXPECT_EQ(configurationObject.toMap().value(VQXLClientReceivedNewConfigurationSourceKey).toInt(), 2);
    // A new configuration names the language contacts are sorted and shown in.
    VQX3ContactNameOrder::setPreferedLocale(QStringLiteral("xx"));
    delegate->clientDidChangeConfiguration(client, nullptr, 2);
    EXPECT_EQ(VQX3ContactNameOrder::preferedLocale(), client.configurationManager()->systemLanguage());
}

TEST(StartupTest, RestartingTheConfigurationWipesAllDataAndSignsInFromTheBeginning) {
    auto delegate = launch();
    int emailRequests = 0;
    delegate->windowManager()->setLoginStepPresenter(
        [&](int type, const QVariantMap&, const VQX3WindowManager::LoginStepCompletion&) {
            emailRequests += type == VQX3ClientDelegate::StepEmailAddress ? 1 : 0;
        });
    ASSERT_TRUE(TestSupport::runUntil([&] { return emailRequests == 1; }));
    ASSERT_TRUE(delegate->configFactory()->currentConfig()->save());
    const QString configFile = delegate->configFactory()->fileManager()->configurationFilePath();
    ASSERT_TRUE(QFile::exists(configFile));
    QStringList wipes;
    auto will = NotificationCenter::defaultCenter().addObserver(VQX3AppDelegateWillWipeAllDataNotification,
                                                                [&](const Notification&) { wipes << "will"; });
    auto did = NotificationCenter::defaultCenter().addObserver(VQX3AppDelegateDidWipeAllDataNotification,
                                                               [&](const Notification&) { wipes << "did"; });
    int completions = 0;
    delegate->clientDelegate()->restartInteractiveConfiguration(*delegate->client(), [&] { ++completions; });
    EXPECT_EQ(completions, 0) << "the handler runs later, on the main queue";
    ASSERT_TRUE(TestSupport::runUntil([&] { return completions == 1 && emailRequests == 2; }));
    EXPECT_EQ(wipes, QStringList({"will", "did"}));
    EXPECT_FALSE(QFile::exists(configFile)) << "the erase script removed the local preferences";
}

TEST(StartupTest, TheProxyLineTellsEachProxyOfTheSessionWithoutItsPassword) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://alice:s3cret@proxy.example.com:3128/"));
    environment.insert(QStringLiteral("HTTPS_PROXY"), QStringLiteral("secure.example.com:8443"));
    environment.insert(QStringLiteral("all_proxy"), QStringLiteral("socks5://socks.example.com"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("localhost, .corp.example.com"));
    const QString line = VQX3AppDelegate::proxySettingsDescription(SystemProxySettings::fromEnvironment(environment));
    EXPECT_TRUE(line.startsWith(QStringLiteral("System proxy settings: {\nHttpEnable=1\nHttpProxy=proxy.example.com"
                                               "\nHttpPort=3128\nHttpUser=alice\nHttpsEnable=1\nHttpsProxy="
                                               "secure.example.com\nHttpsPort=8443\nHttpsUser=\nSocksEnable=1\n"
                                               "SocksProxy=socks.example.com\nSocksPort=1080\nWPAD=0\nPAC=0\nPACURL=")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("localhost"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(".corp.example.com"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("\n}")));
    EXPECT_FALSE(line.contains(QStringLiteral("s3cret")));

    // Without proxies only the switches show.
    const QString none = VQX3AppDelegate::proxySettingsDescription(SystemProxySettings::fromEnvironment({}));
    EXPECT_TRUE(none.startsWith(
        QStringLiteral("System proxy settings: {\nHttpEnable=0\nHttpsEnable=0\nSocksEnable=0\nWPAD=0\nPAC=0\nPACURL=")))
        << none.toStdString();
}

TEST(StartupTest, LaunchOnLoginFollowsTheLoginItem) {
    auto delegate = std::make_shared<VQX3AppDelegate>();
    EXPECT_FALSE(delegate->launchOnLogin());
    delegate->setLaunchOnLogin(true);
    EXPECT_TRUE(delegate->launchOnLogin());
    delegate->setLaunchOnLogin(false);
    EXPECT_FALSE(delegate->launchOnLogin());
}

TEST(StartupTest, TheTrayMenusQuitTakesTheProcessDown) {
    auto delegate = launch();
    TestSupport::LogCapture log;
    ASSERT_TRUE(delegate->applicationDockMenu());
    delegate->applicationDockMenu()->findChild<QAction*>(VQX3AutomationDockMenuQuitIdentifier)->trigger();
    EXPECT_TRUE(delegate->isTerminateInProgress());
    ASSERT_TRUE(TestSupport::runUntil([&] { return log.contains("finishing application termination."); }));
    EXPECT_TRUE(log.contains("shutting down VQXLClient."));
}

TEST(StartupTest, TheThirdCrashBeforeSignInAsksBeforeLaunchGoesOnAndCancelStillClearsTheConfiguration) {
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    config->setCrashCount(2);
    const QString capture = QDir(config->captureDirectoryPath()).filePath(QStringLiteral("capture-99999999.pending"));
    QDir().mkpath(config->captureDirectoryPath());
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("LORIMEL-CRASH 1\ntime 1700000000\npid 99999999\nsignal 11\ncode 1\naddress 0x0\npc 0x0\n"
               "frames\nend-frames\nmaps\nend-maps\n");
    file.close();

    TestSupport::LogCapture log;
    TestSupport::StandardErrorCapture systemLog;
    auto delegate = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    VQX3CrashAlert* alert = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = dynamic_cast<VQX3CrashAlert*>(widget); found && found->isVisible()) {
                alert = found;
            }
        }
        return alert != nullptr;
    }));
    EXPECT_FALSE(QFile::exists(capture)) << "the crash is saved before the question";
    EXPECT_FALSE(log.contains("Launch step: console log")) << "launch waits for the answer";
    EXPECT_FALSE(delegate->windowManager());
    EXPECT_EQ(VQX3CrashReporterConfiguration::initWithDefaults()->crashCount(), 3);
    alert->clearConfigurationButton()->setChecked(true);
    alert->cancelButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->windowManager() != nullptr; }));
    EXPECT_TRUE(systemLog.text().contains("Crash reporting enabled."));
    EXPECT_TRUE(log.contains("Clearing configuration after error alert"));
}

TEST(StartupTest, AProblemReportThatCannotBeMadeIsToldInAWarningBox) {
    auto delegate = launch();
    auto reporter = VQX3CrashReporter::instance();
    ASSERT_TRUE(reporter);
    const QString message = QStringLiteral("The problem report could not be created, so nothing was sent.");
    reporter->notifyFailure(message);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == VQX3AutomationCrashReporterFailureAlertIdentifier && widget->isVisible()) {
                box = qobject_cast<QMessageBox*>(widget);
            }
        }
        return box != nullptr;
    }));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Problem Report"));
    EXPECT_EQ(box->text(), message);
    EXPECT_EQ(box->accessibleName(), box->windowTitle());
    box->close();
}
