/*
 * Puts a frame around the shared display, window or region and keeps that frame, the toolbar, the
 * pen's canvas and the pointer window in step with the content sharing. The controller is built
 * through its factory, which wires delegates, observers and event filters before the windows are
 * shown. Moves and resizes of the frame arrive through the event filter; for a region they are
 * clamped to a screen, sent to the sharing and followed by a new toolbar placement. Changes of
 * state take another path, which repaints the border and label and sets the toolbar's buttons.
 * Where the toolbar lies inside the frame, toolbar and state label take turns: one slides away
 * before the other comes.
 */
#include "VQX3ContentSharingWindowController.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindow.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Platform/Desktop/X11Compositing.h"
#include "Platform/Desktop/X11WindowList.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>

namespace Geometry = VQX3SharingGeometry;

// --- Canvas -----------------------------------------------------------------------------------

VQX3ScreenSharingDrawingCanvasView::VQX3ScreenSharingDrawingCanvasView(const QColor& colour, QWidget* parent)
    : QWidget(parent), m_pathColor(colour) {
    setObjectName(VQX3AutomationContentSharingCanvasIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.canvas", "Drawing"));
    setAttribute(Qt::WA_TranslucentBackground);
    createNewPath();
}

// Appends to both lists together, so the stroke at an index has its colour at the same index. The
// constructor calls this once, which is why m_paths.last() can be read before the first press.
void VQX3ScreenSharingDrawingCanvasView::createNewPath() {
    m_paths.append(QPainterPath());
    m_colors.append(m_pathColor);
}

// Leaves out paths without elements, such as the one the constructor adds. A press alone already
// puts one element in its path, so a click without a drag counts: after two presses the list holds
// three paths and the result is 2.
int VQX3ScreenSharingDrawingCanvasView::strokeCount() const {
    return int(std::count_if(m_paths.cbegin(), m_paths.cend(),
                             [](const QPainterPath& path) { return path.elementCount() > 0; }));
}

// Skips the same empty paths as strokeCount, so the list has one colour for each counted stroke,
// in the order they were drawn.
QList<QColor> VQX3ScreenSharingDrawingCanvasView::strokeColors() const {
    QList<QColor> colours;
    for (int i = 0; i < m_paths.size(); ++i) {
        if (m_paths.at(i).elementCount() > 0) {
            colours << m_colors.at(i);
        }
    }
    return colours;
}

// Repaints everything from the kept paths, so nothing drawn is lost when the canvas is resized or
// uncovered. Later strokes are painted over earlier ones.
void VQX3ScreenSharingDrawingCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_backdrop.isNull()) {
        painter.drawPixmap(rect(), m_backdrop);
    } else {
        // Nearly clear, so that the window takes the pen's presses.
        painter.fillRect(rect(), QColor(0, 0, 0, 3));
    }
    for (int i = 0; i < m_paths.size(); ++i) {
        painter.setPen(QPen(m_colors.at(i), 2));
        painter.drawPath(m_paths.at(i));
    }
}

void VQX3ScreenSharingDrawingCanvasView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (!rect().contains(p.toPoint())) {
        return;
    }
    // A new path for each press keeps strokes apart and fixes the colour in use at this moment; a
    // colour picked later leaves this stroke as it is.
    createNewPath();
    m_paths.last().moveTo(p);
    update();
    emit drawingDidStart();
}

void VQX3ScreenSharingDrawingCanvasView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // The first test covers a move before any press, when only the constructor's empty path
    // exists. Points outside the canvas are dropped but the stroke stays open, so a pen that
    // leaves and comes back gets a straight line from its last point inside to the first one after
    // its return.
    if (m_paths.last().elementCount() == 0 || !rect().contains(p.toPoint())) {
        return;
    }
    m_paths.last().lineTo(p);
    update();
}

// --- Border view --------------------------------------------------------------------------------

VQX3ContentSharingBorderView::VQX3ContentSharingBorderView(QWidget* parent) : QWidget(parent) {
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.border", "Shared area border"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only while a button is held, and the resize cursors
    // could not appear on hover.
    setMouseTracking(true);
}

// Hiding the view also forgets a resize in progress. Otherwise the sides held from the old press
// would turn the first move after the view is shown again into a resize.
void VQX3ContentSharingBorderView::setPortionOfScreenActive(bool active) {
    setVisible(active);
    if (!active) {
        m_edges = {};
        unsetCursor();
    }
}

void VQX3ContentSharingBorderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the border band and the corners take the pointer; the pen's canvas beneath
    // takes the rest.
    const QRect all = rect();
    // Reaches from the view's outer edge to the inner side of the painted border, so the gap
    // outside the border can be pressed as well as the border itself.
    const int band = Geometry::RegionBorderInset + Geometry::BorderWidth;
    const QRect inner = all.adjusted(band, band, -band, -band);
    // On a view too small to have an inside, the inner rectangle is invalid and nothing is cut
    // out: the whole view then takes the pointer.
    QRegion shape = QRegion(all).subtracted(inner.isValid() ? QRegion(inner) : QRegion());
    const int corner = Geometry::CornerMarkerSize;
    for (const QPoint at : {QPoint(0, 0), QPoint(width() - corner, 0), QPoint(0, height() - corner),
                            QPoint(width() - corner, height() - corner)}) {
        shape += QRect(at, QSize(corner, corner));
    }
    setMask(shape);
}

void VQX3ContentSharingBorderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int inset = Geometry::RegionBorderInset;
    const int width = Geometry::BorderWidth;
    const QRect band = rect().adjusted(inset, inset, -inset, -inset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRect(QRect(band.topLeft(), QSize(band.width(), width)));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a band of rows 0
    // to 99 and a border 4 thick, the bar starts at 99 - 4 + 1 = 96 and covers rows 96 to 99. The
    // right bar is placed the same way.
    painter.drawRect(QRect(band.left(), band.bottom() - width + 1, band.width(), width));
    painter.drawRect(QRect(band.left(), band.top(), width, band.height()));
    painter.drawRect(QRect(band.right() - width + 1, band.top(), width, band.height()));
}

// A left press on an edge or corner starts a resize; other presses go on to QWidget. The sides,
// the pointer's place and the window's frame are kept from this moment, and m_edges being set is
// what marks the resize as running.
void VQX3ContentSharingBorderView::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = Geometry::resizeEdges(event->position().toPoint(), size());
    if (event->button() != Qt::LeftButton || !edges || !window()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_edges = edges;
    m_pressedAt = event->globalPosition().toPoint();
    m_startFrame = window()->geometry();
}

void VQX3ContentSharingBorderView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_edges) {
        // The cursor says which sides a press would move.
        const Qt::Edges edges = Geometry::resizeEdges(event->position().toPoint(), size());
        // A corner gives one horizontal and one vertical side, which selects a diagonal cursor; a
        // single side selects a straight one. Top-left and bottom-right share the falling
        // diagonal, the other two corners the rising one.
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
            setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else if (horizontal || vertical) {
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        } else {
            unsetCursor();
        }
        return;
    }
    // Measured in global coordinates from the press, since the view itself moves when its left or
    // top side is dragged. Each move starts again from the frame at the press, so rounding or a
    // limit reached on the way doesn't add up.
    const QPoint offset = event->globalPosition().toPoint() - m_pressedAt;
    const QRect frame = Geometry::resizedFrame(m_startFrame, m_edges, offset, Geometry::MinimumRegion);
    // The frame window's own setFrame is used where there is one, as it replaces a frame that is
    // too small with the region the sharing holds.
    if (auto* frameWindow = qobject_cast<VQX3ContentSharingWindow*>(window())) {
        frameWindow->setFrame(frame);
    } else {
        window()->setGeometry(frame);
    }
}

