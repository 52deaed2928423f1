// How the application ends: the question about active calls, ending the calls, leaving the
// SIP server and shutting the client library down within their bounds, and releasing the
// object graph.

#include "VQX3AppDelegate.h"

#include "Sources/RoomSystems/VQX3RoomSystemsInstall.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"

#include "Platform/Desktop/LauncherEntry.h"
#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/Core/VQX3AnalyticsAppRunningEventReporter.h"
#include "Sources/Core/VQX3ScreenStateMonitor.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3MessagingLinkHandler.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/UserNotifications/VQX3CallTouchBarControllers.h"
#include "Sources/UserNotifications/VQX3EngagementBarWindow.h"
#include "Sources/UserNotifications/VQX3TouchBarManager.h"
#include "Sources/UserNotifications/VQX3WindowNotificationManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// With shared control the desk phone keeps the user's calls through the quit.
bool sharedControlEnabled(const std::shared_ptr<VQX3ConnectionManager>& connection) {
    // A null connection counts as no shared control, so callers then go on to ask about the calls
    // and end them.
    return connection && connection->isSharedControlEnabled();
}

} // namespace

// Stores the reply and either starts the termination at once or puts a question first. The
// question appears only when there is a session manager, it reports calls that logging out would
// affect, and shared control is off. The stored reply is answered later, by the Cancel branch
// below or by finishApplicationTermination().
void VQX3AppDelegate::applicationShouldTerminate(TerminateReply reply) {
    if (m_terminateInProgress) {
        VQX3Log::info("[%@] Termination is already in progress", ClassName);
        return;
    }
    if (auto open = m_quitAlert.lock(); open && !open->isClosed()) {
        // The open question answers this request too.
        m_terminateReply = std::move(reply);
        return;
    }
    // Stored before the choice below, because without a client terminateApplication() finishes
    // synchronously and answers it before returning.
    m_terminateReply = std::move(reply);
    auto sessions = callSessionManager();
    if (!sessions || !sessions->logoutAffectingCallsExist() || sharedControlEnabled(connectionManager())) {
        terminateApplication();
        return;
    }
    // Weak, so that an open question doesn't keep the delegate alive. This relies on the delegate
    // being owned by a shared_ptr; otherwise the lock fails and the callback does nothing.
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    m_quitAlert = m_session->alertHandler().showAlertWithTitle(
        VQX3LocalizedString("VQX3AppDelegate.quitCallAlertTitle",
                            "You have active calls, are you sure you want to quit?"),
        VQX3LocalizedString("VQX3AppDelegate.quitCallAlertMessage", "All active calls will be disconnected"),
        QStringList{VQX3LocalizedString("VQX3AppDelegate.quitCallAlertButton", "Quit"),
                    VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        VQX3MainWindowIdentifier, QString(), [weak](qint64 index) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // The index follows the button list above: 0 is Quit, 1 is Cancel. Anything other than
            // 0 leaves the application running.
            if (index == 0) {
                VQX3Log::info("[%@] user chose to continue with app termination.", ClassName);
                self->terminateApplication();
            } else {
                VQX3Log::info("[%@] user chose to cancel app termination.", ClassName);
                // The member is emptied before the call, so a reply runs at most once and a quit
                // requested from inside it can store a new one.
                if (auto answer = std::exchange(self->m_terminateReply, nullptr)) {
                    answer(false);
                }
            }
        });
}

void VQX3AppDelegate::terminateApplication() {
    if (m_terminateInProgress) {
        return;
    }
    // Set before any teardown: it turns away repeated requests, and
    // vqxlClientDidShutdownNotification() only finishes the termination while it is true.
    m_terminateInProgress = true;
    stopEnhancedDeviceInteractions();
    if (!sharedControlEnabled(connectionManager())) {
        if (auto sessions = callSessionManager()) {
            sessions->endAllCalls();
        }
    }
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    // Without a client no shutdown notification would follow, so the last step is run directly.
    if (!m_client) {
        finishApplicationTermination();
        return;
    }
    VQX3Log::info("[%@] shutting down VQXLClient.", ClassName);
    std::weak_ptr<VQX3AppDelegate> weak = weak_from_this();
    // Started before the unregistration, so its 10 seconds cover both stages: if the server uses
    // up its 3 seconds, about 7 remain for the client's shutdown.
    m_terminationFallback = dispatchAfter(TerminationFallbackSeconds, [weak] {
        if (auto self = weak.lock()) {
            VQX3Log::warn("[%@] Forcing a terminate without shutting down properly. { Called from: %@ }", ClassName,
                          QStringLiteral("terminateApplication"));
            self->finishApplicationTermination();
        }
    });
    unregisterThen([weak] {
        // The client is checked again because the wait is asynchronous and releaseObjectGraph()
        // may have dropped it meanwhile.
        if (auto self = weak.lock(); self && self->m_client) {
            self->m_client->shutdown();
        }
    });
}

