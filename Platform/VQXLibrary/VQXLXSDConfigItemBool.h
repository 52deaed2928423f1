#pragma once

#include "VQXLXSDConfigItem.h"

// A boolean setting; also takes the texts yes/true/1 and no/false/0 and numbers.
class VQXLXSDConfigItemBool : public VQXLXSDConfigItem {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemBool");

    VQXLXSDConfigItemBool();
    explicit VQXLXSDConfigItemBool(const QVariant& value);

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override { return std::make_shared<VQXLXSDConfigItemBool>(*this); }

protected:
    QVariant normalized(const QVariant& value) const override;
};
