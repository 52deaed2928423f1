#include "VQX3ReadyMadeAlerts.h"

#include <QWidget>

#include "VQX3AlertHandler.h"
#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"

#include "Platform/Foundation/Error.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3NSString.h"

#include <QLineEdit>

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

namespace VQX3ReadyMadeAlerts {

namespace {
// The emblem of image type 999: none.
const QString NoEmblem;
} // namespace

QString buttonTitleForProxyErrorCode(std::optional<qint64> code) {
    if (!code || *code == 1) {
        return VQX3LocalizedString("VQX3SignIn", "Sign in").toUpper();
    }
    if (*code == 2) {
        return VQX3LocalizedString("VQX3TryAgain", "Try again").toUpper();
    }
    return QString();
}

QString buttonTitleForProxyError(const std::optional<Error>& error) {
    return buttonTitleForProxyErrorCode(error ? std::optional<qint64>(error->code()) : std::nullopt);
}

namespace {

// The button handler of both credential prompts: result 0 with the fields' texts for
// index 0, result 1 without texts for anything else.
VQX3Alert::ButtonHandler credentialButtonHandler(QPointer<VQX3CredentialAlertCustomView> fields,
                                                 CredentialCompletionHandler completion) {
    return [fields, completion](qint64 index) {
        if (!completion) {
            return;
        }
        if (index == 0) {
            const QString username =
                fields && fields->usernameTextField() ? fields->usernameTextField()->text() : QString();
            const QString password =
                fields && fields->passwordTextField() ? fields->passwordTextField()->text() : QString();
            completion(0, username, password);
        } else {
            completion(1, QString(), QString());
        }
    };
}

// After each edit the button of that title follows whether the fields are filled.
void enableWhileFilled(const AlertPtr& alert, VQX3CredentialAlertCustomView* fields, const QString& title) {
    std::weak_ptr<VQX3Alert> weakAlert = alert;
    QPointer<VQX3CredentialAlertCustomView> weakFields(fields);
    fields->setValueChangeHandler([weakAlert, weakFields, title] {
        auto strong = weakAlert.lock();
        if (strong && weakFields) {
            strong->setEnabled(weakFields->isFilled(), title);
        }
    });
}

} // namespace

AlertPtr showCredentialAlert(VQX3AlertHandler& handler, const QString& title, const QString& message, bool retrying,
                             const QString& completeButtonTitle, const QString& cancelButtonTitle,
                             const QString& username, const QString& password, const QString& preferredWindowIdentifier,
                             DontShowAgainHandler dontShowAgainCheckboxHandler,
                             CredentialCompletionHandler completionHandler) {
    if (completeButtonTitle.isEmpty() || (username.isNull() && password.isNull())) {
        return nullptr;
    }
    auto* fields = new VQX3CredentialAlertCustomView(username, password);
    QList<VQX3AlertButtonModel> models{VQX3AlertButtonModel(completeButtonTitle, fields->isFilled())};
    if (!cancelButtonTitle.isEmpty()) {
        models.append(VQX3AlertButtonModel(cancelButtonTitle));
    }
    auto alert = std::make_shared<VQX3Alert>(
        title, message, retrying ? VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::Error) : QString(), models,
        std::move(dontShowAgainCheckboxHandler), credentialButtonHandler(fields, std::move(completionHandler)));
    alert->setCustomView(fields);
    alert->setShouldBecomeKeyWindow(true);
    enableWhileFilled(alert, fields, completeButtonTitle);
    alert->setBackgroundColorKey(QStringLiteral("VQX3AlertBackgroundColor"));
    handler.showAlert(alert, preferredWindowIdentifier);
    return alert;
}

AlertPtr showProxyCredentialAlert(VQX3AlertHandler& handler, const QString& username, const QString& password,
                                  const QString& server, const std::optional<Error>& error,
                                  const QString& preferredWindowIdentifier,
                                  CredentialCompletionHandler completionHandler) {
    auto* fields = new VQX3CredentialAlertCustomView(username.isNull() ? QStringLiteral("") : username,
                                                     password.isNull() ? QStringLiteral("") : password);
    const QString mainTitle = buttonTitleForProxyError(error);
    QList<VQX3AlertButtonModel> models{
        VQX3AlertButtonModel(mainTitle, false, true),
        VQX3AlertButtonModel(VQX3AlertHandler::titleForButtonType(VQX3AlertButtonType::Cancel).toUpper())};
    auto alert = VQX3Alert::proxyCredentialAlert(error, server, QString(), models, fields,
                                                 credentialButtonHandler(fields, std::move(completionHandler)));
    enableWhileFilled(alert, fields, mainTitle);
    alert->setRestoreAfterParentWindowCloses(true);
    alert->setBackgroundColorKey(QStringLiteral("VQX3LightAlertBackgroundColor"));
    handler.showAlert(alert, preferredWindowIdentifier);
    return alert;
}

