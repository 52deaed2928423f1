#include "KXSimulatedCallBackend.h"

#include "Platform/Foundation/Dispatch.h"

void KXSimulatedCallBackend::registerEndpoint(const QString& address, const QString& password,
                                              const std::weak_ptr<SimulatedCallEndpoint>& endpoint,
                                              RegistrationCompletion completion) {
    const RegistrationResult result = m_server->registerEndpoint(address, password, endpoint);
    dispatchMain([result, completion = std::move(completion)] {
        if (completion) {
            completion(result);
        }
    });
}
