#pragma once

#include "VQX3EWSChallenge.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KXCredentialProvider;
class QObject;

// Hands calendar-server challenges to the client library's credential provider: the
// user name is qualified with the provisioned calendar domain, a change of user name
// is reported, and the client library is told when a credential worked or a
// challenge is over. The client library keeps the password; this object keeps none.
class VQX3EWSCredentialProvider : public std::enable_shared_from_this<VQX3EWSCredentialProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSCredentialProvider");
    // The credential, or nothing; whether the user name changed.
    using Completion =
        std::function<void(const std::optional<VQX3EWSUserCredential>& credential, bool usernameChanged)>;

    // Nothing for a missing client-library provider or a null domain (empty is valid).
    static std::shared_ptr<VQX3EWSCredentialProvider> make(const std::shared_ptr<KXCredentialProvider>& provider,
                                                           const QString& domain);
    ~VQX3EWSCredentialProvider();

    // Runs the completion once, in the context object's thread (the main thread when
    // none is given); never inside this call.
    void requestCredentialWithChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge, QObject* queue,
                                        Completion completionHandler);
    void acceptCredentialWithChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge);
    void cancelCredentialChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge);
    void cancelAllCredentialChallenges();

    const QString& domain() const { return m_domain; }
    QString username() const;
    void setUsername(const QString& username);
    size_t openChallengeCount() const;

    VQX3EWSCredentialProvider(const std::shared_ptr<KXCredentialProvider>& provider, QString domain);

private:
    void finish(const std::shared_ptr<VQX3EWSChallenge>& challenge, const QString& username, const QString& password,
                bool answered, QPointer<QObject> queue, bool queueGiven, const Completion& completion);
    void endChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge, bool accepted);

    std::weak_ptr<KXCredentialProvider> m_credentialProvider;
    QString m_domain;
    mutable std::mutex m_mutex;
    QString m_username = QStringLiteral("");
    std::vector<std::shared_ptr<VQX3EWSChallenge>> m_challenges;
};
