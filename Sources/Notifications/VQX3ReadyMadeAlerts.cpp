#include "VQX3ReadyMadeAlerts.h"

#include <QWidget>

#include "VQX3AlertHandler.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

namespace VQX3ReadyMadeAlerts {

namespace {
// The emblem of image type 999: none.
const QString NoEmblem;
} // namespace

QString buttonTitleForProxyErrorCode(std::optional<qint64> code) {
    if (!code || *code == 1)
        return VQX3LocalizedString("VQX3SignIn", "Sign in").toUpper();
    if (*code == 2)
        return VQX3LocalizedString("VQX3TryAgain", "Try again").toUpper();
    return QString();
}

QString titleForSignoutAlert(bool signoutRequired, bool resetRequired) {
    if (resetRequired && signoutRequired)
        return VQX3LocalizedString("VQX3ConfigurationURISignOutAndResetAlertTitleText", "Sign Out And Reset Required");
    if (resetRequired)
        return VQX3LocalizedString("VQX3ConfigurationURIResetAlertTitleText", "Reset Required");
    return VQX3LocalizedString("VQX3ConfigurationURISignOutAlertTitleText", "Sign Out Required");
}

QString messageForSignoutAlert(bool signoutRequired, bool resetRequired, bool hasActiveCalls) {
    if (resetRequired && signoutRequired) {
        if (hasActiveCalls)
            return VQX3LocalizedString("VQX3ConfigurationURISignOutAndResetAlertMessageActiveCallText",
                                       "Lorimel needs to sign out and reset to a new install state before updating "
                                       "your configuration. All active calls will be disconnected.");
        return VQX3LocalizedString(
            "VQX3ConfigurationURISignOutAndResetAlertMessageText",
            "Lorimel needs to sign out and reset to a new install state before updating your configuration.");
    }
    if (resetRequired)
        return VQX3LocalizedString("VQX3ConfigurationURIResetAlertMessageText",
                                   "Lorimel needs to reset to a new install state before updating your configuration.");
    if (hasActiveCalls)
        return VQX3LocalizedString(
            "VQX3ConfigurationURISignOutAlertMessageActiveCallText",
            "Lorimel needs to sign out to configure your application. All active calls will be disconnected.");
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
    const QString name = remoteDisplayName.isEmpty() ? VQX3LocalizedString("VQX3Common.NilStringPlaceholder", "Unknown")
                                                     : remoteDisplayName;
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
    if (hasDialInHandler)
        titles << VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneSeeDialInInformation",
                                      "SEE DIAL-IN INFORMATION");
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
            if (hasDialIn && index == 0)
                showDialIn();
            else if (index == switchIndex && switchToComputer)
                switchToComputer();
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
