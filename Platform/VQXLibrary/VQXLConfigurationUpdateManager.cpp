#include "VQXLConfigurationUpdateManager.h"

#include "VQXLChallenge.h"
#include "VQXLClient.h"
#include "VQXLConfigurationManager.h"
#include "VQXLConfigurationRetriever.h"
#include "VQXLConfigurationUpdateDelegate.h"
#include "VQXLConfigurationUpdateRequest.h"
#include "VQXLConfigurationUpdateUtilities.h"
#include "VQXLCredentialCache.h"
#include "VQXLCredentialMediator.h"
#include "VQXLCredentialServiceNames.h"
#include "VQXLErrorDomains.h"
#include "VQXLXSDConfigItem.h"
#include "VQXLXSDConfigurationData.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"

namespace {

Error updateError(int code, const QString& text) { return Error(VQXLConfigurationUpdateErrorDomain, code, text); }

// Changes under these sections take effect only after a new sign-in.
bool isServiceImpacting(const QStringList& keyPaths) {
    for (const QString& path : keyPaths) {
        if (path.startsWith(QLatin1String("sipConfiguration."))) {
            return true;
        }
    }
    return false;
}

} // namespace

VQXLConfigurationUpdateManager::VQXLConfigurationUpdateManager(VQXLClient& client)
    : m_client(client), m_retriever(std::make_unique<VQXLConfigurationRetriever>()) {}

VQXLConfigurationUpdateManager::~VQXLConfigurationUpdateManager() { stopTimer(); }

void VQXLConfigurationUpdateManager::startTimer(double delay, std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate,
                                                std::function<void(std::optional<Error>)> completion) {
    std::optional<Error> error;
    if (m_client.state() != VQXLClientState::SignedIn) {
        error = updateError(VQXLConfigurationUpdateErrorNotSignedIn, QStringLiteral("The client is not signed in."));
    } else {
        stopTimer();
        m_timerDelegate = delegate;
        std::weak_ptr<int> alive = m_alive;
        auto check = [this, alive] {
            if (!alive.expired()) {
                startPeriodicUpdateWithAdditionalArguments({}, {});
            }
        };
        m_timer = Clock::current().schedule(delay, false, [this, alive, check] {
            if (alive.expired()) {
                return;
            }
            check();
            m_timer = Clock::current().schedule(PeriodicIntervalSeconds, true, check);
        });
    }
    dispatchMain([completion, error] {
        if (completion) {
            completion(error);
        }
    });
}

void VQXLConfigurationUpdateManager::stopTimer() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
}

bool VQXLConfigurationUpdateManager::isTimerRunning() const { return m_timer && m_timer->isActive(); }

bool VQXLConfigurationUpdateManager::hasPendingOperations() const {
    for (const auto& request : m_pending) {
        if (!request->isFinished()) {
            return true;
        }
    }
    return false;
}

void VQXLConfigurationUpdateManager::cancelPendingOperations() {
    const auto pending = m_pending;
    for (const auto& request : pending) {
        request->cancel();
    }
}

void VQXLConfigurationUpdateManager::startPeriodicUpdateWithAdditionalArguments(
    const QVariantMap& arguments, std::function<void(int status)> completion) {
    checkForUpdates(m_timerDelegate.lock(), arguments, [completion](int status, const QVariantMap&) {
        if (completion) {
            completion(status);
        }
    });
}

