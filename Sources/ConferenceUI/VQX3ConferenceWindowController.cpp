/*
 * Runs one conference window: it places the video and the current collaboration content in the
 * right panel, the roster slot or a window of their own, and keeps title, toolbar and notices in
 * step with the call. Notifications, collaboration callbacks and filtered window events all come
 * down to addContentComponent and removeContentComponent, which pick the place and then refresh
 * modes and the detach and swap flags. The placement state is m_rightPanelController,
 * m_collaborationViewController, m_videoComponent and the roster slot. Objects are made through
 * initWithConferenceCallSession, since setUp hands out weak_from_this, which needs an owning
 * shared_ptr.
 */
#include "VQX3ConferenceWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceAddParticipantWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceMeetingEndReminder.h"
#include "Sources/ConferenceUI/VQX3ConferenceStartModerationDialogWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceStartRecordingDialogWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Platform/Desktop/UserNotificationCenter.h"
#include "Sources/Video/VQX3GeneralConferenceStatisticsUtils.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Toolkit/VQX3WindowPlacement.h"
#include "Sources/UserNotifications/VQX3UserNotificationManager.h"
#include "Sources/UserNotifications/VQX3UserNotificationsSession.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardDrawing.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/CollaborationUI/VQX3MagnifyingScrollView.h"
#include "Sources/CollaborationUI/VQX3ReceiveContentSharingViewController.h"
#include "Sources/CollaborationUI/VQX3ReceiveLibrarySharingViewController.h"
#include "Sources/CollaborationUI/VQX3RemoteControlBarView.h"
#include "Sources/CollaborationUI/VQX3RemoteControlClipboardWindow.h"
#include "Sources/CollaborationUI/VQX3SharingView.h"
#include "Sources/CollaborationUI/VQX3WhiteboardViewController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/Collaboration/VQX3CollaborationSession.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "Platform/Foundation/Clock.h"

#include <QKeyEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>

namespace {
// The far end's name as the title and the notices show it: the placeholder, logged,
// when the call is gone or has none.
QString validatedRemoteDisplayName(const VQX3CallSession* session) {
    // The session may be null here: callers pass the result of locking a weak pointer.
    return VQX3NSString::validateSelectorOfObject(
        "remoteDisplayName", "VQX3CallSession", session,
        [](const VQX3CallSession& call) { return call.identity().remoteDisplayName(); });
}
} // namespace

// Creates the controller in two steps. The constructor stores only its collaborators and the
// window; setUp, run once the shared_ptr exists, registers observers and builds the panels.
// Without a call session it returns null before the processor monitoring starts, so the
// destructor's stop stays paired with a start.
std::shared_ptr<VQX3ConferenceWindowController> VQX3ConferenceWindowController::initWithConferenceCallSession(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CollaborationSession> collaborations,
    std::shared_ptr<VQX3CallMenusSession> menus, std::shared_ptr<VQX3UserNotificationsSession> notices,
    const std::shared_ptr<VQX3CallSession>& conferenceCallSession) {
    Q_ASSERT(session && collaborations && menus && notices);
    if (!conferenceCallSession) {
        return nullptr;
    }
    // The object has to be owned by a shared_ptr before setUp runs: addVideoComponent and
    // setCollaboration pass weak_from_this as delegate, and in the constructor that would still be
    // empty.
    auto controller =
        std::make_shared<VQX3ConferenceWindowController>(Token{}, std::move(session), std::move(collaborations),
                                                         std::move(menus), std::move(notices), conferenceCallSession);
    controller->setUp();
    // The processor load goes to the log while a conference window is open.
    VQX3GeneralConferenceStatisticsUtils::startMonitoringCPU();
    return controller;
}

// The call session must not be null, as its id is read in the initializer list; the factory checks
// this first. The id is kept beside the weak session, so notifications can still be matched and
// logged after the session has gone.
VQX3ConferenceWindowController::VQX3ConferenceWindowController(
    Token, std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CollaborationSession> collaborations,
    std::shared_ptr<VQX3CallMenusSession> menus, std::shared_ptr<VQX3UserNotificationsSession> notices,
    const std::shared_ptr<VQX3CallSession>& conferenceCallSession)
    : m_session(std::move(session)), m_collaborations(std::move(collaborations)), m_menus(std::move(menus)),
      m_notices(std::move(notices)), m_callSession(conferenceCallSession), m_callId(conferenceCallSession->callId()),
      m_window(std::make_unique<VQX3ConferenceWindow>(conferenceCallSession->callId())) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("initWithConferenceCallSession:"));
}

// Runs once, from the factory, whose caller still holds the session; that is why the locked
// pointer is used without a check. Observers come before the panels, so a handler that may run in
// between has to cope with a left panel not made yet, as updateCollaborationOptionsButtonState
// does.
void VQX3ConferenceWindowController::setUp() {
    auto session = m_callSession.lock();
    m_window->setControlDelegate(this);
    // The window's own title comes with the call's time (or a new name).
    m_windowTitle = makeBaseTitle();
    const bool rosterHidden = session->participants().conferenceRosterHidden();
    // The button's "on" state means that the roster is hidden. toggleRosterButtonClicked relies on
    // the same sense when it passes isChecked() on as the hidden flag, and the accessible name
    // tells what a click would do next.
    m_window->toggleRosterButton()->setState(rosterHidden);
    m_window->toggleRosterButton()->setAccessibleName(
        rosterHidden ? VQX3LocalizedString("VQX3ConferenceWindow.toggleRoster", "Show roster")
                     : VQX3LocalizedString("VQX3ConferenceWindow.hideRoster", "Hide roster"));
    // The window is watched for keys, moves, resizes, state changes and closing, the right panel
    // for its resizes. eventFilter tells the two apart by the watched object.
    m_window->installEventFilter(this);
    m_window->rightPanel()->setShouldCompressHorizontally(true);
    m_window->rightPanel()->installEventFilter(this);
    observeCallAndRoster();
    observeMeeting(session);
    observeServices(session);
    showPanelsAndVideo(session);
    // The window is the shortcut's parent and deletes it; this controller is the context of the
    // connection, so the slot is dropped with whichever goes first.
    auto* fullScreen = new QShortcut(QKeySequence::FullScreen, m_window.get());
    connect(fullScreen, &QShortcut::activated, this, [this] { toggleFullScreen(); });
}

// The title's time and name, the video, the roster's visibility, the branding and the chat.
void VQX3ConferenceWindowController::observeCallAndRoster() {
    // Handlers registered with the call id do not look at the notification's object again. Those
    // registered without it either compare the id themselves or concern more than this call.
    auto& center = NotificationCenter::defaultCenter();
    const QVariant callId = QVariant::fromValue(m_callId);
    m_tokens.push_back(center.addObserver(VQX3NotificationConferenceDidUpdateBrandName, [](const Notification& n) {
        VQX3Log::info("[%@] Conference brand name did update. { Called from: %@ }", ClassName, n.object.toString());
    }));
    m_tokens.push_back(center.addObserver(
        VQX3CallDidCahngeCurrentTimeNotification, [this](const Notification&) { updateTitleFromCounter(); }, this,
        callId));
    // The new name is shown at once without the time. The refreshed base title, which may carry
    // the presentation-only suffix, is what the next counter update puts behind the time. If the
    // session has gone, the base title itself is shown.
    m_tokens.push_back(center.addObserver(VQX3CallDisplayNameChanged, [this](const Notification& n) {
        if (n.object.value<qint64>() != m_callId) {
            return;
        }
        auto current = m_callSession.lock();
        m_windowTitle = makeBaseTitle();
        m_window->setWindowTitle(current ? current->identity().remoteDisplayName() : m_windowTitle);
        m_window->setAccessibleName(m_window->windowTitle());
    }));
    // Registered without the call id on purpose of the handler's order: updateVideoComponent
    // checks this call's video quality on a notification for any call and compares the id only
    // after that.
    for (const QString& name :
         {VQX3CallDidUpdateVideoChannelsNotification, VQX3NotificationConferenceDidChangeVideoStatus}) {
        m_tokens.push_back(center.addObserver(name, [this](const Notification& n) { updateVideoComponent(n); }));
    }
    m_tokens.push_back(center.addObserver(
        VQX3ConferenceRosterVisibilityDidChangeNotification,
        [this](const Notification&) { conferenceRosterVisibilityDidChange(); }, this, callId));
    // Branding data can arrive before or after a component fills the right panel. This covers the
    // late download; addContentComponent makes the same attempt for data that was already there.
    m_tokens.push_back(center.addObserver(
        VQX3UnifiedPortalManagerDidDownloadBrandingDataNotification,
        [this](const Notification&) { didDownloadBrandingData(); }, this, callId));
    // The chat capability may be granted after the window has opened, so the check made in
    // showPanelsAndVideo is repeated with each change of capabilities.
    m_tokens.push_back(center.addObserver(
        VQX3ConferenceDidUpdateCapabilitiesNotification, [this](const Notification&) { enableChatIfNeeded(); }, this,
        callId));
}

// The meeting's end reminder and the notices of its encryption and streaming.
void VQX3ConferenceWindowController::observeMeeting(const std::shared_ptr<VQX3CallSession>& session) {
    auto& center = NotificationCenter::defaultCenter();
    const QVariant callId = QVariant::fromValue(m_callId);
    // The reminder keeps this name callback for as long as it lives. Capturing the session weakly
    // stops the reminder from prolonging the call session's life, and a session that has gone
    // yields the placeholder name.
    std::weak_ptr<VQX3CallSession> weakSession = session;
    m_meetingEndReminder = std::make_unique<VQX3ConferenceMeetingEndReminder>(
        m_callId, [weakSession] { return validatedRemoteDisplayName(weakSession.lock().get()); });
    // The end time known now is scheduled here; the observer below schedules again when the time
    // changes. A session without a conference object schedules nothing.
    if (auto conference = session->conference()) {
        m_meetingEndReminder->scheduleNotificationWithDate(conference->meetingEndTime());
    }
    m_tokens.push_back(center.addObserver(
        VQX3ConferenceDidChangeMeetingEndTimeNotification,
        [this](const Notification&) {
            auto current = m_callSession.lock();
            if (current && current->conference()) {
                m_meetingEndReminder->scheduleNotificationWithDate(current->conference()->meetingEndTime());
            }
        },
        this, callId));
    // In this notice and the next, an absent key in userInfo gives an invalid QVariant, which
    // toBool turns into false, so the notice then reports the state as off.
    m_tokens.push_back(center.addObserver(
        VQX3ConferenceDidChangeEncryptionStatusNotification,
        [this](const Notification& n) {
            showConferenceNotice(20, n.userInfo.value(VQX3EncryptionEnabledNotficationKey).toBool());
        },
        this, callId));
    m_tokens.push_back(center.addObserver(
        VQX3ConferenceDidChangeStreamingStatusNotification,
        [this](const Notification& n) {
            showConferenceNotice(19, n.userInfo.value(VQX3StreamingEnabledNotificationKey).toBool());
        },
        this, callId));
}

