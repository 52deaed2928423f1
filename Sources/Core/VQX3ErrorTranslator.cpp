/*
 * Turns errors into the titles and descriptions shown to the user, and words capability denials,
 * certificate problems and expiry warnings. Texts sit in constant tables of key and English
 * default, picked by numeric code and localized when asked for. descriptionForError() tries the
 * tables of the error's domain, then the error's own description, then a generic sentence. For
 * certificates the code first decides between client and server, then gives the error type, and
 * the type selects the texts that service names and code are put into. localizationRows() lists
 * these constants and must be kept in step with them.
 */
#include "VQX3ErrorTranslator.h"

#include "VQX3ErrorDomains.h"
#include "VQX3SDKErrorCodes.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QStringView>

#include <cstddef>

namespace {

// A localisation key with its English default.
struct Text {
    // Views of literals keep the tables constexpr, with no strings built at start-up. An empty key
    // marks a code that has no text.
    QStringView key;
    QStringView englishDefault;
};

// fromRawData() copies nothing: the result points at the view's own characters, which must outlive
// it. The literals in the tables have static storage and do; a view of a temporary string would
// leave the result dangling.
QString staticText(QStringView text) { return QString::fromRawData(text.data(), text.size()); }

QString localized(const Text& text) {
    return VQX3LocalizedString(staticText(text.key), staticText(text.englishDefault));
}

// The text of a table whose first row belongs to code `first`; nothing outside the
// table or for a row without a key.
template <std::size_t N>
std::optional<QString> rowText(const Text (&rows)[N], qint64 code, qint64 first = 0) {
    // The order of the tests matters: the subtraction and the index are reached only once the code
    // is known to be in range. For kTovrel with first = 1, code 3 reads row 2, code 4 finds an
    // empty key, and code 13 gives 12, one past the last row.
    if (code < first || code - first >= static_cast<qint64>(N) || rows[code - first].key.isEmpty()) {
        return std::nullopt;
    }
    return localized(rows[code - first]);
}

// Counted in UTF-16 units, as QString::size() does. A description of exactly 350 is still used,
// one of 351 is not.
constexpr qsizetype kLongestOwnDescription = 350;
// An unsigned long because the text it goes into has a %lu placeholder.
constexpr unsigned long kGroupNameMaxLength = 40;

constexpr Text kUnexpectedErrorTitle{u"VQX3ErrorHandler.unexpectedError", u"Unexpected error"};
constexpr Text kUnknownErrorDescription{u"VQX3LoginConfigurationWindowController.errorMessage.unknownErrorOccured.text",
                                        u"An unknown error occured"};

// SDK codes whose text the application words itself, ahead of the SDK's table.
constexpr Text kMaximumRegistrationsExceeded{
    u"VQX3LoginConfigurationWindowController.errorMessage.mdaMaxDeviceCountExceeded.text",
    u"This extension has reached the maximum number of devices. Log in using another credentials or log out from "
    u"another devices"};
constexpr Text kAuthenticationFailure{u"VQX3LoginConfigurationWindowController.error.credentialsError",
                                      u"Check your credentials and try again"};

// The error code is the row index, counted from 0, so the order of the rows is part of their
// meaning: code 4 is the invalid configuration file. Insert nothing in the middle. Row 0 is also
// borrowed by kDnsServiceDiscoverer.
constexpr Text kClientConfiguration[] = {
    {u"VQX3LoginConfigurationWindowController.error.timeout.emailError",
     u"No auto configuration file available. Check your email address or click the gear icon for other options"},
    {u"VQX3LoginConfigurationWindowController.error.webAddressError",
     u"Unable to automatically configure using your web address"},
    {u"VQX3LoginConfigurationWindowController.error.invalidProfile", u"Selected profile is invalid"},
    {u"VQX3ClientDelegate.configurationErrorConnectingToServer",
     u"Error connecting to server. Please check your configuration."},
    {u"VQX3LoginConfigurationWindowController.error.invalidConfigFile", u"Configuration file is invalid"},
    {u"VQX3LoginConfigurationWindowController.error.certificatesDownload", u"Failed to download all certificates"},
    {u"VQX3LoginConfigurationWindowController.error.certificatesParsing", u"Failed to parse all certificates"},
    {u"VQX3LoginConfigurationWindowController.error.certificatesSaving", u"Failed to save all certificates"},
    {u"VQX3LoginConfigurationWindowController.error.clientIdentitySaving",
     u"Failed to save client identity certificate"},
    {u"VQX3LoginConfigurationWindowController.error.gimlo.credentialsError", u"Invalid Username or Password"},
    {u"VQX3LoginConfigurationWindowController.gimloConnectionError.text",
     u"Lorimel Meetings Online Sevice is not currently available."},
};

// One text for all the keychain codes that tableDescription() accepts, 0 to 17 without 2.
constexpr Text kPrivateKeychainError{u"VQX3ClientCertificatePrivateKeychainError",
                                     u"Operation failed due to problem with private keychain"};
constexpr Text kIdentityInternalError{u"VQX3ClientCertificateInternalError", u"Internal error occurred"};

constexpr Text kRetrieverInternalError{u"VQX3LoginConfigurationWindowController.error.internalError",
                                       u"Internal error"};
// Covers codes 0 to 6, with 1, 4 and 5 sharing the internal error. A code from 7 up has no row,
// and the error's own description is used instead.
constexpr Text kConfigurationRetriever[] = {
    {u"VQX3LoginConfigurationWindowController.error.retrieverUnknown",
     u"Unknown error occured while downloading the configuration file"},
    kRetrieverInternalError,
    {u"VQX3LoginConfigurationWindowController.error.retrieverFileNotFound", u"Configuration file was not found"},
    {u"VQX3LoginConfigurationWindowController.error.retrieverCancelled",
     u"Configuration file download has been cancelled"},
    kRetrieverInternalError,
    kRetrieverInternalError,
    {u"VQX3LoginConfigurationWindowController.error.emailError", u"Unable to automatically configure using your email"},
};

constexpr Text kUpdateTimeout{u"VQX3ConfigurationUpdateErrorMessageTimeout",
                              u"Configuration file download has timed out."};
constexpr Text kUpdateProcessError{u"VQX3ConfigurationUpdateErrorMessageConfigurationProcessError",
                                   u"Failed to download configuration file."};
constexpr Text kUpdateInternalError{u"VQX3ConfigurationUpdateErrorMessageInternalError",
                                    u"Unexpected exception in processing the update request."};

// Covers codes 0 to 3. The last row copies the first one of kClientConfiguration at compile time,
// so that table has to stay above this one.
constexpr Text kDnsServiceDiscoverer[] = {
    {u"VQX3LoginConfigurationWindowController.error.discovererNotAvailable",
     u"Configuration lookup is not available at this time. Please try again later."},
    {u"VQX3LoginConfigurationWindowController.error.discovererNoEnvironments", u"No environments found"},
    {u"VQX3LoginConfigurationWindowController.error.discovererCancelled", u"Configuration lookup has been cancelled"},
    kClientConfiguration[0],
};

constexpr Text kGimloNotFound{u"VQX3ConfigurationWindowController.error.gimolDiscoverer.notFound",
                              u"Please try again or enter a different address."};
constexpr Text kGimloConnectionFailure{
    u"VQX3ConfigurationWindowController.error.gimolDiscoverer.connectionFailure",
    u"Check for Services is currently unavailable. If the problem persists please contact your support team."};
// Codes 2 and 3 both mean "not found" to the user, and codes 1 and 4 both mean a failed
// connection, so each pair shares one text.
constexpr Text kGimloAccountDiscoverer[] = {
    {u"VQX3ConfigurationWindowController.error.gimolDiscoverer.unknown",
     u"Unknown error occured while discovering new services."},
    kGimloConnectionFailure,
    kGimloNotFound,
    kGimloNotFound,
    kGimloConnectionFailure,
};

constexpr Text kSharedControlNoEndpoint{
    u"VQX3ErrorSharedControlNoEndpointError",
    u"The desk phone is logged off. Try logging in to the phone or switch to use your computer for calls"};

// Row 0 of kContactGroups belongs to this code, so its twelve rows answer for 1600 to 1611.
constexpr qint64 kFirstGroupCode = 1600;
// This code's text has a placeholder, which rowText() would return unfilled, so sdkDescription()
// treats it separately. The index 1610 - 1600 = 10 must remain the row with the %lu.
constexpr qint64 kGroupNameExceedsMaxLength = 1610;
constexpr Text kGroupDefault{u"VQX3ErrorGroupDefaultMessage", u"The Contact Group could not be created at this time."};
constexpr Text kGroupNameInvalid{u"VQX3ErrorGroupNameInvalid", u"The name you entered is not valid."};
constexpr Text kContactGroups[] = {
    kGroupDefault,
    {u"VQX3ErrorGroupAlreadyExists", u"There is already an existing group with that name."},
    kGroupDefault,
    kGroupDefault,
    {u"VQX3ErrorGroupDeleteNotSupported", u"The Contact Group could not be deleted at this time."},
    {u"VQX3ErrorGroupRemameNotSupported", u"The Contact Group name could not be changed at this time."},
    kGroupNameInvalid,
    kGroupDefault,
    {u"VQX3ErrorGroupAddContactsNotSupported", u"The contact(s) could not be added to the group at this time."},
    {u"VQX3ErrorGroupRemoveContactsNotSupported", u"The contact could not be removed at this time."},
    {u"VQX3ErrorGroupNameExceedsMaxLength", u"Your name exceeds the maximum %lu characters allowed."},
    kGroupNameInvalid,
};

constexpr Text kTovrelGeneric{u"VQX3TovrelGenericError", u"Sorry, there was a problem with Tovrel. Please try again."};
constexpr Text kTovrelDiscovery{
    u"VQX3TovrelDiscoveryError",
    u"There was a problem searching for end points. Please try again or enter a manual location."};
// From code 1; codes 4 and 6 have no text.
constexpr Text kTovrel[] = {
    kTovrelGeneric,
    {u"VQX3TovrelErrorInternal",
     u"Sorry, there was a problem with Tovrel. Please check the location address and try again."},
    {u"VQX3TovrelErrorWrongPin", u"Incorrect PIN, please try again."},
    {},
    kTovrelGeneric,
    {},
    kTovrelGeneric,
    kTovrelGeneric,
    kTovrelGeneric,
    {u"VQX3TovrelDiscoveryErrorSpeakerMuted",
     u"Your speaker seems to be turned off. Tovrel needs to use your speaker to search for end points."},
    kTovrelDiscovery,
    kTovrelDiscovery,
};

// The SDK has no reason 12.
constexpr Text kCapabilityDenialReasons[] = {
    {u"VQX3CapabilityNotDenied", u"Capability is not denied."},
    {u"VQX3CapabilityInsufficientPermission", u"Insufficient permission."},
    {u"VQX3CapabilityNotSignedIn", u"Application not signed in."},
    {u"VQX3CapabilityInvalidState", u"Invalid state for operation."},
    {u"VQX3CapabilityNotSupported", u"Operation not supported."},
    {u"VQX3CapabilityCallIsRemote", u"Call is remote."},
    {u"VQX3CapabilityCallIsNoRemote", u"Call is not remote."},
    {u"VQX3CapabilityCallHasNoAudio", u"Call has no audio."},
    {u"VQX3CapabilityCallHasNoVideo", u"Call has no video."},
    {u"VQX3CapabilityCellularCallInProgress", u"Cellular call is in progress."},
    {u"VQX3CapabilityOperationInProgress", u"Operation in progress."},
    {u"VQX3CapabilityOtherOperationInProgress", u"Other operation in progress."},
    {},
    {u"VQX3CapabilityWifiUnavailable", u"Wi-Fi unavailable."},
    {u"VQX3CapabilityNetworkUnavailable", u"Network unavailable."},
    {u"VQX3CapabilityConferenceWaitingAdmission", u"Conference waiting admission."},
    {u"VQX3CapabilityRejectedByServer", u"Rejected by server."},
};
constexpr Text kCapabilityUnknown{u"VQX3CapabilityUnknown", u"Denied for an unknown reason."};

// The numeric value of the source is the row index, so the rows must keep the order of the enum.
// Ten rows also match the ten groups of four server entry types between 28 and 67.
constexpr Text kCertificateErrorSources[] = {
    {u"VQX3CertificateErrorSourceSIP", u"Phone Service"},
    {u"VQX3CertificateErrorSourceQVJ", u"Presence"},
    {u"VQX3CertificateErrorSourceWUVO", u"Device Service"},
    {u"VQX3CertificateErrorSourcePortal", u"Conferencing"},
    {u"VQX3CertificateErrorSourceEWS", u"Exchange Calendar"},
    {u"VQX3CertificateErrorSourceQIB", u"Multimedia Messaging"},
    {u"VQX3CertificateErrorSourceSBC", u"Remote Access"},
    {u"VQX3CertificateErrorSourceQDZ", u"Conferencing"},
    {u"VQX3CertificateErrorSourceAutoConfig", u"Auto-Configuration"},
    {u"VQX3CertificateErrorSourceCloud", u"Vornu Cloud Services"},
};
constexpr Text kCertificateErrorSourceUnknown{u"VQX3CertificateErrorUnknown", u"Unknown Service"};

// Per certificate error type: client title, client message, server title, server
// message; every message and server title takes the service name or names.
struct CertificateTexts {
    Text clientTitle;
    Text clientMessage;
    Text serverTitle;
    Text serverMessage;
};
// The rows stand in the order Expired, Missing, Revoked, Problem, because the value of the error
// type is the index. Reordering the rows or the enum alone would still compile and show the wrong
// text.
constexpr CertificateTexts kCertificateTexts[] = {
    {{u"VQX3ClientCertificateExpiredErrorTitle", u"Expired Client Certificate"},
     {u"VQX3ClientCertificateExpiredErrorMessage", u"The client identity certificate required for %@ has expired."},
     {u"VQX3ServerCertificateExpiredErrorTitle", u"Expired %@ Certificate"},
     {u"VQX3ServerCertificateExpiredErrorMessage", u"The security certificate required for %@ has expired."}},
    {{u"VQX3ClientCertificateMissingErrorTitle", u"Missing Client Certificate"},
     {u"VQX3ClientCertificateMissingErrorMessage",
      u"The client identity certificate required for %@ is not installed."},
     {u"VQX3ServerCertificateMissingErrorTitle", u"Missing %@ Certificate"},
     {u"VQX3ServerCertificateMissingErrorMessage", u"The security certificate required for %@ is not installed."}},
    {{u"VQX3ClientCertificateRevokedErrorTitle", u"Revoked Client Certificate"},
     {u"VQX3ClientCertificateRevokedErrorMessage",
      u"The client identity certificate required for %@ has been revoked."},
     {u"VQX3ServerCertificateRevokedErrorTitle", u"Revoked %@ Certificate"},
     {u"VQX3ServerCertificateRevokedErrorMessage", u"The security certificate required for %@ has been revoked."}},
    {{u"VQX3ClientCertificateProblemErrorTitle", u"Client Certificate Problem"},
     {u"VQX3ClientCertificateProblemErrorMessage",
      u"There is a problem with the client identity certificate required for %@."},
     {u"VQX3ServerCertificateProblemErrorTitle", u"%@ Certificate Problem"},
     {u"VQX3ServerCertificateProblemErrorMessage",
      u"There is a problem with the security certificate required for %@."}},
};

// The spaces around the word belong to the text: joinedSourceNames() adds none of its own, so a
// translation has to keep them.
constexpr Text kSourcesSeparator{u"VQX3ServerCertificateSourcesSeparator", u" and "};
constexpr Text kClientSupportWithCode{
    u"VQX3ClientCertificateSupportMessageWithErrorCode",
    u"Please update your certificate or contact your support team and mention error code: %@"};
constexpr Text kClientSupportWithoutCode{u"VQX3ClientCertificateSupportMessageWithoutErrorCode",
                                         u"Please update your certificate or contact your support team."};
constexpr Text kServerSupportWithCode{u"VQX3ServerCertificateSupportMessageWithErrorCode",
                                      u"Please contact your support team and mention error code: %@"};
constexpr Text kServerSupportWithoutCode{u"VQX3ServerCertificateSupportMessageWithoutErrorCode",
                                         u"Please contact your support team."};

// Titles of the three SDK codes that have one of their own.
constexpr Text kTitleUserNotFound{u"VQX3ErrorTitleUserNotFound", u"Not Found"};
constexpr Text kTitleServerUntrusted{u"VQX3ErrorTitleServerUntrusted", u"Connection Error"};
constexpr Text kTitleTimeout{u"VQX3ErrorTitleTimeout", u"Request Timeout"};

// The identity-certificate expiry warning: tomorrow, in two days, in a number of days.
constexpr Text kExpiryTitles[] = {
    {u"VQX3ClientCertificateWillExpireTomorrowTitle", u"Identity Certificate Expiring!"},
    {u"VQX3ClientCertificateWillExpireInTwoDaysTitle", u"Identity Certificate Expiring!"},
    {u"VQX3ClientCertificateWillExpireTitleInDays", u"Identity Certificate Expiring Soon"},
};
// Runs parallel to kExpiryTitles: expiryRow() picks the row in both, so a new step needs a row in
// each table.
constexpr Text kExpiryWarnings[] = {
    {u"VQX3ClientCertificateWillExpireTomorrowWarning", u"Identity certificate will expire tomorrow!"},
    {u"VQX3ClientCertificateWillExpireInTwoDaysWarning", u"Identity certificate will expire in two days!"},
    {u"VQX3ClientCertificateWillExpireInDaysWarning", u"Identity certificate will expire in %ld days."},
};
// The row of an expiry table for the days left (from one day).
std::size_t expiryRow(qint64 daysLeft) { return daysLeft == 1 ? 0 : daysLeft == 2 ? 1 : 2; }

const CertificateTexts* certificateTexts(VQX3CertificateErrorType type) {
    // The cast to an unsigned type turns a negative value into a very large one, so the single
    // comparison below rejects both ends. Callers get nullptr for a type without a row and must
    // test for it.
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(kCertificateTexts) ? &kCertificateTexts[index] : nullptr;
}

// Appends the closing advice to the message. An empty code picks the sentence without a
// placeholder, so the user never sees a "mention error code:" with nothing after it.
QString withSupportSentence(const QString& message, const QString& code, const Text& withCode,
                            const Text& withoutCode) {
    const QString support = code.isEmpty() ? localized(withoutCode) : cocoaFormat(localized(withCode), code);
    return message + QLatin1Char(' ') + support;
}

// "A", "A and B", "A, B and C".
QString joinedSourceNames(const QList<VQX3CertificateErrorSource>& sources) {
    QString joined;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (i > 0) {
            // The last name gets the localized "and", the ones before it a comma. With three
            // sources, i = 1 is not the last index and adds ", ", while i = 2 is and adds " and ";
            // with two sources i = 1 is already the last.
            joined += i == sources.size() - 1 ? localized(kSourcesSeparator) : QStringLiteral(", ");
        }
        joined += VQX3ErrorTranslator::stringWithCertificateErrorSource(sources[i]);
    }
    return joined;
}

