/*
 * Draws one whiteboard surface and turns mouse and key input into strokes on it. Input builds a
 * single pending stroke, which belongs to the canvas alone until commitPending hands it to the
 * shared drawing; finished strokes are read back from that drawing at each paint. The tool number
 * decides how a stroke collects points, how it is drawn and how the eraser hits it, so the helpers
 * at the top and the switches below must agree on the ranges. Coordinates are relative to the
 * canvas's own top-left corner.
 */
#include "KXWhiteboardCanvas.h"

#include "KXWhiteboard.h"
#include "KXWhiteboardDrawing.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {

bool isWhiteboardShape(unsigned tool) { return tool >= 4 && tool <= 10; }
bool isWhiteboardText(unsigned tool) { return tool >= 12 && tool <= 14; }
bool isWhiteboardFreehand(unsigned tool) { return tool == 2 || tool == 3; }

QRectF whiteboardStrokeBounds(const KXWhiteboardStroke& stroke) {
    if (stroke.points.size() < 2) {
        return {};
    }
    // Normalizing lets a shape be dragged in any direction: from (50,40) to (10,10) gives a 40 by
    // 30 rectangle at (10,10), not one with negative sides.
    return QRectF(stroke.points.first(), stroke.points.last()).normalized();
}

QPainterPath whiteboardStrokePath(const KXWhiteboardStroke& stroke) {
    QPainterPath path;
    if (stroke.points.isEmpty()) {
        return path;
    }
    const unsigned tool = stroke.tool;
    if (tool == 7 || tool == 8) {
        path.addRect(whiteboardStrokeBounds(stroke));
    } else if (tool == 9 || tool == 10) {
        path.addEllipse(whiteboardStrokeBounds(stroke));
    } else if (tool >= 4 && tool <= 6) {
        path.moveTo(stroke.points.first());
        path.lineTo(stroke.points.last());
    } else if (tool == 11) {
        // A stamp: an arrow pointing at the spot.
        const QPointF p = stroke.points.first();
        // The tip sits on the point itself and the tail runs up and to the left: for (100,100) the
        // head is (100,100), (86,94), (94,86) and the shaft goes from (92,92) to (78,78).
        path.moveTo(p);
        path.lineTo(p + QPointF(-14, -6));
        path.lineTo(p + QPointF(-6, -14));
        path.closeSubpath();
        path.moveTo(p + QPointF(-8, -8));
        path.lineTo(p + QPointF(-22, -22));
    } else {
        path.moveTo(stroke.points.first());
        for (qsizetype i = 1; i < stroke.points.size(); ++i) {
            path.lineTo(stroke.points[i]);
        }
    }
    return path;
}

} // namespace

KXWhiteboardCanvas::KXWhiteboardCanvas(std::shared_ptr<KXWhiteboardDrawing> drawing, const QRectF& frame)
    : m_drawing(std::move(drawing)), m_frame(frame) {
    if (m_drawing) {
        m_changeToken = m_drawing->addChangeListener([this](int surfaceId) {
            // Changes to other surfaces of the same drawing need no repaint here. The lambda holds
            // a bare this, so it must not be called once the canvas is gone.
            if (m_surface && m_surface->surfaceId() == surfaceId) {
                setNeedsDisplay();
            }
        });
    }
}

KXWhiteboardCanvas::~KXWhiteboardCanvas() = default;

void KXWhiteboardCanvas::setNeedsDisplay() const {
    if (m_needsDisplay) {
        m_needsDisplay();
    }
}

QList<KXWhiteboardStroke> KXWhiteboardCanvas::strokes() const {
    return m_drawing && m_surface ? m_drawing->strokes(m_surface->surfaceId()) : QList<KXWhiteboardStroke>();
}

void KXWhiteboardCanvas::setWhiteboardSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) {
    // An unfinished stroke belongs to the old surface and is dropped, not committed, so it cannot
    // land on the new one.
    m_pending.reset();
    m_surface = surface;
    setNeedsDisplay();
}

void KXWhiteboardCanvas::setTool(unsigned tool) {
    // Choosing another tool finishes text still being typed instead of losing it. The stroke
    // carries its own tool, so it is committed as what it was begun as.
    if (m_pending) {
        commitPending();
    }
    m_tool = tool;
}

double KXWhiteboardCanvas::lineWidthForTool(unsigned tool) {
    switch (tool) {
    case 3:
        return 12.0;
    case 5:
        return 4.0;
    case 6:
        return 8.0;
    default:
        return 2.0;
    }
}

int KXWhiteboardCanvas::fontSizeForTool(unsigned tool) {
    switch (tool) {
    case 13:
        return 24;
    case 14:
        return 36;
    default:
        return 16;
    }
}

