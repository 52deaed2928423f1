/*
 * Carries the application from launch to a running client and answers for it afterwards. Launch is
 * a chain, not one function: applicationDidFinishLaunching passes through crash reporting, which
 * may wait for the user's answer, then continueLaunching builds the container and session, and
 * finishAppLaunch, possibly after a wipe, makes the interface and starts the client. Most later
 * steps read m_session, which buildContainer sets, so nothing that needs the session may move
 * ahead of it. Callbacks that can outlive a step hold the delegate weakly and do nothing once it
 * is gone. Termination signals take a path of their own, from a signal handler through a pipe into
 * the event loop.
 */
#include "VQX3AppDelegate.h"
#include "VQX3StorageNotices.h"

#include "VQX3ApplicationHooks.h"
#include "VQX3UserSession.h"
#include "Sources/RoomSystems/VQX3RoomSystemsInstall.h"

#include "Platform/PhoneNumbers/PhoneNumbers.h"
#include "Platform/Desktop/SecretServiceModule.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLAppVersion.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLLogger.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Messaging/VQX3MessagingLinkHandler.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3UnreadBadge.h"
#include "Platform/Desktop/LauncherEntry.h"
#include "Platform/Desktop/SystemProxySettings.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Desktop/WindowActivation.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/App/VQX3ApplicationAssembly.h"
#include "Sources/App/VQX3ClientLibraryAssembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/App/VQX3ControllersAssembly.h"
#include "Sources/App/VQX3ManagerAssembly.h"
#include "Sources/App/VQX3UtilsAssembly.h"
#include "Sources/Launch/VQX3Launcher.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Launch/VQX3SimpleLogger.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3AnalyticsAppRunningEventReporter.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/Windows/VQX3CrashAlert.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Core/VQX3ScreenStateMonitor.h"
#include "Sources/Core/VQX3UserData.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/DeviceUI/VQX3DefaultDeviceChoices.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Sources/UserNotifications/VQX3CustomNotificationWindowController.h"
#include "Sources/UserNotifications/VQX3CallTouchBarControllers.h"
#include "Sources/UserNotifications/VQX3EngagementBarWindow.h"
#include "Sources/UserNotifications/VQX3TouchBarManager.h"
#include "Sources/UserNotifications/VQX3UserNotificationsWindowController.h"
#include "Sources/UserNotifications/VQX3WindowNotificationManager.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3WindowPlacement.h"

#include "Platform/Foundation/Localization.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the process keeps of its application delegate: the instance and what a
// termination signal runs.
struct AppDelegateProcessState {
    // Weak, so this global state never keeps the delegate alive; whoever launched the program has
    // to hold the owning pointer.
    std::weak_ptr<VQX3AppDelegate> instance;
    // Runs for one signal only: the loop side takes it out before calling it, so a second signal
    // does not repeat it unless it has been set again.
    std::function<void()> sigtermBlock;
    // Stays in place after it has run, unlike the block above. Where it is set, it decides how the
    // process ends, and the default signal action is not raised from the loop.
    std::function<void()> sigtermFinisher;
};

// A function-local static is made at the first call, so code that runs during the start-up of
// other translation units can use the state without depending on their order.
AppDelegateProcessState& processState() {
    static SharedSlot<AppDelegateProcessState> state;
    return *state;
}

std::weak_ptr<VQX3AppDelegate>& instanceSlot() { return processState().instance; }

// The termination signal reaches the event loop through a pipe: the handler only
// writes one byte; the notifier runs the stored block on the main thread.
int s_signalPipe[2] = {-1, -1};
// Touched on the loop's side only. The signal handler must not call it: copying or running a
// std::function may allocate, which is not allowed inside a signal handler.
std::function<void()>& sigtermBlock() { return processState().sigtermBlock; }
std::function<void()>& sigtermFinisher() { return processState().sigtermFinisher; }

// Set while a signal waits for the event loop. A loop that does not come to it (the
// main thread is stuck, or the loop has ended) does not keep the process alive: the
// next signal takes its default action at once.
volatile std::sig_atomic_t s_signalWaiting = 0;

// Runs in signal context, so it keeps to calls that are permitted there: signal, raise and write.
// Logging, locks and Qt belong in handleTerminationSignalInLoop.
void onTerminationSignal(int signal) {
    // An earlier signal is still unread by the loop. With SIGINT pressed twice on a stuck main
    // thread, the first press sets the flag and the second comes here and ends the process.
    if (s_signalWaiting) {
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one is delivered as this
        // handler returns, and by then the default action is in place.
        std::raise(signal);
        return;
    }
    s_signalWaiting = 1;
    const char byte = 1;
    // The handler can interrupt code between a failed call and its look at errno; write may change
    // the value, so it is put back before returning.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
    errno = saved;
}

// Main-thread half of the signal path. The order is the stored block, then the log flush, then the
// end of the process, so that what the block logs still reaches the file.
void handleTerminationSignalInLoop() {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(s_signalPipe[0], &byte, 1);
    // Cleared before the block runs, so a signal that arrives during the block is queued as a new
    // byte instead of ending the process; only a further one, with that byte still unread, takes
    // the default action.
    s_signalWaiting = 0;
    VQX3Log::info("[%@] Received the termination signal", VQX3AppDelegate::ClassName);
    // The exchange empties the slot before the call, so the block may set a new one for itself
    // without it being overwritten afterwards.
    if (auto block = std::exchange(sigtermBlock(), nullptr)) {
        block();
    }
    KXULoggerFactory::logger()->flush();
    // The finisher takes over from here; returning keeps the event loop running, so the finisher
    // itself has to bring about the end.
    if (sigtermFinisher()) {
        sigtermFinisher()();
        return;
    }
    // Without a finisher the process ends by SIGTERM's default action, whichever of the three
    // handled signals came in. A parent process therefore sees a death by SIGTERM even after an
    // interrupt from the terminal.
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
}

void logStep(const char* step) {
    VQX3Log::info("[%@] Launch step: %@", VQX3AppDelegate::ClassName, QString::fromLatin1(step));
}

// The application's fonts: openly licensed faces, registered under their own file names.
const QStringList FontFiles{QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSans-Bold"),
                            QStringLiteral("DejaVuSans-Oblique"), QStringLiteral("DejaVuSans-BoldOblique")};
