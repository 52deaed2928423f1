#include "VQX3ConfigurationUpdateDelegate.h"

#include "VQX3LoginConfigurationUtils.h"
#include "VQX3OAuthManager.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateRequest.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateUtilities.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Sources/Core/VQX3CertificateError.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3ErrorNotification.h"

namespace {

constexpr qint64 ReloginRequiredEntry = 11;
constexpr qint64 CredentialsRequiredEntry = 12;

QString updateTitle() { return VQX3LocalizedString("VQX3ConfigurationUpdateTitle", "Lorimel Settings Update"); }

QString updateProgressMessage() {
    return VQX3LocalizedString("VQX3ConfigurationUpdateProgressAlertMessage", "Checking for configuration updates...");
}

QString updateOk() { return VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK"); }

// The output dictionary as the log shows it, an error by its description.
QVariant describeArguments(const QVariantMap& arguments) {
    QVariantMap shown = arguments;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (it.value().typeId() == qMetaTypeId<Error>()) {
            it.value() = it.value().value<Error>().description();
        }
    }
    return shown;
}

} // namespace

VQX3ConfigurationUpdateDelegate::VQX3ConfigurationUpdateDelegate(UpdateType updateType, VQX3AlertHandler& alerts,
                                                                 VQX3ErrorCenter& errorCenter,
                                                                 std::weak_ptr<VQXLClient> client)
    : m_updateType(updateType), m_alerts(alerts), m_errorCenter(errorCenter), m_client(std::move(client)) {}

VQX3ConfigurationUpdateDelegate::~VQX3ConfigurationUpdateDelegate() { closeProgressAlert(); }

bool VQX3ConfigurationUpdateDelegate::credentialsRequestedFromErrorCenter() const {
    const auto entry = m_errorCenter.notification(CredentialsRequiredEntry);
    return entry && entry->data().isValid() &&
           !entry->data().toMap().contains(
               VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey);
}

bool VQX3ConfigurationUpdateDelegate::reloginRequestedFromErrorCenter() const {
    return m_errorCenter.hasNotification(ReloginRequiredEntry);
}

void VQX3ConfigurationUpdateDelegate::notifyAboutConfigurationChange(const QVariantMap& arguments) {
    NotificationCenter::defaultCenter().post(
        arguments.value(VQXLConfigurationUpdateOutputArgumentReloginRequiredKey).toBool()
            ? VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWillReloginClientNotification
            : VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification);
}

QString VQX3ConfigurationUpdateDelegate::describe(const char* className, const void* object) {
    return object
               ? QStringLiteral("%1=0x%2").arg(QLatin1String(className)).arg(reinterpret_cast<quintptr>(object), 0, 16)
               : QStringLiteral("(null)");
}

QString VQX3ConfigurationUpdateDelegate::clientDescription() const {
    return describe("VQXLClient", m_client.lock().get());
}

bool VQX3ConfigurationUpdateDelegate::clientSignedIn() const {
    const auto client = m_client.lock();
    return client && client->state() == VQXLClientState::SignedIn;
}

void VQX3ConfigurationUpdateDelegate::closeProgressAlert() {
    if (auto alert = std::exchange(m_progressAlert, nullptr)) {
        alert->closeAlert();
    }
}

