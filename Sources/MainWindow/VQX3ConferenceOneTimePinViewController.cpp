/*
 * Hands the typed PIN, or a cancellation, to the finish block in place of a call session. Both
 * ways out run the block if one is set, and close the prompt even when none is.
 */
#include "VQX3ConferenceOneTimePinViewController.h"

#include "Platform/KXU/VQX3Log.h"

VQX3ConferenceOneTimePinViewController::VQX3ConferenceOneTimePinViewController(VQX3AlertHandler& alerts,
                                                                               QWidget* parent)
    : VQX3ConferencePasscodeViewController(alerts, parent) {
    setObjectName(VQX3AutomationConferenceOneTimePinPopoverIdentifier);
}

void VQX3ConferenceOneTimePinViewController::sendPasscode() {
    // The block may show this prompt again: it is taken first and the prompt closes after.
    const FinishBlock finish = m_finishBlock;
    if (finish) {
        VQX3Log::debug("[%@] Entering passCode: %@", ClassName, QStringLiteral("*****"));
        finish(enteredPassword(), false);
    }
    closePasscodePopover();
}

void VQX3ConferenceOneTimePinViewController::exitButtonClicked() {
    const FinishBlock finish = m_finishBlock;
    if (finish) {
        // The flag tells a cancellation from an empty PIN, which sendPasscode can pass too.
        finish(QString(), true);
    }
    closePasscodePopover();
}
