/*
 * Keeps one wrapper per call id as the SDK's collaboration service creates and removes
 * collaborations. On creation it builds the wrapper, offers it to a conference window if the call
 * is a conference, stores it and then posts a notification; removal runs the window hook, drops
 * the entry and posts. It also installs an object through which the call engine can ask about a
 * call's collaboration without depending on the manager. setCollaborationService makes these
 * connections.
 */
#include "VQX3CollaborationManager.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionHosts.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/Collaboration/VQX3CollaborationWindows.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaboration.h"

namespace {
// Whether a call has a collaboration, and of which kind.
class CallCollaborations final : public VQX3CallSessionHosts::Collaborations {
public:
    // Holds the manager weakly, because the installed object may outlive it.
    explicit CallCollaborations(std::weak_ptr<VQX3CollaborationManager> manager) : m_manager(std::move(manager)) {}
    VQX3CallSession::CollaborationState collaborationStateForCallId(qint64 callId) const override {
        // Locked for the length of the query. If the manager is gone or the call has no
        // collaboration, the caller gets a default-constructed state.
        auto self = m_manager.lock();
        auto collaboration = self ? self->collaborationWithCallId(callId) : nullptr;
        if (!collaboration) {
            return VQX3CallSession::CollaborationState{};
        }
        VQX3CallSession::CollaborationState state;
        state.exists = true;
        state.isBFCPCollaboration = collaboration->isBFCPCollaboration();
        state.isSharingActive = collaboration->isSharingActive();
        state.isWhiteboardActive = collaboration->isWhiteboardActive();
        state.isLibrarySharingReceivingContent = collaboration->isLibrarySharingReceivingContent();
        // Hands out the SDK object, not the wrapper.
        state.collaboration = collaboration->collaboration();
        return state;
    }

private:
    std::weak_ptr<VQX3CollaborationManager> m_manager;
};

} // namespace

VQX3CollaborationManager::VQX3CollaborationManager(std::shared_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts)
    : m_session(std::move(session)), m_alerts(alerts) {
    Q_ASSERT(m_session);
}

VQX3CollaborationManager::~VQX3CollaborationManager() = default;

QString VQX3CollaborationManager::description() const {
    return QStringLiteral("<VQX3CollaborationManager collaborations: %1>").arg(m_collaborations.size());
}

// The manager must already be owned by a shared_ptr, since shared_from_this() is used, so this
// cannot be called from the constructor. A null service skips the delegate registration, but the
// call engine's query object is installed all the same.
void VQX3CollaborationManager::setCollaborationService(std::shared_ptr<KXCollaborationService> service) {
    m_collaborationService = std::move(service);
    if (m_collaborationService) {
        m_collaborationService->setDelegate(std::weak_ptr<KXCollaborationServiceDelegate>(shared_from_this()));
    }
    // The call engine asks whether a call has a collaboration, and of which kind.
    VQX3CallSessionHosts::install(std::make_shared<CallCollaborations>(weak_from_this()));
}

void VQX3CollaborationManager::collaborationServiceDidCreateCollaboration(const Service&,
                                                                          const Collaboration& collaboration) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("collaborationService:didCreateCollaboration:"));
    VQX3Analytics::reportCollaboration();
    auto wrapper = VQX3Collaboration::initWithCollaboration(m_session, weak_from_this(), collaboration, m_alerts);
    auto sessions = m_session->callSessionManager();
    // The session may not be found. Then isConference and isYQ are false and the id is 0, so the
    // warning branch below logs callId '0' and no window is asked.
    auto session = sessions ? sessions->callSessionWithID(collaboration->callId()) : nullptr;
    const bool isConference = session && session->isConference();
    const bool isYQ = session && session->isYQConference();
    const qint64 sessionCallId = session ? session->callId() : 0;
    if (isConference) {
        VQX3Log::debug("[%@] Showing conference window for created collaboration. callId '%ld', isConference '%hhd', "
                       "isYQConference '%hhd'. { Called from: %@ }",
                       ClassName, sessionCallId, isConference, isYQ, description());
        const auto& hook = VQX3CollaborationWindows::shared().conferenceWindowTakesCollaboration;
        if (hook) {
            // The wrapper is passed along because it is not in m_collaborations yet. A null answer
            // leaves it without a UI delegate for now.
            if (auto ui = hook(sessionCallId, wrapper)) {
                wrapper->setUiDelegate(ui);
            }
        }
    } else {
        VQX3Log::warn("[%@] Not showing conference window for created collaboration. callId '%ld', isConference "
                      "'%hhd', isYQConference '%hhd'. { Called from: %@ }",
                      ClassName, sessionCallId, isConference, isYQ, description());
    }
    // Stored before the notification goes out, so receivers can already look it up. The cast to
    // qint64 brings the id back to the form that removal uses as its key.
    m_collaborations.insert(qint64(wrapper->callId()), wrapper);
    // The object is the SDK collaboration, whereas the notifications posted by VQX3Collaboration
    // carry the wrapper.
    NotificationCenter::defaultCenter().post(VQX3CollaborationServiceDidCreateCollaborationNotification,
                                             QVariant::fromValue(collaboration));
}

void VQX3CollaborationManager::collaborationServiceDidRemoveCollaboration(const Service&,
                                                                          const Collaboration& collaboration) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("collaborationService:didRemoveCollaboration:"));
    // The entry is dropped before posting, so receivers no longer find the collaboration by its
    // call id.
    removeCollaborationWithCallId(collaboration->callId());
    NotificationCenter::defaultCenter().post(VQX3CollaborationServiceDidRemoveCollaborationNotification,
                                             QVariant::fromValue(collaboration));
}

void VQX3CollaborationManager::removeCollaborationWithCallId(qint64 callId) {
    // An unknown id gives a null pointer here and makes the removal below do nothing. For a known
    // one, this local copy keeps the collaboration alive until the method returns, even after the
    // map lets go of it.
    auto collaboration = m_collaborations.value(callId);
    // While the user is presenting, the window hook is not called from here, but the entry is
    // still removed.
    if (collaboration && !collaboration->contentSharing()->isPresenting()) {
        const auto& hook = VQX3CollaborationWindows::shared().removeContentSharingWindow;
        if (hook) {
            hook(collaboration);
        }
    }
    m_collaborations.remove(callId);
}
