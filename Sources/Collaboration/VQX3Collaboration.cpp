/*
 * Wraps one SDK collaboration and turns its events into state flags, notifications, and calls to
 * the UI delegate or to the hooks in VQX3CollaborationWindows. initWithCollaboration builds the
 * wrapper together with its sharing parts and delegate links. Commands travel the other way: they
 * call the SDK with a handler built by VQX3LoggedOperation, and m_started follows once the SDK
 * answers or reports an event. Hooks and the UI delegate may be absent, so both are checked where
 * they are used. The call itself is not stored but looked up by id when needed.
 */
#include "VQX3Collaboration.h"

#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/Collaboration/VQX3CollaborationWindows.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Collaboration/VQX3Slider.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/VQX3LoggedOperation.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharing.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

namespace {
// The header defines ClassName as an inline static ahead of this line, so it is already
// initialised when this copy is made.
const QString CollaborationClass = VQX3Collaboration::ClassName;
using CollaborationOutcome = VQX3OperationOutcome<VQX3Collaboration>;

void logCollaborationCall(const char* method) {
    VQX3Log::info("[%@] Called method: %@", CollaborationClass, QString::fromLatin1(method));
}

// The setting is asked for anew on each call and not kept here. A true value stops
// offerCollaborationOptionsIfTwoParty from offering anything.
bool receiveOnlySharingEnabled(const VQX3CallSession& call) {
    return call.callEngineSettings()
        .configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
        .toBool();
}

// False when the session has no call. Null entries in the channel list are skipped, and the first
// presentation channel ends the search.
bool hasPresentationVideoChannel(const VQX3CallSession& session) {
    const auto call = session.call();
    if (!call) {
        return false;
    }
    for (const auto& channel : call->videoChannels()) {
        if (channel && channel->isPresentationChannel()) {
            return true;
        }
    }
    return false;
}

// Posted with the collaboration itself as object.
void postWithCollaboration(const QString& name, const std::shared_ptr<VQX3Collaboration>& collaboration) {
    // The variant holds a shared_ptr, so a receiver must read it back as
    // std::shared_ptr<VQX3Collaboration>, and keeping the variant keeps the collaboration alive.
    NotificationCenter::defaultCenter().post(name, QVariant::fromValue(collaboration));
}
} // namespace

VQX3Collaboration::VQX3Collaboration(Token, std::shared_ptr<VQX3CallsSession> session,
                                     std::shared_ptr<KXCollaboration> collaboration)
    : m_session(std::move(session)), m_collaboration(std::move(collaboration)) {
    // callSession() dereferences m_session without a check, so a session is a precondition of
    // construction.
    Q_ASSERT(m_session);
}

std::shared_ptr<VQX3Collaboration>
VQX3Collaboration::initWithCollaboration(std::shared_ptr<VQX3CallsSession> session,
                                         std::weak_ptr<VQX3CollaborationManager> manager,
                                         std::shared_ptr<KXCollaboration> collaboration, VQX3AlertHandler& alerts) {
    // The wrapper must be owned by a shared_ptr before it can be handed out as a delegate, which
    // is why this wiring happens here and not in the constructor. The session is copied at this
    // point because it is needed again below, while the SDK collaboration is moved and from here
    // on read through the wrapper.
    auto wrapper = std::make_shared<VQX3Collaboration>(Token{}, session, std::move(collaboration));
    const auto& sdk = wrapper->m_collaboration;
    if (sdk) {
        // Registered as a weak pointer, which does not own the wrapper, so the SDK object and the
        // wrapper do not keep each other alive through this link.
        sdk->setDelegate(std::weak_ptr<KXCollaborationDelegate>(wrapper));
    }
    // Without an SDK collaboration the three parts are still created, each around nullptr, so the
    // delegate calls below have objects to work on.
    wrapper->m_collaborationWhiteboard = VQX3Whiteboard::initWithWhiteboard(sdk ? sdk->whiteboard() : nullptr, alerts);
    // This is the last use of session and manager, so both are moved.
    wrapper->m_contentSharing = VQX3ContentSharing::initWithFrame(QRect(), sdk ? sdk->contentSharing() : nullptr,
                                                                  std::move(session), std::move(manager), alerts);
    wrapper->m_librarySharing = VQX3LibrarySharing::initWithLibrarySharing(sdk ? sdk->librarySharing() : nullptr);
    // From here on the sharing parts can report to the wrapper, and those reports are passed on to
    // whichever UI delegate is set at that moment.
    wrapper->m_contentSharing->setContentSharingDelegate(std::weak_ptr<VQX3ContentSharingDelegate>(wrapper));
    wrapper->m_librarySharing->setLibrarySharingDelegate(std::weak_ptr<VQX3LibrarySharingDelegate>(wrapper));
    return wrapper;
}

