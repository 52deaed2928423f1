/*
 * Asks the user for proxy credentials with one prompt at a time and returns the answer through the
 * request's completion handler. A request for the host already on screen updates the open prompt,
 * while one for another host joins a queue. Submitting credentials leaves the prompt open and
 * marks its challenge as pending; a later accept or cancel for that host closes it, and a further
 * challenge for the host reuses it. Closing the prompt or cancelling it brings up the next queued
 * request.
 */
#include "VQX3ProxyAuthenticationManager.h"

#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3NotificationsSession.h"

#include <QWidget>

namespace {

// Two challenges belong together when host() is equal, even if they are different objects. A null
// on either side never matches, so an accept or cancel does nothing while no answer is pending.
bool sameHost(const std::shared_ptr<VQXLChallenge>& pending, const std::shared_ptr<VQXLChallenge>& challenge) {
    return pending && challenge && pending->challenge().host() == challenge->challenge().host();
}

} // namespace

// The session must not be null: it is dereferenced unchecked when a prompt opens, and Q_ASSERT is
// normally compiled out of release builds.
VQX3ProxyAuthenticationManager::VQX3ProxyAuthenticationManager(std::shared_ptr<VQX3NotificationsSession> session)
    : m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

VQX3ProxyAuthenticationManager::~VQX3ProxyAuthenticationManager() = default;

void VQX3ProxyAuthenticationManager::logCalled(const char* method) const {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QString::fromLatin1(method),
                  QString::fromLatin1(method));
}

void VQX3ProxyAuthenticationManager::handleProxyChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                          CompletionHandler completionHandler) {
    logCalled("handleProxyChallenge:completionHandler:");
    if (!challenge) {
        return;
    }
    std::optional<Error> error;
    // A failureCount of 0 is a first attempt and leaves the error unset; 1 or more means earlier
    // credentials were refused, so the prompt shows the invalid credentials error.
    if (challenge->challenge().failureCount() != 0) {
        error = Error(VQX3ProxyErrorDomain, ErrorInvalidCredentials);
    }
    const QString from = QStringLiteral("handleProxyChallenge:completionHandler:");
    if (m_proxyAlert && !m_proxyAlert->isClosed()) {
        if (!sameHost(m_alertChallenge, challenge)) {
            // Another proxy: its prompt follows once this one is done.
            m_waiting.append({challenge, std::move(completionHandler)});
            return;
        }
        VQX3Log::info("[%@] Update existing proxy alert with error: %@. { Called from: %@ }", ClassName,
                      error ? error->description() : QStringLiteral("(null)"), from);
        // The newest request for the host is the one the prompt answers; an older one
        // still waiting for the user is superseded and told so.
        if (auto superseded = std::exchange(m_alertCompletion, nullptr)) {
            superseded(VQXLChallenge::ActionCancel, QString(), QString());
        }
        // The earlier answer no longer counts once the prompt asks again. Were it kept, a late
        // accept or cancel for it would close the prompt under the user.
        m_pendingChallenge.reset();
        m_alertChallenge = challenge;
        m_alertCompletion = std::move(completionHandler);
        m_proxyAlert->updateProxyCredentialAlertWithError(error);
        return;
    }
    VQX3Log::info("[%@] Create and show new proxy alert. { Called from: %@ }", ClassName, from);
    const auto cache = challenge->credentialCache();
    m_alertChallenge = challenge;
    m_alertCompletion = std::move(completionHandler);
    // The handler holds the manager weakly, so an answer arriving after the manager is gone is
    // dropped and the prompt does not keep it alive.
    std::weak_ptr<VQX3ProxyAuthenticationManager> weak = weak_from_this();
    // The stored password is not shown again: the prompt starts with the account only.
    m_proxyAlert = m_session->alertHandler().showProxyCredentialAlertWithUsername(
        cache ? cache->account() : QString(QLatin1String("")), QString(QLatin1String("")),
        challenge->challenge().host(), error, VQX3MainWindowIdentifier,
        [weak, from](quint64 index, const QString& user, const QString& password) {
            auto self = weak.lock();
            if (!self || self->m_closingAlert) {
                return;
            }
            const auto answered = self->m_alertChallenge;
            // Emptying the member before the call means a completion runs at most once, even if it
            // re-enters the manager.
            auto completion = std::exchange(self->m_alertCompletion, nullptr);
            if (index == 0) {
                // Set before the completion runs, so that an accept or cancel arriving from inside
                // that call already finds its match.
                self->m_pendingChallenge = answered;
                VQX3Log::debug("[%@] User answered with proxy credentials: %@, for challenge: %@. { Called from: %@ }",
                               ClassName, user, answered ? answered->description() : QStringLiteral("(null)"), from);
                if (completion) {
                    completion(VQXLChallenge::ActionUseCredential, user, password);
                }
                return;
            }
            VQX3Log::warn("[%@] User cancelled proxy credentials: %@, for challenge: %@. { Called from: %@ }",
                          ClassName, user, answered ? answered->description() : QStringLiteral("(null)"), from);
            self->m_proxyAlert.reset();
            self->m_alertChallenge.reset();
            if (completion) {
                completion(VQXLChallenge::ActionCancel, QString(), QString());
            }
            self->showNextWaitingChallenge();
        });
}

// Also checks for an open prompt, because a completion that ran just before may have started a new
// one; the queue then waits for that one to finish.
void VQX3ProxyAuthenticationManager::showNextWaitingChallenge() {
    if (m_waiting.isEmpty() || (m_proxyAlert && !m_proxyAlert->isClosed())) {
        return;
    }
    // Requests leave in arrival order and are not merged by host: with b, c, b waiting, the first
    // b gets the prompt and c, b stay queued.
    auto [challenge, completion] = m_waiting.takeFirst();
    handleProxyChallenge(challenge, std::move(completion));
}

void VQX3ProxyAuthenticationManager::handleProxyChallengeAccept(const std::shared_ptr<VQXLChallenge>& challenge) {
    closeProxyAlertWithChallenge(challenge);
}

// Same ending as an accept: the completion already received the user's credentials, so only the
// prompt is left to close.
void VQX3ProxyAuthenticationManager::handleProxyChallengeCancel(const std::shared_ptr<VQXLChallenge>& challenge) {
    closeProxyAlertWithChallenge(challenge);
}

void VQX3ProxyAuthenticationManager::closeProxyAlertWithChallenge(const std::shared_ptr<VQXLChallenge>& challenge) {
    logCalled("closeProxyAlertWithChallenge:");
    if (!sameHost(m_pendingChallenge, challenge)) {
        return;
    }
    m_pendingChallenge.reset();
    // Closing here is not an answer: the alert's handler must not answer again. A newer
    // request the prompt still waits on is answered as cancelled, so none is left hanging.
    auto alert = std::move(m_proxyAlert);
    m_proxyAlert.reset();
    m_alertChallenge.reset();
    auto unanswered = std::exchange(m_alertCompletion, nullptr);
    if (alert) {
        // close() may call the prompt's handler before returning; the flag makes that call return
        // early, so it neither answers nor advances the queue a second time.
        m_closingAlert = true;
        alert->close(VQX3Alert::ClosedByProgramIndex);
        m_closingAlert = false;
    }
    if (unanswered) {
        unanswered(VQXLChallenge::ActionCancel, QString(), QString());
    }
    showNextWaitingChallenge();
}