// Codes have a meaning only within their domain. Without this test, a 702 from some other domain
// would be taken for a certificate problem.
bool isSDKError(const std::optional<Error>& error) { return error && error->domain() == KXErrorDomain; }

std::optional<QString> sdkDescription(qint64 code) {
    // The codes the application words itself come first; below the table lookup they would lose to
    // any row the SDK's table has for them.
    if (code == 304) {
        return localized(kMaximumRegistrationsExceeded);
    }
    if (code == 7) {
        return localized(kAuthenticationFailure);
    }
    // Asked before the contact group texts, so a code that both tables know gets the SDK's
    // wording.
    if (const auto row = VQX3SDKErrorCodes::descriptionRow(code)) {
        return VQX3LocalizedString(row->key, row->englishDefault);
    }
    if (code == kGroupNameExceedsMaxLength) {
        return cocoaFormat(localized(kContactGroups[kGroupNameExceedsMaxLength - kFirstGroupCode]),
                           kGroupNameMaxLength);
    }
    // Answers for the other group codes. A code outside 1600 to 1611 yields nothing, and
    // descriptionForError() goes on to the error's own text.
    return rowText(kContactGroups, code, kFirstGroupCode);
}

// Gives a text for every code: anything but 11 and 5 becomes the internal error. In this domain
// the error's own description is therefore never shown.
std::optional<QString> configurationUpdateDescription(qint64 code) {
    switch (code) {
    case 11:
        return localized(kUpdateTimeout);
    case 5:
        return localized(kUpdateProcessError);
    default:
        return localized(kUpdateInternalError);
    }
}