VQX3Collaboration::~VQX3Collaboration() = default;

std::shared_ptr<VQX3CallSession> VQX3Collaboration::callSession() const {
    // Nothing is cached: the lookup runs on each call, so the answer follows the session manager's
    // current list. Callers must handle nullptr, which also comes back when there is no session
    // manager.
    auto sessions = m_session->callSessionManager();
    return sessions ? sessions->callSessionWithID(qint64(callId())) : nullptr;
}

QString VQX3Collaboration::description() const {
    // The first arg() fills %1 and the second %2: call 12 with collaboration 7 gives
    // "<VQX3Collaboration callId: 12, collaborationId: 7>".
    return QStringLiteral("<VQX3Collaboration callId: %1, collaborationId: %2>").arg(callId()).arg(collaborationId());
}

// Zero stands for having no SDK collaboration. The cast to unsigned is undone by the qint64 casts
// at the places that look a call up: an id of -1 would become 18446744073709551615 here and -1
// again in callSession().
quint64 VQX3Collaboration::callId() const { return m_collaboration ? quint64(m_collaboration->callId()) : 0; }

quint64 VQX3Collaboration::collaborationId() const {
    return m_collaboration ? quint64(m_collaboration->collaborationId()) : 0;
}

bool VQX3Collaboration::isBFCPCollaboration() const {
    return m_collaboration && m_collaboration->collaborationRenderType() == KXCollaborationRenderType::BFCP;
}

// --- Capabilities -----------------------------------------------------------------------------

std::shared_ptr<KXCapability> VQX3Collaboration::contentSharingCapability() const {
    logCollaborationCall("contentSharingCapability");
    return m_collaboration ? m_collaboration->contentSharingCapability() : nullptr;
}

std::shared_ptr<KXCapability> VQX3Collaboration::receivingSharingControlCapability() const {
    return m_collaboration ? m_collaboration->receivingSharingControlCapability() : nullptr;
}

std::shared_ptr<KXCapability> VQX3Collaboration::shareFullScreenCapability() const {
    // The three sharing-source capabilities come from the SDK object behind m_contentSharing, not
    // from m_collaboration, so they give nullptr when either the wrapper or its SDK object is
    // absent.
    auto sdk = m_contentSharing ? m_contentSharing->contentSharingObject() : nullptr;
    return sdk ? sdk->shareFullScreenCapability() : nullptr;
}

std::shared_ptr<KXCapability> VQX3Collaboration::shareScreenRegionCapability() const {
    auto sdk = m_contentSharing ? m_contentSharing->contentSharingObject() : nullptr;
    return sdk ? sdk->sharedScreenRegionCapability() : nullptr;
}

std::shared_ptr<KXCapability> VQX3Collaboration::shareApplicationWindowCapability() const {
    auto sdk = m_contentSharing ? m_contentSharing->contentSharingObject() : nullptr;
    return sdk ? sdk->shareApplicationWindowCapability() : nullptr;
}

std::shared_ptr<KXCapability> VQX3Collaboration::whiteboardCapability() const {
    return m_collaboration ? m_collaboration->whiteboardCapability() : nullptr;
}

std::shared_ptr<KXCapability> VQX3Collaboration::sliderCapability() const {
    return m_collaboration ? m_collaboration->sliderCapability() : nullptr;
}

// --- State and objects -------------------------------------------------------------------------

bool VQX3Collaboration::isSharingActive() const {
    // Counts both directions, so receiving without presenting is enough. Whiteboard and library
    // sharing are not included and have their own queries below.
    return m_contentSharing && (m_contentSharing->isPresenting() || m_contentSharing->isReceivingContent());
}

bool VQX3Collaboration::isReceivingSharingPaused() const {
    return m_collaboration && m_collaboration->receivingSharingPaused();
}

bool VQX3Collaboration::isWhiteboardActive() const {
    return m_collaborationWhiteboard && m_collaborationWhiteboard->isWhiteboardSharingEnabled();
}

bool VQX3Collaboration::isLibrarySharingReceivingContent() const {
    return m_librarySharing && m_librarySharing->isReceivingContent();
}

