#include "VQX3EWSService.h"

#include "VQX3EWSCalendar.h"
#include "VQX3EWSCalendarMeeting.h"
#include "VQX3EWSConnectionManager.h"
#include "VQX3EWSCredentialProvider.h"
#include "VQX3EWSError.h"
#include "VQX3EWSOutlookAddOnProvider.h"
#include "VQX3EWSOutlookAddOnRequests.h"
#include "VQX3EWSResponse.h"
#include "VQX3EWSServerInfo.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Desktop/SystemClockSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Core/VQX3Timer.h"

#include <algorithm>

namespace {

QString VQX3EWSServiceStateName(VQX3EWSServiceState state) { return VQX3EWSService::stringWithState(int(state)); }

QString VQX3EWSServiceCalledMethod(const QString& method, const QString& caller) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), VQX3EWSService::ClassName, method,
                   caller);
    return method;
}

QString VQX3EWSServiceErrorsText(const QList<Error>& errors) {
    QStringList texts;
    for (const Error& error : errors) {
        texts.append(QStringLiteral("%1 (%2)").arg(error.localizedDescription()).arg(error.code()));
    }
    return QStringLiteral("[") + texts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// The answer to a first try at finding the server that gives way to a second try when
// it finds none. `second` answers false where there is no second try, and the first
// failure is the answer; otherwise the answer is the second try's server, or its errors
// followed by the first failure. Nothing is answered once the service is gone.
VQX3EWSConnectionManager::ConnectionCompletion
discoveryWithFallback(std::weak_ptr<VQX3EWSService> weak,
                      std::function<bool(VQX3EWSService& self, VQX3EWSService::DiscoveryCompletion again)> second,
                      VQX3EWSService::DiscoveryCompletion completion) {
    return [weak = std::move(weak), second = std::move(second), completion = std::move(completion)](
               const std::shared_ptr<VQX3EWSConnectionInfo>& found, const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (found) {
            completion(found, {});
            return;
        }
        const Error failure = error.value_or(VQX3EWSError::errorWithCode(VQX3EWSErrorCode::Unknown));
        const bool tried = second(*self, [failure, completion](const std::shared_ptr<VQX3EWSConnectionInfo>& again,
                                                               const QList<Error>& errors) {
            if (again) {
                completion(again, {});
                return;
            }
            QList<Error> all = errors;
            all.append(failure);
            completion(nullptr, all);
        });
        if (!tried) {
            completion(nullptr, {failure});
        }
    };
}

} // namespace

template <class Step>
auto VQX3EWSService::inRun(quint64 generation, Step step) {
    return [weak = weak_from_this(), generation, step = std::move(step)](const auto&... answer) {
        const auto self = weak.lock();
        if (self && self->runIsActive(generation)) {
            step(*self, answer...);
        }
    };
}

template <class Step>
auto VQX3EWSService::inRunOrFail(quint64 generation, Step step) {
    return inRun(generation,
                 [step = std::move(step)](VQX3EWSService& self, const auto& value, const std::optional<Error>& error) {
                     if (error) {
                         self.failWithError(*error);
                         return;
                     }
                     step(self, value);
                 });
}

VQX3EWSService::VQX3EWSService() = default;

std::shared_ptr<VQX3EWSService> VQX3EWSService::make(std::weak_ptr<VQX3EWSServiceDelegate> delegate,
                                                     std::weak_ptr<VQXLClient> client,
                                                     std::shared_ptr<VQX3OutlookAddOnProvider> addOn) {
    auto service = std::make_shared<VQX3EWSService>();
    service->m_client = std::move(client);
    service->setUp(std::move(delegate), addOn);
    return service;
}

void VQX3EWSService::setUp(std::weak_ptr<VQX3EWSServiceDelegate> delegate,
                           std::weak_ptr<VQX3OutlookAddOnProvider> addOn) {
    m_delegate = std::move(delegate);
    m_outlookAddOn = std::move(addOn);
    const auto self = shared_from_this();
    m_meetingsCache = VQX3EWSMeetingsCache::make(std::weak_ptr<VQX3EWSMeetingsCacheDelegate>(self));
    m_networkMonitor = std::make_unique<VQX3NetworkMonitor>(std::weak_ptr<VQX3NetworkMonitorDelegate>(self));
    std::weak_ptr<VQX3EWSService> weak = self;
    if (const auto source = ScreenStateSource::current()) {
        m_screenSubscription = source->subscribe([weak](ScreenStateEvent event) {
            const auto strong = weak.lock();
            if (!strong) {
                return;
            }
            if (event == ScreenStateEvent::ScreensSlept) {
                strong->receivedSleepNotification();
            } else if (event == ScreenStateEvent::ScreensWoke) {
                strong->receivedWakeNotification();
            }
        });
    }
    if (const auto source = SystemClockSource::current()) {
        m_clockSubscription = source->subscribe([weak] {
            if (const auto strong = weak.lock()) {
                strong->receivedClockDidChangeNotification();
            }
        });
    }
}

VQX3EWSService::~VQX3EWSService() {
    ++m_generation;
    cancelQuickRetry();
    m_delayedConnectionTimer.reset();
    if (m_connectionManager) {
        m_connectionManager->cancelAllOperations();
    }
    if (m_session) {
        m_session->invalidateWithCompletionHandler({});
    }
    if (m_meetingsCache) {
        m_meetingsCache->stopWithCompletionHandler([] {});
    }
}

