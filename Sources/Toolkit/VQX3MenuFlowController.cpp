#include "VQX3MenuFlowController.h"

#include "Platform/Foundation/Dispatch.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3MenuItemViews.h"
#include "VQX3MenuNode.h"
#include "VQX3MouseDownMonitor.h"
#include "VQX3ScrollViews.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {
const double DefaultMenuWidth = 252;
const double DefaultRowHeight = 30;

QRect globalBounds(const QWidget* widget) {
    return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}
} // namespace

// MARK: - Flow controller

std::shared_ptr<VQX3MenuFlowController>
VQX3MenuFlowController::make(std::weak_ptr<VQX3MenuFlowControlerDelegate> delegate) {
    std::shared_ptr<VQX3MenuFlowController> controller(new VQX3MenuFlowController);
    controller->m_delegate = std::move(delegate);
    return controller;
}

VQX3MenuFlowController::~VQX3MenuFlowController() { removeEventMonitors(); }

void VQX3MenuFlowController::addMenuController(VQX3MenuTableViewController* controller) {
    if (!m_first) {
        m_first = controller;
        return;
    }
    if (m_second) {
        m_second->close();
    }
    m_second = controller;
}

void VQX3MenuFlowController::closeMenu() {
    if (m_first) {
        m_first->close();
    }
    if (m_second) {
        m_second->close();
    }
    m_menuOpen = false;
    removeEventMonitors();
    if (auto delegate = m_delegate.lock()) {
        delegate->menuDidClose();
    }
}

void VQX3MenuFlowController::reloadWithRootMenuNode(std::shared_ptr<VQX3MenuNode> node) {
    std::weak_ptr<VQX3MenuFlowController> weakSelf = weak_from_this();
    dispatchMain([weakSelf, node] {
        auto self = weakSelf.lock();
        if (self && self->m_first) {
            self->m_first->updateWithNode(node);
        }
    });
}

void VQX3MenuFlowController::updateMenuWithRootNode(std::shared_ptr<VQX3MenuNode> node) {
    if (m_first) {
        m_first->updateWithNode(std::move(node));
    }
    hideSecondLevelMenu();
}

void VQX3MenuFlowController::hideSecondLevelMenu() {
    if (m_first && m_first->window() != m_first) {
        m_first->window()->show();
        m_first->window()->raise();
    }
    if (m_second) {
        m_second->close();
    }
}

int VQX3MenuFlowController::exitSide(const QPointF& point, const QSizeF& size) {
    if (QRectF(QPointF(0, 0), size).contains(point)) {
        return -1;
    }
    if (point.x() < 0) {
        return LeftSide;
    }
    if (point.x() > size.width()) {
        return Right;
    }
    // Top-left coordinates: below the row means a y past its height.
    if (point.y() > size.height()) {
        return Bottom;
    }
    return Top;
}

void VQX3MenuFlowController::mouseLeftMenu(VQX3MenuTableViewController* controller, int side) {
    if (controller != m_first) {
        return;
    }
    auto* secondWindow = m_second ? qobject_cast<VQX3Popover*>(m_second->window()) : nullptr;
    const int secondEdge = secondWindow ? secondWindow->chosenEdge() : 0;
    if (side == Bottom || side == Top || (side == Right && secondEdge == VQX3PopoverPlacement::Left) ||
        (side == LeftSide && secondEdge == VQX3PopoverPlacement::Right)) {
        hideSecondLevelMenu();
    }
}

