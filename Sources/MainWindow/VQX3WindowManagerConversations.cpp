/*
 * Makes the conversations window through a factory on the first request and reuses its controller
 * until the window closes. A close reported by the window moves the controller to a list emptied
 * on a later turn of the main loop, while closeConversationsWindow() asks for the close itself and
 * drops its reference. The recording and media capture calls go to the current controller; without
 * one they do nothing or answer false.
 */
#include "VQX3WindowManager.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

namespace {
VQX3WindowManager::ConversationsWindowFactory& conversationsWindowFactory() {
    static SharedSlot<VQX3WindowManager::ConversationsWindowFactory> factory;
    return *factory;
}
} // namespace

void VQX3WindowManager::setConversationsWindowFactory(ConversationsWindowFactory factory) {
    // An existing controller stays as it is; the new factory counts from the next time one has to
    // be made.
    conversationsWindowFactory() = std::move(factory);
}

void VQX3WindowManager::showConversationsWindowForMessagingManager(
    const std::shared_ptr<VQX3QIBMessagingManager>& manager) {
    // The messaging manager is used only when a controller has to be made, as the factory's
    // argument.
    if (!m_conversationsWindowController) {
        if (!conversationsWindowFactory()) {
            VQX3Log::error("[%@] No messaging window can be made", ClassName);
            return;
        }
        auto controller = conversationsWindowFactory()(manager);
        if (!controller) {
            return;
        }
        // Weak, so that the handler held by the controller does not keep that same controller
        // alive.
        std::weak_ptr<VQX3ConversationsWindowControlling> weak = controller;
        controller->setWindowWillCloseHandler([this, weak] {
            auto closing = weak.lock();
            // A late close from a controller that is no longer current must not move its successor
            // out.
            if (!closing || closing != m_conversationsWindowController) {
                return;
            }
            // The controller is still running its close clean-up: it goes on the next
            // turn of the loop, and the next request makes a new one.
            m_closingConversationsWindowControllers.push_back(std::move(m_conversationsWindowController));
            // The queued call may run after the window manager is gone, so the token is checked
            // before any member is touched.
            dispatchMain([this, alive = std::weak_ptr<int>(m_conversationsAlive)] {
                if (!alive.expired()) {
                    releaseClosedConversationsWindows();
                }
            });
        });
        m_conversationsWindowController = std::move(controller);
    }
    m_conversationsWindowController->showWindow();
}

void VQX3WindowManager::closeConversationsWindow() {
    // The local copy keeps the controller alive through closeWindow(), even if the close handler
    // moves the member away meanwhile.
    if (auto controller = m_conversationsWindowController) {
        controller->closeWindow();
        m_conversationsWindowController.reset();
    }
}

void VQX3WindowManager::releaseClosedConversationsWindows() {
    // Released one at a time off the list, so a controller that closes another on its way
    // out finds the list whole.
    while (!m_closingConversationsWindowControllers.empty()) {
        auto closed = std::move(m_closingConversationsWindowControllers.back());
        m_closingConversationsWindowControllers.pop_back();
        closed.reset();
    }
}

bool VQX3WindowManager::isMediaCaptureActive() const {
    return m_conversationsWindowController && m_conversationsWindowController->isMediaCaptureActive();
}

void VQX3WindowManager::stopRecording() {
    if (m_conversationsWindowController) {
        m_conversationsWindowController->stopRecording();
    }
}

bool VQX3WindowManager::isRecordingWindowVisible() const {
    return m_conversationsWindowController && m_conversationsWindowController->isRecordingWindowVisible();
}

void VQX3WindowManager::closeRecordingWindow() {
    if (m_conversationsWindowController) {
        m_conversationsWindowController->closeRecordingWindow();
    }
}
