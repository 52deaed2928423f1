/*
 * Drives one SDK content sharing of a call: presenting, receiving and remote control. Commands go
 * to the SDK with completions that log the outcome and update the flags, while the SDK's events
 * come back as delegate calls that update the flags and tell the collaboration, the sharing window
 * and the notification center. Objects are made through initWithFrame, which registers the SDK
 * delegates. A new presenting runs in the SDK first and becomes active here once another call's
 * presenting has ended. A confirmed end and the SDK's end event both lead to handleEndOfSharing,
 * which returns the shared state to idle.
 */
#include "VQX3ContentSharing.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Collaboration/VQX3CollaborationWindows.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/VQX3LoggedOperation.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharing.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <algorithm>
#include <cmath>

namespace {
const QString SharingClass = VQX3ContentSharing::ClassName;
using SharingOutcome = VQX3OperationOutcome<VQX3ContentSharing>;

// A failed remote-control step is shown to the user.
std::function<void(const Error&)> remoteControlErrorAlert(VQX3AlertHandler& alerts) {
    // The alert handler is captured by reference, so it must outlive each SDK completion that
    // still holds this function.
    return [&alerts](const Error& error) { alerts.handleError(error); };
}

void logCalled(const char* method) {
    VQX3Log::info("[%@] Called method: %@", SharingClass, QString::fromLatin1(method));
}

QString participantName(const std::shared_ptr<KXParticipant>& participant) {
    // A missing participant gives an empty name, so an alert's text is still built, with nothing
    // in place of its %@.
    return participant ? participant->displayName() : QString();
}

// The remote-control alerts: no emblem, corner radius 5.
std::shared_ptr<VQX3Alert> showRemoteControlAlert(VQX3AlertHandler& alerts, const QString& title,
                                                  const QString& message, const QStringList& buttons,
                                                  const QString& host, VQX3AlertHandler::ButtonHandler handler) {
    // The alert is returned so that a question can be collected and closed by the program later; a
    // plain notice ignores it.
    return alerts.showAlertWithTitle(title, message, buttons, host, QString(), 5.0, std::move(handler));
}

// The remote-control notifications carry the SDK content sharing as their object.
void postWithSharing(const QString& name, const std::shared_ptr<KXContentSharing>& sharing) {
    // An observer has to unpack the object as a shared pointer to KXContentSharing, the type
    // stored here.
    NotificationCenter::defaultCenter().post(name, QVariant::fromValue(sharing));
}
} // namespace

// What a pause or a resume of the sharing logs and, once it succeeded, changes: whether
// the sharing is active, and the sharing window's state.
SharingOutcome VQX3ContentSharing::pauseOutcome(const QString& verb, bool active) {
    // The verb is set between the two halves of the format, so "pause" gives "[%@] pause sharing
    // error %@". It must hold no % sign of its own, since the joined text serves as a format.
    return SharingOutcome{.failureFormat = QStringLiteral("[%@] ") + verb + QStringLiteral(" sharing error %@"),
                          .successFormat = QStringLiteral("[%@] ") + verb + QStringLiteral(" sharing success"),
                          .successLevel = KXULogLevel::Info,
                          .onSuccess =
                              [active](VQX3ContentSharing& self) {
                                  // The flag is set before the window is told, so that a window
                                  // reading it while updating sees the new value.
                                  // m_contentSharingPaused is left alone here; the SDK's pause and
                                  // resume events set it.
                                  self.m_contentSharingActive = active;
                                  if (auto window = self.contentSharingWindowDelegate()) {
                                      window->updateSharingState();
                                  }
                              },
                          .errorWithDomain = true};
}

// Only stores its parts. The object cannot be handed to the SDK as a delegate yet, because weak
// pointers to it need a shared pointer that owns it; initWithFrame sees to that next. The manager
// is held weakly and is not kept alive by the sharing, while the alert handler is a plain
// reference that must outlive it.
VQX3ContentSharing::VQX3ContentSharing(Token, const QRect& frame, std::shared_ptr<KXContentSharing> contentSharing,
                                       std::shared_ptr<VQX3CallsSession> session,
                                       std::weak_ptr<VQX3CollaborationManager> manager, VQX3AlertHandler& alerts)
    : m_session(std::move(session)), m_collaborations(std::move(manager)), m_alerts(alerts),
      m_contentSharing(std::move(contentSharing)),
      m_screenSharingListener(std::make_shared<KXScreenSharingListener>(frame)) {}

// Puts the object under shared ownership first and connects it to the SDK second, since the weak
// pointers handed out here and by weak_from_this in later calls need an owner. A null SDK sharing
// is accepted: queries then give empty values and commands send nothing to the SDK.
std::shared_ptr<VQX3ContentSharing> VQX3ContentSharing::initWithFrame(const QRect& frame,
                                                                      std::shared_ptr<KXContentSharing> contentSharing,
                                                                      std::shared_ptr<VQX3CallsSession> session,
                                                                      std::weak_ptr<VQX3CollaborationManager> manager,
                                                                      VQX3AlertHandler& alerts) {
    // A precondition for callers: callSessions dereferences the session without a check of its
    // own.
    Q_ASSERT(session);
    auto sharing = std::make_shared<VQX3ContentSharing>(Token{}, frame, std::move(contentSharing), std::move(session),
                                                        std::move(manager), alerts);
    // The member is tested and not the parameter, which was moved from above and is empty by now.
    if (sharing->m_contentSharing) {
        sharing->m_contentSharing->setScreenSharingListener(sharing->m_screenSharingListener);
        // Both delegate roles get weak pointers. This object owns the SDK sharing, so a strong
        // pointer back would form a cycle that keeps both alive.
        sharing->m_contentSharing->setDelegate(std::weak_ptr<KXContentSharingDelegate>(sharing));
        sharing->m_contentSharing->setRemoteControlDelegate(
            std::weak_ptr<KXContentSharingRemoteControlDelegate>(sharing));
    }
    return sharing;
}

