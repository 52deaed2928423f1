#pragma once

#include "Sources/Core/VQX3ApplicationNotifications.h"
#include "Sources/SignIn/VQX3LoginURLNotifications.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3EngagementBarPresenting.h"
#include "Sources/Devices/VQX3EnhancedDeviceInteractions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <QIcon>

#include <memory>
#include <vector>

inline const QString VQX3AutomationDockMenuQuitIdentifier = QStringLiteral("VQX3AutomationDockMenuQuitIdentifier");
inline const QString VQX3AutomationDockMenuShowIdentifier = QStringLiteral("VQX3AutomationDockMenuShowIdentifier");

class ObserverToken;
class LauncherEntry;
class VQX3StorageNotices;
class VQX3MessagingLinkHandler;
class QMenu;
class QSystemTrayIcon;
class ScheduledTimer;
class VQX3Alert;
class VQX3Assembly;
class VQX3Container;
class VQX3AnalyticsAppRunningEventReporter;
class VQX3CallSessionManager;
class VQX3ClientDelegate;
class VQX3ConfigFactory;
class VQX3ConnectionManager;
class VQX3EnhancedAudioDeviceInteractionController;
class VQX3ScreenStateMonitor;
class VQX3UserSession;
class VQX3WindowManager;
class VQX3WindowNotificationManager;
class VQX3EngagementBarWindow;
class VQX3MainWindowCallTouchBars;
class VQX3TouchBarManager;
class VQXLClient;
struct SystemProxySettings;

// The application delegate: brings the process up in its fixed order, answers quit
// requests and takes the process down again.
class VQX3AppDelegate : public std::enable_shared_from_this<VQX3AppDelegate>, public VQX3EngagementBarPresenting {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AppDelegate");
    inline static const QString ConsoleLoggingArgument = QStringLiteral("enable-console-logging");
    static constexpr qint64 ConsoleLogMaxSize = 4194304;
    static constexpr double TerminationFallbackSeconds = 10.0;
    static constexpr double EraseScriptTimeoutSeconds = 30.0;
    // How long a quit waits for the SIP server to answer the unregistration.
    static constexpr double UnregistrationTimeoutSeconds = 3.0;
    // The answer to a quit request: true terminates.
    using TerminateReply = std::function<void(bool terminate)>;

    VQX3AppDelegate();
    ~VQX3AppDelegate();
    VQX3AppDelegate(const VQX3AppDelegate&) = delete;
    VQX3AppDelegate& operator=(const VQX3AppDelegate&) = delete;

    static std::shared_ptr<VQX3AppDelegate> instance();
    // One instance of each assembly of the object graph, in the order the container is built from.
    static std::vector<std::shared_ptr<VQX3Assembly>> applicationAssemblies();
    static void setInstance(const std::shared_ptr<VQX3AppDelegate>& delegate);

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching(const QStringList& arguments);
    // Quit requested; the reply comes later: false when the user keeps the calls that
    // a quit would end, true once the client has shut down (or the fallback ran).
    void applicationShouldTerminate(TerminateReply reply);

    std::shared_ptr<VQXLClient> client() const { return m_client; }
    std::shared_ptr<VQX3ClientDelegate> clientDelegate() const { return m_clientDelegate; }
    std::shared_ptr<VQX3WindowManager> windowManager() const { return m_windowManager; }
    std::shared_ptr<VQX3WindowNotificationManager> notificationWindowsManager() const {
        return m_notificationWindowsManager;
    }
    VQX3ScreenStateMonitor* screenStateMonitor() const { return m_screenStateMonitor.get(); }
    // The screen-edge bar, made on first use and kept for the life of the process.
    VQX3EngagementBarWindow* engagementBar();
    VQX3TouchBarManager* touchBarManager() const { return m_touchBarManager.get(); }
    // Shows the bar on its stored edge of the main screen, rebuilt from the contacts.
    void showEngagementBar() override;
    void closeEngagementBar() override;
    // The screens changed (one added or removed, a resolution or the work area): the bar
    // takes its place on its edge again.
    void applicationDidChangeScreenParameters();
    // Asked of the session on every call (nullptr before the graph is built).
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    std::shared_ptr<VQX3ConnectionManager> connectionManager() const;
    // The signed-in user's session the libraries were installed with (nullptr before the
    // object graph is built).
    std::shared_ptr<VQX3UserSession> userSession() const { return m_session; }
    std::shared_ptr<VQX3ConfigFactory> configFactory() const;
    std::shared_ptr<VQX3AnalyticsAppRunningEventReporter> reporter() const { return m_reporter; }
    VQX3EnhancedAudioDeviceInteractionController* enhancedDeviceInteractionController() const {
        return m_enhancedDeviceInteractions.controller();
    }
    bool isTerminateInProgress() const { return m_terminateInProgress; }
    bool isConsoleLoggingEnabled() const { return m_consoleLogging; }

    // Whether the application starts at login, and changing it.
    bool launchOnLogin() const;
    void setLaunchOnLogin(bool launch);

    void startEnhancedDeviceInteractions();
    void stopEnhancedDeviceInteractions();

