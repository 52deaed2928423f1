/*
 * Keeps the lengths as a QVariantList of ints, the form both setValues and normalized produce, and
 * converts to typed numbers on reading.
 */
#include "VQXLXSDConfigItemDialPlanLengthList.h"

VQXLXSDConfigItemDialPlanLengthList::VQXLXSDConfigItemDialPlanLengthList() { m_value = QVariantList(); }

QList<qint32> VQXLXSDConfigItemDialPlanLengthList::values() const {
    QList<qint32> result;
    for (const QVariant& entry : m_value.toList()) {
        result.append(entry.toInt());
    }
    return result;
}

void VQXLXSDConfigItemDialPlanLengthList::setValues(const QList<qint32>& values) {
    QVariantList list;
    for (qint32 length : values) {
        list.append(length);
    }
    m_value = list;
}

QVariant VQXLXSDConfigItemDialPlanLengthList::normalized(const QVariant& value) const {
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        return {};
    }
    QVariantList list;
    for (const QVariant& entry : value.toList()) {
        bool ok = false;
        // Going through text lets numbers and numeric texts share one check: " 7 " gives 7, while
        // 4.5 and "x" fail.
        const int length = entry.toString().trimmed().toInt(&ok);
        // A single bad or negative entry refuses the whole list.
        if (!ok || length < 0) {
            return {};
        }
        list.append(length);
    }
    return list;
}
