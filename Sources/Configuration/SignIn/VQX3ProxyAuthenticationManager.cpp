/*
 * Shows the proxy credential alert for a challenge and passes the user's answer to the completion
 * handler. An answer with credentials leaves the alert open and records its challenge as pending.
 * What comes next for that host decides: another challenge turns the alert into a retry with an
 * error, while accept or cancel closes it. All of this hangs on m_pendingChallenge, which is empty
 * until the user has answered, and on m_closingAlert, which silences the handler during a close
 * from here.
 */
#include "VQX3ProxyAuthenticationManager.h"

#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QWidget>

namespace {

// A null on either side counts as a different host, so nothing matches while no answer is pending.
bool sameHost(const std::shared_ptr<VQXLChallenge>& pending, const std::shared_ptr<VQXLChallenge>& challenge) {
    return pending && challenge && pending->challenge().host() == challenge->challenge().host();
}

} // namespace

VQX3ProxyAuthenticationManager::VQX3ProxyAuthenticationManager() = default;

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
    // A nonzero failure count means earlier credentials were turned down, so the alert opens or
    // continues with an error. A first challenge carries none.
    if (challenge->challenge().failureCount() != 0) {
        error = Error(VQX3ProxyErrorDomain, ErrorInvalidCredentials);
    }
    const QString from = QStringLiteral("handleProxyChallenge:completionHandler:");
    if (m_proxyAlert && !m_proxyAlert->isClosed()) {
        VQX3Log::info("[%@] Update existing proxy alert with error: %@. { Called from: %@ }", ClassName,
                      error ? error->description() : QStringLiteral("(null)"), from);
        // Every answer of the open alert goes to the challenge that opened it.
        if (sameHost(m_pendingChallenge, challenge)) {
            // The pending answer is used up by this retry. The next credentials from the user set
            // it again.
            m_pendingChallenge.reset();
            m_proxyAlert->updateProxyCredentialAlertWithError(error);
        }
        return;
    }
    VQX3Log::info("[%@] Create and show new proxy alert. { Called from: %@ }", ClassName, from);
    const auto cache = challenge->credentialCache();
    // The manager holds the alert, so its handler holds the manager only weakly to avoid a cycle.
    // This needs a manager owned by a shared_ptr; otherwise the lock fails and no pending
    // challenge is recorded.
    std::weak_ptr<VQX3ProxyAuthenticationManager> weak = weak_from_this();
    m_proxyAlert = VQX3AlertHandler::sharedInstance().showProxyCredentialAlertWithUsername(
        cache ? cache->account() : QString(), cache ? cache->password() : QString(), challenge->challenge().host(),
        error, VQX3MainWindowIdentifier,
        [weak, challenge, completionHandler, from](quint64 index, const QString& user, const QString& password) {
            auto self = weak.lock();
            if (self && self->m_closingAlert) {
                return;
            }
            // Index 0 submits the credentials and any other index declines. m_proxyAlert is kept
            // on a submit, because a retry or an accept still has to find it.
            if (index == 0) {
                if (self) {
                    self->m_pendingChallenge = challenge;
                }
                VQX3Log::debug("[%@] User answered with proxy credentials: %@, for challenge: %@. { Called from: %@ }",
                               ClassName, user, challenge->description(), from);
                if (completionHandler) {
                    completionHandler(VQXLChallenge::ActionUseCredential, user, password);
                }
                return;
            }
            VQX3Log::warn("[%@] User cancelled proxy credentials: %@, for challenge: %@. { Called from: %@ }",
                          ClassName, user, challenge->description(), from);
            if (self) {
                self->m_proxyAlert.reset();
            }
            if (completionHandler) {
                completionHandler(VQXLChallenge::ActionCancel, QString(), QString());
            }
        });
}

void VQX3ProxyAuthenticationManager::handleProxyChallengeAccept(const std::shared_ptr<VQXLChallenge>& challenge) {
    closeProxyAlertWithChallenge(challenge);
}

void VQX3ProxyAuthenticationManager::handleProxyChallengeCancel(const std::shared_ptr<VQXLChallenge>& challenge) {
    closeProxyAlertWithChallenge(challenge);
}

void VQX3ProxyAuthenticationManager::closeProxyAlertWithChallenge(const std::shared_ptr<VQXLChallenge>& challenge) {
    logCalled("closeProxyAlertWithChallenge:");
    // Accept and cancel only affect an alert whose answer is pending for the same host. While the
    // user is still typing, the alert stays open.
    if (!sameHost(m_pendingChallenge, challenge)) {
        return;
    }
    m_pendingChallenge.reset();
    // Closing here is not an answer: the alert's handler must not answer again.
    auto alert = std::move(m_proxyAlert);
    m_proxyAlert.reset();
    if (alert) {
        // The flag is raised just around close(), which may call the handler before it returns. By
        // then m_proxyAlert is already empty, and the local pointer keeps the alert alive until
        // the close is done.
        m_closingAlert = true;
        alert->close(VQX3Alert::ClosedByProgramIndex);
        m_closingAlert = false;
    }
}