void KXWhiteboardCanvas::drawStroke(QPainter& painter, const KXWhiteboardStroke& stroke) {
    if (stroke.points.isEmpty()) {
        return;
    }
    QColor color = stroke.color;
    if (stroke.tool == 3) {
        // Translucent, so that the wide stroke leaves what lies under it visible.
        color.setAlphaF(0.4);
    }
    if (isWhiteboardText(stroke.tool)) {
        QFont font = painter.font();
        font.setPixelSize(fontSizeForTool(stroke.tool));
        painter.setFont(font);
        painter.setPen(color);
        // The first point is the left end of the text's baseline, so the letters rise above it;
        // the hit box in strokeContains is placed to match.
        painter.drawText(stroke.points.first(), stroke.text);
        return;
    }
    const bool filled = stroke.tool == 8 || stroke.tool == 10 || stroke.tool == 11;
    painter.setPen(QPen(color, lineWidthForTool(stroke.tool), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    painter.drawPath(whiteboardStrokePath(stroke));
}

bool KXWhiteboardCanvas::strokeContains(const KXWhiteboardStroke& stroke, const QPointF& point) {
    if (isWhiteboardText(stroke.tool) && !stroke.points.isEmpty()) {
        const double size = fontSizeForTool(stroke.tool);
        // An estimate from the character count, not measured text: three characters at size 16
        // give a box 16 * 0.6 * 3 + 4 = 32.8 wide and 20 high, from 16 above the baseline to 4
        // below.
        const QRectF box(stroke.points.first() - QPointF(0, size),
                         QSizeF(size * 0.6 * stroke.text.size() + 4, size + 4));
        return box.contains(point);
    }
    const QPainterPath path = whiteboardStrokePath(stroke);
    // Filled shapes are hit anywhere inside; outlined ones only near their edge, through the
    // widened stroke below.
    if ((stroke.tool == 8 || stroke.tool == 10) && path.contains(point)) {
        return true;
    }
    QPainterPathStroker stroker;
    // The extra 8 makes thin lines easier to hit: a line of width 2 is tested as 10 wide, 5 to
    // each side.
    stroker.setWidth(lineWidthForTool(stroke.tool) + 8.0);
    return stroker.createStroke(path).contains(point);
}

void KXWhiteboardCanvas::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), m_frame.size()), Qt::white);
    for (const auto& stroke : strokes()) {
        drawStroke(painter, stroke);
    }
    // Drawn last, so the stroke in progress lies over the finished ones.
    if (m_pending) {
        drawStroke(painter, *m_pending);
    }
    painter.restore();
}

void KXWhiteboardCanvas::mouseDown(const QPointF& point) {
    if (!m_surface || m_tool == 0 || m_tool == MoveTool || m_tool > 14) {
        return;
    }
    // Text stays pending after its click, so pressing elsewhere is what finishes it. This runs
    // before the eraser branch, which can therefore hit the text just committed.
    if (m_pending) {
        commitPending();
    }
    if (m_tool == 1) {
        // The eraser takes the topmost drawing under the pointer.
        const auto shown = strokes();
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            if (strokeContains(*it, point)) {
                // The drawing cannot be null here, since strokes() is empty without one. The local
                // copy of the list keeps the iterator valid while the drawing changes.
                m_drawing->removeStroke(m_surface->surfaceId(), it->strokeId, {});
                return;
            }
        }
        return;
    }
    KXWhiteboardStroke stroke;
    stroke.tool = m_tool;
    stroke.color = m_color;
    stroke.points = {point};
    // A stamp needs only its one point, so it is complete on the press, and the release that
    // follows finds nothing pending.
    if (m_tool == 11) {
        m_pending = stroke;
        commitPending();
        return;
    }
    m_pending = stroke;
    setNeedsDisplay();
}

void KXWhiteboardCanvas::mouseDragged(const QPointF& point) {
    if (!m_pending || isWhiteboardText(m_pending->tool)) {
        return;
    }
    if (isWhiteboardFreehand(m_pending->tool)) {
        m_pending->points.append(point);
    } else if (isWhiteboardShape(m_pending->tool)) {
        // A shape keeps only its anchor and the latest point: pressing at (10,10) and dragging
        // through (30,20) to (50,40) leaves (10,10) and (50,40).
        m_pending->points = {m_pending->points.first(), point};
    }
    setNeedsDisplay();
}

void KXWhiteboardCanvas::mouseUp(const QPointF& point) {
    if (!m_pending || isWhiteboardText(m_pending->tool)) {
        return;
    }
    // Takes in the release position first, which also gives a shape its second point when no drag
    // came before.
    mouseDragged(point);
    commitPending();
}

void KXWhiteboardCanvas::keyTyped(const QString& text, bool isReturn) {
    if (!m_pending || !isWhiteboardText(m_pending->tool)) {
        return;
    }
    // Return ends the text; any characters passed along with it are not added.
    if (isReturn) {
        commitPending();
        return;
    }
    m_pending->text += text;
    setNeedsDisplay();
}

// Needs a pending stroke: it is dereferenced unchecked, so callers test for one first.
void KXWhiteboardCanvas::commitPending() {
    auto stroke = std::move(*m_pending);
    // Emptied before the stroke is handed over, so a repaint set off by the drawing's change does
    // not show it twice.
    m_pending.reset();
    // Text without characters and shapes that never got a second point are discarded; freehand
    // strokes and stamps pass with a single point.
    const bool empty = isWhiteboardText(stroke.tool) ? stroke.text.isEmpty()
                                                     : (isWhiteboardShape(stroke.tool) && stroke.points.size() < 2);
    if (!empty && m_drawing && m_surface) {
        m_drawing->addStroke(m_surface->surfaceId(), stroke, {});
    }
    setNeedsDisplay();
}

void KXWhiteboardCanvas::clearWhiteboardWithCompletionHandler(
    std::function<void(const std::optional<Error>&)> completion) {
    m_pending.reset();
    if (!m_drawing || !m_surface) {
        if (completion) {
            // Without a drawing or surface the completion runs inside this call, before it
            // returns.
            completion(Error(KXWhiteboardDrawing::ErrorDomain, KXWhiteboardDrawing::RequestRefusedCode,
                             QStringLiteral("No whiteboard surface")));
        }
        return;
    }
    m_drawing->clearSurface(m_surface->surfaceId(), std::move(completion));
}
