/*
 * Shows a popover window with an arrow next to an anchor rectangle, picks the side it opens on,
 * and closes it again when focus or other windows change. showRelativeToRect collects the anchor,
 * the limit and the settings, and the placement functions turn them into an edge, an arrow
 * position and a frame. These are kept in members, from which setupContentView builds a frame view
 * before showWithFrame puts the window on screen. Placement counts y upward while Qt counts it
 * downward, so rectangles are flipped on the way in and out. While open, popovers are registered
 * with one shared watcher that forwards window and application events to them.
 */
#include "VQX3Popover.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace VQX3PopoverPlacement {

namespace {
// When high is below low the result is low, because the outer max wins. viewRects relies on this
// for an arrow wider than its side.
double limited(double value, double low, double high) { return std::max(low, std::min(value, high)); }
bool horizontal(int edge) { return edge == Below || edge == Above; }
} // namespace

// Negating y turns the lower edge into the minimum, hence the extra height. A rectangle at y 10
// with height 30 goes to y -40, and flipping it again gives 10, so the same function converts both
// ways.
QRectF flipped(const QRectF& rect) { return QRectF(rect.x(), -rect.y() - rect.height(), rect.width(), rect.height()); }

// The arrow takes its room outside the content, along the axis that points at the anchor. Content
// of 200 by 100 with an arrow height of 10 needs 200 by 110 below or above, and 210 by 100 at the
// left or right.
QSizeF windowSize(int edge, const QSizeF& content, double arrowHeight) {
    if (edge == Left || edge == Right) {
        return QSizeF(content.width() + arrowHeight, content.height());
    }
    return QSizeF(content.width(), content.height() + arrowHeight);
}