QString VQX3EWSService::stringWithState(int state) {
    switch (state) {
    case 0:
        return QStringLiteral("Stopped");
    case 1:
        return QStringLiteral("Stopping");
    case 2:
        return QStringLiteral("Offline");
    case 3:
        return QStringLiteral("Discovering");
    case 4:
        return QStringLiteral("Retrieving");
    case 5:
        return QStringLiteral("Online");
    default:
        return QString();
    }
}

QSet<int> VQX3EWSService::retryConnectionErrors() {
    return {int(VQX3EWSErrorCode::RequestFailed), int(VQX3EWSErrorCode::InvalidResponse),
            int(VQX3EWSErrorCode::SubscriptionClosed), int(VQX3EWSErrorCode::NoCalendarsFound),
            int(VQX3EWSErrorCode::NetworkConnectionDisruption)};
}

bool VQX3EWSService::isDelayedConnectionScheduled() const {
    return m_delayedConnectionTimer && m_delayedConnectionTimer->isValid();
}

bool VQX3EWSService::isQuickRetryScheduled() const { return m_quickRetry && m_quickRetry->isActive(); }

void VQX3EWSService::setNetworkReachableTest(std::function<bool()> test) { m_networkReachableTest = std::move(test); }

bool VQX3EWSService::networkReachable() const {
    if (m_networkReachableTest) {
        return m_networkReachableTest();
    }
    return m_networkMonitor && m_networkMonitor->networkStatus() == VQX3NetworkStatus::Reachable;
}

bool VQX3EWSService::configurationIsUsable() const {
    return m_configuration && m_configuration->isEnabled() && m_configuration->isValid();
}

template <class Operation>
void VQX3EWSService::tellDelegate(Operation operation) {
    if (const auto delegate = m_delegate.lock()) {
        operation(*delegate);
    }
}

// --- Start and stop ---------------------------------------------------------------------

void VQX3EWSService::startWithConfiguration(std::optional<VQX3EWSConfiguration> configuration,
                                            ErrorCompletion completion) {
    if (!configuration) {
        configuration = VQX3EWSConfiguration::defaultConfiguration(m_client.lock());
    }
    VQX3Log::info(QStringLiteral("[%@] Starting service with configuration: %@"), ClassName,
                  configuration ? configuration->description() : QStringLiteral("(null)"));
    if (m_state != VQX3EWSServiceState::Stopped || !configuration) {
        const Error error = VQX3EWSError::errorWithCode(configuration ? VQX3EWSErrorCode::InvalidState
                                                                      : VQX3EWSErrorCode::InvalidConfiguration);
        VQX3Log::error(QStringLiteral("[%@] Failed to start service: %@"), ClassName, error);
        if (completion) {
            completion(error);
        }
        return;
    }
    VQX3Analytics::reportEWSEnabled(configuration->isEnabled());
    VQX3Analytics::reportEWSDomainConfigured(!configuration->domain.isEmpty());
    VQX3Analytics::reportEWSServerConfigured(!configuration->server.isEmpty());
    m_configuration = std::move(configuration);
    m_connectionRetryCount = 0;
    setState(VQX3EWSServiceState::Offline);
    if (completion) {
        completion(std::nullopt);
    }
    if (!m_configuration->isEnabled()) {
        VQX3Log::info(QStringLiteral("[%@] EWS is disabled!"), ClassName);
        return;
    }
    if (!m_configuration->isValid()) {
        failWithCode(VQX3EWSErrorCode::InvalidConfiguration);
        return;
    }
    const auto self = shared_from_this();
    m_session = VQX3EWSURLSession::make(*m_configuration, std::weak_ptr<VQX3EWSURLSessionDelegate>(self));
    if (m_session) {
        for (const QString& domain : m_additionalCredentialDomains) {
            m_session->addCredentialDomain(domain);
        }
        if (!m_configuration->domain.isEmpty()) {
            m_session->addCredentialDomain(m_configuration->domain);
        }
        std::weak_ptr<VQX3EWSService> weakForTest = self;
        m_connectionManager = VQX3EWSConnectionManager::make(
            m_session,
            [weakForTest] {
                const auto strong = weakForTest.lock();
                return strong && strong->networkReachable();
            },
            m_configuration->credentialProvider);
    }
    if (!m_connectionManager) {
        failWithCode(VQX3EWSErrorCode::InvalidConfiguration);
        return;
    }
    m_meetingsCache->startWithCompletionHandler(inRun(m_generation, [](VQX3EWSService& service) {
        service.connect(QStringLiteral("startWithConfiguration:completionHandler:"));
    }));
}

