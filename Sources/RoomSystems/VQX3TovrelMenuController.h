#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class VQX3RoomSystemListWindowController;

inline const QString VQX3AutomationTovrelActionsMenuIdentifier =
    QStringLiteral("VQX3AutomationTovrelActionsMenuIdentifier");
inline const QString VQX3AutomationTovrelMenuItemIdentifier = QStringLiteral("VQX3AutomationTovrelMenuItemIdentifier");
inline const QString VQX3AutomationEndTovrelMenuItemIdentifier =
    QStringLiteral("VQX3AutomationEndTovrelMenuItemIdentifier");
inline const QString VQX3AutomationSearchForEndpointsMenuItemIdentifier =
    QStringLiteral("VQX3AutomationSearchForEndpointsMenuItemIdentifier");
inline const QString VQX3AutomationEnterManualLocationMenuItemIdentifier =
    QStringLiteral("VQX3AutomationEnterManualLocationMenuItemIdentifier");

// The Tovrel submenu: search for endpoints, enter a manual location, and "End Tovrel"
// while a connection exists. The menu bar and the tray icon's menu each have one; both
// act on the application's one Tovrel list window and read its state as they open.
class VQX3TovrelMenuController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3TovrelMenuController");
    using WindowProvider = std::function<std::shared_ptr<VQX3RoomSystemListWindowController>()>;

    explicit VQX3TovrelMenuController(WindowProvider tovrelListWindow, QObject* parent = nullptr);
    // `madeWindow` gives the list window only once it is made: the menu's updates then
    // do not make a window a person has not opened (one not made is neither connected
    // nor busy).
    VQX3TovrelMenuController(WindowProvider tovrelListWindow, WindowProvider madeWindow, QObject* parent = nullptr);
    ~VQX3TovrelMenuController() override;

    // The menu of the tray icon (holding the Tovrel item) and the item with the submenu.
    QMenu* rootTovrelMenu() const { return m_rootMenu.get(); }
    QAction* tovrelMenuItem() const { return m_tovrelMenuItem; }
    QMenu* tovrelActionsMenu() const { return m_actionsMenu.get(); }
    QAction* disconnectTovrelMenuItem() const { return m_disconnectItem; }
    QAction* searchForEndpointsMenuItem() const { return m_searchItem; }
    QAction* enterManualLocationMenuItem() const { return m_manualItem; }

    // The submenu follows the connection: "End Tovrel" on top exactly while connected,
    // the other two enabled only while nothing runs.
    void menuNeedsUpdate();

    void startTovrelEndpointRetrieval();
    void enterManualTovrelLocation();
    void disconnectTovrelEndpoint();

private:
    std::shared_ptr<VQX3RoomSystemListWindowController> window() const;
    static void showTovrelListWindow();

    WindowProvider m_window;
    WindowProvider m_madeWindow;
    std::unique_ptr<QMenu> m_rootMenu;
    std::unique_ptr<QMenu> m_actionsMenu;
    QAction* m_tovrelMenuItem = nullptr;
    QAction* m_disconnectItem = nullptr;
    QAction* m_searchItem = nullptr;
    QAction* m_manualItem = nullptr;
};