const QString SystemFontFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu");
// The family of the system's copies in SystemFontFolder.
const QString SystemFontFamily = QStringLiteral("DejaVu Sans");

} // namespace

VQX3AppDelegate::VQX3AppDelegate() = default;

VQX3AppDelegate::~VQX3AppDelegate() {
    if (m_terminationFallback) {
        m_terminationFallback->cancel();
    }
    if (m_unregistrationBound) {
        m_unregistrationBound->cancel();
    }
}

// Null before setInstance has been called and again once the delegate is destroyed, so callers
// have to test the result.
std::shared_ptr<VQX3AppDelegate> VQX3AppDelegate::instance() { return instanceSlot().lock(); }

void VQX3AppDelegate::setInstance(const std::shared_ptr<VQX3AppDelegate>& delegate) { instanceSlot() = delegate; }

// Replaces a block set before; the blocks are not chained. An empty function clears it, and a
// signal then goes straight to the flush and the finisher.
void VQX3AppDelegate::setSigtermCompletionHandler(std::function<void()> handler) {
    sigtermBlock() = std::move(handler);
}

void VQX3AppDelegate::setSigtermFinisher(std::function<void()> finisher) { sigtermFinisher() = std::move(finisher); }

// Like the two accessors below, gives null until buildContainer has set the session, which
// includes the time the crash alert waits for an answer.
std::shared_ptr<VQX3CallSessionManager> VQX3AppDelegate::callSessionManager() const {
    return m_session ? m_session->callSessionManager() : nullptr;
}

std::shared_ptr<VQX3ConnectionManager> VQX3AppDelegate::connectionManager() const {
    return m_session ? m_session->connectionManager() : nullptr;
}

std::shared_ptr<VQX3ConfigFactory> VQX3AppDelegate::configFactory() const {
    return m_session ? m_session->configFactory() : nullptr;
}

// Connects the protocol handler to the notification centre: a received link and a link put into
// the buffer are posted as separate notifications, so listeners need no reference to the handler.
void VQX3AppDelegate::applicationWillFinishLaunching() {
    auto handler = VQX3ProtocolHandler::sharedInstance();
    handler->setEventBlock([](const QUrl& url, const QDateTime& date) {
        NotificationCenter::defaultCenter().post(VQX3ProtocolHandlerDidReceiveURLNotification, QVariant(),
                                                 {{VQX3ProtocolHandlerDidReceiveURLNotificationURLKey, url},
                                                  {VQX3ProtocolHandlerDidReceiveURLNotificationDateKey, date}});
    });
    handler->setBufferBlock([](const QUrl& url) {
        NotificationCenter::defaultCenter().post(VQX3ProtocolHandlerDidAddURLToBufferNotification, QVariant(),
                                                 {{VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey, url}});
    });
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    // The weak pointer serves only as a sign of life here: the handler is a shared instance that
    // can outlast the delegate, and its messages are dropped after that.
    handler->setLoggerBlock([weak](const QString& message) {
        if (!weak.expired()) {
            VQX3Log::debug("[%@] %@", ClassName, message);
        }
    });
}

// Only the steps that cannot wait for an answer from the user are done here. What needs the
// container belongs in continueLaunching, since this function can return long before that runs.
void VQX3AppDelegate::applicationDidFinishLaunching(const QStringList& arguments) {
    logStep("activate");
    if (auto* window = QApplication::activeWindow()) {
        window->activateWindow();
    }
    logStep("termination signal");
    // Comes ahead of crash reporting, so that a termination request is already handled while the
    // crash alert is open.
    installSigtermHandler();
    logStep("analytics");
    VQX3Analytics::initializeTracking();
    logStep("crash reporting");
    std::weak_ptr<VQX3AppDelegate> weakSelf = weak_from_this();
    // The arguments are captured by value because the continuation can run after this call has
    // returned, when the caller's list may be gone.
    startCrashReporting(arguments, [weakSelf, arguments] {
        if (auto self = weakSelf.lock()) {
            self->continueLaunching(arguments);
        }
    });
}

// Second stage of launch, reached once crash reporting has called its continuation. Logging is set
// up first so that the steps after it land in the configured log, then the container, and then
// what is fetched from the session.
void VQX3AppDelegate::continueLaunching(const QStringList& arguments) {
    m_consoleLogging = arguments.contains(ConsoleLoggingArgument);
    logStep("console log");
    // With the console argument, stderr stays on the terminal and the library logger writes there
    // too; without it, stderr goes to a file and the library's console output is off.
    if (!m_consoleLogging) {
        redirectConsoleLog();
    }
    logStep("library logger");
    configureLibraryLogger();
    registerFonts();
    VQX3WindowPlacement::keepAllWindowsOnScreen();
    const auto container = buildContainer();
    logStep("notification windows");
    // The first fetch loads the container and makes its singletons.
    m_notificationWindowsManager = container->component<VQX3WindowNotificationManager>();
    if (m_notificationWindowsManager) {
        m_notificationWindowsManager->downNotificationWindowController()->showNotificationsWindow();
        m_notificationWindowsManager->customNotificationWindowController()->showNotificationsWindow();
    }
    // Copied out of the session for the later stages. Both may be null: finishAppLaunch and
    // startClient test them before use, and launch goes on without windows or without a client.
    m_client = m_session->client();
    m_windowManager = m_session->windowManager();
    if (m_windowManager) {
        m_windowManager->engagementBar().setEngagementBarPresenter(
            std::weak_ptr<VQX3EngagementBarPresenting>(weak_from_this().lock()));
    }
    m_storageNotices = std::make_unique<VQX3StorageNotices>(m_session->alertHandler());
    // Set by the user's answer in the crash alert, which is why that answer is stored before the
    // launch continues.
    if (m_clearConfigurationRequested) {
        VQX3Log::info("[%@] VQX3AppDelegate: Clearing configuration after error alert", ClassName);
        std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
        // The result is ignored on purpose of the flow: launch finishes whether or not the wipe
        // succeeded. Since the completion comes later, the steps below this branch run before
        // finishApplicationLaunching in this case, and after it in the other.
        wipeApplicationConfigurationWithCompletionHandler([weak](bool) {
            if (auto self = weak.lock()) {
                self->finishApplicationLaunching();
            }
        });
    } else {
        finishApplicationLaunching();
    }
    logStep("media permissions");
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    // Two seconds are left for the first windows before the permission questions begin; launch
    // itself does not wait for them.
    dispatchAfter(2.0, [weak] {
        if (weak.expired()) {
            return;
        }
        // Video is asked for from the completion of the audio request, so the second question does
        // not appear before the first has been dealt with. The audio answer does not matter: video
        // follows a refusal as well.
        VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
            VQX3MediaCaptureAuthorizationHandler::Audio, [](bool) {
                VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
                    VQX3MediaCaptureAuthorizationHandler::Video);
            });
    });
    startEnhancedDeviceInteractions();
    logStep("version check");
    VQX3ConfigurationStateManager::sharedInstance()->checkAndUpdateVersionIfNeeded();
}

