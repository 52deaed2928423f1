#pragma once

#include <optional>

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

inline const QString VQX3AutomationCallStackDropOverlayIdentifier =
    QStringLiteral("VQX3AutomationCallStackDropOverlayIdentifier");

class QDrag;
class QDropEvent;
class QMimeData;
class VQX3OverlayView;

// What a drag over a call row carries: its data, and whether it started in this
// program (a dragged call is taken only then).
struct VQX3CallStackDraggingInfo {
    const QMimeData* data = nullptr;
    bool startedInThisProgram = false;
};

// The row controller answers for its row: whether it takes the drag, and the drop.
class VQX3CallStackDragDelegate {
public:
    virtual ~VQX3CallStackDragDelegate() = default;
    virtual bool performCallDropOperation(const VQX3CallStackDraggingInfo& info, QWidget* window) = 0;
    virtual bool callAcceptsDropWithDraggingInfo(const VQX3CallStackDraggingInfo& info) = 0;
};

// The base view of every call row: a drop target for calls and contacts that dims the
// row while the drop would be taken and hands the drop to its drag delegate.
class VQX3CallStackDragAndDropItemView : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackDragAndDropItemView");
    explicit VQX3CallStackDragAndDropItemView(QWidget* parent = nullptr);

    VQX3CallStackDragDelegate* dragDelegate() const { return m_dragDelegate; }
    void setDragDelegate(VQX3CallStackDragDelegate* delegate) { m_dragDelegate = delegate; }
    // A preparative row takes no drag at all.
    void setAcceptsDraggedTypes(bool accepts);
    // The veil over the row, made with it and drawn only while a drop would be taken.
    VQX3OverlayView* overlay() const { return m_overlay; }
    bool overlayShown() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool carriesKnownType(const QMimeData* data);
    static VQX3CallStackDraggingInfo draggingInfo(const QDropEvent* event);
    bool asksDelegate(const VQX3CallStackDraggingInfo& info) const;
    void showOverlay(bool shown);
    void restorePointer();
    VQX3CallStackDragDelegate* m_dragDelegate = nullptr;
    VQX3OverlayView* m_overlay = nullptr;
    bool m_acceptsTypes = true;
    bool m_lastAnswer = false;
    // What the drag over the row carries, kept from its entry: a leave event carries
    // nothing, and the row asks its delegate again as the drag leaves.
    QPointer<const QMimeData> m_enteredData;
    bool m_enteredFromThisProgram = false;
    // The drag this program runs over the row: its picture turns to its drop picture
    // over a row that takes it, and over a row that refuses it the not-allowed pointer
    // shows in place of the drag's own, kept to give back as the drag leaves.
    QPointer<QDrag> m_enteredDrag;
    std::optional<QPixmap> m_pointerBeforeRefusal;
};
