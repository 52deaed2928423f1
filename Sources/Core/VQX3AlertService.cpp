/*
 * Gives callers the process's alert service, and implements VQX3NoAlertService, the one that shows
 * nothing. Its alert operations all end in notShown, which logs an error and, where a button
 * handler was passed on, answers it with NotShownIndex. Code that waits for a button is therefore
 * answered even though no alert appears.
 */
#include "VQX3AlertService.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/KXU/VQX3Log.h"

VQX3AlertService& VQX3AlertService::shared() {
    return InstalledAnswers::current<VQX3AlertService, VQX3NoAlertService>();
}

void VQX3AlertService::setShared(std::shared_ptr<VQX3AlertService> service) {
    InstalledAnswers::install(std::move(service));
}

// shared() returns a reference and so cannot tell a caller that nothing is installed; this asks
// for the installed service itself.
bool VQX3AlertService::isInstalled() { return InstalledAnswers::installed<VQX3AlertService>() != nullptr; }

QString VQX3AlertService::titleForButtonType(VQX3AlertButtonType type) {
    switch (type) {
    case VQX3AlertButtonType::Ok:
        return VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK");
    case VQX3AlertButtonType::Dismiss:
        return VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss");
    case VQX3AlertButtonType::Cancel:
        return VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel");
    }
    // Reached only by a value outside the enum, such as one cast from the integer 3; it gets a
    // null string.
    return QString();
}

// The error and the window identifier are dropped: the log line is the same for every alert and
// does not tell which one was lost.
void VQX3NoAlertService::handleError(const Error&, const QString&, ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

void VQX3NoAlertService::showAlertWithTitle(const QString&, const QString&, const QString&,
                                            ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

void VQX3NoAlertService::showAlertWithTitle(const QString&, const QString&, const QStringList&, const QString&,
                                            const QString&, ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

// The DontShowAgainHandler is not called, since no choice was made; only the button handler gets
// an answer.
void VQX3NoAlertService::showAlertWithTitle(const QString&, const QString&, const QStringList&, const QString&,
                                            const QString&, DontShowAgainHandler, ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

void VQX3NoAlertService::showAlertWithTitle(const QString&, const QString&, const QList<VQX3AlertButtonModel>&,
                                            const QString&, const QString&, ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

// There is no handler to answer, so the log line is the only effect.
void VQX3NoAlertService::showAlertWithTitle(const QString&, const QString&, qint64) { notShown({}); }

void VQX3NoAlertService::showAlertWithMessage(const QString&, VQX3AlertImageType, const QStringList&, const QString&,
                                              ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

void VQX3NoAlertService::showAlertWithMessage(const QString&, VQX3AlertImageType, const QStringList&, const QString&,
                                              const QRect&, const QString&, ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

// Callers must be ready for nullptr. The button handler is not called here, unlike in the other
// operations that take one.
std::shared_ptr<VQX3ProgressAlert> VQX3NoAlertService::showProgressAlertWithTitle(const QString&, const QString&, bool,
                                                                                  const QString&, ButtonHandler) {
    notShown({});
    return nullptr;
}

void VQX3NoAlertService::showEndCallWithOptionsWithPreferredWindowIdentifier(const QString&,
                                                                             ButtonHandler buttonHandler) {
    notShown(std::move(buttonHandler));
}

void VQX3NoAlertService::showHIDDeviceLockedAlert() { notShown({}); }

// Takes the handler by value, so it can be moved into the queued block and does not depend on the
// caller's copy.
void VQX3NoAlertService::notShown(ButtonHandler buttonHandler) {
    VQX3Log::error("[%@] No alert service installed; an alert is not shown", ClassName);
    // Some operations pass an empty handler, and calling an empty std::function throws.
    if (buttonHandler) {
        // Handed to dispatchMain rather than called directly; the block owns the handler.
        // NotShownIndex stands in place of a button's index, so handlers must expect it besides
        // the real buttons.
        dispatchMain([buttonHandler = std::move(buttonHandler)] { buttonHandler(NotShownIndex); });
    }
}