// Calls next exactly once in either way through: directly when there is nothing to ask, or from
// the alert's answer. Only if the delegate or the reporter has gone by then is next left out, and
// the launch ends there.
void VQX3AppDelegate::startCrashReporting(const QStringList& arguments, std::function<void()> next) {
    auto reporter = VQX3CrashReporter::initializeWithConfig(VQX3CrashReporterConfiguration::initWithDefaults());
    // No new reporter came back, so the existing shared one is used.
    if (!reporter) {
        reporter = VQX3CrashReporter::instance();
    }
    reporter->setFailureNotifier(&VQX3CrashAlert::showReportFailure);
    // Has to come before the question below and before enable, so that what the previous run left
    // behind is stored before this run's reporting begins.
    reporter->savePendingCrashDataIfAvailable();
    if (!reporter->shouldShowAlert()) {
        reporter->enable(arguments);
        next();
        return;
    }
    // Launch goes on once the user has answered; the alert does not hold the event loop.
    auto* alert = new VQX3CrashAlert;
    // The alert is made with new and has no other owner here, so closing it is what frees it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    std::weak_ptr<VQX3CrashReporter> weakReporter = reporter;
    alert->shouldSendCrashReport([weak, weakReporter, arguments, next](bool send, bool clearConfiguration) {
        auto self = weak.lock();
        auto reporter = weakReporter.lock();
        if (!self || !reporter) {
            return;
        }
        // Must be set before next is called, because continueLaunching reads it to choose between
        // wiping and finishing directly.
        self->m_clearConfigurationRequested = clearConfiguration;
        // Sending goes on beside the launch: the report is created and mailed through callbacks,
        // while enable and next below do not wait for either.
        if (send) {
            reporter->createReport([weakReporter](const QString& path) {
                auto reporter = weakReporter.lock();
                if (!reporter) {
                    return;
                }
                if (path.isEmpty()) {
                    // Nothing is mailed, and the crashes stay counted.
                    reporter->notifyFailure(
                        VQX3LocalizedString("VQX3CrashReporter.reportFailed.text",
                                            "The problem report could not be created, so nothing was sent."));
                    reporter->removeOldReports();
                    return;
                }
                // Old reports are removed only once the sending has reported back, so the file
                // being mailed is still there until then. Its result is not looked at: a failed
                // sending clears them too.
                reporter->sendReport(path, [weakReporter](bool) {
                    if (auto reporter = weakReporter.lock()) {
                        reporter->removeOldReports();
                    }
                });
            });
        } else {
            reporter->removeOldReports();
        }
        // Reached for both answers, so that this run is covered by crash reporting before the rest
        // of the launch is executed.
        reporter->enable(arguments);
        next();
    });
}

// Needs the application object, which becomes parent of the notifier. It may be called again: the
// pipe and its notifier are made once, and only the signal actions are installed anew.
void VQX3AppDelegate::installSigtermHandler() {
    if (s_signalPipe[0] < 0) {
        // Non-blocking, so that neither the signal handler on a full pipe nor the loop on an empty
        // one can hang. Close-on-exec keeps both ends out of started programs, such as the shell
        // that runs the erase script.
        if (::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            VQX3Log::error("[%@] Cannot create the termination-signal pipe: %s", ClassName, std::strerror(errno));
            // Without the pipe no handler is installed, and the signals keep the action they had.
            return;
        }
        auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { handleTerminationSignalInLoop(); });
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by one of these signals are restarted where the system allows it,
    // so code elsewhere sees fewer EINTR failures.
    action.sa_flags = SA_RESTART;
    // An interrupt from the terminal and the end of the terminal's session end the
    // program as a termination request does.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

// Sends what is written to stderr to a log file in the library's log folder, including messages
// from libraries that know nothing of the application's logger. When no file can be had, stderr is
// left as it was.
void VQX3AppDelegate::redirectConsoleLog() {
    const QString applicationName = VQX3DeviceData::sharedInstance()->appVersion()->applicationName();
    const QString path = VQX3SimpleLogger::logPath(
        VQXLClient::logDirectoryPath(), applicationName + QStringLiteral(" Console.log"), ConsoleLogMaxSize, true);
    if (path.isEmpty()) {
        std::fprintf(stderr, "Failed to redirect stderr to file: Cannot create log file\n");
        return;
    }
    // freopen closes the old stream even when the new file cannot be opened, so a duplicate of the
    // descriptor is kept to put back on failure. It is -1 if dup fails, hence the tests before it
    // is used or closed.
    const int saved = ::dup(STDERR_FILENO);
    if (!std::freopen(path.toLocal8Bit().constData(), "a+", stderr)) {
        // Read at once, because dup2 and close below may overwrite errno before it is reported.
        const int error = errno;
        if (saved >= 0) {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
        std::fprintf(stderr, "Failed to redirect stderr to file: '%s' Status code: %d Error message: %s\n",
                     path.toLocal8Bit().constData(), error, std::strerror(error));
        return;
    }
    if (saved >= 0) {
        ::close(saved);
    }
    const Bundle& bundle = Bundle::mainBundle();
    // The file is opened for appending, so these lines also mark where a new run begins among the
    // output of earlier ones.
    std::fprintf(stderr, "Application name: %s\nApplication version: %s\nApplication identifier: %s\n",
                 bundle.bundleName().toUtf8().constData(), bundle.bundleVersion().toUtf8().constData(),
                 bundle.bundleIdentifier().toUtf8().constData());
    // A stream reopened on a file may be buffered; the flush puts the heading in the file even if
    // the program ends abruptly soon after.
    std::fflush(stderr);
}

// Depends on m_consoleLogging, so it has to run after continueLaunching has read the arguments.
void VQX3AppDelegate::configureLibraryLogger() {
    KXULogConfiguration configuration;
    configuration.setApplicationLogFilePrefix(VQX3DeviceData::sharedInstance()->appVersion()->applicationName());
    configuration.setLoggingDirectoryPath(VQXLClient::logDirectoryPath());
    configuration.setEnableConsole(m_consoleLogging);
    // 10485760 is 10 × 1024 × 1024. With the limit of 10 files on the next line, full logs come to
    // 104857600 together.
    configuration.setMaxLogFileSize(10485760);
    configuration.setMaxNumberLogFiles(10);
    configuration.setRollingFrequency(0.0);
    configuration.setLogFilesDiskQuota(0);
    VQXLLogger::initializeWithConfiguration(configuration);
}

void VQX3AppDelegate::registerFonts() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("registerFonts"));
    // Whether the system serves the family is known only once the font database has been
    // built from the desktop's font set, which the first window's text needs only when it
    // is first drawn: the fonts are registered as the event loop next runs, after the first
    // window has been shown and before it is drawn, as a bare Qt window builds the database
    // at its first drawing. No window names the family before then.
    QTimer::singleShot(0, qApp, [] { registerFontsNow(); });
}