namespace {
// Which edge the popover opens at and where its arrow sits along that edge.
Result chooseEdge(const Input& in) {
    const QRectF& a = in.anchor;
    const QRectF& l = in.limit;
    const double cw = in.content.width();
    const double ch = in.content.height();
    const double p = in.preferredPosition;
    // The margin counts here, in the test whether an edge has enough depth; placeFrame does not
    // add it to the frame.
    const double depth = in.spaceMargin + in.arrowHeight;

    const double spaceBelow = a.top() - l.top(); // y grows upward: top() is minY
    const double spaceAbove = l.bottom() - a.bottom();
    const double spaceLeft = a.left() - l.left();
    const double spaceRight = l.right() - a.right();
    // Room is measured from the anchor's centre, where the arrow points, to the limit. An anchor
    // from x 100 to 140 in a limit starting at 0 has 20 + 100 = 120 to its left.
    const double roomLeft = a.width() / 2 + spaceLeft;
    const double roomRight = a.width() / 2 + spaceRight;
    const double roomBelow = a.height() / 2 + spaceBelow;
    const double roomAbove = a.height() / 2 + spaceAbove;

    // The arrow position p splits the content: p of its width lies left of the anchor's centre and
    // the rest right of it. A width of 300 at p 0.5 needs 150 on both sides.
    const bool horizontalFit = roomLeft >= p * cw && roomRight >= (1 - p) * cw;
    const bool verticalFit = roomBelow >= p * ch && roomAbove >= (1 - p) * ch;
    const bool depthBelow = spaceBelow >= depth + ch;
    const bool depthAbove = spaceAbove >= depth + ch;
    const bool depthRight = spaceRight >= depth + cw;
    const bool depthLeft = spaceLeft >= depth + cw;
    auto allowed = [&](int edge) { return (in.edgeMask & edge) != 0; };
    // A zero-sized side cannot be shifted along; the arrow stays where it was asked.
    auto shiftedAlongWidth = [&] {
        if (cw <= 0) {
            return p;
        }
        // Gives the position that puts the content's edge exactly on the limit. With 120 of room
        // at the left and a width of 300 it is 0.4, so the content starts 120 before the centre.
        // If both sides are short, the left one decides. The value can leave the range 0 to 1;
        // placeFrame and viewRects limit it where they use it.
        return roomLeft < p * cw ? roomLeft / cw : 1 - roomRight / cw;
    };
    auto shiftedAlongHeight = [&] {
        if (ch <= 0) {
            return p;
        }
        return roomBelow < p * ch ? roomBelow / ch : 1 - roomAbove / ch;
    };

    Result result;
    // Edges that fit with the requested arrow position come first, in the order below, above,
    // right, left. The second round takes the same order but asks for depth alone and shifts the
    // content along the edge, so an unshifted right edge beats a shifted lower one.
    if (allowed(Below) && horizontalFit && depthBelow) {
        result = {Below, p, {}, {}};
    } else if (allowed(Above) && horizontalFit && depthAbove) {
        result = {Above, p, {}, {}};
    } else if (allowed(Right) && verticalFit && depthRight) {
        result = {Right, p, {}, {}};
    } else if (allowed(Left) && verticalFit && depthLeft) {
        result = {Left, p, {}, {}};
    } else if (allowed(Below) && depthBelow) {
        result = {Below, shiftedAlongWidth(), {}, {}};
    } else if (allowed(Above) && depthAbove) {
        result = {Above, shiftedAlongWidth(), {}, {}};
    } else if (allowed(Right) && depthRight) {
        result = {Right, shiftedAlongHeight(), {}, {}};
    } else if (allowed(Left) && depthLeft) {
        result = {Left, shiftedAlongHeight(), {}, {}};
    } else {
        // With no room anywhere the default edge is taken even if the edge mask excludes it, and
        // the arrow position stays as requested.
        result = {in.defaultEdge, p, {}, {}};
    }
    return result;
}

// The window's frame for the chosen edge, kept inside the limit vertically.
void placeFrame(const Input& in, Result& result) {
    const QRectF& a = in.anchor;
    const QRectF& l = in.limit;
    const double cw = in.content.width();
    const double ch = in.content.height();
    const QSizeF size = windowSize(result.edge, in.content, in.arrowHeight);
    const double side = horizontal(result.edge) ? cw : ch;
    // Half the arrow's width as a share of the side, which keeps the whole arrow on the side. A 20
    // wide arrow on a side of 200 gives 0.05, so the position is held between 0.05 and 0.95. An
    // arrow wider than the side would turn that range around, so the middle is used instead.
    const double f = side > 0 ? in.arrowWidth / (2 * side) : 0;
    const double pl = f <= 0.5 ? limited(result.position, f, 1 - f) : 0.5;
    QPointF origin;
    // The window touches the anchor, and its position along the edge puts the arrow's share of the
    // side at the anchor's centre. In these coordinates bottom() is the upper edge, so a popover
    // above starts at a.bottom().
    switch (result.edge) {
    case Above:
        origin = QPointF(a.center().x() - pl * size.width(), a.bottom());
        break;
    case Right:
        origin = QPointF(a.right(), a.center().y() - pl * size.height());
        break;
    case Left:
        origin = QPointF(a.left() - size.width(), a.center().y() - pl * size.height());
        break;
    default:
        origin = QPointF(a.center().x() - pl * size.width(), a.top() - size.height());
        break;
    }
    // A positive offset moves the window up, since y grows upward here.
    origin.ry() += in.verticalOffset;
    QRectF frame(origin, size);
    if (!l.isEmpty()) {
        // Too low, the frame is moved up whole; too high, it is cut. In a limit from 0 to 800 a
        // frame from 700 to 850 becomes 100 high instead of 150. The order matters: moving first
        // lets the cut also catch a frame taller than the limit. An empty limit means no limit.
        if (frame.top() < l.top()) {
            frame.moveTop(l.top());
        }
        if (frame.bottom() > l.bottom()) {
            frame.setBottom(l.bottom());
        }
    }
    result.frame = frame;
    // Keeps the full size, even where the frame above was cut.
    result.windowBounds = QRectF(QPointF(0, 0), size);
}
} // namespace

Result place(const Input& in) {
    Result result = chooseEdge(in);
    placeFrame(in, result);
    return result;
}

ViewRects viewRects(const QSizeF& size, double aw, double ah, double p, int edge) {
    // Both rectangles are in window coordinates with y upward, so a popover above its anchor has
    // the arrow at y 0 and the body over it. With a width of 200, p 0.25 and an arrow 20 wide, the
    // arrow starts at x 40. Limiting the start keeps the arrow inside the window near the ends.
    const double w = size.width();
    const double h = size.height();
    switch (edge) {
    case Above:
        return {QRectF(limited(p * w - aw / 2, 0, w - aw), 0, aw, ah), QRectF(0, ah, w, h - ah)};
    case Left:
        return {QRectF(w - ah, limited(p * h - aw / 2, 0, h - aw), ah, aw), QRectF(0, 0, w - ah, h)};
    case Right:
        return {QRectF(0, limited(p * h - aw / 2, 0, h - aw), ah, aw), QRectF(ah, 0, w - ah, h)};
    default:
        return {QRectF(limited(p * w - aw / 2, 0, w - aw), h - ah, aw, ah), QRectF(0, 0, w, h - ah)};
    }
}

} // namespace VQX3PopoverPlacement

