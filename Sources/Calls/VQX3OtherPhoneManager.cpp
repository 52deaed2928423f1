#include "VQX3OtherPhoneManager.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Services/KXOtherPhoneService.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"

namespace {

void otherPhoneSave(const std::shared_ptr<VQX3Config>& config) {
    if (config && !config->save()) {
        VQX3Log::error("[%@] The other phone destination could not be saved", VQX3OtherPhoneManager::ClassName);
    }
}

} // namespace

std::shared_ptr<VQX3OtherPhoneManager> VQX3OtherPhoneManager::create(std::shared_ptr<KXOtherPhoneService> service,
                                                                     std::shared_ptr<VQX3ConfigFactory> configFactory,
                                                                     std::weak_ptr<VQX3CallsSession> session) {
    auto manager = std::make_shared<VQX3OtherPhoneManager>(Internal{}, nullptr, std::move(configFactory));
    manager->m_session = std::move(session);
    manager->setOtherPhoneService(std::move(service));
    std::weak_ptr<VQX3OtherPhoneManager> weak = manager;
    manager->m_configurationToken = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("VQXLConfigurationUpdateManagerDidUpdateNotification"),
        guardedObserver(weak, &VQX3OtherPhoneManager::configurationDidUpdateNotification));
    if (auto source = ScreenStateSource::current()) {
        manager->m_sleepSubscription = source->subscribe([](ScreenStateEvent event) {
            if (event == ScreenStateEvent::ScreensSlept) {
                VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("workspaceWillSleepNotification:"));
            } else if (event == ScreenStateEvent::ScreensWoke) {
                VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("workspaceDidWakeNotification:"));
            }
        });
    }
    return manager;
}

std::shared_ptr<VQX3Config> VQX3OtherPhoneManager::preferences() const {
    return m_configFactory ? m_configFactory->currentConfig() : nullptr;
}

void VQX3OtherPhoneManager::configurationDidUpdateNotification() {
    const auto session = m_session.lock();
    if (isOtherPhoneActivated() && !(session && VQX3OtherPhonesProvider::allowOtherPhones(*session))) {
        deactivateOtherPhoneMode();
    }
}

void VQX3OtherPhoneManager::setOtherPhoneService(std::shared_ptr<KXOtherPhoneService> service) {
    if (m_service) {
        m_service->setDelegate({});
    }
    m_service = std::move(service);
    if (m_service) {
        m_service->setDelegate(weak_from_this());
    }
}

QString VQX3OtherPhoneManager::currentOtherPhoneNumber() const {
    return m_service ? m_service->otherPhoneNumber() : QString();
}

void VQX3OtherPhoneManager::activateOtherPhoneModeWithNumber(const QString& number, Completion completion) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("activateOtherPhoneModeWithNumber:completion:"), ClassName);
    if (!m_service) {
        if (completion) {
            const Error error(QStringLiteral("KXErrorDomain"), 5, QStringLiteral("No other phone service"));
            dispatchMain([completion, error] { completion(error); });
        }
        return;
    }
    m_service->activateOtherPhoneModeWithNumber(number, [completion](const std::optional<Error>& error) {
        if (completion) {
            completion(error);
        }
    });
}

void VQX3OtherPhoneManager::deactivateOtherPhoneModeWithCompletionHandler(Completion completion) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("deactivateOtherPhoneModeWithCompletionHandler:"), ClassName);
    if (!m_service) {
        if (completion) {
            dispatchMain([completion] { completion(std::nullopt); });
        }
        return;
    }
    m_service->deactivateOtherPhoneModeWithCompletionHandler([completion](const std::optional<Error>& error) {
        if (completion) {
            completion(error);
        }
    });
}

void VQX3OtherPhoneManager::deactivateOtherPhoneMode() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("deactivateOtherPhoneMode"));
    auto config = preferences();
    if (!config || config->calls().sharedControlMode() != VQX3SharedControlManager::DeskPhoneMode) {
        NotificationCenter::defaultCenter().post(VQX3SharedControlManagerDidDisconnectFromEndpointNotification);
    }
    deactivateOtherPhoneModeWithCompletionHandler({});
}

void VQX3OtherPhoneManager::showOtherPhoneReminderNotification() {
    auto config = preferences();
    const bool preference = config && config->calls().otherPhoneTCModeReminderNotificationEnabled();
    if (preference && isOtherPhoneActivated()) {
        VQX3Log::debug("[%@] showing reminder notification", ClassName);
        NotificationCenter::defaultCenter().post(VQX3OtherPhoneManagerShouldShowReminderNotification);
        return;
    }
    VQX3Log::debug("[%@] not showing reminder notification. Preference '%d', other phone enabled '%d'", ClassName,
                   int(preference), int(isOtherPhoneActivated()));
}

void VQX3OtherPhoneManager::otherPhoneServiceDidActivate(const std::shared_ptr<KXOtherPhoneService>&) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("otherPhoneServiceDidActivate:"), ClassName);
    auto config = preferences();
    if (config) {
        config->calls().setLastOtherPhoneDestination(currentOtherPhoneNumber());
        otherPhoneSave(config);
    }
    NotificationCenter::defaultCenter().post(VQX3OtherPhoneNumberDidChangeNotification);
    if (m_shouldShowReminder) {
        m_shouldShowReminder = false;
        showOtherPhoneReminderNotification();
        return;
    }
    // The notice names the other phone by its saved entry's label; a number with no saved
    // entry is named by itself.
    const QString number = currentOtherPhoneNumber();
    const auto session = m_session.lock();
    const auto provider = session ? session->otherPhonesProviderIfMade() : nullptr;
    const auto entry = provider ? provider->entryForActiveNumber(number) : nullptr;
    const QString label = entry && !entry->title().trimmed().isEmpty() ? entry->title() : number;
    NotificationCenter::defaultCenter().post(VQX3TelecommuterModeChangeNotification, QVariant(),
                                             {{QStringLiteral("itemLabel"), label}});
}

void VQX3OtherPhoneManager::otherPhoneServiceDidDeactivate(const std::shared_ptr<KXOtherPhoneService>&) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("otherPhoneServiceDidDeactivate:"), ClassName);
    m_shouldShowReminder = false;
    if (auto config = preferences()) {
        config->calls().setLastOtherPhoneDestination(QString());
        // The calls are back on this computer: the mode says so too, so that desk-phone
        // notices are no longer held back.
        if (config->calls().sharedControlMode() == VQX3SharedControlManager::OtherPhoneMode) {
            config->calls().setSharedControlMode(VQX3SharedControlManager::ComputerMode);
        }
        otherPhoneSave(config);
    }
    NotificationCenter::defaultCenter().post(VQX3OtherPhoneNumberDidChangeNotification);
}
