// The per-call half of the window manager: a conference window per conference call,
// a two-party video window per video call, the switches between them, and the
// lookup of every window by its identifier.
#include "VQX3WindowManager.h"
#include "Sources/MainWindow/VQX3SignInWindows.h"

#include "VQX3SplashScreenWindowController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/SignIn/VQX3BrowserWindowController.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3BasicConferenceWindowController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/MainWindow/VQX3DebugWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/MainWindow/VQX3VideoWindowPlacement.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// The call id a call notification carries as its object; 0 when it carries none.
qint64 callIdOf(const Notification& notification) {
    // An object that is not a number also ends up as 0, since ok stays false. A value of 42 gives
    // 42.
    bool ok = false;
    const qint64 id = notification.object.toLongLong(&ok);
    return ok ? id : 0;
}

// A session without a call, or a call without a conference, answers false, so callers need no null
// checks of their own before asking.
bool canRetrieveParticipantList(const VQX3CallSession& session) {
    const auto call = session.call();
    const auto conference = call ? call->conference() : nullptr;
    return conference && KXCapability::isAllowed(conference->retrieveParticipantListCapability());
}

} // namespace

void VQX3WindowManager::observeCallNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    // The closure holds a raw this, so it must not run once the manager is gone. The returned
    // tokens are kept in m_callObservers for that reason.
    const auto observe = [&](const QString& name, void (VQX3WindowManager::*handler)(const Notification&)) {
        m_callObservers.push_back(center.addObserver(
            name, [this, handler](const Notification& notification) { (this->*handler)(notification); }));
    };
    // Both kinds of escalation share one handler, which swaps the call's video window for a
    // conference window where the session qualifies.
    observe(VQX3NotificationEscalationToConference, &VQX3WindowManager::didCreateConferenceNotification);
    observe(VQX3NotificationEscalationToBFCPConference, &VQX3WindowManager::didCreateConferenceNotification);
    observe(VQX3NotificationCallDidEstablish, &VQX3WindowManager::didEstablishCallNotification);
    // closeBFCPConferenceWindowForCallID posts this same notification, so closing a conference
    // window can lead back here and open a video window for the call.
    observe(VQX3CallDidUpdateVideoChannelsNotification, &VQX3WindowManager::callDidUpdateVideoChannels);
    observe(VQX3CallDidChangeConferenceStatus, &VQX3WindowManager::callDidChangeConferenceStatusNotification);
    observe(VQX3CallDidDeescalateToAudioNotification, &VQX3WindowManager::callDidDeescalateToAudio);
    observe(VQX3CallDidEndNotification, &VQX3WindowManager::callDidEndNotification);
    observe(VQX3NotificationDisconnectedFromServerBecauseOfMDA,
            &VQX3WindowManager::disconnectedBecauseOfMDANotification);
}

// The engine is held weakly: one that was set but has since been destroyed counts as not set, and
// the session's takes over. The result can still be null, so callers check it.
std::shared_ptr<VQX3CallSessionManager> VQX3WindowManager::callSessionManager() const {
    auto manager = m_callSessionManager.lock();
    return manager ? manager : m_session->callSessionManager();
}

// Null stands for a missing engine as well as for a call without a session; the handlers treat
// both alike.
std::shared_ptr<VQX3CallSession> VQX3WindowManager::callSessionForId(qint64 callId) const {
    auto manager = callSessionManager();
    return manager ? manager->callSessionWithID(callId) : nullptr;
}

// --- Conference windows -------------------------------------------------------------

namespace {
VQX3WindowManager::ConferenceWindowFactory& conferenceWindowFactory() {
    // One slot serves all window managers, because the setter is static and has no instance to
    // store the factory in.
    static SharedSlot<VQX3WindowManager::ConferenceWindowFactory> factory;
    return *factory;
}
} // namespace

// Windows already in the map keep the controller they have; the new factory counts from the next
// one made. An empty function brings back the basic window.
void VQX3WindowManager::setConferenceWindowFactory(ConferenceWindowFactory factory) {
    conferenceWindowFactory() = std::move(factory);
}

