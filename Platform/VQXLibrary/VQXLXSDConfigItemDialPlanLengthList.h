/*
 * Holds a list of integers in the base class's m_value, starting empty. setValue takes untyped
 * lists and checks each entry, while values and setValues convert between that stored form and
 * typed numbers.
 */
#pragma once

#include "VQXLXSDConfigItem.h"

#include <QList>

// Lengths of dialled numbers that the dial plan treats specially.
class VQXLXSDConfigItemDialPlanLengthList : public VQXLXSDConfigItem {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemDialPlanLengthList");

    VQXLXSDConfigItemDialPlanLengthList();

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemDialPlanLengthList>(*this);
    }

    QList<qint32> values() const;
    void setValues(const QList<qint32>& values);

protected:
    QVariant normalized(const QVariant& value) const override;
};
