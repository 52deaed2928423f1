#pragma once

#include "VQX3CertificateError.h"
#include "VQX3VideoType.h"

#include <QList>
#include <QString>

class QUrl;

// Fixed English names of SDK and application enumeration values for log lines; never
// localised, never shown to the user. A value outside an operation's table gives
// "Unknown" unless the operation says otherwise. The SDK's enumerations are taken by
// their integer values.
class VQX3ValueToString {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ValueToString");

    static QString stringWithKXCallState(int state);
    static QString stringWithKXCallDenialReason(int reason);
    static QString stringWithKXJoinStatus(int status);
    static QString stringWithKXMediaDirection(int direction);
    static QString stringWithKXParticipantMediaStatus(int status);
    static QString stringWithKXVideoMode(int mode);
    static QString stringWithKXDisabledReason(int reason);
    static QString stringWithKXOverloadVideoStatus(int status);
    static QString stringWithKXDataSetChangeType(int type);
    static QString stringWithKXCapabilityDenialReason(int reason);
    static QString stringWithKXDTMFTone(int tone);
    static QString stringWithKXTransferStatus(int status);
    static QString stringWithKXContactSourceType(int type);
    static QString stringWithKXPresenceState(int state);
    static QString stringWithKXPresenceLocationMode(int mode);
    static QString stringWithKXProviderSourceType(int type);
    static QString stringWithKXContactEmailAddressType(int type);
    static QString stringWithKXContactPhoneNumberType(int type);
    static QString stringWithKXAccessControlBehavior(int behavior);
    static QString stringWithKXContactResolveContactsScope(int scope);
    static QString stringWithKXContactSearchScope(int scope);
    static QString stringWithKXContactSearchLocation(int location);
    static QString stringWithKXVideoLayout(int layout);

    static QString stringWithCertificateErrorSource(VQX3CertificateErrorSource source);
    static QString stringWithVQX3CertificateErrorType(VQX3CertificateErrorType type);
    // The features menu's item types; an unknown type gives the empty string.
    static QString stringWithVQX3CallFeatureMenuItemType(int type);
    static QString stringWithVQX3VideoType(VQX3VideoType type);
    // Where a call was started from: 0 default, 1 the dashboard, 2 the meetings screen.
    static QString stringWithCallOrigination(int origination);

    // "[Local, Enterprise]": the names of the SDK contact source types in list order.
    static QString stringWithKXContactSources(const QList<int>& sources);
    // The same bracketed list of SDK phone number types.
    static QString stringWithSupportedPhoneNumberTypes(const QList<int>& types);

    // The join data of a video-portal meeting on several lines; the portal token is
    // written as "*****" and never in the clear, a missing value as the empty string.
    static QString stringWithVerdakMeetingInfo(const QUrl& portalURL, const QString& ID, VQX3VideoType videoType,
                                               const QString& portalToken, const QString& remoteAddress);
};