// The text of the domain's tables for the error, or nothing.
std::optional<QString> tableDescription(const Error& error) {
    const QString& domain = error.domain();
    const qint64 code = error.code();
    // The first domain that matches decides. If its table has no text for the code, the result is
    // nothing and the other tables are not tried, since the same number means something else
    // there.
    if (domain == KXErrorDomain) {
        return sdkDescription(code);
    }
    if (domain == VQXLClientConfigurationErrorDomain) {
        return rowText(kClientConfiguration, code);
    }
    if (domain == VQXLKeychainUtilitiesErrorDomain) {
        // Code 2 is left out of the shared keychain text, so it falls back on the error's own
        // description.
        if (code >= 0 && code <= 17 && code != 2) {
            return localized(kPrivateKeychainError);
        }
        return std::nullopt;
    }
    if (domain == VQXLClientIdentityManagerErrorDomain) {
        if (code >= 0 && code <= 3) {
            return localized(kIdentityInternalError);
        }
        return std::nullopt;
    }
    if (domain == VQXLConfigurationRetrieverErrorDomain) {
        return rowText(kConfigurationRetriever, code);
    }
    if (domain == VQXLConfigurationUpdateErrorDomain) {
        return configurationUpdateDescription(code);
    }
    if (domain == VQXLDnsServiceDiscovererErrorDomain) {
        return rowText(kDnsServiceDiscoverer, code);
    }
    if (domain == VQXLGimloAccountDiscovererErrorDomain) {
        return rowText(kGimloAccountDiscoverer, code);
    }
    if (domain == VQX3SharedControlErrorDomain) {
        if (code == 1) {
            return localized(kSharedControlNoEndpoint);
        }
        return std::nullopt;
    }
    if (domain == RZTovrelErrorDomain) {
        // This domain counts from 1, hence the third argument: code 1 reads row 0, and code 0
        // yields nothing.
        return rowText(kTovrel, code, 1);
    }
    return std::nullopt;
}

} // namespace

