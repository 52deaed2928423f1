/*
 * Turns numeric values, passed as plain int or as enumerations, into fixed names by looking them
 * up in constant tables, one table per kind of value. The public methods are thin: they pick a
 * table and hand the value to one shared lookup, which does the range check and supplies the
 * fallback text. Two methods build bracketed lists by running such a lookup over each element, and
 * one builds a multi-line meeting description. The code keeps no mutable state, so calls may come
 * in any order. A name's position in its table is its meaning, so inserting or reordering entries
 * changes what existing values print.
 */
#include "VQX3ValueToString.h"

#include "Platform/Foundation/CocoaFormat.h"

#include <QStringView>
#include <QUrl>

#include <cstddef>

namespace {

// Default answer for a value without a name. It needs static storage, because the returned strings
// point at these characters instead of owning a copy.
constexpr QStringView kUnknown = u"Unknown";

// A name of the tables below, shared rather than copied.
QString valueStaticText(QStringView text) { return QString::fromRawData(text.data(), text.size()); }

// Tables are indexed by value; an empty entry is a value without a name.
template <std::size_t N>
QString nameAt(const QStringView (&names)[N], int value, QStringView fallback = kUnknown) {
    // The order of the tests matters: the negative check comes before the cast to an unsigned
    // type, and both bounds are settled before the element is read. With the 17 call states, 16
    // gives "FarEndRenegotiating", while 17 and -1 stop here.
    if (value < 0 || static_cast<std::size_t>(value) >= N || names[value].isEmpty()) {
        // The fallback is not copied either, so a caller must pass a literal or other text that
        // outlives every string returned from here; a view of a temporary buffer would leave a
        // dangling pointer.
        return valueStaticText(fallback);
    }
    return valueStaticText(names[value]);
}

// Indexed from 0, row after row: "Idle" is 0, "RemoteAlerting" 3, "Held" 6, "Failed" 12 and
// "FarEndRenegotiating" 16. A new state belongs at the index equal to its value, not beside a
// related name.
constexpr QStringView kCallStates[] = {
    u"Idle",   u"Initiating", u"Alerting",      u"RemoteAlerting", u"Established",         u"Holding",
    u"Held",   u"Unholding",  u"VideoUpdating", u"Transferring",   u"BeingTransferred",    u"Ignored",
    u"Failed", u"Ending",     u"Ended",         u"Renegotiating",  u"FarEndRenegotiating",
};
constexpr QStringView kCallDenialReasons[] = {u"Forbidden", u"TemporarilyUnavailable", u"Busy"};
constexpr QStringView kJoinStatuses[] = {u"None", u"Started", u"WaitingForMediaResources", u"Completed"};
// Not interchangeable with kVideoModes: 1 is "SendOnly" here but "SendReceive" there, and 3 is the
// reverse, while 2 and 4 read the same in both.
constexpr QStringView kMediaDirections[] = {u"Undefined", u"SendOnly", u"ReceiveOnly", u"SendReceive", u"Inactive"};
// The entries carry their full prefix, so a status of 3 prints "ParticipantMediaSendReceive" and
// can be told from a media direction of 3, which prints "SendReceive".
constexpr QStringView kParticipantMediaStatuses[] = {
    u"ParticipantMediaNone",        u"ParticipantMediaSendOnly",        u"ParticipantMediaReceiveOnly",
    u"ParticipantMediaSendReceive", u"ParticipantMediaBlockedByServer",
};
// The SDK orders video modes differently from media directions.
constexpr QStringView kVideoModes[] = {u"None", u"SendReceive", u"ReceiveOnly", u"SendOnly", u"Inactive", u"Disable"};
constexpr QStringView kDisabledReasons[] = {
    u"None", u"LocalUser", u"RemoteUser", u"InsufficientBandwidth", u"PlatformLimitations", u"LayoutSelection"};
constexpr QStringView kOverloadVideoStatuses[] = {u"Normal", u"ResolutionReduced", u"DeactivationRequested"};
constexpr QStringView kDataSetChangeTypes[] = {u"Added", u"Deleted", u"Updated"};
// The SDK has no reason 12. "InsufficientPermissio" is spelled as log readers know it.
constexpr QStringView kCapabilityDenialReasonNames[] = {
    u"NotDenied",
    u"InsufficientPermissio",
    u"NotSignedIn",
    u"InvalidState",
    u"NotSupported",
    u"CallIsRemote",
    u"CallIsNotRemote",
    u"CallHasNoAudio",
    u"CallHasNoVideo",
    u"CellularCallInProgress",
    u"OperationInProgress",
    u"OtherOperationInProgress",
    {},
    u"WifiUnavailable",
    u"NetworkUnavailable",
    u"ConferenceWaitingAdmission",
    u"RejectedByServer",
};
// The digits sit at their own value, so tone 7 is "7"; then 10 is "*", 11 is "#", and 12 to 15 are
// "A" to "D".
constexpr QStringView kDTMFTones[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7",
                                      u"8", u"9", u"*", u"#", u"A", u"B", u"C", u"D"};
constexpr QStringView kTransferStatuses[] = {
    u"None",           u"Started", u"Accepted", u"RemoteCallStarted", u"RemoteCallInProgress", u"RemoteCallEstablished",
    u"StatusCompleted"};
constexpr QStringView kContactSourceTypes[] = {u"Local", u"Enterprise", u"All"};
// The SDK has no presence state 1.
constexpr QStringView kPresenceStates[] = {
    u"Unspecified", {}, u"Available", u"OnACall", u"Busy", u"Away", u"DoNotDisturb", u"OutOfOffice", u"Offline"};
constexpr QStringView kPresenceLocationModes[] = {u"Unspecified", u"Office", u"Home", u"Mobile", u"Traveling"};
// Numbered apart from kContactSourceTypes: "Local" is 3 here and 0 there, so a value must go to
// the method of its own kind.
constexpr QStringView kProviderSourceTypes[] = {u"LDAP", u"VYR", u"QVJ", u"Local", u"Pruk", u"PELQ", u"Other"};
constexpr QStringView kEmailAddressTypes[] = {u"Work", u"Home", u"Mobile", u"Custom", u"Other"};
// Shares only some positions with kEmailAddressTypes: 0 and 2 are "Work" and "Mobile" in both, but
// 3 is "Home" here and "Custom" there.
constexpr QStringView kPhoneNumberTypes[] = {u"Work", u"Handle", u"Mobile",    u"Home",
                                             u"Fax",  u"Pager",  u"Assistant", u"Other"};
constexpr QStringView kAccessControlBehaviors[] = {u"None", u"Prompt"};
constexpr QStringView kResolveContactsScopes[] = {u"Number", u"Handle"};
constexpr QStringView kSearchScopes[] = {u"Name", u"Handle", u"All"};
constexpr QStringView kSearchLocations[] = {u"LocalCache", u"Network", u"All"};
// "FourVideoWindowsOptionOne:" and "FiveVideoWindowsOptionTw" are spelled as log
// readers know them.
constexpr QStringView kVideoLayouts[] = {
    u"None",
    u"Dynamic",
    u"OneVideoWindowOptionOne",
    u"OneVideoWindowOptionTwoWithPresentation",
    u"TwoVideoWindowsOptionOne",
    u"TwoVideoWindowsOptionTwo",
    u"TwoVideoWindowsOptionThree",
    u"TwoVideoWindowsOptionFour",
    u"ThreeVideoWindowsOptionOne",
    u"ThreeVideoWindowsOptionTwo",
    u"ThreeVideoWindowsOptionThree",
    u"ThreeVideoWindowsOptionFour",
    u"FourVideoWindowsOptionOne:",
    u"FourVideoWindowsOptionTwo",
    u"FourVideoWindowsOptionThree",
    u"FourVideoWindowsOptionFour",
    u"FiveVideoWindowsOptionOne",
    u"FiveVideoWindowsOptionTw",
    u"FiveVideoWindowsOptionThreeWithPresentation",
    u"FiveVideoWindowsOptionFourWithPresentation",
    u"SixVideoWindowsOptionOne",
    u"SixVideoWindowsOptionTwo",
    u"SevenVideoWindowsOptionOne",
    u"SevenVideoWindowsOptionTwoWithPresentation",
    u"SevenVideoWindowsOptionThreeWithPresentation",
    u"EightVideoWindowsOptionOne",
    u"EightVideoWindowsOptionTwo",
    u"NineVideoWindowsOptionOne",
    u"NineVideoWindowsOptionTwo",
    u"TenVideoWindowsOptionOne",
    u"TwelveVideoWindowsOptionOne",
    u"ThirteenVideoWindowsOptionOne",
    u"ThirteenVideoWindowsOptionTwo",
    u"SixteenVideoWindowsOptionOne",
    u"TwentyOneVideoWindowsOptionOne",
    u"TwentyOneVideoWindowsOptionTwo",
    u"TwentyEightVideoWindowsOptionOne",
};
// Stops the build when a layout is added or dropped without updating this count; the valid values
// are therefore 0 to 36. It does not notice two entries that have changed places, which would
// silently rename both layouts.
static_assert(std::size(kVideoLayouts) == 37);

// Indexed by the enumeration cast to int, so the entries must follow the order of its numeric
// values, from "SIP" at 0 to "Cloud" at 9.
constexpr QStringView kCertificateErrorSourceNames[] = {u"SIP", u"QVJ", u"WUVO", u"Portal",     u"EWS",
                                                        u"QIB", u"SBC", u"QDZ",  u"AutoConfig", u"Cloud"};
constexpr QStringView kCertificateErrorTypes[] = {u"Expired", u"Missing", u"Revoked", u"Problem"};
constexpr QStringView kCallFeatureMenuItemTypes[] = {
    u"PlaceholderItem",
    u"VQX3SendAllCallsItem",
    u"VQX3CallForwardingItem",
    u"VQX3CallForwardingBusyNoAnswerItem",
    u"VQX3EnhancedCallForwardngItem",
    u"VQX3QV900Item",
};
constexpr QStringView kVideoTypes[] = {u"NoVideo", u"VideoDisabled", u"VideoEnabled"};
constexpr QStringView kCallOriginations[] = {u"DefaultCallOrigination", u"NexboardCallOrigination",
                                             u"MeetingsCallOrigination"};

// Joins the names in input order, keeping duplicates. An element without a name still takes its
// place through the fallback, so the list printed has as many entries as the list given. An empty
// list gives "[]".
QString bracketedList(const QList<int>& values, QString (*nameOf)(int)) {
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The separator goes before every element but the first, which leaves no trailing comma:
        // contact sources 0 and 2 become "[Local, All]".
        if (i > 0) {
            text += QStringLiteral(", ");
        }
        text += nameOf(values[i]);
    }
    text += QLatin1Char(']');
    return text;
}

