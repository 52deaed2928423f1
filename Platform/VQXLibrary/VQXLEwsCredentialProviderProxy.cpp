#include "VQXLEwsCredentialProviderProxy.h"

#include "VQXLCredentialCache.h"
#include "VQXLCredentialMediator.h"
#include "VQXLCredentialServiceNames.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/User/KXCredential.h"

void VQXLEwsCredentialProviderProxy::credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>&,
                                                                           CredentialHandler completion) {
    std::weak_ptr<VQXLCredentialMediator> weak = m_mediator;
    dispatchMain([weak, completion, service = m_service] {
        const auto mediator = weak.lock();
        const auto cache = mediator ? mediator->credentialCacheForService(service) : nullptr;
        if (!cache || cache->account().isEmpty() || cache->password().isEmpty()) {
            completion(nullptr);
            return;
        }
        completion(std::make_shared<KXCredential>(cache->account(), cache->password()));
    });
}
