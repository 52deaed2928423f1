#include "VQX3SharedControlManager.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXControllableEndpoint.h"
#include "Platform/VornuKexcore/Services/KXSharedControlService.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3ConnectionState.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3ErrorPosting.h"

namespace {

QString sharedControlEndpointName(const std::shared_ptr<KXControllableEndpoint>& endpoint) {
    return endpoint ? endpoint->displayName() : QString();
}

QString sharedControlEndpointUri(const std::shared_ptr<KXControllableEndpoint>& endpoint) {
    return endpoint ? endpoint->URI() : QString();
}

void sharedControlPost(const QString& name, const QVariant& object = QVariant()) {
    NotificationCenter::defaultCenter().post(name, object);
}

} // namespace

std::shared_ptr<VQX3SharedControlManager>
VQX3SharedControlManager::create(std::shared_ptr<KXSharedControlService> service,
                                 std::shared_ptr<VQX3ConfigFactory> configFactory, VQX3ErrorPosting& errors) {
    auto manager =
        std::make_shared<VQX3SharedControlManager>(Internal{}, std::move(service), std::move(configFactory), errors);
    manager->observe();
    return manager;
}

VQX3SharedControlManager::VQX3SharedControlManager(Internal, std::shared_ptr<KXSharedControlService> service,
                                                   std::shared_ptr<VQX3ConfigFactory> configFactory,
                                                   VQX3ErrorPosting& errors)
    : m_service(std::move(service)), m_configFactory(std::move(configFactory)), m_errors(errors) {}

std::shared_ptr<VQX3Config> VQX3SharedControlManager::preferences() const {
    return m_configFactory ? m_configFactory->currentConfig() : nullptr;
}

VQX3SharedControlManager::~VQX3SharedControlManager() { stopEndpointTimer(); }

void VQX3SharedControlManager::observe() {
    if (m_service) {
        m_service->setSharedControlDelegate(weak_from_this());
    }
    std::weak_ptr<VQX3SharedControlManager> weak = weak_from_this();
    // logind's PrepareForSleep reaches us as the screens sleeping and waking.
    if (auto source = ScreenStateSource::current()) {
        m_sleepSubscription = source->subscribe([weak](ScreenStateEvent event) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (event == ScreenStateEvent::ScreensSlept) {
                self->systemWillSleep();
            } else if (event == ScreenStateEvent::ScreensWoke) {
                self->systemDidWake();
            }
        });
    }
    m_connectionStateObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ConnectionStateChangeNotification, [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->connectionStateDidChange(notification.object);
            }
        }));
}

void VQX3SharedControlManager::setSharedControlService(std::shared_ptr<KXSharedControlService> service) {
    if (m_service) {
        m_service->setSharedControlDelegate({});
    }
    m_service = std::move(service);
    if (m_service) {
        m_service->setSharedControlDelegate(weak_from_this());
    }
    m_activeControllableEndpoint.reset();
    m_connectedToEndpoint = false;
    m_willAutomaticallyReconnectToEndpoint = false;
    m_connectingToEndpoint = false;
    m_disconnectedOnSystemSleep = false;
    m_shouldAttemptEnableAfterWakeUp = false;
}

bool VQX3SharedControlManager::isSharedControlEnabled() const {
    auto config = preferences();
    return config && config->calls().sharedControlMode() == DeskPhoneMode;
}

void VQX3SharedControlManager::setSharedControlModePreference(quint64 mode) {
    auto config = preferences();
    if (config) {
        config->calls().setSharedControlMode(mode);
    }
    sharedControlPost(mode == DeskPhoneMode ? VQX3SharedControlManagerDidEnableSharedControlNotification
                                            : VQX3SharedControlManagerDidDisableSharedControlNotification);
    if (config && !config->save()) {
        VQX3Log::error("[%@] The shared control mode could not be saved", ClassName);
    }
}

