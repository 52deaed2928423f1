/*
 * Passes messaging events on to the main window. One delegate is given to the messaging manager,
 * and for each event it looks up the current window through the container, so it can be installed
 * before a window exists and follows a change of window.
 */
#include "Sources/App/VQX3ApplicationHooks.h"

#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include <memory>

namespace {

// Forwards to the full client's main window while one is made; the limited forms
// show no Messages tab.
class MainWindowMessagingDelegate : public VQX3QIBMessagingManagerDelegate {
public:
    void didUpdateConversation() override {
        // Without a full-mode window the event is dropped and not kept for later.
        if (auto window = fullModeMainWindow()) {
            window->didUpdateConversation();
        }
    }
    void didSearchPhrase(const QString& phrase) override {
        if (auto window = fullModeMainWindow()) {
            window->didSearchPhrase(phrase);
        }
    }

private:
    static std::shared_ptr<VQX3FullModeMainWindowController> fullModeMainWindow() {
        auto container = VQX3Container::defaultContainer();
        auto windows = container ? container->component<VQX3WindowManager>() : nullptr;
        // The cast turns a missing window, or one of a limited form, into null.
        return std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(windows ? windows->mainWindowController()
                                                                                   : nullptr);
    }
};

} // namespace

void VQX3ApplicationHooks::installMainWindowMessaging() {
    // The static pointer keeps the delegate alive until the program ends, and a repeated call
    // passes the same object again.
    static const auto delegate = std::make_shared<MainWindowMessagingDelegate>();
    VQX3QIBMessagingManager::setInitialDelegate(delegate);
}