void VQX3AppDelegate::registerFontsNow() {
    // Where the bundle has no copy of a font, the system's is used, which the desktop's
    // font set usually serves to every program already: registering it again for this
    // process would only read the file and make the font database be built a second time.
    std::optional<bool> systemServesFamily;
    // Each face is decided separately: the bundle's file if there is one, otherwise the system's,
    // either already served or registered from its folder. One missing face does not stop the
    // others.
    for (const QString& name : FontFiles) {
        QString path = Bundle::mainBundle().pathForResource(name, QStringLiteral("ttf"), QStringLiteral("Fonts"));
        if (path.isEmpty()) {
            // The font database is asked at most once, and not at all when the bundle has the four
            // files. With none of them in the bundle and the family served by the system, one
            // query is made and the four faces are skipped.
            if (!systemServesFamily) {
                systemServesFamily = QFontDatabase::hasFamily(SystemFontFamily);
            }
            if (*systemServesFamily) {
                continue;
            }
            path = QDir(SystemFontFolder).filePath(name + QStringLiteral(".ttf"));
        }
        // A font that cannot be registered leaves the system font in its place.
        if (!QFileInfo::exists(path) || QFontDatabase::addApplicationFont(path) < 0) {
            VQX3Log::error("[%@] Failed to register font '%@'; the system font is used in its place", ClassName, name);
        }
    }
}

// Makes new assemblies at each call. The manager assembly has to stay in the list, since
// buildContainer looks it up by type and takes the session from it without a test.
std::vector<std::shared_ptr<VQX3Assembly>> VQX3AppDelegate::applicationAssemblies() {
    return {std::make_shared<VQX3UtilsAssembly>(), std::make_shared<VQX3ApplicationAssembly>(),
            std::make_shared<VQX3ClientLibraryAssembly>(), std::make_shared<VQX3ManagerAssembly>(),
            std::make_shared<VQX3ControllersAssembly>()};
}

std::shared_ptr<VQX3Container> VQX3AppDelegate::buildContainer() {
    logStep("container");
    // The libraries install their answers before anything of the graph is made; they
    // reach the user's managers through the session, which makes each at its first use.
    const auto container = VQX3Container::containerWithAssemblies(applicationAssemblies());
    // The lookup is by the exact type, which is what makes the unchecked cast valid.
    const auto managers =
        std::static_pointer_cast<VQX3ManagerAssembly>(container->assemblyOfType(typeid(VQX3ManagerAssembly)));
    // From here on the delegate shares ownership of the session, and its accessors stop returning
    // null.
    m_session = managers->userSession();
    VQX3ApplicationHooks::install(m_session);
    // Made the default only after the hooks are installed, so code that finds the container this
    // way does not meet it without them.
    container->makeDefault();

    // The published configuration says whether the user is registered (SIPReady):
    // the state manager reads the connection state, and a successful registration
    // marks the configuration as checked and republishes it.
    auto stateManager = VQX3ConfigurationStateManager::sharedInstance();
    // The state manager is a shared instance, so its blocks hold the session weakly; otherwise
    // they would keep the session and its managers alive after the delegate has let go.
    stateManager->setClientBlock([session = std::weak_ptr<VQX3UserSession>(m_session)] {
        const auto user = session.lock();
        return user ? user->client() : nullptr;
    });
    stateManager->setConnectionStateBlock([session = std::weak_ptr<VQX3UserSession>(m_session)] {
        const auto user = session.lock();
        auto connectionManager = user ? user->connectionManager() : nullptr;
        // Without a session or a connection manager the answer is Disconnected, so asking early is
        // allowed and reads as not registered.
        return connectionManager ? connectionManager->connectionState() : VQX3ConnectionState::Disconnected;
    });
    m_connectionStateObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ConnectionStateChangeNotification, [](const Notification& notification) {
            // The notification carries the new state as an integer in its object. Only Connected
            // marks the configuration as checked; any other state just publishes it again, so that
            // the registration flag is read afresh.
            if (static_cast<VQX3ConnectionState>(notification.object.toInt()) == VQX3ConnectionState::Connected) {
                VQX3ConfigurationStateManager::sharedInstance()->setState(VQX3ConfigurationState::Checked);
            } else {
                VQX3ConfigurationStateManager::sharedInstance()->publishCurrentConfiguration();
            }
        }));
    return container;
}

void VQX3AppDelegate::finishApplicationLaunching() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("finishApplicationLaunching"));
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    // Observed before finishAppLaunch starts the client, so a shutdown reported early in the
    // client's life is not missed.
    m_shutdownObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQXLClientDidShutdownNotification, guardedObserver(weak, &VQX3AppDelegate::vqxlClientDidShutdownNotification)));
    finishAppLaunch();
}

