/*
 * Looks up shared interface texts by localisation key, each with an English default beside it. The
 * lookup runs on every call and nothing is stored here. Keys have to match the translation tables
 * letter for letter.
 */
#include "VQX3Strings.h"

#include "Platform/Foundation/Localization.h"

QString VQX3Strings::commonDismiss() { return VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss"); }

QString VQX3Strings::commonOK() { return VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK"); }

QString VQX3Strings::commonCancel() { return VQX3LocalizedString("VQX3Common.cancel", "Cancel"); }

QString VQX3Strings::contactGroupEditNameTitle() {
    return VQX3LocalizedString("VQX3ContactGroup.EditName.Title", "Edit Group Name");
}

QString VQX3Strings::contactGroupEditNameTitleLabel() {
    return VQX3LocalizedString("VQX3ContactGroup.EditName.TitleLabel", "Name");
}

// A translation must keep the %lu placeholder, since the limit is formatted into the returned
// text; with 64 the default reads "Your name exceeds the maximum 64 characters allowed."
QString VQX3Strings::contactGroupEditNameCharLimitFormat() {
    return VQX3LocalizedString("VQX3ErrorGroupNameExceedsMaxLength",
                               "Your name exceeds the maximum %lu characters allowed.");
}

QString VQX3Strings::contactGroupEditNameAlreadyExisting() {
    return VQX3LocalizedString("VQX3ErrorGroupAlreadyExists", "There is already an existing group with that name.");
}

QString VQX3Strings::contactGroupEditNameInvalidCharacters() {
    return VQX3LocalizedString("VQX3ErrorGroupNameInvalid", "The name you entered is not valid.");
}

QString VQX3Strings::contactGroupEditNameErrorMessage() {
    return VQX3LocalizedString("VQX3ErrorGroupRemameNotSupported",
                               "The Contact Group name could not be changed at this time.");
}
