#pragma once

#include <functional>
#include <memory>

class KXChallenge;
class KXCredential;

// Answers the SDK's authentication challenges. The completion is called once, from
// any thread, with a credential or with nothing to give up.
class KXCredentialProvider {
public:
    using CredentialHandler = std::function<void(const std::shared_ptr<KXCredential>& credential)>;

    virtual ~KXCredentialProvider() = default;
    virtual void credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>& challenge,
                                                       CredentialHandler completionHandler) = 0;
    virtual void credentialProviderDidReceiveCredentialAccepted(const std::shared_ptr<KXChallenge>&) {}
    virtual void credentialProviderDidReceiveChallengeCancelled(const std::shared_ptr<KXChallenge>&) {}
};