namespace {

// The collaboration and the meetings of the user's session follow the signed-in
// user; a restart of the sign-in wipes through the application delegate.
class ApplicationClientSession : public VQX3ClientSessionHost {
public:
    explicit ApplicationClientSession(std::shared_ptr<VQX3UserSession> session) : m_session(std::move(session)) {}
    // A null user means nobody is signed in: the collaboration manager is then given a null
    // service and so lets go of the previous user's.
    void signedInUserDidChange(const std::shared_ptr<KXUser>& user) override {
        if (auto collaboration = m_session->collaborationManager()) {
            collaboration->setCollaborationService(user ? user->collaborationService() : nullptr);
        }
    }
    void startMeetings() override {
        if (auto meetings = m_session->meetingsManager()) {
            meetings->start();
        }
    }
    void stopMeetings() override {
        if (auto meetings = m_session->meetingsManager()) {
            meetings->stop();
        }
    }
    // The completion is called even when the delegate no longer exists, with false, so a caller
    // waiting for the wipe is not left hanging.
    void wipeApplicationConfiguration(std::function<void(bool wiped)> completion) override {
        if (auto appDelegate = VQX3AppDelegate::instance()) {
            appDelegate->wipeApplicationConfigurationWithCompletionHandler(std::move(completion));
        } else {
            completion(false);
        }
    }

private:
    // A strong reference: the session lives at least as long as this host, which the client
    // delegate receives when it is made.
    const std::shared_ptr<VQX3UserSession> m_session;
};

} // namespace

// Last stage of launch. What the user sees comes first, then services and device choices, and the
// client is started near the end, when its delegate and the windows that show its state are
// connected.
void VQX3AppDelegate::finishAppLaunch() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("finishAppLaunch"));
    m_reporter = std::make_shared<VQX3AnalyticsAppRunningEventReporter>();
    m_reporter->startReporting();
    if (m_windowManager) {
        m_windowManager->showSplashScreenWindow();
        // A pad starts with no history; none is made before its first opening.
        if (VQX3DialPadWindowController* pad = m_windowManager->madeDialPadWindowController()) {
            pad->clearDialPadHistory();
        }
    }
    makeTouchBars();
    makeTrayIcon();
    followScreenParameters();
    makeMessagingServices();
    logStep("default devices");
    fillEmptyDeviceChoices();
    // The numbering plans and the Secret Service load on a worker meanwhile, before a
    // number or a secret is first read.
    PhoneNumbers::loadInBackground();
    // Started here because the client's start further down may lead to a first read; both loads
    // run beside the rest of this function.
    SecretServiceModule::loadInBackground();
    logStep("url scheme");
    registerForURLSchemeIfNeeded();
    logStep("client delegate");
    m_clientDelegate = std::make_shared<VQX3ClientDelegate>(
        m_windowManager, m_session->connectionManager(), VQX3UserData::sharedInstance(), m_session,
        VQX3ConfigurationStateManager::sharedInstance(), std::make_shared<ApplicationClientSession>(m_session));
    if (m_windowManager) {
        // Done before startClient, so that the windows already follow the delegate when the
        // client's first reports arrive.
        m_clientDelegate->connectWindows();
        // Closing the sign-in or signed-out window quits, through the usual quit question.
        m_windowManager->setShutdownHandler([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                // The question is asked through a callback, and the event loop is left only on a
                // yes; a no leaves the program running as it is.
                self->applicationShouldTerminate([](bool terminate) {
                    if (terminate) {
                        QCoreApplication::quit();
                    }
                });
            }
        });
    }
    startClient();
    logStep("screen-state monitor");
    m_screenStateMonitor = std::make_unique<VQX3ScreenStateMonitor>();
    logProxySettings();
}

void VQX3AppDelegate::startClient() {
    if (m_client) {
        // Both registrations come before the initialization, which may report to the delegate as
        // soon as it begins. Without a client nothing is started, and the windows remain.
        m_client->setDelegate(m_clientDelegate);
        m_client->identityManager()->addDelegate(m_clientDelegate);
        m_client->startInitializationWithUserData(VQX3UserData::sharedInstance());
    }
}

// Three answers in a row: whether this build supports the scheme, whether the desktop already
// sends it here, and, if not, whether the registration worked. A failure is only logged; launch
// does not depend on it.
void VQX3AppDelegate::registerForURLSchemeIfNeeded() {
    auto handler = VQX3ProtocolHandler::sharedInstance();
    const QString scheme = QStringLiteral("vornu");
    if (handler->supportedURLSchemes().contains(scheme)) {
        // The desktop answers later; launch goes on meanwhile.
        const std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
        const std::weak_ptr<VQX3ProtocolHandler> weakHandler = handler;
        handler->isRegisteredForURLScheme(scheme, [weak, weakHandler, scheme](bool registered) {
            const auto handler = weakHandler.lock();
            // The handler is held weakly across the wait, as it owns the request whose callback
            // this is; a strong capture could keep it alive through its own callback.
            if (registered || weak.expired() || !handler) {
                return;
            }
            VQX3Log::info("[%@] Application is not registered for '%@' protocol", ClassName, scheme);
            handler->registerForURLScheme(scheme, [weak, scheme](bool succeeded) {
                if (!succeeded && !weak.expired()) {
                    VQX3Log::error("[%@] Failed to register for '%@' protocol", ClassName, scheme);
                }
            });
        });
    }
}

void VQX3AppDelegate::makeTouchBars() {
    // Made before the touch bar manager, which gets a plain pointer to it and does not own it.
    // This object therefore has to stay in place as long as the manager uses it.
    m_callTouchBars = std::make_unique<VQX3MainWindowCallTouchBars>(m_session);
    m_touchBarManager = std::make_unique<VQX3TouchBarManager>(m_windowManager, m_callTouchBars.get());
    m_touchBarManager->makeTouchBar();
}

// Runs in two passes when the devices have not been read: the first starts the reading and
// returns, and its callback calls this function again. Choices are thus filled from a list that
// has been read, not from an empty one.
void VQX3AppDelegate::fillEmptyDeviceChoices() {
    auto devices = m_session ? m_session->devices() : nullptr;
    if (devices && !devices->hasReadMediaDevices()) {
        // The machine's devices are read now, after the first window, off the main thread.
        std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
        devices->readMediaDevices([weak] {
            if (auto self = weak.lock()) {
                self->fillEmptyDeviceChoices();
            }
        });
        return;
    }
    VQX3DefaultDeviceChoices::fillEmpty(devices, configFactory());
}