QString VQX3ErrorTranslator::titleForError(const std::optional<Error>& error) {
    // False for an absent error as well, so the dereference in the switch is reached only with a
    // value. No error, another domain and any other SDK code all end at the default title.
    if (isSDKError(error)) {
        switch (error->code()) {
        case 309:
            return localized(kTitleUserNotFound);
        case 101:
            return localized(kTitleServerUntrusted);
        case 4:
            return localized(kTitleTimeout);
        default:
            break;
        }
    }
    return localized(kUnexpectedErrorTitle);
}

QString VQX3ErrorTranslator::descriptionForError(const std::optional<Error>& error) {
    if (error) {
        // A table text wins over the description the error carries, so adding a row for a code
        // hides that description from then on.
        if (auto text = tableDescription(*error)) {
            return *text;
        }
        const QString own = error->localizedDescription();
        // A text over the limit is dropped whole rather than cut, and the user gets the generic
        // sentence. The log then holds two warnings, the one about the length and the general one
        // below.
        if (!own.isEmpty() && own.size() <= kLongestOwnDescription) {
            return own;
        }
        if (own.size() > kLongestOwnDescription) {
            VQX3Log::warn("[%@] Localized description is too long to be used!", ClassName);
        }
    }
    // Also reached when there is no error at all, so the optional itself is logged and not
    // dereferenced.
    VQX3Log::warn("[%@] Cannot find description for error: %@", ClassName, error);
    return localized(kUnknownErrorDescription);
}