void VQX3EWSService::stopWithCompletionHandler(ErrorCompletion completion) {
    VQX3Log::info(QStringLiteral("[%@] Stopping service"), ClassName);
    if (m_state == VQX3EWSServiceState::Stopped) {
        VQX3Log::warn(QStringLiteral("[%@] Service is already stopped!"), ClassName);
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    if (m_state == VQX3EWSServiceState::Stopping) {
        const Error error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidState);
        VQX3Log::error(QStringLiteral("[%@] Failed to stop service: %@"), ClassName, error);
        if (completion) {
            completion(error);
        }
        return;
    }
    ++m_generation;
    cancelQuickRetry();
    setState(VQX3EWSServiceState::Stopping);
    if (!m_connectionManager || !m_session) {
        stopDelayedConnectionTimer();
        m_connectionRetryCount = 0;
        setConnectionInfo(nullptr);
        setSubscriptionInfo(nullptr);
        m_connectionManager.reset();
        m_session.reset();
        m_configuration.reset();
        setState(VQX3EWSServiceState::Stopped);
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    m_connectionManager->cancelAllOperations();
    std::weak_ptr<VQX3EWSService> weak = weak_from_this();
    unsubscribeWithCompletionHandler([weak, completion] {
        const auto strong = weak.lock();
        if (!strong || !strong->m_session) {
            return;
        }
        strong->m_session->invalidateWithCompletionHandler([weak, completion](const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Error occurred while invalidating session: %@"), ClassName, *error);
            }
            self->setState(VQX3EWSServiceState::Stopped);
            self->m_connectionManager.reset();
            self->setSubscriptionInfo(nullptr);
            self->setConnectionInfo(nullptr);
            self->m_configuration.reset();
            self->m_session.reset();
            self->m_connectionRetryCount = 0;
            self->stopDelayedConnectionTimer();
            self->m_meetingsCache->stopWithCompletionHandler([weak, completion, error] {
                const auto again = weak.lock();
                if (!again) {
                    return;
                }
                again->m_meetingsCache->clear();
                if (completion) {
                    completion(error);
                }
            });
        });
    });
}

// --- The normal path --------------------------------------------------------------------

void VQX3EWSService::setState(VQX3EWSServiceState state) {
    if (state == m_state) {
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] State changed from: '%@' to: '%@'"), ClassName, VQX3EWSServiceStateName(m_state),
                  VQX3EWSServiceStateName(state));
    const bool wasAvailable = isAvailable();
    m_state = state;
    if (state == VQX3EWSServiceState::Online) {
        stopDelayedConnectionTimer();
        cancelQuickRetry();
        m_connectionRetryCount = 0;
    }
    const auto self = shared_from_this();
    VQX3Log::debug(QStringLiteral("[%@] Notify service did change state to: %@"), ClassName,
                   VQX3EWSServiceStateName(state));
    tellDelegate([&](VQX3EWSServiceDelegate& delegate) { delegate.ewsServiceDidChangeStateTo(*this, state); });
    if (wasAvailable != isAvailable()) {
        if (isAvailable()) {
            VQX3Log::info(QStringLiteral("[%@] Notify service available"), ClassName);
            tellDelegate([&](VQX3EWSServiceDelegate& delegate) { delegate.ewsServiceAvailable(*this); });
        } else {
            VQX3Log::info(QStringLiteral("[%@] Notify service unavailable"), ClassName);
            tellDelegate([&](VQX3EWSServiceDelegate& delegate) { delegate.ewsServiceUnavailable(*this); });
        }
    }
    // A choice made while not online takes effect now.
    if (state == VQX3EWSServiceState::Online && m_wantedSelection && m_state == VQX3EWSServiceState::Online) {
        const auto wanted = *m_wantedSelection;
        m_wantedSelection.reset();
        VQX3Log::info(QStringLiteral("[%@] Applying the calendar selection made while offline"), ClassName);
        m_meetingsCache->selectCalendars(wanted);
    }
}

void VQX3EWSService::connect(const QString& caller) {
    VQX3EWSServiceCalledMethod(QStringLiteral("connect"), caller);
    if (m_state != VQX3EWSServiceState::Offline) {
        VQX3Log::warn(QStringLiteral("[%@] Invalid state: '%@' expected: '%@'"), ClassName,
                      VQX3EWSServiceStateName(m_state), stringWithState(int(VQX3EWSServiceState::Offline)));
        return;
    }
    // This attempt replaces any retry that is still waiting.
    cancelQuickRetry();
    stopDelayedConnectionTimer();
    setState(VQX3EWSServiceState::Discovering);
    if (!m_connectionManager || !m_configuration) {
        failWithCode(VQX3EWSErrorCode::InvalidConfiguration);
        return;
    }
    if (!networkReachable()) {
        failWithCode(VQX3EWSErrorCode::NetworkConnectionDisruption);
        return;
    }
    if (m_connectionInfo && m_connectionInfo->isValid()) {
        retrieve();
        return;
    }
    const quint64 generation = m_generation;
    if (m_connectionInfo) {
        autodiscoverWithConnectionInfo(m_connectionInfo, QString(), *m_configuration,
                                       discoveryCompletion(generation, true));
        return;
    }
    m_connectionManager->requestEmailWithCompletionHandler(
        inRun(generation, [generation](VQX3EWSService& self, const QString& email, bool noCredential) {
            if (email.isEmpty()) {
                // No user name at all is the account's lack, not a fault of the configuration.
                self.failWithCode(noCredential ? VQX3EWSErrorCode::MissingCredentials
                                               : VQX3EWSErrorCode::InvalidConfiguration);
                return;
            }
            // The configured mail domain replaces the user name's own; without one the user
            // name is the address as it stands.
            const QString domain = self.m_configuration->domain;
            const QString smtpEmail =
                domain.isEmpty() ? email : QStringLiteral("%1@%2").arg(email.section(u'@', 0, 0), domain);
            VQX3Log::info(
                QStringLiteral(
                    "[%@] For Auutodiscovery process we need smtpEmail:%@ created from email:%@ and domain:%@"),
                ClassName, smtpEmail, email, domain);
            self.autodiscoverWithConnectionInfo(nullptr, smtpEmail, *self.m_configuration,
                                                self.discoveryCompletion(generation, false));
        }));
}

