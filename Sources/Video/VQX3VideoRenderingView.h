#pragma once

#include <QPointF>
#include <QPointer>
#include <QColor>
#include <QWidget>

#include <memory>

class KXVideoRendererOSX;
class QPainter;
class VQX3VideoRenderingView;

inline const QString VQX3AutomationVideoRenderingViewIdentifier =
    QStringLiteral("VQX3AutomationVideoRenderingViewIdentifier");

// Told about pin gestures on the server's composed picture and participants dropped
// on a video (the video component's controller).
class VQX3VideoRenderingViewDraggingDelegate {
public:
    virtual ~VQX3VideoRenderingViewDraggingDelegate() = default;
    virtual void videoRenderingViewDidChangeDestinationPoint(VQX3VideoRenderingView* view) = 0;
    virtual void videoRenderingViewDidPerformDragOperationToDestinationPoint(const QPointF& point) = 0;
};

// One video surface: the renderer the far end's (or the camera's) frames are drawn
// into, painted as it is, at the shape its frames report. Frames arrive on the media
// thread; the view repaints once per frame at most, on the main thread, from the
// renderer's picture without copying it. On the server's composed picture a press and
// release moves a video (pinning); a participant dropped from the roster is pinned
// where it lands.
class VQX3VideoRenderingView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoRenderingView");
    // What the roster's participant drag carries.
    inline static const QString ParticipantDragType = QStringLiteral("application/x-vqx3-participant-drag");

    explicit VQX3VideoRenderingView(QWidget* parent = nullptr);
    ~VQX3VideoRenderingView() override;

    // The sink the SDK's source draws into; the view keeps it alive.
    std::shared_ptr<KXVideoRendererOSX> renderer() const { return m_renderer; }
    double widthToHeightRatio() const { return m_ratio; }
    void setDraggingDelegate(VQX3VideoRenderingViewDraggingDelegate* delegate, QObject* guard);
    VQX3VideoRenderingViewDraggingDelegate* draggingDelegate() const { return m_delegateGuard ? m_delegate : nullptr; }
    bool isVideoPinningAllowed() const;
    bool verdakLayoutInitialized() const { return m_verdakLayoutInitialized; }
    void setVerdakLayoutInitialized(bool initialized) { m_verdakLayoutInitialized = initialized; }
    bool auxilliaryViewIsHovered() const { return m_auxilliaryViewIsHovered; }
    void setAuxilliaryViewIsHovered(bool hovered) { m_auxilliaryViewIsHovered = hovered; }
    QPointF sourcePoint() const { return m_sourcePoint; }
    void setSourcePoint(const QPointF& point) { m_sourcePoint = point; }
    QPointF destinationPoint() const { return m_destinationPoint; }
    void setDestinationPoint(const QPointF& point);
    // How many times the view painted a frame (for the benchmark and tests).
    quint64 paintedFrames() const { return m_paintedFrames; }
    // A line around the picture (the self-view's), inside the edge; width 0 draws none.
    void setLayerBorder(double width, const QColor& color) {
        m_borderWidth = width;
        m_borderColor = color;
        update();
    }
    double layerBorderWidth() const { return m_borderWidth; }
    QColor layerBorderColor() const { return m_borderColor; }
    // Takes the size of the renderer's frames (main thread).
    void frameSizeDidChange(int width, int height);

signals:
    void widthToHeightRatioChanged(double ratio, double oldRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void paintBorder(QPainter& painter) const;
    struct Link;
    void updateCursorAndTooltip();

    std::shared_ptr<KXVideoRendererOSX> m_renderer;
    std::shared_ptr<Link> m_link;
    double m_ratio;
    VQX3VideoRenderingViewDraggingDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    QPointF m_sourcePoint;
    QPointF m_destinationPoint;
    bool m_mouseDown = false;
    bool m_verdakLayoutInitialized = false;
    bool m_auxilliaryViewIsHovered = false;
    quint64 m_paintedFrames = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
};
