/*
 * Routes both plain and JSON values through the subclass's normalized, so one check guards both;
 * an invalid result leaves m_value untouched.
 */
#include "VQXLXSDConfigItem.h"

bool VQXLXSDConfigItem::setValue(const QVariant& value) {
    const QVariant fitted = normalized(value);
    if (!fitted.isValid()) {
        return false;
    }
    m_value = fitted;
    return true;
}

QJsonValue VQXLXSDConfigItem::jsonValue() const { return QJsonValue::fromVariant(m_value); }

bool VQXLXSDConfigItem::setJsonValue(const QJsonValue& value) { return setValue(fromJson(value)); }

QVariant VQXLXSDConfigItem::fromJson(const QJsonValue& value) const { return value.toVariant(); }

// The updated and source flags are left out, so equal values from different sources compare equal.
bool VQXLXSDConfigItem::isEqualToItem(const VQXLXSDConfigItem& other) const {
    return className() == other.className() && jsonValue() == other.jsonValue() && m_locked == other.m_locked &&
           m_obscured == other.m_obscured;
}