// Starts the disconnect, then watches for its end with a polling timer and a time limit. Both hold
// a copy of the same finish step, and whichever comes first runs next. When there is nothing to
// wait for, next runs before this method returns.
void VQX3AppDelegate::unregisterThen(std::function<void()> next) {
    auto connection = connectionManager();
    auto user = connection ? connection->user() : nullptr;
    // With shared control the desk phone keeps its calls, and with them the registration.
    if (!user || !user->isRegistered() || connection->isSharedControlEnabled()) {
        next();
        return;
    }
    VQX3Log::info("[%@] unregistering from the SIP server before shutting down.", ClassName);
    connection->disconnect();
    // Shared on the heap because finish is copied into two callbacks; a plain bool would give each
    // copy its own flag and let next run twice.
    auto done = std::make_shared<bool>(false);
    // The application object owns the timer, and the QPointer turns null if it is deleted first,
    // so finish can test it before use.
    QPointer<QTimer> poll = new QTimer(qApp);
    auto finish = [done, poll, next = std::move(next)] {
        if (std::exchange(*done, true)) {
            return;
        }
        if (poll) {
            poll->stop();
            // Deferred, since finish may be running inside this timer's own timeout signal.
            poll->deleteLater();
        }
        next();
    };
    // The poll doesn't extend the user's life; a user that has gone counts as unregistered.
    std::weak_ptr<KXUser> weakUser = user;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [weakUser, finish] {
        const auto user = weakUser.lock();
        if (!user || !user->isUnregistering()) {
            finish();
        }
    });
    poll->start();
    m_unregistrationBound = dispatchAfter(UnregistrationTimeoutSeconds, [finish] {
        VQX3Log::warn("[%@] The SIP server did not answer the unregistration in time. { Called from: %@ }", ClassName,
                      QStringLiteral("terminateApplication"));
        finish();
    });
}

void VQX3AppDelegate::vqxlClientDidShutdownNotification() {
    // A client shutdown that no quit asked for is ignored here.
    if (m_terminateInProgress) {
        finishApplicationTermination();
    }
}

void VQX3AppDelegate::finishApplicationTermination() {
    // The missing-client path, the shutdown notification and the fallback can each lead here; only
    // the first does the work.
    if (m_terminationFinished) {
        return;
    }
    m_terminationFinished = true;
    if (m_terminationFallback) {
        m_terminationFallback->cancel();
        m_terminationFallback.reset();
    }
    if (m_unregistrationBound) {
        m_unregistrationBound->cancel();
        m_unregistrationBound.reset();
    }
    VQX3Log::info("[%@] finishing application termination.", ClassName);
    if (m_reporter) {
        m_reporter->stopReporting();
    }
    // The desktop's notification server keeps what it shows past our end: close ours.
    UserNotificationCenter::defaultUserNotificationCenter()->removeAllDeliveredNotifications();
    if (m_windowManager) {
        m_windowManager->shutdown();
    }
    closeEngagementBar();
    // The room-system list stops searching and lets its connection go.
    VQX3RoomSystemsInstall::cleanUp();
    m_trayIcon.reset();
    m_unreadObserver.reset();
    m_messagingLinkHandler.reset();
    VQX3AccountDefaults::setDontShowBackButtonOnJoinMeetingView(true);
    // Settings a full disk kept in memory are saved now if there is room again; what
    // still cannot be is kept for the next start.
    if (!AtomicFile::savePending() || AtomicFile::diskFull()) {
        // Reached when saving fails, and also when it succeeds but the disk is still reported
        // full.
        AtomicFile::keepUnsaved();
    }
    if (auto reply = std::exchange(m_terminateReply, nullptr)) {
        reply(true);
    }
    // Comes after the reply, so the reply has to return for this to run.
    VQX3ConfigurationStateManager::sharedInstance()->removeTemporaryPublishedConfiguration();
}

void VQX3AppDelegate::releaseObjectGraph() {
    // Iterates over pointers to the members, so the reset clears the members themselves and not
    // copies.
    for (auto* timer : {&m_terminationFallback, &m_unregistrationBound}) {
        if (*timer) {
            (*timer)->cancel();
            timer->reset();
        }
    }
    // Dropped unanswered: a request still pending at this point gets no reply.
    m_terminateReply = nullptr;
    m_shutdownObserver.reset();
    m_connectionStateObserver.reset();
    m_unreadObserver.reset();
    m_enhancedDeviceInteractions.cleanUp();
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    VQX3RoomSystemsInstall::cleanUp();
    // finishApplicationTermination() has already shut the window manager down when it ran; this
    // covers an event loop that ended without it.
    if (m_windowManager && !m_terminationFinished) {
        m_windowManager->shutdown();
    }
    m_engagementBar.reset();
    m_touchBarManager.reset();
    m_callTouchBars.reset();
    m_trayIcon.reset();
    m_dockMenu.reset();
    m_launcherEntry.reset();
    m_messagingLinkHandler.reset();
    m_screenStateMonitor.reset();
    m_reporter.reset();
    m_notificationWindowsManager.reset();
    m_windowManager.reset();
    if (m_client) {
        // Detached before the delegate is released, because client() hands out shared ownership
        // and the client may outlive this reset.
        m_client->setDelegate({});
    }
    m_clientDelegate.reset();
    m_client.reset();
}
