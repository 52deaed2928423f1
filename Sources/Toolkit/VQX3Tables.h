#pragma once

#include <QPointer>
#include <QTableView>

#include <memory>

class QDrag;
class QMimeData;

class VQX3ClickableTableView;

class VQX3ClickableTableViewDelegate {
public:
    virtual ~VQX3ClickableTableViewDelegate() = default;
    virtual void tableViewDidClickedRow(VQX3ClickableTableView*, qint64) {}
    virtual void tableViewMouseDidHoverAtRowIndex(VQX3ClickableTableView*, qint64, qint64) {}
};

// Reports a click on a row (after the release, naming the row under the press) and,
// when asked, every pointer movement over its rows, to a weakly held delegate.
class VQX3ClickableTableView : public QTableView {
    Q_OBJECT
public:
    // A table whose rows are widgets (a cell widget per row) shows screen readers those
    // widgets, row by row, as its children.
    explicit VQX3ClickableTableView(QWidget* parent = nullptr, bool rowsAreWidgets = false);
    bool rowsAreWidgets() const { return m_rowsAreWidgets; }

    void setTableViewDelegate(std::weak_ptr<VQX3ClickableTableViewDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    bool userInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    qint64 currentHoveredRowIndex() const { return m_currentHoveredRowIndex; }
    void setReportsHoverEvents(bool reports);
    bool reportsHoverEvents() const { return m_reportsHoverEvents; }
    // The row at a point of the viewport; -1 on no row.
    qint64 rowIndexForPoint(const QPoint& viewportPoint) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void handleHover(qint64 row);
    std::weak_ptr<VQX3ClickableTableViewDelegate> m_delegate;
    const bool m_rowsAreWidgets;
    bool m_userInteractionEnabled = true;
    bool m_reportsHoverEvents = false;
    qint64 m_currentHoveredRowIndex = -1;
    qint64 m_pressedRow = -1;
};

// The drag this program runs, while this marker lives: the places it passes over reach
// it to change its picture and its pointer. Row drags are marked for as long as they run.
class VQX3RunningDrag {
public:
    explicit VQX3RunningDrag(QDrag* drag);
    ~VQX3RunningDrag();
    VQX3RunningDrag(const VQX3RunningDrag&) = delete;
    VQX3RunningDrag& operator=(const VQX3RunningDrag&) = delete;
    // The running drag that carries this data; null when none does (no drag runs, or the
    // data comes from another program).
    static QDrag* carrying(const QMimeData* data);
    // Hides the pointer wherever the drag would be taken, its picture standing in for
    // it, and leaves the platform's not-allowed pointer wherever it is refused, so that a
    // person sees where a drop would not be made.
    static void hidePointerWhereTaken(QDrag* drag);
    // Puts on screen the picture the running drag has now. Qt draws a drag's picture
    // once, as the drag starts, and only moves it after, while it reads the drag's
    // pointers at every move. So a picture other than the first is drawn as the drag's
    // pointer wherever the drag is taken, in the very place of the first, which is
    // hidden meanwhile; where it is refused the drag keeps its own pointer. The first
    // picture back gives the drag its own pointers back.
    static void showPicture(QDrag* drag);
    // The drag's picture as a pointer: a pointer made of a picture holds it by its
    // middle, so the picture is padded to have the drag's hot spot there.
    static QPixmap pictureAsPointer(const QDrag* drag);

private:
    struct Marked;
    static Marked& running();
    std::unique_ptr<Marked> m_outer;
};

// Rows drag only within the application, as a copy, with no picture of the rows.
class VQX3DragAndDropTableView : public QTableView {
    Q_OBJECT
public:
    enum class DraggingContext { OutsideApplication = 0, WithinApplication = 1 };
    explicit VQX3DragAndDropTableView(QWidget* parent = nullptr);
    static Qt::DropActions sourceOperationMaskForDraggingContext(DraggingContext context);
    static QSize dragImageSize() { return QSize(0, 35); }
    // Runs a drag of rows as these tables do: a copy within the application. Lists that
    // draw their own rows start their drags through it; they set their own feedback
    // picture, the table's being empty.
    static Qt::DropAction execRowDrag(QDrag* drag);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

// A table whose rows keep the platform's unflipped order (the chat's message table).
class VQX3FlippedTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    bool isFlipped() const { return false; }
};