void VQX3ConferenceWindowController::observeServices(const std::shared_ptr<VQX3CallSession>& session) {
    auto& center = NotificationCenter::defaultCenter();
    // A bridge that lost the meeting and could not get it back: one warning at a time,
    // gone once the service is back.
    m_tokens.push_back(center.addObserver(VQX3ConferenceServiceDidBecomeUnavailableNotification,
                                          [this](const Notification& n) { conferenceServiceDidBecomeUnavailable(n); }));
    // The open warning is found by its text, so this has to be the same string that
    // conferenceServiceDidBecomeUnavailable showed. Both take it from
    // serviceInterruptionWarningMessage.
    m_tokens.push_back(
        center.addObserver(VQX3ConferenceServiceDidBecomeAvailableNotification, [this](const Notification&) {
            m_session->alertHandler().closeAlertForMessage(serviceInterruptionWarningMessage());
        }));
    for (const QString& name : {VQX3CollaborationServiceDidBecomeAvailableNotification,
                                VQX3CollaborationServiceDidBecomeUnavailableNotification}) {
        m_tokens.push_back(
            center.addObserver(name, [this](const Notification&) { updateCollaborationOptionsButtonState(); }));
    }
    // The local participant's role, as it stood when the window opened.
    const auto local = session->conferenceLocalParticipant();
    // The participant is captured weakly, and the handler ignores role changes of others only
    // while that participant exists. If there was no local participant at opening, or it has since
    // gone, a role change of anyone refreshes the button; that is harmless to the result, because
    // the refresh reads the current local participant from the session.
    m_roleToken = center.addObserver(
        VQX3ActiveParticipantDidChangeRoleNotification,
        [this, weakLocal = std::weak_ptr(local)](const Notification& n) {
            const auto subscribed = weakLocal.lock();
            if (subscribed && n.object.value<std::shared_ptr<KXActiveParticipant>>() != subscribed) {
                return;
            }
            VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("localParticipantDidChangeRole:"));
            updateCollaborationOptionsButtonState();
        });
}

// The roster panel, the collaboration already running, and the video (or the escalation to it).
void VQX3ConferenceWindowController::showPanelsAndVideo(const std::shared_ptr<VQX3CallSession>& session) {
    // The left panel comes first, since setCollaboration, addVideoComponent and enableChatIfNeeded
    // below all use it without a check. It is also made when the roster is hidden; then just its
    // view is kept out of the window, ready for conferenceRosterVisibilityDidChange.
    m_leftPanel =
        std::make_unique<VQX3ConferenceWindowLeftPanelViewController>(m_session, m_collaborations, m_menus, session);
    if (!session->participants().conferenceRosterHidden()) {
        m_window->setLeftPanelView(m_leftPanel->view());
    }
    // Taken once at opening. close() and removeContentSharingForCollaboration go by this stored
    // value, while updateVideoComponent and the options button ask the session for the current
    // state.
    m_BFCPConference = session->sharing().isP2PCallBFCPSharingActive();
    // The collaboration may have begun before the window existed. Taking it over here connects
    // this controller as its delegate, so that later starts and ends of sharing arrive.
    if (auto collaborations = m_collaborations->collaborationManager()) {
        if (auto collaboration = collaborations->collaborationWithCallId(m_callId)) {
            setCollaboration(collaboration);
        }
    }

    VQX3Log::info("[%@] Conference call session has video: %hhd", ClassName, session->media().callHasVideo());
    // A call that already has video gets its component now. One without video is, where the
    // feature manager permits it, escalated to receive only, so nothing is sent from here;
    // updateVideoComponent then adds the component once the call reports video.
    if (session->media().callHasVideo()) {
        addVideoComponent();
    } else if (session->videoType() == VQX3VideoType::NoVideo &&
               m_session->videoFeatureManager().callCanBeEscalatedToVideo(*session)) {
        session->media().escalateCallToVideoWithVideoMode(KXVideoMode::ReceiveOnly);
    }
    enableChatIfNeeded();
    updateCollaborationOptionsButtonState();
}

// Takes everything apart in dependency order: first the notifications and event filters, so that
// the changes below do not call back into a half-destroyed object, then the delegates, then the
// views, and last the component controllers.
VQX3ConferenceWindowController::~VQX3ConferenceWindowController() {
    VQX3GeneralConferenceStatisticsUtils::stopMonitoringCPU();
    m_tokens.clear();
    m_window->removeEventFilter(this);
    m_window->rightPanel()->removeEventFilter(this);
    // Detached windows may already have been deleted, which empties their QPointer; just the
    // living ones need the filter removed.
    for (const QPointer<QWidget>& window : std::as_const(m_delegatingWindows)) {
        if (window) {
            window->removeEventFilter(this);
        }
    }
    m_window->setControlDelegate(nullptr);
    if (m_videoComponent) {
        m_videoComponent->setDetachDelegate({});
        m_videoComponent->setSwapDelegate({});
    }
    // The panels' views go with the window; the components' own controllers take
    // back what they made.
    if (m_videoComponent && m_videoComponent->view()) {
        m_videoComponent->view()->setParent(nullptr);
    }
    // The roster's view leaves the window before its controller is destroyed, so the window is not
    // left holding a view whose controller has gone.
    m_window->setLeftPanelView(nullptr);
    m_leftPanel.reset();
    m_videoComponent.reset();
}

// Builds the part of the title that stays the same while the time runs. The localized suffix
// brings its own leading space, so the two parts are joined directly: "Weekly call" becomes
// "Weekly call (Presentation only)". A session that has gone gives the placeholder name without a
// suffix.
QString VQX3ConferenceWindowController::makeBaseTitle() const {
    auto session = m_callSession.lock();
    const QString name = validatedRemoteDisplayName(session.get());
    const bool presentationOnly = session && session->call() && session->call()->isPresentationOnlyMode();
    const QString suffix =
        presentationOnly
            ? VQX3LocalizedString("VQX3PresentationOnlyModeConferenceWindowDesctription", " (Presentation only)")
            : QString();
    return cocoaFormat(QStringLiteral("%@%@"), name, suffix);
}

// Puts the time first with two spaces before the name: "05:12" and "Weekly call" give "05:12
// Weekly call".
QString VQX3ConferenceWindowController::titleForCounter(const QString& counter, const QString& baseTitle) {
    return cocoaFormat(QStringLiteral("%@  %@"), counter, baseTitle);
}

// An established call shows its talk time and a held one its hold time. In other states the title
// is left as it stands, so a call that is ending keeps the last time shown. It needs
// m_windowTitle, which setUp fills before the observer is registered.
void VQX3ConferenceWindowController::updateTitleFromCounter() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    QString counter;
    switch (session->callState()) {
    case KXCallState::Established:
        counter = session->progress().timeCounter().title();
        break;
    case KXCallState::Held:
        counter = session->progress().holdTimeCounter().title();
        break;
    default:
        VQX3Log::debug("[%@] Unsupported keyPath: %@", ClassName, QStringLiteral("timeCounter.title"));
        return;
    }
    m_window->setWindowTitle(titleForCounter(counter, m_windowTitle));
    m_window->setAccessibleName(m_window->windowTitle());
}

// Null until showStartRecordingDialogWindow has been asked for the first time. The two accessors
// below follow the same rule for their own windows.
VQX3ConferenceStartRecordingDialogWindow* VQX3ConferenceWindowController::startRecordingDialogWindow() const {
    return m_startRecordingDialog;
}
VQX3ConferenceStartModerationDialogWindow* VQX3ConferenceWindowController::becomeModeratorWindow() const {
    return m_becomeModeratorDialog;
}
VQX3ConferenceAddParticipantWindow* VQX3ConferenceWindowController::addParticipantWindow() const {
    return m_addParticipantWindow;
}

// The dialog is made on the first request and used again afterwards. The conference window is
// shown and raised before it, because raising that window last would put it over the dialog.
void VQX3ConferenceWindowController::showStartRecordingDialogWindow() {
    if (!m_startRecordingDialog) {
        m_startRecordingDialog = new VQX3ConferenceStartRecordingDialogWindow(m_callSession.lock(), m_window.get());
    }
    showWindow();
    m_startRecordingDialog->setupWindow();
    m_startRecordingDialog->showCentred();
}

void VQX3ConferenceWindowController::showBecomeModeratorWindow() {
    if (!m_becomeModeratorDialog) {
        m_becomeModeratorDialog = new VQX3ConferenceStartModerationDialogWindow(m_callSession.lock(), m_window.get());
    }
    // As with the recording dialog, the conference window has to come up first, or its raise would
    // cover what is shown next.
    showWindow();
    m_becomeModeratorDialog->showCentred();
    m_becomeModeratorDialog->setupWindow();
}

void VQX3ConferenceWindowController::showAddParticpantWindow() {
    if (!m_addParticipantWindow) {
        m_addParticipantWindow =
            new VQX3ConferenceAddParticipantWindow(m_session, m_callSession.lock(), m_window.get());
    }
    // The frame is worked out after showWindow, which may still place a hidden window; taken
    // earlier, the rectangle could belong to the old position.
    showWindow();
    m_addParticipantWindow->setWindowFrameWithRect(addParticipantWindowFrame());
}

// Lays the add-participant window over the content beside the roster. With the conference window
// at (100, 50), a left panel 300 wide and a component of 800 by 600, the result is x 400, y 50,
// 800 by 600. When no content is visible, it covers the whole window including its frame.
QRect VQX3ConferenceWindowController::addParticipantWindowFrame() const {
    QWidget* shown = m_rightPanelController ? m_rightPanelController->view() : nullptr;
    if (!isContentPanelShown() || !shown) {
        return m_window->frameGeometry();
    }
    const QRect window = m_window->geometry();
    const QWidget* left = m_window->leftPanelView();
    return QRect(window.x() + (left ? left->width() : 0), window.y(), shown->width(), shown->height());
}

