/*
 * Turns one SIP server entry into a settings map and back, and translates its transport number for
 * the SDK. fromMap() checks the whole map before it writes, so a rejected map leaves the caller's
 * object as it was.
 */
#include "VQXLXSDSipController.h"

QVariantMap VQXLXSDSipController::toMap() const {
    return {{QStringLiteral("hostname"), hostname},
            {QStringLiteral("port"), port},
            {QStringLiteral("transportType"), transportType}};
}

bool VQXLXSDSipController::fromMap(const QVariantMap& map, VQXLXSDSipController* controller) {
    const QString host = map.value(QStringLiteral("hostname")).toString().trimmed();
    bool portOk = true;
    // A missing port counts as 0, while one that is present must convert: "5061" as text passes,
    // "" does not.
    const int port = map.contains(QStringLiteral("port")) ? map.value(QStringLiteral("port")).toInt(&portOk) : 0;
    bool transportOk = true;
    const int transport = map.contains(QStringLiteral("transportType"))
                              ? map.value(QStringLiteral("transportType")).toInt(&transportOk)
                              : int(TransportTypeTls);
    // The transport's value is not limited here: 7 is kept as 7, and sipTransport() turns it into
    // TLS.
    if (host.isEmpty() || !portOk || port < 0 || port > 65535 || !transportOk) {
        return false;
    }
    controller->hostname = host;
    controller->port = port;
    controller->transportType = transport;
    return true;
}

KXSipTransport VQXLXSDSipController::sipTransport(int transportType) {
    switch (transportType) {
    case TransportTypeUdp:
        return KXSipTransport::UDP;
    case TransportTypeTcp:
        return KXSipTransport::TCP;
    default:
        return KXSipTransport::TLS;
    }
}