void VQXLConfigurationUpdateManager::checkForUpdates(std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate,
                                                     const QVariantMap& arguments, CheckCompletion completion) {
    auto request = std::make_shared<VQXLConfigurationUpdateRequest>(arguments);
    m_pending.append(request);
    std::weak_ptr<int> alive = m_alive;
    std::weak_ptr<VQXLConfigurationUpdateRequest> weakRequest = request;
    request->setCancelHandler([this, alive, weakRequest, delegate, completion] {
        const auto cancelled = weakRequest.lock();
        if (alive.expired() || !cancelled) {
            return;
        }
        m_retriever->cancel();
        if (delegate) {
            delegate->configurationUpdateManagerDidCancelClientUpdateRequest(*this);
        }
        finish(
            cancelled, delegate, StatusFailed,
            {{VQXLConfigurationUpdateOutputArgumentErrorKey,
              QVariant::fromValue(updateError(VQXLConfigurationUpdateErrorCancelled, QStringLiteral("Cancelled.")))}},
            completion);
    });
    dispatchMain([this, alive, request, delegate, completion] {
        if (alive.expired() || request->isFinished()) {
            return;
        }
        if (m_client.state() != VQXLClientState::SignedIn || m_client.configurationManager()->settingsUrl().isEmpty()) {
            finish(request, delegate, StatusSkipped, {}, completion);
            return;
        }
        if (!delegate) {
            runCheck(request, delegate, 0, completion);
            return;
        }
        delegate->configurationUpdateManagerDidCreateClientUpdateRequest(*this, request);
        delegate->configurationUpdateManagerDidRequestClientUpdate(
            *this, [this, alive, request, delegate, completion](bool allowed) {
                if (alive.expired() || request->isFinished()) {
                    return;
                }
                if (allowed) {
                    runCheck(request, delegate, 0, completion);
                } else {
                    finish(request, delegate, StatusSkipped, {}, completion);
                }
            });
    });
}

void VQXLConfigurationUpdateManager::runCheck(std::shared_ptr<VQXLConfigurationUpdateRequest> request,
                                              std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate,
                                              int failureCount, CheckCompletion completion) {
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::AutoConfig);
    std::weak_ptr<int> alive = m_alive;
    m_retriever->fetch(
        m_client.configurationManager()->settingsUrl(), cache->account(), cache->password(),
        [this, alive, request, delegate, failureCount, completion,
         cache](const VQXLConfigurationRetriever::Result& result) {
            if (alive.expired() || request->isFinished()) {
                return;
            }
            if (result.outcome == VQXLConfigurationRetriever::OutcomeSucceeded) {
                applyUpdate(request, delegate, result.data, completion);
                return;
            }
            if (result.outcome == VQXLConfigurationRetriever::OutcomeFailed) {
                const Error error(VQXLConfigurationUpdateErrorDomain,
                                  result.error.code() == VQXLConfigurationRetrieverErrorCertificate
                                      ? VQXLConfigurationUpdateErrorCertificate
                                      : VQXLConfigurationUpdateErrorConfigurationProcess,
                                  QVariantMap{{Error::LocalizedDescriptionKey, result.error.localizedDescription()},
                                              {VQXLConfigurationUpdateOutputArgumentConfigurationProcessErrorKey,
                                               QVariant::fromValue(result.error)}});
                finish(request, delegate, StatusFailed,
                       {{VQXLConfigurationUpdateOutputArgumentErrorKey, QVariant::fromValue(error)}}, completion);
                return;
            }
            VQXLAuthenticationChallenge inner;
            inner.setFailureCount(failureCount + 1);
            inner.setHost(result.host);
            auto challenge =
                std::make_shared<VQXLChallenge>(cache, inner,
                                                QVariantMap{{VQXLChallengeOptionIsSkipAllowedKey, false},
                                                            {VQXLChallengeOptionIsCancelAllowedKey, true}});
            auto refuse = [this, request, delegate, completion, challenge] {
                if (delegate) {
                    delegate->configurationUpdateManagerDidCancelClientCredentialRequest(*this, challenge);
                }
                finish(request, delegate, StatusFailed,
                       {{VQXLConfigurationUpdateOutputArgumentErrorKey,
                         QVariant::fromValue(
                             updateError(VQXLConfigurationUpdateErrorCredentialsRefused,
                                         QStringLiteral("The settings server refused the credentials.")))}},
                       completion);
            };
            if (!delegate) {
                refuse();
                return;
            }
            delegate->configurationUpdateManagerDidRequestClientCredential(
                *this, challenge,
                [this, alive, request, delegate, failureCount, completion, challenge,
                 refuse](int action, const QString& user, const QString& password) {
                    if (alive.expired() || request->isFinished()) {
                        return;
                    }
                    if (action != 0) {
                        refuse();
                        return;
                    }
                    challenge->credentialCache()->setAccount(user);
                    challenge->credentialCache()->setPassword(password);
                    runCheck(request, delegate, failureCount + 1, completion);
                });
        },
        true);
}

