#include "VQX3MainWindowServices.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/SignIn/VQX3CloudManager.h"

namespace VQX3MainWindowServices {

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
