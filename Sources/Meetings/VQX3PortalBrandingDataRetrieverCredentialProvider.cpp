/*
 * Passes credential challenges to a handler and makes sure that a late or repeated answer has no
 * effect. A challenge is stored as pending, the handler gets a callback that refers to it weakly,
 * and whichever side takes the completion out first uses it. Accepting, cancelling or replacing a
 * challenge releases the pending object, which turns the old callback into a no-op.
 */
#include "VQX3PortalBrandingDataRetrieverCredentialProvider.h"

#include "Platform/KXU/VQX3Log.h"

VQX3PortalBrandingDataRetrieverCredentialProvider::VQX3PortalBrandingDataRetrieverCredentialProvider(
    AuthenticationHandler authenticationHandler)
    : m_authenticationHandler(std::move(authenticationHandler)) {}

VQX3PortalBrandingDataRetrieverCredentialProvider::~VQX3PortalBrandingDataRetrieverCredentialProvider() { cancel(); }

void VQX3PortalBrandingDataRetrieverCredentialProvider::credentialProviderDidReceiveChallenge(
    const std::shared_ptr<KXChallenge>& challenge, CredentialHandler completionHandler) {
    if (!m_authenticationHandler) {
        VQX3Log::warn("[%@] Authentication handler is not set, canceling challenge!", ClassName);
        if (completionHandler) {
            completionHandler(nullptr);
        }
        return;
    }
    // An earlier challenge still waiting gets no credential: one answer per challenge.
    cancelPending();
    // Stored before the handler is called, because the handler may answer at once.
    m_pending = std::make_shared<Pending>(Pending{std::move(completionHandler)});
    std::weak_ptr<Pending> weak = m_pending;
    m_authenticationHandler(challenge, [weak](const std::shared_ptr<KXCredential>& credential) {
        const auto pending = weak.lock();
        if (!pending || !pending->completion) {
            return;
        }
        // The completion is emptied before it runs, so a second answer, even one made from inside
        // it, finds nothing to call.
        std::exchange(pending->completion, nullptr)(credential);
    });
}

void VQX3PortalBrandingDataRetrieverCredentialProvider::cancelPending() {
    const auto pending = std::exchange(m_pending, nullptr);
    if (pending && pending->completion) {
        VQX3Log::warn("[%@] Canceling pending challenge!", ClassName);
        std::exchange(pending->completion, nullptr)(nullptr);
    }
}

void VQX3PortalBrandingDataRetrieverCredentialProvider::credentialProviderDidReceiveCredentialAccepted(
    const std::shared_ptr<KXChallenge>&) {
    VQX3Log::debug("[%@] Credential accepted", ClassName);
    m_pending.reset();
}

void VQX3PortalBrandingDataRetrieverCredentialProvider::credentialProviderDidReceiveChallengeCancelled(
    const std::shared_ptr<KXChallenge>&) {
    VQX3Log::debug("[%@] Challenge cancelled", ClassName);
    // Drops the challenge without calling its completion.
    m_pending.reset();
}

void VQX3PortalBrandingDataRetrieverCredentialProvider::cancel() {
    // Cleared first, so a challenge arriving during or after the cancellation is answered at once
    // with no credential.
    m_authenticationHandler = nullptr;
    cancelPending();
}