VQX3ContentSharing::~VQX3ContentSharing() = default;

std::shared_ptr<VQX3CallSessionManager> VQX3ContentSharing::callSessions() const {
    return m_session->callSessionManager();
}

QString VQX3ContentSharing::description() const {
    return QStringLiteral("<VQX3ContentSharing callId: %1>").arg(callId());
}

// Asks the collaboration first and falls back to the SDK sharing; with neither, the answer is 0.
// The result is unsigned, so code that needs a signed id casts it back to qint64.
quint64 VQX3ContentSharing::callId() const {
    auto delegate = contentSharingDelegate();
    return delegate ? delegate->callId() : (m_contentSharing ? quint64(m_contentSharing->callId()) : 0);
}

// --- Presenting ---------------------------------------------------------------------------

void VQX3ContentSharing::startFullScreenSharingWithDisplayId(int displayId) {
    logCalled("startFullScreenSharingWithDisplayId:");
    // Recorded before the SDK answers. The completion clears it again if the full-screen start
    // fails; region and window starts leave it untouched.
    m_currentDisplayId = displayId;
    // Receiving ends first, so the collaboration hears that the received content is over before
    // the SDK is asked to present.
    endRecivingContent();
    if (m_contentSharing) {
        m_contentSharing->startSharingFullScreenWithScreenId(displayId,
                                                             startSharingCompletionHandlerForType(Mode::FullScreen));
    }
}

// A frame of x 10.7, y -3.9, width 640.5 and height 480.9 reaches the SDK as 10, -3, 640 and 480.
// Each value is cut on its own, so the right edge moves from 651.2 to 650.
void VQX3ContentSharing::startSharingRegionWithDisplayId(int displayId, const QRectF& frame) {
    logCalled("startSharingRegionWithDisplayId:frame:");
    endRecivingContent();
    if (m_contentSharing) {
        // Truncated towards zero, as the SDK takes whole pixels.
        m_contentSharing->startSharingScreenRegionWithScreenId(
            displayId, int(std::trunc(frame.x())), int(std::trunc(frame.y())), int(std::trunc(frame.width())),
            int(std::trunc(frame.height())), startSharingCompletionHandlerForType(Mode::ScreenRegion));
    }
}

// Takes the same path as the other two modes, but on success an existing sharing window is also
// told through willStartSharingAppWindow.
void VQX3ContentSharing::startShraingApplicationWindow(const std::shared_ptr<KXSharingApplicationWindow>& window) {
    logCalled("startShraingApplicationWindow:");
    endRecivingContent();
    if (m_contentSharing) {
        m_contentSharing->startSharingApplicationWindowWithWindow(
            window, startSharingCompletionHandlerForType(Mode::ApplicationWindow));
    }
}

// Does nothing unless a participant's sharing is being received, so each start can call it without
// checking. The flag is raised by contentSharingDidStartByParticipant and lowered here or in
// handleEndOfSharing.
void VQX3ContentSharing::endRecivingContent() {
    if (m_receivingContent) {
        if (auto delegate = contentSharingDelegate()) {
            delegate->didEndReceiving();
        }
        m_receivingContent = false;
    }
}

// Builds the answer to an SDK start. A failure shows an alert and leaves the active flag as it
// was. A success places the sharing window and then looks for another call that is still
// presenting; if there is one, activate waits until that sharing has ended, otherwise it runs at
// once. With calls 7, 8 and 9, a start in 8 while 7 presents ends 7 first and activates 8 in the
// completion.
VQX3ContentSharing::Completion VQX3ContentSharing::startSharingCompletionHandlerForType(Mode mode) {
    // A pending start holds only a weak pointer and so does not keep the sharing alive; an answer
    // that comes after its destruction is dropped.
    std::weak_ptr<VQX3ContentSharing> weak = weak_from_this();
    return [weak, mode](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] start sharing of type %ld ended with error %@", SharingClass, qint64(mode),
                           error->description());
            if (mode == Mode::FullScreen) {
                self->m_currentDisplayId.reset();
            }
            self->m_alerts.showAlertWithTitle(
                QString(), VQX3LocalizedString("VQX3ContentSharing.alert.message", "New Sharing cannot be started."));
            return;
        }
        VQX3Log::info("[%@] start sharing of type %ld succeded, sharing already active = %hhd", SharingClass,
                      qint64(mode), self->m_contentSharingActive);
        // The frame is asked of the SDK after the start and not taken from the request, so one
        // path serves display, region and application window alike.
        if (auto window = self->contentSharingWindowDelegate()) {
            window->setWindowFrame(self->sharingFrame());
            if (mode == Mode::ApplicationWindow) {
                window->willStartSharingAppWindow();
            }
        }
        // One presenting at a time: another call's presenting ends first.
        const quint64 ownCallId = self->callId();
        // The search needs both the list of calls and the manager; if either is gone, it is
        // skipped and the sharing activates straight away.
        auto sessions = self->callSessions();
        auto collaborations = self->m_collaborations.lock();
        if (sessions && collaborations) {
            for (const auto& session : sessions->sortedCallSessions()) {
                // Its own call is passed over, or the sharing just started could find itself
                // presenting and end itself.
                if (quint64(session->callId()) == ownCallId) {
                    continue;
                }
                // A call without a collaboration, or a collaboration without a sharing, counts as
                // not presenting.
                auto other = collaborations->collaborationWithCallId(session->callId());
                auto otherSharing = other ? other->contentSharing() : nullptr;
                if (otherSharing && otherSharing->isPresenting()) {
                    // The other sharing is ended through its own object, so that its state and
                    // window are cleared there too. This one is captured weakly once more, since
                    // it may be gone by the time the answer comes.
                    otherSharing->endSharingWithCompletionHandler([weak](const std::optional<Error>& endError) {
                        auto me = weak.lock();
                        if (!me) {
                            return;
                        }
                        if (endError) {
                            // The new sharing runs in the SDK already: without a window
                            // and a stop control it must not go on.
                            VQX3Log::error("[%@] Ending the other call's sharing failed, ending this one: %@",
                                           SharingClass, endError->description());
                            me->endSharingWithCompletionHandler();
                            return;
                        }
                        me->activate();
                    });
                    // Activation now depends on the completion above. Going on to the activate
                    // below would show the window while the other call may still be presenting.
                    return;
                }
            }
        }
        self->activate();
    };
}