// Opens the shared dial pad anchored at the roster's toolbar. It returns false, after logging,
// when there is no toolbar view to anchor to or no pad; the caller can tell from that that nothing
// was shown.
bool VQX3ConferenceWindowController::showDialPadForConferenceWindow() {
    auto windows = m_session->windowManager();
    auto* toolbar = m_leftPanel ? m_leftPanel->toolbarViewController() : nullptr;
    QWidget* anchor = toolbar ? toolbar->view() : nullptr;
    VQX3DialPadWindowController* pad = windows ? windows->dialPadWindowController() : nullptr;
    if (!anchor || !pad) {
        VQX3Log::error("[%@] No dial pad for the conference window of call %ld", ClassName, m_callId);
        return false;
    }
    // The main window may be missing or of another form. In both cases the cast gives null and the
    // pad is shown without a delegate.
    auto main = windows->mainWindowController();
    // The full client's main-window pad carries out the requests; the other forms have none.
    auto* full = dynamic_cast<VQX3FullModeMainWindowController*>(main.get());
    VQX3DialPadWindowDelegate* delegate = full ? &full->dialPad() : nullptr;
    VQX3Log::info("[%@] Showing the dial pad of the conference window of call %ld", ClassName, m_callId);
    pad->showDialPadWindowOfType(VQX3DialPadWindowController::ConferenceType,
                                 VQX3DialPadWindowController::DuringCallMode, anchor, anchor->rect(), delegate);
    // The number joins this window's call, even when another call is the active one.
    pad->setBoundCallId(m_callId);
    return true;
}

// Placement happens just for a window that is hidden and that the user has not moved, so calling
// this again on a visible window merely brings it to the front. The title is refreshed here, so it
// does not have to wait for the next counter notification.
void VQX3ConferenceWindowController::showWindow() {
    VQX3Log::info("[%@] Showing the conference window of call %ld", ClassName, m_callId);
    if (!m_window->isVisible() && !m_windowDidMove) {
        placeWindow();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    updateTitleFromCounter();
}

bool VQX3ConferenceWindowController::isVisible() const { return m_window->isVisible(); }

// Ends the window's use and, outside a BFCP call, the call as well. m_closing guards against
// re-entry, since ending the call or closing the window may lead back here; it is reset at the
// end, so the window can be shown and closed again later.
void VQX3ConferenceWindowController::close() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("close"));
    // Full screen is left before the components go, so the window does not stay full screen with
    // its content already removed.
    if (m_window->isFullScreen()) {
        m_window->showNormal();
    }
    // Dropped while the member still owns the component, because dropContentComponent works on a
    // plain pointer. Resetting the member first would leave that pointer dangling.
    if (m_whiteboardViewController) {
        dropContentComponent(m_whiteboardViewController.get());
        m_whiteboardViewController.reset();
    }
    // With BFCP sharing active at opening, closing the window leaves both the video component and
    // the call alone; just the window goes.
    if (!m_BFCPConference) {
        // Moving the component out empties the member first, so whatever video->close() sets off
        // finds no video component here. The local pointer keeps the object alive to the end of
        // the block.
        if (auto video = std::move(m_videoComponent)) {
            video->close();
            if (video->view()) {
                video->view()->setParent(nullptr);
            }
            // The right panel's pointer does not own the component, which may be destroyed at the
            // end of this block, so it is cleared here.
            if (m_rightPanelController == video.get()) {
                m_rightPanelController = nullptr;
            }
        }
        // An ended call is not ended a second time, which matters when the window closes because
        // the call is over.
        if (auto session = m_callSession.lock(); session && session->callState() != KXCallState::Ended) {
            session->endCall();
        }
    }
    m_window->setClosingAllowed(true);
    m_window->close();
    m_closing = false;
}

// --- Panels and the roster toggle --------------------------------------------------------

void VQX3ConferenceWindowController::toggleRosterButtonClicked(QAbstractButton* sender) {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    // A checked button means hidden. Without a sender the present state is simply flipped. This
    // changes the session's flag alone; the panel and the button follow in
    // conferenceRosterVisibilityDidChange, which also serves changes made elsewhere.
    session->participants().setConferenceRosterHidden(sender ? sender->isChecked()
                                                             : !session->participants().conferenceRosterHidden());
    updateSwapabilityAndDetachability();
    updateFullscreenCollectionBehaviour();
}

// Brings button, accessible name and panel into line with the session's flag. The roster
// controller lives on while hidden, so whatever occupies its slot is still there when the view
// returns. Hiding the roster also withdraws detaching and swapping, because both need it shown.
void VQX3ConferenceWindowController::conferenceRosterVisibilityDidChange() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    const bool hidden = session->participants().conferenceRosterHidden();
    m_window->toggleRosterButton()->setState(hidden);
    m_window->toggleRosterButton()->setAccessibleName(
        hidden ? VQX3LocalizedString("VQX3ConferenceWindow.toggleRoster", "Show roster")
               : VQX3LocalizedString("VQX3ConferenceWindow.hideRoster", "Hide roster"));
    m_window->setLeftPanelView(hidden ? nullptr : m_leftPanel->view());
    updateSwapabilityAndDetachability();
}

// Decided by width and not by m_rightPanelController: a right panel squeezed to no width counts as
// not shown although it may still have a component.
bool VQX3ConferenceWindowController::isContentPanelShown() const { return m_window->rightPanel()->width() > 0; }

// The collaboration content, wherever it is now: right panel, roster slot, its own window, or
// waiting. The video component is kept apart from it in m_videoComponent.
VQX3DetachableViewController* VQX3ConferenceWindowController::contentComponent() const {
    return m_collaborationViewController;
}

// Makes the given component the one current content. Null, or the component that is already
// current, changes nothing, so repeated starts are harmless. The component is not owned here: the
// member for its kind keeps it alive, also while it waits behind newer content.
void VQX3ConferenceWindowController::startContentComponent(VQX3DetachableViewController* component) {
    if (!component || component == m_collaborationViewController) {
        return;
    }
    // The content opens the right panel as wide as the component there had it.
    if (QWidget* shown = m_rightPanelController ? m_rightPanelController->view() : nullptr;
        shown && shown->width() > 0) {
        m_rightPanelPreferredWidth = shown->width();
    }
    // Content that the new one replaces waits; it comes back when the new one ends.
    if (m_collaborationViewController) {
        endContentComponent();
    }
    // Set after the old content has ended, because endContentComponent works on this same member
    // and would otherwise take out the new component.
    m_collaborationViewController = component;
    component->setDetachDelegate(weak_from_this());
    component->setSwapDelegate(weak_from_this());
    component->setDetachedContentSize(m_preferredDetachedWindowSize);
    addContentComponent(component);
}

// Takes the current content out of the window without destroying it. The callers decide whether
// the component is released or waits for showRemainingContentComponent.
void VQX3ConferenceWindowController::endContentComponent() {
    VQX3DetachableViewController* component = m_collaborationViewController;
    if (!component) {
        return;
    }
    // Cleared before the component is closed. windowShouldClose looks a detached window up through
    // this member, so with it null the close below is not turned into an attach, and the updates
    // set off by the removal no longer count this content.
    m_collaborationViewController = nullptr;
    if (component->isDetached()) {
        component->close();
    }
    removeContentComponent(component);
    // A widget without a parent is a window of its own, so it is hidden before it is taken out.
    if (component->view()) {
        component->view()->hide();
        component->view()->setParent(nullptr);
    }
    // A component that is out of the window can no longer ask this controller to detach, attach or
    // swap it. startContentComponent sets the delegates again if it comes back.
    component->setDetachDelegate({});
    component->setSwapDelegate({});
    // The next content must not start paused because slides paused this one.
    if (m_collaboration && m_collaboration->isReceivingSharingPaused()) {
        VQX3Log::info("[%@] Collaboration sharing/whiteboard ended while receiving sharing is paused (slider). Resume "
                      "received sharing so next one is not paused from the start.. { Called from: %@ }",
                      ClassName, m_collaboration->description());
        // setReceivingSharingEnabled returns at once when the flag already has the wanted value.
        // Setting it to false first makes sure that the resume request really goes out, even if
        // the flag had drifted from the collaboration's state.
        m_receivingSharingEnabled = false;
        setReceivingSharingEnabled(true);
    }
    updateSwapabilityAndDetachability();
    updateVideoComponentMode();
}

// Remembers the flag for the swap rule in addContentComponent and passes it to both components,
// whose controls offer the swap. The cast skips content that is not a collaboration component.
void VQX3ConferenceWindowController::setCanSwapComponents(bool canSwap) {
    m_canSwapComponents = canSwap;
    if (m_videoComponent) {
        m_videoComponent->setCanSwap(canSwap);
    }
    if (auto* collaboration =
            qobject_cast<VQX3CollaborationComponentViewController*>(m_collaborationViewController.data())) {
        collaboration->setCanSwap(canSwap);
    }
}

// Detaching needs the roster shown and no component detached already, so at most one is offered a
// window of its own. Swapping needs both components and the roster. For example, with video and
// sharing present and the video detached, canDetach is false but swapping stays possible;
// swapComponents has a branch for that case. If the session has gone, both are off.
void VQX3ConferenceWindowController::updateSwapabilityAndDetachability() {
    auto session = m_callSession.lock();
    const bool rosterShown = session && !session->participants().conferenceRosterHidden();
    VQX3DetachableViewController* content = contentComponent();
    const bool anyDetached = (m_videoComponent && m_videoComponent->isDetached()) || (content && content->isDetached());
    const bool canDetach = !anyDetached && rosterShown;
    if (m_videoComponent) {
        m_videoComponent->setCanDetach(canDetach);
    }
    if (content) {
        content->setCanDetach(canDetach);
    }
    setCanSwapComponents(m_videoComponent && content && rosterShown);
}

// The mode follows from the place. Detached is asked first, as it does not depend on the panels. A
// component in none of the three places keeps the mode it had.
void VQX3ConferenceWindowController::updateVideoComponentMode() {
    if (!m_videoComponent) {
        return;
    }
    using Mode = VQX3VideoComponentViewController::Mode;
    if (m_videoComponent->isDetached()) {
        m_videoComponent->setVideoComponentMode(Mode::Detached);
    } else if (m_rightPanelController == m_videoComponent.get()) {
        m_videoComponent->setVideoComponentMode(Mode::Main);
    } else if (m_leftPanel->contentComponentViewController() == m_videoComponent.get()) {
        m_videoComponent->setVideoComponentMode(Mode::Roster);
    }
}

