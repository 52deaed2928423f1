/*
 * Turns several input kinds into a real bool, so m_value holds one type whatever form the setting
 * arrived in.
 */
#include "VQXLXSDConfigItemBool.h"

VQXLXSDConfigItemBool::VQXLXSDConfigItemBool() { m_value = false; }

// The default is set first, so a refused value leaves false.
VQXLXSDConfigItemBool::VQXLXSDConfigItemBool(const QVariant& value) : VQXLXSDConfigItemBool() { setValue(value); }

QVariant VQXLXSDConfigItemBool::normalized(const QVariant& value) const {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Any number other than zero counts as true, so 2 and 0.5 both do.
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("yes") || text == QLatin1String("true") || text == QLatin1String("1")) {
            return true;
        }
        if (text == QLatin1String("no") || text == QLatin1String("false") || text == QLatin1String("0")) {
            return false;
        }
        // Other texts, the empty one included, are refused rather than read as false.
        return {};
    }
    default:
        return {};
    }
}
