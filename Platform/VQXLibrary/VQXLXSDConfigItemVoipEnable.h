/*
 * Supplies the start value and permitted numbers to the shared enumeration check. A new item
 * starts at 1, so voice is on unless a setting turns it off or limits it.
 */
#pragma once

#include "VQXLXSDConfigItemEnumeration.h"

// Voice over IP: 0 off, 1 on, 2 only on the company network.
class VQXLXSDConfigItemVoipEnable : public VQXLXSDConfigItemEnumeration {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemVoipEnable");

    VQXLXSDConfigItemVoipEnable() : VQXLXSDConfigItemEnumeration(1) {}

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemVoipEnable>(*this);
    }
    QList<int> allowedValues() const override { return {0, 1, 2}; }
};
