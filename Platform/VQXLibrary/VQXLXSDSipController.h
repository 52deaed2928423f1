#pragma once

#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

#include <QString>
#include <QVariantMap>

// One SIP server of the controller list. transportType: 1 UDP, 2 TCP (TLS off), 4 TLS.
struct VQXLXSDSipController {
    enum TransportType { TransportTypeUdp = 1, TransportTypeTcp = 2, TransportTypeTls = 4 };

    QString hostname;
    int port = 0;
    int transportType = TransportTypeTls;

    QVariantMap toMap() const;
    // False when the map has no host name or a port outside 0..65535.
    static bool fromMap(const QVariantMap& map, VQXLXSDSipController* controller);
    // The SDK's transport for a provisioned transport type; a number the list does not
    // know stays on TLS, the transport that does not carry the call in the clear.
    static KXSipTransport sipTransport(int transportType);
    bool operator==(const VQXLXSDSipController& other) const = default;
};
