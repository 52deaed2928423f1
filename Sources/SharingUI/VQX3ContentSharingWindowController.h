#pragma once

#include "Sources/Collaboration/VQX3ContentSharingDelegate.h"
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindowController.h"
#include "Platform/Foundation/Notifications.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTimer;
#include <QVariantAnimation>
class VQX3Collaboration;
class VQX3ContentSharing;
class VQX3Timer;

inline const QString VQX3AutomationContentSharingCanvasIdentifier =
    QStringLiteral("VQX3AutomationContentSharingCanvasIdentifier");
inline const QString VQX3AutomationContentSharingWindowIdentifier =
    QStringLiteral("VQX3AutomationContentSharingWindowIdentifier");
inline const QString VQX3AutomationContentSharingPointerIdentifier =
    QStringLiteral("VQX3AutomationContentSharingPointerIdentifier");

// The pen's drawing over the shared area: strokes in their colours, kept until the pen
// goes off. A stroke starts with a press inside it. On a desktop that cannot show
// through a window, it draws over a picture of what lay beneath when the pen came on.
class VQX3ScreenSharingDrawingCanvasView : public QWidget {
    Q_OBJECT

public:
    VQX3ScreenSharingDrawingCanvasView(const QColor& colour, QWidget* parent);
    void setPathColor(const QColor& colour) { m_pathColor = colour; }
    QColor pathColor() const { return m_pathColor; }
    void setBackdrop(const QPixmap& backdrop) {
        m_backdrop = backdrop;
        update();
    }
    // The strokes drawn so far (the path waiting for the next press is not one).
    int strokeCount() const;
    QList<QColor> strokeColors() const;

signals:
    void drawingDidStart();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void createNewPath();

    QColor m_pathColor;
    QPixmap m_backdrop;
    QList<QPainterPath> m_paths;
    QList<QColor> m_colors;
};

// The border of a shared region's frame window: drawn 3 in from the window's edges, 4
// wide. Dragging it, or one of the corner markers, resizes the region.
class VQX3ContentSharingBorderView : public QWidget {
    Q_OBJECT

public:
    explicit VQX3ContentSharingBorderView(QWidget* parent);
    void setPortionOfScreenActive(bool active);
    void setBorderColor(const QColor& colour) {
        m_colour = colour;
        update();
    }
    bool isResizing() const { return bool(m_edges); }

signals:
    // The end of a resize by the border (each step changes the window's frame).
    void windowDidEndLiveResize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_colour;
    Qt::Edges m_edges;
    QPoint m_pressedAt;
    QRect m_startFrame;
};

// The frame around what is shared, with its state label. It shows only its border and
// label and lets everything else through, both to the eye and to the pointer; a region's
// border takes the pointer for resizing.
class VQX3ContentSharingWindow : public QWidget {
    Q_OBJECT

public:
    explicit VQX3ContentSharingWindow(std::shared_ptr<VQX3ContentSharing> contentSharing);
    // Every frame change of the window: while a region is shared, a frame narrower than
    // 540 and lower than 300 gives way to the region the sharing holds.
    void setFrame(const QRect& frame);
    void setupBordersColorForKeyPath(const QString& key);
    QString borderColorKey() const { return m_borderKey; }
    void setStateText(const QString& text);
    QString stateText() const { return m_state; }
    void setSharingStateImage(const QString& name);
    QString sharingStateImage() const { return m_stateImage; }
    void setSharingIndicatorHidden(bool hidden);
    bool isSharingIndicatorHidden() const { return m_indicatorHidden; }
    // The region look (border view and corner markers) or the frame look.
    void isPortionOfScreenActive(bool active);
    bool portionOfScreenActive() const { return m_region; }
    // While the pen draws, the whole window takes the pointer.
    void setDrawingActive(bool drawing);
    // The state label slides out of view while the toolbar covers the frame's top, over
    // half a second, then runs the completion (not when another slide replaced it).
    void setStateLabelSlidOut(bool slidOut, std::function<void()> completion = {});
    bool isStateLabelSlidOut() const { return m_bottomConstraint >= LabelSlideDistance; }
    // How far the label is lifted: 0 in view, 20 out of it.
    static constexpr int LabelSlideDistance = 20;
    int bottomConstraint() const { return m_bottomConstraint; }
    // Sets the lift at once, ending a slide.
    void setBottomConstraint(int constant);
    VQX3ContentSharingBorderView* resizableBorderedView() const { return m_border; }
    // Where the state label is drawn, empty while it is not shown.
    QRect stateLabelRect() const;
    // "VQX3DefaultBoldFontName" at "VQX3MenuItemFontSize".
    static QFont stateLabelFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();
    void updateInput();
    void applyBottomConstraint(int constant);

