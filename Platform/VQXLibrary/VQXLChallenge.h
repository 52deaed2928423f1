#pragma once

#include "VQXLAuthenticationChallenge.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class VQXLCredentialCache;

// One credential request of the library: the cache it is for, the server's challenge
// and what the user may do about it.
class VQXLChallenge {
public:
    inline static const QString ClassName = QStringLiteral("VQXLChallenge");

    // Actions of the answer: 0 credentials given, 1 skip, 2 back, 3 cancel.
    enum Action { ActionUseCredential = 0, ActionSkip = 1, ActionBack = 2, ActionCancel = 3 };
    using CompletionHandler = std::function<void(int action, const QString& user, const QString& password)>;

    VQXLChallenge(std::shared_ptr<VQXLCredentialCache> cache, VQXLAuthenticationChallenge challenge,
                  QVariantMap options);

    std::shared_ptr<VQXLCredentialCache> credentialCache() const { return m_cache; }
    const VQXLAuthenticationChallenge& challenge() const { return m_challenge; }
    QVariantMap options() const { return m_options; }
    bool supportsTokens() const { return m_challenge.isAuthTokenSupported(); }
    // "<VQXLChallenge service=... failureCount=... host=...>" (never the password).
    QString description() const;

private:
    std::shared_ptr<VQXLCredentialCache> m_cache;
    VQXLAuthenticationChallenge m_challenge;
    QVariantMap m_options;
};

inline const QString VQXLChallengeOptionIsSkipAllowedKey = QStringLiteral("VQXLChallengeOptionIsSkipAllowedKey");
inline const QString VQXLChallengeOptionIsBackAllowedKey = QStringLiteral("VQXLChallengeOptionIsBackAllowedKey");
inline const QString VQXLChallengeOptionIsCancelAllowedKey = QStringLiteral("VQXLChallengeOptionIsCancelAllowedKey");
inline const QString VQXLChallengeOptionIsGimloCloudChallengeKey =
    QStringLiteral("VQXLChallengeOptionIsGimloCloudChallengeKey");
inline const QString VQXLChallengeOptionAuthenticationURLKey =
    QStringLiteral("VQXLChallengeOptionAuthenticationURLKey");