// Takes the keys of the application while the menu is open, as a menu does; the window
// that opened it keeps the focus.
class VQX3MenuFlowController::KeyRoad : public QObject {
public:
    explicit KeyRoad(VQX3MenuFlowController* flow) : m_flow(flow) { qApp->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (takes(key)) {
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!takes(key)) {
            return false;
        }
        // What a key does may close the menu and end this road: nothing is touched after.
        press(key);
        return true;
    }

private:
    // Until the user goes into the menu with Up or Down, only those and Escape (the way
    // out) are the menu's: Space, Return, Tab and the side arrows stay with the window
    // that has the focus, so typing into a field beside an open menu loses nothing.
    bool takes(int key) const {
        if (!m_navigating) {
            return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape;
        }
        return handles(key);
    }
    static bool handles(int key) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
        }
    }
    VQX3MenuTableViewController* level() const {
        return m_inSubmenu ? m_flow->menuSecondLevelController() : m_flow->menuFirstLevelController();
    }
    qint64& row() { return m_inSubmenu ? m_secondRow : m_firstRow; }
    static bool choosable(VQX3MenuTableViewController* table, qint64 row) {
        const auto children = table->rootMenuNode()->children();
        return row >= 0 && row < children.size() && children.at(row)->enabled() && table->tableView()->viewAtRow(row);
    }
    void highlight(VQX3MenuTableViewController* table, qint64 at, bool on) {
        if (VQX3MenuItemView* view = table ? table->tableView()->viewAtRow(at) : nullptr) {
            view->updateStateWithHighlightedState(on);
        }
    }
    void move(int step) {
        VQX3MenuTableViewController* table = level();
        if (!table) {
            return;
        }
        const qint64 count = table->numberOfRows();
        // From none, Down starts at the first entry and Up at the last.
        qint64 next = row() < 0 ? (step > 0 ? -1 : count) : row();
        for (qint64 tries = 0; tries < count; ++tries) {
            next = (next + step + count) % count;
            if (choosable(table, next)) {
                highlight(table, row(), false);
                row() = next;
                if (m_inSubmenu) {
                    highlight(table, next, true);
                } else {
                    // As the pointer over it: the last entry's submenu gone, this one
                    // highlighted and its submenu opened.
                    m_flow->hideSecondLevelMenu();
                    table->mouseEnteredRow(next);
                }
                return;
            }
        }
    }
    void press(int key) {
        m_navigating = true;
        switch (key) {
        case Qt::Key_Down:
            move(1);
            return;
        case Qt::Key_Up:
            move(-1);
            return;
        case Qt::Key_Right:
            enterSubmenu();
            return;
        case Qt::Key_Left:
            if (m_inSubmenu) {
                highlight(level(), m_secondRow, false);
                m_inSubmenu = false;
                m_secondRow = -1;
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            VQX3MenuTableViewController* table = level();
            if (!table || !choosable(table, row())) {
                return;
            }
            if (!m_inSubmenu && table->rootMenuNode()->children().at(row())->hasChildren()) {
                enterSubmenu();
                return;
            }
            table->tableViewDidClickedRow(row());
            return;
        }
        default: // Escape, and Tab leaving the menu
            m_flow->closeMenu();
            return;
        }
    }
    void enterSubmenu() {
        if (m_inSubmenu || !m_flow->menuSecondLevelController()) {
            return;
        }
        m_inSubmenu = true;
        m_secondRow = -1;
        move(1);
    }

    VQX3MenuFlowController* m_flow;
    bool m_navigating = false;
    bool m_inSubmenu = false;
    qint64 m_firstRow = -1;
    qint64 m_secondRow = -1;
};

void VQX3MenuFlowController::menuWindowDidAppear() { addEventMonitors(); }

bool VQX3MenuFlowController::hasEventMonitors() const { return m_monitor != nullptr; }

void VQX3MenuFlowController::addEventMonitors() {
    if (m_monitor) {
        return;
    }
    if (qApp) {
        m_keys = std::make_unique<KeyRoad>(this);
    }
    std::weak_ptr<VQX3MenuFlowController> weakSelf = weak_from_this();
    m_monitor = std::make_unique<VQX3MouseDownMonitor>(
        [weakSelf](const QPoint& position) {
            if (auto self = weakSelf.lock()) {
                self->onMouseDown(position);
            }
        },
        [weakSelf] {
            // Stands in for a press in another application.
            if (auto self = weakSelf.lock()) {
                self->closeMenu();
            }
        });
}

void VQX3MenuFlowController::removeEventMonitors() {
    m_monitor.reset();
    // A key may be what closes the menu: its road goes once that key has been handled.
    if (m_keys) {
        qApp->removeEventFilter(m_keys.get());
        m_keys.release()->deleteLater();
    }
}

void VQX3MenuFlowController::onMouseDown(const QPoint& position) {
    const QRect first = globalBounds(m_first);
    const QRect second = globalBounds(m_second);
    if (first.contains(position) || second.contains(position)) {
        return;
    }
    QWidget* anchor = nullptr;
    if (m_first) {
        if (auto* window = qobject_cast<VQX3Popover*>(m_first->window())) {
            anchor = window->shownRelativeToView();
        }
    }
    if (!globalBounds(anchor).contains(position) || m_ignoreRelativeViewWhenClosing) {
        closeMenu();
    }
}

// MARK: - Menu window