using namespace VQX3PopoverPlacement;

// MARK: - Frame view

VQX3PopoverView::VQX3PopoverView(const QRectF& frame, double arrowWidth, double arrowHeight, double position, int edge,
                                 QWidget* parent)
    : QWidget(parent), m_edge(edge), m_arrowWidth(arrowWidth), m_arrowHeight(arrowHeight), m_arrowPosition(position) {
    setObjectName(VQX3AutomationPopoverViewIdentifier);
    setAttribute(Qt::WA_TranslucentBackground);
    // The size has to be set first, because updateRects reads it.
    resize(frame.size().toSize());
    updateRects();
}

// The arrow setters recompute the rectangles but do not repaint; the popover calls update() after
// them.
void VQX3PopoverView::setArrowHeight(double height) {
    m_arrowHeight = height;
    updateRects();
}

void VQX3PopoverView::setArrowWidth(double width) {
    m_arrowWidth = width;
    updateRects();
}

void VQX3PopoverView::setArrowPosition(double position) {
    m_arrowPosition = position;
    updateRects();
}

void VQX3PopoverView::updateRects() {
    m_rects = viewRects(size(), m_arrowWidth, m_arrowHeight, m_arrowPosition, m_edge);
}

void VQX3PopoverView::setCornerRadius(double radius) {
    m_cornerRadius = radius;
    updateClip();
}

// Rounded corners clip the whole frame view, the content included, as a layer that
// masks to its bounds would.
void VQX3PopoverView::updateClip() {
    // Without a radius the mask has to be removed, or an earlier rounded one would go on clipping.
    if (m_cornerRadius <= 0) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // A mask works in whole pixels, so the curve is turned into an integer polygon.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void VQX3PopoverView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rectangles and the mask are both computed from the current size and would keep the old
    // one after a resize.
    updateRects();
    updateClip();
}

void VQX3PopoverView::paintEvent(QPaintEvent*) {
    updateRects();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The rectangles are bottom-up; the painter is top-down.
    auto toView = [this](const QRectF& r) {
        return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height());
    };
    const QRectF arrow = toView(m_rects.arrow);
    QPolygonF triangle;
    // The triangle's base lies against the body and its tip points at the anchor: a popover at the
    // left has its tip at the right, one below has it at the top.
    switch (m_edge) {
    case Left:
        triangle << arrow.topLeft() << arrow.bottomLeft() << QPointF(arrow.right(), arrow.center().y());
        break;
    case Right:
        triangle << arrow.topRight() << arrow.bottomRight() << QPointF(arrow.left(), arrow.center().y());
        break;
    case Above:
        triangle << arrow.topLeft() << arrow.topRight() << QPointF(arrow.center().x(), arrow.bottom());
        break;
    default:
        triangle << arrow.bottomLeft() << arrow.bottomRight() << QPointF(arrow.center().x(), arrow.top());
        break;
    }
    // An arrow without a colour of its own takes the body's. If neither is valid, nothing is
    // painted and the window stays see-through there.
    const QColor arrowColor = m_arrowBackgroundColor.isValid() ? m_arrowBackgroundColor : m_popoverBackgroundColor;
    if (arrowColor.isValid() && m_arrowWidth > 0 && m_arrowHeight > 0) {
        painter.setBrush(arrowColor);
        painter.drawPolygon(triangle);
    }
    if (m_popoverBackgroundColor.isValid()) {
        painter.setBrush(m_popoverBackgroundColor);
        painter.drawRoundedRect(toView(m_rects.body), m_cornerRadius, m_cornerRadius);
    }
}

// MARK: - Popover

