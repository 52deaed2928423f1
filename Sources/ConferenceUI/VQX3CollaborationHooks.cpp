#include "VQX3CollaborationHooks.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/Collaboration/VQX3CollaborationWindows.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Windows/VQX3ConferenceWindowControlling.h"

#include "Platform/KXU/VQX3Log.h"

namespace {
using SessionPtr = std::shared_ptr<VQX3MainWindowSession>;
using CollaborationsPtr = std::shared_ptr<VQX3CollaborationSession>;

// The call's two-party video window, when it has one (none is made here).
std::shared_ptr<VQX3P2PVideoCallWindowController> videoWindowOfCall(VQX3MainWindowSession& session, qint64 callId) {
    auto manager = session.windowManager();
    if (!manager || !manager->videoCallWindowWithCallId(callId)) {
        return nullptr;
    }
    return manager->p2pVideoCallWindowControllerForCallId(callId);
}

std::shared_ptr<VQX3Collaboration> collaborationOfCall(VQX3CollaborationSession& collaborations, qint64 callId) {
    auto manager = collaborations.collaborationManager();
    return manager ? manager->collaborationWithCallId(callId) : nullptr;
}

// The call menus' Start Sharing in a call whose collaboration runs: the two-party video
// window's sharing options, else the presenter's sharing menu.
class CallMenuSharing final : public VQX3CallMenuManager::Sharing {
public:
    CallMenuSharing(SessionPtr session, CollaborationsPtr collaborations)
        : m_session(std::move(session)), m_collaborations(std::move(collaborations)) {}
    bool openCollaborationOptions(qint64 callId) override {
        if (auto video = videoWindowOfCall(*m_session, callId); video && video->openCollaborationOptions()) {
            return true;
        }
        VQX3PresenterSharing::openSharingMenuForCollaboration(collaborationOfCall(*m_collaborations, callId));
        return true;
    }

private:
    const SessionPtr m_session;
    const CollaborationsPtr m_collaborations;
};
} // namespace

void VQX3CollaborationHooks::install(const SessionPtr& session, const CollaborationsPtr& collaborations) {
    Q_ASSERT(session && collaborations);
    auto& windows = VQX3CollaborationWindows::shared();
    if (!windows.conferenceWindowTakesCollaboration) {
        windows.conferenceWindowTakesCollaboration = [session](qint64 callId,
                                                               const std::shared_ptr<VQX3Collaboration>& collaboration)
            -> std::shared_ptr<VQX3CollaborationUiDelegate> {
            // A collaboration of no call has no conference window to go to.
            if (callId == 0) {
                VQX3Log::debug("[%@] [VQX3] - Show standalone collaboration", VQX3WindowManager::ClassName);
                return nullptr;
            }
            VQX3Log::debug("[%@] [VQX3] - Set conference collaboration on conference window controller",
                           VQX3WindowManager::ClassName);
            auto manager = session->windowManager();
            auto controller = manager ? manager->conferenceWindowControllerForCallId(callId) : nullptr;
            // The conference window keeps the collaboration and is its UI delegate and the
            // whiteboard's.
            if (auto window = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(controller)) {
                window->setCollaboration(collaboration);
                return window;
            }
            auto ui = std::dynamic_pointer_cast<VQX3CollaborationUiDelegate>(controller);
            if (auto board = std::dynamic_pointer_cast<VQX3CollaborationWhiteboarUiDelegate>(controller)) {
                collaboration->collaborationWhiteboard()->setWhiteboardUiDelegate(board);
            }
            return ui;
        };
    }
    if (!windows.closeBFCPConferenceWindow) {
        windows.closeBFCPConferenceWindow = [session](qint64 callId) {
            if (auto manager = session->windowManager()) {
                manager->closeBFCPConferenceWindowForCallID(callId);
            }
        };
    }
    // The presenter's one sharing window, made for each presenting.
    if (!windows.showContentSharingWindow) {
        windows.showContentSharingWindow = [](const std::shared_ptr<VQX3Collaboration>& collaboration) {
            VQX3PresenterSharing::showContentSharingWindowForCollaboration(collaboration);
        };
    }
    if (!windows.removeContentSharingWindow) {
        windows.removeContentSharingWindow = [](const std::shared_ptr<VQX3Collaboration>& collaboration) {
            VQX3PresenterSharing::removeContentSharingWindowForCollaboration(collaboration);
        };
    }
    // A two-party call whose collaboration started offers what to share at once; the
    // call menus' Start Sharing opens the same menu.
    // A two-party video window offers its sharing button instead.
    if (!windows.showCollaborationOptions) {
        windows.showCollaborationOptions = [session, collaborations](qint64 callId) {
            if (auto video = videoWindowOfCall(*session, callId)) {
                video->showCollaborationOptions();
                return;
            }
            VQX3PresenterSharing::openSharingMenuForCollaboration(collaborationOfCall(*collaborations, callId));
        };
    }
    VQX3CallMenuManager::install(std::make_shared<CallMenuSharing>(session, collaborations));
    // The video's sharing button opens the same menu from itself.
    VQX3VideoComponentView::setSharingMenuOpener([collaborations](qint64 callId, QWidget* anchor, QWidget* sender,
                                                                  double arrowPosition, qint64 edgeMask) -> QWidget* {
        auto collaboration = collaborationOfCall(*collaborations, callId);
        return VQX3PresenterSharing::openSharingPopover(collaboration, anchor, arrowPosition, edgeMask, sender, false);
    });
    if (!windows.deminiaturizeWindow) {
        windows.deminiaturizeWindow = [session](const QString& identifier) {
            if (auto manager = session->windowManager()) {
                manager->bringWindowWithIdentifierToFront(identifier);
            }
        };
    }
}
