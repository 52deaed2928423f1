#include "VQX3ControllersAssembly.h"

#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"

QList<VQX3Definition> VQX3ControllersAssembly::definitions() const { return {mainWindowController()}; }

VQX3Definition VQX3ControllersAssembly::mainWindowController() const {
    return VQX3Definition::withClass<VQX3MainWindowController>(
        QStringLiteral("mainWindowController"), VQX3Scope::WeakSingleton, [](VQX3Resolution&) {
            auto controller = VQX3MainWindowController::initWithWindowNibName(VQX3MainWindowController::WindowNibName);
            VQX3AppDelegate::setSigtermCompletionHandler(controller->sigtermCompletionHandler());
            return controller;
        });
}
