#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Services/KXOtherPhoneServiceDelegate.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXOtherPhoneService;
class VQX3Config;
class VQX3ConfigFactory;
class VQX3CallsSession;

inline const QString VQX3OtherPhoneNumberDidChangeNotification =
    QStringLiteral("VQX3OtherPhoneNumberDidChangeNotification");
inline const QString VQX3TelecommuterModeChangeNotification = QStringLiteral("VQX3TelecommuterModeChangeNotification");
// The reminder's switch of other-phone mode was clicked; the main window's bottom bar
// turns the mode off.
inline const QString VQX3OtherPhoneManagerReminderSwitchClickedNotification =
    QStringLiteral("VQX3OtherPhoneManagerReminderSwitchClickedNotification");
inline const QString VQX3OtherPhoneManagerShouldShowReminderNotification =
    QStringLiteral("VQX3OtherPhoneManagerShouldShowReminderNotification");

// Other-phone mode of the signed-in user: calls are placed and received on another
// phone number while this client controls them. The mode lives in the SDK service;
// the manager remembers the last number in the local preferences. Kept across
// sign-ins and re-targeted to the new user's service.
class VQX3OtherPhoneManager : public KXOtherPhoneServiceDelegate,
                              public std::enable_shared_from_this<VQX3OtherPhoneManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OtherPhoneManager");
    using Completion = std::function<void(const std::optional<Error>&)>;

    // Made through create() so that the service can hold it weakly as its delegate.
    // The destination in use is kept in the configuration. The session is the user's
    // the mode is allowed for and whose other phones name the notice's entry; without
    // one the mode is not allowed past a provisioning update and the notice names the
    // number.
    static std::shared_ptr<VQX3OtherPhoneManager> create(std::shared_ptr<KXOtherPhoneService> service,
                                                         std::shared_ptr<VQX3ConfigFactory> configFactory,
                                                         std::weak_ptr<VQX3CallsSession> session = {});

    std::shared_ptr<KXOtherPhoneService> otherPhoneService() const { return m_service; }
    void setOtherPhoneService(std::shared_ptr<KXOtherPhoneService> service);
    void setService(std::shared_ptr<KXOtherPhoneService> service) { setOtherPhoneService(std::move(service)); }

    // Null while the mode is off; an empty number counts as on.
    QString currentOtherPhoneNumber() const;
    bool isOtherPhoneActivated() const { return !currentOtherPhoneNumber().isNull(); }

    bool shouldShowReminder() const { return m_shouldShowReminder; }
    void setShouldShowReminder(bool show) { m_shouldShowReminder = show; }
    void activateOtherPhoneModeWithNumber(const QString& number, Completion completion = {});
    void deactivateOtherPhoneModeWithCompletionHandler(Completion completion);
    void deactivateOtherPhoneMode();
    void showOtherPhoneReminderNotification();
    // A provisioning update that no longer allows other phones ends the mode.
    void configurationDidUpdateNotification();

    void otherPhoneServiceDidActivate(const std::shared_ptr<KXOtherPhoneService>&) override;
    void otherPhoneServiceDidDeactivate(const std::shared_ptr<KXOtherPhoneService>&) override;

private:
    struct Internal {};

public:
    VQX3OtherPhoneManager(Internal, std::shared_ptr<KXOtherPhoneService> service,
                          std::shared_ptr<VQX3ConfigFactory> configFactory)
        : m_service(std::move(service)), m_configFactory(std::move(configFactory)) {}

private:
    std::shared_ptr<VQX3Config> preferences() const;

    std::shared_ptr<KXOtherPhoneService> m_service;
    const std::shared_ptr<VQX3ConfigFactory> m_configFactory;
    std::weak_ptr<VQX3CallsSession> m_session;
    bool m_shouldShowReminder = false;
    ObserverToken m_configurationToken;
    // The machine's sleep and wake, only logged.
    std::shared_ptr<void> m_sleepSubscription;
};
