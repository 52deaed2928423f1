/*
 * Holds a 64-bit integer that starts at 0; the base class's setValue stores only what this class's
 * normalized accepts, so a failed conversion changes nothing.
 */
#pragma once

#include "VQXLXSDConfigItem.h"

// An integer setting.
class VQXLXSDConfigItemInt : public VQXLXSDConfigItem {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemInt");

    VQXLXSDConfigItemInt();
    explicit VQXLXSDConfigItemInt(const QVariant& value);

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override { return std::make_shared<VQXLXSDConfigItemInt>(*this); }

protected:
    QVariant normalized(const QVariant& value) const override;
};