// The last step of a successful start. The flag is raised before the notification and the window,
// so that code they run finds the sharing active. The notification carries the call id as a
// qint64, and observers must unpack it as such.
void VQX3ContentSharing::activate() {
    m_contentSharingActive = true;
    NotificationCenter::defaultCenter().post(VQX3NotificationEscalationToBFCPConference,
                                             QVariant::fromValue(qint64(callId())));
    if (auto delegate = contentSharingDelegate()) {
        delegate->showContentSharingWindow();
    }
}

// The active flag falls only when the SDK reports success, so after a failed pause the sharing
// still counts as active.
void VQX3ContentSharing::pauseSharing() {
    logCalled("pauseSharing");
    if (!m_contentSharing) {
        return;
    }
    m_contentSharing->pauseWithCompletionHandler(
        VQX3LoggedOperation::completion(weak_from_this(), pauseOutcome(QStringLiteral("pause"), false)));
}

// Raises the active flag only on success. The Restored case of
// contentSharingDidChangeApplicationWindowState calls it as well as the user's controls may.
void VQX3ContentSharing::resumeSharing() {
    logCalled("resumeSharing");
    if (!m_contentSharing) {
        return;
    }
    m_contentSharing->resumeWithCompletionHandler(
        VQX3LoggedOperation::completion(weak_from_this(), pauseOutcome(QStringLiteral("resume"), true)));
}