void VQX3SharedControlManager::enableSharedControl(bool enable) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("enableSharedControl:"));
    m_willAutomaticallyReconnectToEndpoint = false;
    m_shouldAttemptEnableAfterWakeUp = false;
    setSharedControlModePreference(enable ? DeskPhoneMode : ComputerMode);
    if (!enable) {
        VQX3Log::debug("[%@] disabling shared control. Disconnecting from endpoint.", ClassName);
        if (m_service) {
            m_service->deactivateSharedControlWithCompletionHandler([](const std::optional<Error>&) {
                VQX3Log::debug("[%@] deactivate shared control completion handler.", ClassName);
            });
        }
        showErrorCenterNotificaitonsForError(std::nullopt);
        return;
    }
    connectToActiveEndpoint();
}

void VQX3SharedControlManager::connectToActiveEndpoint() {
    if (!m_activeControllableEndpoint || m_connectingToEndpoint || !m_service) {
        VQX3Log::debug("[%@] not connecting to endpoint. Chosen endpoint '%@', connectingToEndpoint '%hhd'.", ClassName,
                       sharedControlEndpointName(m_activeControllableEndpoint), m_connectingToEndpoint);
        if (!m_activeControllableEndpoint) {
            throwNoEndpointsAvailableError();
        }
        return;
    }
    VQX3Log::debug("[%@] connecting to endpoint '%@' at '%@'", ClassName,
                   sharedControlEndpointName(m_activeControllableEndpoint),
                   sharedControlEndpointUri(m_activeControllableEndpoint));
    m_connectingToEndpoint = true;
    m_service->activateSharedControlWithControllableEndpoint(
        m_activeControllableEndpoint, [](const std::optional<Error>&) {
            VQX3Log::debug("[%@] activate shared control completion handler.", ClassName);
        });
}

void VQX3SharedControlManager::showSharedControlReminderNotification() {
    auto config = preferences();
    const bool preference = config && config->calls().sharedControlReminderNotificationEnabled();
    if (preference && isSharedControlEnabled()) {
        VQX3Log::debug("[%@] showing reminder notification", ClassName);
        sharedControlPost(VQX3SharedControlManagerWillShowReminderNotification);
        return;
    }
    VQX3Log::debug("[%@] not showing reminder notification. Preference '%d', shared enabled '%d'", ClassName,
                   int(preference), int(isSharedControlEnabled()));
}

void VQX3SharedControlManager::systemWillSleep() {
    if (!isSharedControlEnabled() || !m_connectedToEndpoint) {
        return;
    }
    // Disconnect for the sleep only: the user's saved choice stays the desk phone, so a
    // quit or a crash before the wake keeps it.
    VQX3Log::debug("[%@] disconnecting from shared control on system sleep.", ClassName);
    m_disconnectedOnSystemSleep = true;
    if (m_service) {
        m_service->deactivateSharedControlWithCompletionHandler([](const std::optional<Error>&) {
            VQX3Log::debug("[%@] deactivate shared control completion handler.", ClassName);
        });
    }
}

void VQX3SharedControlManager::systemDidWake() {
    if (m_disconnectedOnSystemSleep && !m_connectingToEndpoint) {
        m_disconnectedOnSystemSleep = false;
        if (m_activeControllableEndpoint) {
            VQX3Log::debug("[%@] connecting to shared control on system wake.", ClassName);
            enableSharedControl(true);
        } else {
            m_shouldAttemptEnableAfterWakeUp = true;
            m_willAutomaticallyReconnectToEndpoint = false;
            VQX3Log::debug("[%@] No active endpoint on wake. Will wait at most 5 seconds", ClassName);
            // The next endpoint list connects; without one the user hears of it.
            startEndpointTimer();
        }
    }
    m_disconnectedOnSystemSleep = false;
    showSharedControlReminderNotification();
}

void VQX3SharedControlManager::sharedControlServiceDidFindControllableEndpoints(const Service&,
                                                                                const QList<Endpoint>& endpoints) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("sharedControlService:didFindControllableEndpoints:"));
    updateWithNewEndpoints(endpoints);
}

