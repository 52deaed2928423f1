/*
 * Fills in the callbacks through which the collaboration code reaches the conference windows:
 * finding the UI delegate for a call, closing a BFCP conference window and bringing a window to
 * the front. The callbacks sit in the shared VQX3CollaborationWindows object, and each looks up
 * the window manager when it runs, so install() can come before the manager exists.
 */
#include "VQX3CollaborationHooks.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/Collaboration/VQX3CollaborationWindows.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3ConferenceWindowControlling.h"

namespace {
std::shared_ptr<VQX3WindowManager> windowManager() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3WindowManager>() : nullptr;
}
} // namespace

void VQX3CollaborationHooks::install() {
    auto& windows = VQX3CollaborationWindows::shared();
    // Each callback is set only while its slot is empty, so one that was put there earlier stays
    // and a repeated install() changes nothing.
    if (!windows.conferenceWindowTakesCollaboration) {
        windows.conferenceWindowTakesCollaboration = [](qint64 callId,
                                                        const std::shared_ptr<VQX3Collaboration>& collaboration)
            -> std::shared_ptr<VQX3CollaborationUiDelegate> {
            auto manager = windowManager();
            auto controller = manager ? manager->conferenceWindowControllerForCallId(callId) : nullptr;
            // A conference window that shows collaborations is their UI delegate and the
            // whiteboard's.
            auto ui = std::dynamic_pointer_cast<VQX3CollaborationUiDelegate>(controller);
            // Casting a null controller gives null, so without a manager or a window the
            // whiteboard keeps its delegate and the caller gets null.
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
    if (!windows.deminiaturizeWindow) {
        windows.deminiaturizeWindow = [](const QString& identifier) {
            if (auto manager = windowManager()) {
                manager->bringWindowWithIdentifierToFront(identifier);
            }
        };
    }
}
