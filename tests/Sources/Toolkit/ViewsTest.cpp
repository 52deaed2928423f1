/*
 * Drives the toolkit's widgets through real Qt events and checks what they pass on, what they keep
 * and how they size themselves. Small recording widgets and delegates count the presses, hovers
 * and paints that reach them, and each test compares those counts before and after a step. Some
 * effects are checked straight after the call and others only once pending events have run, so
 * where processEvents stands is part of what a test says.
 */
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3RetiredWidget.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"
#include "Sources/Toolkit/VQX3Tables.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Counts the times it is drawn.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Records the presses that reach it.
class PressRecorder : public QWidget {
public:
    int presses = 0;

protected:
    // Does not call the base handler, which would ignore the press and let it travel on to the
    // parent. Wheel events go into the same count.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void wheelEvent(QWheelEvent*) override { ++presses; }
};

// Counts the press before running onPress, so a callback that looks at the count already sees the
// current one included.
struct ClickDelegate : VQX3MouseClickHandlerViewDelegate {
    int presses = 0;
    std::function<void()> onPress;
    void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView*) override {
        ++presses;
        if (onPress) {
            onPress();
        }
    }
};

struct TableDelegate : VQX3ClickableTableViewDelegate {
    std::vector<qint64> clicks;
    // Each entry is the row under the pointer followed by the previous row, in the order the table
    // reports them.
    std::vector<std::pair<qint64, qint64>> hovers;
    void tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) override { clicks.push_back(row); }
    void tableViewMouseDidHoverAtRowIndex(VQX3ClickableTableView*, qint64 row, qint64 previous) override {
        hovers.emplace_back(row, previous);
    }
};
} // namespace