void VQX3SharedControlManager::sharedControlServiceDidUpdateControllableEndpoints(const Service&,
                                                                                  const QList<Endpoint>& endpoints) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("sharedControlService:didUpdateControllableEndpoints:"));
    updateWithNewEndpoints(endpoints);
}

void VQX3SharedControlManager::updateWithNewEndpoints(const QList<Endpoint>& endpoints) {
    stopEndpointTimer();
    if (endpoints.isEmpty()) {
        VQX3Log::debug("[%@] no shared control endpoints found in KXSDK endpoint array!", ClassName);
        m_activeControllableEndpoint.reset();
    } else {
        if (endpoints.size() > 1) {
            VQX3Log::warn("[%@] multiple shared control endpoints found in KXSDK endpoint array. Will use the first "
                          "one, but this situation is officially not supported!",
                          ClassName);
        }
        m_activeControllableEndpoint = endpoints.first();
        VQX3Log::debug("[%@] setting the desired shared control endpoint to '%@' at '%@'", ClassName,
                       sharedControlEndpointName(m_activeControllableEndpoint),
                       sharedControlEndpointUri(m_activeControllableEndpoint));
        if (shouldEnableSharedControlOnNewEndpoints()) {
            enableSharedControl(true);
        }
    }
    sharedControlPost(VQX3SharedControlManagerDidEnableSharedControlNotification);
}

bool VQX3SharedControlManager::shouldEnableSharedControlOnNewEndpoints() const {
    const bool enabled = isSharedControlEnabled();
    // Asleep: the wake reconnects.
    const bool should = !m_connectedToEndpoint && !m_connectingToEndpoint && !m_disconnectedOnSystemSleep &&
                        ((enabled && !m_willAutomaticallyReconnectToEndpoint) || m_shouldAttemptEnableAfterWakeUp);
    if (!should) {
        VQX3Log::debug("[%@] Should NOT enable: sharedControlEnabled? %hhd, isConnected? %hhd, isConnecting? %hhd, "
                       "willAutoReconnect? %hhd, shouldEnableOnWake? %hhd",
                       ClassName, enabled, m_connectedToEndpoint, m_connectingToEndpoint,
                       m_willAutomaticallyReconnectToEndpoint, m_shouldAttemptEnableAfterWakeUp);
    }
    return should;
}

void VQX3SharedControlManager::sharedControlServiceDidDetectAllControllableEndpointsUnavailable(const Service&) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("sharedControlServiceDidDetectAllControllableEndpointsUnavailable:"));
    m_connectedToEndpoint = false;
    m_connectingToEndpoint = false;
    m_activeControllableEndpoint.reset();
    sharedControlPost(VQX3SharedControlManagerDidDisableSharedControlNotification);
}

void VQX3SharedControlManager::sharedControlServiceDidConnectToEndpoint(const Service&, const Endpoint& endpoint) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("sharedControlService:didConnectToEndpoint:"));
    VQX3Log::debug("[%@] successfully enabled shared control with endpoint '%@' at '%@'", ClassName,
                   sharedControlEndpointName(endpoint), sharedControlEndpointUri(endpoint));
    m_connectedToEndpoint = true;
    m_connectingToEndpoint = false;
    sharedControlPost(VQX3SharedControlManagerDidConnectToEndpointNotification);
    showErrorCenterNotificaitonsForError(std::nullopt);
}

