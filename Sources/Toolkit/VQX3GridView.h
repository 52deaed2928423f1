#pragma once

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

// One cell: keeps its width-to-height ratio and holds one content view on all its edges.
class VQX3GridCellView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3GridCellView(double widthToHeightRatio, QWidget* parent = nullptr);
    double widthToHeightRatio() const { return m_ratio; }
    QWidget* contentView() const { return m_contentView; }
    void setContentView(QWidget* view);
    VQX3GridCellView* nextCellView() const { return m_nextCellView; }
    void setNextCellView(VQX3GridCellView* next) { m_nextCellView = next; }

private:
    double m_ratio;
    QPointer<QWidget> m_contentView;
    QPointer<VQX3GridCellView> m_nextCellView;
};

// One row of cells side by side without gaps, from the left edge.
class VQX3GridRowView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3GridRowView(double cellWidthToHeightRatio, QWidget* parent = nullptr);
    qint64 cellCount() const { return m_cells.size(); }
    QList<QWidget*> allViews() const;
    QWidget* viewAtIndex(qint64 index) const;
    VQX3GridCellView* cellContainerViewAtIndex(qint64 index) const;
    void insertViewAtIndex(QWidget* view, qint64 index);
    void addView(QWidget* view) { insertViewAtIndex(view, cellCount()); }
    void removeViewAtIndex(qint64 index);
    void removeView(QWidget* view);
    // The width of the row's cells at a row height.
    double widthForHeight(double height) const { return double(cellCount()) * height * m_ratio; }
    // Where cell `index` sits in a row of this height, in the row's coordinates.
    QRect cellFrame(qint64 index, double rowHeight) const;
    // Places the cells side by side at the row's current height.
    void layoutCells();
    // While the grid animates a change it places the cells itself.
    void setCellsPlacedByGrid(bool placed) { m_cellsPlacedByGrid = placed; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_ratio;
    QList<VQX3GridCellView*> m_cells;
    bool m_cellsPlacedByGrid = false;
};

// Rows of equal height stacked from the top; every cell has one ratio and the grid is
// as wide as its widest row. Its height comes from its container.
class VQX3GridView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3GridView(double cellWidthToHeightRatio, QWidget* parent = nullptr);
    double widthToHeightRatio() const { return m_ratio; }
    qint64 rowCount() const { return m_rowViews.size(); }
    qint64 columnCount() const;
    QList<QWidget*> allViews() const;
    qint64 viewCountAtRow(qint64 row) const;
    QWidget* viewAtRow(qint64 row, qint64 column) const;
    const QList<VQX3GridRowView*>& rowViews() const { return m_rowViews; }
    // The row at an index; any other index (negative, at or past the end) appends an empty row.
    VQX3GridRowView* rowAtIndex(qint64 index);
    void addViewAtRow(QWidget* view, qint64 row, bool animated = true);
    void removeViewAtRow(qint64 row, qint64 column, bool animated = true);
    void removeAllItems();
    void removeRowAtIndex(qint64 index);
    bool isValidRowIndex(qint64 index) const { return index >= 0 && index < rowCount(); }
    bool isValidColumnIndex(qint64 column, qint64 row) const;
    // The frame of row `index` of `rows` in a grid of height `height`, top-left coordinates.
    static QRectF rowFrame(qint64 index, qint64 rows, qint64 cells, double height, double ratio);
    double gridWidthForHeight(double height) const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs a change of rows and cells; animated on screen, every row and cell moves from
    // where it was to its new frame, and one made by the change grows from a zero frame
    // at the bottom-left corner of what holds it.
    void performLayoutChange(bool animated, const std::function<void()>& layoutActivity);
    void layoutRows();
    void stopAnimation();
    double m_ratio;
    QList<VQX3GridRowView*> m_rowViews;
    QPointer<QVariantAnimation> m_animation;
    bool m_layoutDeferred = false;
};
