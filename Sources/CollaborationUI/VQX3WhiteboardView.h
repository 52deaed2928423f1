#pragma once

#include "VQX3SharingView.h"

#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"

#include <QCursor>

#include <array>
#include <memory>
#include <utility>

class KXWhiteboardDrawing;
class KXWhiteboardCanvas;
class VQX3WhiteboardCanvasView;

inline const QString VQX3AutomationWhiteboardViewIdentifier = QStringLiteral("VQX3AutomationWhiteboardViewIdentifier");

// The whiteboard component's view: its toolbar, the slider row and the magnifying
// scroll view around the SDK's canvas. It shows the pointer of the canvas's tool and
// pans the magnified canvas by dragging while the move tool allows it.
class VQX3WhiteboardView : public VQX3SharingView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3WhiteboardView");

    // The drawing is the SDK's model behind the canvas (the surface's strokes).
    VQX3WhiteboardView(const std::shared_ptr<KXWhiteboardSurface>& surface, QWidget* toolbarView,
                       VQX3SharingViewDelegate* delegate, std::shared_ptr<KXWhiteboardDrawing> drawing,
                       QWidget* parent = nullptr);

    KXWhiteboardCanvas* whiteboardCanvas() const;
    VQX3WhiteboardCanvasView* canvasView() const { return m_canvasView; }
    VQX3MagnifiedDocumentView* sharingModeContentSubview() const override;
    std::shared_ptr<KXWhiteboardSurface> currentSurface() const { return m_currentSurface; }
    void addWhiteboardSurface(const std::shared_ptr<KXWhiteboardSurface>& surface);
    void setActiveSurface(const std::shared_ptr<KXWhiteboardSurface>& surface);

    bool shouldDragCanvas() const { return m_shouldDragCanvas; }
    void setShouldDragCanvas(bool shouldDrag);
    void updateCursor();
    // The image of a tool's pointer ("cursor-line" …), empty for none: the move tool
    // (above 14) shows its pointer only while the canvas can be dragged.
    static QString cursorNameForTool(unsigned tool, bool shouldDragCanvas);
    static QPoint cursorHotSpot(const QString& name);
    // The tool's pointer, one of the ten made at construction; none for the move tool
    // while the canvas cannot be dragged.
    const QCursor* cursorForTool(unsigned tool) const;
    const QCursor* lastSetCursor() const { return m_lastSetCursor; }
    // The image name of the pointer shown now, empty for the window's default.
    QString currentCursorName() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContentScrollView();
    void setupCursors();
    // Each pointer with its image name, in the order they are made.
    std::array<std::pair<QString, const QCursor*>, 10> cursors() const;

    std::shared_ptr<KXWhiteboardSurface> m_currentSurface;
    VQX3WhiteboardCanvasView* m_canvasView = nullptr;
    bool m_shouldDragCanvas = false;
    QCursor m_selectCursor;
    QCursor m_eraserCursor;
    QCursor m_pencilCursor;
    QCursor m_markerCursor;
    QCursor m_lineCursor;
    QCursor m_rectangleCursor;
    QCursor m_circleCursor;
    QCursor m_stampCursor;
    QCursor m_textCursor;
    QCursor m_moveCursor;
    const QCursor* m_lastSetCursor = nullptr;
    QPointF m_draggingStartPoint;
};