void VQX3ConfigurationUpdateDelegate::closeLoginWindow() {
    if (m_windows.closeLoginWindow) {
        m_windows.closeLoginWindow();
    }
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidCreateClientUpdateRequest(
    VQXLConfigurationUpdateManager& manager, std::shared_ptr<VQXLConfigurationUpdateRequest> request) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did create update request: %@ for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager),
                   describe("VQXLConfigurationUpdateRequest", request.get()), clientDescription());
    if (m_updateRequest && !m_updateRequest->isFinished()) {
        VQX3Log::warn("[%@] Canceling old update request: %@", ClassName,
                      describe("VQXLConfigurationUpdateRequest", m_updateRequest.get()));
        m_updateRequest->cancel();
    }
    m_updateRequest = std::move(request);
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidRequestClientUpdate(
    VQXLConfigurationUpdateManager& manager, BoolCompletion completion) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did request update for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager), clientDescription());
    if (m_updateType == Automatic) {
        completion(clientSignedIn());
        return;
    }
    closeProgressAlert();
    std::weak_ptr<VQX3ConfigurationUpdateDelegate> weak = weak_from_this();
    m_progressAlert =
        m_alerts.showProgressAlertWithTitle(updateTitle(), updateProgressMessage(), m_updateType == Manual,
                                            VQX3ConfigurationWindowIdentifier, [weak](qint64) {
                                                // Only the user's Cancel reaches here; closing the alert in code does
                                                // not.
                                                if (auto self = weak.lock(); self && self->m_updateRequest) {
                                                    self->m_updateRequest->cancel();
                                                }
                                            });
    completion(m_updateType == Manual || clientSignedIn());
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidCancelClientUpdateRequest(
    VQXLConfigurationUpdateManager& manager) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did cancel update request for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager), clientDescription());
    closeProgressAlert();
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidRequestClientCredential(
    VQXLConfigurationUpdateManager& manager, std::shared_ptr<VQXLChallenge> challenge,
    CredentialCompletion completion) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did request credential: %@ for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager),
                   challenge ? challenge->description() : QStringLiteral("(null)"), clientDescription());
    closeProgressAlert();
    if (!challenge) {
        completion(1, QString(), QString());
        return;
    }
    const QVariantMap options{{VQX3ChallengeKey, QVariant::fromValue(challenge)},
                              {VQX3ChallengeForceHideSkipButtonKey, true},
                              {VQX3ChallengeForceHideBackButtonKey, true},
                              {VQX3ChallengeForceShowCancelButtonKey, true},
                              {VQX3ChallengeCustomLoadingMessageKey, updateProgressMessage()}};
    if (m_updateType != Manual && !credentialsRequestedFromErrorCenter()) {
        // A silent check leaves the question to the user, who answers from the error center.
        const VQX3CredentialsAnswerCallback answer = [completion](bool cancelled, const QVariant& user,
                                                                  const QVariant& password) {
            completion(cancelled ? 1 : 0, user.toString(), password.toString());
        };
        m_errorCenter.addNotification(
            CredentialsRequiredEntry,
            QVariantMap{{VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey,
                         QVariant::fromValue(answer)},
                        {VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey, options}});
        return;
    }
    const auto oAuth = m_oAuthManager.lock();
    const bool browser = oAuth && (oAuth->isUsingOAuth() || !challenge->challenge().location().isEmpty()) &&
                         VQXLCredentialMediator::preferredAuthenticationMethodForChallenge(*challenge) ==
                             VQXLCredentialMediator::AuthenticationMethodBrowser;
    if (!browser) {
        askInLoginWindow(challenge, options, std::move(completion));
        return;
    }
    // The browser's answer goes to this request's own completion; a parked OAuth entry
    // of the error center is resolved on its own by the library's accept.
    std::weak_ptr<VQX3ConfigurationUpdateDelegate> weak = weak_from_this();
    oAuth->requestAuthenticationForChallenge(
        challenge, true, [weak, completion](int code, const QString& user, const QString& password) {
            if (weak.expired()) {
                return;
            }
            completion(code == 0 ? 0 : 1, user, password);
        });
}

