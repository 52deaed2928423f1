#pragma once

#include "VQX3XSDConfigurationItem.h"

#include <QVariant>

// A settings item that keeps one current choice (a number) besides what every item
// has; what the number means is the derived item's.
class VQX3ConfigurationItemWithValue : public VQX3XSDConfigurationItem {
public:
    // Null until set.
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }

private:
    QVariant m_value;
};