void VQXLConfigurationUpdateManager::applyUpdate(std::shared_ptr<VQXLConfigurationUpdateRequest> request,
                                                 std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate,
                                                 const QByteArray& settings, CheckCompletion completion) {
    Error error;
    auto fresh = VQXLXSDConfigurationData::ConfigurationDataFromData(settings, &error);
    if (!fresh) {
        finish(request, delegate, StatusFailed,
               {{VQXLConfigurationUpdateOutputArgumentErrorKey, QVariant::fromValue(error)}}, completion);
        return;
    }
    const auto current = m_client.configurationManager()->configurationData();
    auto comparable = current->copy();
    fresh->clearUpdatedFlags();
    comparable->clearUpdatedFlags();
    QStringList changed;
    for (const QString& path : fresh->differingKeyPaths(*comparable)) {
        // Passwords the server does not send are kept, not counted as changed.
        const auto item = fresh->itemForKeyPath(path);
        if (item && item->obscured() && item->value().toString().isEmpty()) {
            fresh->itemForKeyPath(path)->setValue(comparable->valueForKeyPath(path));
            continue;
        }
        changed.append(path);
    }
    // An administrator's remote reload restarts the sign-in whatever the fetch found.
    const bool restart =
        request->inputArguments().value(VQXLConfigurationUpdateInputArgumentRemoteReloadRestartKey).toBool();
    const double reloginDelay =
        request->inputArguments().value(VQXLConfigurationUpdateInputArgumentReloginDelay, 1.0).toDouble();
    const auto scheduleRelogin = [this](double delay) {
        std::weak_ptr<int> alive = m_alive;
        m_reloginTimer = Clock::current().schedule(delay, false, [this, alive] {
            if (!alive.expired()) {
                m_client.relogin();
            }
        });
    };
    if (changed.isEmpty()) {
        finish(request, delegate, StatusUpToDate, {{VQXLConfigurationUpdateOutputArgumentReloginRequiredKey, restart}},
               completion);
        if (restart) {
            scheduleRelogin(reloginDelay);
        }
        return;
    }
    for (const QString& path : changed) {
        if (const auto item = fresh->itemForKeyPath(path)) {
            item->setUpdated(true);
        }
    }
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::AutoConfig);
    cache->save();
    m_client.configurationManager()->applyConfigurationData(fresh, 2);
    if (restart) {
        finish(request, delegate, StatusUpdated, {{VQXLConfigurationUpdateOutputArgumentReloginRequiredKey, true}},
               completion);
        scheduleRelogin(reloginDelay);
        return;
    }
    if (!isServiceImpacting(changed) || !delegate) {
        finish(request, delegate, StatusUpdated, {{VQXLConfigurationUpdateOutputArgumentReloginRequiredKey, false}},
               completion);
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    delegate->configurationUpdateManagerDidRequestClientRelogin(
        *this, request->inputArguments(),
        [this, alive, request, delegate, completion, scheduleRelogin, reloginDelay](bool relogin) {
            if (alive.expired()) {
                return;
            }
            if (!relogin) {
                delegate->configurationUpdateManagerDidCancelClientReloginRequest(*this);
            }
            finish(request, delegate, StatusUpdated,
                   {{VQXLConfigurationUpdateOutputArgumentReloginRequiredKey, relogin}}, completion);
            if (relogin) {
                scheduleRelogin(reloginDelay);
            }
        });
}

void VQXLConfigurationUpdateManager::finish(std::shared_ptr<VQXLConfigurationUpdateRequest> request,
                                            std::shared_ptr<VQXLConfigurationUpdateDelegate> delegate, int status,
                                            const QVariantMap& output, CheckCompletion completion) {
    if (request->isFinished()) {
        return;
    }
    request->setFinished();
    m_pending.removeAll(request);
    VQX3Log::info("[%@] Configuration update check finished: %@", ClassName,
                  VQXLConfigurationUpdateUtilities::stringWithStatus(status));
    if (delegate) {
        delegate->configurationUpdateManagerDidFinishClientUpdate(*this, status, output);
    }
    if (completion) {
        completion(status, output);
    }
}
