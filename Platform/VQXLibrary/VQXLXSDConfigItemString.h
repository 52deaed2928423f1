/*
 * Holds a text that starts empty; the base class's setValue passes each new value through
 * normalized, which converts simple kinds and refuses the rest.
 */
#pragma once

#include "VQXLXSDConfigItem.h"

// A text setting.
class VQXLXSDConfigItemString : public VQXLXSDConfigItem {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemString");

    VQXLXSDConfigItemString();
    explicit VQXLXSDConfigItemString(const QVariant& value);

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemString>(*this);
    }

protected:
    QVariant normalized(const QVariant& value) const override;
};
