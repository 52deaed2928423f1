// The texts that tell the user which other phone takes the calls.
#include "VQX3OtherPhonesProvider.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"

// The label fills the first placeholder and the number the second: Mobile and 555 give "Place and
// receive calls using Mobile (555)" in English.
QString VQX3OtherPhonesProvider::tooltipForPlaceAndReceiveCalls() const {
    const auto item = firstActivatedMenuItem();
    // A null string, not an empty text, tells the caller that no entry is activated.
    if (!item) {
        return QString();
    }
    return cocoaFormat(VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlOtherPhoneTooltip",
                                           "Place and receive calls using %@ (%@)"),
                       item->title(), item->phone());
}

// Takes no count of calls itself; the text depends only on an activated entry, so the caller
// decides when a call is active.
QString VQX3OtherPhonesProvider::tooltipForActiveCalls() const {
    if (!firstActivatedMenuItem()) {
        return QString();
    }
    return VQX3LocalizedString("VQX3DeviceSettingsViewController.sharedControlOtherPhoneActiveCallsTooltip",
                               "Cannot change Other Phone mode during an active call");
}

// Only the label is filled in, not the number. For an entry titled Home, state 11 gives "Answer
// will send the call to other phone (Home)" and other states, such as the 1 passed by
// tooltipForAnswer(), give "Answer on your other phone (Home)".
QString VQX3OtherPhonesProvider::tooltipForAnswerWithCallState(int callState) const {
    const auto item = firstActivatedMenuItem();
    if (!item) {
        return QString();
    }
    constexpr int IgnoredCallState = 11;
    return cocoaFormat(callState == IgnoredCallState
                           ? VQX3LocalizedString("VQX3OtherPhoneManager.otherPhoneAnswerSendCall",
                                                 "Answer will send the call to other phone (%@)")
                           : VQX3LocalizedString("VQX3IncomingCallNotificationView.otherPhoneTooltip",
                                                 "Answer on your other phone (%@)"),
                       item->title());
}

// The entry is only tested for presence, as this text names neither label nor number.
QString VQX3OtherPhonesProvider::tooltipForMute() const {
    if (!firstActivatedMenuItem()) {
        return QString();
    }
    return VQX3LocalizedString("VQX3SharedControlManager.sharedControlMuteIsDisabled",
                               "Mute is disabled in the current mode");
}
