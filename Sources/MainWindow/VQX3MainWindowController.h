#pragma once

class QPropertyAnimation;
class QScreen;
class VQX3PortalURLData;

#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowCallLogs.h"
#include "Sources/MainWindow/VQX3MainWindowDialBar.h"
#include "Sources/MainWindow/VQX3MainWindowFeaturesPanel.h"
#include "Sources/MainWindow/VQX3MainWindowURLDispatch.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/Core/VQX3CallLogNotifications.h"

#include <QDateTime>
#include <QPointer>
#include <QRect>
#include <QSplitter>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationFeaturesManagerPanelIdentifier =
    QStringLiteral("VQX3AutomationFeaturesManagerPanelIdentifier");
inline const QString VQX3AutomationSplitViewIdentifier = QStringLiteral("VQX3AutomationSplitViewIdentifier");

class ScheduledTimer;
class VQX3CallFeaturesManagerViewController;
class VQX3ClientMainViewController;
class VQX3MainMenuController;
class VQX3MainWindow;
class VQX3UserDashboardViewController;

inline const QString VQX3CallStackViewWillResizeNotification =
    QStringLiteral("VQX3CallStackViewWillResizeNotification");
inline const QString VQX3OpenFeatureManagerLineAppearancePopupButtonNotification =
    QStringLiteral("VQX3OpenFeatureManagerLineAppearancePopupButtonNotification");

// Items side by side without a visible or draggable divider.
class VQX3SplitView : public QSplitter {
    Q_OBJECT
public:
    explicit VQX3SplitView(QWidget* parent = nullptr);
};

