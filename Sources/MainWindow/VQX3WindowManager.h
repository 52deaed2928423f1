#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"
#include "Sources/MainWindow/VQX3ConferenceOneTimePinViewController.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/Windows/VQX3ConversationsWindowControlling.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QStringList>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class Error;
class QWidget;
class VQX3DebugWindowController;
class VQX3DialPadWindowController;
class VQX3EngagementBarPresenting;
class VQX3InApplicationTutorialWindowController;
class VQX3BrowserWindowController;
class VQX3LoginConfigurationWindowController;
class VQX3SplashScreenWindowController;
class VQXLChallenge;
class VQX3LogoutWindowController;
class VQX3SignInFlags;
class VQX3SignInWindows;
class VQX3EngagementBarControl;
class VQXLClient;
class VQX3MainWindowController;
class ScheduledTimer;
class VQX3CallSession;
class VQX3ConfigurationWindowController;
class VQXLXSDConfigurationData;
class VQX3CallSessionManager;
class VQX3ConferenceWindowControlling;
class VQX3P2PVideoCallWindowController;
class VQX3ConferencePrompts;

// Posted with the call id as object when the content of a two-party call ended and
// its conference window closed.
inline const QString VQX3ConferenceDidDeescalateToP2PCallNotification =
    QStringLiteral("VQX3ConferenceDidDeescalateToP2PCallNotification");

// Makes, finds, shows, brings to the front and closes the application's windows: the
// splash, sign-in, signed-out and main windows, and the conference and video window of
// each call, and the messaging window.
// The dial pad of the session's window manager; without a window manager (a screen on
// its own) a pad of the opener's own, in its window.
VQX3DialPadWindowController* sharedDialPadWindowController(const std::shared_ptr<VQX3MainWindowSession>& session,
                                                           QWidget* fallbackParent);

class VQX3WindowManager : public VQX3ConversationsWindowManaging {
public:
    inline static const QString ClassName = QStringLiteral("VQX3WindowManager");
    // A sign-in step's answer: a result code (0 continue, 1 skip, 2 back, 3 cancel)
    // and the step's values ("address", "user", "password", "meetingOnly", ...).
    using LoginStepCompletion = std::function<void(int code, const QVariantMap& values)>;
    using LoginStepPresenter =
        std::function<void(int type, const QVariantMap& options, const LoginStepCompletion& completion)>;

    // The windows are the signed-in user's: their calls, connection, configuration and
    // main window are the session's.
    explicit VQX3WindowManager(std::shared_ptr<VQX3MainWindowSession> session);
    ~VQX3WindowManager() override;
    VQX3WindowManager(const VQX3WindowManager&) = delete;
    VQX3WindowManager& operator=(const VQX3WindowManager&) = delete;

    void showSplashScreenWindow();
    void closeSplashScreenWindow();
    bool isSplashScreenVisible() const;
    QWidget* splashScreenWindow() const;

    // Replaces the sign-in window (tests that answer the steps themselves).
    void setLoginStepPresenter(LoginStepPresenter presenter);
    // The sign-in flags the steps read (reconfiguring, cancellable): the client delegate's.
    void setSignInFlags(std::weak_ptr<VQX3SignInFlags> flags);
    // What "SIGN IN" of the signed-out window does; quitting on a closed window.
    void setSignInAgainHandler(std::function<void()> handler);
    void setShutdownHandler(std::function<void()> handler) { m_shutdownHandler = std::move(handler); }
    // What signs the user out (the client delegate's sign-out); a forced sign-out
    // because another device took the extension runs it.
    void setSignOutHandler(std::function<void()> handler) { m_signOutHandler = std::move(handler); }
    // The connection cannot be restored (the server refuses more registrations): the
    // client signs out and shows the error in the signed-out window.
    void setSignOutWithErrorHandler(std::function<void(const Error& error)> handler) {
        m_signOutWithErrorHandler = std::move(handler);
    }
    // A forced sign-out waits for the end of the last call.
    bool isMDADisconnectionRequested() const { return m_mdaDisconnectionRequested; }
    // Asks to quit, through the usual quit question; nothing without a handler.
    void requestShutdown() {
        if (m_shutdownHandler) {
            m_shutdownHandler();
        }
    }
    // What the sign-in browser answers.
    using BrowserCompletion = std::function<void(int code, const QString& value, const QString& result)>;
    // The sign-in and sign-out windows and the sign-in browser.
    VQX3SignInWindows& signInWindows() const { return *m_signInWindows; }

