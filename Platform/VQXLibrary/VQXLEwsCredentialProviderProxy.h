#pragma once

#include "Platform/VornuKexcore/User/KXCredentialProvider.h"

#include <memory>

class VQXLCredentialMediator;

// Answers the calendar client's credential challenges with the account's stored
// calendar credentials (service "VornuEwsService"), read on the main thread; with none
// stored the challenge gets no credential.
class VQXLEwsCredentialProviderProxy : public KXCredentialProvider {
public:
    explicit VQXLEwsCredentialProviderProxy(std::weak_ptr<VQXLCredentialMediator> mediator)
        : m_mediator(std::move(mediator)) {}

    void credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>& challenge,
                                               CredentialHandler completionHandler) override;

private:
    std::weak_ptr<VQXLCredentialMediator> m_mediator;
};
