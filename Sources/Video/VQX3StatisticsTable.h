#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTableWidget>

// A statistics table: parameter names and their values in two columns
// ("ParameterName", "ParameterValue"), rows of one height, read-only.
class VQX3StatisticsTable : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;
    VQX3StatisticsTable(const QString& identifier, const QString& accessibleName, int rows, QWidget* parent = nullptr);
    // Every row's name and value; a missing value shows empty.
    void setRows(const QList<QPair<QString, QString>>& rows);
    // As many rows as given, each row's name and value: a table whose rows come and go
    // with what it shows. The frame keeps its height.
    void setRowsAndCount(const QList<QPair<QString, QString>>& rows);
    QString valueForName(const QString& name) const;
};
