#pragma once

#include <QString>
#include <QVariantMap>

// One SIP server of the controller list. transportType: 2 TLS off, 4 TLS.
struct VQXLXSDSipController {
    enum TransportType { TransportTypeTcp = 2, TransportTypeTls = 4 };

    QString hostname;
    int port = 0;
    int transportType = TransportTypeTls;

    QVariantMap toMap() const;
    // False when the map has no host name or a port outside 0..65535.
    static bool fromMap(const QVariantMap& map, VQXLXSDSipController* controller);
    bool operator==(const VQXLXSDSipController& other) const = default;
};
