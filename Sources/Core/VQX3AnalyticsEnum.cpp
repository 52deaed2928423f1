#include "VQX3AnalyticsEnum.h"

#include "Sources/Core/VQX3SDKErrorCodes.h"

#include <QHash>

namespace {

QString lookUp(const QHash<qint64, QString>& table, qint64 value) {
    return table.value(value, QStringLiteral("Unknown"));
}

} // namespace

QString VQX3AnalyticsEnum::stringFromFeature(qint64 feature) {
    static const QHash<qint64, QString> table{
        {0, QStringLiteral("sendAllCalls")},    {1, QStringLiteral("callForward")},
        {2, QStringLiteral("callForwardBusy")}, {3, QStringLiteral("qv900")},
        {4, QStringLiteral("extendCall")},      {5, QStringLiteral("automaticCallback")},
        {6, QStringLiteral("exclusion")},
    };
    return lookUp(table, feature);
}

QString VQX3AnalyticsEnum::stringFromEndCallReason(qint64 reason) {
    static const QHash<qint64, QString> table{
        {0, QStringLiteral("KXCallEndReasonEndedLocally")},
        {1, QStringLiteral("KXCallEndReasonCallDisconnected")},
        {2, QStringLiteral("KXCallEndReasonDisconnectedByConferenceModerator")},
        {3, QStringLiteral("KXCallEndReasonSessionExpired")},
    };
    return lookUp(table, reason);
}

QString VQX3AnalyticsEnum::stringFromSearchLocation(qint64 location) {
    static const QHash<qint64, QString> table{{0, QStringLiteral("localContacts")},
                                              {1, QStringLiteral("enterpriseContacts")}};
    return lookUp(table, location);
}

QString VQX3AnalyticsEnum::stringFromCallAcceptType(qint64 type) {
    static const QHash<qint64, QString> table{{0, QStringLiteral("video")}, {1, QStringLiteral("audio")}};
    return lookUp(table, type);
}

QString VQX3AnalyticsEnum::stringFromKXErrorCode(qint64 code) {
    const QString name = VQX3SDKErrorCodes::name(code);
    return name.isNull() ? QStringLiteral("Unknown") : QStringLiteral("KXError") + name;
}

QString VQX3AnalyticsEnum::stringFromVQX3EwsErrorNotificationType(qint64 type) {
    static const QHash<qint64, QString> table{
        {16, QStringLiteral("VQX3EwsLoginErrorNotification")},
        {17, QStringLiteral("VQX3EwsConfigurationErrorNotification")},
        {19, QStringLiteral("VQX3EwsClientErrorNotification")},
        {20, QStringLiteral("VQX3EwsServerErrorNotification")},
        {21, QStringLiteral("VQX3ExchangeVersionUnsupportedErrorNotification")},
    };
    return lookUp(table, type);
}
