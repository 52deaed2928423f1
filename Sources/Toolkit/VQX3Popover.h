#pragma once

#include "VQX3HoverTracking.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <memory>

inline const QString VQX3AutomationPopoverViewIdentifier = QStringLiteral("VQX3AutomationPopoverViewIdentifier");
inline const QString VQX3AutomationPopoverIdentifier = QStringLiteral("VQX3AutomationPopoverIdentifier");

class QPropertyAnimation;
class QWindow;
class VQX3Popover;

// Placement of a popover body next to an anchor rectangle. Every rectangle here is in
// screen coordinates with y growing upward (origin at the bottom left); the popover
// converts Qt's top-left rectangles with flipped() before and after.
namespace VQX3PopoverPlacement {

// The side of the anchor the body goes to; single bits, so they combine into a mask.
enum Edge : int { Below = 1, Left = 2, Above = 4, Right = 8 };

struct Input {
    QRectF anchor;
    QRectF limit; // an empty limit (no screen) leaves the frame where placement put it
    QSizeF content;
    double preferredPosition = 0.5;
    double spaceMargin = 0;
    double arrowHeight = 8;
    double arrowWidth = 18;
    qint64 edgeMask = 15;
    int defaultEdge = Below;
    double verticalOffset = 0;
};

struct Result {
    int edge = Below;
    double position = 0.5; // unlimited: the arrow's centre as a fraction of the body's side
    QRectF frame;          // the window, bottom-left origin
    QRectF windowBounds;   // origin (0, 0), the window size of the edge
};

Result place(const Input& input);
// The window size for an edge: the arrow's depth goes on the content's height
// (edges 1 and 4) or width (edges 2 and 8).
QSizeF windowSize(int edge, const QSizeF& content, double arrowHeight);
// Mirrors a rectangle between the top-left and the bottom-left origin (y := -y - h).
QRectF flipped(const QRectF& rect);

struct ViewRects {
    QRectF arrow;
    QRectF body;
};
// The arrow and body rectangles of the frame view, bottom-left origin in the view.
ViewRects viewRects(const QSizeF& size, double arrowWidth, double arrowHeight, double position, int edge);

} // namespace VQX3PopoverPlacement

class VQX3PopoverDelegate {
public:
    virtual ~VQX3PopoverDelegate() = default;
    virtual void mouseDidEnterPopover(VQX3Popover*) {}
    virtual void mouseDidExitPopover(VQX3Popover*) {}
    virtual void popoverDidOpen(VQX3Popover*) {}
    virtual void popoverDidCloseByUserInteraction(VQX3Popover*) {}
    virtual void popoverDidClose(VQX3Popover*) {}
};

// The frame of a popover: the body and its triangular arrow.
class VQX3PopoverView : public QWidget {
    Q_OBJECT
public:
    VQX3PopoverView(const QRectF& frame, double arrowWidth, double arrowHeight, double position, int edge,
                    QWidget* parent = nullptr);

    int edge() const { return m_edge; }
    // Bottom-left origin, as the placement rules are written.
    QRectF arrowRect() const { return m_rects.arrow; }
    QRectF bodyRect() const { return m_rects.body; }
    double arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(double height);
    double arrowWidth() const { return m_arrowWidth; }
    void setArrowWidth(double width);
    double arrowPosition() const { return m_arrowPosition; }
    void setArrowPosition(double position);
    QColor popoverBackgroundColor() const { return m_popoverBackgroundColor; }
    void setPopoverBackgroundColor(const QColor& color) { m_popoverBackgroundColor = color; }
    QColor arrowBackgroundColor() const { return m_arrowBackgroundColor; }
    void setArrowBackgroundColor(const QColor& color) { m_arrowBackgroundColor = color; }
    double cornerRadius() const { return m_cornerRadius; }
    // Above 0 the frame view and everything in it are clipped to a rounded rectangle.
    void setCornerRadius(double radius);
    void updateRects();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateClip();
    int m_edge;
    double m_arrowWidth;
    double m_arrowHeight;
    double m_arrowPosition;
    double m_cornerRadius = 0;
    QColor m_popoverBackgroundColor;
    QColor m_arrowBackgroundColor;
    VQX3PopoverPlacement::ViewRects m_rects;
};