VQX3EWSService::DiscoveryCompletion VQX3EWSService::discoveryCompletion(quint64 generation, bool mayReplace) {
    return inRun(generation, [mayReplace](VQX3EWSService& self, const std::shared_ptr<VQX3EWSConnectionInfo>& info,
                                          const QList<Error>& errors) {
        if (!info) {
            QList<Error> all = errors;
            // A discovery stopped for want of the account's credentials says so alone: the
            // configuration itself is not at fault.
            const bool credentials = std::any_of(all.cbegin(), all.cend(), [](const Error& error) {
                return VQX3EWSError::hasCode(error, VQX3EWSErrorCode::MissingCredentials) ||
                       VQX3EWSError::hasCode(error, VQX3EWSErrorCode::AuthenticationFailed);
            });
            if (!credentials) {
                all.append(VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidConfiguration));
            }
            self.failWithErrors(all);
            return;
        }
        const bool replaceable = mayReplace && self.m_connectionInfo && self.m_connectionInfo->isReplaceableWith(info);
        self.connectAfterDiscovery(info, replaceable);
    });
}

void VQX3EWSService::connectAfterDiscovery(const std::shared_ptr<VQX3EWSConnectionInfo>& info, bool replaceable) {
    if (replaceable) {
        setConnectionInfo(info);
        retrieve();
        return;
    }
    auto proceed = inRun(m_generation, [info](VQX3EWSService& self) {
        self.setConnectionInfo(info);
        if (const auto provider = self.m_outlookAddOn.lock()) {
            provider->run();
        }
        self.retrieve();
    });
    if (m_connectionInfo) {
        clearAccountInformationWithCompletionHandler(proceed);
    } else {
        proceed();
    }
}

void VQX3EWSService::retrieve() {
    VQX3EWSServiceCalledMethod(QStringLiteral("retrieve"), QStringLiteral("connect"));
    if (m_state != VQX3EWSServiceState::Discovering) {
        VQX3Log::warn(QStringLiteral("[%@] Invalid state: '%@' expected: '%@'"), ClassName,
                      VQX3EWSServiceStateName(m_state), stringWithState(int(VQX3EWSServiceState::Discovering)));
        return;
    }
    setState(VQX3EWSServiceState::Retrieving);
    const quint64 generation = m_generation;
    const auto info = m_connectionInfo;
    m_connectionManager->getMainCalendarWithConnectionInfo(
        info, inRun(generation, [generation, info](VQX3EWSService& self, const std::shared_ptr<VQX3EWSCalendar>& main,
                                                   const std::optional<Error>& error) {
            if (error || !main) {
                self.failWithError(error.value_or(VQX3EWSError::errorWithCode(VQX3EWSErrorCode::NoCalendarsFound)));
                return;
            }
            self.m_connectionManager->findCalendarsWithConnectionInfo(
                info, self.inRunOrFail(generation, [generation, info, main](VQX3EWSService& service,
                                                                            const VQX3EWSCalendarList& found) {
                    VQX3EWSCalendarList calendars{main};
                    for (const auto& calendar : found) {
                        if (calendar && !(calendar->identifier() == main->identifier())) {
                            calendars.append(calendar);
                        }
                    }
                    service.unsubscribeWithCompletionHandler(service.inRun(
                        generation, [calendars](VQX3EWSService& run) { run.subscribeWithCalendars(calendars); }));
                    service.m_meetingsCache->updateConnectionInfo(
                        info, calendars,
                        service.inRun(generation,
                                      [calendars](VQX3EWSService& run, const VQX3EWSCalendarList& selected) {
                                          run.retrieveCalendarMeetings(calendars, selected);
                                      }));
                }));
        }));
}

void VQX3EWSService::retrieveCalendarMeetings(const VQX3EWSCalendarList& all, const VQX3EWSCalendarList& selected) {
    const quint64 generation = m_generation;
    const std::function<void(const VQX3EWSCalendarList&)> online =
        inRun(generation, [](VQX3EWSService& self, const VQX3EWSCalendarList&) {
            if (self.m_state == VQX3EWSServiceState::Retrieving) {
                self.setState(VQX3EWSServiceState::Online);
            }
        });
    // The meetings of these calendars, then the cache's update with them.
    const auto updateWithMeetingsOf = [generation](VQX3EWSService& self, const VQX3EWSCalendarList& calendars,
                                                   std::function<void(const VQX3EWSCalendarList&)> then) {
        self.retrieveMeetingsWithCalendars(
            calendars,
            self.inRun(generation, [calendars, then](VQX3EWSService& service, const QList<VQX3EWSId>& identifiers) {
                service.m_meetingsCache->updateCalendars(calendars, identifiers, then);
            }));
    };
    if (selected.isEmpty()) {
        updateWithMeetingsOf(*this, all, online);
        return;
    }
    // The selected calendars first, then the rest.
    updateWithMeetingsOf(
        *this, selected,
        inRun(generation, [updateWithMeetingsOf, online](VQX3EWSService& self, const VQX3EWSCalendarList& remaining) {
            updateWithMeetingsOf(self, remaining, online);
        }));
}

void VQX3EWSService::retrieveMeetingsWithCalendars(const VQX3EWSCalendarList& calendars,
                                                   std::function<void(const QList<VQX3EWSId>&)> completion) {
    if (calendars.isEmpty() || !m_connectionManager) {
        completion({});
        return;
    }
    m_connectionManager->findMeetingsWithConnectionInfo(
        m_connectionInfo, calendars, Clock::current().now(), VQX3NSDate::weekForwardFromStartOfToday(),
        SearchMaximumResults,
        inRunOrFail(m_generation,
                    [completion](VQX3EWSService&, const QList<VQX3EWSId>& identifiers) { completion(identifiers); }));
}