// Reasons 0 to 16 have rows, but 12 has an empty key. That one, negative numbers and anything from
// 17 up get the text for an unknown reason.
QString VQX3ErrorTranslator::stringForCapabilityDenialReason(int reason) {
    if (auto text = rowText(kCapabilityDenialReasons, reason)) {
        return *text;
    }
    return localized(kCapabilityUnknown);
}

QString VQX3ErrorTranslator::stringWithCertificateErrorSource(VQX3CertificateErrorSource source) {
    if (auto text = rowText(kCertificateErrorSources, static_cast<int>(source))) {
        return *text;
    }
    return localized(kCertificateErrorSourceUnknown);
}

// Builds the code that the support sentence quotes, domain and number in parentheses, so an error
// with code 736 ends in ":736)". Without an error the result is empty, which makes
// withSupportSentence() leave the code out.
QString VQX3ErrorTranslator::stringErrorCodeWithCertificateError(const std::optional<Error>& error) {
    if (!error) {
        return QString();
    }
    return cocoaFormat(QStringLiteral("(%@:%ld)"), error->domain(), error->code());
}

QString VQX3ErrorTranslator::titleForClientCertificateExpirationDate(qint64 daysLeft) {
    // Zero has to be taken out first, because expiryRow() would put it in the last row with the
    // larger numbers. One and two days have rows of their own; five days gives "Identity
    // Certificate Expiring Soon".
    return daysLeft == 0 ? QStringLiteral("") : localized(kExpiryTitles[expiryRow(daysLeft)]);
}