namespace {

// The application-wide watch the open popovers share: one event filter on the
// application, installed while at least one popover is open, and one connection to
// each of the application's focus and state signals. Each open popover hears of
// another window becoming key, closing or minimising, and of the application
// resigning active. The application owns it.
class VQX3PopoverWindowWatcher : public QObject {
public:
    static void popoverDidShow(VQX3Popover* popover) {
        VQX3PopoverWindowWatcher* watcher = instance();
        // A repeated show event must not enter the popover twice, since hiding removes a single
        // entry.
        if (!watcher || watcher->m_open.contains(popover)) {
            return;
        }
        if (watcher->m_open.isEmpty()) {
            qApp->installEventFilter(watcher);
        }
        watcher->m_open.append(popover);
    }

    static void popoverDidHide(VQX3Popover* popover) {
        // Uses existing() so that hiding or destroying a popover does not create a watcher.
        VQX3PopoverWindowWatcher* watcher = existing();
        if (!watcher || !watcher->m_open.removeOne(popover)) {
            return;
        }
        // Entries of destroyed popovers have turned null; left in the list they would keep it from
        // becoming empty and the filter installed.
        watcher->dropClosed();
        if (watcher->m_open.isEmpty()) {
            qApp->removeEventFilter(watcher);
        }
    }

    static bool isWatching() {
        VQX3PopoverWindowWatcher* watcher = existing();
        return watcher && !watcher->m_open.isEmpty();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees the events of every object in the application, so the cheap type test
        // comes before the widget checks.
        const bool closing = event->type() == QEvent::Close;
        const bool stateChange = event->type() == QEvent::WindowStateChange;
        if ((closing || stateChange) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && (closing || widget->isMinimized())) {
                forEachOpen([&](VQX3Popover* popover) {
                    // A popover is not told of its own closing or minimising. The others hear of a
                    // close before the window itself handles the event.
                    if (popover == widget) {
                        return;
                    }
                    if (closing) {
                        popover->windowWillClose(widget);
                    } else {
                        popover->windowWillMiniaturize(widget);
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit VQX3PopoverWindowWatcher(QObject* application) : QObject(application) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            // No focus window means that the focus left the application's windows; the state
            // signal below covers the application resigning active.
            if (!window) {
                return;
            }
            QWidget* key = nullptr;
            // The signal names a QWindow while popovers compare widgets, so the top-level widget
            // owning that window is looked up. A window without such a widget is ignored.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->windowHandle() == window) {
                    key = top;
                    break;
                }
            }
            if (!key) {
                return;
            }
            forEachOpen([key](VQX3Popover* popover) { popover->windowDidBecomeKey(key); });
        });
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) {
                forEachOpen([](VQX3Popover* popover) { popover->applicationDidResignActiveNotification(); });
            }
        });
    }

    // A guarded pointer, because the application deletes the watcher as its child. The slot is
    // then null, and a later application gets a new watcher.
    static QPointer<VQX3PopoverWindowWatcher>& slot() {
        static QPointer<VQX3PopoverWindowWatcher> watcher;
        return watcher;
    }
    static VQX3PopoverWindowWatcher* existing() { return qApp ? slot().data() : nullptr; }
    static VQX3PopoverWindowWatcher* instance() {
        if (!qApp) {
            return nullptr;
        }
        if (!slot()) {
            slot() = new VQX3PopoverWindowWatcher(qApp);
        }
        return slot();
    }

    // A popover may close others, or itself, while it is told: each is told from a
    // copy, and only while it is still open.
    template <typename F>
    void forEachOpen(F tell) {
        const QList<QPointer<VQX3Popover>> open = m_open;
        for (const QPointer<VQX3Popover>& popover : open) {
            if (popover && m_open.contains(popover)) {
                tell(popover.data());
            }
        }
    }
    void dropClosed() { m_open.removeAll(QPointer<VQX3Popover>()); }

    QList<QPointer<VQX3Popover>> m_open;
};

} // namespace

VQX3Popover::VQX3Popover(quint64 styleMask)
    : VQX3HoverTracking<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(VQX3AutomationPopoverIdentifier);
    setAttribute(Qt::WA_TranslucentBackground);
    // The object outlives its closing, so the same popover can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (styleMask & FullSizeContentViewStyleMask) {
        setWindowTitle(QString());
    }
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Needed for a popover destroyed while visible: by the time the base class hides the window, this
// class's hideEvent override no longer runs.
VQX3Popover::~VQX3Popover() { VQX3PopoverWindowWatcher::popoverDidHide(this); }

bool VQX3Popover::isWatchingOtherWindows() { return VQX3PopoverWindowWatcher::isWatching(); }

