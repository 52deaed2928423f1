// The question whether the full client should handle the telephone links of the
// desktop ("tel", "callto" and the others it declares).

#include "VQX3FullModeMainWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace {

// Asked at most once per run.
bool telephoneServicesQuestionAsked = false;

// Gives null when the session has no configuration factory, so callers test the result before they
// use it.
std::shared_ptr<VQX3Config> currentConfig(VQX3MainWindowSession& session) {
    auto factory = session.configFactory();
    return factory ? factory->currentConfig() : nullptr;
}

void showRegistrationFailure(VQX3AlertHandler& alerts) {
    alerts.showAlertWithTitle(
        VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
        VQX3LocalizedString("VQX3DefaultApplicationForTelephoneServicesError",
                            "Failed to set Vornu Lorimel as the default application for telephone services."),
        VQX3MainWindowIdentifier);
}

// The number is the place of the button in the list given to the alert: 0 is OK and 1 is Cancel.
// Any other value leaves both the registration and the preference as they were.
void answerTelephoneServicesQuestion(VQX3MainWindowSession& session, qint64 button) {
    auto handler = session.protocolHandler();
    if (button == 0) {
        // Success needs no saving, because the question is put only while the preference is
        // already on.
        handler->registerForAllSupportedURLSchemes([alerts = &session.alertHandler()](bool registered) {
            if (!registered) {
                VQX3Log::error("[%@] Registering for the telephone link schemes failed",
                               VQX3FullModeMainWindowController::ClassName);
                showRegistrationFailure(*alerts);
            }
        });
        return;
    }
    if (button != 1) {
        return; // closed by the program: asked again at the next run
    }
    QStringList schemes(handler->supportedURLSchemes().begin(), handler->supportedURLSchemes().end());
    // The "vornu" scheme is taken out first, so declining telephone links leaves its registration
    // alone. For example, tel, vornu and callto become callto and tel.
    schemes.removeAll(QStringLiteral("vornu"));
    schemes.sort();
    handler->unregisterFromURLSchemes(schemes, [](bool) {});
    if (auto config = currentConfig(session)) {
        // Turning the preference off is what keeps the question from coming back: at the next run
        // the check of the preference returns before any alert. It is done whatever the
        // unregistering reports.
        config->application().setDefaultApplicationForTelephoneServices(false);
        if (!config->save()) {
            VQX3Log::error("[%@] The preferences could not be saved", VQX3FullModeMainWindowController::ClassName);
        }
    }
}

} // namespace

// The flag belongs to the process and not to one window; after this, the next call may ask again.
void VQX3FullModeMainWindowController::resetTelephoneServicesQuestion() { telephoneServicesQuestionAsked = false; }

void VQX3FullModeMainWindowController::registerAsDefaultApplicationForTelephoneServices() {
    if (telephoneServicesQuestionAsked) {
        return;
    }
    // Set before the checks and before the registration answer arrives, so a second call in the
    // meantime cannot put up a second alert. A run that finds the preference off has used its one
    // chance as well.
    telephoneServicesQuestionAsked = true;
    auto config = currentConfig(*session());
    if (!config || !config->application().isDefaultApplicationForTelephoneServices()) {
        return;
    }
    // The alert appears only when the preference is on and the desktop does not report
    // registration for all the schemes. The answer comes through a callback, so this method may
    // return before the alert is shown.
    session()->protocolHandler()->isRegisteredForAllSupportedURLSchemes([session = session()](bool registered) {
        if (registered) {
            return;
        }
        session->alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3DefaultApplicationForTelephoneServicesAlertTitle",
                                "Vornu Lorimel is not set as default application for telephone services."),
            VQX3LocalizedString("VQX3DefaultApplicationForTelephoneServicesAlertMessage",
                                "Do you want to use Vornu Lorimel as the default application for telephone services?"),
            QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK"),
                        VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
            VQX3MainWindowIdentifier, QString(), VQX3AlertHandler::ButtonHandler([session](qint64 button) {
                answerTelephoneServicesQuestion(*session, button);
            }));
    });
}