void VQX3ConferenceWindowController::updateFullscreenCollectionBehaviour() {
    // The window may enter full screen only while the right panel shows a component:
    // the full-screen action asks canEnterFullScreen. A window already in full screen
    // stays there; the moves that end it leave it themselves.
}

// Leaving full screen is possible at any time; entering depends on canEnterFullScreen, so a
// request without content in the right panel does nothing.
void VQX3ConferenceWindowController::toggleFullScreen() {
    if (m_window->isFullScreen()) {
        m_window->showNormal();
    } else if (canEnterFullScreen()) {
        m_window->showFullScreen();
    }
}

// --- Components --------------------------------------------------------------------------------

void VQX3ConferenceWindowController::addContentComponent(VQX3DetachableViewController* component) {
    // Chooses the component's place. Video arriving while other content holds the right panel goes
    // to the roster slot; collaboration content arriving pushes the video there and takes the
    // right panel itself. With no rival the component gets the right panel.
    if (!component) {
        return;
    }
    VQX3DetachableViewController* video = m_videoComponent.get();
    bool showInRightPanel = true;
    if (component == video && m_rightPanelController && m_rightPanelController != video) {
        m_leftPanel->addContentComponent(component);
        showInRightPanel = false;
    } else if (component != video && video) {
        // The right panel gives the video up before the roster slot receives it, because a widget
        // has one parent at a time and m_rightPanelController must not name a component that is
        // elsewhere.
        if (m_rightPanelController == video) {
            m_window->setRightPanelView(nullptr);
            m_rightPanelController = nullptr;
            m_leftPanel->addContentComponent(video);
        }
        // While the user presents the window stays at the roster: the content waits.
        if (isLocalUserPresenting()) {
            // The video keeps the roster slot occupied while the user presents, unless something
            // is there already or the video has its own window.
            if (!m_leftPanel->contentComponentViewController() && !video->isDetached()) {
                m_leftPanel->addContentComponent(video);
            }
            showInRightPanel = false;
        }
    }
    if (showInRightPanel) {
        m_rightPanelController = component;
        addContentView(component->view());
    }
    // The swap rule reads the swapping flag as the last re-evaluation left it: new
    // content, which made swapping possible only now, stays in the right panel.
    VQX3DetachableViewController* inRoster = m_leftPanel->contentComponentViewController();
    // Restores the arrangement from before a detach. Say video is in the right panel and sharing
    // in the roster; detaching the video moves the sharing right and records it as the last one to
    // leave the roster. When the video is attached again it first lands in the roster, differs
    // from the recorded sharing, and the swap puts both back. If the video itself had been in the
    // roster, the two are equal and nothing is swapped.
    if (inRoster && m_lastDetachedControllerFromRoster && m_lastDetachedControllerFromRoster != inRoster &&
        m_canSwapComponents) {
        swapComponents();
    }
    // These follow the possible swap, since each one reads the final places. The flags come after
    // it too, because the rule above depends on their previous value.
    updateVideoComponentMode();
    updateCollaborationMode();
    updateFullscreenCollectionBehaviour();
    updateSwapabilityAndDetachability();
    // The branding may have been downloaded while no component with a branding view was in the
    // right panel, so it is tried again now.
    didDownloadBrandingData();
    // A window the user has not moved is centred again at its new size.
    if (!m_windowDidMove && !m_window->isFullScreen()) {
        // Has to come before the centring: the move that follows would otherwise be taken for the
        // user's and stop later placement.
        beginPlacingWindow();
        m_window->layoutPanels();
        VQX3NSWindowExtension::centerOnMainWindowScreen(m_window.get());
    }
}

void VQX3ConferenceWindowController::placeWindow() {
    beginPlacingWindow();
    VQX3WindowPlacement::placeBeside(m_window.get(), VQX3NSWindowExtension::getMainWindow());
}

void VQX3ConferenceWindowController::beginPlacingWindow() {
    // The desktop reports where it put the window a little later; until the next turn
    // of the loop its moves are this controller's, not the user's.
    if (std::exchange(m_placingWindow, true)) {
        return;
    }
    std::weak_ptr<VQX3ConferenceWindowController> weak = weak_from_this();
    QTimer::singleShot(0, this, [weak] {
        if (auto self = weak.lock()) {
            self->m_placingWindow = false;
            // The place where the desktop really put the window becomes the reference, so the next
            // move is compared with it and not with the requested position.
            self->m_normalPositions.insert(self->m_window.get(), self->m_window->pos());
        }
    });
}

void VQX3ConferenceWindowController::addContentView(QWidget* view) {
    m_window->setRightPanelView(view);
    // The right panel opens at its preferred width, the window taking the size that
    // gives it; from then on the panel follows the window. A window filling the
    // screen keeps its size.
    // No preferred width (full screen was entered or left without a component there):
    // the panel takes the room the window leaves it, or opens at the first width when
    // there is none, so that the component shows.
    double width = m_rightPanelPreferredWidth;
    if (width <= 0) {
        const int room = m_window->width() - m_window->leftPanel()->width();
        width = room > 0 ? room : InitialRightPanelPreferredWidth;
    }
    // The window's width is worked out from the panel's. With a left panel of 300 and a preferred
    // width of 800 the window is resized to 1100. Without a preferred width, a window of 1000
    // leaves 700 for the content, the sum is again 1000, and no resize is needed.
    const int wanted = m_window->leftPanel()->width() + int(std::lround(width));
    if (!m_window->isFullScreen() && !m_window->isMaximized() && m_window->width() != wanted) {
        m_window->resize(wanted, m_window->height());
    }
    m_window->layoutPanels();
}

void VQX3ConferenceWindowController::removeContentComponent(VQX3DetachableViewController* component) {
    // Takes a component from wherever it is. From the roster slot it just leaves; from the right
    // panel the roster's occupant moves up to replace it; from neither, a foreign window holding
    // its view may have to close. The component itself is not closed or destroyed.
    if (!component) {
        return;
    }
    if (m_leftPanel->contentComponentViewController() == component) {
        // Remembered for the swap rule in addContentComponent, which compares it with the roster's
        // occupant when a component is attached again.
        m_lastDetachedControllerFromRoster = component;
        m_leftPanel->removeContentComponent();
    } else if (m_rightPanelController == component) {
        // The width is kept while the view is still laid out, so the next component opens as wide.
        // A width of zero says nothing and is ignored.
        if (component->view() && component->view()->width() > 0) {
            m_rightPanelPreferredWidth = component->view()->width();
        }
        m_window->setRightPanelView(nullptr);
        m_rightPanelController = nullptr;
        // The occupant leaves the slot before it is added again, and m_rightPanelController is
        // already null by then. That way addContentComponent sees a free right panel and cannot
        // send the component back to the roster. It is recorded as the last to leave, which lets
        // an attach undo the move.
        if (VQX3DetachableViewController* inRoster = m_leftPanel->contentComponentViewController()) {
            m_lastDetachedControllerFromRoster = inRoster;
            m_leftPanel->removeContentComponent();
            addContentComponent(inRoster);
        } else if (!m_window->isFullScreen()) {
            // With nothing left to show, the window shrinks to the roster, but not below its
            // initial width.
            m_window->resize(std::max(m_window->leftPanel()->width(), VQX3ConferenceWindow::InitialSize.width()),
                             m_window->height());
        }
    } else if (component->view() && component->view()->window() != m_window.get() && !component->isDetached()) {
        component->view()->window()->close();
    }
    updateFullscreenCollectionBehaviour();
}

// Does nothing when a video component exists, so there is at most one per window. The place is
// left to addContentComponent: the right panel, or the roster slot if content is already shown.
void VQX3ConferenceWindowController::addVideoComponent() {
    auto session = m_callSession.lock();
    if (!session || m_videoComponent) {
        return;
    }
    m_videoComponent = std::make_shared<VQX3VideoComponentViewController>(m_session, m_menus, session);
    // The session gets a plain pointer and no ownership. removeVideoComponent therefore has to
    // take it back before the component is destroyed.
    session->updateVideoComponent(m_videoComponent.get());
    m_videoComponent->setDetachDelegate(weak_from_this());
    m_videoComponent->setSwapDelegate(weak_from_this());
    // The size the right panel last had, kept by windowDidResize, so that a detached component
    // opens about as large as it was here.
    m_videoComponent->setDetachedContentSize(m_preferredDetachedWindowSize);
    addContentComponent(m_videoComponent.get());
    updateSwapabilityAndDetachability();
}

void VQX3ConferenceWindowController::removeVideoComponent() {
    if (!m_videoComponent) {
        return;
    }
    // With an empty roster slot nothing can move up into the right panel, so full screen would be
    // left without content. This is checked before the video is taken out, while the slot still
    // shows the old arrangement.
    if (!m_leftPanel->contentComponentViewController() && m_window->isFullScreen()) {
        m_window->showNormal();
    }
    // From here on the member is empty, so the updates below treat the window as having no video,
    // and content in the roster slot moves to the right panel as the sole component. The local
    // pointer keeps the video alive until it has been closed.
    auto video = std::move(m_videoComponent);
    // The session's pointer is cleared just when it still names this component, so another one
    // registered in the meantime is not lost.
    if (auto session = m_callSession.lock(); session && session->videoComponentViewController() == video.get()) {
        session->updateVideoComponent(nullptr);
    }
    removeContentComponent(video.get());
    video->close();
    if (video->view()) {
        video->view()->setParent(nullptr);
    }
    updateSwapabilityAndDetachability();
}

void VQX3ConferenceWindowController::updateVideoComponent(const Notification& notification) {
    // Adds or removes the video component to match the call. Video has to be present in the call
    // and permitted, where a call without a conference counts as permitted and active BFCP sharing
    // overrides a ban. So a conference that forbids video keeps the component while BFCP sharing
    // runs, and loses it when the sharing stops.
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    auto conference = session->conference();
    const bool videoAllowed = !conference || conference->isVideoAllowed();
    const bool bfcp = session->sharing().isP2PCallBFCPSharingActive();
    const bool hasVideo = session->media().callHasVideo();
    VQX3Log::debug("[%@] Updating video component. isVideoAllowed=%@ callHasVideo=%@ isP2PCallBFCPSharingActive=%@. "
                   "{ Called from: %@ }",
                   ClassName, videoAllowed, hasVideo, bfcp, session->description());
    showVideoQualityReducedNotificationIfNeeded();
    if (notification.object.value<qint64>() != m_callId) {
        return;
    }
    if ((bfcp || videoAllowed) && hasVideo) {
        // The notification can repeat while nothing has changed; the existing component is kept
        // with its place and state.
        if (m_videoComponent) {
            VQX3Log::warn("[%@] Conference video controller exists!", ClassName);
        } else {
            addVideoComponent();
        }
    } else {
        VQX3Log::info("[%@] Call has no video or video is not allowed. Removing video component.. { Called from: %@ }",
                      ClassName, session->description());
        removeVideoComponent();
    }
}

