#pragma once

#include <QString>

// The fixed English label words of the enumeration values that analytics reports
// carry; "Unknown" for any value outside a table.
class VQX3AnalyticsEnum {
public:
    static QString stringFromFeature(qint64 feature);
    static QString stringFromEndCallReason(qint64 reason);
    static QString stringFromSearchLocation(qint64 location);
    static QString stringFromCallAcceptType(qint64 type);
    // "KXError" and the SDK's name of the code.
    static QString stringFromKXErrorCode(qint64 code);
    static QString stringFromVQX3EwsErrorNotificationType(qint64 type);
};