// A frameless, translucent top-level window that shows a content view in a drawn body
// with an arrow pointing at an anchor rectangle. Closing rules are chosen by flags; an
// open popover hears of other windows' activation, closing and minimising, and of the
// application going inactive, through one watcher that all open popovers share.
class VQX3Popover : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3Popover");
    // Bit 15 of a style mask: the title bar is transparent and hidden.
    inline static const quint64 FullSizeContentViewStyleMask = 1ull << 15;

    explicit VQX3Popover(quint64 styleMask = 0);
    ~VQX3Popover() override;

    bool closesWhenResignsKey() const { return m_closesWhenResignsKey; }
    void setClosesWhenResignsKey(bool closes) { m_closesWhenResignsKey = closes; }
    bool closesWhenOtherWindowsAcceptKey() const { return m_closesWhenOtherWindowsAcceptKey; }
    void setClosesWhenOtherWindowsAcceptKey(bool closes) { m_closesWhenOtherWindowsAcceptKey = closes; }
    bool closesWhenAnyWindowDisappears() const { return m_closesWhenAnyWindowDisappears; }
    void setClosesWhenAnyWindowDisappears(bool closes) { m_closesWhenAnyWindowDisappears = closes; }
    bool roundCorners() const { return m_roundCorners; }
    void setRoundCorners(bool round) { m_roundCorners = round; }
    bool showAndHideAnimated() const { return m_showAndHideAnimated; }
    void setShowAndHideAnimated(bool animated) { m_showAndHideAnimated = animated; }
    int defaultEdge() const { return m_defaultEdge; }
    void setDefaultEdge(int edge) { m_defaultEdge = edge; }
    int chosenEdge() const { return m_chosenEdge; }
    void setChosenEdge(int edge) { m_chosenEdge = edge; }
    std::weak_ptr<VQX3PopoverDelegate> popoverDelegate() const { return m_delegate; }
    void setPopoverDelegate(std::weak_ptr<VQX3PopoverDelegate> delegate) { m_delegate = std::move(delegate); }
    // The content view; the popover takes it into its Qt parent tree.
    QWidget* subViewController() const { return m_subViewController; }
    void setSubViewController(QWidget* content);
    QWidget* shownRelativeToView() const { return m_shownRelativeToView; }
    QColor popoverBackgroundColor() const { return m_popoverBackgroundColor; }
    void setPopoverBackgroundColor(const QColor& color);
    QColor arrowBackgroundColor() const { return m_arrowBackgroundColor; }
    void setArrowBackgroundColor(const QColor& color);
    double arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(double height);
    double arrowWidth() const { return m_arrowWidth; }
    void setArrowWidth(double width);
    double preferredArrowPosition() const { return m_preferredArrowPosition; }
    // Ignored below 0 and above 1.
    void setPreferredArrowPosition(double position);
    qint64 edgeMask() const { return m_edgeMask; }
    void setEdgeMask(qint64 mask) { m_edgeMask = mask; }
    double verticalOffset() const { return m_verticalOffset; }
    void setVerticalOffset(double offset) { m_verticalOffset = offset; }
    double spaceMargin() const { return m_spaceMargin; }
    void setSpaceMargin(double margin) { m_spaceMargin = margin; }
    QSet<QWidget*>& windowsIgnoredForClosing() { return m_windowsIgnoredForClosing; }
    double position() const { return m_position; }
    QRectF windowBounds() const { return m_windowBounds; }
    VQX3PopoverView* frameView() const { return m_frameView; }
    // Popovers have no shadow unless their owner turns it on.
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow);
    // Floating level: above the application's other windows.
    void setFloatingLevel(bool floating);

    // The rectangle is in the anchor view's coordinates; the container, when given,
    // is the area to stay within (else the anchor's screen without panels).
    void showRelativeToRect(const QRectF& rect, QWidget* view, QWidget* container);
    virtual void showRelativeToRect(const QRectF& rect, QWidget* view);
    // The frame in Qt's global coordinates.
    void showWithFrame(const QRect& frame);
    void refreshViewWithSubViewController(QWidget* content);
    // Lets go of the content and its frame at once: a closed popover shown again with
    // other content is then sized as a new one would be (a frame left in the window
    // until its deferred deletion would hold the window at the old size).
    void dropContent();
    void adjustContentHeight(double height, bool animated = true);

    // Fades out when animated, else closes at once.
    virtual void closePopover();
    // Orders the window out and tells the delegate; the window stays and can be shown again.
    virtual void close();
    virtual bool canBecomeKeyWindow() const { return true; }

    // The closing rules, fed by Qt's activation and window events.
    void didResignKey();
    void windowDidBecomeKey(QWidget* window);
    virtual void applicationDidResignActiveNotification();
    void windowWillClose(QWidget* window);
    void windowWillMiniaturize(QWidget* window);
    // Whether the shared watch of other windows is on: true while any popover is open.
    static bool isWatchingOtherWindows();

protected:
    void setupContentView();
    void popoverDidOpen();
    void animateShowing();
    void animateHiding();
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The delegate hears of the pointer entering and leaving.
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QSizeF contentSize() const;
    template <typename F>
    void tellDelegate(F call);
    bool m_closesWhenResignsKey = false;
    bool m_closesWhenOtherWindowsAcceptKey = false;
    bool m_closesWhenAnyWindowDisappears = false;
    bool m_roundCorners = false;
    bool m_showAndHideAnimated = false;
    bool m_hasShadow = false;
    bool m_wasActive = false;
    bool m_closing = false;
    int m_defaultEdge = VQX3PopoverPlacement::Below;
    int m_chosenEdge = 0;
    std::weak_ptr<VQX3PopoverDelegate> m_delegate;
    QPointer<QWidget> m_subViewController;
    QPointer<QWidget> m_shownRelativeToView;
    QColor m_popoverBackgroundColor;
    QColor m_arrowBackgroundColor;
    double m_arrowHeight = 8;
    double m_arrowWidth = 18;
    double m_preferredArrowPosition = 0.5;
    qint64 m_edgeMask = 15;
    double m_verticalOffset = 0;
    double m_spaceMargin = 0;
    QSet<QWidget*> m_windowsIgnoredForClosing;
    double m_position = 0.5;
    QRectF m_windowBounds;
    QPointer<VQX3PopoverView> m_frameView;
    QPointer<QPropertyAnimation> m_animation;
};
