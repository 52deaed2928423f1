#include "VQX3CallSessionManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"

#include <algorithm>

namespace {

bool isLive(KXCallState state) {
    return state != KXCallState::Failed && state != KXCallState::Ending && state != KXCallState::Ignored;
}

} // namespace

QList<std::shared_ptr<KXCall>> VQX3CallSessionManager::calls() const {
    auto connectionManager = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto user = connectionManager ? connectionManager->user() : nullptr;
    auto service = user ? user->callService() : nullptr;
    return service ? service->calls() : QList<std::shared_ptr<KXCall>>();
}

bool VQX3CallSessionManager::logoutAffectingCallsExist() const {
    const auto all = calls();
    return std::any_of(all.cbegin(), all.cend(),
                       [](const std::shared_ptr<KXCall>& call) { return !call->isRemote() && isLive(call->state()); });
}

void VQX3CallSessionManager::endAllCalls() {
    auto all = calls();
    std::reverse(all.begin(), all.end());
    for (const auto& call : all) {
        switch (call->state()) {
        case KXCallState::Alerting:
            VQX3Log::info("[%@] Denying call %lld", ClassName, call->callId());
            call->denyWithCompletionHandler(nullptr);
            break;
        case KXCallState::Established:
        case KXCallState::RemoteAlerting:
            VQX3Log::info("[%@] Ending call %lld", ClassName, call->callId());
            call->end();
            break;
        default:
            break;
        }
    }
}