void VQX3ConfigurationUpdateDelegate::askInLoginWindow(const std::shared_ptr<VQXLChallenge>&,
                                                       const QVariantMap& options, CredentialCompletion completion) {
    auto once = std::make_shared<CredentialCompletion>(std::move(completion));
    const bool shown =
        m_windows.showLoginStep &&
        m_windows.showLoginStep(VQX3LoginConfigurationUtils::Credentials, options,
                                [once](int code, const QVariantMap& values) {
                                    if (auto answer = std::exchange(*once, nullptr)) {
                                        answer(code == 0 ? 0 : 1, values.value(QStringLiteral("user")).toString(),
                                               values.value(QStringLiteral("password")).toString());
                                    }
                                });
    if (!shown) {
        if (auto answer = std::exchange(*once, nullptr)) {
            answer(1, QString(), QString());
        }
    }
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidAcceptClientCredentialRequest(
    VQXLConfigurationUpdateManager& manager, std::shared_ptr<VQXLChallenge> challenge) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did accept client credential: %@ for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager),
                   challenge ? challenge->description() : QStringLiteral("(null)"), clientDescription());
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidCancelClientCredentialRequest(
    VQXLConfigurationUpdateManager& manager, std::shared_ptr<VQXLChallenge> challenge) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did cancel client credential: %@ for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager),
                   challenge ? challenge->description() : QStringLiteral("(null)"), clientDescription());
    closeLoginWindow();
    m_errorCenter.removeNotification(CredentialsRequiredEntry);
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidRequestClientRelogin(
    VQXLConfigurationUpdateManager& manager, const QVariantMap&, BoolCompletion completion) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did request relogin for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager), clientDescription());
    closeProgressAlert();
    closeLoginWindow();
    const bool fromErrorCenter = credentialsRequestedFromErrorCenter();
    const QString host = fromErrorCenter ? VQX3MainWindowIdentifier : VQX3ConfigurationWindowIdentifier;
    auto& errorCenter = m_errorCenter;
    errorCenter.removeNotification(CredentialsRequiredEntry);
    auto once = std::make_shared<BoolCompletion>(std::move(completion));
    const VQX3ReloginAnswerCallback answer = [once](bool apply) {
        if (auto f = std::exchange(*once, nullptr)) {
            f(apply);
        }
    };
    const QVariantMap data{
        {VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey, QVariant::fromValue(answer)}};
    if (fromErrorCenter || m_updateType == Manual) {
        m_reloginRequestButtonHandler = [answer, data, errorCenter = &m_errorCenter](qint64 index) {
            if (index == 0) {
                answer(true);
            } else if (index == 1) {
                errorCenter->addNotification(ReloginRequiredEntry, data);
            } else {
                answer(false);
            }
        };
        std::weak_ptr<VQX3ConfigurationUpdateDelegate> weak = weak_from_this();
        m_alerts.showAlertWithTitle(
            updateTitle(),
            VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredMessage",
                                "A configuration update is available. Applying this update will cause any active "
                                "calls to be dropped and all application services to restart."),
            QStringList{VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredUpdateButtonText", "Update"),
                        VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredLaterButtonText", "Later"),
                        VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredCancelButtonText", "Cancel")},
            host, QString(), [weak](qint64 index) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (auto handler = std::exchange(self->m_reloginRequestButtonHandler, nullptr)) {
                    handler(index);
                } else {
                    VQX3Log::warn("[%@] Cannot complete cancelled relogin request!", ClassName);
                }
            });
        return;
    }
    if (m_updateType == Automatic) {
        errorCenter.addNotification(ReloginRequiredEntry, data);
    } else {
        answer(true);
    }
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidCancelClientReloginRequest(
    VQXLConfigurationUpdateManager& manager) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did cancel relogin request for client: %@.", ClassName,
                   describe("VQXLConfigurationUpdateManager", &manager), clientDescription());
    m_reloginRequestButtonHandler = nullptr;
    m_errorCenter.removeNotification(ReloginRequiredEntry);
}

