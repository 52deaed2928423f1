#include "VQX3CollaborationHooks.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/Collaboration/VQX3CollaborationWindows.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Windows/VQX3ConferenceWindowControlling.h"

#include "Platform/KXU/VQX3Log.h"

namespace {
std::shared_ptr<VQX3WindowManager> windowManager() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3WindowManager>() : nullptr;
}

// The call's two-party video window, when it has one (none is made here).
std::shared_ptr<VQX3P2PVideoCallWindowController> videoWindowOfCall(qint64 callId) {
    auto manager = windowManager();
    if (!manager || !manager->videoCallWindowWithCallId(callId)) {
        return nullptr;
    }
    return manager->p2pVideoCallWindowControllerForCallId(callId);
}
// The call menus' Start Sharing in a call whose collaboration runs: the two-party video
// window's sharing options, else the presenter's sharing menu.
class CallMenuSharing final : public VQX3CallMenuManager::Sharing {
public:
    bool openCollaborationOptions(qint64 callId) override {
        if (auto video = videoWindowOfCall(callId); video && video->openCollaborationOptions()) {
            return true;
        }
        VQX3PresenterSharing::openSharingMenuForCallId(callId);
        return true;
    }
};
} // namespace

void VQX3CollaborationHooks::install() {
    auto& windows = VQX3CollaborationWindows::shared();
    if (!windows.conferenceWindowTakesCollaboration) {
        windows.conferenceWindowTakesCollaboration = [](qint64 callId,
                                                        const std::shared_ptr<VQX3Collaboration>& collaboration)
            -> std::shared_ptr<VQX3CollaborationUiDelegate> {
            // A collaboration of no call has no conference window to go to.
            if (callId == 0) {
                VQX3Log::debug("[%@] [VQX3] - Show standalone collaboration", VQX3WindowManager::ClassName);
                return nullptr;
            }
            VQX3Log::debug("[%@] [VQX3] - Set conference collaboration on conference window controller",
                           VQX3WindowManager::ClassName);
            auto manager = windowManager();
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
        windows.closeBFCPConferenceWindow = [](qint64 callId) {
            if (auto manager = windowManager()) {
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
        windows.showCollaborationOptions = [](qint64 callId) {
            if (auto video = videoWindowOfCall(callId)) {
                video->showCollaborationOptions();
                return;
            }
            VQX3PresenterSharing::openSharingMenuForCallId(callId);
        };
    }
    VQX3CallMenuManager::install(std::make_shared<CallMenuSharing>());
    // The video's sharing button opens the same menu from itself.
    VQX3VideoComponentView::setSharingMenuOpener([](qint64 callId, QWidget* anchor, QWidget* sender,
                                                    double arrowPosition, qint64 edgeMask) -> QWidget* {
        auto manager = VQX3CollaborationManager::current();
        auto collaboration = manager ? manager->collaborationWithCallId(callId) : nullptr;
        return VQX3PresenterSharing::openSharingPopover(collaboration, anchor, arrowPosition, edgeMask, sender, false);
    });
    if (!windows.deminiaturizeWindow) {
        windows.deminiaturizeWindow = [](const QString& identifier) {
            if (auto manager = windowManager()) {
                manager->bringWindowWithIdentifierToFront(identifier);
            }
        };
    }
}
