#pragma once

#include <QListView>

// The list of a conversation's messages, whose rows are as high as their texts. It lays
// its rows out at the heights the model's size hints give (an estimate for a row whose
// text was not measured yet) and, before it paints, asks the rows it shows for their
// height measured afresh (VQX3QIBMessagesDataProvider::MeasuredHeightRole): when one
// differs, the rows are laid out again and the list stays where it was, at the newest
// message when it showed it, else with the row at its top in place. A long conversation
// is thus shown without laying out the text of every row first.
class VQX3MessageListView : public QListView {
public:
    using QListView::QListView;

    void doItemsLayout() override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    static constexpr int MinimumMeasuredHeight = 400;
    int screenHeight() const;
    // The height the last layout gave the row.
    int laidOutHeight(const QModelIndex& index) const;
    // The first row at least partly in view, or an invalid index.
    QModelIndex firstShownIndex() const;
    // Whether a row in view is laid out at another height than its measured one.
    bool shownRowsNeedLayout() const;
    void fitShownRows();
    // Measure the rows around the view (from its first row, or up from the newest) and
    // answer whether one is laid out at another height.
    bool measureRowsAround(const QModelIndex& first) const;
    bool measureRowsAtBottom() const;
    void measureRowsAtTop() const;

    bool m_fitting = false;
};