    void closeConfigurationWindow();
    // Run on "VQXLClientDidLoginNotification". Takes the main window controller from the
    // container (or keeps the one it has), keeps the window hidden for the form's
    // appearance delay, then closes the splash, settings, signed-out and sign-in
    // windows, shows the main window and posts "VQX3MainWindowDidOpen".
    void showMainWindow();
    // The Tovrel list window: shown and centred when it was hidden, then brought to the
    // front as the key window.
    void showTovrelListWindow();
    // Closes the main window, drops its controller and cancels a pending showing.
    void closeMainWindow();
    std::shared_ptr<VQX3MainWindowController> mainWindowController() const { return m_mainWindowController; }
    // The controller the next showing uses in place of the container's.
    void setMainWindowController(std::shared_ptr<VQX3MainWindowController> controller) {
        m_mainWindowController = std::move(controller);
    }
    // Set from the request to show it (hidden during its delay) until it closes.
    bool isMainWindowOpen() const { return m_mainWindowOpen; }
    // Set once the delayed show step has shown it and posted "VQX3MainWindowDidOpen".
    bool isMainWindowShown() const { return m_mainWindowShown; }
    // Whether a main window controller exists.
    bool mainWindowLoaded() const { return m_mainWindowController != nullptr; }
    // False while a sign-in starts and while all data is wiped; true once the main
    // window has shown after sign-in and after a wipe finished.
    bool canShowSettingsWindow() const { return m_canShowSettingsWindow; }
    void setCanShowSettingsWindow(bool can) { m_canShowSettingsWindow = can; }
    // The settings window (until it is built, the request is logged and counted).
    void showConfigurationWindow();
    // Makes the settings window on first use and shows it at the category and
    // subcategory for the application mode; the handler runs when it closes.
    void showConfigurationWindowWithSelectedCategoryKey(
        const QString& categoryKey, const QString& subcategoryKey, std::optional<VQXLApplicationMode> applicationMode,
        std::function<void(int result, const std::shared_ptr<VQXLXSDConfigurationData>& data)> completionHandler);
    VQX3ConfigurationWindowController* configurationWindowController() const { return m_configurationWindow.get(); }
    int configurationWindowRequests() const { return m_configurationWindowRequests; }
    void switchMainWindowToNexboardWithSettingsWindow(bool settings);
    void switchMainWindowToFavorites();
    void switchMainWindowToContactsWithSearchFocus(bool focus);
    void switchMainWindowToCallLogs();
    void switchMainWindowToJoinMeeting();
    void switchMainWindowToMeetings();
    void switchMainWindowToMessages();
    // Brings the main window back while it is open (after sign-in, until it closes).
    void changeFocusToMainWindow();
    // Shows and raises the main window and makes it the active window, with the
    // activation token of the start that asked for it when there is one; false without
    // a main window.
    bool mainWindowMakeKeyAndOrderFront(const QString& activationToken = QString());
    // Whether a headset-lock alert is glued to the main window (clicks on the
    // application's icon then leave the window alone).
    bool isMainWindowGluedByHIDAlert() const;
    // Option+W anywhere in the application: the clipboard's text is dialled as an
    // audio call. Any program can set the clipboard, so only a trimmed dial string of
    // at most MaximumClipboardNumberLength characters is dialled; whether it was.
    static constexpr int MaximumClipboardNumberLength = 64;
    bool dialFromClipboard();
    // When the screen-edge bar shows.
    VQX3EngagementBarControl& engagementBar() const { return *m_engagementBar; }
    // The one dial pad of the application, made on first use; every opener shows it
    // with its own type, mode, anchor and delegate.
    VQX3DialPadWindowController* dialPadWindowController();
    // The pad if one was made, without making it (nothing to clear or hide before then).
    VQX3DialPadWindowController* madeDialPadWindowController() const;
    // Closes the dial pad and drops it (with its history); the next request makes a new one.
    void closeDialpadWindow();
    // The debug browser, only while debug mode is on ("VQX3EnableDebugMode"): made on
    // first use and kept, with its history, until closeDebugWindow. False when debug
    // mode is off.
    bool showDebugWindow();
    void closeDebugWindow();
    VQX3DebugWindowController* debugWindow() const { return m_debugWindow.get(); }
    // The tutorial, from its first slide; without cloud accounts the cloud-collaboration
    // slide is left out. A closed tutorial is dropped; the next showing builds it anew.
    void showInApplicationTutorial(bool cloudAccountsEnabled);
    VQX3InApplicationTutorialWindowController* tutorialWindow() const;
    void shutdown();

