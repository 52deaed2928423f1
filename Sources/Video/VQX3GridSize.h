#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Rows and columns of a grid of tiles; equal when both counts are.
class VQX3GridSize {
public:
    VQX3GridSize() = default;
    VQX3GridSize(qint64 rowCount, qint64 columnCount) : m_rowCount(rowCount), m_columnCount(columnCount) {}

    qint64 rowCount() const { return m_rowCount; }
    qint64 columnCount() const { return m_columnCount; }
    bool operator==(const VQX3GridSize& other) const = default;
    QString description() const;

private:
    qint64 m_rowCount = 0;
    qint64 m_columnCount = 0;
};

inline size_t qHash(const VQX3GridSize& size, size_t seed = 0) {
    return size_t(size.rowCount() ^ size.columnCount()) ^ seed;
}
