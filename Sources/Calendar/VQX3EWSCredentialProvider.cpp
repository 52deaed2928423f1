/*
 * Stands between the code that meets an authentication challenge and a client-supplied credential
 * source, and keeps the list of challenges still open. A request records its challenge, asks the
 * source and passes the answer through finish, which completes the user name with the domain and
 * reports whether it changed. An answer does not close a challenge: it stays open until it is
 * accepted or cancelled, singly or with all others, or until the destructor cancels it. Requests
 * and endings go through dispatchMain and hold this object weakly, while a mutex guards the list
 * and the remembered user name.
 */
#include "VQX3EWSCredentialProvider.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLEmailValidator.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Platform/VornuKexcore/User/KXCredentialProvider.h"

#include <QMetaObject>
#include <QObject>

// The source is kept as a weak reference, so its owner decides how long it lives, and each use has
// to lock it and cope with null.
VQX3EWSCredentialProvider::VQX3EWSCredentialProvider(const std::shared_ptr<KXCredentialProvider>& provider,
                                                     QString domain)
    : m_credentialProvider(provider), m_domain(std::move(domain)) {}

// Only a null domain is refused. An empty but non-null one is accepted, and finish then leaves
// user names without a domain as they are. Creation through make_shared matters, because the
// methods rely on weak_from_this, which gives an empty pointer for an object no shared_ptr owns.
std::shared_ptr<VQX3EWSCredentialProvider>
VQX3EWSCredentialProvider::make(const std::shared_ptr<KXCredentialProvider>& provider, const QString& domain) {
    const QString operation = QStringLiteral("initWithCredentialProvider:domain:");
    if (!provider) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("credentialProvider"));
        return nullptr;
    }
    if (domain.isNull()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("domain"));
        return nullptr;
    }
    return std::make_shared<VQX3EWSCredentialProvider>(provider, domain);
}

// Cancels directly instead of calling cancelAllCredentialChallenges: weak pointers to this object
// have already expired here, so a dispatched block would find nothing and the source would not
// hear of the cancellations.
VQX3EWSCredentialProvider::~VQX3EWSCredentialProvider() {
    std::vector<std::shared_ptr<VQX3EWSChallenge>> open;
    {
        std::lock_guard lock(m_mutex);
        open.swap(m_challenges);
    }
    if (open.empty()) {
        return;
    }
    VQX3Log::warn(QStringLiteral("[%@] Some challenges needs to be canceled before removing credential provider!"),
                  ClassName);
    const auto provider = m_credentialProvider.lock();
    for (const auto& challenge : open) {
        VQX3Log::debug(QStringLiteral("[%@] Canceling credential challenge: %@"), ClassName, challenge->description());
        if (provider) {
            provider->credentialProviderDidReceiveChallengeCancelled(challenge);
        }
    }
}

QString VQX3EWSCredentialProvider::username() const {
    std::lock_guard lock(m_mutex);
    return m_username;
}

void VQX3EWSCredentialProvider::setUsername(const QString& username) {
    std::lock_guard lock(m_mutex);
    m_username = username;
}

// Counts challenges not yet accepted or cancelled, including those whose credential has already
// been delivered.
size_t VQX3EWSCredentialProvider::openChallengeCount() const {
    std::lock_guard lock(m_mutex);
    return m_challenges.size();
}

// With a null challenge or handler nothing is asked and nothing is called back. The handler is
// also dropped when this object dies before the answer arrives.
void VQX3EWSCredentialProvider::requestCredentialWithChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge,
                                                               QObject* queue, Completion completionHandler) {
    const QString operation = QStringLiteral("requestCredentialWithChallenge:operationQueue:completionHandler:");
    if (!challenge) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("challenge"));
        return;
    }
    if (!completionHandler) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("completionHandler"));
        return;
    }
    std::weak_ptr<VQX3EWSCredentialProvider> weak = weak_from_this();
    QPointer<QObject> target(queue);
    // A QPointer turns null when its object is destroyed, so this flag is needed to tell "no queue
    // was given" from "the queue is gone".
    const bool queueGiven = queue != nullptr;
    dispatchMain([weak, challenge, target, queueGiven, completion = std::move(completionHandler)] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        VQX3Log::debug(QStringLiteral("[%@] Requesting credential with challenge: %@"), ClassName,
                       challenge->description());
        const auto provider = self->m_credentialProvider.lock();
        // Without a source the handler gets no credential, and the challenge is not recorded, so
        // there is nothing to end later.
        if (!provider) {
            self->finish(challenge, {}, {}, false, target, queueGiven, completion);
            return;
        }
        {
            // Recorded before the source is asked, and only once even if the same challenge is
            // requested again. The lock ends with this block because the source may answer at
            // once, and finish takes the same mutex.
            std::lock_guard lock(self->m_mutex);
            if (std::find(self->m_challenges.begin(), self->m_challenges.end(), challenge) ==
                self->m_challenges.end()) {
                self->m_challenges.push_back(challenge);
            }
        }
        // The client library answers once, on any thread.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        provider->credentialProviderDidReceiveChallenge(
            challenge, [weak, challenge, target, queueGiven, completion,
                        answered](const std::shared_ptr<KXCredential>& credential) {
                // The exchange returns the old value, so the first answer sees false and goes on,
                // and later ones see true and stop. The flag is shared because copies of the
                // callback must see the same one.
                if (answered->exchange(true)) {
                    return;
                }
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (!credential) {
                    self->finish(challenge, {}, {}, false, target, queueGiven, completion);
                    return;
                }
                self->finish(challenge, credential->username(), credential->password(), true, target, queueGiven,
                             completion);
            });
    });
}