std::shared_ptr<VQX3Slider> VQX3Collaboration::slider() {
    // Created on demand, which is why this getter is not const. Without an SDK collaboration the
    // slider is built around nullptr, and it is not rebuilt later.
    if (!m_slider) {
        m_slider = VQX3Slider::initWithSlider(m_collaboration ? m_collaboration->slider() : nullptr);
    }
    return m_slider;
}

std::shared_ptr<KXWhiteboard> VQX3Collaboration::whiteboard() const {
    logCollaborationCall("whiteboard");
    return m_collaboration ? m_collaboration->whiteboard() : nullptr;
}

// --- Commands -----------------------------------------------------------------------------------

void VQX3Collaboration::startWithCompletionHandler(Completion completion) {
    // With no SDK collaboration nothing is started and the completion is not called.
    if (!m_collaboration) {
        return;
    }
    // The handler gets a weak reference, so a pending start does not keep the collaboration alive.
    // m_started is set in onSuccess, through the reference passed in, so a refused start leaves
    // the flag as it was.
    m_collaboration->startWithCompletionHandler(VQX3LoggedOperation::completion(
        weak_from_this(), CollaborationOutcome{.failureFormat = QStringLiteral("[%@] Start collaboration error %@"),
                                               .successFormat = QStringLiteral("[%@] Start collaboration success"),
                                               .successLevel = KXULogLevel::Info,
                                               .onSuccess = [](VQX3Collaboration& self) { self.m_started = true; },
                                               .errorWithDomain = true,
                                               .then = std::move(completion)}));
}

void VQX3Collaboration::end() {
    if (!m_collaboration) {
        return;
    }
    // The UI delegate is looked up when the SDK answers, not when end() is called, so a window
    // that closes in between is simply skipped. A failed end leaves m_started unchanged.
    // collaborationDidEnd also calls didEndCollaboration, so a delegate can hear it from either
    // path.
    m_collaboration->endWithCompletionHandler(VQX3LoggedOperation::completion(
        weak_from_this(),
        CollaborationOutcome{.failureFormat = QStringLiteral("[%@] [VQX3] - Collaboration end failed with error:\n %@"),
                             .successFormat = QStringLiteral("[%@] [VQX3] - Collaboration end successed"),
                             .onSuccess =
                                 [](VQX3Collaboration& self) {
                                     self.m_started = false;
                                     if (auto ui = self.uiDelegate()) {
                                         ui->didEndCollaboration();
                                     }
                                 },
                             .errorWithDomain = true}));
}

// Shared body of pause and resume: the flag picks the log texts and the SDK call, while the
// capability check and the answer handling stay the same for both. The capability is asked first,
// so a denied request never reaches the SDK.
void VQX3Collaboration::changeReceiving(bool pause, Completion completion) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", CollaborationClass,
                   pause ? QStringLiteral("pauseReceivingSharingWithCompletionHandler:")
                         : QStringLiteral("resumeReceivingSharingWithCompletionHandler:"),
                   description());
    const auto capability = receivingSharingControlCapability();
    if (!KXCapability::isAllowed(capability)) {
        // A missing capability object has no reason to read, so 0 is logged in its place.
        const qulonglong reason = capability ? qulonglong(capability->denialReason()) : 0;
        VQX3Log::error(pause ? QStringLiteral("[%@] Can't pause receiving sharing, because it is not allowed. "
                                              "denialReason: '%lu'!. { Called from: %@ }")
                             : QStringLiteral("[%@] Can't resume receiving sharing, because it is not allowed. "
                                              "denialReason: '%lu'!. { Called from: %@ }"),
                       CollaborationClass, reason, description());
        // The caller (the receive switch) hears back, so that it can show the old state.
        if (completion) {
            completion(KXMakeError(KXErrorCapabilityDenied));
        }
        return;
    }
    // The completion is copied into the outcome, not moved, because the lambda below needs its own
    // copy for the case where this object is gone.
    auto handler = VQX3LoggedOperation::completion(
        weak_from_this(),
        CollaborationOutcome{.failureFormat = pause ? QStringLiteral("[%@] Pause receiving sharing error %@")
                                                    : QStringLiteral("[%@] Resume receiving sharing error %@"),
                             .successFormat = pause ? QStringLiteral("[%@] Pause receiving sharing success")
                                                    : QStringLiteral("[%@] Resume receiving sharing success"),
                             .successLevel = KXULogLevel::Info,
                             .errorWithDomain = true,
                             .then = completion});
    // A collaboration released before the SDK answers still hands the outcome to the caller.
    std::weak_ptr<VQX3Collaboration> weak = weak_from_this();
    // Exactly one route is taken per answer: the completion directly if the collaboration has
    // expired, otherwise the logged handler, which carries the same completion in .then. Calling
    // both would report the outcome twice.
    auto answered = [weak, handler, completion](const std::optional<Error>& error) {
        if (weak.expired()) {
            if (completion) {
                completion(error);
            }
            return;
        }
        handler(error);
    };
    if (pause) {
        m_collaboration->pauseReceivingSharingWithCompletionHandler(answered);
    } else {
        m_collaboration->resumeReceivingSharingWithCompletionHandler(answered);
    }
}