// The delegate is held weakly. The lock keeps it alive for the length of the call, and a delegate
// that is gone is skipped.
template <typename F>
void VQX3Popover::tellDelegate(F call) {
    if (auto delegate = m_delegate.lock()) {
        call(*delegate);
    }
}

void VQX3Popover::setSubViewController(QWidget* content) {
    // Setting the same content again must stop here, or the code below would delete the widget it
    // is about to keep.
    if (m_subViewController == content) {
        return;
    }
    // The popover owns its content: the old one is detached and deleted later, so a call coming
    // from inside that widget can still return.
    if (m_subViewController) {
        m_subViewController->hide();
        m_subViewController->setParent(nullptr);
        m_subViewController->deleteLater();
    }
    m_subViewController = content;
    // Hidden until setupContentView puts it into a frame view and shows it.
    if (content) {
        content->setParent(this);
        content->hide();
    }
}

void VQX3Popover::setPopoverBackgroundColor(const QColor& color) {
    m_popoverBackgroundColor = color;
    // The member serves the next frame view built by setupContentView; one that exists already is
    // changed at once.
    if (m_frameView) {
        m_frameView->setPopoverBackgroundColor(color);
        m_frameView->update();
    }
}

void VQX3Popover::setArrowBackgroundColor(const QColor& color) {
    m_arrowBackgroundColor = color;
    if (m_frameView) {
        m_frameView->setArrowBackgroundColor(color);
        m_frameView->update();
    }
}

void VQX3Popover::setArrowHeight(double height) {
    m_arrowHeight = height;
    if (m_frameView) {
        m_frameView->setArrowHeight(height);
        m_frameView->update();
    }
}

void VQX3Popover::setArrowWidth(double width) {
    m_arrowWidth = width;
    if (m_frameView) {
        m_frameView->setArrowWidth(width);
        m_frameView->update();
    }
}

void VQX3Popover::setPreferredArrowPosition(double position) {
    // Positions outside 0 to 1 are ignored and the earlier one stays; both ends are valid.
    if (position < 0 || position > 1) {
        return;
    }
    m_preferredArrowPosition = position;
    if (m_frameView) {
        m_frameView->setArrowPosition(position);
        m_frameView->update();
    }
}

void VQX3Popover::setHasShadow(bool shadow) {
    // The Qt flag means no shadow, hence the negation. Changing a window flag hides a visible
    // widget in Qt, so the popover must be shown again afterwards.
    m_hasShadow = shadow;
    setWindowFlag(Qt::NoDropShadowWindowHint, !shadow);
}

void VQX3Popover::setFloatingLevel(bool floating) { setWindowFlag(Qt::WindowStaysOnTopHint, floating); }

QSizeF VQX3Popover::contentSize() const {
    // This is Qt's invalid size of -1 by -1, which the checks for a side of 0 or less in the
    // placement code catch before dividing.
    if (!m_subViewController) {
        return QSizeF();
    }
    // A widget that nobody sized yet answers Qt's default size; its hint is meant then.
    return m_subViewController->testAttribute(Qt::WA_Resized) ? QSizeF(m_subViewController->size())
                                                              : QSizeF(m_subViewController->sizeHint());
}

void VQX3Popover::showRelativeToRect(const QRectF& rect, QWidget* view) { showRelativeToRect(rect, view, nullptr); }

void VQX3Popover::showRelativeToRect(const QRectF& rect, QWidget* view, QWidget* container) {
    m_shownRelativeToView = view;
    Input input;
    input.content = contentSize();
    if (view) {
        input.anchor = flipped(QRectF(view->mapToGlobal(rect.topLeft()), rect.size()));
    }
    // A container limits the popover to its own area; otherwise the limit is the free area of the
    // view's screen, or of the primary screen when there is no view.
    if (container) {
        input.limit = container->window()
                          ? flipped(QRectF(container->mapToGlobal(QPointF(0, 0)), QSizeF(container->size())))
                          : QRectF();
    } else {
        QScreen* screen = view ? view->screen() : QGuiApplication::primaryScreen();
        input.limit = screen ? flipped(QRectF(screen->availableGeometry())) : QRectF();
    }
    input.preferredPosition = m_preferredArrowPosition;
    input.spaceMargin = m_spaceMargin;
    input.arrowHeight = m_arrowHeight;
    input.arrowWidth = m_arrowWidth;
    input.edgeMask = m_edgeMask;
    input.defaultEdge = m_defaultEdge;
    input.verticalOffset = m_verticalOffset;
    const Result result = place(input);
    // These three have to be stored before setupContentView, which builds the frame view from
    // them.
    m_position = result.position;
    m_chosenEdge = result.edge;
    m_windowBounds = result.windowBounds;
    setupContentView();
    // Flipped back to Qt's coordinates and rounded outward, so fractions do not cut the content: x
    // 10.4 with width 100.2 becomes x 10 with width 101.
    showWithFrame(flipped(result.frame).toAlignedRect());
}

