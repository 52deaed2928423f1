/*
 * Puts the conference passcode prompt, the one-time PIN prompt and their alerts over the main
 * window. Each prompt widget is created on first use, with the anchor window as parent, and reused
 * while it lives. A one-time PIN request runs in stages: an alert, then the PIN popover if its
 * first button is pressed, then the caller's handler. The handler waits in a single member while
 * the popover is up, so a newer request displaces an older one.
 */
#include "VQX3ConferencePrompts.h"

#include "VQX3ConferencePasscodeViewController.h"
#include "VQX3WindowManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3AlertButtonModel.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include <utility>

// Prefers the window held by the manager's controller and otherwise asks the window extension. The
// result can be null, so callers test it before using it as a parent.
QWidget* VQX3ConferencePrompts::passcodeAnchorView() const {
    if (const auto& controller = m_manager.mainWindowController(); controller && controller->mainWindow()) {
        return controller->mainWindow();
    }
    return VQX3NSWindowExtension::getMainWindow();
}

void VQX3ConferencePrompts::showPasscodeWindowForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    QWidget* anchor = passcodeAnchorView();
    if (!session || !anchor) {
        VQX3Log::error("[%@] No main window for the conference passcode", QStringLiteral("VQX3WindowManager"));
        return;
    }
    if (!m_conferencePasscodeViewController) {
        // The pointer is a QPointer, so it turns null if the widget is deleted, for example along
        // with its parent, and the next request then builds a new one.
        m_conferencePasscodeViewController = new VQX3ConferencePasscodeViewController(m_alerts, anchor);
    }
    m_conferencePasscodeViewController->showPasscodePopoverForCallSession(session, QRect(), anchor);
    anchor->activateWindow();
    anchor->raise();
    // The prompt is raised last, after its host window has come to the front.
    m_conferencePasscodeViewController->raise();
}

bool VQX3ConferencePrompts::isPasscodePopoverVisible() const {
    return m_conferencePasscodeViewController && m_conferencePasscodeViewController->isPasscodePopoverVisible();
}

void VQX3ConferencePrompts::closePasscodePopover() {
    if (m_conferencePasscodeViewController) {
        m_conferencePasscodeViewController->closePasscodePopover();
    }
}

void VQX3ConferencePrompts::showOneTimePinConferenceDenialWithButtonHandler(
    std::function<void(qint64 button)> handler) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", QStringLiteral("VQX3WindowManager"),
                  QStringLiteral("showOneTimePinConferenceDenialWithButtonHandler:"), QStringLiteral("call engine"));
    m_alerts.showAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3OneTimePinAlertConferenceForbiddenTitle",
                            "The meeting has not started yet. Please try again later once the moderator starts the "
                            "meeting with a one-time pin."),
        QStringList{VQX3LocalizedString("VQX3OneTimePinAlertRedialButtonLabel", "REDIAL"),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
        VQX3MainWindowIdentifier, QString(), VQX3AlertHandler::ButtonHandler([handler](qint64 button) {
            // Calling an empty std::function throws, so a caller that passed no handler is simply
            // not told.
            if (handler) {
                handler(button);
            }
        }));
}

void VQX3ConferencePrompts::showOneTimePinWindowWithCompletionHandler(OneTimePinHandler handler) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", QStringLiteral("VQX3WindowManager"),
                  QStringLiteral("showOneTimePinWindowWithCompletionHandler:"), QStringLiteral("call engine"));
    const QList<VQX3AlertButtonModel> buttons{
        VQX3AlertButtonModel(VQX3LocalizedString("VQX3OneTimePinAlertEnterPinButtonLabel", "ENTER PIN"), true),
        VQX3AlertButtonModel(VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel").toUpper(), true)};
    // The alert is answered later, perhaps after this context object is gone. The QPointer then
    // reads null and the callback returns before it touches any member through this.
    QPointer<QObject> context(m_manager.deferredContext());
    m_alerts.showAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3OneTimePinAlertRedialTitle",
                            "Your room is configured to use a one-time pin. Please enter a pin for participants to "
                            "use to join the meeting"),
        buttons, VQX3MainWindowIdentifier, QString(),
        VQX3AlertHandler::ButtonHandler([this, context, handler = std::move(handler)](qint64 button) {
            if (!context) {
                return;
            }
            QWidget* anchor = passcodeAnchorView();
            // Button 0 is ENTER PIN, the first in the list above. Cancel is 1 and ends here with
            // an empty PIN and cancelled set, as does ENTER PIN when no window is left to show the
            // popover over.
            if (button != 0 || !anchor) {
                if (handler) {
                    handler(QString(), true);
                }
                return;
            }
            if (!m_conferenceOneTimePinViewController) {
                m_conferenceOneTimePinViewController = new VQX3ConferenceOneTimePinViewController(m_alerts, anchor);
            }
            // The popover serves one request at a time: a request it still waits on is
            // answered as cancelled before this one takes it, so every caller hears once.
            if (OneTimePinHandler replaced = std::exchange(m_oneTimePinHandler, handler)) {
                // The new handler is already stored when the old one runs. If A is waiting and
                // ENTER PIN is pressed for B, A gets an empty PIN and cancelled, and a later
                // "1234" goes to B.
                replaced(QString(), true);
            }
            m_conferenceOneTimePinViewController->setFinishBlock([this, context](const QString& pin, bool cancelled) {
                if (!context) {
                    return;
                }
                // The member is emptied before the handler is called, so a second finish finds
                // nothing to answer, and a handler that starts another request does not have its
                // new entry wiped afterwards.
                if (OneTimePinHandler finished = std::exchange(m_oneTimePinHandler, OneTimePinHandler())) {
                    finished(pin, cancelled);
                }
            });
            m_conferenceOneTimePinViewController->showPasscodePopoverInRect(QRect(), anchor);
        }));
}