std::shared_ptr<VQX3ConferenceWindowControlling> VQX3WindowManager::conferenceWindowControllerForCallId(qint64 callId) {
    // A known window is returned before the session is looked up, so it stays reachable even when
    // the call's session can no longer be found.
    if (auto found = m_callIDToConferenceWindowControllerMap.value(callId)) {
        return found;
    }
    auto session = callSessionForId(callId);
    if (!session) {
        VQX3Log::error("[%@] [VQX3] - there is no conference windowController and callSession for callId: %ld",
                       ClassName, callId);
        return nullptr;
    }
    std::shared_ptr<VQX3ConferenceWindowControlling> controller =
        conferenceWindowFactory() ? conferenceWindowFactory()(session)
                                  : std::make_shared<VQX3BasicConferenceWindowController>(session);
    // A factory may decline by returning null. Nothing is stored then, so the next request for
    // this call asks the factory again.
    if (!controller) {
        return nullptr;
    }
    m_callIDToConferenceWindowControllerMap.insert(session->callId(), controller);
    return controller;
}

void VQX3WindowManager::showConferenceWindowForConferenceCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    if (!session) {
        return;
    }
    const qint64 callId = session->callId();
    // Both conditions are needed: a held call that has no window yet passes on and may get its
    // first one, while a held call with a window leaves the screen as it is.
    if (m_callIDToConferenceWindowControllerMap.contains(callId) && session->callIsHeld()) {
        VQX3Log::debug("[%@] Won't show conference window for call with id %li due to another one being active",
                       ClassName, callId);
        return;
    }
    // Either reason is enough. A two-party call with active BFCP sharing gives retrieve = false
    // and bfcp = true and gets a window; with both false the method ends without making a
    // controller or touching the dial pad.
    const bool retrieve = canRetrieveParticipantList(*session);
    const bool bfcp = session->sharing().isP2PCallBFCPSharingActive();
    if (!retrieve && !bfcp) {
        return;
    }
    VQX3Log::debug("[%@] [VQX3] - Show conference window, retrieveParticipantListCapability = %hhd, "
                   "isP2PCallBFCPSharingActive = %hhd",
                   ClassName, retrieve, bfcp);
    if (auto controller = conferenceWindowControllerForCallId(callId)) {
        controller->showWindow();
    }
    // Hidden, not dropped: the pad keeps what was typed and the call it is bound to.
    dialPadWindowController()->hideDialPad();
}

void VQX3WindowManager::closeConferenceWindow(qint64 callId) {
    // The entry leaves the map before close() runs, so anything that asks for this call's window
    // during the closing no longer finds it. The local pointer keeps the controller alive until
    // then.
    if (auto controller = m_callIDToConferenceWindowControllerMap.take(callId)) {
        controller->close();
    }
}

// Takes a call back from the conference window to two-party display. The window is closed and
// forgotten first and the two notifications follow, so their observers already find the map
// without it.
void VQX3WindowManager::closeBFCPConferenceWindowForCallID(qint64 callId) {
    auto session = callSessionForId(callId);
    if (!session) {
        return;
    }
    const qint64 id = session->callId();
    auto controller = m_callIDToConferenceWindowControllerMap.value(id);
    // An ordinary conference keeps its window. A two-party call passes, and so does a conference
    // for which isYQConference is true, because those use the video window instead.
    if (!controller || (session->isConference() && !session->isYQConference())) {
        return;
    }
    controller->close();
    m_callIDToConferenceWindowControllerMap.remove(id);
    auto& center = NotificationCenter::defaultCenter();
    center.post(VQX3ConferenceDidDeescalateToP2PCallNotification, QVariant::fromValue(id));
    // The manager observes this one itself: callDidUpdateVideoChannels then opens a video window
    // if the call has video and none is open.
    center.post(VQX3CallDidUpdateVideoChannelsNotification, QVariant::fromValue(id));
}

// --- Video windows ------------------------------------------------------------------

QList<QRect> VQX3WindowManager::screenVisibleFrames() const {
    // An installed provider replaces the real screens entirely; the two are not merged.
    if (m_screenFrames) {
        return m_screenFrames();
    }
    QList<QRect> frames;
    for (QScreen* screen : QGuiApplication::screens()) {
        // The available geometry leaves out areas taken by task bars or docks, so windows are
        // placed clear of them.
        frames << screen->availableGeometry();
    }
    return frames;
}

