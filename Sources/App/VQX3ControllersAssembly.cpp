#include "VQX3ControllersAssembly.h"

#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3ManagerAssembly.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"

QList<VQX3Definition> VQX3ControllersAssembly::definitions() const { return {mainWindowController()}; }

VQX3Definition VQX3ControllersAssembly::mainWindowController() const {
    return VQX3Definition::withClass<VQX3MainWindowController>(
        QStringLiteral("mainWindowController"), VQX3Scope::WeakSingleton, [this](VQX3Resolution&) {
            // The user's session of this graph, which the managers' assembly keeps (a
            // graph of the controllers alone has one of its own over the same graph).
            const auto managers = assembly<VQX3ManagerAssembly>();
            std::shared_ptr<VQX3MainWindowSession> session =
                managers ? managers->userSession() : std::make_shared<VQX3UserSession>(container());
            auto controller =
                VQX3MainWindowController::initWithWindowNibName(VQX3MainWindowController::WindowNibName, session);
            VQX3AppDelegate::setSigtermCompletionHandler(controller->sigtermCompletionHandler());
            return controller;
        });
}