VQX3MenuWindow::VQX3MenuWindow(const std::shared_ptr<VQX3MenuFlowController>& flowController,
                               std::shared_ptr<VQX3MenuNode> node)
    : m_rootMenuNode(std::move(node)) {
    setObjectName(VQX3AutomationMenuWindowIdentifier);
    setSubViewController(new VQX3MenuTableViewController(m_rootMenuNode, flowController));
    m_menuWindowDelegate = flowController;
    // Read by the table just made; later tables and row queries see the defaults.
    flowController->setWidthOfView(DefaultMenuWidth);
    flowController->setHeightOfView(DefaultRowHeight);
    setArrowHeight(1);
    setArrowWidth(30);
    setPreferredArrowPosition(1.0);
    setEdgeMask(VQX3PopoverPlacement::Left | VQX3PopoverPlacement::Right);
    setDefaultEdge(VQX3PopoverPlacement::Right);
    setFloatingLevel(true);
    setPopoverBackgroundColor(QColor(Qt::transparent));
}

VQX3MenuTableViewController* VQX3MenuWindow::tableController() const {
    return static_cast<VQX3MenuTableViewController*>(subViewController());
}

void VQX3MenuWindow::showRelativeToRect(const QRectF& rect, QWidget* view) {
    VQX3MenuTableViewController* controller = tableController();
    controller->refreshData();
    const QSize tableSize = controller->tableView()->size();
    if (controller->testAttribute(Qt::WA_Resized) && controller->height() > 0) {
        adjustContentHeight(tableSize.height(), false);
    } else {
        controller->resize(tableSize);
    }
    VQX3Popover::showRelativeToRect(rect, view, nullptr);
    if (auto delegate = m_menuWindowDelegate.lock()) {
        delegate->menuWindowDidAppear();
    }
}

void VQX3MenuWindow::closeMenuWindow() { tableController()->closeAllMenus(); }

void VQX3MenuWindow::reloadMenu() { tableController()->refreshData(); }

void VQX3MenuWindow::close() {
    VQX3Popover::close();
    if (m_released) {
        deleteLater();
    }
}

void VQX3MenuWindow::release() {
    m_released = true;
    if (!isVisible()) {
        deleteLater();
    }
}

// MARK: - Table

VQX3MenuTableView::VQX3MenuTableView(VQX3MenuTableViewController* controller, double columnWidth, double rowHeight)
    : m_tableViewDelegate(controller), m_columnWidth(columnWidth), m_rowHeight(rowHeight) {
    setObjectName(AccessibilityIdentifier);
    setAttribute(Qt::WA_TranslucentBackground);
}

void VQX3MenuTableView::reloadData() {
    for (const QPointer<VQX3MenuItemView>& row : m_rows) {
        delete row.data();
    }
    m_rows.clear();
    m_rects.clear();
    int y = 0;
    const qint64 count = m_tableViewDelegate ? m_tableViewDelegate->numberOfRows() : 0;
    for (qint64 row = 0; row < count; ++row) {
        const int height = int(m_tableViewDelegate->heightOfRow(row));
        VQX3MenuItemView* view = m_tableViewDelegate->viewForRow(row);
        view->setParent(this);
        const QRect rect(0, y, int(m_columnWidth), height);
        view->setGeometry(rect);
        view->show();
        m_rows.append(view);
        m_rects.append(rect);
        y += height;
    }
    setFixedSize(int(m_columnWidth), y);
    update();
}

VQX3MenuItemView* VQX3MenuTableView::viewAtRow(qint64 row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).data() : nullptr;
}

QRect VQX3MenuTableView::rectOfRow(qint64 row) const {
    return row >= 0 && row < m_rects.size() ? m_rects.at(row) : QRect();
}

qint64 VQX3MenuTableView::rowAtPoint(const QPoint& point) const {
    for (qint64 row = 0; row < m_rects.size(); ++row) {
        if (m_rects.at(row).contains(point)) {
            return row;
        }
    }
    return -1;
}

void VQX3MenuTableView::mousePressEvent(QMouseEvent* event) {
    const qint64 row = rowAtPoint(event->position().toPoint());
    QWidget::mousePressEvent(event);
    event->accept();
    if (m_tableViewDelegate) {
        m_tableViewDelegate->tableViewDidClickedRow(row);
    }
}

void VQX3MenuTableView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.85f);
    painter.fillRect(rect(), background);
}

// MARK: - Table controller

