/*
 * Wraps the whiteboard canvas in the sharing view's scroll view and keeps the pointer shape and
 * drag panning in step with the canvas's tool. The tool number gives an image name, the name picks
 * one of the cursors made at construction, and updateCursor() puts that cursor on the widgets.
 * Nothing here listens for tool changes, so whoever calls setTool() on the canvas must call
 * updateCursor() afterwards. Panning depends on one flag, m_shouldDragCanvas, which also decides
 * whether the move pointer is shown and whether the canvas is centred.
 */
#include "VQX3WhiteboardView.h"

#include "VQX3WhiteboardCanvasView.h"

#include "Platform/VornuKexcore/Collaboration/KXWhiteboardCanvas.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>

VQX3WhiteboardView::VQX3WhiteboardView(const std::shared_ptr<KXWhiteboardSurface>& surface, QWidget* toolbarView,
                                       VQX3SharingViewDelegate* delegate, std::shared_ptr<KXWhiteboardDrawing> drawing,
                                       QWidget* parent)
    : VQX3SharingView(delegate, toolbarView, parent), m_currentSurface(surface) {
    setObjectName(VQX3AutomationWhiteboardViewIdentifier);
    // The canvas view has to exist before the steps below, because whiteboardCanvas() and
    // sharingModeContentSubview() both go through it. Qt's parent ownership deletes it together
    // with this view.
    m_canvasView = new VQX3WhiteboardCanvasView(std::move(drawing), this);
    m_canvasView->whiteboardCanvas()->setWhiteboardSurface(surface);
    setupContentScrollView();
    setupSubviews();
    setupConstraints();
    setupCursors();
    m_canvasView->installEventFilter(this);
    // Runs after setupCursors(), since it copies one of those cursors onto the widgets.
    updateCursor();
}

void VQX3WhiteboardView::setupContentScrollView() {
    // A canvas smaller than the visible area sits centred on the clip view's "VQX3OffWhite".
    contentScrollView()->clipView()->setBackgroundColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3OffWhite")));
}

KXWhiteboardCanvas* VQX3WhiteboardView::whiteboardCanvas() const { return m_canvasView->whiteboardCanvas(); }

VQX3MagnifiedDocumentView* VQX3WhiteboardView::sharingModeContentSubview() const { return m_canvasView; }

void VQX3WhiteboardView::addWhiteboardSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) {
    whiteboardCanvas()->setWhiteboardSurface(surface);
}

void VQX3WhiteboardView::setActiveSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) {
    whiteboardCanvas()->setWhiteboardSurface(surface);
}

// The flag is stored before updateCursor(), which reads it to choose between the move pointer and
// none. Centring is switched off while dragging is allowed and comes back when it ends.
void VQX3WhiteboardView::setShouldDragCanvas(bool shouldDrag) {
    m_shouldDragCanvas = shouldDrag;
    contentScrollView()->setCentersDocumentView(!shouldDrag);
    updateCursor();
}

QString VQX3WhiteboardView::cursorNameForTool(unsigned tool, bool shouldDragCanvas) {
    // Indexed by tool number, so the order matters and variants of one tool repeat its name: 4, 5
    // and 6 are all "line", which makes tool 5 "cursor-line". A new entry also needs the bound of
    // 14 below raised.
    static const char* const names[] = {"select",    "eraser", "pencil", "marker", "line", "line", "line", "rectangle",
                                        "rectangle", "circle", "circle", "stamp",  "text", "text", "text"};
    if (tool <= 14) {
        return QStringLiteral("cursor-") + QLatin1String(names[tool]);
    }
    return shouldDragCanvas ? QStringLiteral("cursor-move") : QString();
}

// The hot spot is the pixel of the image that marks the pointer's position, counted from its
// top-left corner. Names without an entry here use that corner itself.
QPoint VQX3WhiteboardView::cursorHotSpot(const QString& name) {
    if (name == QStringLiteral("cursor-select")) {
        return {8, 8};
    }
    if (name == QStringLiteral("cursor-eraser")) {
        return {10, 10};
    }
    return {0, 0};
}