// Success leads to handleEndOfSharing, which clears the state. A failure leaves the flags as they
// are, as the sharing may still be running.
void VQX3ContentSharing::endSharingWithCompletionHandler(Completion completion) {
    logCalled("endSharingWithCompletionHandler:");
    if (!m_contentSharing) {
        // With no SDK sharing there is nothing to end, which counts as success. A caller that
        // waits for the answer, as a start in another call does, gets it at once; a call made
        // without a completion is allowed too.
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    m_contentSharing->endWithCompletionHandler(VQX3LoggedOperation::completion(
        weak_from_this(), SharingOutcome{.failureFormat = QStringLiteral("[%@] end sharing error %@"),
                                         .successFormat = QStringLiteral("[%@] end sharing success"),
                                         .successLevel = KXULogLevel::Info,
                                         .onSuccess = [](VQX3ContentSharing& self) { self.handleEndOfSharing(); },
                                         .errorWithDomain = true,
                                         .then = std::move(completion)}));
}

bool VQX3ContentSharing::isPresenting() const { return m_contentSharing && m_contentSharing->isPresenting(); }

// Unlike isPresenting, the three queries for the kind of sharing log each answer, so asking them
// in a tight loop would fill the log.
bool VQX3ContentSharing::isSharingFullScreen() const {
    const bool value = m_contentSharing && m_contentSharing->isSharingFullScreen();
    VQX3Log::info("[%@] isSharingFullScreen: %hhd", SharingClass, value);
    return value;
}

bool VQX3ContentSharing::isSharingPortionOfScreen() const {
    const bool value = m_contentSharing && m_contentSharing->isSharingScreenRegion();
    VQX3Log::info("[%@] isSharingPortionOfScreen: %hhd", SharingClass, value);
    return value;
}

bool VQX3ContentSharing::isSharingApplicationWindow() const {
    const bool value = m_contentSharing && m_contentSharing->isSharingApplicationWindow();
    VQX3Log::info("[%@] isSharingApplicationWindow: %hhd", SharingClass, value);
    return value;
}

// A null QRect means that there is no SDK sharing to ask.
QRect VQX3ContentSharing::sharingFrame() const { return m_contentSharing ? m_contentSharing->sharingFrame() : QRect(); }

std::shared_ptr<KXSharingApplicationWindow> VQX3ContentSharing::sharingApplicationWindow() const {
    return m_contentSharing ? m_contentSharing->sharedApplicationWindow() : nullptr;
}

QMap<int, std::shared_ptr<KXSharingDisplay>> VQX3ContentSharing::availableDisplays() const {
    return m_contentSharing ? m_contentSharing->availableDisplays() : QMap<int, std::shared_ptr<KXSharingDisplay>>();
}

QList<std::shared_ptr<KXSharingDisplay>> VQX3ContentSharing::sortedAvailableDisplays() const {
    // A map is ordered by its keys, the display ids.
    return availableDisplays().values();
}

// Drops the windows whose ids are in m_unshareableWindowsIDs and keeps the SDK's order for the
// rest. If the SDK offers 11, 12 and 13 and the set holds 12, the answer is 11 and 13.
QList<std::shared_ptr<KXSharingApplicationWindow>> VQX3ContentSharing::availableAppWindows() const {
    QList<std::shared_ptr<KXSharingApplicationWindow>> windows;
    if (!m_contentSharing) {
        return windows;
    }
    for (const auto& window : m_contentSharing->availableAppWindows()) {
        if (!m_unshareableWindowsIDs.contains(window->winId())) {
            windows.append(window);
        }
    }
    return windows;
}

// Callers have to expect a null QImage, which is the answer when there is no SDK sharing.
QImage VQX3ContentSharing::thumbnailForDisplay(int displayId, const QSize& size) const {
    return m_contentSharing ? m_contentSharing->thumbnailOfDisplay(displayId, size) : QImage();
}

void VQX3ContentSharing::startScrapingWindow(quint32 windowId, quint32 zOrder) {
    if (m_contentSharing) {
        m_contentSharing->startScrapingWindow(windowId, zOrder);
    }
}

void VQX3ContentSharing::stopScrapingWindow(quint32 windowId) {
    if (m_contentSharing) {
        m_contentSharing->stopScrapingWindow(windowId);
    }
}

void VQX3ContentSharing::stopScrapingAllWindows() {
    if (m_contentSharing) {
        m_contentSharing->stopScrapingAllWindows();
    }
}

void VQX3ContentSharing::deminiaturizeWindowWithIdentifier(const QString& identifier) {
    const auto& hook = VQX3CollaborationWindows::shared().deminiaturizeWindow;
    // Calling an empty std::function throws std::bad_function_call, so the hook is tested first;
    // with none installed the window stays as it is.
    if (hook) {
        hook(identifier);
    }
}

// --- The SDK's content-sharing events --------------------------------------------------------

void VQX3ContentSharing::contentSharingDidStartByParticipant(const Sharing&, const Participant& participant) {
    logCalled("contentSharing:didStartByParticipant:");
    // The zero size makes the first frame with a real size count as a change in
    // contentSharingDidReceiveSharingFrame, even if it matches the last frame of the sharing
    // before.
    m_lastFrameSize = QSizeF(0, 0);
    m_receivingContent = true;
    // A new sharing starts unpaused, whatever the last one ended in.
    m_contentSharingPaused = false;
    auto delegate = contentSharingDelegate();
    // This first notice goes out before m_currentPresenter changes. During it the member still
    // holds the earlier presenter or none, and the new one is known from the argument.
    if (delegate) {
        delegate->didInitialReceivingByParticipant(participant);
    }
    m_currentPresenter = participant;
    // The delegate is fetched anew, because the first notice may have led to its release or
    // replacement. The presenter's sharing window goes before receiving is announced, and
    // m_currentPresenter is already right for both calls.
    if ((delegate = contentSharingDelegate())) {
        delegate->removeContentSharingWindow();
        delegate->didStartReceiving();
    }
    NotificationCenter::defaultCenter().post(VQX3ContentSharingDidStartSharingNotification);
}

// Returns the state to idle after a sharing, presented or received. It is reached from the success
// of endSharingWithCompletionHandler and from contentSharingDidEnd, so it must bear running twice
// for one sharing: the fields are simply set to their idle values, but the delegate and the
// observers are told each time.
void VQX3ContentSharing::handleEndOfSharing() {
    // The session is looked up for the log alone; a call that is not found is logged with state 0.
    auto sessions = callSessions();
    auto session = sessions ? sessions->callSessionWithID(qint64(callId())) : nullptr;
    VQX3Log::info("[%@] contentSharingDidEnd, callState = %ld", SharingClass,
                  qint64(session ? int(session->callState()) : 0));
    // Open questions about remote control are closed first, as an answer given later would concern
    // a sharing that is over.
    closeRemoteDesktopControlAlerts();
    m_currentPresenter.reset();
    m_receivingContent = false;
    // m_receivingContent is already down, so an endRecivingContent reached from these calls does
    // not announce the end again. m_contentSharingActive and the remote-control fields keep their
    // old values until the lines below.
    if (auto delegate = contentSharingDelegate()) {
        delegate->removeContentSharingWindow();
        delegate->didEndReceiving();
    }
    m_cachedRemoteControlActive = false;
    m_contentSharingActive = false;
    // Remote control ends with the sharing, so that the next one can be asked for, and
    // the pause of this sharing does not show over the next one.
    m_remoteControlState = RemoteControlState::None;
    m_cachedRemoteController.reset();
    m_contentSharingPaused = false;
    // Posted last, so that observers find the fields above already cleared and may start something
    // new.
    NotificationCenter::defaultCenter().post(VQX3ContentSharingDidEndSharingNotification);
}

void VQX3ContentSharing::contentSharingDidEnd(const Sharing&) {
    logCalled("contentSharingDidEnd:");
    handleEndOfSharing();
}

void VQX3ContentSharing::contentSharingDidPause(const Sharing&) {
    logCalled("contentSharingDidPause:");
    // This event moves both flags, where the completion of pauseSharing moves only the active one.
    // They are set before the window and the collaboration are told, either of which may be
    // missing.
    m_contentSharingActive = false;
    m_contentSharingPaused = true;
    if (auto window = contentSharingWindowDelegate()) {
        window->contentSharingDidPause(true);
    }
    if (auto delegate = contentSharingDelegate()) {
        delegate->didPauseReceiving();
    }
}

void VQX3ContentSharing::contentSharingDidResume(const Sharing&) {
    logCalled("contentSharingDidResume:");
    // Sets the two flags to the opposite of what the pause event gave them, again before anyone is
    // told.
    m_contentSharingActive = true;
    m_contentSharingPaused = false;
    if (auto window = contentSharingWindowDelegate()) {
        window->contentSharingDidPause(false);
    }
    if (auto delegate = contentSharingDelegate()) {
        delegate->didResumeReceiving();
    }
}

void VQX3ContentSharing::contentSharingDidReceiveCursorPosition(const Sharing&, const QPointF&) {
    // The presenter's pointer is drawn in the frames themselves.
    logCalled("contentSharing:didReceiveCursorPosition:");
}

void VQX3ContentSharing::contentSharingDidReceiveSharingFrame(const Sharing&, const QSizeF& size) {
    // Every frame brings one: kept out of the ordinary log.
    VQX3Log::debug("[%@] Called method: %@", SharingClass, QStringLiteral("contentSharing:didReceiveSharingFrame:"));
    // Only a new size is passed on. Sizes are floating point, so a difference under 0.00001 counts
    // as none: after 1280 x 720 another 1280 x 720 stops here, while 1280 x 800 differs by 80 in
    // height and goes through. A frame is dropped only if both width and height match.
    if (std::abs(size.width() - m_lastFrameSize.width()) < 0.00001 &&
        std::abs(size.height() - m_lastFrameSize.height()) < 0.00001) {
        return;
    }
    if (auto delegate = contentSharingDelegate()) {
        delegate->didChangeReceivedFrame();
    }
    // Stored even when there was no delegate to hear of it, so a delegate that comes later is told
    // here only once the size changes again.
    m_lastFrameSize = size;
}

void VQX3ContentSharing::contentSharingDidChangeSharingFrame(const Sharing&, const QRect& frame) {
    logCalled("contentSharing:didChangeSharingFrame:");
    // Keeps the sharing window on the shared area as the SDK reports it. Without a window nothing
    // is stored, since sharingFrame asks the SDK afresh.
    if (auto window = contentSharingWindowDelegate()) {
        window->setWindowFrame(frame);
    }
}

void VQX3ContentSharing::contentSharingDidChangeApplicationWindowState(const Sharing&, KXApplicationWindowState state) {
    logCalled("contentSharing:didChangeApplicationWindowState:");
    // Minimising notes whether the sharing was active, and restoring resumes it only if it was. An
    // active sharing is therefore resumed after being minimised and restored, while one paused
    // through pauseSharing stays paused. A destroyed window ends the sharing.
    switch (state) {
    case KXApplicationWindowState::Unknown:
        VQX3Log::debug("[%@] changed application window state - Unknown", SharingClass);
        break;
    case KXApplicationWindowState::Minimized:
        VQX3Log::info("[%@] changed application window state - Minimized", SharingClass);
        // Has to be noted now: a pause event that follows would lower m_contentSharingActive, and
        // the restore could no longer tell an active sharing from a paused one.
        m_activeBeforeMinimise = m_contentSharingActive;
        if (auto window = contentSharingWindowDelegate()) {
            window->didHideWindow();
        }
        break;
    case KXApplicationWindowState::Restored:
        VQX3Log::info("[%@] changed application window state - Restored", SharingClass);
        // A sharing the presenter paused on purpose stays paused.
        if (m_activeBeforeMinimise) {
            resumeSharing();
        }
        if (auto window = contentSharingWindowDelegate()) {
            window->didShowWindow();
        }
        break;
    case KXApplicationWindowState::Destroyed:
        VQX3Log::info("[%@] changed application window state - Destroyed", SharingClass);
        // The end is asked for without waiting, and the sharing window is removed right after it,
        // so the window goes even if the SDK fails to end the sharing.
        endSharingWithCompletionHandler();
        if (auto delegate = contentSharingDelegate()) {
            delegate->removeContentSharingWindow();
        }
        break;
    default:
        break;
    }
}

void VQX3ContentSharing::contentSharingDidChangeCapabilities(const Sharing&) {
    logCalled("contentSharingDidChangeCapabilities:");
    // The object is this wrapper, unlike in the remote-control notifications, which carry the SDK
    // sharing. Observers must unpack the matching type.
    NotificationCenter::defaultCenter().post(VQX3ContentSharingDidChangeCapabilitiesNotification,
                                             QVariant::fromValue(shared_from_this()));
}

// --- Remote control ----------------------------------------------------------------------------

bool VQX3ContentSharing::isRemoteControlLocal() const {
    // No known controller counts as the local user. After the controller is cleared the answer is
    // therefore true, so code that wants to know who held control must ask before clearing it.
    return !m_cachedRemoteController || m_cachedRemoteController->isLocalUser();
}

QString VQX3ContentSharing::remoteControllerDisplayName() const {
    // The SDK's own controller wins; the cached one, set by the start event, serves when the SDK
    // names none. With neither, the name is empty.
    if (m_contentSharing && m_contentSharing->remoteController()) {
        return m_contentSharing->remoteController()->displayName();
    }
    return participantName(m_cachedRemoteController);
}

// A missing SDK sharing means not allowed, so after a true answer m_contentSharing may be used
// without another check, as requestRemoteControl does.
bool VQX3ContentSharing::isRequestRemoteControlAllowed() const {
    return m_contentSharing && KXCapability::isAllowed(m_contentSharing->requestRemoteControlCapability());
}

bool VQX3ContentSharing::isOfferRemoteControlAllowed() const {
    return m_contentSharing && KXCapability::isAllowed(m_contentSharing->offerRemoteControlCapability());
}

void VQX3ContentSharing::collectAlert(const std::shared_ptr<VQX3Alert>& alert) {
    // The list holds weak pointers, so an alert the user has closed need not be taken out of it;
    // entries whose alert is gone are skipped when the list is closed.
    if (alert) {
        m_remoteDesktopControlAlertCollection.append(alert);
    }
}

void VQX3ContentSharing::closeRemoteDesktopControlAlerts() {
    // The list is moved out and emptied before any alert closes. A handler run by a closing alert
    // may collect a new one, and the loop would otherwise walk a list that changes under it.
    const auto alerts = std::move(m_remoteDesktopControlAlertCollection);
    m_remoteDesktopControlAlertCollection.clear();
    for (const auto& weak : alerts) {
        if (auto alert = weak.lock()) {
            alert->close(VQX3Alert::ClosedByProgramIndex);
        }
    }
}

void VQX3ContentSharing::postRemoteControl(const QString& name) { postWithSharing(name, m_contentSharing); }

// Asks the user before anything is sent, and only while the state is None. The log text singles
// out Established, so a control that is Ending is reported as pending too.
void VQX3ContentSharing::initiateRemoteControl() {
    if (m_remoteControlState != RemoteControlState::None) {
        VQX3Log::debug("[%@] Tried to initiate remote control while the request is %@", SharingClass,
                       m_remoteControlState == RemoteControlState::Established ? QStringLiteral("established")
                                                                               : QStringLiteral("pending"));
        return;
    }
    // The name comes from the SDK's current presenter and is set in after translation, so a
    // translated text must keep its %@ to show it.
    const QString presenter = participantName(m_contentSharing ? m_contentSharing->currentPresenter() : nullptr);
    std::weak_ptr<VQX3ContentSharing> weak = weak_from_this();
    auto alert = showRemoteControlAlert(
        m_alerts, QString(),
        VQX3LocalizedString(
            "VQX3RemoteControlRequestLabelFirstPart",
            "Do you want to ask %@ for permission to share control of their computer mouse and keyboard")
            .replace(QStringLiteral("%@"), presenter),
        {VQX3LocalizedString("VQX3RemoteControlYesButtonTitle", "YES"),
         VQX3LocalizedString("VQX3RemoteControlDismissButtonTitle", "DISMISS")},
        VQX3ConferenceWindowIdentifier, [weak](qint64 index) {
            auto self = weak.lock();
            // Only YES, index 0, sends the request. The state is still None until then, so a
            // dismissed question leaves nothing to undo.
            if (self && index == 0) {
                self->requestRemoteControl();
            }
        });
    collectAlert(alert);
}

// Checks the capability at the moment of sending, since it may have changed while the question was
// open. Success of the SDK call does not establish control: the state stays Pending until a later
// event, such as a grant or a denial, moves it on.
void VQX3ContentSharing::requestRemoteControl() {
    logCalled("requestRemoteControl");
    if (!isRequestRemoteControlAllowed()) {
        VQX3Log::warn("[%@] Request remote control is not allowed!. { Called from: %@ }", SharingClass, description());
        return;
    }
    // Set before the SDK is called, so that a completion run during the call has the last word and
    // its None is not overwritten with Pending.
    m_remoteControlState = RemoteControlState::Pending;
    postRemoteControl(VQX3ContentSharingDidRequestRemoteControlNotification);
    m_contentSharing->requestRemoteControlWithCompletionHandler(VQX3LoggedOperation::completion(
        weak_from_this(),
        SharingOutcome{.failureFormat = QStringLiteral("[%@] Request remote control error: %@. { Called from: %@ }"),
                       .onFailure =
                           [](VQX3ContentSharing& self, const Error& error) {
                               self.m_alerts.handleError(error);
                               // The state is back at None before the notification goes out, so an
                               // observer may ask for control again from there.
                               self.m_remoteControlState = RemoteControlState::None;
                               self.postRemoteControl(VQX3ContentSharingDidFailRequestRemoteControlNotification);
                           },
                       .successFormat = QStringLiteral("[%@] Request remote control success. { Called from: %@ }"),
                       .successLevel = KXULogLevel::Info,
                       .errorWithDomain = true}));
}

// Takes up control after an accepted offer or a granted request. Pending keeps
// initiateRemoteControl from asking meanwhile; a failure returns to None and a success moves on to
// Established.
void VQX3ContentSharing::startRemoteControl() {
    logCalled("startRemoteControl");
    if (!m_contentSharing) {
        return;
    }
    m_remoteControlState = RemoteControlState::Pending;
    m_contentSharing->startRemoteControlWithCompletionHandler(VQX3LoggedOperation::completion(
        weak_from_this(),
        SharingOutcome{.failureFormat =
                           QStringLiteral("[%@] Accept remote control offer error: %@. { Called from: %@ }"),
                       .onFailure = [](VQX3ContentSharing& self,
                                       const Error&) { self.m_remoteControlState = RemoteControlState::None; },
                       .alert = remoteControlErrorAlert(m_alerts),
                       .successFormat = QStringLiteral("[%@] Accept remote control offer success. { Called from: %@ }"),
                       .successLevel = KXULogLevel::Info,
                       .onSuccess =
                           [](VQX3ContentSharing& self) {
                               // The controller is not cached here, as this answer names no
                               // participant; the start event brings it. That event posts the same
                               // notification, so observers must bear hearing of one start twice.
                               self.m_remoteControlState = RemoteControlState::Established;
                               self.m_cachedRemoteControlActive = true;
                               self.postRemoteControl(VQX3RemoteControlDidStartNotification);
                           },
                       .errorWithDomain = true}));
}

// Touches no state: receiving an offer leaves m_remoteControlState as it was, so declining it has
// nothing to take back.
void VQX3ContentSharing::declineRemoteControl() {
    logCalled("declineRemoteControl");
    if (!m_contentSharing) {
        return;
    }
    m_contentSharing->declineRemoteControlWithCompletionHandler(VQX3LoggedOperation::completion(
        weak_from_this(),
        SharingOutcome{
            .failureFormat = QStringLiteral("[%@] Decline remote control offer error: %@. { Called from: %@ }"),
            .alert = remoteControlErrorAlert(m_alerts),
            .successFormat = QStringLiteral("[%@] Decline remote control offer success. { Called from: %@ }"),
            .successLevel = KXULogLevel::Info,
            .errorWithDomain = true}));
}

void VQX3ContentSharing::endRemoteControl() {
    logCalled("endRemoteControl");
    if (!m_contentSharing) {
        return;
    }
    // Ending keeps initiateRemoteControl from asking while the SDK is at work. A failure goes back
    // to Established and not to None, because control is then taken to go on.
    m_remoteControlState = RemoteControlState::Ending;
    m_contentSharing->endRemoteControlWithCompletionHandler(VQX3LoggedOperation::completion(
        weak_from_this(),
        SharingOutcome{.failureFormat = QStringLiteral("[%@] End remote control error: %@. { Called from: %@ }"),
                       .onFailure = [](VQX3ContentSharing& self,
                                       const Error&) { self.m_remoteControlState = RemoteControlState::Established; },
                       .alert = remoteControlErrorAlert(m_alerts),
                       .successFormat = QStringLiteral("[%@] End remote control success. { Called from: %@ }"),
                       .successLevel = KXULogLevel::Info,
                       .onSuccess =
                           [](VQX3ContentSharing& self) {
                               // The cached controller is left in place, because the end event
                               // still needs it to tell whether the local user held control.
                               self.m_remoteControlState = RemoteControlState::None;
                               self.m_cachedRemoteControlActive = false;
                               self.postRemoteControl(VQX3RemoteControlDidEndNotification);
                           },
                       .errorWithDomain = true}));
}

// Allows a participant's request. Success changes no state here; control counts as established
// when contentSharingDidReceiveRemoteControlStart arrives.
void VQX3ContentSharing::grantRemoteControl(const Participant& participant) {
    logCalled("grantRemoteControl:");
    if (!m_contentSharing) {
        return;
    }
    m_contentSharing->grantRemoteControlWithParticipant(
        participant,
        VQX3LoggedOperation::completion(
            weak_from_this(),
            SharingOutcome{.failureFormat = QStringLiteral("[%@] Grant remote control error: %@. { Called from: %@ }"),
                           .alert = remoteControlErrorAlert(m_alerts),
                           .successFormat = QStringLiteral("[%@] Grant remote control success. { Called from: %@ }"),
                           .successLevel = KXULogLevel::Info,
                           .errorWithDomain = true}));
}

// Receiving a request leaves the state alone, so refusing it has nothing to reset. A failure is
// shown to the user, as with the grant.
void VQX3ContentSharing::denyRemoteControl(const Participant& participant) {
    logCalled("denyRemoteControl:");
    if (!m_contentSharing) {
        return;
    }
    m_contentSharing->denyRemoteControlWithParticipant(
        participant,
        VQX3LoggedOperation::completion(
            weak_from_this(),
            SharingOutcome{.failureFormat = QStringLiteral("[%@] Deny remote control error: %@. { Called from: %@ }"),
                           .alert = remoteControlErrorAlert(m_alerts),
                           .successFormat = QStringLiteral("[%@] Deny remote control success. { Called from: %@ }"),
                           .successLevel = KXULogLevel::Info,
                           .errorWithDomain = true}));
}

void VQX3ContentSharing::contentSharingDidReceiveRemoteControlRequest(const Sharing&, const Participant& participant) {
    logCalled("contentSharing:didReceiveRemoteControlRequest:");
    // The question is hosted by the conference window, so that window is restored first; while
    // minimised it could not show it.
    deminiaturizeWindowWithIdentifier(VQX3ConferenceWindowIdentifier);
    std::weak_ptr<VQX3ContentSharing> weak = weak_from_this();
    auto alert = showRemoteControlAlert(
        m_alerts, QString(),
        VQX3LocalizedString("VQX3RemoteControlRequestPopupWithParticipantLabel",
                            "%@ has requested shared control of your mouse and keyboard inside the shared region.")
            .replace(QStringLiteral("%@"), participantName(participant)),
        {VQX3LocalizedString("VQX3RemoteControlAllowButtonTitle", "ALLOW"),
         VQX3LocalizedString("VQX3RemoteControlDeclineButtonTitle", "DECLINE")},
        VQX3ConferenceWindowIdentifier, [weak, participant](qint64 index) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // The indexes follow the order of the button list above, 0 for ALLOW and 1 for
            // DECLINE, so the two must change together. Any other index sends no answer. The
            // handler holds the participant, so the answer goes to the one who asked even if
            // others ask meanwhile.
            if (index == 0) {
                self->grantRemoteControl(participant);
            } else if (index == 1) {
                self->denyRemoteControl(participant);
            }
        });
    // Collected, so that the question closes when control starts or ends, or when the sharing
    // itself ends.
    collectAlert(alert);
}

