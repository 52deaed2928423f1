#pragma once

#include "Platform/VornuKexcore/User/KXCredentialProvider.h"

#include <QString>

#include <memory>

class VQXLCredentialMediator;

// Answers the calendar client's credential challenges with the account's stored
// calendar credentials (service "VornuEwsService"), or those of another service (the
// portal's named-user requests), read on the main thread; with none stored the
// challenge gets no credential.
class VQXLEwsCredentialProviderProxy : public KXCredentialProvider {
public:
    explicit VQXLEwsCredentialProviderProxy(std::weak_ptr<VQXLCredentialMediator> mediator,
                                            QString service = QStringLiteral("VornuEwsService"))
        : m_mediator(std::move(mediator)), m_service(std::move(service)) {}

    void credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>& challenge,
                                               CredentialHandler completionHandler) override;

private:
    std::weak_ptr<VQXLCredentialMediator> m_mediator;
    QString m_service;
};
