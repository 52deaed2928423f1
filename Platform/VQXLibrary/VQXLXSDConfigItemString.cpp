/*
 * Stores scalar values and URLs as text, so the number 5 becomes "5" and true becomes "true".
 */
#include "VQXLXSDConfigItemString.h"

VQXLXSDConfigItemString::VQXLXSDConfigItemString() { m_value = QString(); }

VQXLXSDConfigItemString::VQXLXSDConfigItemString(const QVariant& value) : VQXLXSDConfigItemString() { setValue(value); }

QVariant VQXLXSDConfigItemString::normalized(const QVariant& value) const {
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QUrl:
        return value.toString();
    case QMetaType::Bool:
        return QString(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    default:
        // A null value, such as JSON null, clears the setting to an empty text; other kinds, such
        // as lists, are refused.
        return value.isNull() ? QVariant(QString()) : QVariant();
    }
}
