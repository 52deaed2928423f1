#include "VQX3GroupedRows.h"

namespace VQX3GroupedRows {

qint64 numberOfRows(const QList<qint64>& itemCounts) {
    qint64 rows = 0;
    for (qint64 count : itemCounts) {
        rows += count + 1;
    }
    return rows;
}

qint64 offsetForSection(const QList<qint64>& itemCounts, qint64 section) {
    if (section < 0 || section >= itemCounts.size()) {
        return NotFound;
    }
    qint64 offset = 0;
    for (qint64 group = 0; group < section; ++group) {
        offset += itemCounts.at(group) + 1;
    }
    return offset;
}

qint64 sectionOfRow(const QList<qint64>& itemCounts, qint64 row) {
    if (row < 0) {
        return NotFound;
    }
    qint64 end = 0;
    for (qint64 group = 0; group < itemCounts.size(); ++group) {
        end += itemCounts.at(group) + 1;
        if (row < end) {
            return group;
        }
    }
    return NotFound;
}

bool isHeaderRow(const QList<qint64>& itemCounts, qint64 row) {
    const qint64 section = sectionOfRow(itemCounts, row);
    return section != NotFound && offsetForSection(itemCounts, section) == row;
}

qint64 itemOfRow(const QList<qint64>& itemCounts, qint64 row) {
    const qint64 section = sectionOfRow(itemCounts, row);
    if (section == NotFound || isHeaderRow(itemCounts, row)) {
        return -1;
    }
    return row - offsetForSection(itemCounts, section) - 1;
}

} // namespace VQX3GroupedRows