void VQX3Popover::setupContentView() {
    // A new frame view is built each time, as the edge is fixed when it is constructed. The
    // content is moved back to the popover first, because deleting the old frame view would delete
    // its children too.
    if (m_frameView) {
        if (m_subViewController && m_subViewController->parentWidget() == m_frameView) {
            m_subViewController->setParent(this);
        }
        m_frameView->deleteLater();
    }
    m_frameView = new VQX3PopoverView(m_windowBounds, m_arrowWidth, m_arrowHeight, m_position, m_chosenEdge, this);
    m_frameView->setPopoverBackgroundColor(m_popoverBackgroundColor);
    m_frameView->setCornerRadius(m_roundCorners ? 5 : 0);
    // The cast relies on the grid layout that the constructor installed.
    static_cast<QGridLayout*>(layout())->addWidget(m_frameView, 0, 0);
    auto* inner = new QGridLayout(m_frameView);
    // The margin keeps the content off the arrow, on the side that faces the anchor. Layout
    // margins are whole pixels, so a height of 7.5 counts as 7.
    const int margin = int(m_arrowHeight);
    switch (m_chosenEdge) {
    case Left:
        inner->setContentsMargins(0, 0, margin, 0);
        break;
    case Right:
        inner->setContentsMargins(margin, 0, 0, 0);
        break;
    case Above:
        inner->setContentsMargins(0, 0, 0, margin);
        break;
    default:
        inner->setContentsMargins(0, margin, 0, 0);
        break;
    }
    if (m_subViewController) {
        inner->addWidget(m_subViewController, 0, 0);
        // Needed because setSubViewController hid the content.
        m_subViewController->show();
    }
}

void VQX3Popover::refreshViewWithSubViewController(QWidget* content) {
    // Reuses the edge, arrow position and bounds of the last placement; the window is not placed
    // anew.
    setSubViewController(content);
    setupContentView();
}

void VQX3Popover::dropContent() {
    // The content is detached before the frame view is deleted, so it is not destroyed along with
    // it. The guarded frame view pointer then reads null, which the setters check.
    setSubViewController(nullptr);
    delete m_frameView.data();
    if (layout()) {
        layout()->activate();
    }
}

void VQX3Popover::showWithFrame(const QRect& frame) {
    m_closing = false;
    setGeometry(frame);
    // Has to happen before show(): the attribute is read when showing, and changing a window flag
    // would hide a window already visible.
    if (!canBecomeKeyWindow()) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    show();
    raise();
    if (canBecomeKeyWindow()) {
        activateWindow();
    }
    // The delegate hears of the opening once the fade has finished, or at once without a fade.
    if (m_showAndHideAnimated) {
        animateShowing();
    } else {
        popoverDidOpen();
    }
}

void VQX3Popover::popoverDidOpen() {
    tellDelegate([this](VQX3PopoverDelegate& d) { d.popoverDidOpen(this); });
}

void VQX3Popover::adjustContentHeight(double height, bool animated) {
    // The window changes by the content's difference, which leaves the arrow's share alone:
    // content going from 120 to 150 takes a window of 130 to 160. Without content the current
    // height counts as 0.
    const double current = m_subViewController ? m_subViewController->height() : 0;
    const double difference = height - current;
    if (difference == 0) {
        return;
    }
    // Qt's origin is the top left, so keeping the top edge means keeping y.
    QRect frame = geometry();
    frame.setHeight(frame.height() + int(difference));
    if (animated && isVisible()) {
        auto* animation = new QPropertyAnimation(this, "geometry", this);
        animation->setDuration(200);
        animation->setEndValue(frame);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setGeometry(frame);
    }
    // The content gets its new height at once, even while the window is still being animated.
    if (m_subViewController) {
        m_subViewController->resize(m_subViewController->width(), int(height));
    }
}

