#include "VQXLCredentialMediator.h"

#include "VQXLCredentialCache.h"
#include "VQXLCredentialServiceNames.h"
#include "VQXLStoragePaths.h"

#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/DamagedFile.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonObject>

std::shared_ptr<VQXLCredentialMediator> VQXLCredentialMediator::create() {
    return std::shared_ptr<VQXLCredentialMediator>(new VQXLCredentialMediator());
}

std::shared_ptr<VQXLCredentialCache> VQXLCredentialMediator::credentialCacheForService(const QString& service) {
    auto& cache = m_caches[service];
    if (!cache) {
        cache = std::make_shared<VQXLCredentialCache>(service, weak_from_this());
    }
    return cache;
}

std::shared_ptr<VQXLCredentialCache> VQXLCredentialMediator::credentialCacheForService(const QString& service,
                                                                                       bool oAuthAllowed) {
    if (oAuthAllowed && m_oAuthInUse && service != VQXLCredentialServiceNames::Proxy) {
        return credentialCacheForService(VQXLCredentialServiceNames::OAuth);
    }
    return credentialCacheForService(service);
}

QHash<QString, VQXLChallenge::CompletionHandler> VQXLCredentialMediator::credentialChallengeCompletionHandlers() const {
    QHash<QString, VQXLChallenge::CompletionHandler> handlers;
    for (const auto& challenge : m_pending) {
        const auto handler = m_handlers.value(challenge.get());
        if (handler) {
            handlers.insert(challenge->credentialCache()->service(), handler);
        }
    }
    return handlers;
}

void VQXLCredentialMediator::addPendingChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                 VQXLChallenge::CompletionHandler handler) {
    if (!challenge || m_pending.contains(challenge)) {
        return;
    }
    m_pending.append(challenge);
    if (handler) {
        m_handlers.insert(challenge.get(), std::move(handler));
    }
    m_states.insert(challenge->credentialCache()->service(), StateRequested);
}

void VQXLCredentialMediator::resolveChallenge(const std::shared_ptr<VQXLChallenge>& challenge, ChallengeState state) {
    m_pending.removeAll(challenge);
    m_handlers.remove(challenge.get());
    m_states.insert(challenge->credentialCache()->service(), state);
}

void VQXLCredentialMediator::cancelPendingChallenges() {
    for (const auto& challenge : m_pending) {
        m_states.insert(challenge->credentialCache()->service(), StateCancelled);
    }
    m_pending.clear();
    m_handlers.clear();
}

void VQXLCredentialMediator::notifyReconnect(const QString& service) {
    if (m_reconnect) {
        m_reconnect(service);
    }
}

QString VQXLCredentialMediator::accountsFilePath() const {
    return VQXLStoragePaths::dataFolder() + QStringLiteral("/credential-accounts.json");
}

QHash<QString, QString> VQXLCredentialMediator::storedAccounts() const {
    QFile file(accountsFilePath());
    QHash<QString, QString> accounts;
    if (!file.open(QIODevice::ReadOnly)) {
        return accounts;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (!document.isObject()) {
        // The accounts cannot be known: the person is asked again, and hears why; the
        // damaged file is kept aside for a look.
        const QString reason =
            error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        QString copy = DamagedFile::copyPathFor(accountsFilePath());
        if (!QFile::rename(accountsFilePath(), copy)) {
            copy.clear();
        }
        VQX3Log::error("[%@] %@ is damaged (%@); the sign-in details are asked for again", ClassName,
                       accountsFilePath(), reason);
        DamagedFile::report({accountsFilePath(), copy, 0, reason, DamagedFile::Kind::SignInDetails});
        return accounts;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        accounts.insert(it.key(), it.value().toString());
    }
    return accounts;
}

bool VQXLCredentialMediator::writeAccounts() const {
    QJsonObject object;
    for (auto it = m_caches.begin(); it != m_caches.end(); ++it) {
        if (!it.value()->account().isEmpty()) {
            object.insert(it.key(), it.value()->account());
        }
    }
    if (!VQXLStoragePaths::ensureDataFolder()) {
        return false;
    }
    return AtomicFile::write(accountsFilePath(), QJsonDocument(object).toJson());
}

void VQXLCredentialMediator::load(std::function<void()> completion) {
    const QHash<QString, QString> accounts = storedAccounts();
    auto remaining = std::make_shared<int>(accounts.size());
    if (accounts.isEmpty()) {
        dispatchMainLater(std::move(completion));
        return;
    }
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    const std::weak_ptr<VQXLCredentialMediator> weak = weak_from_this();
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        const QString service = it.key();
        const QString account = it.value();
        credentialCacheForService(service)->setAccount(account);
        SecretStore::lookup(service, account,
                            [weak, service, remaining, done](std::optional<QString> secret, const QString& errorText) {
                                if (const auto self = weak.lock(); self && secret) {
                                    self->credentialCacheForService(service)->setPassword(*secret);
                                } else if (!errorText.isEmpty()) {
                                    VQX3Log::warn("[%@] Could not read the stored secret of %@: %@", ClassName, service,
                                                  errorText);
                                }
                                if (--*remaining == 0 && *done) {
                                    (*done)();
                                }
                            });
    }
}

void VQXLCredentialMediator::saveCache(const std::shared_ptr<VQXLCredentialCache>& cache,
                                       std::function<void(bool)> completion) {
    m_caches.insert(cache->service(), cache);
    if (!writeAccounts()) {
        VQX3Log::error("[%@] Could not store the accounts file.", ClassName);
        dispatchMainLater([completion] {
            if (completion) {
                completion(false);
            }
        });
        return;
    }
    if (!m_storageAllowed || cache->account().isEmpty() || cache->password().isEmpty()) {
        SecretStore::remove(cache->service(), cache->account(), [completion](bool, const QString&) {
            if (completion) {
                completion(true);
            }
        });
        return;
    }
    SecretStore::store(cache->service(), cache->account(), cache->password(),
                       [completion, service = cache->service()](bool succeeded, const QString& errorText) {
                           if (!succeeded) {
                               VQX3Log::error("[%@] Could not store the secret of %@: %@", ClassName, service,
                                              errorText);
                           }
                           if (completion) {
                               completion(succeeded);
                           }
                       });
}

void VQXLCredentialMediator::removeAll(std::function<void()> completion) {
    const QHash<QString, QString> accounts = storedAccounts();
    for (auto& cache : m_caches) {
        cache->clear();
    }
    QFile::remove(accountsFilePath());
    auto remaining = std::make_shared<int>(accounts.size());
    if (accounts.isEmpty()) {
        dispatchMainLater(std::move(completion));
        return;
    }
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        SecretStore::remove(it.key(), it.value(), [remaining, done](bool, const QString&) {
            if (--*remaining == 0 && *done) {
                (*done)();
            }
        });
    }
}

int VQXLCredentialMediator::preferredAuthenticationMethodForChallenge(const VQXLChallenge& challenge) {
    const bool located = !challenge.challenge().location().isEmpty() ||
                         challenge.options().value(VQXLChallengeOptionAuthenticationURLKey).toUrl().isValid();
    return challenge.supportsTokens() && located ? AuthenticationMethodBrowser : AuthenticationMethodPassword;
}
