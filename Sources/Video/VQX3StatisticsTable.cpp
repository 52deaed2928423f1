#include "VQX3StatisticsTable.h"

#include <QHeaderView>

VQX3StatisticsTable::VQX3StatisticsTable(const QString& identifier, const QString& accessibleName, int rows,
                                         QWidget* parent)
    : QTableWidget(rows, 2, parent) {
    setObjectName(identifier);
    setAccessibleName(accessibleName);
    setHorizontalHeaderLabels({QStringLiteral("ParameterName"), QStringLiteral("ParameterValue")});
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus);
    setShowGrid(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(rows * RowHeight + 2);
    for (int row = 0; row < rows; ++row) {
        setItem(row, 0, new QTableWidgetItem());
        setItem(row, 1, new QTableWidgetItem());
    }
}

void VQX3StatisticsTable::setRows(const QList<QPair<QString, QString>>& rows) {
    for (int row = 0; row < rowCount(); ++row) {
        const bool known = row < rows.size();
        item(row, 0)->setText(known ? rows[row].first : QString());
        item(row, 1)->setText(known ? rows[row].second : QString());
    }
}

void VQX3StatisticsTable::setRowsAndCount(const QList<QPair<QString, QString>>& rows) {
    const int before = rowCount();
    setRowCount(int(rows.size()));
    for (int row = before; row < rowCount(); ++row) {
        setItem(row, 0, new QTableWidgetItem());
        setItem(row, 1, new QTableWidgetItem());
    }
    setRows(rows);
}

QString VQX3StatisticsTable::valueForName(const QString& name) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (item(row, 0)->text() == name) {
            return item(row, 1)->text();
        }
    }
    return QString();
}