void VQX3ConferenceWindowController::showVideoQualityReducedNotificationIfNeeded() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    // Once each time the reduction begins.
    const bool reduced = session->videoChannels().videoQualityReducedByCPUUsage();
    // Acts on the change from false to true. Readings of true, true, false, true deliver two
    // notices, at the first and the last of them.
    if (reduced && !m_videoQualityReduced) {
        auto notice = std::make_shared<UserNotification>();
        notice->identifier = QStringLiteral("VQX3ConferenceVideoQualityReduced-%1").arg(m_callId);
        notice->informativeText = VQX3LocalizedString("VQX3ConferenceVideoQualityReducedMessage",
                                                      "Video quality reduced due to High CPU usage");
        notice->hasActionButton = false;
        notice->soundName = QStringLiteral("default");
        if (auto center = UserNotificationCenter::defaultUserNotificationCenter()) {
            center->deliverNotification(notice);
        }
    }
    // Stored on each check, also when no notification center exists. A reading of false thereby
    // arms the next notice.
    m_videoQualityReduced = reduced;
}

void VQX3ConferenceWindowController::showConferenceNotice(int type, bool state) {
    // The type number is turned into the enumeration unchecked, so callers must pass one of its
    // values. The state tells whether the feature went on or off. Without a manager or a session
    // the notice is dropped silently.
    auto notices = m_notices->userNotificationManager();
    auto session = m_callSession.lock();
    if (!notices || !session) {
        return;
    }
    notices->showConferenceNotificationWithType(static_cast<VQX3UserNotificationType>(type), state,
                                                validatedRemoteDisplayName(session.get()));
}

// Switches the chat on once, when the capability first allows it. This method does not switch it
// off again if the capability is withdrawn, so it can be called after any change.
void VQX3ConferenceWindowController::enableChatIfNeeded() {
    auto session = m_callSession.lock();
    if (session && !m_leftPanel->isChatEnabled() && session->moderation().inConferenceChatCapabilityAllowed()) {
        m_leftPanel->enableChat();
    }
}

// --- Detach, attach, swap ------------------------------------------------------------------------

void VQX3ConferenceWindowController::willDetachComponentViewController(VQX3DetachableViewController* component) {
    // Runs before the component gets its own window. Removing it here moves the roster's occupant
    // to the right panel, so the conference window is not left empty, and the toolbar mode is set
    // for the new places.
    if (!component) {
        return;
    }
    // The received sharing leaving the roster slot for the right panel gets the full
    // toolbar (updateCollaborationMode below, once the places are known).
    component->setDetachedContentSize(m_preferredDetachedWindowSize);
    removeContentComponent(component);
    updateCollaborationMode();
    // Full screen has to be tested here, because didDetachComponentViewController leaves it. The
    // result of closePopovers is kept, so attaching the video later reopens popovers just when
    // some were closed now.
    if (m_window->isFullScreen() && component == m_videoComponent.get()) {
        m_shouldRestorePopoverOnAttach = m_leftPanel->closePopovers();
    }
}

void VQX3ConferenceWindowController::didDetachComponentViewController(VQX3DetachableViewController* component) {
    // While one component has its own window, the other may not be detached as well.
    // updateSwapabilityAndDetachability keeps to the same rule whenever it runs.
    if (m_videoComponent) {
        m_videoComponent->setCanDetach(false);
    }
    if (m_receiveSharingViewController) {
        m_receiveSharingViewController->setCanDetach(false);
    }
    // Its window's resizes, moves and closing come here now.
    if (QWidget* window = component ? component->detachedWindow() : nullptr) {
        // Installing a filter twice has no double effect in Qt, but the list needs its own check
        // against duplicates. The list decides in eventFilter whether a window's events are
        // handled, and the destructor uses it to remove the filters.
        window->installEventFilter(this);
        if (!m_delegatingWindows.contains(window)) {
            m_delegatingWindows.append(window);
        }
        // The starting position is the reference for the Move case in eventFilter; without it the
        // first move could not be judged and would merely be recorded.
        m_normalPositions.insert(window, window->pos());
    }
    updateCollaborationMode();
    if (m_window->isFullScreen()) {
        m_window->showNormal();
    }
}

void VQX3ConferenceWindowController::attachComponentViewController(VQX3DetachableViewController* component,
                                                                   bool inFullscreenMode) {
    if (!component) {
        return;
    }
    // The component returns to this window, so the window is made visible and active first, even
    // if the user had minimized it.
    if (m_window->isMinimized()) {
        m_window->showNormal();
    }
    m_window->raise();
    m_window->activateWindow();
    if (m_shouldRestorePopoverOnAttach && component == m_videoComponent.get()) {
        m_leftPanel->restorePopovers();
        m_shouldRestorePopoverOnAttach = false;
    }
    // The filter goes before the detached window is closed, so that closing it does not reach
    // windowShouldClose and ask for a second attach. Its recorded position is dropped with it.
    if (QWidget* window = component->detachedWindow()) {
        window->removeEventFilter(this);
        m_delegatingWindows.removeAll(window);
        m_normalPositions.remove(window);
    }
    addContentComponent(component);
    if (inFullscreenMode) {
        // The full screen its window had passes to the conference window a second later.
        std::weak_ptr<VQX3ConferenceWindowController> weak = weak_from_this();
        Clock::current().schedule(FullScreenHandoffDelay, false, [weak] {
            // Everything is checked again after the delay: the controller may be gone, the right
            // panel may have lost its component, or the user may have entered full screen already.
            if (auto self = weak.lock(); self && self->canEnterFullScreen() && !self->m_window->isFullScreen()) {
                self->m_window->showFullScreen();
            }
        });
    }
}

void VQX3ConferenceWindowController::swapComponents() {
    // Exchanges the places of the two components, or, if the other one has its own window, the
    // right panel and that window. It does not check m_canSwapComponents; addContentComponent does
    // so before its own call.
    auto* content = qobject_cast<VQX3CollaborationComponentViewController*>(m_collaborationViewController.data());
    if (content) {
        // Slide mode pauses the received sharing. Going back to live mode is reported through
        // collaborationComponentViewControllerDidChangeContentMode, which switches the reception
        // on again, so the sharing does not stand still after the swap.
        if (content->contentMode() == VQX3CollaborationContentMode::Slide) {
            VQX3Log::info("[%@] Swapping collaboration views while in slider mode. Switching back to sharing mode.. { "
                          "Called from: %@ }",
                          ClassName, m_collaboration ? m_collaboration->description() : QString());
            content->setContentMode(VQX3CollaborationContentMode::Live);
        }
        content->setSliderToolbarHidden(true);
    }
    VQX3DetachableViewController* right = m_rightPanelController;
    VQX3DetachableViewController* roster = m_leftPanel->contentComponentViewController();
    // Read before the views move, since afterwards the outgoing component has the roster slot's
    // width.
    if (right && right->view() && right->view()->width() > 0) {
        m_rightPanelPreferredWidth = right->view()->width();
    }
    m_rightPanelController = nullptr;
    if (roster) {
        // The two change places; the one coming to the right opens at the width the
        // other had there.
        m_leftPanel->removeContentComponent();
        // Both places are emptied before either is filled again, so neither panel still holds a
        // view that is being given to the other.
        m_window->setRightPanelView(nullptr);
        if (right) {
            m_leftPanel->addContentComponent(right);
        }
        m_rightPanelController = roster;
        addContentView(roster->view());
    } else if (right) {
        // The other one is in a window of its own: this one goes there, that one comes here.
        VQX3DetachableViewController* other =
            right == m_videoComponent.get() ? m_collaborationViewController.data() : m_videoComponent.get();
        if (other && other->isDetached()) {
            right->swapWith(other);
        } else {
            // There is no partner to change with. The view never left the right panel in this
            // branch, so restoring the pointer cleared above puts everything back as it was.
            m_rightPanelController = right;
        }
    }
    updateCollaborationMode();
    updateVideoComponentMode();
    updateFullscreenCollectionBehaviour();
}

void VQX3ConferenceWindowController::windowShouldClose(QWidget* window) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("windowShouldClose:"));
    // Finds the component that belongs to the closing window. The conference window's own close
    // also comes through here, matches neither candidate, and ends in the warning below without
    // any other effect.
    VQX3DetachableViewController* component = nullptr;
    for (VQX3DetachableViewController* candidate :
         {m_collaborationViewController.data(), static_cast<VQX3DetachableViewController*>(m_videoComponent.get())}) {
        if (candidate && window == candidate->detachedWindow()) {
            component = candidate;
            break;
        }
    }
    if (!component) {
        VQX3Log::warn("[%@] %@ called on not supported window %@", ClassName, QStringLiteral("windowShouldClose:"),
                      window ? window->objectName() : QString());
        return;
    }
    // Closing a detached window brings its component back; decided on the next turn,
    // for a close that the component's own attach made has brought it back by then.
    QPointer<VQX3DetachableViewController> guard(component);
    QTimer::singleShot(0, this, [guard] {
        if (guard && guard->isDetached()) {
            guard->attach();
        }
    });
}

void VQX3ConferenceWindowController::windowDidResize() {
    // A component detached later opens at the size it has here.
    if (m_window->rightPanel()->width() > 0) {
        m_preferredDetachedWindowSize = QSizeF(m_window->rightPanel()->size());
    }
    auto* received = m_receiveSharingViewController.get();
    // The received sharing is refitted unless it sits in the roster slot. In that case, or when
    // there is none, a whiteboard is refitted instead.
    if (received && m_leftPanel->contentComponentViewController() != received) {
        received->fitToWindowSize();
    } else if (m_whiteboardViewController) {
        m_whiteboardViewController->fitToWindowSize();
    }
    m_leftPanel->refreshPopovers();
}

void VQX3ConferenceWindowController::windowDidChangeFullScreen() {
    // The width the right panel opens with next is the width its component has now, 0
    // when there is none.
    QWidget* view = m_rightPanelController ? m_rightPanelController->view() : nullptr;
    // A stored 0 is meaningful: addContentView then falls back to the room the window has, or to
    // the initial width, and does not reuse a width from the other window state.
    m_rightPanelPreferredWidth = view ? view->width() : 0;
}