    // --- Windows by identifier -------------------------------------------------------
    // The open or made windows that carry the identifier (a window's identifier is its
    // object name): the sign-in, signed-out, splash, main, settings, debug, browser,
    // conference and video windows. Several for the per-call identifiers.
    QList<QWidget*> windowsWithIdentifier(const QString& identifier) const;
    QWidget* windowWithIdentifier(const QString& identifier) const;
    // Show, bring to the front (shown, raised and made key) or close the first window
    // with the identifier; false when none is made.
    bool showWindowWithIdentifier(const QString& identifier);
    bool bringWindowWithIdentifierToFront(const QString& identifier);
    bool closeWindowWithIdentifier(const QString& identifier);

    // --- The messaging window -------------------------------------------------------
    // What makes the messaging window's controller (the messaging layer's, installed at
    // launch); without it no messaging window is shown.
    using ConversationsWindowFactory = std::function<std::shared_ptr<VQX3ConversationsWindowControlling>(
        const std::shared_ptr<VQX3QIBMessagingManager>&)>;
    static void setConversationsWindowFactory(ConversationsWindowFactory factory);
    // Makes the messaging window on the first call and shows it on every call; when the
    // window closes its controller is dropped, so that the next call makes a new one.
    void showConversationsWindowForMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) override;
    std::shared_ptr<VQX3ConversationsWindowControlling> conversationsWindowController() const override {
        return m_conversationsWindowController;
    }
    void closeConversationsWindow() override;
    bool isMediaCaptureActive() const override;
    void stopRecording() override;
    bool isRecordingWindowVisible() const override;
    void closeRecordingWindow() override;

    // --- Per-call windows ------------------------------------------------------------
    // The conference window of a call, made (not shown) for a call with a session;
    // nullptr (logged) without one.
    std::shared_ptr<VQX3ConferenceWindowControlling> conferenceWindowControllerForCallId(qint64 callId);
    // What makes the conference windows; the basic window showing the call's name
    // when none is installed.
    using ConferenceWindowFactory =
        std::function<std::shared_ptr<VQX3ConferenceWindowControlling>(const std::shared_ptr<VQX3CallSession>&)>;
    static void setConferenceWindowFactory(ConferenceWindowFactory factory);
    // Shows it for a conference whose participants can be listed or a two-party call
    // with received content; a held conference with a window is not brought forward.
    void showConferenceWindowForConferenceCallSession(const std::shared_ptr<VQX3CallSession>& session);
    void closeConferenceWindow(qint64 callId);
    void closeBFCPConferenceWindowForCallID(qint64 callId);
    std::shared_ptr<VQX3P2PVideoCallWindowController> createVideoCallWindowWithCallId(qint64 callId);
    std::shared_ptr<VQX3P2PVideoCallWindowController> p2pVideoCallWindowControllerForCallId(qint64 callId);
    QWidget* videoCallWindowWithCallId(qint64 callId) const;
    void closeVideoCallWindow(qint64 callId);
    // Forgets the call's video window without touching it: an open window stays open
    // and is kept until it closes; the call's next video window is a new one.
    void closeVideoCallWindowWithCallId(qint64 callId);
    QList<qint64> conferenceWindowCallIds() const { return m_callIDToConferenceWindowControllerMap.keys(); }
    QStringList videoCallWindowCallIds() const { return m_callIDToVideoCallWindowControllerMap.keys(); }
    // The visible frames of the screens, in the system's order (tests set their own).
    // The call engine whose sessions the per-call windows follow; the session's when
    // none is given.
    void setCallSessionManager(std::weak_ptr<VQX3CallSessionManager> manager) {
        m_callSessionManager = std::move(manager);
    }
    void setScreenFramesProvider(std::function<QList<QRect>()> provider) { m_screenFrames = std::move(provider); }

    // --- Conference prompts ------------------------------------------------------------
    // The passcode and one-time PIN prompts over the main window.
    VQX3ConferencePrompts& conferencePrompts() const { return *m_conferencePrompts; }
    // What the deferred closings and prompts run in: it goes with the manager.
    QObject* deferredContext() const { return m_deferredContext.get(); }

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    void releaseClosedConversationsWindows();
    // The main window's entry at the end of the Window menu, titled with the
    // application's name; false without a main window.
    bool listMainWindowInWindowMenu();
    void unlistMainWindowFromWindowMenu();
    void observeCallNotifications();
    // Sign-in and data wiping decide whether the settings window may open; the
    // Option+W shortcut.
    void observeAccountNotifications();
    void addEventMonitors();
    std::vector<ObserverToken> m_accountObservers;
    std::unique_ptr<QObject> m_keyMonitor;
    std::shared_ptr<VQX3CallSession> callSessionForId(qint64 callId) const;
    void didCreateConferenceNotification(const Notification& notification);
    void didEstablishCallNotification(const Notification& notification);
    void callDidUpdateVideoChannels(const Notification& notification);
    void callDidChangeConferenceStatusNotification(const Notification& notification);
    void callDidDeescalateToAudio(const Notification& notification);
    void callDidEndNotification(const Notification& notification);
    void disconnectedBecauseOfMDANotification(const Notification& notification);
    void completeMDADisconnectionIfNeeded();
    int numberOfCalls() const;
    QList<QRect> screenVisibleFrames() const;

    QMap<qint64, std::shared_ptr<VQX3ConferenceWindowControlling>> m_callIDToConferenceWindowControllerMap;
    QMap<QString, std::shared_ptr<VQX3P2PVideoCallWindowController>> m_callIDToVideoCallWindowControllerMap;
    // Video windows whose calls no longer own them, kept while they are open.
    QList<std::shared_ptr<VQX3P2PVideoCallWindowController>> m_releasedVideoCallWindowControllers;
    std::function<QList<QRect>()> m_screenFrames;
    std::function<void()> m_signOutHandler;
    std::function<void(const Error& error)> m_signOutWithErrorHandler;
    bool m_mdaDisconnectionRequested = false;
    // A forced sign-out without calls has started; repeats are ignored until the
    // main window opens again.
    bool m_mdaSignOutStarted = false;
    std::unique_ptr<VQX3ConfigurationWindowController> m_configurationWindow;
    std::weak_ptr<VQX3CallSessionManager> m_callSessionManager;
    // The call engine set, else the session's.
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    std::vector<ObserverToken> m_callObservers;
    // Ends the deferred closings when the manager goes.
    std::unique_ptr<QObject> m_deferredContext;

    // A window of its own, made on the first showing: the manager owns it.
    std::unique_ptr<VQX3SplashScreenWindowController> m_splash;
    std::unique_ptr<VQX3DebugWindowController> m_debugWindow;
    QPointer<VQX3DialPadWindowController> m_dialPadWindowController;
    std::unique_ptr<VQX3EngagementBarControl> m_engagementBar;
    QPointer<VQX3InApplicationTutorialWindowController> m_tutorial;
    std::unique_ptr<VQX3SignInWindows> m_signInWindows;
    std::unique_ptr<VQX3ConferencePrompts> m_conferencePrompts;
    std::function<void()> m_shutdownHandler;
    std::shared_ptr<VQX3MainWindowController> m_mainWindowController;
    std::shared_ptr<VQX3ConversationsWindowControlling> m_conversationsWindowController;
    // Closed messaging windows still finishing their close clean-up; they go on the next
    // turn of the loop, or with the window manager. Queued work never owns them, so none
    // is destroyed while the loop's queue is being emptied at exit.
    std::vector<std::shared_ptr<VQX3ConversationsWindowControlling>> m_closingConversationsWindowControllers;
    std::shared_ptr<int> m_conversationsAlive = std::make_shared<int>(0);
    std::shared_ptr<ScheduledTimer> m_mainWindowAppearance;
    bool m_mainWindowOpen = false;
    bool m_mainWindowShown = false;
    bool m_canShowSettingsWindow = false;
    int m_configurationWindowRequests = 0;
};

// The parts, so that every caller reaches them through the accessors.
#include "Sources/MainWindow/VQX3ConferencePrompts.h"
#include "Sources/MainWindow/VQX3EngagementBarControl.h"
#include "Sources/MainWindow/VQX3SignInWindows.h"