// Releasing a button ends the resize, and the sides are cleared before the signal goes out, so
// that a slot already sees the view at rest. The controller answers the signal by sending the
// final region.
void VQX3ContentSharingBorderView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_edges) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_edges = {};
    emit windowDidEndLiveResize();
}

// --- Frame window -----------------------------------------------------------------------------

namespace {
// A region's corner marker: a disc in the border's colour with a white dot in its middle.
class CornerMarker : public QWidget {
public:
    explicit CornerMarker(QWidget* parent) : QWidget(parent) {
        setFixedSize(Geometry::CornerMarkerSize, Geometry::CornerMarkerSize);
        setAttribute(Qt::WA_TranslucentBackground);
        // Presses go through to the border view beneath, which resizes from the corners.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColour(const QColor& colour) {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
        painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        // Fixed numbers: the dot spans 3 to 9 on both axes and is centred on (6, 6), the middle of
        // a marker 12 wide. A change of CornerMarkerSize needs a change here too.
        painter.drawEllipse(QRectF(3, 3, 6, 6));
    }

private:
    QColor m_colour;
};
} // namespace

VQX3ContentSharingWindow::VQX3ContentSharingWindow(std::shared_ptr<VQX3ContentSharing> contentSharing)
    : m_contentSharing(std::move(contentSharing)) {
    setObjectName(VQX3AutomationContentSharingWindowIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharing.window", "Shared area"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The border view and the markers must exist before the calls at the end of the constructor,
    // which show, hide and colour them.
    m_border = new VQX3ContentSharingBorderView(this);
    for (int i = 0; i < 4; ++i) {
        m_cornerMarkers << new CornerMarker(this);
    }
    isPortionOfScreenActive(false);
    setupBordersColorForKeyPath(QStringLiteral("VQX3MidOrange"));
    setSharingStateImage(QStringLiteral("container-orange"));
}

// The colour goes to three places because the border has two painters: the border view and its
// markers draw it for a region, and this window's own paintEvent draws it for a display or a
// window.
void VQX3ContentSharingWindow::setupBordersColorForKeyPath(const QString& key) {
    m_borderKey = key;
    m_colour = VQX3ColorExtension::colorForKeyPath(key);
    m_border->setBorderColor(m_colour);
    for (QWidget* marker : m_cornerMarkers) {
        // The cast holds because only the constructor fills m_cornerMarkers, and it puts nothing
        // but CornerMarker objects in.
        static_cast<CornerMarker*>(marker)->setColour(m_colour);
    }
    update();
}

void VQX3ContentSharingWindow::setStateText(const QString& text) {
    m_state = text;
    // The label is as wide as its text, so the mask must be cut again or a longer text would be
    // clipped to the old width.
    updateShape();
    update();
}

// No new mask is needed here: the picture is stretched to the label, whose size comes from the
// text alone.
void VQX3ContentSharingWindow::setSharingStateImage(const QString& name) {
    m_stateImage = name;
    update();
}

void VQX3ContentSharingWindow::setSharingIndicatorHidden(bool hidden) {
    m_indicatorHidden = hidden;
    updateShape();
    update();
}

// Applies the frame as given unless a region is shared and both sides are under the minimum. A
// frame that is narrow but tall enough still goes through unchanged.
void VQX3ContentSharingWindow::setFrame(const QRect& frame) {
    QRect applied = frame;
    if (m_contentSharing && m_contentSharing->isSharingPortionOfScreen() &&
        frame.width() < Geometry::MinimumRegion.width() && frame.height() < Geometry::MinimumRegion.height()) {
        // The region the sharing holds, on its display, with the frame's 10 around it.
        QRect region = m_contentSharing->sharingFrame();
        // The region held by the sharing is relative to its display, while the window needs
        // desktop coordinates. A region at (100, 100) of 400 by 300 on a display at (1920, 0)
        // moves to (2020, 100), and with 10 around it the window lies at (2010, 90) with 420 by
        // 320. Without a known display the region is used untranslated.
        if (const auto id = m_contentSharing->currentDisplayId()) {
            if (const auto display = m_contentSharing->availableDisplays().value(*id)) {
                region.translate(display->frame().topLeft());
            }
        }
        applied = region.adjusted(-Geometry::RegionInset, -Geometry::RegionInset, Geometry::RegionInset,
                                  Geometry::RegionInset);
    }
    setGeometry(applied);
}

// Slides the state label from wherever it stands now, so a slide that is interrupted turns round
// without a jump. The slide takes its full duration even when the label is already at its target,
// and the completion waits for that.
void VQX3ContentSharingWindow::setStateLabelSlidOut(bool slidOut, std::function<void()> completion) {
    const int target = slidOut ? LabelSlideDistance : 0;
    // A slide that gives way to another is over: its completion runs.
    std::function<void()> replaced = std::exchange(m_labelSlideCompletion, std::move(completion));
    if (m_labelSlideAnimation) {
        // Cut off before it is stopped, so that the old animation can neither move the label nor
        // run the completion that now belongs to the new slide.
        m_labelSlideAnimation->disconnect(this);
        m_labelSlideAnimation->stop();
        m_labelSlideAnimation->deleteLater();
    }
    // The label slides up out of view, or down into it.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(VQX3ContentSharingWindowController::SlideDurationMs);
    animation->setStartValue(m_bottomConstraint);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyBottomConstraint(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        animation->deleteLater();
        if (m_labelSlideAnimation == animation) {
            m_labelSlideAnimation = nullptr;
        }
        // Emptied before it is called, because the completion may itself start another slide and
        // store a new one; clearing afterwards would lose that.
        if (auto done = std::exchange(m_labelSlideCompletion, {})) {
            done();
        }
    });
    m_labelSlideAnimation = animation;
    animation->start();
    // Called last, when the new slide is already in place, so that a completion that looks at the
    // label or starts a slide of its own finds a consistent state.
    if (replaced) {
        replaced();
    }
}

// Puts the label in place at once. A running slide is cut short, but its completion still runs, so
// a toolbar waiting for the label to leave is not left waiting.
void VQX3ContentSharingWindow::setBottomConstraint(int constant) {
    if (m_labelSlideAnimation) {
        m_labelSlideAnimation->disconnect(this);
        m_labelSlideAnimation->stop();
        m_labelSlideAnimation->deleteLater();
        m_labelSlideAnimation = nullptr;
    }
    applyBottomConstraint(constant);
    if (auto done = std::exchange(m_labelSlideCompletion, {})) {
        done();
    }
}

void VQX3ContentSharingWindow::applyBottomConstraint(int constant) {
    m_bottomConstraint = constant;
    updateShape();
    update();
}