QString VQX3ErrorTranslator::descriptionForClientCertificateExpirationDate(qint64 daysLeft) {
    if (daysLeft == 0) {
        return QStringLiteral("");
    }
    // Only the last row takes the number.
    const std::size_t row = expiryRow(daysLeft);
    const QString text = localized(kExpiryWarnings[row]);
    return row == 2 ? cocoaFormat(text, daysLeft) : text;
}

std::optional<VQX3CertificateErrorType>
VQX3ErrorTranslator::clientCertificateErrorTypeWithError(const std::optional<Error>& error) {
    // This test makes the default below mean "some other client certificate code", such as 731 or
    // 747. Without it, every unrelated error would be reported as a certificate problem.
    if (!isClientCertificateError(error)) {
        return std::nullopt;
    }
    switch (error->code()) {
    case 736:
        return VQX3CertificateErrorType::Expired;
    case 734:
        return VQX3CertificateErrorType::Missing;
    case 735:
        return VQX3CertificateErrorType::Revoked;
    default:
        return VQX3CertificateErrorType::Problem;
    }
}

// Only 702 counts as expired, and 704 and 718 as revoked; the other server codes, 101 among them,
// become Problem. No code maps to Missing here, so a server entry of that type cannot come from
// this method.
std::optional<VQX3CertificateErrorType>
VQX3ErrorTranslator::serverCertificateErrorTypeWithError(const std::optional<Error>& error) {
    if (!isServerCertificateError(error)) {
        return std::nullopt;
    }
    switch (error->code()) {
    case 702:
        return VQX3CertificateErrorType::Expired;
    case 704:
    case 718:
        return VQX3CertificateErrorType::Revoked;
    default:
        return VQX3CertificateErrorType::Problem;
    }
}

