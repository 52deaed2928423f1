#include "VQX3MainWindowController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3AppDelegate.h"

VQX3MainWindowController::VQX3MainWindowController(QString windowNibName) : m_windowNibName(std::move(windowNibName)) {}

std::shared_ptr<VQX3MainWindowController>
VQX3MainWindowController::initWithWindowNibName(const QString& windowNibName) {
    auto controller = std::make_shared<VQX3MainWindowController>(windowNibName);
    std::weak_ptr<VQX3MainWindowController> weak = controller;
    VQX3AppDelegate::setSigtermCompletionHandler([weak] {
        VQX3Log::warn("[%@] Application force quit. { Called from: %@ }", ClassName, QStringLiteral("sigterm"));
        if (auto self = weak.lock()) {
            self->cleanBeforeLogout();
        }
    });
    return controller;
}

void VQX3MainWindowController::cleanBeforeLogout() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cleanBeforeLogout"));
}