// A setter, in spite of its name. m_region is stored first because the input flag, the mask and
// the painting are all worked out from it.
void VQX3ContentSharingWindow::isPortionOfScreenActive(bool active) {
    m_region = active;
    m_border->setPortionOfScreenActive(active);
    for (QWidget* marker : m_cornerMarkers) {
        marker->setVisible(active);
    }
    updateInput();
    updateShape();
    update();
}

// With the pen on, the mask is dropped and the window takes the pointer over its whole area; with
// it off, both go back to what the region state asks for.
void VQX3ContentSharingWindow::setDrawingActive(bool drawing) {
    m_drawing = drawing;
    updateInput();
    updateShape();
}

void VQX3ContentSharingWindow::updateInput() {
    // Around a display or a window the frame never takes the pointer; a region's border
    // does, and the pen's canvas.
    const bool transparent = !m_region && !m_drawing;
    // Changing a window flag makes Qt hide the window, so it is shown again if it was visible. The
    // comparison avoids that hiding and showing when the flag already has the right value.
    if (bool(windowFlags() & Qt::WindowTransparentForInput) != transparent) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowTransparentForInput, transparent);
        if (shown) {
            show();
        }
    }
}

QFont VQX3ContentSharingWindow::stateLabelFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                          QStringLiteral("VQX3MenuItemFontSize"));
}

// Where the visible part of the label lies, or a null rectangle when it is hidden, fully slid out
// or without text. Both the mask and the painting use it, so they agree on where the label is.
QRect VQX3ContentSharingWindow::stateLabelRect() const {
    if (m_indicatorHidden || m_bottomConstraint >= LabelSlideDistance || m_state.isEmpty()) {
        return QRect();
    }
    // 28 leaves 14 on each side of the text, the same margins paintEvent uses. In a window 600
    // wide, a text of 100 gives a label of 128 starting at 299 - 64 = 235. When it is slid by 10
    // its top is at -6, and cutting it to the window leaves the lower 14 of its 20 rows.
    const int width = QFontMetrics(stateLabelFont()).horizontalAdvance(m_state) + 28;
    return QRect(rect().center().x() - width / 2, 4 - m_bottomConstraint, width, 20).intersected(rect());
}

void VQX3ContentSharingWindow::updateShape() {
    if (m_drawing) {
        clearMask();
        return;
    }
    // Only the border and the label are the window's; what is shared shows through it
    // whether or not the desktop composites translucent windows.
    setMask(Geometry::frameShape(size(), m_region, stateLabelRect()));
}

void VQX3ContentSharingWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The border view fills the window, so the markers are raised above it below. Its own
    // resizeEvent then cuts it down to the band and the corners.
    m_border->setGeometry(rect());
    const int last = Geometry::CornerMarkerSize;
    const QList<QPoint> corners{QPoint(0, 0), QPoint(width() - last, 0), QPoint(0, height() - last),
                                QPoint(width() - last, height() - last)};
    for (int i = 0; i < m_cornerMarkers.size(); ++i) {
        m_cornerMarkers.at(i)->move(corners.at(i));
        m_cornerMarkers.at(i)->raise();
    }
    updateShape();
}

void VQX3ContentSharingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // For a region the border view paints a border set in from the edge; here the border lies on
    // the window's very edge, around a display or a window.
    if (!m_region) {
        const int width = Geometry::BorderWidth;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawRect(QRect(0, 0, this->width(), width));
        painter.drawRect(QRect(0, height() - width, this->width(), width));
        painter.drawRect(QRect(0, 0, width, height()));
        painter.drawRect(QRect(this->width() - width, 0, width, height()));
    }
    if (QRect label = stateLabelRect(); !label.isEmpty()) {
        // Drawn whole, from where the slide has lifted it.
        label.setTop(4 - m_bottomConstraint);
        label.setHeight(20);
        const QImage picture = VQX3ToolkitImages::imageNamed(m_stateImage);
        if (!picture.isNull()) {
            painter.drawImage(label, picture);
        } else {
            painter.fillRect(label, m_colour);
        }
        painter.setFont(stateLabelFont());
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        painter.drawText(label.adjusted(14, 0, -14, -2), Qt::AlignCenter, m_state);
    }
}

// --- Controller ---------------------------------------------------------------------------------

VQX3ContentSharingWindowController::VQX3ContentSharingWindowController(std::shared_ptr<VQX3Collaboration> collaboration)
    : m_collaboration(std::move(collaboration)) {}

// Construction has two steps because setUp hands out weak references to the controller, which
// exist only once a shared_ptr owns it. Calling shared_from_this from the constructor would throw.
std::shared_ptr<VQX3ContentSharingWindowController>
VQX3ContentSharingWindowController::initWithCollaboration(std::shared_ptr<VQX3Collaboration> collaboration) {
    std::shared_ptr<VQX3ContentSharingWindowController> controller(
        new VQX3ContentSharingWindowController(std::move(collaboration)));
    controller->setUp();
    return controller;
}

// Asked of the collaboration at each use rather than stored. The collaboration itself must not be
// null, as it is used without a test.
std::shared_ptr<VQX3ContentSharing> VQX3ContentSharingWindowController::contentSharing() const {
    return m_collaboration->contentSharing();
}

// Needs m_composited, so setUp must find that out first. Both delegates are passed as weak
// pointers, so the toolbar doesn't keep the controller that owns it alive.
void VQX3ContentSharingWindowController::setupToolbarChildWindow() {
    m_toolbarWindowController = std::make_unique<VQX3ContentSharingSendingToolbarWindowController>(m_collaboration);
    auto self = shared_from_this();
    m_toolbarWindowController->setToolbarDelegate(
        std::weak_ptr<VQX3ContentSharingSendingToolbarWindowControllerDelegate>(self));
    m_toolbar = m_toolbarWindowController->toolbarWindow();
    m_toolbar->setToolbarWindowDelegate(std::weak_ptr<VQX3ContentSharingSendingToolbarWindowDelegate>(self));
    // Without a compositing manager the toolbar shows only its strip and bar, and stays.
    m_toolbar->setShaped(!m_composited);
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::endRemoteControlRequested, this,
            [this] { contentSharing()->endRemoteControl(); });
    connect(m_toolbar, &VQX3ContentSharingSendingToolbarWindow::dragged, this,
            &VQX3ContentSharingWindowController::moveRegionBy);
}

// The click has already changed the button when this runs, so its checked state says whether the
// pen is to be turned on or off.
void VQX3ContentSharingWindowController::selectDrawingTool() {
    selectDrawingTool(m_toolbar && m_toolbar->drawingButton()->isChecked());
}

void VQX3ContentSharingWindowController::selectMarkerTool() {
    selectMarkerTool(m_toolbar && m_toolbar->markerButton()->isChecked());
}

void VQX3ContentSharingWindowController::changeColor(const QColor& colour) {
    // Kept even without a canvas, so that the next canvas starts with the colour last picked.
    m_drawingColor = colour;
    if (m_canvas) {
        m_canvas->setPathColor(colour);
    }
}

// Only sets the flag that makes refreshSharingFrame hold the region back, so that moving the frame
// during a pause does not start the sharing again.
void VQX3ContentSharingWindowController::pauseSharing() { m_sharingPaused = true; }

void VQX3ContentSharingWindowController::resumeSharing() {
    if (contentSharing()->isSharingPortionOfScreen()) {
        refreshSharingFrame();
    }
    m_sharingPaused = false;
}