// Builds the text without logging it, so it depends on nothing but the settings passed in.
QString VQX3AppDelegate::proxySettingsDescription(const SystemProxySettings& settings) {
    QString text = QStringLiteral("System proxy settings: {");
    // The details are written only for a proxy that is on. Http switched off gives the single line
    // HttpEnable=0; switched on with host cache and port 8080 it gives HttpEnable=1,
    // HttpProxy=cache, HttpPort=8080 and an HttpUser line. Socks is called without the user line.
    const auto proxy = [&text](const char* name, const SystemProxySettings::Proxy& proxy, bool withUser) {
        const QString prefix = QString::fromLatin1(name);
        text += cocoaFormat(QStringLiteral("\n%@Enable=%@"), prefix, proxy.enabled ? 1 : 0);
        if (proxy.enabled) {
            text += cocoaFormat(QStringLiteral("\n%@Proxy=%@"), prefix, proxy.host);
            text += cocoaFormat(QStringLiteral("\n%@Port=%@"), prefix, proxy.port);
            if (withUser) {
                text += cocoaFormat(QStringLiteral("\n%@User=%@"), prefix, proxy.user);
            }
        }
    };
    proxy("Http", settings.http, true);
    proxy("Https", settings.https, true);
    proxy("Socks", settings.socks, false);
    text += cocoaFormat(QStringLiteral("\nWPAD=%@"), settings.autoDiscovery ? 1 : 0);
    text += cocoaFormat(QStringLiteral("\nPAC=%@"), settings.autoConfig ? 1 : 0);
    text += cocoaFormat(QStringLiteral("\nPACURL=%@"), settings.autoConfigURL);
    text += cocoaFormat(QStringLiteral("\nExceptionsList=%@\n}"), settings.exceptions);
    return text;
}

void VQX3AppDelegate::logProxySettings() {
    VQX3Log::debug("[%@] %@. { Called from: %@ }", ClassName, proxySettingsDescription(SystemProxySettings::current()),
                   QStringLiteral("logProxySettings"));
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("logProxySettings"));
}

// The picture must be named after the bundle identifier in lower case, with the ending svg, in the
// Icons folder. The theme icon uses the same lower-case name, so a change of identifier means
// renaming both.
QString VQX3AppDelegate::applicationIconPath() {
    return Bundle::mainBundle().pathForResource(Bundle::mainBundle().bundleIdentifier().toLower(),
                                                QStringLiteral("svg"), QStringLiteral("Icons"));
}

namespace {
// Where the desktop names no icon theme (a bare window manager), icons are looked up
// in hicolor, the theme every other one falls back to.
void fallBackOnTheBaseIconTheme() {
    // The icon folders of the desktop's data folders (XDG_DATA_DIRS), which a platform
    // without a desktop theme of its own leaves out.
    QStringList paths = QIcon::themeSearchPaths();
    // Returns the existing icons folders from the user's data folder and the system's, in order of
    // precedence; appending them after Qt's own paths keeps those first.
    const QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                          QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString& folder : folders) {
        // Makes the function repeatable. It is called both for the program's icon and for the
        // notification icon, and the second call finds the folders present and leaves the search
        // paths untouched.
        if (!paths.contains(folder)) {
            paths.append(folder);
            added = true;
        }
    }
    if (added) {
        QIcon::setThemeSearchPaths(paths);
    }
    // A theme the desktop has named is kept; hicolor is set only where the name is empty. The
    // fallback theme below is treated in the same way and independently.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    if (QIcon::fallbackThemeName().isEmpty()) {
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    }
}
} // namespace

QString VQX3AppDelegate::applicationIconName() { return Bundle::mainBundle().bundleIdentifier().toLower(); }

QIcon VQX3AppDelegate::applicationIcon() {
    // Installed, the icon is the icon theme's (the package puts its sizes into hicolor,
    // the theme every other one falls back to); run from the build tree, the picture
    // among the resources stands in.
    fallBackOnTheBaseIconTheme();
    const QString path = applicationIconPath();
    if (QIcon::hasThemeIcon(applicationIconName())) {
        VQX3Log::info("[%@] The program's icon is the icon theme's %@", ClassName, applicationIconName());
        return QIcon::fromTheme(applicationIconName());
    }
    VQX3Log::info("[%@] The program's icon is the picture %@", ClassName, path);
    // An empty path gives a null icon, which makeTrayIcon tests for and replaces with a standard
    // picture from the style.
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QString VQX3AppDelegate::notificationIcon() {
    // The notification server looks a name up in its own icon theme: the name where
    // the theme has the icon, else the picture's file.
    fallBackOnTheBaseIconTheme();
    if (QIcon::hasThemeIcon(applicationIconName())) {
        return applicationIconName();
    }
    const QString path = applicationIconPath();
    // Without theme icon or picture the bare name is still returned, so the notification server
    // can try its own lookup. A picture is passed as a file URL rather than as a plain path.
    return path.isEmpty() ? applicationIconName() : QUrl::fromLocalFile(path).toString();
}

// Shared by the tray icon, its menu and a second start of the program. The result is false on
// every path, so it says nothing about whether a window was brought forward; the activation token
// is handed on to the window system for the focus request.
bool VQX3AppDelegate::applicationShouldHandleReopen(bool, const QString& activationToken) {
    VQX3Log::info("[%@] Called method: %@", ClassName,
                  QStringLiteral("applicationShouldHandleReopen:hasVisibleWindows:"));
    // While the alert holds the main window, nothing is raised, so the window is not pulled away
    // from it.
    if (!m_windowManager || m_windowManager->isMainWindowGluedByHIDAlert()) {
        return false;
    }
    // The search below is reached both when there is no main window yet and when bringing it to
    // the front did not succeed.
    if (m_windowManager->mainWindowController() && m_windowManager->mainWindowMakeKeyAndOrderFront(activationToken)) {
        return false;
    }
    // Before sign-in the program's window is the sign-in (or signed-out) window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The type test lets only ordinary windows and dialogs through; menus, tooltips, tool
        // windows and splash screens are top-level widgets too and would otherwise be raised. The
        // first match is taken and the rest stay as they are.
        if (window->isVisible() && window->isWindow() &&
            (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog)) {
            window->raise();
            WindowActivation::activate(window->windowHandle(), activationToken);
            break;
        }
    }
    return false;
}

