/*
 * Supplies the start value and permitted numbers to the shared enumeration check. A new item
 * starts at 2, wide band, not at the first value; 4 or -1 is refused.
 */
#pragma once

#include "VQXLXSDConfigItemEnumeration.h"

// Opus codec profile: 0 off, 1 narrow band, 2 wide band, 3 full band.
class VQXLXSDConfigItemOpusProfileType : public VQXLXSDConfigItemEnumeration {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemOpusProfileType");

    VQXLXSDConfigItemOpusProfileType() : VQXLXSDConfigItemEnumeration(2) {}

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemOpusProfileType>(*this);
    }
    QList<int> allowedValues() const override { return {0, 1, 2, 3}; }
};