// Arms the hiding again. While the pointer is over the toolbar, hideSharingToolbar gives up
// without setting a new timer, so without this call the toolbar would stay.
void VQX3ContentSharingWindowController::mouseExited() { setupSharingToolbarTimer(); }

// Builds the windows and connects them, in an order that matters: the compositing check comes
// before the toolbar, both windows before the state and the frame are applied, and the native
// window ids before the connection to the window handle.
void VQX3ContentSharingWindowController::setUp() {
    auto sharing = contentSharing();
    sharing->setContentSharingWindowDelegate(std::weak_ptr<VQX3ContentSharingWindowDelegate>(shared_from_this()));
    m_composited = desktopComposites();
    m_sharingWindow = new VQX3ContentSharingWindow(sharing);
    m_sharingWindow->isPortionOfScreenActive(sharing->isSharingPortionOfScreen());
    m_sharingWindow->installEventFilter(this);
    // Starting values for the event filter, which acts only on a real difference; without them the
    // first event could be taken for a move or resize by the user.
    m_frameTopLeft = m_sharingWindow->pos();
    m_frameSize = m_sharingWindow->size();
    connect(m_sharingWindow->resizableBorderedView(), &VQX3ContentSharingBorderView::windowDidEndLiveResize, this,
            &VQX3ContentSharingWindowController::windowDidEndLiveResize);
    setupToolbarChildWindow();
    // Escape ends a remote participant's control at once.
    qApp->installEventFilter(this);
    updateSharingState();
    setWindowFrame(sharing->sharingFrame());
    // Placed on the frame before it first shows (a display's frame comes later).
    updateToolbarFrame();
    // The frame is in the shared picture beneath the pen and the pointer.
    sharing->startScrapingWindow(quint32(m_sharingWindow->winId()), 1);
    // The observers and the timers hold the controller weakly, so a notification or timeout that
    // comes after it is gone does nothing and none of them prolongs its life.
    std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
    auto refresh = guardedObserver(weak, &VQX3ContentSharingWindowController::updateSharingState);
    auto& center = NotificationCenter::defaultCenter();
    const QVariant sdkSharing = QVariant::fromValue(sharing->contentSharingObject());
    for (const QString& name : {VQX3RemoteControlDidStartNotification, VQX3RemoteControlDidEndNotification}) {
        m_observers.push_back(center.addObserver(name, refresh, nullptr, sdkSharing));
    }
    // Capability changes are posted with the application's sharing object, while the remote
    // control notifications above come from the SDK's object. Each filter must name its own sender
    // or nothing would arrive.
    m_observers.push_back(center.addObserver(VQX3ContentSharingDidChangeCapabilitiesNotification, refresh, nullptr,
                                             QVariant::fromValue(sharing)));
    // The application's own windows are never offered for sharing.
    sharing->unshareableWindowsIDs().insert(quint32(m_sharingWindow->winId()));
    sharing->unshareableWindowsIDs().insert(quint32(m_toolbar->winId()));
    for (const QString& name : {VQX3CollaborationServiceDidBecomeAvailableNotification,
                                VQX3CollaborationServiceDidBecomeUnavailableNotification}) {
        // No sender is given, so these are taken from whichever object posts them.
        m_observers.push_back(center.addObserver(name, refresh));
    }
    // windowHandle() is null until the native window exists. The calls to winId() above have
    // created it by now, so this connection must stay after them.
    connect(m_sharingWindow->windowHandle(), &QWindow::screenChanged, this,
            &VQX3ContentSharingWindowController::windowDidChangeScreen);
    // The pointer's movement along the frame's top brings the toolbar back.
    m_trackingPoll = new QTimer(m_sharingWindow);
    m_trackingPoll->setInterval(TrackingPollMs);
    connect(m_trackingPoll, &QTimer::timeout, this, &VQX3ContentSharingWindowController::pollPointer);
}

// The toolbar is detached first, so nothing it does while closing calls back into a half-destroyed
// controller. Scraping stops before the windows whose ids it uses are removed. qApp is tested
// because the controller may outlive the application object.
VQX3ContentSharingWindowController::~VQX3ContentSharingWindowController() {
    if (m_toolbarWindowController) {
        m_toolbarWindowController->setToolbarDelegate({});
    }
    if (m_toolbar) {
        m_toolbar->setToolbarWindowDelegate({});
    }
    if (qApp) {
        qApp->removeEventFilter(this);
    }
    if (auto sharing = m_collaboration->contentSharing()) {
        sharing->stopScrapingAllWindows();
    }
    close();
}

void VQX3ContentSharingWindowController::showWindow() {
    auto sharing = contentSharing();
    m_sharingWindow->show();
    m_toolbar->show();
    addEventMonitors();
    // Taken as the starting place, so a pointer that is merely resting on the frame's top doesn't
    // count as movement at the first poll.
    m_lastPointer = QCursor::pos();
    if (m_trackingPoll) {
        m_trackingPoll->start();
    }
    if (sharing->isSharingApplicationWindow()) {
        // The shared window is in the picture already; the frame around it is not.
        sharing->stopScrapingWindow(quint32(m_sharingWindow->winId()));
    }
    // Only a region can be dragged by its toolbar, and not while the pen is on.
    m_toolbar->setMovable(sharing->isSharingPortionOfScreen() && !m_canvas);
    updateToolbarFrame();
}

// Also called by the one-second poll while an application's window is shared. It does nothing
// while the sharing is hidden or inactive.
void VQX3ContentSharingWindowController::didChangeActiveApplication() {
    if (m_sharingActive) {
        orderFrameWindows();
    }
}