QString VQX3ErrorTranslator::titleForCertificateError(const std::optional<Error>& error,
                                                      VQX3CertificateErrorSource source) {
    // The client and server code sets do not overlap, so asking for the client first does not
    // change the result. The source plays no part in a client title, whose text has no
    // placeholder.
    if (const auto type = clientCertificateErrorTypeWithError(error)) {
        return titleForClientCertificateError(*type);
    }
    if (const auto type = serverCertificateErrorTypeWithError(error)) {
        return titleForServerCertificateError(*type, source);
    }
    // Not a certificate error: the empty string lets a caller ask without testing the error first.
    return QStringLiteral("");
}

// With the English texts, an SDK error 736 and source 0 give type Expired and "The client identity
// certificate required for Phone Service has expired.", followed by the support sentence that
// quotes the code.
QString VQX3ErrorTranslator::descriptionForCertificateError(const std::optional<Error>& error,
                                                            VQX3CertificateErrorSource source) {
    if (const auto type = clientCertificateErrorTypeWithError(error)) {
        return descriptionForClientCertificateError(*type, source, stringErrorCodeWithCertificateError(error));
    }
    if (const auto type = serverCertificateErrorTypeWithError(error)) {
        return descriptionForServerCertificateError(*type, source, stringErrorCodeWithCertificateError(error));
    }
    return QStringLiteral("");
}

QString VQX3ErrorTranslator::titleForClientCertificateError(VQX3CertificateErrorType type) {
    const CertificateTexts* texts = certificateTexts(type);
    return texts ? localized(texts->clientTitle) : QStringLiteral("");
}

QString VQX3ErrorTranslator::descriptionForClientCertificateError(VQX3CertificateErrorType type,
                                                                  VQX3CertificateErrorSource source,
                                                                  const QString& code) {
    // The list type is spelled out to select the overload below. A bare {source} would match this
    // method's own enum parameter, and the call would recurse without end.
    return descriptionForClientCertificateError(type, QList<VQX3CertificateErrorSource>{source}, code);
}

QString VQX3ErrorTranslator::descriptionForClientCertificateError(VQX3CertificateErrorType type,
                                                                  const QList<VQX3CertificateErrorSource>& sources,
                                                                  const QString& code) {
    // Without a source the sentence would have a gap where the service belongs, so nothing is
    // returned, not even the support sentence.
    if (sources.isEmpty()) {
        return QStringLiteral("");
    }
    const CertificateTexts* texts = certificateTexts(type);
    const QString message =
        texts ? cocoaFormat(localized(texts->clientMessage), joinedSourceNames(sources)) : QString();
    return withSupportSentence(message, code, kClientSupportWithCode, kClientSupportWithoutCode);
}

QString VQX3ErrorTranslator::titleForServerCertificateError(VQX3CertificateErrorType type,
                                                            VQX3CertificateErrorSource source) {
    const CertificateTexts* texts = certificateTexts(type);
    // A server title names the service, so unlike the client's it is formatted: type 0 with source
    // 1 gives "Expired Presence Certificate". A type without a row gives an empty title.
    return texts ? cocoaFormat(localized(texts->serverTitle), stringWithCertificateErrorSource(source))
                 : QStringLiteral("");
}

