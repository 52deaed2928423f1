/*
 * Supplies the start value and permitted numbers to the shared enumeration check. A new item
 * starts at 0, so no revocation check is selected until a setting says otherwise.
 */
#pragma once

#include "VQXLXSDConfigItemEnumeration.h"

// Certificate revocation check: 0 none, 1 OCSP, 2 CRL, 3 OCSP then CRL.
class VQXLXSDConfigItemRevocationCheckType : public VQXLXSDConfigItemEnumeration {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemRevocationCheckType");

    VQXLXSDConfigItemRevocationCheckType() : VQXLXSDConfigItemEnumeration(0) {}

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemRevocationCheckType>(*this);
    }
    QList<int> allowedValues() const override { return {0, 1, 2, 3}; }
};