// Keeps the frame and toolbar directly above a shared application window instead of above the
// whole desktop, so that a window covering the shared one covers its frame too. Runs on X11 only;
// elsewhere the stacking is left alone.
void VQX3ContentSharingWindowController::orderFrameWindows() {
    if (!m_sharingWindow || !m_toolbar || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    auto sharing = contentSharing();
    const auto shared = sharing->isSharingApplicationWindow() ? sharing->sharingApplicationWindow() : nullptr;
    if (shared && shared->winId()) {
        const auto frameId = quint32(m_sharingWindow->winId());
        // The frame goes above the shared window first and the toolbar above the frame second,
        // since the toolbar is placed relative to the frame's new position.
        X11WindowList::stackJustAbove(frameId, shared->winId());
        X11WindowList::stackJustAbove(quint32(m_toolbar->winId()), frameId);
        m_orderedAboveSharedWindow = true;
        // Made once, however often this method runs. It repeats the stacking every second, because
        // other windows may be raised in between.
        if (!m_activationPoll) {
            m_activationPoll = new QTimer(m_sharingWindow);
            m_activationPoll->setInterval(1000);
            connect(m_activationPoll, &QTimer::timeout, this,
                    &VQX3ContentSharingWindowController::didChangeActiveApplication);
            m_activationPoll->start();
        }
        return;
    }
    if (m_activationPoll) {
        m_activationPoll->stop();
        m_activationPoll->deleteLater();
    }
    // The flag lets this happen once, on leaving a shared window; later calls don't restack
    // windows that are already on top.
    if (m_orderedAboveSharedWindow) {
        // Back to the status level: above every other window.
        m_orderedAboveSharedWindow = false;
        X11WindowList::keepAbove(quint32(m_sharingWindow->winId()));
        X11WindowList::keepAbove(quint32(m_toolbar->winId()));
    }
}

// Turns on only the part of eventFilter that looks at mouse releases. Escape and the frame's own
// moves are handled whether or not this flag is set.
void VQX3ContentSharingWindowController::addEventMonitors() {
    // Once: the application's event filter is installed already (for Escape as well).
    m_localEventMonitor = true;
}

void VQX3ContentSharingWindowController::mouseUp(QMouseEvent* event) {
    // One release reaches the window and then its widgets: it counts once.
    if (event->timestamp() == m_lastMouseUpTime && event->globalPosition() == m_lastMouseUpAt) {
        return;
    }
    m_lastMouseUpTime = event->timestamp();
    m_lastMouseUpAt = event->globalPosition();
    if (!contentSharing()->isSharingPortionOfScreen()) {
        return;
    }
    // A release brings the region back onto a screen at once. The flag stays set for
    // windowDidMove, so that a move which arrives only after the release is corrected as well.
    m_shouldUpdateWindowLocation = true;
    updateWindowLocation();
}

// The top strip of the frame in desktop coordinates, across its full width. For a frame at (100,
// 50) that is 800 wide, it starts at (100, 50) and is 800 wide and ToolbarStripHeight high.
QRect VQX3ContentSharingWindowController::trackingArea() const {
    if (!m_sharingWindow) {
        return QRect();
    }
    const QRect frame = m_sharingWindow->geometry();
    return QRect(frame.x(), frame.y(), frame.width(), VQX3SharingGeometry::ToolbarStripHeight);
}

void VQX3ContentSharingWindowController::pollPointer() {
    if (!m_sharingWindow || !m_sharingWindow->isVisible()) {
        return;
    }
    const QPoint now = QCursor::pos();
    // Only movement counts. A pointer left lying in the strip doesn't restart the delay, so the
    // toolbar can still hide.
    if (now == m_lastPointer) {
        return;
    }
    m_lastPointer = now;
    if (trackingArea().contains(now)) {
        mouseMoved();
    }
}

// Each movement in the strip shows the toolbar and starts its hiding delay from the beginning.
void VQX3ContentSharingWindowController::mouseMoved() {
    showSharingToolbarAndHideSharingIndicator();
    setupSharingToolbarTimer();
}

// Stops the polling and removes the windows. The destructor calls this as well, after a possible
// earlier call; a second deleteLater on the same widget has no further effect. The timers parented
// to the frame window go with it.
void VQX3ContentSharingWindowController::close() {
    m_localEventMonitor = false;
    if (m_trackingPoll) {
        m_trackingPoll->stop();
    }
    if (m_toolbarWindowController) {
        m_toolbarWindowController->close();
    }
    // Off the screen at once; the widgets go once their events are done.
    for (QWidget* window : {static_cast<QWidget*>(m_pointerWindow), static_cast<QWidget*>(m_toolbar),
                            static_cast<QWidget*>(m_sharingWindow)}) {
        if (window) {
            window->hide();
            window->deleteLater();
        }
    }
}

bool VQX3ContentSharingWindowController::desktopComposites() {
    // Wayland always composites, and a window drawn off the screen has no desktop
    // beneath; an X11 desktop does only while a compositing manager runs.
    return QGuiApplication::platformName() != QLatin1String("xcb") || X11Compositing::isCompositingManagerRunning();
}

void VQX3ContentSharingWindowController::drawingDidStart() {
    if (m_toolbarWindowController) {
        m_toolbarWindowController->closeColorPickerPopover();
    }
}

// Around an application's window only the stacking is renewed. For a region, the canvas is fitted
// first, then the frame is clamped and sent, and the toolbar follows the result.
void VQX3ContentSharingWindowController::windowDidResize() {
    auto sharing = contentSharing();
    if (sharing->isSharingApplicationWindow()) {
        orderFrameWindows();
        return;
    }
    if (!sharing->isSharingPortionOfScreen()) {
        return;
    }
    if (m_canvas) {
        // The pen reaches the whole region, however it was resized.
        m_canvas->setGeometry(m_sharingWindow->rect().adjusted(4, 4, -6, -6));
    }
    updateWindowLocation();
    updateToolbarFrame();
}

void VQX3ContentSharingWindowController::windowDidEndLiveResize() {
    if (contentSharing()->isSharingPortionOfScreen()) {
        refreshSharingFrame();
    }
}

// Takes the first source that applies: the m_screens function if one is set, then the sharing's
// displays, then Qt's own screens when no displays are known.
QList<QRect> VQX3ContentSharingWindowController::screens() const {
    if (m_screens) {
        return m_screens();
    }
    QList<QRect> frames;
    for (const auto& display : contentSharing()->sortedAvailableDisplays()) {
        frames << display->frame();
    }
    if (frames.isEmpty()) {
        for (QScreen* screen : QGuiApplication::screens()) {
            frames << screen->geometry();
        }
    }
    return frames;
}

// Returns a null rectangle when no screen matches the frame, which callers test with isEmpty().
QRect VQX3ContentSharingWindowController::screenFor(const QRect& frame) const {
    const auto all = screens();
    const int index = Geometry::displayIndexForFrame(frame, all);
    return index >= 0 ? all.at(index) : QRect();
}

// Moves the frame to the area the sharing reports. For a region this is done only when it was
// started from the menu; otherwise the user's own frame decides the region, and applying the
// reported one would work against the drag.
void VQX3ContentSharingWindowController::setWindowFrame(const QRect& frame) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("setWindowFrame:"),
                   ClassName);
    if (!m_sharingWindow) {
        VQX3Log::error("[%@] There is no sharing window - frame cannot be update. { Called from: %@ }", ClassName,
                       ClassName);
        return;
    }
    auto sharing = contentSharing();
    const bool region = sharing->isSharingPortionOfScreen();
    if (!region || sharing->portionSharingStartedFromMenuNode()) {
        if (!sharing->isSharingApplicationWindow() && m_canvas) {
            m_toolbar->drawingButton()->setChecked(false);
        }
        // The frame lies around the shared area; a region's frame keeps 10 around it. A
        // whole display's frame is that display's.
        QRect windowFrame = region ? frame.adjusted(-Geometry::RegionInset, -Geometry::RegionInset,
                                                    Geometry::RegionInset, Geometry::RegionInset)
                                   : frame;
        const bool fullScreen = sharing->isSharingFullScreen();
        // The frame passed in is replaced by the display's own when that display is known and not
        // empty; if not, the frame passed in is used.
        if (fullScreen && sharing->currentDisplayId()) {
            const auto display = sharing->availableDisplays().value(*sharing->currentDisplayId());
            if (display && !display->frame().isEmpty()) {
                windowFrame = display->frame();
            }
        }
        const QString described = QStringLiteral("{{%1, %2}, {%3, %4}}")
                                      .arg(windowFrame.x())
                                      .arg(windowFrame.y())
                                      .arg(windowFrame.width())
                                      .arg(windowFrame.height());
        if (fullScreen) {
            // A whole display's frame is applied half a second later.
            std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
            // Both the controller and the window may be gone by then, so both are tested. The
            // region state is read again when the delay is over, since the kind of sharing may
            // have changed meanwhile.
            dispatchAfter(FullScreenFrameDelay, [weak, windowFrame, described] {
                auto self = weak.lock();
                if (!self || !self->m_sharingWindow) {
                    return;
                }
                VQX3Log::info("[%@] will set window frame after delay : %@", ClassName, described);
                self->m_sharingWindow->setFrame(windowFrame);
                self->m_sharingWindow->isPortionOfScreenActive(self->contentSharing()->isSharingPortionOfScreen());
                self->updateToolbarFrame();
            });
        } else {
            VQX3Log::info("[%@] will set window frame : %@", ClassName, described);
            m_sharingWindow->setFrame(windowFrame);
        }
        // Used up here, so the next frame reported for a region is ignored unless the flag has
        // been set again.
        sharing->setPortionSharingStartedFromMenuNode(false);
    }
    // A whole display's frame is placed with its toolbar once applied, above.
    if (!sharing->isSharingFullScreen()) {
        m_sharingWindow->isPortionOfScreenActive(region);
        updateToolbarFrame();
    }
    // Must come after the frame has been applied, because the canvas is measured from the window's
    // new size.
    if (region && m_canvas) {
        m_canvas->setGeometry(m_sharingWindow->rect().adjusted(4, 4, -6, -6));
    }
}