    // Stores the block that the termination signal runs (a later call replaces it).
    static void setSigtermCompletionHandler(std::function<void()> handler);
    // What happens after the block: by default the signal's default action ends the process.
    static void setSigtermFinisher(std::function<void()> finisher);

    // Wipes all data: the erase script runs outside the event loop with a time-out;
    // only a script that exits with 0 lets the wipe be reported as done.
    void wipeApplicationConfigurationWithCompletionHandler(std::function<void(bool wiped)> completion);

    // Lets go of everything the delegate holds, in the order the objects depend on each
    // other: windows first, then the client and its delegate. Runs once the event loop
    // has ended, before the container and the shared instances go.
    void releaseObjectGraph();

    // The program's icon (the tray's, the windows' and the system notifications'): the
    // icon theme's of its name, else the file among the resources (empty when they lack
    // it); and what the notifications name as their icon.
    static QString applicationIconPath();
    static QString applicationIconName();
    static QIcon applicationIcon();
    static QString notificationIcon();

    // The user asks for the program again (the tray icon clicked, the tray menu's first
    // item, a later start without links): unless a headset alert holds the main window,
    // it is shown, raised and made active, with the activation token of the start that
    // asked when there is one. Without a main window yet, the program's visible window
    // comes to the front instead. Answers false, as the platform expects.
    bool applicationShouldHandleReopen(bool hasVisibleWindows, const QString& activationToken = QString());

    // The one log line of the desktop's proxy settings, as launch writes it.
    static QString proxySettingsDescription(const SystemProxySettings& settings);

    // The tray icon's menu, in place of the Dock menu: the main window, the Tovrel
    // submenu, Quit.
    QMenu* applicationDockMenu() const;
    // The tray icon: its tooltip tells the unread count.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }

private:
    // The client reports to the client delegate and starts signing in.
    void startClient();
    // Asks the desktop whether the program handles its own links, and registers it when not.
    void registerForURLSchemeIfNeeded();
    // The touch bar of the main window and of the calls.
    void makeTouchBars();
    void installSigtermHandler();
    void redirectConsoleLog();
    void configureLibraryLogger();
    void registerFonts();
    static void registerFontsNow();
    // Saves a crash of an earlier run, asks about it after repeated crashes, enables
    // capture, then calls next (at once unless the question is open).
    void startCrashReporting(const QStringList& arguments, std::function<void()> next);
    void continueLaunching(const QStringList& arguments);
    // The object graph, made the default and its libraries installed; not yet loaded.
    std::shared_ptr<VQX3Container> buildContainer();
    void fillEmptyDeviceChoices();
    void finishApplicationLaunching();
    void finishAppLaunch();
    void logProxySettings();
    void makeTrayIcon();
    // Tells applicationDidChangeScreenParameters() of every change of the screens.
    void followScreenParameters();
    // The unread count on the tray icon and the launcher, and the answer to messaging links.
    void makeMessagingServices();
    void showUnreadConversations(int count);
    void terminateApplication();
    // Signs the SIP user out of its server, then runs next once the server has answered
    // (or after UnregistrationTimeoutSeconds); at once when no user is registered.
    void unregisterThen(std::function<void()> next);
    void vqxlClientDidShutdownNotification();
    void finishApplicationTermination();

    bool m_terminateInProgress = false;
    bool m_terminationFinished = false;
    bool m_consoleLogging = false;
    std::shared_ptr<VQX3WindowManager> m_windowManager;
    // The signed-in user's session over the object graph, handed to the libraries' installs.
    std::shared_ptr<VQX3UserSession> m_session;
    std::shared_ptr<VQX3WindowNotificationManager> m_notificationWindowsManager;
    std::unique_ptr<VQX3ScreenStateMonitor> m_screenStateMonitor;
    std::unique_ptr<VQX3EngagementBarWindow> m_engagementBar;
    // The application's bar of call controls, asked for once at launch.
    std::unique_ptr<VQX3MainWindowCallTouchBars> m_callTouchBars;
    std::unique_ptr<VQX3TouchBarManager> m_touchBarManager;
    std::shared_ptr<VQX3ClientDelegate> m_clientDelegate;
    std::shared_ptr<VQXLClient> m_client;
    std::unique_ptr<ObserverToken> m_shutdownObserver;
    std::unique_ptr<ObserverToken> m_connectionStateObserver;
    std::shared_ptr<ScheduledTimer> m_terminationFallback;
    std::shared_ptr<ScheduledTimer> m_unregistrationBound;
    TerminateReply m_terminateReply;
    std::weak_ptr<VQX3Alert> m_quitAlert;
    std::shared_ptr<VQX3AnalyticsAppRunningEventReporter> m_reporter;
    VQX3EnhancedDeviceInteractions m_enhancedDeviceInteractions;
    bool m_clearConfigurationRequested = false;
    std::unique_ptr<QMenu> m_dockMenu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    QIcon m_trayBaseIcon;
    std::unique_ptr<ObserverToken> m_unreadObserver;
    std::unique_ptr<LauncherEntry> m_launcherEntry;
    std::shared_ptr<VQX3MessagingLinkHandler> m_messagingLinkHandler;
    // Tells the user of damaged or unwritable stored data.
    std::unique_ptr<VQX3StorageNotices> m_storageNotices;
};
