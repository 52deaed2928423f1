#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <functional>

class QDrag;
class QMimeData;
class VQX3ConferenceRosterParticipantListItemView;
class VQX3ConferenceRosterParticipantListRowView;

// What the roster table asks of its controller.
class VQX3ConferenceRosterParticipantTableDataSource {
public:
    virtual ~VQX3ConferenceRosterParticipantTableDataSource() = default;
    virtual int numberOfRowsInTableView() const = 0;
    // The row's participant id; rows keep their row view (and cell) by it.
    virtual QString identifierForRow(int row) const = 0;
    // A configured cell for the row; the cell offered is the row's previous one (or null).
    virtual VQX3ConferenceRosterParticipantListItemView*
    viewForRow(int row, VQX3ConferenceRosterParticipantListItemView* reusable) = 0;
    virtual bool shouldSelectRow(int row) const = 0;
    virtual void tableViewSelectionDidChange() = 0;
    // The keyboard's menu key on a row.
    virtual void contextMenuRequestedForRow(int row) = 0;
    // A drag of these rows is about to begin: the data source writes what the drag
    // carries and answers whether it may go.
    virtual bool tableViewWriteRowsWithIndexes(const QList<int>& rows, QMimeData* pasteboard) {
        (void)rows;
        (void)pasteboard;
        return false;
    }
    // The drag is written and about to show, at this point of the table.
    virtual void tableViewDraggingSessionWillBegin(QDrag* session, const QPoint& point, const QList<int>& rows) {
        (void)session;
        (void)point;
        (void)rows;
    }
    // The drag begun from the rows has ended, dropped or not.
    virtual void tableViewDraggingSessionEnded() {}
};

// The roster's table: one column of 38-point rows, several selectable at once. Only
// the rows in sight have views; scrolling makes the rest as they come into view.
class VQX3ConferenceRosterParticipantTableView : public QScrollArea {
    Q_OBJECT
public:
    inline static const QString AutomationIdentifier =
        QStringLiteral("VQX3AutomationConferenceRosterParticipantTableIdentifier");
    static constexpr int RowHeight = 38;

    explicit VQX3ConferenceRosterParticipantTableView(QWidget* parent = nullptr);

    void setDataSource(VQX3ConferenceRosterParticipantTableDataSource* dataSource) { m_dataSource = dataSource; }
    int numberOfRows() const { return m_rowCount; }
    // Follows a new list: rows in sight whose participant moved or is new are made or
    // configured, the others keep their cells (a participant's own changes come through
    // reloadDataForRowIndexes). The selection is the controller's to restore.
    void reloadData();
    // Configures these rows again, in place, when they are in sight.
    void reloadDataForRowIndexes(const QList<int>& rows);
    // Configures every row in sight again (what the local user may do has changed).
    void reloadVisibleRows() { layoutRows(true); }
    QList<int> selectedRowIndexes() const;
    void selectRowIndexes(const QList<int>& rows, bool byExtendingSelection);
    void deselectAll();
    // The row's view when it is in sight, else null.
    VQX3ConferenceRosterParticipantListRowView* rowViewAtRow(int row) const;
    VQX3ConferenceRosterParticipantListItemView* viewAtRow(int row) const;
    int rowAtPoint(const QPoint& pointInViewport) const;
    // How many row views exist (those in sight and a margin).
    int rowViewCount() const { return m_rowViews.size(); }
    void scrollRowToVisible(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutRows(bool reconfigureAll);
    void configureRow(int row);
    void clickRow(int row, Qt::KeyboardModifiers modifiers);
    void setSelection(const QSet<int>& rows);
    void startDragFromRow(int row);

    VQX3ConferenceRosterParticipantTableDataSource* m_dataSource = nullptr;
    QWidget* m_content = nullptr;
    int m_rowCount = 0;
    int m_anchor = -1;
    QSet<int> m_selected;
    // Where the left button went down on a row, while a drag may still begin there.
    int m_dragRow = -1;
    QPoint m_dragStart;
    // The same point in the row, which the drag's picture is centred on vertically.
    QPoint m_dragStartInRow;
    // Row views in sight, by participant id, and the row each shows.
    QHash<QString, QPointer<VQX3ConferenceRosterParticipantListRowView>> m_rowViews;
    QHash<int, QString> m_identifierOfRow;
};
