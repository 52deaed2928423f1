#include "VQX3ConferenceOneTimePinViewController.h"

#include "Platform/Foundation/Localization.h"

#include <QLabel>
#include <QLineEdit>

VQX3ConferenceOneTimePinViewController::VQX3ConferenceOneTimePinViewController(QWidget* parent)
    : VQX3ConferencePasscodeViewController(parent) {
    setObjectName(VQX3AutomationConferenceOneTimePinPopoverIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ConferenceOneTimePin.AccessibleName", "One-time PIN"));
    m_messageLabel->setText(
        VQX3LocalizedString("VQX3ConferenceOneTimePin.Message", "Enter a PIN for participants to use to join"));
}

void VQX3ConferenceOneTimePinViewController::enter() {
    const QString pin = passcodeField()->text();
    if (pin.isEmpty()) {
        return;
    }
    // The callback may show this popover again: it is closed first.
    FinishBlock finish = m_finishBlock;
    closePasscodePopover();
    if (finish) {
        finish(pin, false);
    }
}

void VQX3ConferenceOneTimePinViewController::exit() {
    FinishBlock finish = m_finishBlock;
    closePasscodePopover();
    if (finish) {
        finish(QString(), true);
    }
}