// Places the toolbar for the frame's current position and decides which of toolbar and label is to
// be seen. m_upToolbarPosition is set before anything else because the showing, the hiding timer
// and the slide all read it.
void VQX3ContentSharingWindowController::updateToolbarFrame() {
    if (!m_sharingWindow || !m_toolbar) {
        return;
    }
    const QRect frame = m_sharingWindow->geometry();
    const auto placement =
        Geometry::toolbarPlacement(frame, screenFor(frame), contentSharing()->isSharingPortionOfScreen());
    m_upToolbarPosition = placement.up;
    if (m_upToolbarPosition) {
        showSharingToolbarAndHideSharingIndicator();
    }
    m_toolbar->setGeometry(placement.window);
    m_toolbar->setToolbarInTopPosition(m_upToolbarPosition);
    orderFrameWindows();
    // Raising the toolbar above a shared application's window would undo the stacking that
    // orderFrameWindows has just set.
    if (!contentSharing()->isSharingApplicationWindow()) {
        m_toolbar->raise();
    }
    // The label shows beside a toolbar above the frame; under a toolbar inside it, it
    // starts out of view.
    m_sharingWindow->setBottomConstraint(m_upToolbarPosition ? 0 : VQX3ContentSharingWindow::LabelSlideDistance);
    m_sharingWindow->setSharingIndicatorHidden((contentSharing()->isSharingFullScreen() && m_upToolbarPosition) ||
                                               contentSharing()->isRemoteControlActive());
    setupSharingToolbarTimer();
}

// Stops the earlier timer first, so the delay counts from the latest call. A toolbar above the
// frame covers nothing that is shared and gets no timer, so it stays.
void VQX3ContentSharingWindowController::setupSharingToolbarTimer() {
    if (m_hideBottomBarTimer) {
        m_hideBottomBarTimer->stopTimer();
        m_hideBottomBarTimer.reset();
    }
    if (m_upToolbarPosition) {
        return;
    }
    std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
    m_hideBottomBarTimer = VQX3Timer::scheduledTimerWithTimeInterval(ToolbarHideDelay, false, [weak] {
        if (auto self = weak.lock()) {
            self->hideSharingToolbar();
        }
    });
}

void VQX3ContentSharingWindowController::hideSharingToolbar() {
    // Armed again when the pointer leaves it.
    if (!m_toolbar || m_toolbar->mouseEntered()) {
        return;
    }
    m_sharingToolbarHidden = true;
    std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
    const int out =
        m_upToolbarPosition ? VQX3SharingGeometry::ToolbarStripHeight : -VQX3SharingGeometry::ToolbarStripHeight;
    m_toolbar->slideStripTo(out, SlideDurationMs, [weak] {
        // Tested again when the slide ends: the frame may have moved meanwhile and put the toolbar
        // above it, and updateToolbarFrame has then already placed the label.
        if (auto self = weak.lock(); self && !self->m_upToolbarPosition) {
            self->showSharingActiveIndicator();
        }
    });
}

void VQX3ContentSharingWindowController::showSharingActiveIndicator() {
    if (m_sharingWindow) {
        m_sharingWindow->setStateLabelSlidOut(false);
    }
}

// Without a frame window the completion is dropped, not run, so whatever was to follow the label
// does not happen.
void VQX3ContentSharingWindowController::hideSharingActiveIndicatorWithCompletionHandler(
    std::function<void()> completion) {
    if (!m_sharingWindow) {
        return;
    }
    m_sharingWindow->setStateLabelSlidOut(true, std::move(completion));
}

void VQX3ContentSharingWindowController::showSharingToolbar() {
    m_sharingToolbarHidden = false;
    if (m_toolbar) {
        m_toolbar->slideStripTo(0, SlideDurationMs);
    }
}

void VQX3ContentSharingWindowController::showSharingToolbarAndHideSharingIndicator() {
    if (m_upToolbarPosition) {
        showSharingToolbar();
        return;
    }
    // The label first slides out of view, then the toolbar comes.
    std::weak_ptr<VQX3ContentSharingWindowController> weak = weak_from_this();
    // If the pointer moves again before the label is out, a second call replaces the slide, and
    // the completion of the first runs at once. The toolbar then comes earlier than the full slide
    // would allow.
    hideSharingActiveIndicatorWithCompletionHandler([weak] {
        if (auto self = weak.lock()) {
            self->showSharingToolbar();
        }
    });
}

