#pragma once

#include "VQXLXSDConfigItem.h"

#include <QList>

// An integer setting that takes only the values of its kind.
class VQXLXSDConfigItemEnumeration : public VQXLXSDConfigItem {
public:
    virtual QList<int> allowedValues() const = 0;

protected:
    explicit VQXLXSDConfigItemEnumeration(int initialValue);
    QVariant normalized(const QVariant& value) const override;
};
