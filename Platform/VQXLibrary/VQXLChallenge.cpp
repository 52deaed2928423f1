#include "VQXLChallenge.h"

#include "VQXLCredentialCache.h"

VQXLChallenge::VQXLChallenge(std::shared_ptr<VQXLCredentialCache> cache, VQXLAuthenticationChallenge challenge,
                             QVariantMap options)
    : m_cache(std::move(cache)), m_challenge(std::move(challenge)), m_options(std::move(options)) {}

QString VQXLChallenge::description() const {
    return QStringLiteral("<VQXLChallenge service=%1 failureCount=%2 host=%3>")
        .arg(m_cache ? m_cache->service() : QString())
        .arg(m_challenge.failureCount())
        .arg(m_challenge.host());
}