// Brings colour, label and buttons in line with the sharing. The cases are tested in order of
// weight: a lost service hides all others, remote control comes before active sharing, and what
// remains is shown as paused.
void VQX3ContentSharingWindowController::updateSharingState() {
    if (!m_sharingWindow || !m_toolbar) {
        return;
    }
    auto sharing = contentSharing();
    m_sharingActive = sharing->isContentSharingActive();
    const bool region = sharing->isSharingPortionOfScreen();
    const bool labelHidden = !region && m_upToolbarPosition;
    bool barShown = false;
    if (!m_collaboration->isServiceAvailable()) {
        m_sharingWindow->setupBordersColorForKeyPath(QStringLiteral("VQX3MidBlue"));
        m_sharingWindow->setSharingStateImage(QStringLiteral("container-blue"));
        m_sharingWindow->setStateText(
            VQX3LocalizedString("VQX3CollaborationUnavailableError.MessageShort", "Reconnecting…"));
        // Shown even where the label is hidden in the other states, so a lost connection can be
        // seen wherever the toolbar lies.
        m_sharingWindow->setSharingIndicatorHidden(false);
    } else if (sharing->isRemoteControlActive()) {
        m_sharingWindow->setupBordersColorForKeyPath(QStringLiteral("VQX3PresenceRed"));
        // Remote control is announced by the toolbar's bar, which takes the place of the label.
        m_sharingWindow->setSharingIndicatorHidden(true);
        barShown = true;
    } else if (sharing->isContentSharingActive()) {
        m_sharingWindow->setupBordersColorForKeyPath(QStringLiteral("VQX3MidOrange"));
        m_sharingWindow->setSharingStateImage(QStringLiteral("container-orange"));
        m_sharingWindow->setStateText(VQX3LocalizedString("VQX3ContentSharing.state.active", "ACTIVE SHARING"));
        m_sharingWindow->setSharingIndicatorHidden(labelHidden);
        // Active sharing ends the pause, whoever resumed it. Clearing the flag lets
        // refreshSharingFrame send the region again.
        if (m_sharingPaused) {
            m_toolbar->updatePauseButtonsForPausedSharing(false);
            m_sharingPaused = false;
        }
    } else {
        m_sharingWindow->setupBordersColorForKeyPath(QStringLiteral("VQX3MidBlue"));
        m_sharingWindow->setSharingStateImage(QStringLiteral("container-blue"));
        m_sharingWindow->setStateText(VQX3LocalizedString("VQX3ContentSharing.state.paused", "SHARING IS PAUSED"));
        m_sharingWindow->setSharingIndicatorHidden(labelHidden);
    }
    m_toolbar->setRemoteControlBar(barShown, sharing->remoteControllerDisplayName());
    // Follows the remote control itself and not barShown: when the service is lost during remote
    // control the bar is not shown, yet the button stays enabled.
    m_toolbar->endRemoteControlButton()->setEnabled(sharing->isRemoteControlActive());
    // One capability governs changing the screen and pausing; offering remote control needs the
    // sharing's own permission as well.
    const bool allowed = KXCapability::isAllowed(m_collaboration->contentSharingCapability());
    m_toolbar->changeScreenButton()->setEnabled(allowed);
    m_toolbar->pauseButton()->setEnabled(allowed);
    m_toolbar->remoteControlButton()->setEnabled(allowed && sharing->isOfferRemoteControlAllowed());
    // The pause button follows what the sharing is, not what was clicked.
    m_toolbar->updatePauseButtonsForPausedSharing(!sharing->isContentSharingActive() && sharing->isPresenting());
}

void VQX3ContentSharingWindowController::contentSharingDidPause(bool paused) {
    VQX3Log::debug("[%@] Content Sharing Did Pause: %hhd. { Called from: %@ }", ClassName, paused, ClassName);
    m_sharingPaused = paused;
    if (m_toolbar) {
        m_toolbar->updatePauseButtonsForPausedSharing(paused);
    }
    // Runs last and decides: if the sharing still reports itself active, the flag set above is
    // cleared again and the buttons follow the real state.
    updateSharingState();
}

void VQX3ContentSharingWindowController::didHideWindow() {
    // Cleared so that the one-second poll doesn't restack windows that are hidden.
    m_sharingActive = false;
    if (m_toolbar) {
        m_toolbar->hide();
    }
    if (m_sharingWindow) {
        m_sharingWindow->hide();
    }
}

void VQX3ContentSharingWindowController::didShowWindow() {
    m_sharingActive = true;
    if (m_toolbar) {
        m_toolbar->show();
    }
    if (m_sharingWindow) {
        m_sharingWindow->show();
    }
    // Stacked once both windows are shown, since showing them can change their place among the
    // others.
    orderFrameWindows();
}

void VQX3ContentSharingWindowController::willStartSharingAppWindow() {
    if (m_canvas && m_toolbar) {
        m_toolbar->drawingButton()->setChecked(false);
    }
}

void VQX3ContentSharingWindowController::moveRegionBy(const QPoint& delta) {
    if (!m_sharingWindow || !contentSharing()->isSharingPortionOfScreen()) {
        return;
    }
    // The frame follows the toolbar it hangs from; its move sends the region.
    m_toolbar->move(m_toolbar->pos() + delta);
    // This move comes back through eventFilter to windowDidMove, which sends the region and places
    // the toolbar anew. Bringing the region back onto a screen is left to the release in mouseUp.
    m_sharingWindow->move(m_sharingWindow->pos() + delta);
}

void VQX3ContentSharingWindowController::windowDidMove() {
    auto sharing = contentSharing();
    if (sharing->isSharingPortionOfScreen()) {
        refreshSharingFrame();
        // Cleared before the correction, because moving the frame back raises another move event
        // that leads here again; with the flag still set that would repeat the correction.
        if (std::exchange(m_shouldUpdateWindowLocation, false)) {
            updateWindowLocation();
        }
    } else if (sharing->isSharingApplicationWindow()) {
        orderFrameWindows();
    }
}

void VQX3ContentSharingWindowController::windowDidChangeScreen() {
    if (!m_sharingWindow) {
        return;
    }
    // An empty result is not stored, so the last real screen remains known for a frame that has
    // left them all.
    if (const QRect screen = screenFor(m_sharingWindow->geometry()); !screen.isEmpty()) {
        m_lastScreenWithSharingWindow = screen;
    }
}

// Brings a region's frame back within a screen and sends the result. The frame is set only when
// clamping changed it, so a frame that already fits causes no further move events.
void VQX3ContentSharingWindowController::updateWindowLocation() {
    if (!m_sharingWindow || !contentSharing()->isSharingPortionOfScreen()) {
        return;
    }
    const QRect frame = m_sharingWindow->geometry();
    QRect screen = screenFor(frame);
    if (screen.isEmpty()) {
        // Off every screen: back onto the one it was last on.
        screen = m_lastScreenWithSharingWindow;
    }
    if (!screen.isEmpty()) {
        const QRect clamped = Geometry::clampRegion(frame, screen);
        if (clamped != frame) {
            m_sharingWindow->setFrame(clamped);
        }
    }
    m_sharingWindow->update();
    refreshSharingFrame();
}

// Turns the frame's place into a display and a region on it, and sends both. It is the common end
// of moves, resizes and releases for a region.
void VQX3ContentSharingWindowController::refreshSharingFrame() {
    if (!m_sharingWindow) {
        return;
    }
    const QRect frame = m_sharingWindow->geometry();
    auto sharing = contentSharing();
    // The display the frame lies on, with the region relative to it.
    const auto displays = sharing->sortedAvailableDisplays();
    // Built in the same order as displays, so the index found among the frames also picks the
    // matching display.
    QList<QRect> frames;
    for (const auto& display : displays) {
        frames << display->frame();
    }
    const int index = Geometry::displayIndexForFrame(frame, frames);
    // The frame's origin, its lower-left corner, must lie on a screen.
    const QPoint origin(frame.x(), frame.y() + frame.height() - 1);
    // With a single screen starting at 0, a frame at x = -5 has its corner outside and is not
    // sent, even though nearly all of it can be seen. updateWindowLocation is what brings such a
    // frame back.
    const bool onScreen =
        std::any_of(frames.cbegin(), frames.cend(), [&origin](const QRect& screen) { return screen.contains(origin); });
    if (index < 0 || !onScreen) {
        VQX3Log::warn("[%@] Sharing frame cannot be update because it's outside the screen. { Called from: %@ }",
                      ClassName, ClassName);
        return;
    }
    if (!frames.at(index).isEmpty()) {
        m_lastScreenWithSharingWindow = frames.at(index);
    }
    // During a pause only the sending is left out. The screen is still remembered and the toolbar
    // still follows the frame.
    if (!m_sharingPaused) {
        sharing->startSharingRegionWithDisplayId(displays.at(index)->displayId(),
                                                 QRectF(Geometry::regionToSend(frame, frames.at(index))));
    }
    updateToolbarFrame();
}