// Makes a new controller on each call and replaces the map's entry for the id, so callers check
// for an existing window first. The session handed over may be null.
std::shared_ptr<VQX3P2PVideoCallWindowController> VQX3WindowManager::createVideoCallWindowWithCallId(qint64 callId) {
    auto controller = std::make_shared<VQX3P2PVideoCallWindowController>(callId, callSessionForId(callId));
    QWidget* window = controller->callWindow();
    const QPointF remembered = VQX3DeviceDefaults::preferredVideoWindowPosition();
    if (window && window->layout()) {
        // Pending layout work is done now because the size read next feeds the placement.
        window->layout()->activate();
    }
    const QSize size = window ? window->size() : QSize(0, 0);
    const QList<QRect> screens = screenVisibleFrames();
    if (window) {
        // The position is set before the window is shown, so that it does not appear in one place
        // and jump to another.
        window->setGeometry(VQX3VideoWindowPlacement::frameForWindow(remembered, size, screens));
        window->show();
        window->raise();
        window->activateWindow();
    }
    // This map is keyed by the decimal text of the id, unlike the conference map, which uses the
    // number: call 42 is stored under "42". Each lookup has to convert in the same way.
    m_callIDToVideoCallWindowControllerMap.insert(QString::number(callId), controller);
    return controller;
}

std::shared_ptr<VQX3P2PVideoCallWindowController>
VQX3WindowManager::p2pVideoCallWindowControllerForCallId(qint64 callId) {
    // An existing window is returned as it is, without being raised. When there is none, the call
    // below makes one and shows it, so this lookup can have a visible effect.
    if (auto found = m_callIDToVideoCallWindowControllerMap.value(QString::number(callId))) {
        return found;
    }
    return createVideoCallWindowWithCallId(callId);
}

// The lookup without side effects: it makes no window, which lets the status handler ask whether
// one exists.
QWidget* VQX3WindowManager::videoCallWindowWithCallId(qint64 callId) const {
    auto found = m_callIDToVideoCallWindowControllerMap.value(QString::number(callId));
    return found ? found->callWindow() : nullptr;
}

void VQX3WindowManager::closeVideoCallWindow(qint64 callId) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("closeVideoCallWindow:"));
    // Taken out of the map before closing, as with conference windows. An id without a window does
    // nothing, so handlers may call this unconditionally.
    if (auto controller = m_callIDToVideoCallWindowControllerMap.take(QString::number(callId))) {
        controller->close();
    }
}

// --- Call events --------------------------------------------------------------------

void VQX3WindowManager::didCreateConferenceNotification(const Notification& notification) {
    const qint64 callId = callIdOf(notification);
    auto session = callSessionForId(callId);
    // The video window goes first, so the call does not show in two windows at once. This happens
    // even without a session; the showing below then returns on null.
    closeVideoCallWindow(callId);
    showConferenceWindowForConferenceCallSession(session);
}

void VQX3WindowManager::didEstablishCallNotification(const Notification& notification) {
    auto session = callSessionForId(callIdOf(notification));
    if (!session) {
        return;
    }
    if (session->isConference()) {
        showConferenceWindowForConferenceCallSession(session);
    }
    // Applies to two-party calls and conferences alike, once the call is established. Before a
    // main window controller exists there is nothing to bring forward.
    if (session->callIsIncoming() && m_mainWindowController) {
        m_mainWindowController->bringAppToFront();
    }
}

void VQX3WindowManager::callDidUpdateVideoChannels(const Notification& notification) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("callDidUpdateVideoChannels:"));
    const qint64 callId = callIdOf(notification);
    auto session = callSessionForId(callId);
    if (!session) {
        return;
    }
    // Decides whether the call belongs in a video window. Plain two-party call: true. Two-party
    // call with active BFCP sharing: false, as the conference window shows it. Conference: true
    // just when isYQConference is.
    const bool qualifies =
        (!session->isConference() && !session->sharing().isP2PCallBFCPSharingActive()) || session->isYQConference();
    const KXCallState state = session->callState();
    // The map check keeps repeated channel updates from opening a second window for the same call.
    // A call in another state gets its window from a later update, if one comes.
    if (qualifies && !m_callIDToVideoCallWindowControllerMap.contains(QString::number(callId)) &&
        session->media().callHasVideo() && (state == KXCallState::Established || state == KXCallState::Holding)) {
        createVideoCallWindowWithCallId(callId);
    }
}

