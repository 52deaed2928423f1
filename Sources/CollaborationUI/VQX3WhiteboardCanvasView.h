#pragma once

#include "VQX3MagnifyingScrollView.h"

#include <memory>

class KXWhiteboardDrawing;
class KXWhiteboardCanvas;

inline const QString VQX3AutomationWhiteboardCanvasViewIdentifier =
    QStringLiteral("VQX3AutomationWhiteboardCanvasViewIdentifier");

// Shows the SDK's whiteboard canvas at the scroll view's magnification and hands it the
// pointer and the keys, in canvas coordinates.
class VQX3WhiteboardCanvasView : public VQX3MagnifiedDocumentView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3WhiteboardCanvasView");
    static constexpr QSizeF CanvasSize{800, 600};

    explicit VQX3WhiteboardCanvasView(std::shared_ptr<KXWhiteboardDrawing> drawing, QWidget* parent = nullptr);
    ~VQX3WhiteboardCanvasView() override;

    KXWhiteboardCanvas* whiteboardCanvas() const { return m_canvas.get(); }
    QSizeF contentSize() const override { return CanvasSize; }

protected:
    void paintContent(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<KXWhiteboardCanvas> m_canvas;
};