void VQX3EWSService::retrieveMeetingsWithIDs(const QList<VQX3EWSId>& meetingIDs,
                                             std::function<void(const VQX3EWSMeetingList&)> completion) {
    if (meetingIDs.isEmpty() || !m_connectionManager) {
        completion({});
        return;
    }
    m_connectionManager->getMeetingDetailsWithConnectionInfo(
        m_connectionInfo, meetingIDs,
        inRunOrFail(m_generation,
                    [completion](VQX3EWSService&, const VQX3EWSMeetingList& meetings) { completion(meetings); }));
}

void VQX3EWSService::subscribeWithCalendars(const VQX3EWSCalendarList& calendars) {
    if (calendars.isEmpty() || !m_connectionManager) {
        return;
    }
    const quint64 generation = m_generation;
    const auto info = m_connectionInfo;
    m_connectionManager->subscribeWithConnectionInfo(
        info, calendars,
        inRunOrFail(generation, [generation, info](VQX3EWSService& self,
                                                   const std::shared_ptr<VQX3EWSSubscriptionInfo>& subscription) {
            if (!subscription) {
                return;
            }
            self.setSubscriptionInfo(subscription);
            self.m_connectionManager->getStreamingEventsWithConnectionInfo(
                info, subscription, StreamingTimeout,
                std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate>(self.shared_from_this()),
                self.inRun(generation, [](VQX3EWSService& service, const std::optional<Error>& error) {
                    // A stream that ends cleanly leaves the subscription without
                    // notifications: come back with a new one.
                    if (error) {
                        service.failWithError(*error);
                    } else {
                        service.failWithCode(VQX3EWSErrorCode::SubscriptionClosed);
                    }
                }));
        }));
}

void VQX3EWSService::unsubscribeWithCompletionHandler(std::function<void()> completion) {
    if (!m_subscriptionInfo || !m_subscriptionInfo->isValid() || !m_connectionManager) {
        setSubscriptionInfo(nullptr);
        if (completion) {
            completion();
        }
        return;
    }
    std::weak_ptr<VQX3EWSService> weak = weak_from_this();
    const auto subscription = m_subscriptionInfo;
    m_connectionManager->unsubscribeWithConnectionInfo(
        m_connectionInfo, subscription, [weak, subscription, completion](const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Error occurred while unsubscribing: %@"), ClassName, *error);
            }
            if (self->m_subscriptionInfo == subscription) {
                self->setSubscriptionInfo(nullptr);
            }
            if (completion) {
                completion();
            }
        });
}

void VQX3EWSService::clearAccountInformationWithCompletionHandler(std::function<void()> completion) {
    if (m_connectionManager) {
        m_connectionManager->cancelAllOperations();
    }
    std::weak_ptr<VQX3EWSService> weak = weak_from_this();
    unsubscribeWithCompletionHandler([weak, completion] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->setConnectionInfo(nullptr);
        if (completion) {
            completion();
        }
    });
}

void VQX3EWSService::disconnectWithCompletionHandler(std::function<void()> completion) {
    ++m_generation;
    cancelQuickRetry();
    clearAccountInformationWithCompletionHandler(inRun(m_generation, [completion](VQX3EWSService& self) {
        self.setState(VQX3EWSServiceState::Offline);
        if (completion) {
            completion();
        }
    }));
}

void VQX3EWSService::disconnectAndConnect(const QString& caller) {
    std::weak_ptr<VQX3EWSService> weak = weak_from_this();
    disconnectWithCompletionHandler([weak, caller] {
        if (const auto self = weak.lock()) {
            self->connect(caller);
        }
    });
}

void VQX3EWSService::setConnectionInfo(std::shared_ptr<VQX3EWSConnectionInfo> info) {
    if (m_connectionInfo) {
        m_connectionInfo->invalidateAndNotify(false);
        m_connectionInfo->removeDelegate(shared_from_this());
    }
    m_connectionInfo = std::move(info);
    if (m_connectionInfo) {
        VQX3Log::info(QStringLiteral("[%@] Observing connection info: %@"), ClassName, m_connectionInfo->description());
        m_connectionInfo->addDelegate(shared_from_this());
    }
}

void VQX3EWSService::setSubscriptionInfo(std::shared_ptr<VQX3EWSSubscriptionInfo> info) {
    if (m_subscriptionInfo) {
        m_subscriptionInfo->invalidateAndNotify(false);
        m_subscriptionInfo->removeDelegate(shared_from_this());
    }
    m_subscriptionInfo = std::move(info);
    if (m_subscriptionInfo) {
        VQX3Log::info(QStringLiteral("[%@] Observing subscription info: %@"), ClassName,
                      m_subscriptionInfo->description());
        m_subscriptionInfo->addDelegate(shared_from_this());
    }
}

