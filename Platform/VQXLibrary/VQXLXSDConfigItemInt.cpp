/*
 * Brings numbers, booleans and numeric texts to one qint64 form.
 */
#include "VQXLXSDConfigItemInt.h"

#include <cmath>

VQXLXSDConfigItemInt::VQXLXSDConfigItemInt() { m_value = qint64(0); }

// A refused value leaves the 0 set by the default constructor.
VQXLXSDConfigItemInt::VQXLXSDConfigItemInt(const QVariant& value) : VQXLXSDConfigItemInt() { setValue(value); }

QVariant VQXLXSDConfigItemInt::normalized(const QVariant& value) const {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Whole doubles pass, so 3.0 gives 3; 3.5, infinity and NaN are refused instead of
        // rounded.
        if (!std::isfinite(number) || number != std::floor(number)) {
            return {};
        }
        return qint64(number);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        // Text must be a whole number after trimming: " 12 " gives 12, "12.0" is refused.
        return ok ? QVariant(number) : QVariant();
    }
    default:
        return {};
    }
}
