/*
 * Picks the touch bar for the main window's current call and works out what its controls show.
 * VQX3MainWindowCallTouchBars searches for a call at each request, passes its id to the matching
 * controller and returns that controller's bar. The controllers keep the id rather than the call,
 * and go back through the shared calls session whenever they refresh or a button is clicked.
 * Static functions compute the displayed values from the call and the previous values, so a field
 * can keep what it showed before.
 */
#include "VQX3CallTouchBarControllers.h"

#include "VQX3TouchBarManager.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallsSession.h"

namespace {
// Gives null while the session has no call manager, so callers test the result before using it.
std::shared_ptr<VQX3CallSession> sessionWithId(VQX3CallsSession& session, qint64 callId) {
    auto manager = session.callSessionManager();
    return manager ? manager->callSessionWithID(callId) : nullptr;
}
} // namespace

// --- Active call ---------------------------------------------------------------------

std::unique_ptr<VQX3ActiveCallTouchBarController>
VQX3ActiveCallTouchBarController::create(std::shared_ptr<VQX3CallsSession> session) {
    if (!VQX3TouchBarManager::touchBarAvailable()) {
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<VQX3ActiveCallTouchBarController>(new VQX3ActiveCallTouchBarController(std::move(session)));
}

// Order matters, since the items are listed as they are to appear. A video call with moderator
// controls gives five: end, hold, block video, mute, moderator. An audio call without them gives
// three: end, hold, mute.
QList<VQX3CallTouchBarItem> VQX3ActiveCallTouchBarController::items(bool callHasVideo, bool conferenceModeratorItems) {
    QList<VQX3CallTouchBarItem> items{{QStringLiteral("VQX3TouchBar.endCall.customizationLabel"),
                                       QStringLiteral("End call"), QStringLiteral("ic_touchbar_end")},
                                      {QStringLiteral("VQX3TouchBar.holdCallItem.customizationLabel"),
                                       QStringLiteral("Hold call"), QStringLiteral("ic_touchbar_hold")}};
    if (callHasVideo) {
        items << VQX3CallTouchBarItem{QStringLiteral("VQX3TouchBar.blockVideoItem.customizationLabel"),
                                      QStringLiteral("Block video"), QStringLiteral("ic_touchbar_mute_video")};
    }
    items << VQX3CallTouchBarItem{QStringLiteral("VQX3TouchBar.muteCallItem.customizationLabel"),
                                  QStringLiteral("Mute call"), QStringLiteral("ic_touchbar_mute_audio")};
    if (conferenceModeratorItems) {
        items << VQX3CallTouchBarItem{QStringLiteral("VQX3TouchBar.conferenceModerator.customizationLabel"),
                                      QStringLiteral("Conference moderator"),
                                      QStringLiteral("ic_touchbar_moderatorcontrol")};
    }
    return items;
}

int VQX3ActiveCallTouchBarController::buttonWidth(bool conferenceModeratorItems) {
    return conferenceModeratorItems ? VQX3TouchBarButtonSize::Small : VQX3TouchBarButtonSize::Large;
}

// Accepts null and answers false, which lets stateForCall() ask before its own null check.
bool VQX3ActiveCallTouchBarController::shouldShowConferenceModeratorItems(const VQX3CallSession* session) {
    return session && session->isConference() && session->localUserModerator();
}

VQX3CallTouchBarItem VQX3ActiveCallTouchBarController::groupItem() {
    return {QStringLiteral("VQX3TouchBar.activeCallItem.customizationLabel"), QStringLiteral("Active Call Group"),
            QString()};
}

VQX3ActiveCallTouchBarState
VQX3ActiveCallTouchBarController::stateForCall(const VQX3CallSession* session,
                                               const VQX3ActiveCallTouchBarState& previous) {
    VQX3ActiveCallTouchBarState state;
    // The width is set before the early return, so a missing call still gets one: no moderator
    // controls, therefore Large, 160.
    state.buttonWidth = buttonWidth(shouldShowConferenceModeratorItems(session));
    if (!session) {
        return state;
    }
    const auto& media = session->media();
    const bool muted = media.isAudioMuted();
    // Checks permission for what the next click would do: a muted call must allow unmuting, an
    // unmuted one must allow muting. A muted call that forbids unmuting therefore has its button
    // highlighted but disabled.
    state.muteEnabled = muted ? media.unmuteCapabilityAllowed() : media.muteCapabilityAllowed();
    state.blockVideoEnabled = media.videoBlockAllowed();
    state.muteHighlighted = muted;
    state.holdHighlighted = session->callIsHeld();
    // While the call state is Held the media's own answer is ignored. If the highlight was on
    // before the hold it stays on, even when the media reports no blocked video; any other state
    // reads the local and the remote block afresh.
    state.blockVideoHighlighted = session->callState() == KXCallState::Held
                                      ? previous.blockVideoHighlighted
                                      : media.videoBlocked() || media.isVideoBlockedByRemote();
    return state;
}

void VQX3ActiveCallTouchBarController::setCallId(qint64 callId) {
    // The id has to be stored first, because updateItems() finds the call through it.
    m_callId = callId;
    updateItems();
}

void VQX3ActiveCallTouchBarController::updateItems() {
    const auto call = session();
    // m_state goes in as the previous state and is replaced by the result, which is how the
    // block-video highlight survives from one refresh to the next.
    m_state = stateForCall(call.get(), m_state);
}

VQX3TouchBarPtr VQX3ActiveCallTouchBarController::touchBar() { return std::make_shared<VQX3TouchBar>(); }

VQX3ActiveCallTouchBarController::VQX3ActiveCallTouchBarController(std::shared_ptr<VQX3CallsSession> session)
    : m_session(std::move(session)) {
    // Q_ASSERT does nothing in a build with assertions disabled, and session() and calls()
    // dereference the pointer unchecked, so the caller must pass a non-null session.
    Q_ASSERT(m_session);
}

std::shared_ptr<VQX3CallSession> VQX3ActiveCallTouchBarController::session() const {
    return sessionWithId(*m_session, m_callId);
}

std::shared_ptr<VQX3CallSessionManager> VQX3ActiveCallTouchBarController::calls() const {
    return m_session->callSessionManager();
}

void VQX3ActiveCallTouchBarController::endCallClicked() {
    if (auto manager = calls()) {
        manager->ignoreOrEndCallWithId(m_callId);
    }
}

void VQX3ActiveCallTouchBarController::holdClicked() {
    auto manager = calls();
    if (!manager) {
        return;
    }
    auto call = session();
    // The held state is read from the call at the click, not from m_state, which may date from an
    // earlier refresh. A call that is not found takes the hold branch.
    if (call && call->callIsHeld()) {
        manager->unholdCallWithId(m_callId);
    } else {
        manager->holdCallWithId(m_callId);
    }
}

void VQX3ActiveCallTouchBarController::muteClicked() {
    if (auto call = session()) {
        // m_state is not changed here; the mute highlight follows at the next updateItems().
        call->media().toggleAudioMuted();
    }
}

void VQX3ActiveCallTouchBarController::blockVideoClicked() {
    if (auto call = session()) {
        call->media().toggleVideoBlocked();
    }
}

// --- Incoming call -------------------------------------------------------------------

std::unique_ptr<VQX3IncomingCallTouchBarController>
VQX3IncomingCallTouchBarController::create(std::shared_ptr<VQX3CallsSession> session) {
    if (!VQX3TouchBarManager::touchBarAvailable()) {
        return nullptr;
    }
    return std::unique_ptr<VQX3IncomingCallTouchBarController>(
        new VQX3IncomingCallTouchBarController(std::move(session)));
}

// The list is the same for every call. Whether video may answer is expressed by answerVideoEnabled
// in the details, not by leaving the item out.
QList<VQX3CallTouchBarItem> VQX3IncomingCallTouchBarController::items() {
    // The keys keep their established spelling.
    return {{QStringLiteral("VQX3TouchBar.callerAvatarItem.customizationLabel"), QStringLiteral("Caller Avatar"),
             QStringLiteral("incoming-call-default-avatar")},
            {QStringLiteral("VQX3TouchBar.callerInfoViewItem.customizationLabel"), QStringLiteral("Caller Name"),
             QString()},
            {QStringLiteral("VQX3TouchBar.answerAudioItem.customiaztionLabel"), QStringLiteral("Answer Audio Call"),
             QStringLiteral("ic_touchbar_answer_audio")},
            {QStringLiteral("VQX3TouchBar.answerVideoItem.customiaztionLabel"), QStringLiteral("Answer Video Call"),
             QStringLiteral("ic_touchbar_answer_video")},
            {QStringLiteral("VQX3TouchBar.ignoreCallItem.customiaztionLabel"), QStringLiteral("Ignore Call"),
             QStringLiteral("ic_touchbar_ignore")}};
}

VQX3CallTouchBarItem VQX3IncomingCallTouchBarController::groupItem() {
    return {QStringLiteral("VQX3TouchBar.incomingCallItem.customizationLabel"), QStringLiteral("Incoming Call Group"),
            QString()};
}

VQX3IncomingCallTouchBarDetails
VQX3IncomingCallTouchBarController::detailsFor(bool conference, bool hasContact, bool answerVideoEnabled,
                                               const QString& remoteDisplayName, const QString& endpointType,
                                               const VQX3IncomingCallTouchBarDetails& previous) {
    // Starting from the previous details is what preserves the fields not assigned below. With a
    // previous name "Ann" and an empty remoteDisplayName, the name remains "Ann".
    VQX3IncomingCallTouchBarDetails details = previous;
    // A conference takes precedence over a contact, so its picture is used even when a contact was
    // found. With neither, both avatar fields stay as they were.
    if (conference) {
        details.avatarImageName = QStringLiteral("conference-avatars");
        details.avatarFollowsContact = false;
    } else if (hasContact) {
        details.avatarFollowsContact = true;
    }
    details.answerVideoEnabled = answerVideoEnabled;
    if (!remoteDisplayName.isEmpty()) {
        details.name = remoteDisplayName;
    }
    // An empty type hides the field but leaves the old text stored: after "Work", an empty type
    // gives endpointTypeShown false with endpointType still "Work". Readers must check the flag
    // first.
    details.endpointTypeShown = !endpointType.isEmpty();
    if (details.endpointTypeShown) {
        details.endpointType = endpointType;
    }
    return details;
}

void VQX3IncomingCallTouchBarController::setCallId(qint64 callId) {
    m_callId = callId;
    updateTouchBarItems();
}

// The details change only when the contact lookup calls its handler, so details() may still hold
// the earlier values after this returns. Without a call nothing is looked up and the details stay
// unchanged.
void VQX3IncomingCallTouchBarController::updateTouchBarItems() {
    auto call = session();
    if (!call) {
        return;
    }
    // The handler may run after the controller or the call is gone. m_alive expires with the
    // controller and tells the handler whether `this` still exists; the weak call keeps a pending
    // lookup from prolonging the call's life.
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<VQX3CallSession> weakCall = call;
    call->identity().remoteContactWithCompletionHandler(
        [this, alive, weakCall](const std::optional<VQX3CallSession::ResolvedContact>& resolved,
                                const std::optional<Error>&) {
            auto call = weakCall.lock();
            // This test must come before any use of a member, as `this` dangles once m_alive has
            // expired.
            if (!alive.lock() || !call) {
                return;
            }
            // The cast makes no runtime check, so the resolved contact must really be a
            // VQX3Contact. A missing result or a null contact both end up as null, meaning no
            // contact.
            const auto contact =
                resolved ? std::static_pointer_cast<VQX3Contact>(resolved->contact) : std::shared_ptr<VQX3Contact>();
            // Stays empty without a contact or a matching endpoint, which makes detailsFor() hide
            // the type.
            QString endpointType;
            if (contact) {
                if (const auto endpoint = contact->phoneEndpointForAddress(contact->phoneAddress())) {
                    endpointType = endpoint->typeName();
                }
            }
            const auto gates = call->videoFeatureManager();
            // Needs a call with video and a feature manager that accepts it; the null test on the
            // manager has to precede its use.
            const bool video = call->media().callHasVideo() && gates && gates->videoCallCanBeAccepted(*call);
            m_details =
                detailsFor(call->isConference(), contact != nullptr, video,
                           call->identity().remoteDisplayNameForRemoteContact(resolved), endpointType, m_details);
        });
}

VQX3TouchBarPtr VQX3IncomingCallTouchBarController::touchBar() {
    if (!m_touchBar) {
        m_touchBar = std::make_shared<VQX3TouchBar>();
        m_touchBar->setPriority(VQX3TouchBar::IncomingCallPriority);
    }
    return m_touchBar;
}

VQX3IncomingCallTouchBarController::VQX3IncomingCallTouchBarController(std::shared_ptr<VQX3CallsSession> session)
    : m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

std::shared_ptr<VQX3CallSession> VQX3IncomingCallTouchBarController::session() const {
    return sessionWithId(*m_session, m_callId);
}

std::shared_ptr<VQX3CallSessionManager> VQX3IncomingCallTouchBarController::calls() const {
    return m_session->callSessionManager();
}

void VQX3IncomingCallTouchBarController::answerAudioClicked() {
    auto manager = calls();
    if (!manager) {
        return;
    }
    auto call = session();
    // A call that is not found counts as not remote and goes to the accept path.
    if (call && call->callIsRemote()) {
        manager->joinCallWithId(m_callId);
    } else {
        manager->acceptAudioCallWithId(m_callId);
    }
}

void VQX3IncomingCallTouchBarController::answerVideoClicked() {
    if (auto manager = calls()) {
        manager->acceptVideoCallWithId(m_callId, 3);
    }
}

void VQX3IncomingCallTouchBarController::ignoreClicked() {
    if (auto manager = calls()) {
        manager->ignoreOrEndCallWithId(m_callId);
    }
}

// --- The main window's choice ----------------------------------------------------------

VQX3IncomingCallTouchBarController* VQX3MainWindowCallTouchBars::incomingCallTouchBarController() {
    // If create() gives nothing, the member stays null and the next request tries again. The
    // returned pointer remains owned by this object.
    if (!m_incoming) {
        m_incoming = VQX3IncomingCallTouchBarController::create(m_session);
    }
    return m_incoming.get();
}

VQX3ActiveCallTouchBarController* VQX3MainWindowCallTouchBars::activeCallTouchBarController() {
    if (!m_active) {
        m_active = VQX3ActiveCallTouchBarController::create(m_session);
    }
    return m_active.get();
}

VQX3MainWindowCallTouchBars::VQX3MainWindowCallTouchBars(std::shared_ptr<VQX3CallsSession> session)
    : m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

VQX3TouchBarPtr VQX3MainWindowCallTouchBars::touchBar() {
    if (!VQX3TouchBarManager::touchBarAvailable()) {
        // The bar can be requested many times, so the flag limits the message to the first one.
        if (!m_unavailableLogged) {
            m_unavailableLogged = true;
            VQX3Log::info("[%@] No touch bar is not available. { Called from: %@ }", ClassName,
                          QStringLiteral("touchBar"));
        }
        return nullptr;
    }
    auto manager = m_session->callSessionManager();
    if (!manager) {
        return nullptr;
    }
    auto incoming = manager->findIncomingCall();
    // An ignored ringing call is passed over, so an active or held call can have the bar instead.
    if (incoming && incoming->callState() != KXCallState::Ignored) {
        if (auto* controller = incomingCallTouchBarController()) {
            // The id is set at each request, which also starts a new contact lookup; the kept bar
            // is returned without checking whether that lookup has answered.
            controller->setCallId(incoming->callId());
            return controller->touchBar();
        }
        // A ringing call without a controller ends the search: the active call's bar is not
        // offered in its place.
        return nullptr;
    }
    // With one call active and another on hold, the active one wins; the held call is sought only
    // when no call is active.
    auto call = manager->findActiveCall();
    if (!call) {
        call = manager->findHeldCall();
    }
    if (!call) {
        return nullptr;
    }
    if (auto* controller = activeCallTouchBarController()) {
        controller->setCallId(call->callId());
        return controller->touchBar();
    }
    return nullptr;
}