void VQX3EWSService::selectCalendars(const std::optional<VQX3EWSCalendarList>& calendars) {
    if (calendars) {
        QStringList names;
        for (const auto& calendar : *calendars) {
            names.append(calendar ? calendar->description() : QString());
        }
        VQX3Log::info(QStringLiteral("[%@] Select calendars: %@"), ClassName, names.join(QStringLiteral(", ")));
    } else {
        VQX3Log::info(QStringLiteral("[%@] Clear selected calendars"), ClassName);
    }
    if (m_state == VQX3EWSServiceState::Online) {
        m_wantedSelection.reset();
        m_meetingsCache->selectCalendars(calendars);
        return;
    }
    VQX3Log::warn(QStringLiteral("[%@] Failed change selected calendars: %@"), ClassName,
                  VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidState));
    // Kept for when the service comes online.
    if (m_state != VQX3EWSServiceState::Stopped && m_state != VQX3EWSServiceState::Stopping) {
        m_wantedSelection = calendars;
    }
}

// --- Discovery ----------------------------------------------------------------------------

void VQX3EWSService::autodiscoverWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& info,
                                                    const QString& email, const VQX3EWSConfiguration& configuration,
                                                    DiscoveryCompletion completion) {
    const QString method = QStringLiteral("autodiscoverWithConnectionInfo:email:configuration:completionHandler:");
    VQX3EWSServiceCalledMethod(method, QStringLiteral("connect"));
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, method, QStringLiteral("completionHandler"));
        return;
    }
    if (m_state == VQX3EWSServiceState::Stopped || !m_connectionManager) {
        VQX3Log::error(QStringLiteral("[%@] Unexpected state: '%@'"), ClassName, VQX3EWSServiceStateName(m_state));
        completion(info, {VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidState)});
        return;
    }
    std::weak_ptr<VQX3EWSService> weak = weak_from_this();
    if (info) {
        // The known server first; with a configuration, discovery from the address again.
        const bool valid = configuration.isValid();
        auto after = discoveryWithFallback(
            weak,
            [info, valid, configuration](VQX3EWSService& self, DiscoveryCompletion again) {
                if (!valid) {
                    return false;
                }
                self.autodiscoverWithConnectionInfo(nullptr, info->email(), configuration, std::move(again));
                return true;
            },
            completion);
        if (!info->autodiscoverURL().isEmpty()) {
            m_connectionManager->autodiscoverWithURL(info->autodiscoverURL(), info->email(), after);
        } else {
            m_connectionManager->validateServerWithStringURL(info->serverInfo()->URL().toString(), info->email(),
                                                             after);
        }
        return;
    }
    if (!configuration.isValid() || email.isEmpty()) {
        completion(nullptr, {VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidConfiguration)});
        return;
    }
    if (configuration.server.isEmpty()) {
        m_connectionManager->autodiscoverWithURLs(configuration.autodiscoverURLs, email, completion);
        return;
    }
    // The configured server first; with a domain, the autodiscover addresses after it.
    m_connectionManager->validateServerWithStringURL(
        configuration.server, email,
        discoveryWithFallback(
            weak,
            [email, configuration](VQX3EWSService& self, DiscoveryCompletion again) {
                if (configuration.domain.isEmpty() || configuration.autodiscoverURLs.isEmpty() ||
                    !self.m_connectionManager) {
                    return false;
                }
                self.m_connectionManager->autodiscoverWithURLs(configuration.autodiscoverURLs, email, std::move(again));
                return true;
            },
            completion));
}

// --- Failures and reconnection -----------------------------------------------------------

void VQX3EWSService::failWithCode(VQX3EWSErrorCode code) { failWithError(VQX3EWSError::errorWithCode(code)); }

void VQX3EWSService::failWithError(const Error& error) { failWithErrors({error}); }

void VQX3EWSService::failWithErrors(const QList<Error>& errors) {
    VQX3Log::error(QStringLiteral("[%@] Service failed with errors: %@"), ClassName, VQX3EWSServiceErrorsText(errors));
    if (!endRunOffline()) {
        return;
    }
    QSet<int> codes;
    for (const Error& error : errors) {
        codes.insert(int(error.code()));
    }
    // A refused account stays refused however often it is asked again.
    const bool refused = codes.contains(int(VQX3EWSErrorCode::AuthenticationFailed));
    if (!refused && codes.intersects(retryConnectionErrors()) && m_connectionRetryCount <= MaximumQuickRetryCount) {
        ++m_connectionRetryCount;
        VQX3Log::error(QStringLiteral("[%@] Retrying to connect to EWS server with connectionRetryCount = %ld"),
                       ClassName, qint64(m_connectionRetryCount));
        // At most one retry waits at a time; a newer failure or trigger replaces it.
        cancelQuickRetry();
        std::weak_ptr<VQX3EWSService> weak = weak_from_this();
        m_quickRetry = Clock::current().schedule(QuickRetryDelay, false, [weak] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_quickRetry.reset();
            if (self->m_state == VQX3EWSServiceState::Offline) {
                self->connect(QStringLiteral("failWithErrors:"));
                return;
            }
            VQX3Log::error(QStringLiteral("[%@] Not retrying to connect to EWS server bacause state = %ld"), ClassName,
                           qint64(self->m_state));
        });
        return;
    }
    VQX3Log::error(QStringLiteral("[%@] Not retrying to connect to EWS, connectionRetryCount = %ld"), ClassName,
                   qint64(m_connectionRetryCount));
    startDelayedConnectionTimer();
    VQX3Log::info(QStringLiteral("[%@] Notify service did fail with errors: %@"), ClassName,
                  VQX3EWSServiceErrorsText(errors));
    const auto self = shared_from_this();
    tellDelegate([&](VQX3EWSServiceDelegate& delegate) { delegate.ewsServiceDidFailWithErrors(*this, errors); });
}

