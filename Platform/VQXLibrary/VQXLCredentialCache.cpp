#include "VQXLCredentialCache.h"

#include "VQXLCredentialMediator.h"

#include "Platform/Foundation/Clock.h"

VQXLCredentialCache::VQXLCredentialCache(QString service, std::weak_ptr<VQXLCredentialMediator> mediator)
    : m_service(std::move(service)), m_mediator(std::move(mediator)) {}

bool VQXLCredentialCache::hasPendingRequests() const {
    const auto mediator = m_mediator.lock();
    if (!mediator) {
        return false;
    }
    for (const auto& challenge : mediator->pendingCredentialChallenges()) {
        if (challenge->credentialCache().get() == this) {
            return true;
        }
    }
    return false;
}

void VQXLCredentialCache::tryToReconnect() {
    ++m_reconnectCount;
    m_retrying = false;
    if (const auto mediator = m_mediator.lock()) {
        mediator->notifyReconnect(m_service);
    }
}

bool VQXLCredentialCache::isAccessTokenValid() const {
    return !m_password.isEmpty() && (m_tokenExpiry.isNull() || m_tokenExpiry > Clock::current().now());
}

void VQXLCredentialCache::setAccessTokenExpiry(const QDateTime& expiry) { m_tokenExpiry = expiry; }

void VQXLCredentialCache::addPendingChallenge(const std::shared_ptr<VQXLChallenge>& challenge) {
    if (const auto mediator = m_mediator.lock()) {
        mediator->addPendingChallenge(challenge, {});
    }
}

QVariantMap VQXLCredentialCache::dump() const {
    return {{VQXLCredentialCacheDumpAccountKey, m_account},
            {VQXLCredentialCacheDumpPasswordKey, QVariant::fromValue(m_password)}};
}

void VQXLCredentialCache::updateFromDump(const QVariantMap& dump) {
    if (dump.contains(VQXLCredentialCacheDumpAccountKey)) {
        m_account = dump.value(VQXLCredentialCacheDumpAccountKey).toString();
    }
    const QVariant password = dump.value(VQXLCredentialCacheDumpPasswordKey);
    if (password.canConvert<VQXLPasswordString>() && password.userType() == qMetaTypeId<VQXLPasswordString>()) {
        m_password = password.value<VQXLPasswordString>();
    } else if (password.typeId() == QMetaType::QString) {
        m_password = VQXLPasswordString(password.toString());
    }
}

void VQXLCredentialCache::save(std::function<void(bool)> completion) {
    if (const auto mediator = m_mediator.lock()) {
        mediator->saveCache(shared_from_this(), std::move(completion));
    } else if (completion) {
        completion(false);
    }
}

void VQXLCredentialCache::clear() {
    m_account.clear();
    m_password = VQXLPasswordString();
    m_retrying = false;
    m_tokenExpiry = QDateTime();
}

QString VQXLCredentialCache::description() const {
    return QStringLiteral("<VQXLCredentialCache service=%1 account=%2 password=%3>")
        .arg(m_service, m_account, m_password.description());
}