void VQX3Collaboration::pauseReceivingSharingWithCompletionHandler(Completion completion) {
    changeReceiving(true, std::move(completion));
}

void VQX3Collaboration::resumeReceivingSharingWithCompletionHandler(Completion completion) {
    changeReceiving(false, std::move(completion));
}

// --- SDK events ------------------------------------------------------------------------------------

void VQX3Collaboration::offerCollaborationOptionsIfTwoParty(bool requireSharingCapability) {
    // Three cases end the offer early: no call session, a conference, or receive-only sharing.
    // With requireSharingCapability set, content sharing must also be allowed. A start event
    // passes false and so skips that last test, while a capability change passes true.
    auto session = callSession();
    if (!session || session->isConference() || receiveOnlySharingEnabled(*session)) {
        return;
    }
    if (requireSharingCapability && !KXCapability::isAllowed(contentSharingCapability())) {
        return;
    }
    const auto& hook = VQX3CollaborationWindows::shared().showCollaborationOptions;
    if (hook) {
        hook(session->callId());
    }
}

void VQX3Collaboration::collaborationDidStart(const Collaboration&) {
    logCollaborationCall("collaborationDidStart:");
    // A start for a call that can no longer be found counts as not started, and no options are
    // offered.
    if (!callSession()) {
        m_started = false;
        return;
    }
    // The offer comes before the flag is set, so code run by the hook still sees isStarted() with
    // its earlier value.
    offerCollaborationOptionsIfTwoParty(false);
    m_started = true;
}

void VQX3Collaboration::collaborationDidEnd(const Collaboration&) {
    logCollaborationCall("collaborationDidEnd:");
    // The flag is cleared first, so the UI delegate and the window hook already see isStarted() as
    // false.
    m_started = false;
    if (auto ui = uiDelegate()) {
        ui->didEndCollaboration();
    }
    const auto& hook = VQX3CollaborationWindows::shared().removeContentSharingWindow;
    if (hook) {
        hook(shared_from_this());
    }
}

void VQX3Collaboration::collaborationServiceDidBecomeAvailable(const Collaboration&) {
    logCollaborationCall("collaborationServiceDidBecomeAvailable:");
    // Set before posting, so receivers that ask isServiceAvailable() get the new state. Unlike the
    // unavailable event, this one posts even when the flag was already true.
    m_serviceAvailable = true;
    postWithCollaboration(VQX3CollaborationServiceDidBecomeAvailableNotification, shared_from_this());
}

void VQX3Collaboration::collaborationServiceDidBecomeUnavailable(const Collaboration&) {
    logCollaborationCall("collaborationServiceDidBecomeUnavailable:");
    // Posts just on the change from available to unavailable. A second unavailable event in a row,
    // or one that comes before the service was ever available, ends here.
    if (!m_serviceAvailable) {
        return;
    }
    m_serviceAvailable = false;
    postWithCollaboration(VQX3CollaborationServiceDidBecomeUnavailableNotification, shared_from_this());
}

void VQX3Collaboration::collaborationDidChangeCapabilities(const Collaboration&) {
    logCollaborationCall("collaborationDidChangeCapabilities:");
    // Runs on each capability event, so the options hook can be called more than once for the same
    // two-party call and must cope with that.
    offerCollaborationOptionsIfTwoParty(true);
    postWithCollaboration(VQX3CollaborationServiceDidChangeCapabilitiesNotification, shared_from_this());
    if (auto ui = uiDelegate()) {
        ui->didChangeCapabilities();
    }
}

void VQX3Collaboration::collaborationDidEjectParticipant(const Collaboration&) {
    logCollaborationCall("collaborationDidEjectParticipant:");
}

void VQX3Collaboration::collaborationDidChangePresenterPrivilege(const Collaboration&) {
    logCollaborationCall("collaborationDidChangePresenterPrivilege:");
    // A privilege change can alter what the user may do, so the UI delegate is told through the
    // same call as for capabilities. No notification is posted here, unlike in
    // collaborationDidChangeCapabilities.
    if (auto ui = uiDelegate()) {
        ui->didChangeCapabilities();
    }
}

