#include "VQX3MainWindowController.h"

#include "Platform/KXU/VQX3Log.h"

VQX3MainWindowController::VQX3MainWindowController(QString windowNibName) : m_windowNibName(std::move(windowNibName)) {}

std::shared_ptr<VQX3MainWindowController>
VQX3MainWindowController::initWithWindowNibName(const QString& windowNibName) {
    return std::make_shared<VQX3MainWindowController>(windowNibName);
}

std::function<void()> VQX3MainWindowController::sigtermCompletionHandler() {
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    return [weak] {
        VQX3Log::warn("[%@] Application force quit. { Called from: %@ }", ClassName, QStringLiteral("sigterm"));
        if (auto self = weak.lock()) {
            self->cleanBeforeLogout();
        }
    };
}

void VQX3MainWindowController::cleanBeforeLogout() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cleanBeforeLogout"));
}