void VQX3AppDelegate::makeTrayIcon() {
    // The menu is also the context object of the connections below, so they end when it is
    // destroyed. The tray icon does not take ownership of it, so the menu has to be kept here.
    m_dockMenu = std::make_unique<QMenu>();
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    QAction* show = m_dockMenu->addAction(VQX3LocalizedString("VQX3DockMenuShowItemTitle", "Show Vornu Lorimel"));
    show->setObjectName(VQX3AutomationDockMenuShowIdentifier);
    QObject::connect(show, &QAction::triggered, m_dockMenu.get(), [weak] {
        if (auto self = weak.lock()) {
            self->applicationShouldHandleReopen(false);
        }
    });
    m_dockMenu->addSeparator();
    VQX3RoomSystemsInstall::addTovrelMenuToDockMenu(m_dockMenu.get());
    m_dockMenu->addSeparator();
    QAction* quit = m_dockMenu->addAction(VQX3LocalizedString("VQX3DockMenuQuitItemTitle", "Quit"));
    quit->setObjectName(VQX3AutomationDockMenuQuitIdentifier);
    QObject::connect(quit, &QAction::triggered, m_dockMenu.get(), [weak] {
        if (auto self = weak.lock()) {
            self->applicationShouldTerminate([](bool terminate) {
                if (terminate) {
                    QCoreApplication::quit();
                }
            });
        }
    });
    // The icon is made even without a tray to show it in now: it keeps the unread count
    // and shows as soon as a tray is there.
    m_trayBaseIcon = applicationIcon();
    // Covers an installation with neither a theme icon nor a picture; the badge is later drawn on
    // this base icon, so it must not stay null.
    if (m_trayBaseIcon.isNull()) {
        m_trayBaseIcon = qApp->style()->standardIcon(QStyle::SP_ComputerIcon);
    }
    m_trayIcon = std::make_unique<QSystemTrayIcon>(m_trayBaseIcon);
    m_trayIcon->setContextMenu(m_dockMenu.get());
    m_trayIcon->setToolTip(VQX3UnreadBadge::toolTip(QCoreApplication::applicationName(), 0));
    // A click on the icon (a tray's "Activate") brings the program back; the menu has
    // its own button.
    QObject::connect(m_trayIcon.get(), &QSystemTrayIcon::activated, m_dockMenu.get(),
                     [weak](QSystemTrayIcon::ActivationReason reason) {
                         auto self = weak.lock();
                         // Other reasons, such as the request for the context menu, are left
                         // alone. A double click may arrive after a single one, which only brings
                         // the same window forward again.
                         if (self && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)) {
                             self->applicationShouldHandleReopen(false);
                         }
                     });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon->show();
    }
    // A link too long to be one of ours is not opened, and the user hears why.
    URLEventCenter::shared().setRefusalHandler([alerts = &m_session->alertHandler()](qsizetype length) {
        // The length is rounded up: 2049 becomes (2049 + 1023) / 1024 = 3 KB, so a link just over
        // the limit is not shown as equal to it. The handler keeps the address of the session's
        // alert handler, which has to outlive it.
        alerts->showAlertWithTitle(
            VQX3LocalizedString("VQX3AppDelegate.linkRefused.title", "A link was not opened"),
            VQX3LocalizedString("VQX3AppDelegate.linkRefused.message",
                                "The link is %1 KB long; Vornu Lorimel opens links of up to %2 KB.")
                .arg((length + 1023) / 1024)
                .arg(URLEventCenter::MaximumLength / 1024));
    });
    // A later start without links asks for the program again.
    URLEventCenter::shared().setShowHandler([weak](const QString& activationToken) {
        if (auto self = weak.lock()) {
            self->applicationShouldHandleReopen(false, activationToken);
        }
    });
    auto notifications = UserNotificationCenter::defaultUserNotificationCenter();
    // The server gets a name or a file, not a picture, which is why this does not reuse the tray's
    // icon.
    notifications->setApplicationIcon(notificationIcon());
    notifications->setDesktopEntry(applicationIconName());
}

void VQX3AppDelegate::makeMessagingServices() {
    // Made before the unread observer, so that the first count already finds an entry to be shown
    // on.
    m_launcherEntry = std::make_unique<LauncherEntry>(VQX3ProtocolHandler::sharedInstance()->desktopEntryId());
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    m_unreadObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3QIBMessagingManager::UnreadCountDidChangeNotification, [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                // A notification without a count reads as 0 and clears the badge.
                self->showUnreadConversations(notification.userInfo.value(QStringLiteral("count")).toInt());
            }
        }));
    // The signed-in user's messaging manager, which the connection manager makes at
    // every sign-in.
    auto messaging = [session = m_session]() -> std::shared_ptr<VQX3QIBMessagingManager> {
        // Asked at each use instead of being stored, because the manager is replaced with the
        // user; a stored one would belong to the previous sign-in.
        return session ? session->messagingManager() : nullptr;
    };
    // Has to come before the opener below is set, which takes its weak reference from this member.
    m_messagingLinkHandler = VQX3MessagingLinkHandler::create(std::move(messaging), m_session->alertHandler());
    // The main window's dispatch hands messaging links on, after the configuration parser
    // and before the portal's.
    m_messagingLinkHandler->stopObservingLinks();
    std::weak_ptr<VQX3MessagingLinkHandler> links = m_messagingLinkHandler;
    VQX3MainWindowHosts::setMessagingLinkOpener([links](const QUrl& url) {
        auto handler = links.lock();
        // False means the link was not taken here, and that is also the answer once the link
        // handler is gone.
        return handler && handler->handleURL(url);
    });
}

void VQX3AppDelegate::showUnreadConversations(int count) {
    if (m_trayIcon) {
        // Drawn on the plain base icon and not on the one now showing, so badges do not pile up: a
        // count of 3 followed by 5 shows only the 5.
        m_trayIcon->setIcon(VQX3UnreadBadge::iconWithCount(m_trayBaseIcon, count));
        m_trayIcon->setToolTip(VQX3UnreadBadge::toolTip(QCoreApplication::applicationName(), count));
    }
    if (m_launcherEntry) {
        m_launcherEntry->setCount(count);
    }
}

QMenu* VQX3AppDelegate::applicationDockMenu() const { return m_dockMenu.get(); }

