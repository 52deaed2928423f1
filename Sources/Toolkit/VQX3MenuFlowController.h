#pragma once

#include "VQX3Popover.h"

#include <QPointer>
#include <QWidget>

#include <memory>

inline const QString VQX3AutomationMenuWindowIdentifier = QStringLiteral("VQX3AutomationMenuWindowIdentifier");

class VQX3MenuItemView;
class VQX3MenuNode;
class VQX3MenuTableView;
class VQX3MenuTableViewController;
class VQX3MouseDownMonitor;
class VQX3ScrollView;

class VQX3MenuFlowControlerDelegate {
public:
    virtual ~VQX3MenuFlowControlerDelegate() = default;
    virtual void menuDidClose() = 0;
};

class VQX3MenuWindowDelegate {
public:
    virtual ~VQX3MenuWindowDelegate() = default;
    virtual void menuWindowDidAppear() = 0;
};

// The program's context menus: floating windows showing a tree of menu nodes, at most
// two levels open at a time (the first level and one submenu). One per menu owner.
class VQX3MenuFlowController : public VQX3MenuWindowDelegate,
                               public std::enable_shared_from_this<VQX3MenuFlowController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MenuFlowController");
    // Sides by which the pointer leaves a row.
    enum Side : int { Bottom = 0, Right = 1, Top = 2, LeftSide = 3 };

    static std::shared_ptr<VQX3MenuFlowController> make(std::weak_ptr<VQX3MenuFlowControlerDelegate> delegate = {});
    ~VQX3MenuFlowController() override;

    VQX3MenuTableViewController* menuFirstLevelController() const { return m_first; }
    VQX3MenuTableViewController* menuSecondLevelController() const { return m_second; }
    std::weak_ptr<VQX3MenuFlowControlerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3MenuFlowControlerDelegate> delegate) { m_delegate = std::move(delegate); }
    double widthOfView() const { return m_widthOfView; }
    void setWidthOfView(double width) { m_widthOfView = width; }
    double heightOfView() const { return m_heightOfView; }
    void setHeightOfView(double height) { m_heightOfView = height; }
    bool menuOpen() const { return m_menuOpen; }
    void setMenuOpen(bool open) { m_menuOpen = open; }
    bool ignoreRelativeViewWhenClosing() const { return m_ignoreRelativeViewWhenClosing; }
    void setIgnoreRelativeViewWhenClosing(bool ignore) { m_ignoreRelativeViewWhenClosing = ignore; }

    void addMenuController(VQX3MenuTableViewController* controller);
    // Closes both levels, removes the monitors and tells the delegate, in that order.
    void closeMenu();
    // Later, on the main queue: the first level shows the node's children.
    void reloadWithRootMenuNode(std::shared_ptr<VQX3MenuNode> node);
    void updateMenuWithRootNode(std::shared_ptr<VQX3MenuNode> node);
    void hideSecondLevelMenu();
    void mouseLeftMenu(VQX3MenuTableViewController* controller, int side);
    void menuWindowDidAppear() override;
    // A press at a global point: outside both menus (and the anchor, unless ignored) closes them.
    void onMouseDown(const QPoint& globalPosition);
    void addEventMonitors();
    void removeEventMonitors();
    bool hasEventMonitors() const;

    // The side by which a point (in a row's top-left coordinates) left a row of that
    // size; -1 while it is still inside.
    static int exitSide(const QPointF& point, const QSizeF& size);

private:
    VQX3MenuFlowController() = default;
    QPointer<VQX3MenuTableViewController> m_first;
    QPointer<VQX3MenuTableViewController> m_second;
    std::weak_ptr<VQX3MenuFlowControlerDelegate> m_delegate;
    double m_widthOfView = 0;
    double m_heightOfView = 0;
    bool m_menuOpen = false;
    bool m_ignoreRelativeViewWhenClosing = false;
    std::unique_ptr<VQX3MouseDownMonitor> m_monitor;
    // The keyboard while the menu is open: Up or Down goes into the menu; from then on the
    // arrows go through the entries (Right opens an entry's submenu, Left goes back),
    // Return or Space chooses; Escape closes at any time. Before that the other keys stay
    // with the focused window.
    class KeyRoad;
    std::unique_ptr<KeyRoad> m_keys;
};