// Serves several watched objects: the conference window, its right panel, the detached windows and
// the view under the application picker. Only a key press taken by the dial pad is consumed; other
// events are looked at and then passed on to their receiver.
bool VQX3ConferenceWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The application picker covers the content area as it resizes.
    if (event->type() == QEvent::Resize && m_applicationPicker && watched == m_applicationPicker->parentWidget()) {
        m_applicationPicker->setGeometry(static_cast<QWidget*>(watched)->rect());
    }
    // Keys are taken from the conference window alone. A detached window's key presses go on to
    // that window as usual.
    if (event->type() == QEvent::KeyPress && watched == m_window.get() && keyDown(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    auto* window = qobject_cast<QWidget*>(watched);
    const bool delegated =
        window && (window == m_window.get() || m_delegatingWindows.contains(QPointer<QWidget>(window)));
    // From here on just the conference window, the detached windows and the right panel's resize
    // matter. Other events, such as a paint of the right panel, are passed on at once.
    if (!delegated && !(event->type() == QEvent::Resize && watched == m_window->rightPanel())) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Move:
        // Moving the conference window, or a detached one, ends its re-placing. Going
        // into full screen and back is no move of the user's.
        if (delegated && window->isVisible() && window->windowState() == Qt::WindowNoState &&
            !m_changingState.contains(window)) {
            const QPoint at = window->pos();
            const auto known = m_normalPositions.constFind(window);
            // A move counts as the user's when no placement is under way and the position differs
            // from the recorded one. From (200, 100) to (260, 100) sets m_windowDidMove; a
            // repeated (200, 100) does not, nor does the first move of a window without a record.
            if (!m_placingWindow && known != m_normalPositions.constEnd() && *known != at) {
                m_windowDidMove = true;
            }
            // Recorded also during a placement, so that the controller's own moves become the
            // reference for the next comparison.
            m_normalPositions.insert(window, at);
        }
        break;
    case QEvent::Resize:
        // The conference window's own resizes count even while its right panel is empty
        // (squeezed to no width, it does not resize with the window).
        if (watched == m_window->rightPanel() || delegated) {
            windowDidResize();
        }
        break;
    case QEvent::WindowStateChange:
        if (delegated) {
            // The new size and place are laid out by then.
            m_changingState.insert(window);
            std::weak_ptr<VQX3ConferenceWindowController> weak = weak_from_this();
            QPointer<QWidget> changed(window);
            QTimer::singleShot(0, this, [weak, changed] {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                self->m_changingState.remove(changed.data());
                // Back in its normal state, the window may sit somewhere new. Recording that place
                // now keeps it from being taken for a move by the user later.
                if (changed && changed->windowState() == Qt::WindowNoState) {
                    self->m_normalPositions.insert(changed, changed->pos());
                }
                self->windowDidChangeFullScreen();
            });
        }
        break;
    case QEvent::Close:
        // Only a detached window's close brings its component back; the conference
        // window's is told and goes on.
        if (delegated) {
            windowShouldClose(window);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// --- Branding ------------------------------------------------------------------------------------

bool VQX3ConferenceWindowController::canDisplayBrandingData() const {
    // All conditions have to hold at once: a component with a branding view in the right panel,
    // downloaded data, and no splash shown yet. displayBrandingData sets the last flag, so the
    // logo appears once per window.
    auto session = m_callSession.lock();
    return m_rightPanelController && m_rightPanelController->brandingView() && session &&
           !session->meeting().brandingData().isEmpty() && !m_dontDisplayBrandingData;
}

void VQX3ConferenceWindowController::didDownloadBrandingData() {
    if (!canDisplayBrandingData()) {
        return;
    }
    displayBrandingData(m_callSession.lock()->meeting().brandingData(), m_rightPanelController->brandingView());
}

// Scales the logo down to at most 40% of the view along its tighter side, keeping its proportions
// and never enlarging it. In a view of 800 by 600, a logo of 400 by 100 fills relatively more
// width (0.5 against 0.17), so it becomes 320 by 80. One of 100 by 300 is limited by height and
// becomes 80 by 240, and one of 100 by 20 keeps its size. An empty view or image gives an empty
// size.
QSize VQX3ConferenceWindowController::brandingLogoSize(const QSize& view, const QSize& image) {
    if (view.isEmpty() || image.isEmpty()) {
        return QSize();
    }
    const double rw = double(image.width()) / view.width();
    const double rh = double(image.height()) / view.height();
    const double aspect = double(image.width()) / image.height();
    if (rw > rh) {
        const double width = std::min(double(image.width()), 0.4 * view.width());
        return QSize(int(std::lround(width)), int(std::lround(width / aspect)));
    }
    const double height = std::min(double(image.height()), 0.4 * view.height());
    return QSize(int(std::lround(height * aspect)), int(std::lround(height)));
}

void VQX3ConferenceWindowController::displayBrandingData(const QHash<QString, QImage>& data, QWidget* view) {
    const QImage logo = data.value(QStringLiteral("ic_branding_customlogo.png"));
    // Without a logo the method returns before the flag is set, so branding data that comes later
    // can still be shown.
    if (!view || logo.isNull()) {
        return;
    }
    m_dontDisplayBrandingData = true;
    auto* overlay = new QLabel(view);
    overlay->setObjectName(VQX3AutomationConferenceBrandingSplashIdentifier);
    // Clicks on the splash stop there and do not reach the component's view beneath it.
    overlay->setAttribute(Qt::WA_NoMousePropagation);
    overlay->setAutoFillBackground(true);
    QPalette palette = overlay->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    overlay->setPalette(palette);
    overlay->setAlignment(Qt::AlignCenter);
    overlay->setGeometry(view->rect());
    // An empty size comes back when the view has not been laid out yet; the logo is then used
    // unscaled, because scaling to an empty size would give an empty picture.
    const QSize size = brandingLogoSize(view->size(), logo.size());
    overlay->setPixmap(
        QPixmap::fromImage(size.isEmpty() ? logo : logo.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    overlay->show();
    overlay->raise();
    m_brandingSplash = overlay;
    // Shown for 2 s, then faded out over 1 s and removed.
    QPointer<QLabel> guard(overlay);
    // The overlay is the timer's context and a child of the view, so if the component goes within
    // the two seconds, the overlay and the pending call go with it.
    QTimer::singleShot(2000, overlay, [guard] {
        if (!guard) {
            return;
        }
        auto* effect = new QGraphicsOpacityEffect(guard);
        guard->setGraphicsEffect(effect);
        // The animation is the overlay's child. It needs no separate clean-up, since removing the
        // overlay after the fade deletes it as well.
        auto* fade = new QPropertyAnimation(effect, "opacity", guard);
        fade->setDuration(1000);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        QObject::connect(fade, &QPropertyAnimation::finished, guard, [guard] {
            if (guard) {
                guard->deleteLater();
            }
        });
        fade->start();
    });
}

// --- The call's collaboration ----------------------------------------------------------------------

void VQX3ConferenceWindowController::setCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration) {
    // Connects the window to the collaboration. A null collaboration is allowed: it leaves the
    // toolbar without one and the options button disabled. The delegates are passed weakly, so the
    // collaboration does not keep this controller alive.
    m_collaboration = collaboration;
    if (collaboration) {
        collaboration->setUiDelegate(weak_from_this());
        if (auto board = collaboration->collaborationWhiteboard()) {
            board->setWhiteboardUiDelegate(weak_from_this());
        }
    }
    m_leftPanel->toolbarViewController()->setCollaboration(collaboration);
    updateCollaborationOptionsButtonState();
}

// True while this user's own sharing runs. addContentComponent relies on it to hold arriving
// content back while the window is reduced to the roster.
bool VQX3ConferenceWindowController::isLocalUserPresenting() const {
    return m_collaboration && m_collaboration->contentSharing() && m_collaboration->contentSharing()->isPresenting();
}

void VQX3ConferenceWindowController::updateCollaborationOptionsButtonState() {
    auto session = m_callSession.lock();
    // The left panel may still be missing, because the observers that call this are registered
    // before showPanelsAndVideo makes it.
    if (!session || !m_leftPanel) {
        return;
    }
    const auto local = session->conferenceLocalParticipant();
    const bool moderator = local && local->isModerator();
    const bool presenter = local && local->isPresenter();
    const bool lecturer = local && local->isLecturer();
    const bool started = m_collaboration && m_collaboration->isStarted();
    VQX3Log::info("[%@] [VQX3] updateCollaborationOptionsButtonState - collabStarted:%hhd, isModerator:%hhd, "
                  "isPresenter:%hhd, isLecturer:%hhd",
                  ClassName, started, moderator, presenter, lecturer);
    // The options need a role and something that can be shared. Moderator, presenter and lecturer
    // each suffice, and in a call with BFCP sharing no role is needed at all.
    const bool role = moderator || presenter || lecturer || session->sharing().isP2PCallBFCPSharingActive();
    // Read anew on each update. If the setting is absent, the conversion gives false and sharing
    // stays possible.
    const bool receiveOnly =
        m_session->callEngineSettings()
            .configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
            .toBool();
    bool available = false;
    // A single permitted way of sharing is enough. A presenter who may use just the whiteboard
    // gets the button enabled; the same rights without a role, or before the collaboration has
    // started, leave it disabled.
    if (m_collaboration && m_collaboration->isServiceAvailable() && started && !receiveOnly) {
        available = KXCapability::isAllowed(m_collaboration->shareApplicationWindowCapability()) ||
                    KXCapability::isAllowed(m_collaboration->shareScreenRegionCapability()) ||
                    KXCapability::isAllowed(m_collaboration->shareFullScreenCapability()) ||
                    KXCapability::isAllowed(m_collaboration->whiteboardCapability());
    }
    m_leftPanel->toolbarViewController()->setCollaborationOptionsEnabled(role && available);
}

void VQX3ConferenceWindowController::updateCollaborationStateWithEnableCollaboration(bool enableCollaboration) {
    updateCollaborationOptionsButtonState();
    auto session = m_callSession.lock();
    // The options open by themselves just after a collaboration has been initialized in a call
    // escalated from point to point. A later change of capabilities passes false, so it does not
    // open them again.
    if (enableCollaboration && session && session->sharing().escalatedFromP2P()) {
        m_leftPanel->toolbarViewController()->showCollaborationOptions();
    }
    enableChatIfNeeded();
}

void VQX3ConferenceWindowController::didInitializeCollaboration() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("didInitializeCollaboration"));
    updateCollaborationStateWithEnableCollaboration(true);
}

void VQX3ConferenceWindowController::didChangeCapabilities() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("didChangeCapabilities"));
    updateCollaborationStateWithEnableCollaboration(false);
}