void VQX3SharedControlManager::sharedControlServiceDidDisconnectFromEndpoint(const Service&, const Endpoint& endpoint,
                                                                             const Error& error) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("sharedControlService:didDisconnectFromEndpoint:withError:"));
    const std::optional<Error> reported = error.code() != 0 ? std::optional<Error>(error) : std::nullopt;
    VQX3Log::debug("[%@] disabled shared control with endpoint '%@' at '%@'. Error code is '%lu' with description '%@'",
                   ClassName, sharedControlEndpointName(endpoint), sharedControlEndpointUri(endpoint),
                   static_cast<qulonglong>(error.code()), reported ? reported->localizedDescription() : QString());
    const bool wasConnected = m_connectedToEndpoint;
    m_connectedToEndpoint = false;
    m_connectingToEndpoint = false;
    auto config = preferences();
    if (!config || config->calls().sharedControlMode() != OtherPhoneMode) {
        sharedControlPost(VQX3SharedControlManagerDidDisconnectFromEndpointNotification,
                          reported ? QVariant::fromValue(*reported) : QVariant());
    }
    handleError(reported, wasConnected);
}

void VQX3SharedControlManager::sharedControlServiceDidFailToConnectToEndpoint(const Service&, const Endpoint& endpoint,
                                                                              const Error& error) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("sharedControlService:didFailToConnectToEndpoint:withError:"));
    VQX3Log::error("[%@] failed to enable shared control with endpoint '%@' at '%@'. Error code is '%lu' with "
                   "description '%@'",
                   ClassName, sharedControlEndpointName(endpoint), sharedControlEndpointUri(endpoint),
                   static_cast<qulonglong>(error.code()), error.localizedDescription());
    const bool wasConnected = m_connectedToEndpoint;
    m_connectedToEndpoint = false;
    m_connectingToEndpoint = false;
    sharedControlPost(VQX3SharedControlManagerDidFailToConnectToEndpointNotification, QVariant::fromValue(error));
    handleError(error, wasConnected);
}

void VQX3SharedControlManager::handleError(const std::optional<Error>& error, bool wasConnectedToEndpoint) {
    if (error && error->domain() == KXErrorDomain) {
        const qint64 code = error->code();
        if (code == KXErrorSharedControlInvalidError) {
            VQX3AlertService::shared().handleError(*error);
        } else if (code == KXErrorSharedControlControlledEndpointEnded || code == KXErrorSharedControlConnectionError) {
            showModeSwitchAlertForError(*error);
        } else if (code == KXErrorSharedControlInvalidStateError || code == KXErrorSharedControlServerError) {
            if (code == KXErrorSharedControlInvalidStateError && !wasConnectedToEndpoint) {
                VQX3Log::warn("[%@] not presenting KXErrorSharedControlInvalidStateError to user because we got it "
                              "when trying to disconnect while being already disconnected.",
                              ClassName);
            } else {
                VQX3AlertService::shared().handleError(*error);
            }
            setSharedControlModePreference(m_connectedToEndpoint ? DeskPhoneMode : ComputerMode);
        }
        VQX3Log::debug("[%@] SharedControl error received: %li", ClassName, code);
        m_willAutomaticallyReconnectToEndpoint = code == KXErrorSharedControlConnectionError ||
                                                 code == KXErrorSharedControlControlLinkLocalError ||
                                                 code == KXErrorSharedControlControlLinkRemoteError;
    } else if (error && error->domain() == VQX3SharedControlErrorDomain && error->code() == NoEndpointsErrorCode) {
        showModeSwitchAlertForError(*error);
    }
    showErrorCenterNotificaitonsForError(error);
}

void VQX3SharedControlManager::showModeSwitchAlertForError(const Error& error) {
    auto strong = shared_from_this();
    VQX3AlertService::shared().showAlertWithMessage(
        VQX3ErrorTranslator::descriptionForError(error), VQX3AlertImageType::Error,
        QStringList{
            VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss"),
            VQX3LocalizedString("VQX3SharedControlReminderNotificationView.sharedControlReminderSwitch", "Switch")},
        VQX3MainWindowIdentifier, VQX3AlertService::ButtonHandler([strong](qint64 index) {
            if (index == 1) {
                strong->enableSharedControl(false);
            }
        }));
}

