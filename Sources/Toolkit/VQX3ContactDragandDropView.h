#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>

inline const QString VQX3AutomationContactDragandDropViewIdentifier =
    QStringLiteral("VQX3AutomationContactDragandDropViewIdentifier");

class QMimeData;

// What a screen that takes dropped contacts decides about a drag over its drop view.
class VQX3StagingAreaDragDestinationDelegate {
public:
    virtual ~VQX3StagingAreaDragDestinationDelegate() = default;
    // The drag operation offered: Qt::CopyAction takes the contacts, anything else refuses.
    virtual Qt::DropAction draggingEntered(const QMimeData* data) = 0;
    virtual void draggingExited(const QMimeData* data) = 0;
    virtual void draggingEnded(const QMimeData* data) = 0;
    // Whether the drop was taken.
    virtual bool performDragOperation(const QMimeData* data) = 0;
};

// A plain view where contacts dragged out of the lists may be dropped; its owner knows
// what a drop means there and registers the formats it takes (setAcceptDrops and the
// contact drag-image format). While taken contacts are over it, the drag shows the
// staging drop image the drag carries in place of its badge; leaving brings the badge
// back. Qt cannot change the source's drag pixmap, so the view draws the drop image
// under the pointer itself.
class VQX3ContactDragandDropView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactDragandDropView");

    explicit VQX3ContactDragandDropView(QWidget* parent = nullptr);

    std::weak_ptr<VQX3StagingAreaDragDestinationDelegate> draggingDestinationDelegate() const { return m_delegate; }
    void setDraggingDestinationDelegate(std::weak_ptr<VQX3StagingAreaDragDestinationDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // The operations the platform calls (the Qt drag events call them too).
    Qt::DropAction draggingEntered(const QMimeData* data);
    void draggingUpdated(const QPoint& position);
    // Null data stands for the drag that entered.
    void draggingExited(const QMimeData* data);
    void draggingEnded(const QMimeData* data);
    bool performDragOperation(const QMimeData* data);

    // The image the drag shows while over the view: the staging drop image, or null
    // while the drag keeps its own badge.
    QImage draggingImage() const { return m_draggingImage; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<VQX3StagingAreaDragDestinationDelegate> m_delegate;
    const QMimeData* m_draggedData = nullptr;
    QImage m_draggingImage;
    QPoint m_dragPosition;
};