// Replaces a null string with an empty, non-null one, so that a missing field reaches the
// formatter as empty text; other strings pass through unchanged.
QString orEmpty(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

QString VQX3ValueToString::stringWithKXCallState(int state) { return nameAt(kCallStates, state); }
QString VQX3ValueToString::stringWithKXCallDenialReason(int reason) { return nameAt(kCallDenialReasons, reason); }
QString VQX3ValueToString::stringWithKXJoinStatus(int status) { return nameAt(kJoinStatuses, status); }
QString VQX3ValueToString::stringWithKXMediaDirection(int direction) { return nameAt(kMediaDirections, direction); }
QString VQX3ValueToString::stringWithKXParticipantMediaStatus(int status) {
    return nameAt(kParticipantMediaStatuses, status);
}
QString VQX3ValueToString::stringWithKXVideoMode(int mode) { return nameAt(kVideoModes, mode); }
QString VQX3ValueToString::stringWithKXDisabledReason(int reason) { return nameAt(kDisabledReasons, reason); }
QString VQX3ValueToString::stringWithKXOverloadVideoStatus(int status) {
    return nameAt(kOverloadVideoStatuses, status);
}
QString VQX3ValueToString::stringWithKXDataSetChangeType(int type) { return nameAt(kDataSetChangeTypes, type); }
// Value 12 lies inside the table but its entry is empty, so it prints "Unknown", just like 17,
// which lies beyond the end.
QString VQX3ValueToString::stringWithKXCapabilityDenialReason(int reason) {
    return nameAt(kCapabilityDenialReasonNames, reason);
}
QString VQX3ValueToString::stringWithKXDTMFTone(int tone) { return nameAt(kDTMFTones, tone); }
QString VQX3ValueToString::stringWithKXTransferStatus(int status) { return nameAt(kTransferStatuses, status); }
QString VQX3ValueToString::stringWithKXContactSourceType(int type) { return nameAt(kContactSourceTypes, type); }
// Value 1 hits the empty entry and prints "Unknown", which differs from 0, the named state
// "Unspecified".
QString VQX3ValueToString::stringWithKXPresenceState(int state) { return nameAt(kPresenceStates, state); }
QString VQX3ValueToString::stringWithKXPresenceLocationMode(int mode) { return nameAt(kPresenceLocationModes, mode); }
QString VQX3ValueToString::stringWithKXProviderSourceType(int type) { return nameAt(kProviderSourceTypes, type); }
QString VQX3ValueToString::stringWithKXContactEmailAddressType(int type) { return nameAt(kEmailAddressTypes, type); }
QString VQX3ValueToString::stringWithKXContactPhoneNumberType(int type) { return nameAt(kPhoneNumberTypes, type); }
QString VQX3ValueToString::stringWithKXAccessControlBehavior(int behavior) {
    return nameAt(kAccessControlBehaviors, behavior);
}
QString VQX3ValueToString::stringWithKXContactResolveContactsScope(int scope) {
    return nameAt(kResolveContactsScopes, scope);
}
QString VQX3ValueToString::stringWithKXContactSearchScope(int scope) { return nameAt(kSearchScopes, scope); }
QString VQX3ValueToString::stringWithKXContactSearchLocation(int location) {
    return nameAt(kSearchLocations, location);
}
QString VQX3ValueToString::stringWithKXVideoLayout(int layout) { return nameAt(kVideoLayouts, layout); }

QString VQX3ValueToString::stringWithCertificateErrorSource(VQX3CertificateErrorSource source) {
    return nameAt(kCertificateErrorSourceNames, static_cast<int>(source));
}
QString VQX3ValueToString::stringWithVQX3CertificateErrorType(VQX3CertificateErrorType type) {
    return nameAt(kCertificateErrorTypes, static_cast<int>(type));
}
// Unlike the other lookups, an unrecognised type gives empty text instead of "Unknown", so a
// caller can test the result with isEmpty(). Type 5 gives "VQX3QV900Item", type 6 gives empty
// text.
QString VQX3ValueToString::stringWithVQX3CallFeatureMenuItemType(int type) {
    return nameAt(kCallFeatureMenuItemTypes, type, u"");
}
QString VQX3ValueToString::stringWithVQX3VideoType(VQX3VideoType type) {
    return nameAt(kVideoTypes, static_cast<int>(type));
}
QString VQX3ValueToString::stringWithCallOrigination(int origination) { return nameAt(kCallOriginations, origination); }

// The element method can be passed as a plain function pointer only because it is static and takes
// a single int; a lookup that takes an enumeration type would not fit bracketedList.
QString VQX3ValueToString::stringWithKXContactSources(const QList<int>& sources) {
    return bracketedList(sources, &VQX3ValueToString::stringWithKXContactSourceType);
}

QString VQX3ValueToString::stringWithSupportedPhoneNumberTypes(const QList<int>& types) {
    return bracketedList(types, &VQX3ValueToString::stringWithKXContactPhoneNumberType);
}

// The arguments must stay in the order of the labels in the format, since each %@ is filled by
// position. The token itself is never written out: a non-empty one becomes five asterisks whatever
// its length, and an empty or null one leaves the field blank, so the text still shows whether a
// token was present. The URL, ID and remote address appear as given.
QString VQX3ValueToString::stringWithVerdakMeetingInfo(const QUrl& portalURL, const QString& ID,
                                                       VQX3VideoType videoType, const QString& portalToken,
                                                       const QString& remoteAddress) {
    return cocoaFormat(QStringLiteral("VQX3VerdakMeetingInfo: {\nportalURL: %@\nID: %@\nvideoType: %@\nportalToken: "
                                      "%@\nremoteAddress: %@\n}"),
                       orEmpty(portalURL.toString()), orEmpty(ID), stringWithVQX3VideoType(videoType),
                       portalToken.isEmpty() ? QStringLiteral("") : QStringLiteral("*****"), orEmpty(remoteAddress));
}