AlertPtr showProxyCredentialError(VQX3AlertHandler& handler, const Error& error,
                                  const QString& preferredWindowIdentifier, ButtonHandler buttonHandler) {
    QList<VQX3AlertButtonModel> models{
        VQX3AlertButtonModel(VQX3AlertHandler::titleForButtonType(VQX3AlertButtonType::Dismiss).toUpper())};
    auto alert = VQX3Alert::proxyCredentialAlert(error, QString(),
                                                 VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::Error),
                                                 models, nullptr, std::move(buttonHandler));
    alert->setRestoreAfterParentWindowCloses(true);
    alert->setBackgroundColorKey(QStringLiteral("VQX3LightAlertBackgroundColor"));
    handler.showAlert(alert, preferredWindowIdentifier);
    return alert;
}

AlertPtr showStagingViewAlert(VQX3AlertHandler& handler, const QString& title, const QString& topMessage,
                              const QString& bottomMessage, const QString& scrollViewText,
                              ButtonHandler buttonHandler) {
    auto alert =
        VQX3Alert::stagingAreaAlert(title, topMessage, bottomMessage, scrollViewText, std::move(buttonHandler));
    alert->setBackgroundColorKey(QStringLiteral("VQX3AlertBackgroundColor"));
    handler.showAlert(alert, VQX3MainWindowIdentifier);
    return alert;
}

QString linesForConvertingUsers(const QList<ContactName>& contacts, bool firstNameFirst) {
    QStringList lines;
    for (const ContactName& contact : contacts) {
        if (!contact.displayName.isEmpty()) {
            lines << contact.displayName;
            continue;
        }
        QStringList parts = firstNameFirst ? QStringList{contact.firstName, contact.lastName}
                                           : QStringList{contact.lastName, contact.firstName};
        parts.removeAll(QString());
        lines << parts.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

void showAlertForConvertingUsers(VQX3AlertHandler& handler, const QList<ContactName>& contacts, const QString& message,
                                 bool firstNameFirst, ButtonHandler buttonHandler) {
    showStagingViewAlert(handler, QString(), message, QString(), linesForConvertingUsers(contacts, firstNameFirst),
                         std::move(buttonHandler));
}

AlertPtr showHIDDeviceLockedAlert(VQX3AlertHandler& handler) {
    auto alert = std::make_shared<VQX3Alert>(
        titleForHIDDeviceLockedAlert(), messageForHIDDeviceLockedAlert(), QString(),
        QList<VQX3AlertButtonModel>{VQX3AlertButtonModel(buttonTitleForHIDDeviceLockedAlert())},
        [](qint64, bool ticked) {
            if (ticked) {
                VQX3UserDefaultsUtil::disableShowingAlertForKey(VQX3DontShowAgainCallControlLockedAlert);
            }
        },
        VQX3Alert::ButtonHandler());
    alert->setBackgroundColorKey(QStringLiteral("VQX3AlertBackgroundColor"));
    alert->setDelegate(handler.weak_from_this());
    if (!alert->showHIDLockedAlert()) {
        return nullptr;
    }
    return alert;
}

QString titleForSignoutAlert(bool signoutRequired, bool resetRequired) {
    if (resetRequired && signoutRequired) {
        return VQX3LocalizedString("VQX3ConfigurationURISignOutAndResetAlertTitleText", "Sign Out And Reset Required");
    }
    if (resetRequired) {
        return VQX3LocalizedString("VQX3ConfigurationURIResetAlertTitleText", "Reset Required");
    }
    return VQX3LocalizedString("VQX3ConfigurationURISignOutAlertTitleText", "Sign Out Required");
}

QString messageForSignoutAlert(bool signoutRequired, bool resetRequired, bool hasActiveCalls) {
    if (resetRequired && signoutRequired) {
        if (hasActiveCalls) {
            return VQX3LocalizedString("VQX3ConfigurationURISignOutAndResetAlertMessageActiveCallText",
                                       "Lorimel needs to sign out and reset to a new install state before updating "
                                       "your configuration. All active calls will be disconnected.");
        }
        return VQX3LocalizedString(
            "VQX3ConfigurationURISignOutAndResetAlertMessageText",
            "Lorimel needs to sign out and reset to a new install state before updating your configuration.");
    }
    if (resetRequired) {
        return VQX3LocalizedString("VQX3ConfigurationURIResetAlertMessageText",
                                   "Lorimel needs to reset to a new install state before updating your configuration.");
    }
    if (hasActiveCalls) {
        return VQX3LocalizedString(
            "VQX3ConfigurationURISignOutAlertMessageActiveCallText",
            "Lorimel needs to sign out to configure your application. All active calls will be disconnected.");
    }
    return VQX3LocalizedString("VQX3ConfigurationURISignOutAlertMessageText",
                               "Lorimel needs to sign out to configure your application.");
}

QStringList buttonTitlesForSignoutAlert(bool resetRequired) {
    // Each button has its own key, so that a translation can tell them apart.
    const QString first = resetRequired
                              ? VQX3LocalizedString("VQX3ConfigurationURIAlertResetButtonText", "RESET")
                              : VQX3LocalizedString("VQX3ConfigurationURIAlertConfigureButtonText", "CONFIGURE");
    return {first, VQX3LocalizedString("VQX3ConfigurationURIAlertCancelButtonText", "CANCEL")};
}

void showSignoutAlert(VQX3AlertHandler& handler, const QString& preferredWindowIdentifier, bool signoutRequired,
                      bool resetRequired, bool hasActiveCalls, ButtonHandler buttonHandler) {
    handler.showAlertWithTitle(titleForSignoutAlert(signoutRequired, resetRequired),
                               messageForSignoutAlert(signoutRequired, resetRequired, hasActiveCalls),
                               buttonTitlesForSignoutAlert(resetRequired), preferredWindowIdentifier, NoEmblem,
                               std::move(buttonHandler));
}

QString messageForEndConferenceAlert(const QString& remoteDisplayName) {
    const QString name =
        VQX3NSString::validatedSelectorText("remoteDisplayName", "VQX3CallSession", true, remoteDisplayName);
    return cocoaFormat(
        QStringLiteral("%@ %@"),
        VQX3LocalizedString("VQX3ConferenceWindow.confirmLeaveConferenceMessage", "Are you sure you want to end the"),
        name);
}

QStringList buttonTitlesForEndConferenceAlert() {
    return {VQX3LocalizedString("VQX3ConferenceWindow.confirmLeaveConference", "END CONFERENCE"),
            VQX3LocalizedString("VQX3ConferenceWindow.confirmLeaveConferenceCancel", "CANCEL")};
}

void showEndConferenceAlert(VQX3AlertHandler& handler, const QString& preferredWindowIdentifier,
                            const QString& remoteDisplayName, ButtonHandler buttonHandler) {
    handler.showAlertWithTitle(QString(), messageForEndConferenceAlert(remoteDisplayName),
                               buttonTitlesForEndConferenceAlert(), preferredWindowIdentifier, NoEmblem,
                               std::move(buttonHandler));
}

QString messageForEndCallWithOptionsAlert() {
    return VQX3LocalizedString("VQX3EndCallAlertTitleText", "You may end the meeting for everyone or just yourself.");
}

QStringList buttonTitlesForEndCallWithOptionsAlert() {
    return {VQX3LocalizedString("VQX3EndCallAlertEndForMeButtonText", "End for Me"),
            VQX3LocalizedString("VQX3EndCallAlertEndForEveryoneButtonText", "End for Everyone"),
            VQX3LocalizedString("VQX3EndCallAlertCancelButtonText", "Cancel")};
}

void showEndCallWithOptionsAlert(VQX3AlertHandler& handler, const QString& preferredWindowIdentifier,
                                 ButtonHandler buttonHandler) {
    handler.showAlertWithTitle(QString(), messageForEndCallWithOptionsAlert(), buttonTitlesForEndCallWithOptionsAlert(),
                               preferredWindowIdentifier, NoEmblem, std::move(buttonHandler));
}

QString messageForOtherPhoneAlert() {
    return VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneVerdakHTTPUAMessage",
                               "You cannot call into this web conference while in Other Phone mode. Please manually "
                               "call the dial-in number to connect your call.");
}

QStringList buttonTitlesForOtherPhoneAlert(bool hasDialInHandler) {
    QStringList titles;
    if (hasDialInHandler) {
        titles << VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneSeeDialInInformation",
                                      "SEE DIAL-IN INFORMATION");
    }
    titles << VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneSwitchToComputer", "SWITCH TO COMPUTER MODE")
           << VQX3LocalizedString("VQX3Common.cancel", "Cancel").toUpper();
    return titles;
}