void VQX3ContentSharing::contentSharingDidReceiveRemoteControlOffer(const Sharing&, const Participant& participant) {
    logCalled("contentSharing:didReceiveRemoteControlOffer:");
    deminiaturizeWindowWithIdentifier(VQX3ConferenceWindowIdentifier);
    std::weak_ptr<VQX3ContentSharing> weak = weak_from_this();
    auto alert = showRemoteControlAlert(
        m_alerts, VQX3LocalizedString("VQX3RemoteControlGrantPopupTitle", "GRANTING CONTROL"),
        VQX3LocalizedString("VQX3RemoteControlGrantPopupLabelWithAttribute",
                            "%@ is giving you control of the mouse and keyboard inside the selected region")
            .replace(QStringLiteral("%@"), participantName(participant)),
        {VQX3LocalizedString("VQX3Common.OK", "OK"),
         VQX3LocalizedString("VQX3RemoteControlDeclineButtonTitle", "DECLINE")},
        VQX3ConferenceWindowIdentifier, [weak](qint64 index) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // OK takes control through startRemoteControl and DECLINE turns the offer down. The
            // participant is not captured, because neither call names one to the SDK.
            if (index == 0) {
                self->startRemoteControl();
            } else if (index == 1) {
                self->declineRemoteControl();
            }
        });
    collectAlert(alert);
}

