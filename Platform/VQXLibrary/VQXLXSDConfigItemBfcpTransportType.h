/*
 * Supplies the start value and the permitted numbers, while VQXLXSDConfigItemEnumeration does the
 * checking. A new item starts at 0, and a refused value such as 3 leaves the current one.
 */
#pragma once

#include "VQXLXSDConfigItemEnumeration.h"

// Transport of the content-sharing floor control: 0 automatic, 1 UDP, 2 TCP.
class VQXLXSDConfigItemBfcpTransportType : public VQXLXSDConfigItemEnumeration {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemBfcpTransportType");

    VQXLXSDConfigItemBfcpTransportType() : VQXLXSDConfigItemEnumeration(0) {}

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemBfcpTransportType>(*this);
    }
    QList<int> allowedValues() const override { return {0, 1, 2}; }
};
