#pragma once

#include "VQX3SharingView.h"

#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"

#include <QCursor>

#include <memory>
#include <optional>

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

    VQX3WhiteboardView(std::shared_ptr<KXWhiteboardDrawing> drawing,
                       const std::shared_ptr<KXWhiteboardSurface>& surface, QWidget* toolbarView,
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
    std::optional<QCursor> cursorForTool(unsigned tool) const;
    QString currentCursorName() const { return m_lastSetCursor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<KXWhiteboardSurface> m_currentSurface;
    VQX3WhiteboardCanvasView* m_canvasView = nullptr;
    bool m_shouldDragCanvas = false;
    QString m_lastSetCursor;
    QPointF m_draggingStartPoint;
};