// Builds the result and delivers it. With answered false the handler gets an empty optional and
// changed as false, and the remembered user name stays as it was.
void VQX3EWSCredentialProvider::finish(const std::shared_ptr<VQX3EWSChallenge>& challenge, const QString& name,
                                       const QString& password, bool answered, QPointer<QObject> queue, bool queueGiven,
                                       const Completion& completion) {
    std::optional<VQX3EWSUserCredential> credential;
    bool changed = false;
    if (!answered) {
        VQX3Log::warn(QStringLiteral("[%@] Credentials are not available!"), ClassName);
    } else {
        QString username = name.isNull() ? QStringLiteral("") : name;
        if (!username.isEmpty() && !m_domain.isEmpty()) {
            const qsizetype at = username.indexOf(u'@');
            if (at >= 0) {
                const QString part = username.mid(at + 1);
                if (part != m_domain) {
                    VQX3Log::warn(
                        QStringLiteral("[%@] Domain from credential: '%@' is not equal to provider doman: '%@'!"),
                        ClassName, part, m_domain);
                }
            } else {
                username = cocoaFormat(QStringLiteral("%@@%@"), username, m_domain);
            }
        }
        // A malformed address is only logged; the credential is still delivered with it.
        if (!username.isEmpty() && !VQXLEmailValidator::isValidEmailAddress(username)) {
            VQX3Log::warn(QStringLiteral("[%@] Username: '%@' is not a valid email address!"), ClassName, username);
        }
        credential = VQX3EWSUserCredential(username, password);
        VQX3Log::debug(QStringLiteral("[%@] Challenge: %@ completed with credential: %@"), ClassName,
                       challenge->description(), credential->description());
        // Comparison and update share one lock, so two answers arriving together cannot both
        // report the same change. The name compared is the completed one, with its domain.
        std::lock_guard lock(m_mutex);
        if (credential->username() != m_username) {
            VQX3Log::warn(QStringLiteral("[%@] Username did change from: '%@' to: '%@'"), ClassName, m_username,
                          credential->username());
            m_username = credential->username();
            changed = true;
        }
    }
    // The block holds copies of all it needs, so it can run after this object is gone.
    auto run = [completion, credential, changed] { completion(credential, changed); };
    if (!queueGiven) {
        dispatchMain(std::move(run));
    } else if (queue) {
        // The queued connection runs the handler later in the thread of the queue object, even if
        // that is the current thread. If the queue has been destroyed, the handler is not called.
        QMetaObject::invokeMethod(queue, std::move(run), Qt::QueuedConnection);
    }
}

void VQX3EWSCredentialProvider::acceptCredentialWithChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge) {
    if (!challenge) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("acceptCredentialWithChallenge:"),
                                  QStringLiteral("challenge"));
        return;
    }
    endChallenge(challenge, true);
}

void VQX3EWSCredentialProvider::cancelCredentialChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge) {
    if (!challenge) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("cancelCredentialChallenge:"), QStringLiteral("challenge"));
        return;
    }
    endChallenge(challenge, false);
}

// Shared end of accepting and cancelling. The source is told even if the challenge is not in the
// list, in which case the erase changes nothing.
void VQX3EWSCredentialProvider::endChallenge(const std::shared_ptr<VQX3EWSChallenge>& challenge, bool accepted) {
    std::weak_ptr<VQX3EWSCredentialProvider> weak = weak_from_this();
    dispatchMain([weak, challenge, accepted] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const auto provider = self->m_credentialProvider.lock();
        if (accepted) {
            VQX3Log::debug(QStringLiteral("[%@] Accepting credential for challenge: %@"), ClassName,
                           challenge->description());
            if (provider) {
                provider->credentialProviderDidReceiveCredentialAccepted(challenge);
            }
        } else {
            VQX3Log::debug(QStringLiteral("[%@] Canceling credential challenge: %@"), ClassName,
                           challenge->description());
            if (provider) {
                provider->credentialProviderDidReceiveChallengeCancelled(challenge);
            }
        }
        // Locked only after the source has been told, so that it can call back into this object
        // without meeting a held mutex.
        std::lock_guard lock(self->m_mutex);
        std::erase(self->m_challenges, challenge);
    });
}

void VQX3EWSCredentialProvider::cancelAllCredentialChallenges() {
    std::weak_ptr<VQX3EWSCredentialProvider> weak = weak_from_this();
    dispatchMain([weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::vector<std::shared_ptr<VQX3EWSChallenge>> open;
        {
            std::lock_guard lock(self->m_mutex);
            // Taking the whole list out first lets the source be called without the lock, and
            // keeps the destructor from cancelling these challenges a second time. A challenge
            // added meanwhile goes into the new list and stays open.
            open.swap(self->m_challenges);
        }
        const auto provider = self->m_credentialProvider.lock();
        for (const auto& challenge : open) {
            VQX3Log::debug(QStringLiteral("[%@] Canceling credential challenge: %@"), ClassName,
                           challenge->description());
            if (provider) {
                provider->credentialProviderDidReceiveChallengeCancelled(challenge);
            }
        }
    });
}