void VQX3ConferenceWindowController::didEndCollaboration() { updateCollaborationOptionsButtonState(); }

// Pauses or resumes the incoming sharing on request. m_receivingSharingEnabled holds the last
// wish, and an equal wish is skipped, so repeated mode reports do not send repeated requests.
// Without a collaboration just the wish is recorded.
void VQX3ConferenceWindowController::setReceivingSharingEnabled(bool enabled) {
    if (enabled == m_receivingSharingEnabled) {
        return;
    }
    m_receivingSharingEnabled = enabled;
    const QString calledFrom = m_collaboration ? m_collaboration->description() : QString();
    VQX3Log::info("[%@] Enabling receiving sharing '%hhd'.. { Called from: %@ }", ClassName, enabled, calledFrom);
    if (!m_collaboration) {
        return;
    }
    // The flag follows what the collaboration really does: a refused or failed request
    // leaves it as the reception stands, so that a later request is not skipped.
    std::weak_ptr<VQX3ConferenceWindowController> weak = weak_from_this();
    // Also called on success, then without an error, and does nothing in that case. The controller
    // is held weakly, because the answer may come after the window has gone.
    auto showError = [weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!error || !self) {
            return;
        }
        if (self->m_collaboration) {
            // Example: entering slide mode sets the flag to false and asks for a pause. If that is
            // refused, the reception still runs and the flag returns to true, so entering slide
            // mode again sends a new request and is not skipped as equal.
            self->m_receivingSharingEnabled = !self->m_collaboration->isReceivingSharingPaused();
        }
        // A refusal by the capability is logged by the collaboration; a failure is shown.
        if (error->domain() != KXErrorDomain || error->code() != KXErrorCapabilityDenied) {
            self->m_session->alertHandler().handleError(*error);
        }
    };
    // The collaboration's real state decides whether a request is needed, since the flag may
    // differ from it: a resume is sent just when paused, a pause just when running.
    const bool paused = m_collaboration->isReceivingSharingPaused();
    if (enabled) {
        if (paused) {
            m_collaboration->resumeReceivingSharingWithCompletionHandler(showError);
        } else {
            VQX3Log::warn("[%@] Not resuming receiving sharing, because it is already resumed.. { Called from: %@ }",
                          ClassName, calledFrom);
        }
    } else if (!paused) {
        m_collaboration->pauseReceivingSharingWithCompletionHandler(showError);
    } else {
        VQX3Log::warn("[%@] Not pausing receiving sharing, because it is already paused.. { Called from: %@ }",
                      ClassName, calledFrom);
    }
}

void VQX3ConferenceWindowController::collaborationComponentViewControllerDidChangeContentMode(
    VQX3CollaborationComponentViewController* component, VQX3CollaborationContentMode contentMode) {
    // Content waiting behind the current one may also report a mode; that must not pause or resume
    // what the user sees now. Slide mode pauses, the other modes resume.
    if (component && component == m_collaborationViewController) {
        setReceivingSharingEnabled(contentMode != VQX3CollaborationContentMode::Slide);
    }
}

void VQX3ConferenceWindowController::placeContentComponent(VQX3CollaborationComponentViewController* component) {
    // The component must not be null. If it is already the current content, startContentComponent
    // leaves it in place, but it is still told that it appeared, as happens when a whiteboard
    // starts again.
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("placeContentComponent:"),
                  component->objectName());
    startContentComponent(component);
    updateSwapabilityAndDetachability();
    component->viewDidAppear();
}

// Takes a component out for good, whether it is the current content or waits behind it. Its view
// is deleted too, so the component cannot be placed again; callers release it right afterwards.
// Null is accepted, which lets the end callbacks pass an empty pointer.
void VQX3ConferenceWindowController::dropContentComponent(VQX3CollaborationComponentViewController* component) {
    if (!component) {
        return;
    }
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("dropContentComponent:"),
                  component->objectName());
    if (component == m_collaborationViewController) {
        endContentComponent();
    } else {
        // Waiting content is in no member that endContentComponent looks at, so it is removed from
        // any place it may still hold and closed directly.
        removeContentComponent(component);
        component->close();
    }
    // The component made its view; it goes with it.
    if (QWidget* view = component->view()) {
        // The view has no parent left to delete it. The deletion is deferred to the event loop, so
        // a drop set off by one of the view's own events does not destroy it under that event.
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
    updateSwapabilityAndDetachability();
}

void VQX3ConferenceWindowController::updateCollaborationMode() {
    auto* content = qobject_cast<VQX3CollaborationComponentViewController*>(m_collaborationViewController.data());
    if (!content) {
        return;
    }
    // The roster slot is narrow, so the toolbar is compact there and extended anywhere else, a
    // detached window included. The whiteboard follows the same place with its own compact form.
    const bool inRoster = m_leftPanel->contentComponentViewController() == content;
    if (auto* toolbar = content->toolbarViewController()) {
        toolbar->setMode(inRoster ? VQX3CollaborationToolbarMode::Compact : VQX3CollaborationToolbarMode::Extended);
    }
    if (content == m_whiteboardViewController.get()) {
        m_whiteboardViewController->setCompact(inRoster);
    }
}

// Received screen sharing.

void VQX3ConferenceWindowController::didInitialRecivingContentSharing(
    const std::shared_ptr<VQX3ContentSharing>& contentSharing, const Participant& presenter) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("didInitialRecivingContentSharing:presenter:"),
                  m_collaboration ? m_collaboration->description() : QString());
    auto session = m_callSession.lock();
    if (!session || !contentSharing) {
        return;
    }
    // A receiver left from an earlier sharing is dropped while the member still owns it; the
    // assignment below would destroy it first and leave its view in the window.
    if (m_receiveSharingViewController) {
        dropContentComponent(m_receiveSharingViewController.get());
    }
    // Made when the sharing is initialized, before it starts, so didStartReceivingContentSharing
    // finds a component that is already in place.
    m_receiveSharingViewController = std::make_shared<VQX3ReceiveContentSharingViewController>(
        m_session, contentSharing, m_collaboration, session->conferenceLocalParticipant(), presenter, weak_from_this());
    m_receiveSharingViewController->setObjectName(VQX3AutomationReceiveContentSharingViewControllerIdentifier);
    placeContentComponent(m_receiveSharingViewController.get());
}

void VQX3ConferenceWindowController::didStartReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) {
    if (m_receiveSharingViewController) {
        m_receiveSharingViewController->didStartReceivingContentSharing();
    }
}

void VQX3ConferenceWindowController::didChangeReceivedFrame() {
    // Refitted on the next turn: the frame's new size is known by then.
    std::weak_ptr<VQX3ReceiveContentSharingViewController> weak = m_receiveSharingViewController;
    QTimer::singleShot(0, this, [weak] {
        if (auto component = weak.lock()) {
            component->fitToWindowSize();
        }
    });
}

void VQX3ConferenceWindowController::didPauseReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) {
    if (m_receiveSharingViewController) {
        m_receiveSharingViewController->updatePauseOverlayVisibility();
    }
}

void VQX3ConferenceWindowController::didResumeReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) {
    if (m_receiveSharingViewController) {
        m_receiveSharingViewController->updatePauseOverlayVisibility();
    }
}

void VQX3ConferenceWindowController::didEndReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>&) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("didEndReceivingContentSharing:"),
                  m_collaboration ? m_collaboration->description() : QString());
    // Moved out of the member before the drop. Resizes during the removal then no longer refit
    // this component, and showRemainingContentComponent does not find it. The local pointer keeps
    // it alive until the method returns.
    auto ended = std::move(m_receiveSharingViewController);
    dropContentComponent(ended.get());
    showRemainingContentComponent();
}

// Received library sharing.

void VQX3ConferenceWindowController::didStartReceivingLibrarySharing(
    const std::shared_ptr<VQX3LibrarySharing>& librarySharing, const Participant& presenter) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("didStartReceivingLibrarySharing:presenter:"),
                  m_collaboration ? m_collaboration->description() : QString());
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    if (m_receiveLibrarySharingViewController) {
        // Every slide the presenter shares tells the window again: the same sharing keeps
        // its component (and the user's zoom).
        auto* current =
            qobject_cast<VQX3ReceiveLibrarySharingViewController*>(m_receiveLibrarySharingViewController.get());
        if (current && current->librarySharing() == librarySharing) {
            return;
        }
        // A different sharing replaces the old one. Its component is dropped before the member is
        // overwritten, as for the received screen sharing.
        dropContentComponent(m_receiveLibrarySharingViewController.get());
    }
    m_receiveLibrarySharingViewController = std::make_shared<VQX3ReceiveLibrarySharingViewController>(
        librarySharing, m_collaboration, session->conferenceLocalParticipant(), presenter, weak_from_this());
    m_receiveLibrarySharingViewController->setObjectName(VQX3AutomationReceiveLibrarySharingViewControllerIdentifier);
    placeContentComponent(m_receiveLibrarySharingViewController.get());
}

void VQX3ConferenceWindowController::didEndReceivingLibrarySharing(const std::shared_ptr<VQX3LibrarySharing>&) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("didEndReceivingLibrarySharing:"),
                  m_collaboration ? m_collaboration->description() : QString());
    // Emptied first for the same reason as with the screen sharing: the component that has ended
    // must not be found among the remaining ones.
    auto ended = std::move(m_receiveLibrarySharingViewController);
    dropContentComponent(ended.get());
    showRemainingContentComponent();
}

// The whiteboard.

