/*
 * Supplies the start value and permitted numbers to the shared enumeration check. A new item
 * starts at 2, the widest scope, and a value outside 0 to 2 is refused.
 */
#pragma once

#include "VQXLXSDConfigItemEnumeration.h"

// Directory search scope: 0 base, 1 one level, 2 subtree.
class VQXLXSDConfigItemLdapScope : public VQXLXSDConfigItemEnumeration {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemLdapScope");

    VQXLXSDConfigItemLdapScope() : VQXLXSDConfigItemEnumeration(2) {}

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemLdapScope>(*this);
    }
    QList<int> allowedValues() const override { return {0, 1, 2}; }
};