// One level of a menu: a popover that shows the children of its root node. It never
// becomes the key window, so keys stay with the focused window.
class VQX3MenuWindow : public VQX3Popover {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MenuWindow");
    VQX3MenuWindow(const std::shared_ptr<VQX3MenuFlowController>& flowController, std::shared_ptr<VQX3MenuNode> node);

    std::shared_ptr<VQX3MenuNode> rootMenuNode() const { return m_rootMenuNode; }
    std::weak_ptr<VQX3MenuWindowDelegate> menuWindowDelegate() const { return m_menuWindowDelegate; }
    void setMenuWindowDelegate(std::weak_ptr<VQX3MenuWindowDelegate> delegate) {
        m_menuWindowDelegate = std::move(delegate);
    }
    VQX3MenuTableViewController* tableController() const;

    using VQX3Popover::showRelativeToRect;
    void showRelativeToRect(const QRectF& rect, QWidget* view) override;
    void closeMenuWindow();
    void reloadMenu();
    bool canBecomeKeyWindow() const override { return false; }
    void close() override;
    // A window let go while shown stays until it closes; a hidden one goes at once.
    void release();

private:
    std::shared_ptr<VQX3MenuNode> m_rootMenuNode;
    std::weak_ptr<VQX3MenuWindowDelegate> m_menuWindowDelegate;
    bool m_released = false;
};

// The rows of one menu level; reports every press with the row under it.
class VQX3MenuTableView : public QWidget {
    Q_OBJECT
public:
    inline static const QString AccessibilityIdentifier =
        QStringLiteral("VQX3AutomationContactListContextMenuWindowTableViewIdentifier");
    explicit VQX3MenuTableView(VQX3MenuTableViewController* controller, double columnWidth, double rowHeight);

    VQX3MenuTableViewController* tableViewDelegate() const { return m_tableViewDelegate; }
    double columnWidth() const { return m_columnWidth; }
    // The table's own row height, as made (rows may answer their own heights).
    double rowHeight() const { return m_rowHeight; }
    void reloadData();
    qint64 numberOfRows() const { return m_rows.size(); }
    // The row's view without making one; null outside.
    VQX3MenuItemView* viewAtRow(qint64 row) const;
    qint64 rowAtPoint(const QPoint& point) const;
    QRect rectOfRow(qint64 row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<VQX3MenuTableViewController> m_tableViewDelegate;
    double m_columnWidth;
    double m_rowHeight;
    QList<QPointer<VQX3MenuItemView>> m_rows;
    QList<QRect> m_rects;
};

// The content of one menu window: a scroll view with the rows. Opens the submenu on
// hover and runs a clicked entry's handler after closing the menus.
class VQX3MenuTableViewController : public QWidget {
    Q_OBJECT
public:
    VQX3MenuTableViewController(std::shared_ptr<VQX3MenuNode> node,
                                std::shared_ptr<VQX3MenuFlowController> flowController);
    ~VQX3MenuTableViewController() override;

    VQX3ScrollView* scrollView() const { return m_scrollView; }
    VQX3MenuTableView* tableView() const { return m_tableView; }
    std::shared_ptr<VQX3MenuNode> rootMenuNode() const { return m_rootMenuNode; }
    VQX3MenuWindow* subwindow() const { return m_subwindow; }
    std::shared_ptr<VQX3MenuFlowController> flowController() const { return m_flowController; }

    void refreshData();
    void updateWithNode(std::shared_ptr<VQX3MenuNode> node);
    void close();
    void closeAllMenus();
    qint64 numberOfRows() const;
    double heightOfRow(qint64 row) const;
    VQX3MenuItemView* viewForRow(qint64 row);
    // The row tracking areas: the pointer entered a row, or left it at a point of the
    // row's own coordinates.
    void mouseEnteredRow(qint64 row);
    void mouseExitedRow(qint64 row, const QPointF& pointInRow);
    void tableViewDidClickedRow(qint64 row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSubwindow(VQX3MenuWindow* window);
    VQX3ScrollView* m_scrollView = nullptr;
    VQX3MenuTableView* m_tableView = nullptr;
    std::shared_ptr<VQX3MenuNode> m_rootMenuNode;
    QPointer<VQX3MenuWindow> m_subwindow;
    std::shared_ptr<VQX3MenuFlowController> m_flowController;
};