void VQX3WindowManager::callDidChangeConferenceStatusNotification(const Notification& notification) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("callDidChangeConferenceStatusNotification:"));
    const qint64 callId = callIdOf(notification);
    auto session = callSessionForId(callId);
    if (!session) {
        return;
    }
    // A two-party call that became an ordinary conference loses its video window. An
    // isYQConference call goes the opposite way and loses its conference window, and the
    // notifications posted there can open a video window.
    if (videoCallWindowWithCallId(callId) && session->isConference() && !session->isYQConference()) {
        closeVideoCallWindow(callId);
    } else if (session->isYQConference()) {
        closeBFCPConferenceWindowForCallID(callId);
    }
}

void VQX3WindowManager::callDidDeescalateToAudio(const Notification& notification) {
    const qint64 callId = callIdOf(notification);
    closeVideoCallWindow(callId);
    // The id 0 means the notification carried no usable call, so it is not passed on as if it were
    // one.
    if (notification.object.canConvert<qint64>() && callId != 0) {
        closeBFCPConferenceWindowForCallID(callId);
    }
}

void VQX3WindowManager::callDidEndNotification(const Notification& notification) {
    const qint64 callId = callIdOf(notification);
    closeVideoCallWindow(callId);
    // The controller is taken now and closed on the next turn of the main queue.
    if (auto controller = m_callIDToConferenceWindowControllerMap.value(callId)) {
        // The context object ties the queued step to the manager: if that object is destroyed
        // first, Qt drops the step and this is not used afterwards. The captured pointer keeps the
        // controller alive meanwhile. Until the step runs, the entry stays in the map and the
        // window can still be found by identifier.
        QTimer::singleShot(0, m_deferredContext.get(), [this, callId, controller] {
            controller->close();
            // By now the id may have no entry or a different controller, for example after
            // closeConferenceWindow and a new request. Comparing the pointers leaves a newer
            // window registered.
            if (m_callIDToConferenceWindowControllerMap.value(callId) == controller) {
                m_callIDToConferenceWindowControllerMap.remove(callId);
            }
        });
    }
    // Runs after each ended call, with or without windows, since a waiting sign-out has no other
    // trigger here.
    completeMDADisconnectionIfNeeded();
}

// --- Forced sign-out ----------------------------------------------------------------

int VQX3WindowManager::numberOfCalls() const {
    auto manager = callSessionManager();
    // Without an engine the count is 0, so a forced sign-out goes ahead at once instead of waiting
    // for a call end that would not come.
    return manager ? manager->numberOfCallsIncludingPreparativeCalls(true) : 0;
}

// Two ways out: with no calls the user is signed out now, otherwise the request is remembered and
// callDidEndNotification completes it. The two flags cover one way each and turn repeated
// notifications into no-ops, so the user sees one alert.
void VQX3WindowManager::disconnectedBecauseOfMDANotification(const Notification&) {
    if (m_mdaDisconnectionRequested || m_mdaSignOutStarted) {
        return;
    }
    auto& alerts = m_session->alertHandler();
    if (numberOfCalls() == 0) {
        alerts.showAlertWithTitle(
            VQX3LocalizedString("VQX3MainWindowController.MDALogoutDoneAlert.Title", "VoIP phone service unavailable"),
            VQX3LocalizedString("VQX3MainWindowController.MDALogoutDoneAlert.Text",
                                "You have been logged off.\nAnother device has connected using this extension."),
            VQX3MainWindowIdentifier);
        // The sign-out does not wait for the alert: without a window to hold it the
        // alert is never answered, and the user would stay on a taken extension.
        VQX3Log::info("[%@] Another device took the extension: signing out", ClassName);
        // Set before the handler runs, so that a further notification arriving during the sign-out
        // is ignored.
        m_mdaSignOutStarted = true;
        if (m_signOutHandler) {
            m_signOutHandler();
        }
        return;
    }
    alerts.showAlertWithTitle(QString(),
                              VQX3LocalizedString("VQX3MainWindowController.MDALogoutScheduledAlert.Text",
                                                  "Another device has connected using this extension. You will be "
                                                  "logged off after your call is completed."));
    m_mdaDisconnectionRequested = true;
}

