#include "VQX3MainWindowServices.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"

namespace VQX3MainWindowServices {

std::shared_ptr<VQXLClient> client() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQXLClient>() : nullptr;
}

std::shared_ptr<VQX3CloudManager> cloudManager() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3CloudManager>() : nullptr;
}

std::shared_ptr<VQX3CallSessionManager> callSessionManager() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3CallSessionManager>() : nullptr;
}

VQXLApplicationMode applicationMode() {
    auto c = client();
    return c ? c->applicationMode() : VQXLClient::ApplicationModeFull;
}

bool cloudEnabled() {
    auto cloud = cloudManager();
    return cloud && cloud->isEnabled();
}

bool cloudAccountExists() {
    auto cloud = cloudManager();
    return cloud && cloud->accountExists();
}

VQXLApplicationMode applicationMode(VQX3MainWindowSession& session) {
    auto c = session.client();
    return c ? c->applicationMode() : VQXLClient::ApplicationModeFull;
}

bool cloudEnabled(VQX3MainWindowSession& session) {
    auto cloud = session.cloudManager();
    return cloud && cloud->isEnabled();
}

bool cloudAccountExists(VQX3MainWindowSession& session) {
    auto cloud = session.cloudManager();
    return cloud && cloud->accountExists();
}

} // namespace VQX3MainWindowServices