void VQX3EWSService::forceReconnect() {
    VQX3Log::info(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("forceReconnect"));
    if (endRunOffline()) {
        connect(QStringLiteral("forceReconnect"));
    }
}

bool VQX3EWSService::endRunOffline() {
    if (isStoppingOrStopped()) {
        return false;
    }
    ++m_generation;
    if (m_connectionManager) {
        m_connectionManager->cancelAllOperations();
    }
    setState(VQX3EWSServiceState::Offline);
    return true;
}

void VQX3EWSService::startDelayedConnectionTimer() {
    if (isDelayedConnectionScheduled()) {
        return;
    }
    std::weak_ptr<VQX3EWSService> weak = weak_from_this();
    m_delayedConnectionTimer = VQX3Timer::scheduledTimerWithTimeInterval(DelayedConnectionInterval, false, [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        VQX3Log::info(QStringLiteral("[%@] Starting EWS service offline retry timer with: EWSServiceState = %@, "
                                     "connectionRetryCount = %ld"),
                      ClassName, VQX3EWSServiceStateName(self->m_state), qint64(self->m_connectionRetryCount));
        if (self->m_state != VQX3EWSServiceState::Offline) {
            VQX3Log::info(QStringLiteral("[%@] Not initiating delayed connection."), ClassName);
            return;
        }
        self->m_connectionRetryCount = 1;
        self->connect(QStringLiteral("startDelayedConnectionTimer"));
    });
}

void VQX3EWSService::stopDelayedConnectionTimer() {
    if (m_delayedConnectionTimer) {
        m_delayedConnectionTimer->stopTimer();
        m_delayedConnectionTimer.reset();
    }
}

void VQX3EWSService::cancelQuickRetry() {
    if (m_quickRetry) {
        m_quickRetry->cancel();
        m_quickRetry.reset();
    }
}

void VQX3EWSService::invalidateRecords() {
    if (m_subscriptionInfo) {
        m_subscriptionInfo->invalidateAndNotify(false);
    }
    if (m_connectionInfo) {
        m_connectionInfo->invalidateAndNotify(false);
    }
}

// --- System events -----------------------------------------------------------------------

bool VQX3EWSService::isStoppingOrStopped() const {
    return m_state == VQX3EWSServiceState::Stopped || m_state == VQX3EWSServiceState::Stopping;
}

bool VQX3EWSService::ignoring(bool ignore) const {
    if (ignore) {
        VQX3Log::warn(QStringLiteral("[%@] Ignoring notification!"), ClassName);
    }
    return ignore;
}

bool VQX3EWSService::actsInStates2To5(const QString& logFormat) {
    VQX3Log::info(logFormat, ClassName, VQX3EWSServiceStateName(m_state));
    return !ignoring(isStoppingOrStopped());
}

void VQX3EWSService::failAndInvalidateRecordsUnlessStopped(VQX3EWSErrorCode code) {
    if (ignoring(isStoppingOrStopped())) {
        return;
    }
    failWithCode(code);
    invalidateRecords();
}

void VQX3EWSService::connectWhenOffline(const QString& logFormat, const QString& caller) {
    VQX3Log::info(logFormat, ClassName, VQX3EWSServiceStateName(m_state));
    if (ignoring(m_state != VQX3EWSServiceState::Offline)) {
        return;
    }
    connect(caller);
}

void VQX3EWSService::receivedSleepNotification() {
    if (actsInStates2To5(QStringLiteral("[%@] Received sleep notification at state: %@"))) {
        failWithCode(VQX3EWSErrorCode::NetworkConnectionDisruption);
        invalidateRecords();
    }
}

void VQX3EWSService::receivedWakeNotification() {
    connectWhenOffline(QStringLiteral("[%@] Received wake notification at state: %@"),
                       QStringLiteral("receivedWakeNotification:"));
}

void VQX3EWSService::receivedClockDidChangeNotification() {
    if (actsInStates2To5(QStringLiteral("[%@] Received clock did change notification at state: %@"))) {
        disconnectAndConnect(QStringLiteral("receivedClockDidChangeNotification:"));
    }
}

void VQX3EWSService::networkDidBecomeUnavailable() {
    VQX3Log::warn(QStringLiteral("[%@] Network did become unavailable at state: %@"), ClassName,
                  VQX3EWSServiceStateName(m_state));
    failAndInvalidateRecordsUnlessStopped(VQX3EWSErrorCode::NetworkConnectionDisruption);
}

void VQX3EWSService::networkDidBecomeAvailable() {
    connectWhenOffline(QStringLiteral("[%@] Network did become available at state: %@"),
                       QStringLiteral("networkDidBecomeAvailable"));
}

void VQX3EWSService::networkDidChangeAddress() {
    VQX3Log::warn(QStringLiteral("[%@] Network did change address at state: %@"), ClassName,
                  VQX3EWSServiceStateName(m_state));
    if (m_connectionInfo) {
        m_connectionInfo->invalidateAndNotify(true);
    }
}

void VQX3EWSService::ewsSessionDidBecomeInvalidWithError(VQX3EWSURLSession&, const Error& error) {
    VQX3Log::error(QStringLiteral("[%@] Session become invalid at state: %@ error: %@"), ClassName,
                   VQX3EWSServiceStateName(m_state), error);
    failAndInvalidateRecordsUnlessStopped(VQX3EWSErrorCode::InvalidSession);
}