void VQX3ConferenceWindowController::didStartSharingWhiteboard(const std::shared_ptr<KXWhiteboard>&,
                                                               const std::shared_ptr<KXWhiteboardSurface>& surface,
                                                               const QString& participant) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("didStartSharingWhiteboard:surface:participant:"),
                  m_collaboration ? m_collaboration->description() : QString());
    // Session, collaboration whiteboard and its board all have to exist; otherwise the start is
    // ignored and no component is made.
    auto session = m_callSession.lock();
    auto board = m_collaboration ? m_collaboration->collaborationWhiteboard() : nullptr;
    if (!session || !board || !board->whiteboard()) {
        return;
    }
    // The component is made once and reused while it exists. A repeated start leads just to
    // placing it again, so the drawing made so far is kept.
    if (!m_whiteboardViewController) {
        // The collaboration's own board, whatever board the start named.
        const auto sdkBoard = board->whiteboard();
        const auto local = session->conferenceLocalParticipant();
        // The name from the conference is preferred; without a local participant the board's own
        // user name stands in. The same name goes to the drawing.
        const QString localName = local ? local->displayName() : sdkBoard->localUserName();
        // Whether the local user started the board is judged by comparing names. An empty
        // participant name counts as somebody else, even if the local name is empty too.
        const bool presenterIsLocal = !participant.isEmpty() && participant == localName;
        auto drawing = KXWhiteboardDrawing::create(sdkBoard->board(), localName, local);
        m_whiteboardViewController = std::make_shared<VQX3WhiteboardViewController>(
            sdkBoard, surface, std::move(drawing), local, participant, presenterIsLocal, m_session->alertHandler(),
            weak_from_this(), m_collaboration);
        m_whiteboardViewController->setObjectName(VQX3AutomationWhiteboardViewControllerIdentifier);
        // The component keeps the stop handler. A strong pointer in it would hold the whiteboard
        // for as long as the component lives.
        std::weak_ptr<VQX3Whiteboard> weakBoard = board;
        m_whiteboardViewController->setStopSharingHandler([weakBoard] {
            if (auto current = weakBoard.lock()) {
                current->stopWhiteboardSharingWithCompletionHandler();
            }
        });
        m_whiteboardViewController->setRosterToggleButton(m_window->toggleRosterButton());
        // The board's surface changes reach the component through the collaboration.
        board->setWhiteboardDelegate(m_whiteboardViewController);
    }
    placeContentComponent(m_whiteboardViewController.get());
}

void VQX3ConferenceWindowController::didFinishSharingWhiteboard(const std::shared_ptr<KXWhiteboard>&) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("didFinishSharingWhiteboard:"),
                  m_collaboration ? m_collaboration->description() : QString());
    // Closed in any case, before the check below, so that the options do not stay open for a
    // whiteboard that has finished without ever having had a component here.
    m_leftPanel->toolbarViewController()->closeCollaborationOptions();
    if (!m_whiteboardViewController) {
        return;
    }
    // Moved out before dropping, so the finished board is not offered again as remaining content.
    auto ended = std::move(m_whiteboardViewController);
    dropContentComponent(ended.get());
    showRemainingContentComponent();
}

void VQX3ConferenceWindowController::showRemainingContentComponent() {
    // Content that a later one replaced, still running, comes back when that one ends.
    if (m_collaborationViewController) {
        return;
    }
    // Just the first one still running is brought back, in this order: received screen sharing,
    // library sharing, whiteboard. The others go on waiting. The casts give the list a single
    // element type.
    for (auto* remaining :
         {static_cast<VQX3CollaborationComponentViewController*>(m_receiveSharingViewController.get()),
          m_receiveLibrarySharingViewController.get(),
          static_cast<VQX3CollaborationComponentViewController*>(m_whiteboardViewController.get())}) {
        if (remaining) {
            placeContentComponent(remaining);
            return;
        }
    }
}

// The local user presents.

void VQX3ConferenceWindowController::startContentSharingForCollaboration(
    const std::shared_ptr<VQX3Collaboration>& collaboration) {
    // Applies to this window's collaboration, and just when something is in the right panel and
    // the roster slot is free. A second call therefore finds the right panel empty and does
    // nothing.
    if (collaboration != m_collaboration || !m_rightPanelController || m_leftPanel->contentComponentViewController()) {
        return;
    }
    // The window shrinks to the roster while the user presents.
    VQX3DetachableViewController* right = m_rightPanelController;
    // Kept for the return: removeContentSharingForCollaboration brings the content back through
    // addContentView, which opens at this width.
    if (right->view() && right->view()->width() > 0) {
        m_rightPanelPreferredWidth = right->view()->width();
    }
    m_window->setRightPanelView(nullptr);
    m_rightPanelController = nullptr;
    // The video stays visible in the roster while presenting, unless it has its own window.
    // Collaboration content gets no place here; it remains in m_collaborationViewController and
    // waits.
    if (m_videoComponent && !m_videoComponent->isDetached()) {
        m_leftPanel->addContentComponent(m_videoComponent.get());
    }
    if (!m_window->isFullScreen()) {
        // The same size as when the right panel empties in removeContentComponent. A full-screen
        // window keeps its size.
        m_window->resize(std::max(m_window->leftPanel()->width(), VQX3ConferenceWindow::InitialSize.width()),
                         m_window->height());
    }
    updateVideoComponentMode();
    updateCollaborationMode();
    updateFullscreenCollectionBehaviour();
    updateSwapabilityAndDetachability();
}

void VQX3ConferenceWindowController::removeContentSharingForCollaboration(
    const std::shared_ptr<VQX3Collaboration>& collaboration) {
    // Full screen is left when no component in the roster slot can fill the window afterwards, and
    // in the BFCP case regardless of the slot.
    if ((!m_leftPanel->contentComponentViewController() || m_BFCPConference) && m_window->isFullScreen()) {
        m_window->showNormal();
    }
    if (m_BFCPConference && m_videoComponent && m_videoComponent->isDetached()) {
        if (QWidget* detached = m_videoComponent->detachedWindow(); detached && detached->isFullScreen()) {
            // The detached window leaves full screen before its component is closed.
            detached->showNormal();
        }
        m_videoComponent->close();
    }
    // If the right panel is occupied, the window was not reduced to the roster, or has already
    // been filled again, and there is nothing to bring back.
    if (collaboration != m_collaboration || m_rightPanelController) {
        return;
    }
    // What waited in the roster slot returns to the content area.
    if (VQX3DetachableViewController* waiting = m_leftPanel->contentComponentViewController()) {
        // The slot is freed first, so that addContentComponent finds the component in one place at
        // most.
        m_leftPanel->removeContentComponent();
        addContentComponent(waiting);
    }
    // Content that came while presenting is shown now.
    if (m_collaborationViewController && m_rightPanelController != m_collaborationViewController &&
        m_leftPanel->contentComponentViewController() != m_collaborationViewController &&
        !m_collaborationViewController->isDetached()) {
        // Say the video waited in the roster and a sharing arrived meanwhile: the video has just
        // gone to the right panel, and adding the sharing now sends it back to the roster slot.
        // This depends on isLocalUserPresenting already being false, as addContentComponent would
        // otherwise keep the content waiting.
        addContentComponent(m_collaborationViewController);
    }
}

// The application picker inside the content area.

bool VQX3ConferenceWindowController::canShowSharingApplicationSelectionView() const {
    // The picker needs a laid-out view to cover, so it can be shown in the window only while the
    // right panel has a component with a view.
    return m_rightPanelController != nullptr && m_rightPanelController->view();
}

void VQX3ConferenceWindowController::showSharingApplicationSelectionView(QWidget* view) {
    // Shows the picker as a child over the component's view. A request without a picker or without
    // content is ignored, so callers ask canShowSharingApplicationSelectionView if they need to
    // know.
    if (!view || !canShowSharingApplicationSelectionView()) {
        return;
    }
    QWidget* host = m_rightPanelController->view();
    view->setParent(host);
    view->setGeometry(host->rect());
    // The picker is in no layout, so it would keep its first size. The filter lets eventFilter
    // adjust it whenever the view beneath resizes.
    host->installEventFilter(this);
    view->show();
    view->raise();
    m_applicationPicker = view;
    if (m_whiteboardViewController) {
        // The whiteboard takes its compact form while the picker is up; addWhiteboardToolbar gives
        // the full form back.
        m_whiteboardViewController->setCompact(true);
    }
}

void VQX3ConferenceWindowController::addWhiteboardToolbar() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("addWhiteboardToolbar"),
                  m_collaboration ? m_collaboration->description() : QString());
    if (m_whiteboardViewController) {
        m_whiteboardViewController->setCompact(false);
    }
}

// The text also serves as the key by which the alert is found and closed, so showing and closing
// must both use this method and not a string of their own.
QString VQX3ConferenceWindowController::serviceInterruptionWarningMessage() {
    return VQX3LocalizedString("kVQX3ConferenceWindowServiceInterruptionWarningMessage",
                               "Sorry there was a service interruption that may impact your meeting experience. If "
                               "the problem persists, please try ending and rejoining the conference");
}

void VQX3ConferenceWindowController::conferenceServiceDidBecomeUnavailable(const Notification& notification) {
    // Just the failed recovery of the connection is worth a warning. Other error codes, and a
    // notification without an error value, are ignored.
    const QVariant value = notification.userInfo.value(VQX3ConferenceServiceErrorKey);
    if (!value.canConvert<Error>() || value.value<Error>().code() != KXErrorConferenceConnectionFailedToRecover) {
        return;
    }
    const QString message = serviceInterruptionWarningMessage();
    auto& alerts = m_session->alertHandler();
    // An earlier warning with the same text is closed first, so repeated failures leave one alert
    // open and not a stack of them.
    alerts.closeAlertForMessage(message);
    alerts.showAlertWithMessage(message, VQX3AlertImageType::None,
                                QStringList{VQX3LocalizedString(
                                    "kVQX3ConferenceWindowDismissServiceInterruptionWarningButtonTitle", "Dismiss")},
                                VQX3ConferenceWindowIdentifier, VQX3AlertHandler::ButtonHandler());
}

// Gives the characters to send to the dial pad, or an empty string when the key is not for it. A
// "5" passes; Return, Escape and Backspace carry control characters and do not, and a lone Shift
// has no text at all. Without a call that can take tones, nothing passes.
QString VQX3ConferenceWindowController::dialPadStringForKeyEvent(const QKeyEvent& event) const {
    const QString text = event.text();
    const bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
    auto sessions = m_session->callSessionManager();
    if (!printable || !sessions || !sessions->findActiveCallForDTFMTone()) {
        return QString();
    }
    return text;
}

// True tells eventFilter that the key is used up, so the window does not handle it as well. The
// text goes to the main window's dial pad; without a main window the key is left to its usual
// handling.
bool VQX3ConferenceWindowController::keyDown(const QKeyEvent& event) {
    const QString text = dialPadStringForKeyEvent(event);
    if (text.isEmpty()) {
        return false;
    }
    auto windows = m_session->windowManager();
    auto main = windows ? windows->mainWindowController() : nullptr;
    if (!main) {
        return false;
    }
    main->toggleMainWindowDialPadWithString(text);
    return true;
}