// The main window's controller: it picks the form of the window from the application
// mode (full, or limited for the meeting-only modes), composes the window (the client
// main view beside the call-features panel, the dashboard strip, tab bar, dial bar,
// bottom bar, call stack and status bar, and the menu bar), switches and navigates the
// content, answers the notifications the window follows and dispatches the URLs that
// reach the program.
class VQX3MainWindowController : public std::enable_shared_from_this<VQX3MainWindowController>,
                                 public VQX3MainWindowTabBarViewControllerDelegate,
                                 public VQX3NavigationControllerDelegate,
                                 public VQX3MainWindowBottomBarViewControllerDelegate,
                                 public VQX3MainWindowStatusBarViewControllerDelegate,
                                 public VQX3NexboardViewControllerDelegate,
                                 private VQX3MainWindowCallLogs::Host,
                                 private VQX3MainWindowURLDispatch::Host {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainWindowController");
    inline static const QString WindowNibName = QStringLiteral("VQX3MainWindow");
    inline static const QString FrameSettingsKey = QStringLiteral("VQX3MainWindowSave");

    // The form for the client's application mode; the base instance, with nothing
    // composed, for an unknown mode.
    // The window is the signed-in user's: its calls, contacts, configuration and the
    // window manager are the session's.
    static std::shared_ptr<VQX3MainWindowController>
    initWithWindowNibName(const QString& windowNibName, std::shared_ptr<VQX3MainWindowSession> session);

    VQX3MainWindowController(std::shared_ptr<VQX3MainWindowSession> session, QString windowNibName,
                             QString bottomBarNibName, QString userDashboardNibName);
    ~VQX3MainWindowController() override;
    VQX3MainWindowController(const VQX3MainWindowController&) = delete;
    VQX3MainWindowController& operator=(const VQX3MainWindowController&) = delete;

    QString windowNibName() const { return m_windowNibName; }
    QString bottomBarNibName() const { return m_bottomBarNibName; }
    QString userDashboardNibName() const { return m_userDashboardNibName; }
    bool isComposed() const { return m_mainWindow != nullptr; }
    virtual QString className() const { return ClassName; }

    // --- Parts -----------------------------------------------------------------------
    VQX3MainWindow* mainWindow() const { return m_mainWindow.get(); }
    VQX3SplitView* splitViewController() const { return m_splitView; }
    VQX3ClientMainViewController* clientMainViewController() const { return m_clientMainViewController; }
    // The call-features side panel beside the client main view, or floating.
    VQX3MainWindowFeaturesPanel& featuresPanel() const { return *m_featuresPanel; }
    // The configuration, messaging and portal links, and the portal links' callback URLs.
    VQX3MainWindowURLDispatch& urlDispatch() const { return *m_urlDispatch; }
    // The call history's list and details in the content, and the missed calls' badge.
    VQX3MainWindowCallLogs& callLogs() const { return *m_callLogs; }
    VQX3UserDashboardViewController* userDashboardViewController() const { return m_userDashboardViewController; }
    VQX3MainWindowTabBarViewController* tabBarViewController() const { return m_tabBarViewController; }
    QWidget* dialBarViewController() const { return m_dialBar->dialBarViewController(); }
    // Where the dial bar shows, its search and its optional buttons.
    VQX3MainWindowDialBar& dialBar() const { return *m_dialBar; }
    QWidget* callStackViewController() const { return m_callStackViewController; }
    QWidget* callLogDetailsToolbarViewController() const { return m_callLogDetailsToolbarViewController; }
    VQX3MainWindowBottomBarViewController* bottomBarViewController() const { return m_bottomBarViewController; }
    VQX3MainWindowStatusBarViewController* mainWindowStatusBarViewController() const { return m_statusBar.get(); }
    VQX3MainMenuController* mainMenuController() const { return m_mainMenu.get(); }
    virtual VQX3NavigationController* contentNavigationController() { return m_contentNavigationController; }
    QWidget* currentContentViewController() const { return m_currentContentViewController; }
    QWidget* currentToolBarViewController() const { return m_currentToolBarViewController; }
    bool dialPadOpened() const { return m_dialPadOpened; }
    void setDialPadOpened(bool opened) { m_dialPadOpened = opened; }

    // --- Factories the forms supply --------------------------------------------------
    virtual qint64 windowAppearanceDelay() const { return 0; }
    virtual VQX3ClientMainViewController* mainViewController();
    virtual std::unique_ptr<VQX3MainWindowStatusBarViewController> statusBarViewController() { return nullptr; }
    virtual QWidget* dialBarContainer() const { return nullptr; }
    virtual void* BLADelegate() { return nullptr; }

    // --- Life cycle ------------------------------------------------------------------
    // Composes the window; the factory calls it once the object is shared.
    virtual void compose();
    virtual void showWindow();
    // Whether the fade-in has completed (the first-show tasks ran).
    bool didFinishShowing() const { return m_didFinishShowing; }
    void close();
    virtual void cleanBeforeLogout();
    bool windowShouldClose();
    // The block to run on SIGTERM (from the event loop); it holds the controller weakly.
    std::function<void()> sigtermCompletionHandler();
    void bringAppToFront();
    // The desktop has no Touch Bar: there is never one to show.
    QObject* touchBar() const;
    virtual bool shouldShowTutorialOnAppLaunch();

    // --- Status bar delegate -----------------------------------------------------------
    void shouldShowStatusBar(bool show) override;
    void didClickStatusBarChangeButton() override;
    void requestContentShadeView();
    void dismissContentShadeView();

    // --- Bottom bar delegate ---------------------------------------------------------
    void audioVideoProfilesButtonClicked(QWidget* sender) override;
    void showConferenceStagingAreaWithDrag(bool, const QVariantList&, bool) override {}
    int deviceSettingsRequests() const { return m_deviceSettingsRequests; }

    // --- Content switching -------------------------------------------------------------
    void switchToNexboard();
    void switchToMeetings();
    void toCompactMode() override;
    void homeTabClicked() override;
    void historyTabClicked() override;
    void calendarTabClicked() override;
    void switchToCalendarTab() override;
    void switchToCallLogsTab() override;
    void nexboardViewControllerDidOpenCallLogDetails() override;
    void showNexboardCalendarFilter() override;
    void shouldOpenMeetingsCalendarFilter();
    void openNexboardSettingsWindow();
    void navigationControllerDidNavigateBackToController(VQX3NavigationController&, QWidget* controller) override;
    bool shouldRefreshNavigationBar() override { return true; }
    // Empty in the base; the forms fill them.
    virtual void switchToFavorites() {}
    virtual void switchToContactsWithSearchFocus(bool) {}
    virtual void switchToJoinMeeting() {}
    virtual void switchToIM() {}
    // The user strip's message-search switch: the search field searches messages (on)
    // or contacts again (off).
    virtual void searchMessgesActionWithState(bool on);
    virtual void handleURL(const QUrl&, const QDateTime&) {}
    virtual void toggleMainWindowDialPadWithString(const QString&) {}
    // Opens or hides the main window's dial pad at the dial bar (the full form has one).
    virtual void setMainWindowDialPadVisible(bool) {}
    virtual void registerAsDefaultApplicationForTelephoneServices() {}
    void switchToMessagingTab() override {}
    virtual void didStartSearch() {}
    virtual void didStartEnhancedSearch() {}
    virtual void didDismissEnhancedSearch() {}
    // Asks for a forwarding destination for the call-feature menus; false when this
    // form has no prompt (the completion is then never called).
    virtual bool showCallForwardingPopupWithTitle(const QString& /*title*/,
                                                  std::function<void(const QString& destination)> /*completion*/) {
        return false;
    }
    // "<class>=<address> { currentContent=<class>, currentToolBar=<class> }".
    QString description() const;

    // --- Call-features side panel ------------------------------------------------------
    using SplitViewItemType = VQX3MainWindowFeaturesPanel::SplitViewItemType;

    // --- Events and URL dispatch -------------------------------------------------------
    virtual void subscribeToNotifications();

protected:
    const std::shared_ptr<VQX3MainWindowSession>& session() const { return m_session; }
    std::vector<ObserverToken> m_observers;
    QPointer<VQX3NavigationController> m_contentNavigationController;
    void setCurrentContent(QWidget* content, QWidget* toolbar);
    // A screen made anew at every switch (dashboard, calendar, contact lists): the
    // previous one goes when the next one is shown.
    void adoptTransientScreen(QWidget* screen);
    QPointer<QWidget> m_currentContentViewController;
    QPointer<QWidget> m_currentToolBarViewController;
    QPointer<QWidget> m_transientScreen;

private:
    // Runs the handler on the notification while the controller lives.
    void observe(const QString& name, std::function<void(VQX3MainWindowController&, const Notification&)> handler);
    // What the URL dispatch is given of this window.
    void urlDispatchBringWindowForward() override;
    void urlDispatchOpenDeviceSettings() override { audioVideoProfilesButtonClicked(nullptr); }
    void urlDispatchHandleOtherURL(const QUrl& url, const QDateTime& receivedDate) override {
        handleURL(url, receivedDate);
    }
    // What the call history is given of this window.
    bool callLogsCanShow() const override { return m_userDashboardViewController != nullptr; }
    void callLogsSelectHistoryTab() override;
    QWidget* callLogsDataContainer() const override;
    VQX3NavigationController* callLogsNavigation() override { return contentNavigationController(); }
    void callLogsShowList(QWidget* list) override;
    void callLogsShowDetails(QWidget* details) override;
    QWidget* callLogsCurrentContent() const override { return m_currentContentViewController; }
    void callLogsSwitchToNexboard() override { switchToNexboard(); }
    void finishShowing();
    std::unique_ptr<QObject> m_closeFilter;
    void attachMenuBar();
    void restoreFrame();
    // The window moved to another screen: its largest size follows the screen.
    void windowDidChangeScreen(QScreen* screen);
    // The call stack changed its height: the content keeps its height meanwhile.
    void resizeCallStack();

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    QString m_windowNibName;
    QString m_bottomBarNibName;
    QString m_userDashboardNibName;
    std::unique_ptr<VQX3MainWindow> m_mainWindow;
    VQX3SplitView* m_splitView = nullptr;
    VQX3ClientMainViewController* m_clientMainViewController = nullptr;
    std::unique_ptr<VQX3MainWindowFeaturesPanel> m_featuresPanel;
    std::unique_ptr<VQX3MainWindowURLDispatch> m_urlDispatch;
    std::unique_ptr<VQX3MainWindowCallLogs> m_callLogs;
    std::unique_ptr<VQX3MainWindowDialBar> m_dialBar;
    VQX3UserDashboardViewController* m_userDashboardViewController = nullptr;
    VQX3MainWindowTabBarViewController* m_tabBarViewController = nullptr;
    QWidget* m_callLogDetailsToolbarViewController = nullptr;
    QPointer<QPropertyAnimation> m_fadeIn;
    QWidget* m_callStackViewController = nullptr;
    VQX3MainWindowBottomBarViewController* m_bottomBarViewController = nullptr;
    std::unique_ptr<VQX3MainWindowStatusBarViewController> m_statusBar;
    std::unique_ptr<VQX3MainMenuController> m_mainMenu;
    bool m_dialPadOpened = false;
    bool m_didFinishShowing = false;
    int m_deviceSettingsRequests = 0;
    bool m_observesScreen = false;
};