void VQX3ContentSharing::contentSharingDidReceiveRemoteControlGrant(const Sharing&, const Participant&) {
    logCalled("contentSharing:didReceiveRemoteControlGrant:");
    // A grant answers a request the user has already confirmed, so control starts without another
    // question. The state is set to Pending once more and becomes Established with the SDK's
    // answer or the start event.
    startRemoteControl();
}

void VQX3ContentSharing::contentSharingDidReceiveRemoteControlStart(const Sharing& sharing,
                                                                    const Participant& participant) {
    // The flag and the controller are set before the alerts close, so a handler run by a closing
    // alert already sees control as active. The controller kept here is what isRemoteControlLocal
    // judges by until the end.
    m_cachedRemoteControlActive = true;
    m_cachedRemoteController = participant;
    closeRemoteDesktopControlAlerts();
    logCalled("contentSharing:didReceiveRemoteControlStart:");
    m_remoteControlState = RemoteControlState::Established;
    // Posted after the state is Established, with the sharing the event brought and not the stored
    // member.
    postWithSharing(VQX3RemoteControlDidStartNotification, sharing);
}

void VQX3ContentSharing::contentSharingDidReceiveRemoteControlDeny(const Sharing& sharing,
                                                                   const Participant& participant) {
    logCalled("contentSharing:didReceiveRemoteControlDeny:");
    deminiaturizeWindowWithIdentifier(VQX3ConferenceWindowIdentifier);
    // The notice is not collected, so closeRemoteDesktopControlAlerts leaves it standing for the
    // user to dismiss.
    showRemoteControlAlert(
        m_alerts, QString(),
        VQX3LocalizedString("VQX3RemoteControlDenyPopupLabelWithAttribute", "%@ declined your request")
            .replace(QStringLiteral("%@"), participantName(participant)),
        {VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")}, VQX3ConferenceWindowIdentifier, {});
    // Back to None before the notification, so that initiateRemoteControl lets the user ask again.
    m_remoteControlState = RemoteControlState::None;
    postWithSharing(VQX3ContentSharingDidFailRequestRemoteControlNotification, sharing);
}

void VQX3ContentSharing::contentSharingDidReceiveRemoteControlDecline(const Sharing&, const Participant& participant) {
    logCalled("contentSharing:didReceiveRemoteControlDecline:");
    deminiaturizeWindowWithIdentifier(VQX3ConferenceWindowIdentifier);
    // Only a notice: an offer is not recorded in m_remoteControlState, so its refusal changes no
    // state and posts no notification.
    showRemoteControlAlert(
        m_alerts, QString(),
        VQX3LocalizedString("VQX3RemoteControlDeclinePopupLabelWithAttribute", "%@ declined your request")
            .replace(QStringLiteral("%@"), participantName(participant)),
        {VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")}, VQX3ConferenceWindowIdentifier, {});
}

void VQX3ContentSharing::contentSharingDidReceiveRemoteControlEnd(const Sharing& sharing,
                                                                  const Participant& participant) {
    logCalled("contentSharing:didReceiveRemoteControlEnd:");
    // Has to be asked before the controller is cleared below, since afterwards the answer would be
    // true whoever held control. The notice is meant for a user who was in control, or when no
    // controller is known.
    if (isRemoteControlLocal()) {
        deminiaturizeWindowWithIdentifier(VQX3ConferenceWindowIdentifier);
        showRemoteControlAlert(m_alerts, QString(),
                               VQX3LocalizedString("VQX3RemoteControlRemoteControlEndPopupWithParticipantLabel",
                                                   "%@ has stopped your remote control session.")
                                   .replace(QStringLiteral("%@"), participantName(participant)),
                               {VQX3LocalizedString("VQX3Common.OK", "OK")}, VQX3MainWindowIdentifier, {});
    }
    // The notice just shown is not in the collection, so this closes open questions and leaves the
    // notice standing.
    closeRemoteDesktopControlAlerts();
    m_cachedRemoteControlActive = false;
    m_cachedRemoteController.reset();
    m_remoteControlState = RemoteControlState::None;
    // Posted once the fields are idle, so an observer sees no controller and may begin a new
    // request.
    postWithSharing(VQX3RemoteControlDidEndNotification, sharing);
}