    std::shared_ptr<VQX3ContentSharing> m_contentSharing;
    VQX3ContentSharingBorderView* m_border = nullptr;
    QList<QWidget*> m_cornerMarkers;
    QString m_borderKey;
    QColor m_colour;
    QString m_state;
    QString m_stateImage;
    bool m_indicatorHidden = false;
    bool m_region = false;
    bool m_drawing = false;
    int m_bottomConstraint = 0;
    QPointer<QVariantAnimation> m_labelSlideAnimation;
    std::function<void()> m_labelSlideCompletion;
};

// The presenter's sharing window: the frame around the shared display, region or
// window, the toolbar on its top edge, the pen's canvas and the pointer. A region is
// moved by dragging the toolbar and sent inset by 10 on every side; remote control
// ends on the toolbar's bar, on Escape or when the sharing stops.
class VQX3ContentSharingWindowController : public QObject,
                                           public VQX3ContentSharingWindowDelegate,
                                           public VQX3ContentSharingSendingToolbarWindowControllerDelegate,
                                           public VQX3ContentSharingSendingToolbarWindowDelegate,
                                           public std::enable_shared_from_this<VQX3ContentSharingWindowController> {
    Q_OBJECT

public:
    inline static const QString ClassName = QStringLiteral("VQX3ContentSharingWindowController");
    // Inside the frame the toolbar hides this long after the pointer last came by.
    static constexpr double ToolbarHideDelay = 5.0;
    static constexpr int SlideDurationMs = 500;

    static std::shared_ptr<VQX3ContentSharingWindowController>
    initWithCollaboration(std::shared_ptr<VQX3Collaboration> collaboration);
    ~VQX3ContentSharingWindowController() override;

    void showWindow();
    void close();
    std::shared_ptr<VQX3Collaboration> collaboration() const { return m_collaboration; }
    VQX3ContentSharingWindow* sharingWindow() const { return m_sharingWindow; }
    VQX3ContentSharingSendingToolbarWindowController* toolbarWindowController() const {
        return m_toolbarWindowController.get();
    }
    VQX3ContentSharingSendingToolbarWindow* toolbarWindow() const { return m_toolbar; }
    VQX3ScreenSharingDrawingCanvasView* canvas() const { return m_canvas; }
    QWidget* pointerWindow() const { return m_pointerWindow; }
    bool isToolbarUp() const { return m_upToolbarPosition; }
    // The screens the frame may lie on (tests set their own).
    void setScreensProvider(std::function<QList<QRect>()> provider) { m_screens = std::move(provider); }

    void setWindowFrame(const QRect& frame) override;
    void updateSharingState() override;
    void contentSharingDidPause(bool paused) override;
    void didHideWindow() override;
    void didShowWindow() override;
    void willStartSharingAppWindow() override;

    // The toolbar's requests: the pen's canvas and the pointer window follow their
    // buttons; the colour applies from the next stroke; the paused state.
    void selectDrawingTool() override;
    void selectMarkerTool() override;
    void changeColor(const QColor& colour) override;
    void pauseSharing() override;
    void resumeSharing() override;
    // The pointer left the toolbar: the hide timer starts again.
    void mouseExited() override;

    // Moves a shared region's frame (the toolbar's drag), then keeps it on its screen
    // and sends it.
    void moveRegionBy(const QPoint& delta);
    void updateWindowLocation();
    void refreshSharingFrame();

    // The toolbar inside the frame hides 5 s after the pointer left it and comes back
    // when the pointer does; above the frame it never hides.
    bool isSharingToolbarHidden() const { return m_sharingToolbarHidden; }
    void setupSharingToolbarTimer();
    void hideSharingToolbar();
    void showSharingToolbar();
    void showSharingToolbarAndHideSharingIndicator();
    void showSharingActiveIndicator();
    void hideSharingActiveIndicatorWithCompletionHandler(std::function<void()> completion);
    // The pointer moved in the 42-high band along the frame's top: the toolbar shows.
    void mouseMoved();
    // The band the pointer's movement is watched in, in the desktop's coordinates.
    QRect trackingArea() const;

    // The frame window's live resize of a region, by its border; its moves (and the
    // pointer window's), and its change of screen.
    void windowDidResize();
    void windowDidEndLiveResize();
    void windowDidMove();
    void windowDidChangeScreen();
    // A stroke started: the colour picker closes.
    void drawingDidStart();
    // Whether the desktop shows through translucent windows.
    static bool desktopComposites();
    // Another application became active: while sharing, an application window's frame
    // goes back just above the shared window (X11 tells no one, so this also runs each
    // second while an application window is shared).
    void didChangeActiveApplication();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit VQX3ContentSharingWindowController(std::shared_ptr<VQX3Collaboration> collaboration);
    void setUp();
    void updateToolbarFrame();
    void setupToolbarChildWindow();
    // Application-window sharing: the frame just above the shared window and the toolbar
    // just above the frame, out of the always-on-top layer; other modes put them back.
    void orderFrameWindows();
    void selectDrawingTool(bool on);
    void selectMarkerTool(bool on);
    void setupPointerWindow();
    // The left-mouse-up monitor: a release on the frame or the toolbar puts a region
    // back onto its screen.
    void addEventMonitors();
    void mouseUp(QMouseEvent* event);
    void pollPointer();
    QList<QRect> screens() const;
    QRect screenFor(const QRect& frame) const;
    std::shared_ptr<VQX3ContentSharing> contentSharing() const;

    std::shared_ptr<VQX3Collaboration> m_collaboration;
    QPointer<VQX3ContentSharingWindow> m_sharingWindow;
    std::unique_ptr<VQX3ContentSharingSendingToolbarWindowController> m_toolbarWindowController;
    QPointer<VQX3ContentSharingSendingToolbarWindow> m_toolbar;
    QPointer<VQX3ScreenSharingDrawingCanvasView> m_canvas;
    QPointer<QWidget> m_pointerWindow;
    QColor m_drawingColor;
    std::function<QList<QRect>()> m_screens;
    std::vector<ObserverToken> m_observers;
    bool m_upToolbarPosition = true;
    bool m_sharingToolbarHidden = false;
    std::unique_ptr<VQX3Timer> m_hideBottomBarTimer;
    static constexpr double FullScreenFrameDelay = 0.5;
    bool m_sharingPaused = false;
    bool m_sharingActive = false;
    bool m_composited = true;
    QRect m_lastScreenWithSharingWindow;
    QPointer<QTimer> m_activationPoll;
    bool m_orderedAboveSharedWindow = false;
    bool m_localEventMonitor = false;
    bool m_shouldUpdateWindowLocation = false;
    QPoint m_frameTopLeft;
    QSize m_frameSize;
    ulong m_lastMouseUpTime = 0;
    QPointF m_lastMouseUpAt;
    // X11 and Wayland report the pointer's movement only over one's own windows: the
    // band is watched by asking where the pointer is.
    QPointer<QTimer> m_trackingPoll;
    QPoint m_lastPointer;
    static constexpr int TrackingPollMs = 100;
};
