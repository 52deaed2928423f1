#include "VQX3OAuthManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

VQX3OAuthManager::VQX3OAuthManager() = default;

VQX3OAuthManager::~VQX3OAuthManager() = default;

void VQX3OAuthManager::addPendingChallenge(const std::shared_ptr<VQXLChallenge>& challenge) {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto mediator = client ? client->credentialMediator() : nullptr;
    auto cache = mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::OAuth) : nullptr;
    if (!challenge || !cache) {
        VQX3Log::warn("[%@] No OAuth credential cache to keep the pending challenge", ClassName);
        return;
    }
    cache->addPendingChallenge(challenge);
}

void VQX3OAuthManager::tryToReconnect() {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto mediator = client ? client->credentialMediator() : nullptr;
    auto cache = mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::OAuth) : nullptr;
    if (!cache) {
        VQX3Log::warn("[%@] No OAuth credential cache to reconnect", ClassName);
        return;
    }
    cache->tryToReconnect();
}

bool VQX3OAuthManager::canShowBrowserByUserActionOnly() const {
    return VQX3AccountDefaults::oAuthCanShowBrowserByUserActionOnly();
}

void VQX3OAuthManager::setCanShowBrowserByUserActionOnly(bool userActionOnly) {
    VQX3AccountDefaults::setOAuthCanShowBrowserByUserActionOnly(userActionOnly);
}

bool VQX3OAuthManager::isUsingOAuth() const { return !VQX3AccountDefaults::oAuthLocationURI().isEmpty(); }

int VQX3OAuthManager::unansweredAction(const VQXLChallenge& challenge) {
    return challenge.options().value(VQXLChallengeOptionIsSkipAllowedKey).toBool() ? VQXLChallenge::ActionSkip
                                                                                   : VQXLChallenge::ActionCancel;
}

QUrl VQX3OAuthManager::locationForChallenge(const VQXLChallenge& challenge) {
    if (challenge.supportsTokens() && !challenge.challenge().location().isEmpty()) {
        const QUrl address = challenge.options().value(VQXLChallengeOptionAuthenticationURLKey).toUrl();
        return address.isValid() && !address.isEmpty() ? address : challenge.challenge().location();
    }
    const QString stored = VQX3AccountDefaults::oAuthLocationURI();
    return stored.isEmpty() ? QUrl() : QUrl(stored);
}

void VQX3OAuthManager::requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                         bool cancelChallengeWhenClosed,
                                                         CompletionHandler completionHandler) {
    requestAuthenticationForChallenge(challenge, cancelChallengeWhenClosed, false, std::move(completionHandler));
}

void VQX3OAuthManager::requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                         bool cancelChallengeWhenClosed,
                                                         bool showCredentialErrorAlertWhenCancel,
                                                         CompletionHandler completionHandler) {
    if (!challenge) {
        return;
    }
    auto answer = [&](int action) {
        if (completionHandler) {
            completionHandler(action, QString(), QString());
        }
    };
    const QUrl location = locationForChallenge(*challenge);
    if (location.isEmpty() || !location.isValid() ||
        location.toString().simplified().remove(QLatin1Char(' ')).isEmpty()) {
        VQX3Log::warn("[%@] no location to open", ClassName);
        answer(unansweredAction(*challenge));
        return;
    }
    if (!m_browserPresenter) {
        VQX3Log::warn("[%@] No sign-in browser to open the location of challenge: %@", ClassName,
                      challenge->description());
        answer(unansweredAction(*challenge));
        return;
    }
    // A token obtained from this location makes it the OAuth location of the account.
    auto answerAndRemember = [location, completionHandler = std::move(completionHandler)](
                                 int action, const QString& user, const QString& secret) {
        if (action == VQXLChallenge::ActionUseCredential && !secret.isEmpty()) {
            VQX3AccountDefaults::setOAuthLocationURI(location.toString(QUrl::FullyEncoded));
        }
        if (completionHandler) {
            completionHandler(action, user, secret);
        }
    };
    m_browserPresenter(challenge, cancelChallengeWhenClosed, showCredentialErrorAlertWhenCancel,
                       std::move(answerAndRemember));
}

void VQX3OAuthManager::removeCredentialOfSection(const std::shared_ptr<VQXLXSDConfigurationSection>& section) {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto mediator = client ? client->credentialMediator() : nullptr;
    if (section && mediator && !section->credentialServiceName().isEmpty()) {
        if (auto cache = mediator->credentialCacheForService(section->credentialServiceName())) {
            cache->setPassword(QString());
            cache->setRetrying(false);
            // An empty password removes the stored secret. A read of the stored secrets
            // asked for before the removal (a new sign-in's start) may bring the token
            // back into memory: once the removal is answered it goes again.
            const std::weak_ptr<VQXLCredentialCache> weakCache = cache;
            const std::weak_ptr<VQXLXSDConfigurationSection> weakSection = section;
            cache->save([service = section->credentialServiceName(), weakCache, weakSection](bool removed) {
                if (!removed) {
                    VQX3Log::error("[%@] Could not remove the stored token of %@", ClassName, service);
                }
                if (const auto stale = weakCache.lock()) {
                    stale->setPassword(QString());
                }
                if (const auto stale = weakSection.lock()) {
                    stale->clearCredential();
                    stale->clearUpdatedFlags();
                }
            });
        }
    }
    if (section) {
        section->clearCredential();
        section->clearUpdatedFlags();
    }
}

void VQX3OAuthManager::clearUserToken() {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    removeCredentialOfSection(data ? data->oAuthConfiguration() : nullptr);
}