VQX3MenuTableViewController::VQX3MenuTableViewController(std::shared_ptr<VQX3MenuNode> node,
                                                         std::shared_ptr<VQX3MenuFlowController> flowController)
    : m_rootMenuNode(std::move(node)), m_flowController(std::move(flowController)) {
    m_flowController->addMenuController(this);
    m_scrollView = new VQX3ScrollView(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setAttribute(Qt::WA_TranslucentBackground);
    m_scrollView->viewport()->setAutoFillBackground(false);
    // The window takes its size from the rows, down to none at all.
    m_scrollView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    const double width = m_flowController->widthOfView() > 0 ? m_flowController->widthOfView() : DefaultMenuWidth;
    const double rowHeight = m_flowController->heightOfView() > 0 ? m_flowController->heightOfView() : DefaultRowHeight;
    m_tableView = new VQX3MenuTableView(this, width, rowHeight);
    m_scrollView->setWidget(m_tableView);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
}

VQX3MenuTableViewController::~VQX3MenuTableViewController() { setSubwindow(nullptr); }

void VQX3MenuTableViewController::refreshData() { m_tableView->reloadData(); }

void VQX3MenuTableViewController::updateWithNode(std::shared_ptr<VQX3MenuNode> node) {
    m_rootMenuNode = std::move(node);
    refreshData();
}

void VQX3MenuTableViewController::close() {
    if (auto* popover = qobject_cast<VQX3Popover*>(window())) {
        if (popover != static_cast<QWidget*>(this)) {
            popover->closePopover();
        }
    }
}

void VQX3MenuTableViewController::closeAllMenus() { m_flowController->closeMenu(); }

qint64 VQX3MenuTableViewController::numberOfRows() const {
    return m_rootMenuNode ? m_rootMenuNode->children().size() : 0;
}

double VQX3MenuTableViewController::heightOfRow(qint64 row) const {
    if (row < 0 || row >= numberOfRows()) {
        return 0;
    }
    const double own = m_rootMenuNode->children().at(row)->heightOfView();
    if (own != 0) {
        return own;
    }
    return m_flowController->heightOfView() != 0 ? m_flowController->heightOfView() : DefaultRowHeight;
}

VQX3MenuItemView* VQX3MenuTableViewController::viewForRow(qint64 row) {
    VQX3MenuItemView* view = VQX3MenuItemViewFactory::viewForMenuNode(m_rootMenuNode->children().at(row));
    view->setProperty("viewRow", row);
    view->installEventFilter(this);
    view->updateStateWithHighlightedState(false);
    return view;
}

bool VQX3MenuTableViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto* view = qobject_cast<VQX3MenuItemView*>(watched);
        if (view) {
            const qint64 row = view->property("viewRow").toLongLong();
            if (event->type() == QEvent::Enter) {
                mouseEnteredRow(row);
            } else {
                mouseExitedRow(row, view->mapFromGlobal(QCursor::pos()));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3MenuTableViewController::setSubwindow(VQX3MenuWindow* window) {
    if (m_subwindow == window) {
        return;
    }
    if (m_subwindow) {
        m_subwindow->release();
    }
    m_subwindow = window;
}

void VQX3MenuTableViewController::mouseEnteredRow(qint64 row) {
    if (row < 0 || row >= numberOfRows()) {
        return;
    }
    const std::shared_ptr<VQX3MenuNode> node = m_rootMenuNode->children().at(row);
    VQX3MenuItemView* view = m_tableView->viewAtRow(row);
    if (view) {
        view->updateStateWithHighlightedState(true);
    }
    if (node->hasChildren() && node->enabled() && view) {
        auto* window = new VQX3MenuWindow(m_flowController, node);
        setSubwindow(window);
        window->showRelativeToRect(QRectF(view->rect()), view);
    } else {
        setSubwindow(nullptr);
    }
    update();
}

void VQX3MenuTableViewController::mouseExitedRow(qint64 row, const QPointF& pointInRow) {
    VQX3MenuItemView* view = m_tableView->viewAtRow(row);
    if (!view) {
        return;
    }
    view->updateStateWithHighlightedState(false);
    update();
    const int side = VQX3MenuFlowController::exitSide(pointInRow, QSizeF(view->size()));
    if (side < 0) {
        return;
    }
    m_flowController->mouseLeftMenu(this, side);
}

void VQX3MenuTableViewController::tableViewDidClickedRow(qint64 row) {
    if (row < 0 || row >= numberOfRows()) {
        return;
    }
    const std::shared_ptr<VQX3MenuNode> node = m_rootMenuNode->children().at(row);
    const auto handler = node->onClickHandler();
    if (handler && node->enabled()) {
        const std::shared_ptr<VQX3MenuFlowController> flow = m_flowController;
        flow->closeMenu();
        handler(node);
    }
}