// Turning the pen off removes the canvas and its strokes with it; turning it on makes a new, empty
// one. The scraping is started again each time, after the window's input state has changed.
void VQX3ContentSharingWindowController::selectDrawingTool(bool on) {
    auto sharing = contentSharing();
    if (!on) {
        if (m_canvas) {
            m_canvas->deleteLater();
            // Emptied at once, since deleteLater removes the widget only later and the test of
            // m_canvas further down must already find the pen gone.
            m_canvas = nullptr;
        }
        // The frame lets the pointer through again.
        m_sharingWindow->setDrawingActive(false);
        sharing->startScrapingWindow(quint32(m_sharingWindow->winId()), 1);
    } else {
        // The first use of the pen, before a colour was picked, takes the default and tells the
        // toolbar, so that both show the same one.
        if (!m_drawingColor.isValid()) {
            m_drawingColor = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ColorPickerColor9"));
            m_toolbar->setColor(m_drawingColor);
        }
        const QRect content = m_sharingWindow->rect();
        const QRect area = sharing->isSharingPortionOfScreen() ? content.adjusted(4, 4, -6, -6) : content;
        // A desktop that cannot show through the canvas shows what lay beneath it.
        QPixmap beneath;
        // The picture must be taken before the canvas is shown, or it would contain the canvas
        // itself.
        if (!m_composited) {
            if (QScreen* screen = m_sharingWindow->screen()) {
                const QRect global(m_sharingWindow->mapToGlobal(area.topLeft()), area.size());
                // grabWindow expects coordinates within the screen. On a screen starting at x =
                // 1920, a global x of 2024 becomes 104.
                beneath = screen->grabWindow(0, global.x() - screen->geometry().x(),
                                             global.y() - screen->geometry().y(), global.width(), global.height());
            }
        }
        m_sharingWindow->setDrawingActive(true);
        m_canvas = new VQX3ScreenSharingDrawingCanvasView(m_drawingColor, m_sharingWindow);
        m_canvas->setBackdrop(beneath);
        m_canvas->setGeometry(area);
        // Behind the border, the corner markers and the label.
        m_canvas->lower();
        m_canvas->show();
        connect(m_canvas, &VQX3ScreenSharingDrawingCanvasView::drawingDidStart, this,
                &VQX3ContentSharingWindowController::drawingDidStart);
        // With the pen on, the frame window carries the strokes and is scraped with 2, as the
        // pointer window is, instead of the 1 it has as a plain frame.
        sharing->startScrapingWindow(quint32(m_sharingWindow->winId()), 2);
    }
    m_toolbar->setMovable(sharing->isSharingPortionOfScreen() && !m_canvas);
    // The frame, shown again to take or pass the pointer, stays under its toolbar.
    if (!sharing->isSharingApplicationWindow()) {
        m_toolbar->raise();
    }
}

void VQX3ContentSharingWindowController::selectMarkerTool(bool on) {
    auto sharing = contentSharing();
    if (!on) {
        if (m_pointerWindow) {
            // The id has to be read and the scraping stopped while the window still exists.
            sharing->stopScrapingWindow(quint32(m_pointerWindow->winId()));
            m_pointerWindow->deleteLater();
            m_pointerWindow = nullptr;
        }
        return;
    }
    setupPointerWindow();
    sharing->startScrapingWindow(quint32(m_pointerWindow->winId()), 2);
}

// Makes the pointer window without a Qt parent, so it doesn't follow the frame by itself;
// eventFilter moves it along. It lives until the tool is turned off or the controller closes.
void VQX3ContentSharingWindowController::setupPointerWindow() {
    auto* pointer = new QWidget;
    pointer->setObjectName(VQX3AutomationContentSharingPointerIdentifier);
    pointer->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.pointer", "Pointer"));
    pointer->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    pointer->setAttribute(Qt::WA_TranslucentBackground);
    pointer->setGeometry(Geometry::pointerWindowFrame(m_sharingWindow->geometry()));
    // The picture lies along the window's bottom edge; dragging it drags its window.
    auto* picture = new VQX3DragableImageView(pointer);
    picture->setAccessibleName(pointer->accessibleName());
    picture->setGeometry(Geometry::pointerPictureFrame());
    picture->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QPixmap image = QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-pointer")));
    picture->setPixmap(image);
    // Only the picture is the window's, on any desktop.
    pointer->setMask(image.isNull() ? QRegion(picture->geometry())
                                    : QRegion(image.mask()).translated(picture->geometry().topLeft()));
    pointer->installEventFilter(this);
    pointer->show();
    pointer->raise();
    pointer->activateWindow();
    // Stored only after the window has been shown, so the move events of showing it are not taken
    // by eventFilter for a drag.
    m_pointerWindow = pointer;
    contentSharing()->unshareableWindowsIDs().insert(quint32(pointer->winId()));
}

// Installed on the application as well as on the frame and pointer windows, so one event for these
// windows can pass here twice. The tests below compare with the last known values for that reason.
bool VQX3ContentSharingWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && m_sharingWindow && watched == m_sharingWindow.data()) {
        // A move may be told more than once; it counts when the place changed.
        const QPoint now = static_cast<QMoveEvent*>(event)->pos();
        // Stores the new place and takes the difference in one step. A move from (100, 100) to
        // (130, 90) gives (30, -10); the same event seen a second time gives zero and is ignored.
        const QPoint delta = now - std::exchange(m_frameTopLeft, now);
        if (!delta.isNull()) {
            if (m_pointerWindow) {
                // The pointer window is the frame's child: it moves with it.
                m_pointerWindow->move(m_pointerWindow->pos() + delta);
            }
            windowDidMove();
        }
    }
    if (event->type() == QEvent::Resize && m_sharingWindow && watched == m_sharingWindow.data()) {
        const QSize now = static_cast<QResizeEvent*>(event)->size();
        if (std::exchange(m_frameSize, now) != now) {
            windowDidResize();
        }
    }
    if (event->type() == QEvent::Move && m_pointerWindow && watched == m_pointerWindow.data()) {
        windowDidMove();
    }
    if (m_localEventMonitor && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QWidget* window = nullptr;
        // A release is seen first for the native window and then for its widget. Both are traced
        // back to one of our top-level windows, and mouseUp sorts out the repetition.
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            window = widget->window();
        } else if (auto* handle = qobject_cast<QWindow*>(watched)) {
            for (QWidget* ours : {static_cast<QWidget*>(m_sharingWindow), static_cast<QWidget*>(m_toolbar)}) {
                if (ours && ours->windowHandle() == handle) {
                    window = ours;
                }
            }
        }
        if (window && (window == m_sharingWindow.data() || window == m_toolbar.data())) {
            mouseUp(static_cast<QMouseEvent*>(event));
        }
    }
    // Escape is swallowed only when it ends an established remote control. Otherwise it goes on to
    // the widget that has the keyboard, since this filter sees the keys of the whole application.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto sharing = m_collaboration->contentSharing();
        if (sharing && sharing->isRemoteControlActive() &&
            sharing->remoteControlState() == VQX3ContentSharing::RemoteControlState::Established) {
            sharing->endRemoteControl();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