// Makes the bar at its first use and keeps it. It needs the session, so it must not be called
// before buildContainer has run.
VQX3EngagementBarWindow* VQX3AppDelegate::engagementBar() {
    if (!m_engagementBar) {
        m_engagementBar = std::make_unique<VQX3EngagementBarWindow>(m_session);
    }
    return m_engagementBar.get();
}

void VQX3AppDelegate::showEngagementBar() {
    // The contacts are refreshed before the bar is shown, so a bar kept from an earlier opening
    // does not come up with the old ones.
    engagementBar()->updateContacts();
    engagementBar()->showEngagementBar();
}

void VQX3AppDelegate::closeEngagementBar() {
    // Uses the member and not engagementBar(), which would make a bar only to close it.
    // applicationDidChangeScreenParameters does the same for the same reason.
    if (m_engagementBar) {
        m_engagementBar->close();
    }
}

void VQX3AppDelegate::applicationDidChangeScreenParameters() {
    if (m_engagementBar) {
        m_engagementBar->applicationDidChangeScreenParameters();
    }
}

// Gathers the changes of size, usable area, number and primary choice of the screens into one
// reaction. The engagement bar need not exist yet, as the reaction looks for it at each change.
void VQX3AppDelegate::followScreenParameters() {
    // The cast fails for an application object without a graphical interface, which has no screens
    // to follow.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) {
        return;
    }
    const std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    const auto changed = [weak] {
        if (auto self = weak.lock()) {
            self->applicationDidChangeScreenParameters();
        }
    };
    // The connections belong to the screen and the application object, and Qt removes them when
    // either goes, so an unplugged screen needs no clean-up here.
    const auto followScreen = [application, changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, application, changed);
        QObject::connect(screen, &QScreen::availableGeometryChanged, application, changed);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        followScreen(screen);
    }
    // A screen plugged in later is followed like the first ones. Its arrival is itself a change,
    // so the reaction is also run once directly.
    QObject::connect(application, &QGuiApplication::screenAdded, application, [followScreen, changed](QScreen* screen) {
        followScreen(screen);
        changed();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, application, changed);
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, application, changed);
}

bool VQX3AppDelegate::launchOnLogin() const { return VQX3Launcher::launchOnLogin(); }

void VQX3AppDelegate::setLaunchOnLogin(bool launch) {
    VQX3Log::info("[%@] setting launch on login to '%hhd'", ClassName, launch);
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    VQX3Launcher::setLaunchOnLogin(launch, [weak](const QString& message) {
        if (!weak.expired()) {
            VQX3Log::debug("[%@] %@", ClassName, message);
        }
    });
}

void VQX3AppDelegate::startEnhancedDeviceInteractions() { m_enhancedDeviceInteractions.start(m_terminateInProgress); }

void VQX3AppDelegate::stopEnhancedDeviceInteractions() { m_enhancedDeviceInteractions.stop(); }

// Works in two steps: the erase script first, then the client library's own wipe. The completion
// gets true only if the script succeeded and the library's wipe was reached and has called back.
void VQX3AppDelegate::wipeApplicationConfigurationWithCompletionHandler(std::function<void(bool wiped)> completion) {
    // Posted before anything is erased, so that listeners can still let go of the data they use.
    NotificationCenter::defaultCenter().post(VQX3AppDelegateWillWipeAllDataNotification);
    VQX3CrashReporterConfiguration::updateSupportContactInformation(nullptr);
    VQX3Log::info("[%@] Running EraseConfiguration.sh.", ClassName);
    const QString script =
        Bundle::mainBundle().pathForResource(QStringLiteral("EraseConfiguration"), QStringLiteral("sh"));
    auto* process = new QProcess(qApp);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Shared by the copies of finish held by the two signals and the timer, so they see one flag.
    // After a timeout, kill makes the process report its end as well, and that late report finds
    // the flag set.
    auto finished = std::make_shared<bool>(false);
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    auto finish = [weak, process, finished, completion](bool scriptSucceeded) {
        if (std::exchange(*finished, true)) {
            return;
        }
        // Deletion is deferred because finish can be running inside one of the process's own
        // signals.
        process->deleteLater();
        auto self = weak.lock();
        if (!scriptSucceeded) {
            VQX3Log::error("[%@] EraseConfiguration.sh did not complete; the data is not reported as wiped", ClassName);
        }
        // Without the delegate or a client the library's part cannot be done, so the wipe counts
        // as failed even if the script succeeded.
        if (!self || !self->m_client) {
            if (completion) {
                completion(false);
            }
            return;
        }
        // The local preferences start again from what the script left, before the
        // client library wipes its own configuration.
        if (auto factory = self->configFactory()) {
            factory->reloadCurrentConfig();
        }
        // Runs even after a failed script, so as much as possible is cleared. The reported result
        // remains the script's, and the notification of a finished wipe is posted only when that
        // was a success.
        self->m_client->wipeConfigurationWithCompletionHandler([scriptSucceeded, completion] {
            if (scriptSucceeded) {
                NotificationCenter::defaultCenter().post(VQX3AppDelegateDidWipeAllDataNotification);
            }
            if (completion) {
                completion(scriptSucceeded);
            }
        });
    };
    QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
        // Both tests are needed: a script ended by a signal is no normal exit, and one that ran to
        // its end can still have returned an error code.
        finish(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish, process](QProcess::ProcessError error) {
        // A process that fails to start does not emit finished, so this is the only report of it.
        // A crash needs nothing here, since finished follows with a status other than a normal
        // exit.
        if (error == QProcess::FailedToStart) {
            finish(false);
        } else if (error == QProcess::Timedout) {
            process->kill();
        }
    });
    dispatchAfter(EraseScriptTimeoutSeconds, process, [process, finish] {
        VQX3Log::error("[%@] EraseConfiguration.sh timed out", ClassName);
        process->kill();
        finish(false);
    });
    // Goes through finish rather than returning directly, so the client library is still wiped and
    // the completion is still called, with false.
    if (script.isEmpty()) {
        finish(false);
        return;
    }
    // The script is passed to the shell as a file, so it needs no execute permission, and it gets
    // the bundle identifier as its first argument. Separate arguments need no quoting for spaces
    // in the path.
    process->start(QStringLiteral("/bin/sh"), {script, Bundle::mainBundle().bundleIdentifier()});
}
