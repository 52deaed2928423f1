#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Error;
class VQX3Alert;
class VQX3AlertHandler;

inline const QString VQX3DontShowAgainCallControlLockedAlert =
    QStringLiteral("VQX3DontShowAgainCallControlLockedAlert");

// Alerts whose texts, buttons and handling are fixed, shown through the alert handler.
namespace VQX3ReadyMadeAlerts {

// Receives the index of the pressed button.
using ButtonHandler = std::function<void(qint64 index)>;
using DontShowAgainHandler = std::function<void(qint64 index, bool ticked)>;
using AlertPtr = std::shared_ptr<VQX3Alert>;
// Result 0: the complete (sign-in) button, with the fields' texts (null for a field
// the alert does not have); result 1: anything else ended the alert, no texts.
using CredentialCompletionHandler =
    std::function<void(quint64 result, const QString& username, const QString& password)>;

// The credential prompt. A null user name or password means no such field (an empty
// text gives an empty field). Nothing is made without a complete-button title or
// without any field; the complete button is enabled exactly while the fields are filled.
AlertPtr showCredentialAlert(VQX3AlertHandler& handler, const QString& title, const QString& message, bool retrying,
                             const QString& completeButtonTitle, const QString& cancelButtonTitle,
                             const QString& username, const QString& password, const QString& preferredWindowIdentifier,
                             DontShowAgainHandler dontShowAgainCheckboxHandler,
                             CredentialCompletionHandler completionHandler);
// The proxy sign-in prompt: its main button reaches the handler with result 0 and
// leaves the alert open; the caller closes it or gives it the next error.
AlertPtr showProxyCredentialAlert(VQX3AlertHandler& handler, const QString& username, const QString& password,
                                  const QString& server, const std::optional<Error>& error,
                                  const QString& preferredWindowIdentifier,
                                  CredentialCompletionHandler completionHandler);
AlertPtr showProxyCredentialError(VQX3AlertHandler& handler, const Error& error,
                                  const QString& preferredWindowIdentifier, ButtonHandler buttonHandler);
QString buttonTitleForProxyError(const std::optional<Error>& error);

// The staging-area form over the main window: buttons OK (0) and Cancel (1).
AlertPtr showStagingViewAlert(VQX3AlertHandler& handler, const QString& title, const QString& topMessage,
                              const QString& bottomMessage, const QString& scrollViewText, ButtonHandler buttonHandler);
// One person of the list of people shown by the converting-users alert.
struct ContactName {
    QString displayName;
    QString firstName;
    QString lastName;
};
// One line per person: the display name, else first and last name in the display order.
QString linesForConvertingUsers(const QList<ContactName>& contacts, bool firstNameFirst);
void showAlertForConvertingUsers(VQX3AlertHandler& handler, const QList<ContactName>& contacts, const QString& message,
                                 bool firstNameFirst, ButtonHandler buttonHandler);

// The headset call-controls alert, glued to the open device popover or over the main
// window; none without a main window. Ticking "Don't show me this again" and
// dismissing stores VQX3DontShowAgainCallControlLockedAlert.
AlertPtr showHIDDeviceLockedAlert(VQX3AlertHandler& handler);

// The proxy sign-in alert's main-button title, upper case; empty for an unknown code.
QString buttonTitleForProxyErrorCode(std::optional<qint64> code);

QString titleForSignoutAlert(bool signoutRequired, bool resetRequired);
QString messageForSignoutAlert(bool signoutRequired, bool resetRequired, bool hasActiveCalls);
// Index 0 RESET or CONFIGURE, index 1 CANCEL.
QStringList buttonTitlesForSignoutAlert(bool resetRequired);
void showSignoutAlert(VQX3AlertHandler& handler, const QString& preferredWindowIdentifier, bool signoutRequired,
                      bool resetRequired, bool hasActiveCalls, ButtonHandler buttonHandler);

// An absent or empty name reads as the localised "Unknown".
QString messageForEndConferenceAlert(const QString& remoteDisplayName);
QStringList buttonTitlesForEndConferenceAlert();
void showEndConferenceAlert(VQX3AlertHandler& handler, const QString& preferredWindowIdentifier,
                            const QString& remoteDisplayName, ButtonHandler buttonHandler);

QString messageForEndCallWithOptionsAlert();
// 0 End for Me, 1 End for Everyone, 2 Cancel.
QStringList buttonTitlesForEndCallWithOptionsAlert();
void showEndCallWithOptionsAlert(VQX3AlertHandler& handler, const QString& preferredWindowIdentifier,
                                 ButtonHandler buttonHandler);

// The other-phone alert: the dial-in button is shown only with a dial-in handler.
QString messageForOtherPhoneAlert();
QStringList buttonTitlesForOtherPhoneAlert(bool hasDialInHandler);
// A press of the dial-in button runs showDialIn, of the switch button runs
// switchToComputer; Cancel and a close by the program do nothing.
void showOtherPhoneAlert(VQX3AlertHandler& handler, std::function<void()> showDialIn,
                         std::function<void()> switchToComputer);

// The headset call-controls alert's texts: title, message, the Dismiss button.
QString titleForHIDDeviceLockedAlert();
QString messageForHIDDeviceLockedAlert();
QString buttonTitleForHIDDeviceLockedAlert();

} // namespace VQX3ReadyMadeAlerts