void VQX3WindowManager::completeMDADisconnectionIfNeeded() {
    // With two calls open, the end of the first leaves a count of 1 and the request stays pending;
    // when the count reaches 0 the sign-out proceeds.
    if (!m_mdaDisconnectionRequested || numberOfCalls() != 0) {
        return;
    }
    // Cleared before disconnecting, so that call ends or notifications caused by the steps below
    // do not start the sign-out a second time.
    m_mdaDisconnectionRequested = false;
    VQX3Log::info("[%@] Last call ended: signing out for the device that took the extension", ClassName);
    // The connection is dropped before the sign-out handler runs; without a connection manager the
    // sign-out still happens.
    if (auto connection = m_session->connectionManager()) {
        connection->disconnect();
    }
    if (m_signOutHandler) {
        m_signOutHandler();
    }
}

// --- Windows by identifier ----------------------------------------------------------

QList<QWidget*> VQX3WindowManager::windowsWithIdentifier(const QString& identifier) const {
    // Pointers here may be null and are filtered out below. The order matters, because
    // windowWithIdentifier takes the first match.
    QList<QWidget*> candidates{splashScreenWindow(), m_signInWindows->loginWindowController(),
                               m_signInWindows->logoutWindowController(), m_debugWindow.get(),
                               m_signInWindows->browserWindowController()};
    if (m_mainWindowController) {
        candidates << m_mainWindowController->mainWindow();
    }
    if (m_configurationWindow) {
        candidates << m_configurationWindow->window();
    }
    if (m_conversationsWindowController) {
        candidates << m_conversationsWindowController->window();
    }
    for (const auto& controller : m_callIDToConferenceWindowControllerMap) {
        candidates << controller->window();
    }
    // The map runs in text order of its keys, so with calls 9 and 10 open "10" comes before "9"
    // and call 10's video window is found first.
    for (const auto& controller : m_callIDToVideoCallWindowControllerMap) {
        candidates << controller->callWindow();
    }
    // Released windows come last, so a window that still belongs to a call is preferred when both
    // carry the same identifier.
    for (const auto& controller : m_releasedVideoCallWindowControllers) {
        candidates << controller->callWindow();
    }
    QList<QWidget*> found;
    for (QWidget* window : candidates) {
        if (window && window->objectName() == identifier) {
            found << window;
        }
    }
    return found;
}

QWidget* VQX3WindowManager::windowWithIdentifier(const QString& identifier) const {
    const QList<QWidget*> found = windowsWithIdentifier(identifier);
    return found.isEmpty() ? nullptr : found.first();
}

bool VQX3WindowManager::showWindowWithIdentifier(const QString& identifier) {
    QWidget* window = windowWithIdentifier(identifier);
    if (!window) {
        return false;
    }
    window->show();
    return true;
}

bool VQX3WindowManager::bringWindowWithIdentifierToFront(const QString& identifier) {
    QWidget* window = windowWithIdentifier(identifier);
    if (!window) {
        return false;
    }
    // Restored first, because a minimised window would otherwise not come into view by being
    // raised.
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

bool VQX3WindowManager::closeWindowWithIdentifier(const QString& identifier) {
    QWidget* window = windowWithIdentifier(identifier);
    if (!window) {
        return false;
    }
    // The main window goes through closeMainWindow, which also drops its controller and cancels a
    // pending showing; closing the widget alone would leave both behind.
    if (identifier == VQX3MainWindowIdentifier) {
        closeMainWindow();
    } else if (identifier == VQX3ConferenceWindowIdentifier || identifier == VQX3P2PVideoCallWindowIdentifier) {
        // Per-call windows close with their calls; only the first one is meant here.
        for (auto it = m_callIDToConferenceWindowControllerMap.begin();
             it != m_callIDToConferenceWindowControllerMap.end(); ++it) {
            // The widget is matched back to its map entry so that closing also unregisters it. The
            // immediate return is required: closeConferenceWindow removes the entry the iterator
            // stands on, which must not be advanced afterwards.
            if (it.value()->window() == window) {
                closeConferenceWindow(it.key());
                return true;
            }
        }
        for (auto it = m_callIDToVideoCallWindowControllerMap.begin();
             it != m_callIDToVideoCallWindowControllerMap.end(); ++it) {
            if (it.value()->callWindow() == window) {
                // This also removes the current entry, so the loop has to end here too.
                closeVideoCallWindow(it.value()->callId());
                return true;
            }
        }
        // A video window no call owns any more closes like any other.
        window->close();
    } else {
        window->close();
    }
    return true;
}