void VQX3ConfigurationUpdateDelegate::configurationUpdateManagerDidFinishClientUpdate(
    VQXLConfigurationUpdateManager& manager, int status, const QVariantMap& arguments) {
    VQX3Log::debug("[%@] Configuration update manager: %@ did finish update for client: %@ with status: '%@' and "
                   "arguments:\n%@\n.",
                   ClassName, describe("VQXLConfigurationUpdateManager", &manager), clientDescription(),
                   VQXLConfigurationUpdateUtilities::stringWithStatus(status), describeArguments(arguments));
    if (status != VQXLConfigurationUpdateManager::StatusUpToDate &&
        status != VQXLConfigurationUpdateManager::StatusUpdated &&
        status != VQXLConfigurationUpdateManager::StatusFailed) {
        return;
    }
    const bool waiting = credentialsRequestedFromErrorCenter() || reloginRequestedFromErrorCenter();
    const QString host = waiting ? VQX3MainWindowIdentifier : VQX3ConfigurationWindowIdentifier;
    closeProgressAlert();
    closeLoginWindow();
    auto& errorCenter = m_errorCenter;
    errorCenter.removeNotification(ReloginRequiredEntry);
    errorCenter.removeNotification(CredentialsRequiredEntry);
    const Error error = arguments.value(VQXLConfigurationUpdateOutputArgumentErrorKey).value<Error>();
    const bool hasError = arguments.contains(VQXLConfigurationUpdateOutputArgumentErrorKey);
    const QVariant innerValue =
        hasError ? error.userInfo().value(VQXLConfigurationUpdateOutputArgumentConfigurationProcessErrorKey)
                 : QVariant();
    const std::optional<Error> inner =
        innerValue.canConvert<Error>() ? std::optional<Error>(innerValue.value<Error>()) : std::nullopt;
    auto& alerts = m_alerts;
    if (waiting || m_updateType == Manual) {
        if (status == VQXLConfigurationUpdateManager::StatusUpToDate) {
            alerts.showAlertWithTitle(updateTitle(),
                                      VQX3LocalizedString("VQX3ConfigurationUpdateConfigurationIsUpToDateMessage",
                                                          "Configuration is up to date."),
                                      QStringList{updateOk()}, host, QString(), {});
        } else if (status == VQXLConfigurationUpdateManager::StatusUpdated) {
            notifyAboutConfigurationChange(arguments);
            if (!arguments.value(VQXLConfigurationUpdateOutputArgumentReloginRequiredKey).toBool()) {
                alerts.showAlertWithTitle(
                    updateTitle(),
                    VQX3LocalizedString("VQX3ConfigurationUpdateConfigurationWasSuccessfullyUpdatedMessage",
                                        "Configuration was successfully updated."),
                    QStringList{updateOk()}, host, QString(), {});
            }
        } else {
            QString title = VQX3LocalizedString("VQX3ConfigurationUpdateErrorTitle", "Settings Update Failed");
            QString message =
                VQX3LocalizedString("VQX3LoginConfigurationWindowController.errorMessage.unknownErrorOccured.text",
                                    "An unknown error occured");
            if (hasError && error.code() == 5 && inner) {
                message = VQX3ErrorTranslator::descriptionForError(inner);
            } else if (hasError && error.code() == 12 && inner) {
                title = VQX3ErrorTranslator::titleForCertificateError(inner, VQX3CertificateErrorSource::AutoConfig);
                message =
                    VQX3ErrorTranslator::descriptionForCertificateError(inner, VQX3CertificateErrorSource::AutoConfig);
            } else if (hasError) {
                message = VQX3ErrorTranslator::descriptionForError(error);
            }
            alerts.showAlertWithTitle(title, message, host, {});
        }
    } else if (status == VQXLConfigurationUpdateManager::StatusUpdated && m_updateType == Automatic) {
        notifyAboutConfigurationChange(arguments);
    }
    if (status == VQXLConfigurationUpdateManager::StatusFailed && hasError && error.code() == 12 && inner) {
        VQX3ErrorCenter::addCertificateErrorNotification(VQX3CertificateErrorSource::AutoConfig, inner);
    }
}