void showOtherPhoneAlert(VQX3AlertHandler& handler, std::function<void()> showDialIn,
                         std::function<void()> switchToComputer) {
    const bool hasDialIn = bool(showDialIn);
    handler.showAlertWithTitle(
        QString(), messageForOtherPhoneAlert(), buttonTitlesForOtherPhoneAlert(hasDialIn), VQX3MainWindowIdentifier,
        NoEmblem,
        [hasDialIn, showDialIn = std::move(showDialIn), switchToComputer = std::move(switchToComputer)](qint64 index) {
            const qint64 switchIndex = hasDialIn ? 1 : 0;
            if (hasDialIn && index == 0) {
                showDialIn();
            } else if (index == switchIndex && switchToComputer) {
                switchToComputer();
            }
        });
}

QString titleForHIDDeviceLockedAlert() {
    return VQX3LocalizedString("VQX3HIDManagerCallControlUnavailableAlertTitle", "Headset Call Controls");
}

QString messageForHIDDeviceLockedAlert() {
    return VQX3LocalizedString("VQX3HIDManagerCallControlUnavailableAlertMessage",
                               "If your headset controls such as answer or hold are not working, deselect the headset "
                               "in your other applications. You can still use the headset for audio.");
}

QString buttonTitleForHIDDeviceLockedAlert() {
    return VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss");
}

} // namespace VQX3ReadyMadeAlerts
