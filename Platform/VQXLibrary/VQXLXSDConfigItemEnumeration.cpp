/*
 * Accepts a number or numeric text only when the subclass lists it in allowedValues.
 */
#include "VQXLXSDConfigItemEnumeration.h"

// Stored unchecked, because allowedValues is still pure virtual during this constructor.
VQXLXSDConfigItemEnumeration::VQXLXSDConfigItemEnumeration(int initialValue) { m_value = initialValue; }

QVariant VQXLXSDConfigItemEnumeration::normalized(const QVariant& value) const {
    bool ok = false;
    const int number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toInt(&ok) : value.toInt(&ok);
    if (!ok || !value.canConvert<int>() || !allowedValues().contains(number)) {
        return {};
    }
    return number;
}