void VQX3Collaboration::collaborationDidChangeModeratorPrivilege(const Collaboration&) {
    logCollaborationCall("collaborationDidChangeModeratorPrivilege:");
    if (auto ui = uiDelegate()) {
        ui->didChangeCapabilities();
    }
}

void VQX3Collaboration::collaborationDidInitialize(const Collaboration&) {
    logCollaborationCall("collaborationDidInitialize:");
    if (auto ui = uiDelegate()) {
        ui->didInitializeCollaboration();
    }
}

// --- Content sharing reports ---------------------------------------------------------------------

void VQX3Collaboration::showContentSharingWindow() {
    // The hook runs before the UI delegate is looked up, so a delegate that the hook installs on
    // this collaboration is the one told to start the sharing.
    const auto& hook = VQX3CollaborationWindows::shared().showContentSharingWindow;
    if (hook) {
        hook(shared_from_this());
    }
    if (auto ui = uiDelegate()) {
        ui->startContentSharingForCollaboration(shared_from_this());
    }
}

void VQX3Collaboration::removeContentSharingWindow() {
    const auto& hook = VQX3CollaborationWindows::shared().removeContentSharingWindow;
    if (hook) {
        hook(shared_from_this());
    }
    if (auto ui = uiDelegate()) {
        ui->removeContentSharingForCollaboration(shared_from_this());
    }
}

void VQX3Collaboration::didStartReceiving() {
    if (auto ui = uiDelegate()) {
        ui->didStartReceivingContentSharing(m_contentSharing);
    }
}

void VQX3Collaboration::didChangeReceivedFrame() {
    if (auto ui = uiDelegate()) {
        ui->didChangeReceivedFrame();
    }
}

void VQX3Collaboration::didInitialReceivingByParticipant(const std::shared_ptr<KXParticipant>& presenter) {
    // When a two-party call with active BFCP sharing has a presentation channel, a conference
    // window is asked to take the collaboration over. This has to come before the delegate lookup
    // below, so that the new window hears about the first received content.
    auto session = callSession();
    if (session && session->sharing().isP2PCallBFCPSharingActive() && hasPresentationVideoChannel(*session)) {
        const auto& hook = VQX3CollaborationWindows::shared().conferenceWindowTakesCollaboration;
        if (hook) {
            // A null answer keeps the present delegate.
            if (auto ui = hook(session->callId(), shared_from_this())) {
                m_uiDelegate = ui;
            }
        }
        // Posted whether or not a window took over. The object is the call id as a qint64, not the
        // collaboration.
        NotificationCenter::defaultCenter().post(VQX3NotificationEscalationToBFCPConference,
                                                 QVariant::fromValue(qint64(session->callId())));
    }
    if (auto ui = uiDelegate()) {
        ui->didInitialRecivingContentSharing(m_contentSharing, presenter);
    }
}

void VQX3Collaboration::didEndReceiving() {
    // The delegate hears of the end before its window may be closed. The close hook is called
    // without asking isBFCPCollaboration(), so it also gets the ids of calls that are not BFCP.
    if (auto ui = uiDelegate()) {
        ui->didEndReceivingContentSharing(m_contentSharing);
    }
    const auto& hook = VQX3CollaborationWindows::shared().closeBFCPConferenceWindow;
    if (hook) {
        hook(qint64(callId()));
    }
}

void VQX3Collaboration::didPauseReceiving() {
    if (auto ui = uiDelegate()) {
        ui->didPauseReceivingContentSharing(m_contentSharing);
    }
}

void VQX3Collaboration::didResumeReceiving() {
    if (auto ui = uiDelegate()) {
        ui->didResumeReceivingContentSharing(m_contentSharing);
    }
}

void VQX3Collaboration::didStartLibrarySharingWithPresenter(const std::shared_ptr<KXParticipant>& presenter) {
    logCollaborationCall("didStartLibrarySharingWithPresenter:");
    if (auto ui = uiDelegate()) {
        ui->didStartReceivingLibrarySharing(m_librarySharing, presenter);
    }
}

void VQX3Collaboration::didEndLibrarySharing() {
    logCollaborationCall("didEndLibrarySharing");
    if (auto ui = uiDelegate()) {
        ui->didEndReceivingLibrarySharing(m_librarySharing);
    }
}