TEST(ViewsTest, ContainerKeepsOneContentAndSwitchesItsSizeRules) {
    QWidget window;
    auto* container = new VQX3ContainerView(&window);
    // An empty container follows this rule at once. The rule for a full one, set next, is only
    // kept for later, so the maximum width is still 0 afterwards.
    container->setEmptyContainerConstraintsArray(
        {VQX3NSLayoutConstraintExtension::constraintForConstantWidth(0, container)});
    container->setFullContainerConstraintsArray(
        {VQX3NSLayoutConstraintExtension::constraintForWidth(120, container, VQX3LayoutRelation::GreaterThanOrEqual)});
    EXPECT_EQ(container->maximumWidth(), 0);

    container->addSubview(new QLabel("one"));
    auto* second = new QLabel("two");
    // A second content replaces the first instead of joining it. Both size rules switch as well:
    // the 120 minimum comes in and the maximum of 0 is lifted to Qt's value for no limit.
    container->addSubview(second);
    TestSupport::processEvents();
    EXPECT_EQ(container->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(container->contentView(), second);
    EXPECT_EQ(container->minimumWidth(), 120);
    EXPECT_EQ(container->maximumWidth(), QWIDGETSIZE_MAX);

    // The content is deleted directly, without telling the container, which has to notice and go
    // back to its empty rule without an event pass. Both bounds are checked because a minimum of
    // 120 left behind would contradict a maximum of 0.
    delete second;
    EXPECT_EQ(container->maximumWidth(), 0);
    EXPECT_EQ(container->minimumWidth(), 0);
}

TEST(ViewsTest, CoverSwallowsPressesAndOverlayLetsThemThrough) {
    PressRecorder host;
    host.resize(200, 100);
    auto* cover = new VQX3CoverView(std::nullopt, "No camera", std::nullopt, Qt::white, 0.8, &host);
    cover->setGeometry(host.rect());
    host.show();
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(host.presses, 0);
    EXPECT_EQ(cover->messageTextField()->palette().color(QPalette::WindowText),
              VQX3ColorExtension::colorForKeyPath("VQX3Black"));
    // The text keeps 10 free on either side, 200 - 20 = 180, and is centred vertically: (100 - 20)
    // / 2 = 40.
    EXPECT_EQ(VQX3CoverView::messageFrame(QSize(200, 100), 20, 0), QRect(10, 40, 180, 20));
    // For a cover made as above, an image given later creates no image view.
    cover->setImage(QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_EQ(cover->imageView(), nullptr);
    // The cover fills the host, so it has to go before childAt can tell anything about the
    // overlay.
    delete cover;

    VQX3OverlayView* overlay = VQX3OverlayView::addOverlayToView(&host);
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_EQ(host.childAt(50, 50), nullptr); // the overlay does not take the pointer
    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(host.presses, 1);
}

TEST(ViewsTest, ExpandableAndAutocompressingViews) {
    VQX3ExpandableView expandable;
    auto* content = new QLabel("content");
    // The minimum height is what the view opens to, 40 here, so an expanded view needs a content
    // that states one.
    content->setMinimumSize(80, 40);
    expandable.setContentView(content);
    EXPECT_EQ(expandable.containerView()->maximumHeight(), 0);
    expandable.setExpanded(true);
    EXPECT_EQ(expandable.containerView()->maximumHeight(), 40);
    content->setMinimumHeight(60);
    // Growth of the content while expanded is checked after an event pass, unlike setExpanded,
    // which takes effect at once.
    TestSupport::processEvents();
    EXPECT_EQ(expandable.containerView()->maximumHeight(), 60);
    expandable.setExpanded(false);
    EXPECT_EQ(expandable.containerView()->maximumHeight(), 0);

    VQX3AutocompressingView panel;
    // An empty panel is not compressed until it is asked to be. The request covers one direction
    // only, as the last check of this test shows.
    EXPECT_FALSE(panel.isCompressedHorizontally());
    panel.setShouldCompressHorizontally(true);
    EXPECT_EQ(panel.maximumWidth(), 0);
    // Making the child with the panel as parent is enough to open it, with no layout or event pass
    // in between.
    auto* child = new QLabel("x", &panel);
    EXPECT_EQ(panel.maximumWidth(), QWIDGETSIZE_MAX);
    delete child;
    TestSupport::processEvents();
    EXPECT_TRUE(panel.isCompressedHorizontally());
    EXPECT_FALSE(panel.isCompressedVertically());
}

// The widgets stand side by side without overlapping, so each click concerns one of them, and the
// host's count shows whether the press went on to the parent.
TEST(ViewsTest, MouseViews) {
    PressRecorder host;
    host.resize(300, 100);
    auto* click = new VQX3MouseClickHandlerView(&host);
    click->setGeometry(0, 0, 50, 50);
    auto delegate = std::make_shared<ClickDelegate>();
    click->setMouseClickDelegate(delegate);
    auto* consuming = new VQX3MouseEventConsumingView(&host);
    consuming->setGeometry(60, 0, 50, 50);
    auto* view = new VQX3View(&host);
    view->setGeometry(120, 0, 50, 50);
    auto* inner = new PressRecorder;
    inner->setParent(view);
    inner->setGeometry(0, 0, 50, 50);
    auto* line = new VQX3LineView(&host);
    line->setGeometry(180, 0, 50, 50);
    line->setConsumeMouseEvents(true);
    host.show();

    // The press goes on to the parent first, then the delegate hears of it.
    int parentPressesSeenByDelegate = -1;
    delegate->onPress = [&] { parentPressesSeenByDelegate = host.presses; };
    QTest::mouseClick(click, Qt::LeftButton);
    EXPECT_EQ(delegate->presses, 1);
    EXPECT_EQ(host.presses, 1);
    EXPECT_EQ(parentPressesSeenByDelegate, 1);
    QTest::mouseClick(consuming, Qt::LeftButton);
    EXPECT_EQ(host.presses, 1);
    // Takes the view and its children out of hit testing: the point (130, 10) lies inside both
    // view and inner, yet the host finds no child there.
    view->setUserInteractionEnabled(false);
    EXPECT_EQ(host.childAt(130, 10), nullptr);
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(host.presses, 1);
    // These samples show that 180 is reported and 271 is not; the limit lies somewhere between
    // them.
    EXPECT_TRUE(VQX3ResizingView::reportsPosition(180));
    EXPECT_FALSE(VQX3ResizingView::reportsPosition(271));
    // The rectangle is 3 taller than the view. In the first case the extra lies above the top
    // edge, from -3 to 40, and in the second below the bottom, from 0 to 43, so the rounding on
    // that side starts outside the painted area.
    EXPECT_EQ(VQX3RoundCornersView::roundedRect(QSizeF(100, 40), false), QRectF(0, -3, 100, 43));
    EXPECT_EQ(VQX3RoundCornersView::roundedRect(QSizeF(100, 40), true), QRectF(0, 0, 100, 43));
}

TEST(ViewsTest, HandlesShowTheirCursorsAndImagesMoveTheirWindows) {
    // A drag handle: up-down over it, the arrow from the release until it is entered again.
    QWidget host;
    host.resize(200, 100);
    auto* handle = new VQX3DragableView(&host);
    handle->setGeometry(0, 40, 200, 6);
    host.show();
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseClick(handle, Qt::LeftButton);
    EXPECT_EQ(handle->cursor().shape(), Qt::ArrowCursor);
    // Sent by hand because the arrow stays until a new enter event arrives. The three positions
    // are relative to the handle, to the window (40 + 3 = 43) and to the screen.
    QEnterEvent enter(QPointF(5, 3), QPointF(5, 43), handle->mapToGlobal(QPointF(5, 3)));
    QApplication::sendEvent(handle, &enter);
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeVerCursor);

    // A round image that allows window dragging moves its window with a press and drag;
    // one that does not leaves the window where it is.
    for (const bool allowed : {true, false}) {
        QWidget window;
        window.setGeometry(100, 100, 200, 200);
        auto* avatar = new VQX3RoundImageView(&window);
        avatar->setGeometry(50, 50, 96, 96);
        avatar->setAllowWindowDragging(allowed);
        window.show();
        // Read after show, since the window system may place the window elsewhere than asked.
        const QPoint start = window.pos();
        const QPointF at(40, 40);
        QMouseEvent down(QEvent::MouseButtonPress, at, avatar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(avatar, &down);
        const QPointF to = at + QPointF(30, 20);
        // A move names no button of its own but lists the left one as held, which is what makes it
        // a drag. The screen position shifts by the same (30, 20) that the window is expected to
        // travel.
        QMouseEvent move(QEvent::MouseMove, to, avatar->mapToGlobal(at) + QPointF(30, 20), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(avatar, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, avatar->mapToGlobal(at) + QPointF(30, 20), Qt::LeftButton,
                       Qt::NoButton, {});
        QApplication::sendEvent(avatar, &up);
        EXPECT_EQ(window.pos() - start, allowed ? QPoint(30, 20) : QPoint(0, 0)) << allowed;
    }
}

TEST(ViewsTest, ClickableTableReportsRowsAfterRelease) {
    QStandardItemModel model(3, 1);
    VQX3ClickableTableView table;
    table.setModel(&model);
    table.resize(200, 300);
    auto delegate = std::make_shared<TableDelegate>();
    table.setTableViewDelegate(delegate);
    table.show();
    // Taken from the laid-out table, so the test does not depend on the style's row height.
    const QPoint row0 = table.visualRect(model.index(0, 0)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, row0);
    // This point lies below the three rows, so a click there must not be reported.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(10, 290));
    EXPECT_EQ(delegate->clicks, std::vector<qint64>{0});

    table.setReportsHoverEvents(true);
    QTest::mouseMove(table.viewport(), row0);
    // A second move within the same row is reported too, giving row 0 with 0 as the previous one.
    // Only the last entry is checked, as the first has come from outside the row.
    QTest::mouseMove(table.viewport(), row0 + QPoint(2, 0));
    ASSERT_GE(delegate->hovers.size(), 2u);
    EXPECT_EQ(delegate->hovers.back(), std::make_pair(qint64(0), qint64(0)));
    // Switches off both kinds of report: the click below adds neither a hover nor a click.
    table.setUserInteractionEnabled(false);
    const auto count = delegate->hovers.size();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, row0);
    EXPECT_EQ(delegate->hovers.size(), count);
    EXPECT_EQ(delegate->clicks.size(), 1u);
    // A drag that leaves the application offers no operation at all.
    EXPECT_EQ(VQX3DragAndDropTableView::sourceOperationMaskForDraggingContext(
                  VQX3DragAndDropTableView::DraggingContext::OutsideApplication),
              Qt::IgnoreAction);
}

namespace {
struct WheelScrollView : VQX3ScrollView {
    using VQX3ScrollView::wheelEvent;
};
} // namespace

TEST(ViewsTest, ScrollViewHandsWheelEventsOnAtItsEnd) {
    WheelScrollView scroll;
    scroll.resize(200, 100);
    auto* document = new QWidget;
    // Four times the height of the scroll view, so there is room to scroll down but none to scroll
    // up from the start.
    document->setFixedSize(180, 400);
    scroll.setWidget(document);
    scroll.show();
    // Whether the scroll view kept the event (accepted) or handed it on (ignored).
    const auto wheel = [&](int delta) {
        // Only the angle delta is filled in, as from a plain mouse wheel: 120 is one notch,
        // positive upwards. A new event starts out accepted, so a result of false means that the
        // view ignored it.
        QWheelEvent event(QPointF(50, 50), scroll.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        scroll.wheelEvent(&event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel(120)); // at the top already
    EXPECT_TRUE(wheel(-120));
    EXPECT_GT(scroll.contentOffset().y(), 0);
    // With scrolling off, a notch that could still move the content is handed on, so an enclosing
    // view can use it, and the offset stays.
    scroll.setScrollingEnabled(false);
    const QPoint offset = scroll.contentOffset();
    EXPECT_FALSE(wheel(-120));
    EXPECT_EQ(scroll.contentOffset(), offset);
}

// A size changed deep inside a window is laid out up to the window at once, without the
// event loop: the sibling two levels up already stands where the change leaves it.
TEST(ViewsTest, LayoutSubtreeIfNeededLaysOutUpToTheWindowAtOnce) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* outer = new QWidget(&window);
    auto* outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(outer);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    auto* grower = new QWidget(inner);
    grower->setFixedHeight(20);
    innerColumn->addWidget(grower);
    outerRow->addWidget(inner);
    column->addWidget(outer);
    auto* below = new QWidget(&window);
    // The stretch gives this widget all the height left over, so its top always marks where outer
    // ends.
    column->addWidget(below, 1);
    window.resize(200, 300);
    window.show();
    TestSupport::processEvents();
    ASSERT_EQ(below->y(), 20);

    // Only posts layout requests up the chain of parents, so the sibling has not moved yet.
    grower->setFixedHeight(50);
    EXPECT_EQ(below->y(), 20) << "the change waits for the event loop";
    // Called on the inner widget, not on the window: outer has to grow and the window's own column
    // has to be laid out again as well.
    VQX3NSViewExtension::layoutSubtreeIfNeeded(inner);
    EXPECT_EQ(outer->height(), 50);
    EXPECT_EQ(below->y(), 50);
    VQX3NSViewExtension::layoutSubtreeIfNeeded(nullptr); // nothing
}

TEST(ViewsTest, FitViewPinsAndKeepsAspectRatio) {
    QWidget parent;
    parent.resize(800, 600);
    auto* child = new QWidget(&parent);
    VQX3NSViewExtension::fitView(child);
    parent.show();
    TestSupport::processEvents();
    EXPECT_EQ(child->geometry(), parent.rect());
    VQX3NSViewExtension::fitView(new QWidget); // no parent: nothing happens

    auto* video = new QWidget(&parent);
    TestSupport::LogCapture log;
    VQX3NSViewExtension::fitViewAndKeepAspectRatio(video, QSizeF(1920, 1080));
    // The width is the limit here: 800 * 1080 / 1920 = 450, which the tolerance of 1 admits.
    EXPECT_EQ(video->width(), 800);
    EXPECT_NEAR(video->height(), 449, 1);
    // 1280 by 720 has the same 16:9 ratio, so fitting again must log nothing.
    const auto lines = log.lines().size();
    VQX3NSViewExtension::fitViewAndKeepAspectRatio(video, QSizeF(1280, 720));
    EXPECT_EQ(log.lines().size(), lines);
    parent.resize(400, 800);
    TestSupport::processEvents();
    // At 400 wide a 16:9 picture needs only 225 of the 800 in height, so the width is again the
    // limit.
    EXPECT_EQ(video->width(), 400);
    // The capture began before the first fit, so this line may have been logged at any step since
    // then.
    EXPECT_TRUE(log.contains("change layout to landscape"));
}

TEST(ViewsTest, ARetiredChildsPlaceIsDrawnOnceAsItGoesAndNotAgainWhenItIsDeleted) {
    PaintCounter parent;
    parent.resize(80, 80);
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 10, 40, 40);
    child->setFixedHeight(40); // as a row's: no size rule keeps it its place
    parent.show();
    // Painting starts only once the window system has exposed the window; counting earlier would
    // mix the first paints into the result.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    TestSupport::processEvents();
    // The number of paints needed to show a window varies, so the later checks compare with this
    // count instead of a fixed one.
    const int shown = parent.paints;
    VQX3RetiredWidget::takeOffScreen(child);
    TestSupport::processEvents();
    EXPECT_TRUE(child->isHidden());
    EXPECT_EQ(parent.paints, shown + 1) << "the place it leaves is drawn";
    child->deleteLater();
    // processEvents does not run deferred deletions outside an event loop, so they are sent by
    // type. The child pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TestSupport::processEvents();
    EXPECT_EQ(parent.paints, shown + 1) << "its deletion draws that place no more";
}
