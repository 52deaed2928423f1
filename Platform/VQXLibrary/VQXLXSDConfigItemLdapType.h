/*
 * Supplies the start value and permitted numbers to the shared enumeration check. A new item
 * starts at 0, the generic kind, and a value outside 0 to 2 is refused.
 */
#pragma once

#include "VQXLXSDConfigItemEnumeration.h"

// Directory server kind: 0 generic, 1 Active Directory, 2 OpenLDAP.
class VQXLXSDConfigItemLdapType : public VQXLXSDConfigItemEnumeration {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemLdapType");

    VQXLXSDConfigItemLdapType() : VQXLXSDConfigItemEnumeration(0) {}

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemLdapType>(*this);
    }
    QList<int> allowedValues() const override { return {0, 1, 2}; }
};
