#include "VQX3EWSChallenge.h"

#include "Platform/KXU/VQX3Log.h"

namespace {

qint64 VQX3EWSChallengeNextRequestId() {
    static std::atomic<qint64> counter{0};
    return ++counter;
}

} // namespace

VQX3EWSChallenge::VQX3EWSChallenge(const QString& host, const QString& realm, qint64 failureCount)
    : VQX3EWSChallenge(host, realm, failureCount, VQX3EWSChallengeNextRequestId()) {}

VQX3EWSChallenge::VQX3EWSChallenge(const QString& host, const QString& realm, qint64 failureCount,
                                   qint64 requestIdentifier)
    : KXChallenge(host.isNull() ? QStringLiteral("") : host, realm.isNull() ? host : realm, int(failureCount),
                  QString::number(requestIdentifier)),
      m_host(host.isNull() ? QStringLiteral("") : host), m_realm(realm.isNull() ? m_host : realm),
      m_failureCount(failureCount), m_requestIdentifier(requestIdentifier) {}

QString VQX3EWSChallenge::description() const {
    return cocoaFormat(QStringLiteral("{ ChallengetId=%ld Host='%@' Realm='%@' FailureCount=%ld }"),
                       m_requestIdentifier, m_host, m_realm, qint64(m_failureCount.load()));
}

QString VQX3EWSUserCredential::description() const {
    return cocoaFormat(QStringLiteral("{ Username='%@' Password='%@' }"), m_username,
                       m_password.isEmpty() ? QString() : VQX3Log::secret(m_password));
}
