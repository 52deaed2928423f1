#pragma once

#include "KXWhiteboardStroke.h"

#include "Platform/Foundation/Error.h"

#include <QColor>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class KXWhiteboardDrawing;
class KXWhiteboardSurface;
class QPainter;

// The drawing surface of a whiteboard view: it draws the shown surface and turns
// pointer and key input into drawings with the current tool and colour. The view that
// holds it paints it and hands it the input, in canvas coordinates.
class KXWhiteboardCanvas {
public:
    // Tool numbers: 0 select, 1 eraser, 2 pen, 3 marker, 4/5/6 thin, medium, thick
    // line, 7/8 outlined and filled rectangle, 9/10 outlined and filled ellipse,
    // 11 stamp, 12/13/14 small, medium and large text, 99 move (no drawing).
    static constexpr unsigned MoveTool = 99;

    KXWhiteboardCanvas(std::shared_ptr<KXWhiteboardDrawing> drawing, const QRectF& frame);
    ~KXWhiteboardCanvas();
    KXWhiteboardCanvas(const KXWhiteboardCanvas&) = delete;
    KXWhiteboardCanvas& operator=(const KXWhiteboardCanvas&) = delete;

    QRectF frame() const { return m_frame; }
    void setWhiteboardSurface(const std::shared_ptr<KXWhiteboardSurface>& surface);
    std::shared_ptr<KXWhiteboardSurface> whiteboardSurface() const { return m_surface; }
    // The drawings of the shown surface.
    QList<KXWhiteboardStroke> strokes() const;
    unsigned tool() const { return m_tool; }
    void setTool(unsigned tool);
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    // Erases every drawing of the shown surface; only a lecturer, moderator or
    // presenter may.
    void clearWhiteboardWithCompletionHandler(std::function<void(const std::optional<Error>&)> completion);

    // Called after every change the view must repaint.
    void setNeedsDisplayHandler(std::function<void()> handler) { m_needsDisplay = std::move(handler); }
    void paint(QPainter& painter) const;

    // Input in canvas coordinates.
    void mouseDown(const QPointF& point);
    void mouseDragged(const QPointF& point);
    void mouseUp(const QPointF& point);
    // Typed text for the text tools; Return ends the text.
    void keyTyped(const QString& text, bool isReturn);
    // The drawing in progress (shown before the server has it), if any.
    std::optional<KXWhiteboardStroke> pendingStroke() const { return m_pending; }

    // Pure: the pen width and font size of a tool; the drawing's nearest stroke hit.
    static double lineWidthForTool(unsigned tool);
    static int fontSizeForTool(unsigned tool);
    static void drawStroke(QPainter& painter, const KXWhiteboardStroke& stroke);
    static bool strokeContains(const KXWhiteboardStroke& stroke, const QPointF& point);

private:
    void commitPending();
    void setNeedsDisplay() const;

    std::shared_ptr<KXWhiteboardDrawing> m_drawing;
    QRectF m_frame;
    std::shared_ptr<KXWhiteboardSurface> m_surface;
    unsigned m_tool = 0;
    QColor m_color = Qt::black;
    std::optional<KXWhiteboardStroke> m_pending;
    std::function<void()> m_needsDisplay;
    std::shared_ptr<void> m_changeToken;
};