void VQX3Popover::animateShowing() {
    setWindowOpacity(0);
    // Ends a fade still under way. A deleted animation does not emit finished, so a hide in
    // progress can no longer close the popover that is being shown again.
    delete m_animation.data();
    m_animation = new QPropertyAnimation(this, "windowOpacity", this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InQuad);
    m_animation->setEndValue(1.0);
    QPointer<VQX3Popover> guard = this;
    connect(m_animation, &QPropertyAnimation::finished, this, [guard] {
        if (guard) {
            guard->popoverDidOpen();
        }
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3Popover::animateHiding() {
    // No start value is set, so the fade begins at the current opacity, also when it interrupts a
    // fade-in.
    delete m_animation.data();
    m_animation = new QPropertyAnimation(this, "windowOpacity", this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InQuad);
    m_animation->setEndValue(0.0);
    QPointer<VQX3Popover> guard = this;
    connect(m_animation, &QPropertyAnimation::finished, this, [guard] {
        if (guard) {
            // The window is hidden and the delegate told after the fade, through the same close()
            // as without animation.
            guard->close();
        }
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3Popover::closePopover() {
    if (m_showAndHideAnimated) {
        animateHiding();
    } else {
        close();
    }
}

void VQX3Popover::close() {
    // Marks the hiding so that a close event arriving during it does not start a second close.
    m_closing = true;
    hide();
    // A fade-out leaves the opacity at 0; without this reset the next show without animation would
    // be invisible.
    setWindowOpacity(1.0);
    m_closing = false;
    // Sent for every close that comes through here, including those caused by other windows or by
    // the application resigning active.
    tellDelegate([this](VQX3PopoverDelegate& d) { d.popoverDidCloseByUserInteraction(this); });
}

void VQX3Popover::didResignKey() {
    if (m_closesWhenResignsKey) {
        closePopover();
    } else {
        tellDelegate([this](VQX3PopoverDelegate& d) { d.popoverDidClose(this); });
    }
}

void VQX3Popover::windowDidBecomeKey(QWidget* window) {
    // A hidden popover must not close again, as close() would tell the delegate once more.
    if (window == this || !isVisible()) {
        return;
    }
    if (m_closesWhenOtherWindowsAcceptKey && !m_windowsIgnoredForClosing.contains(window)) {
        closePopover();
    }
}

void VQX3Popover::applicationDidResignActiveNotification() {
    if (isVisible() && (m_closesWhenOtherWindowsAcceptKey || m_closesWhenResignsKey)) {
        // Closes directly, without the fade that closePopover may run.
        close();
    }
}

void VQX3Popover::windowWillClose(QWidget* window) {
    if (window != this && isVisible() && m_closesWhenAnyWindowDisappears) {
        closePopover();
    }
}

void VQX3Popover::windowWillMiniaturize(QWidget* window) { windowWillClose(window); }

void VQX3Popover::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        // Compared with the stored state, so that losing activation counts once and a popover that
        // was not active does not resign.
        if (m_wasActive && !active && isVisible()) {
            didResignKey();
        }
        m_wasActive = active;
    }
}

void VQX3Popover::keyPressEvent(QKeyEvent* event) {
    // Escape closes at once, without a fade, and is not passed on.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQX3Popover::hoverDidBegin() {
    tellDelegate([this](VQX3PopoverDelegate& d) { d.mouseDidEnterPopover(this); });
}

void VQX3Popover::hoverDidEnd() {
    tellDelegate([this](VQX3PopoverDelegate& d) { d.mouseDidExitPopover(this); });
}

void VQX3Popover::showEvent(QShowEvent* event) {
    // Registration follows visibility, so the watcher's application-wide filter is in place just
    // while a popover is showing.
    VQX3HoverTracking<QWidget>::showEvent(event);
    VQX3PopoverWindowWatcher::popoverDidShow(this);
}

void VQX3Popover::hideEvent(QHideEvent* event) {
    VQX3HoverTracking<QWidget>::hideEvent(event);
    VQX3PopoverWindowWatcher::popoverDidHide(this);
}

void VQX3Popover::closeEvent(QCloseEvent* event) {
    // The window system's close button or QWidget::close: the popover's own closing.
    event->ignore();
    // The event was refused above so that Qt does not hide the window itself; close() does it and
    // also resets the opacity and tells the delegate.
    if (!m_closing) {
        close();
    }
}