void VQX3SharedControlManager::throwNoEndpointsAvailableError() {
    VQX3Log::debug("[%@] throwing shared control no endpoints available error.", ClassName);
    const Error error(VQX3SharedControlErrorDomain, NoEndpointsErrorCode);
    handleError(error, false);
    sharedControlPost(VQX3SharedControlManagerDidFailToConnectToEndpointNotification, QVariant::fromValue(error));
}

void VQX3SharedControlManager::showErrorCenterNotificaitonsForError(const std::optional<Error>& error) {
    auto& center = m_errors;
    VQX3Log::debug("[%@] removing all shared control error notifications from error center.", ClassName);
    for (qint64 type :
         {EndpointInUseErrorType, EndpointUnavailableErrorType, ConnectionLostErrorType, NoEndpointErrorType}) {
        center.removeNotification(type);
    }
    if (!error) {
        return;
    }
    VQX3Log::debug("[%@] error center is handling shared control error with domain '%@' and code %lu", ClassName,
                   error->domain(), static_cast<qulonglong>(error->code()));
    if (error->domain() == KXErrorDomain) {
        switch (error->code()) {
        case KXErrorSharedControlControlLinkRemoteError:
            center.addNotification(ConnectionLostErrorType);
            return;
        case KXErrorSharedControlConnectionError:
            center.addNotification(EndpointUnavailableErrorType);
            return;
        case KXErrorSharedControlControlledEndpointEnded:
            center.addNotification(EndpointInUseErrorType);
            return;
        default:
            VQX3Log::debug("[%@] ignoring KXSDK shared control error in error center that has an unsupported code "
                           "'%lu'!",
                           ClassName, static_cast<qulonglong>(error->code()));
            return;
        }
    }
    if (error->domain() == VQX3SharedControlErrorDomain) {
        if (error->code() == NoEndpointsErrorCode) {
            center.addNotification(NoEndpointErrorType);
        } else {
            VQX3Log::debug("[%@] ignoring VQX3 shared control error in error center that has an unsupported code "
                           "'%lu'!",
                           ClassName, static_cast<qulonglong>(error->code()));
        }
        return;
    }
    VQX3Log::error("[%@] shared control error in error center has invalid domain '%@'", ClassName, error->domain());
}

void VQX3SharedControlManager::connectionStateDidChange(const QVariant& state) {
    bool isNumber = false;
    const int value = state.toInt(&isNumber);
    if (!isNumber) {
        VQX3Log::debug("[%@] connection state notification object is not an NSNumber! It's an '%@' object.", ClassName,
                       QString::fromLatin1(state.typeName()));
        return;
    }
    if (value != int(VQX3ConnectionState::Connected)) {
        stopEndpointTimer();
        return;
    }
    if (m_endpointUnavailabilityTimer || !isSharedControlEnabled() || m_activeControllableEndpoint) {
        return;
    }
    startEndpointTimer();
}

void VQX3SharedControlManager::startEndpointTimer() {
    if (m_endpointUnavailabilityTimer) {
        return;
    }
    VQX3Log::debug("[%@] starting shared control endpoints timer for %f seconds.", ClassName, EndpointWaitSeconds);
    std::weak_ptr<VQX3SharedControlManager> weak = weak_from_this();
    m_endpointUnavailabilityTimer = Clock::current().schedule(EndpointWaitSeconds, false, [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->m_endpointUnavailabilityTimer.reset();
        if (self->isSharedControlEnabled()) {
            VQX3Log::debug("[%@] shared control endpoints timer will raise no endpoints error.", ClassName);
            self->throwNoEndpointsAvailableError();
        } else {
            VQX3Log::debug("[%@] shared control endpoints timer will not raise no endpoints error, because shared "
                           "control got disabled.",
                           ClassName);
        }
    });
}

void VQX3SharedControlManager::stopEndpointTimer() {
    if (auto timer = std::exchange(m_endpointUnavailabilityTimer, nullptr)) {
        timer->cancel();
    }
}
