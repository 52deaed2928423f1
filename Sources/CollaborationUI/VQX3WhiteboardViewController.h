#pragma once

#include "VQX3CollaborationComponentViewController.h"
#include "VQX3WhiteboardToolsDelegate.h"
#include "VQX3WhiteboardToolsView.h"

#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"

#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class KXActiveParticipant;
class KXWhiteboardDrawing;
class VQX3AlertHandler;
class VQX3WhiteboardView;

// The whiteboard of a conference in the conference window: one surface on the SDK's
// canvas, the floating tools palette over it and the collaboration toolbar. Palette
// choices become the canvas's tool and colour; clearing everything is confirmed
// first; the bars hide 10 seconds after the pointer last moved; in the conference
// window's small panel it is compact (no palette, the move tool).
class VQX3WhiteboardViewController : public VQX3CollaborationComponentViewController,
                                     public VQX3WhiteboardToolsDelegate,
                                     public VQX3CollaborationWhiteboarDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3WhiteboardViewController");
    static constexpr double BarsHideDelay = 10.0;
    static constexpr int PaletteSideMargin = 15;
    static constexpr qsizetype MaximumSurfaces = 50;

    VQX3WhiteboardViewController(std::shared_ptr<KXWhiteboard> whiteboard,
                                 const std::shared_ptr<KXWhiteboardSurface>& surface,
                                 std::shared_ptr<KXWhiteboardDrawing> drawing,
                                 std::shared_ptr<KXActiveParticipant> localParticipant, const QString& presenterName,
                                 bool presenterIsLocal, VQX3AlertHandler& alerts,
                                 std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate = {},
                                 const std::shared_ptr<VQX3Collaboration>& collaboration = nullptr);
    ~VQX3WhiteboardViewController() override;
    // The smallest the component's own window may become once detached.
    static constexpr QSize DetachedWindowMinimumSize{480, 370};
    static constexpr int RosterButtonFadeMs = 250;

    VQX3WhiteboardView* whiteboardView() const;
    VQX3WhiteboardToolsView* toolsView() const { return m_toolsView; }
    std::shared_ptr<KXWhiteboard> whiteboard() const { return m_whiteboard; }
    // What ends the sharing (the conference's whiteboard wrapper); called by stop.
    void setStopSharingHandler(std::function<void()> handler) { m_stopSharingHandler = std::move(handler); }
    // The conference window's roster button, faded with the bars.
    void setRosterToggleButton(QWidget* button) { m_rosterToggleButton = button; }

    // Palette.
    void moveClicked() override { chooseTool(0); }
    void eraserClicked() override { chooseTool(1); }
    void pencilClicked() override { chooseTool(2); }
    void markerClicked() override { chooseTool(3); }
    void lineClicked() override { chooseTool(4); }
    void lineMediumClicked() override { chooseTool(5); }
    void lineBigClicked() override { chooseTool(6); }
    void squareClicked() override { chooseTool(7); }
    void squareFilledClicked() override { chooseTool(8); }
    void circleClicked() override { chooseTool(9); }
    void circleFilledClicked() override { chooseTool(10); }
    void arrowClicked() override { chooseTool(11); }
    void textClicked() override { chooseTool(12); }
    void textMediumClicked() override { chooseTool(13); }
    void textBigClicked() override { chooseTool(14); }
    void moveAreaClicked() override;
    void clearWhiteboard() override;
    void colorChanged(const QColor& color) override;
    void shouldRefreshCursorRect() override;
    void toolsViewDidDrag() override;

    // Surfaces.
    void didAddSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) override;
    void didRemoveSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) override;
    void didSetActiveSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) override;
    void addSurface();

    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    bool dragToolActive() const { return m_dragToolActive; }
    unsigned lastUsedTool() const { return m_lastUsedTool; }
    void showToolbars();
    void hideToolbars();
    void addToolsBar();
    void removeToolsBar();
    void unsetCanvasDragable();
    void viewDidChangeFrame();
    QWidget* brandingView() const override { return view(); }

    void setZoomValue(double value) override;
    void fitToWindowSize() override;
    void fitToWindowSizeAndPreserve() override;
    void stopSharing() override;
    void setContentMode(VQX3CollaborationContentMode mode) override;
    void viewDidAppear() override;
    // A pointer movement over the component.
    void mouseMoved();

    // Where the palette keeps its place as the view resizes: from its margins to the
    // four sides, it holds its distance from the nearer of left and right and of top
    // and bottom (top-left origin).
    struct Margins {
        double left = 0, right = 0, top = 0, bottom = 0;
    };
    static Margins marginsOf(const QRectF& palette, const QSizeF& view);
    static QPointF originAfterResize(const QPointF& current, const Margins& margins, const QSizeF& palette,
                                     const QSizeF& view);
    Margins toolsViewMargins() const { return m_margins; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseTool(unsigned tool);
    QWidget* paletteSuperview() const;

    std::shared_ptr<KXWhiteboard> m_whiteboard;
    VQX3AlertHandler& m_alerts;
    QPointer<VQX3WhiteboardToolsView> m_toolsView;
    QPointer<QWidget> m_rosterToggleButton;
    void fadeRosterToggleButton(double alpha);
    std::function<void()> m_stopSharingHandler;
    bool m_compact = false;
    bool m_compactSet = false;
    bool m_dragToolActive = false;
    unsigned m_lastUsedTool = 0;
    Margins m_margins;
};