void VQX3WhiteboardView::setupCursors() {
    const auto make = [](const QString& name) {
        const QPoint hotSpot = cursorHotSpot(name);
        return QCursor(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(name)), hotSpot.x(), hotSpot.y());
    };
    m_circleCursor = make(QStringLiteral("cursor-circle"));
    m_eraserCursor = make(QStringLiteral("cursor-eraser"));
    m_lineCursor = make(QStringLiteral("cursor-line"));
    m_markerCursor = make(QStringLiteral("cursor-marker"));
    m_moveCursor = make(QStringLiteral("cursor-move"));
    m_pencilCursor = make(QStringLiteral("cursor-pencil"));
    m_rectangleCursor = make(QStringLiteral("cursor-rectangle"));
    m_selectCursor = make(QStringLiteral("cursor-select"));
    m_stampCursor = make(QStringLiteral("cursor-stamp"));
    m_textCursor = make(QStringLiteral("cursor-text"));
}

// Hands out the addresses of the member cursors, not copies. currentCursorName() relies on this,
// as it recognises the pointer in use by comparing addresses.
std::array<std::pair<QString, const QCursor*>, 10> VQX3WhiteboardView::cursors() const {
    return {{{QStringLiteral("cursor-circle"), &m_circleCursor},
             {QStringLiteral("cursor-eraser"), &m_eraserCursor},
             {QStringLiteral("cursor-line"), &m_lineCursor},
             {QStringLiteral("cursor-marker"), &m_markerCursor},
             {QStringLiteral("cursor-move"), &m_moveCursor},
             {QStringLiteral("cursor-pencil"), &m_pencilCursor},
             {QStringLiteral("cursor-rectangle"), &m_rectangleCursor},
             {QStringLiteral("cursor-select"), &m_selectCursor},
             {QStringLiteral("cursor-stamp"), &m_stampCursor},
             {QStringLiteral("cursor-text"), &m_textCursor}}};
}

// A tool without a pointer gives a name that matches no entry, so the loop falls through to null
// and updateCursor() clears the cursor.
const QCursor* VQX3WhiteboardView::cursorForTool(unsigned tool) const {
    const QString name = cursorNameForTool(tool, m_shouldDragCanvas);
    for (const auto& [cursorName, cursor] : cursors()) {
        if (cursorName == name) {
            return cursor;
        }
    }
    return nullptr;
}

QString VQX3WhiteboardView::currentCursorName() const {
    for (const auto& [cursorName, cursor] : cursors()) {
        if (cursor == m_lastSetCursor) {
            return cursorName;
        }
    }
    return QString();
}

void VQX3WhiteboardView::updateCursor() {
    // Points into this object's own members, so it stays valid as long as the view does.
    m_lastSetCursor = cursorForTool(whiteboardCanvas()->tool());
    // Over the whole content scroll view, the margins round a centred canvas included.
    for (QWidget* area : {static_cast<QWidget*>(m_canvasView), contentScrollView()->viewport()}) {
        if (m_lastSetCursor) {
            area->setCursor(*m_lastSetCursor);
        } else {
            // Without a cursor of its own, a widget shows the one of its parent.
            area->unsetCursor();
        }
    }
}

// Pans by keeping the canvas point grabbed at the press under the pointer. The event is passed on
// to the base class in every case, so the canvas view's own mouse handling isn't cut off here.
bool VQX3WhiteboardView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvasView) {
        auto* scroll = contentScrollView();
        if (event->type() == QEvent::MouseButtonPress) {
            // Positions are taken in the viewport, which stays put while the canvas moves beneath
            // it. In the canvas's own coordinates each scroll step would shift the next reading.
            const QPointF p = m_canvasView->mapTo(scroll->viewport(), static_cast<QMouseEvent*>(event)->position());
            // The grab point is the pointer position plus the scroll offset. It is recorded on
            // each press, even while dragging is off.
            m_draggingStartPoint =
                p + QPointF(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());
        } else if (event->type() == QEvent::MouseMove && m_shouldDragCanvas &&
                   (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            const QPointF p = m_canvasView->mapTo(scroll->viewport(), static_cast<QMouseEvent*>(event)->position());
            // Pressing at x 100 with the bar at 50 stores 150; moving to x 80 gives 150 - 80 = 70,
            // so the content follows the pointer 20 to the left. The scroll bars limit values
            // outside their range.
            const QPointF target = m_draggingStartPoint - p;
            scroll->horizontalScrollBar()->setValue(static_cast<int>(target.x()));
            scroll->verticalScrollBar()->setValue(static_cast<int>(target.y()));
        }
    }
    return VQX3SharingView::eventFilter(watched, event);
}
