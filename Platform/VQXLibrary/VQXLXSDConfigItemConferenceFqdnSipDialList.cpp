/*
 * Accepts one comma-separated text or a list and stores a QStringList in either case.
 */
#include "VQXLXSDConfigItemConferenceFqdnSipDialList.h"

VQXLXSDConfigItemConferenceFqdnSipDialList::VQXLXSDConfigItemConferenceFqdnSipDialList() { m_value = QStringList(); }

QVariant VQXLXSDConfigItemConferenceFqdnSipDialList::normalized(const QVariant& value) const {
    // Every space goes, not just those at the ends: "a, b c," becomes "a" and "bc".
    if (value.typeId() == QMetaType::QString) {
        // The settings file may give the list as one comma-separated text.
        return value.toString()
            .split(QLatin1Char(','), Qt::SkipEmptyParts)
            .replaceInStrings(QStringLiteral(" "), QString());
    }
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        return {};
    }
    QStringList list;
    for (const QVariant& entry : value.toList()) {
        // One entry that is not text refuses the whole list, so no partial list is stored.
        if (entry.typeId() != QMetaType::QString) {
            return {};
        }
        list.append(entry.toString().trimmed());
    }
    return list;
}
