#pragma once

#include <QList>

#include <limits>

// A flat table of groups, each shown as one header row followed by its items (the
// invitees by answer, the calendars by source). The groups are given by their item
// counts, in order.
namespace VQX3GroupedRows {

inline constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

qint64 numberOfRows(const QList<qint64>& itemCounts);
// The row of the group's header; NotFound for a group that does not exist.
qint64 offsetForSection(const QList<qint64>& itemCounts, qint64 section);
// The group whose rows hold the row; NotFound without groups or past the last one.
qint64 sectionOfRow(const QList<qint64>& itemCounts, qint64 row);
bool isHeaderRow(const QList<qint64>& itemCounts, qint64 row);
// The item's place in its group (0 for the first item); -1 for a header or no row.
qint64 itemOfRow(const QList<qint64>& itemCounts, qint64 row);

} // namespace VQX3GroupedRows