void VQX3EWSService::ewsSessionDidDetectUsernameChange(VQX3EWSURLSession&, const QString& username) {
    VQX3Log::warn(QStringLiteral("[%@] Session did detect username change at state: %@ New username: '%@'"), ClassName,
                  VQX3EWSServiceStateName(m_state), username);
    if (m_connectionInfo) {
        m_connectionInfo->invalidateAndNotify(true);
    }
}

void VQX3EWSService::ewsConnectionInfoDidBecomeInvalid(VQX3EWSConnectionInfo& info) {
    VQX3Log::warn(QStringLiteral("[%@] Connection info: %@ did become invalid at state: %@"), ClassName,
                  info.description(), VQX3EWSServiceStateName(m_state));
    // A record of a run that is being stopped or has ended starts nothing.
    if (ignoring(isStoppingOrStopped() || m_connectionInfo.get() != &info)) {
        return;
    }
    disconnectAndConnect(QStringLiteral("ewsConnectionInfoDidBecomeInvalid:"));
}

void VQX3EWSService::ewsSubscriptionInfoDidBecomeInvalid(VQX3EWSSubscriptionInfo& info) {
    VQX3Log::warn(QStringLiteral("[%@] Subscription info: %@ did become invalid at state: %@"), ClassName,
                  info.description(), VQX3EWSServiceStateName(m_state));
    if (ignoring(isStoppingOrStopped() || m_subscriptionInfo.get() != &info)) {
        return;
    }
    disconnectAndConnect(QStringLiteral("ewsSubscriptionInfoDidBecomeInvalid:"));
}

// --- Meetings cache and streaming events ------------------------------------------------

void VQX3EWSService::ewsMeetingsCacheDidAddMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& meetings) {
    VQX3Log::info(QStringLiteral("[%@] Meetings cache did add: %ld meetings"), ClassName, qint64(meetings.size()));
    VQX3Log::info(QStringLiteral("[%@] Notify service did add: %ld meetings"), ClassName, qint64(meetings.size()));
    const auto self = shared_from_this();
    tellDelegate([&](VQX3EWSServiceDelegate& delegate) { delegate.ewsServiceDidAddMeetings(*this, meetings); });
}

void VQX3EWSService::ewsMeetingsCacheDidRemoveMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& meetings) {
    VQX3Log::info(QStringLiteral("[%@] Meetings cache did remove: %ld meetings"), ClassName, qint64(meetings.size()));
    VQX3Log::info(QStringLiteral("[%@] Notify service did remove: %ld meetings"), ClassName, qint64(meetings.size()));
    const auto self = shared_from_this();
    tellDelegate([&](VQX3EWSServiceDelegate& delegate) { delegate.ewsServiceDidRemoveMeetings(*this, meetings); });
}

void VQX3EWSService::ewsMeetingsCacheDidRemoveCalendars(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars) {
    VQX3Log::info(QStringLiteral("[%@] Meetings cache did remove: %ld calendars"), ClassName, qint64(calendars.size()));
    VQX3Log::info(QStringLiteral("[%@] Notify service did remove: %ld calendars"), ClassName, qint64(calendars.size()));
    const auto self = shared_from_this();
    tellDelegate([&](VQX3EWSServiceDelegate& delegate) { delegate.ewsServiceDidRemoveCalendars(*this, calendars); });
}

void VQX3EWSService::ewsMeetingsCacheDidAddCalendars(
    VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars,
    std::function<void(const std::optional<VQX3EWSCalendarList>&)> completion) {
    VQX3Log::info(QStringLiteral("[%@] Meetings cache did add: %ld calendars"), ClassName, qint64(calendars.size()));
    const auto delegate = m_delegate.lock();
    if (!delegate) {
        completion(std::nullopt);
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Notify service did add: %ld calendars"), ClassName, qint64(calendars.size()));
    const auto self = shared_from_this();
    delegate->ewsServiceDidAddCalendars(*this, calendars,
                                        [completion](const VQX3EWSCalendarList& selected) { completion(selected); });
}

void VQX3EWSService::ewsMeetingsCacheDidRequestMeetings(VQX3EWSMeetingsCache&, const QList<VQX3EWSId>& meetingIDs,
                                                        std::function<void(const VQX3EWSMeetingList&)> completion) {
    retrieveMeetingsWithIDs(meetingIDs, std::move(completion));
}

void VQX3EWSService::ewsMeetingsCacheDidRequestMeetingIDs(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars,
                                                          std::function<void(const QList<VQX3EWSId>&)> completion) {
    retrieveMeetingsWithCalendars(calendars, std::move(completion));
}

void VQX3EWSService::ewsGetStreamingEventsResponseDidReceiveData(
    VQX3EWSGetStreamingEventsResponse& response, const std::optional<VQX3EWSGetStreamingEventsResponseData>& data,
    const QString&, bool connectionClosed) {
    if (connectionClosed) {
        VQX3Log::warn(QStringLiteral("[%@] Streaming events response: %@ did close connection at state: %@"), ClassName,
                      response.description(), VQX3EWSServiceStateName(m_state));
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Streaming events response: %@ did receive data: %@ at state: %@"), ClassName,
                  response.description(), data ? data->description() : QStringLiteral("(null)"),
                  VQX3EWSServiceStateName(m_state));
    if (data) {
        m_meetingsCache->processStreamingEvents(data->created, data->modified, data->moved, data->deleted);
    }
}
