#pragma once

#include "Platform/VornuKexcore/User/KXCredentialProvider.h"

#include <QString>

#include <functional>
#include <memory>

// Answers the credential challenges of one branding download through the caller's
// authentication handler. Without a handler a challenge is cancelled at once. A pending
// challenge is answered exactly once: by the handler, or with no credential when the
// provider is cancelled or destroyed first.
class VQX3PortalBrandingDataRetrieverCredentialProvider : public KXCredentialProvider {
public:
    inline static const QString ClassName = QStringLiteral("VQX3PortalBrandingDataRetrieverCredentialProvider");
    using AuthenticationHandler =
        std::function<void(const std::shared_ptr<KXChallenge>& challenge, CredentialHandler completion)>;

    explicit VQX3PortalBrandingDataRetrieverCredentialProvider(AuthenticationHandler authenticationHandler = {});
    ~VQX3PortalBrandingDataRetrieverCredentialProvider() override;

    void credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>& challenge,
                                               CredentialHandler completionHandler) override;
    void credentialProviderDidReceiveCredentialAccepted(const std::shared_ptr<KXChallenge>& challenge) override;
    void credentialProviderDidReceiveChallengeCancelled(const std::shared_ptr<KXChallenge>& challenge) override;
    bool supportsPreEmptiveChallenge() const { return false; }
    bool hasPendingChallenge() const { return m_pending && m_pending->completion; }

    void cancel();

private:
    void cancelPending();

    AuthenticationHandler m_authenticationHandler;
    // The challenge being answered; the answer handed to the handler holds it weakly,
    // so whichever of the answer and a cancellation comes first answers it.
    struct Pending {
        CredentialHandler completion;
    };
    std::shared_ptr<Pending> m_pending;
};