// Takes one source, as a server entry number belongs to a single source. Client entry numbers are
// shared between sources, which is why only the client text also has a form for a list.
QString VQX3ErrorTranslator::descriptionForServerCertificateError(VQX3CertificateErrorType type,
                                                                  VQX3CertificateErrorSource source,
                                                                  const QString& code) {
    const CertificateTexts* texts = certificateTexts(type);
    const QString message =
        texts ? cocoaFormat(localized(texts->serverMessage), stringWithCertificateErrorSource(source)) : QString();
    return withSupportSentence(message, code, kServerSupportWithCode, kServerSupportWithoutCode);
}

bool VQX3ErrorTranslator::isClientCertificateError(const std::optional<Error>& error) {
    if (!isSDKError(error)) {
        return false;
    }
    const qint64 code = error->code();
    // 747 lies apart from the run 730 to 737 and needs its own test. A code added here without a
    // case in clientCertificateErrorTypeWithError() is shown as Problem.
    return (code >= 730 && code <= 737) || code == 747;
}

bool VQX3ErrorTranslator::isServerCertificateError(const std::optional<Error>& error) {
    if (!isSDKError(error)) {
        return false;
    }
    const qint64 code = error->code();
    // The run has a gap: 700 and 702 to 719 count, 701 does not. Keep this set apart from the
    // client codes, because the title and description methods ask about the client first.
    return code == 24 || code == 26 || code == 101 || code == 700 || (code >= 702 && code <= 719) || code == 904 ||
           code == 1111 || code == 1201;
}

// True exactly when one of the two type methods above gives a value, since both start from the
// same tests.
bool VQX3ErrorTranslator::isCertificateError(const std::optional<Error>& error) {
    return isClientCertificateError(error) || isServerCertificateError(error);
}

// Lists the keys and English defaults of the texts defined here. Repeats are kept: the retriever's
// internal error appears three times, once per row that uses it. The rows of VQX3SDKErrorCodes are
// not part of the list.
QList<VQX3ErrorTranslator::LocalizationRow> VQX3ErrorTranslator::localizationRows() {
    QList<LocalizationRow> rows;
    const auto add = [&rows](const Text& text) {
        // Leaves out the rows that only hold a place, such as codes 4 and 6 of kTovrel and denial
        // reason 12.
        if (!text.key.isEmpty()) {
            rows.append({staticText(text.key), staticText(text.englishDefault)});
        }
    };
    const auto addAll = [&add](const auto& table) {
        for (const Text& text : table) {
            add(text);
        }
    };
    // Constants outside the tables have to be named by hand, and one that is forgotten is missing
    // from the result without a compile error. Those that also fill a table row, such as
    // kGroupDefault, arrive through addAll() below.
    for (const Text& text : {kUnexpectedErrorTitle,
                             kUnknownErrorDescription,
                             kMaximumRegistrationsExceeded,
                             kAuthenticationFailure,
                             kPrivateKeychainError,
                             kIdentityInternalError,
                             kUpdateTimeout,
                             kUpdateProcessError,
                             kUpdateInternalError,
                             kSharedControlNoEndpoint,
                             kCapabilityUnknown,
                             kCertificateErrorSourceUnknown,
                             kSourcesSeparator,
                             kClientSupportWithCode,
                             kClientSupportWithoutCode,
                             kServerSupportWithCode,
                             kServerSupportWithoutCode,
                             kTitleUserNotFound,
                             kTitleServerUntrusted,
                             kTitleTimeout}) {
        add(text);
    }
    addAll(kClientConfiguration);
    addAll(kConfigurationRetriever);
    addAll(kDnsServiceDiscoverer);
    addAll(kGimloAccountDiscoverer);
    addAll(kContactGroups);
    addAll(kTovrel);
    addAll(kCapabilityDenialReasons);
    addAll(kCertificateErrorSources);
    addAll(kExpiryTitles);
    addAll(kExpiryWarnings);
    // These rows are structs, not Text values, so addAll() cannot walk them. A field added to
    // CertificateTexts must be added to the inner list as well.
    for (const CertificateTexts& texts : kCertificateTexts) {
        for (const Text& text : {texts.clientTitle, texts.clientMessage, texts.serverTitle, texts.serverMessage}) {
            add(text);
        }
    }
    return rows;
}
