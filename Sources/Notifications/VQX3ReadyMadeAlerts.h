#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Error;
class VQX3AlertHandler;

// Alerts whose texts, buttons and handling are fixed, shown through the alert handler.
namespace VQX3ReadyMadeAlerts {

// Receives the index of the pressed button.
using ButtonHandler = std::function<void(qint64 index)>;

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
