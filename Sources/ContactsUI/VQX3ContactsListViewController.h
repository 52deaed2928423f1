#pragma once

#include "VQX3ContactsTableViewBaseDataProvider.h"
#include "Sources/Core/VQX3ContactNotifications.h"

#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include "Platform/Foundation/Notifications.h"

#include <QPointer>

#include <QWidget>

#include <functional>
#include <memory>

class ContactGroup;
class VQX3ContactListTableView;
class VQX3MenuNode;
class VQX3ContactsTableViewDataProvider;
class VQX3FavoritesContactsTableViewDataProvider;
class VQX3ContactsManager;
class VQX3MainWindowSession;
class VQX3Tap2CallMainController;

inline const QString VQX3AutomationContactGroupMenuIdentifier =
    QStringLiteral("VQX3AutomationContactGroupMenuIdentifier");
inline const QString VQX3AutomationContactsListViewControllerIdentifier =
    QStringLiteral("VQX3AutomationContactsListViewControllerIdentifier");
inline const QString VQX3AutomationFavoritesContactsListViewControllerIdentifier =
    QStringLiteral("VQX3AutomationFavoritesContactsListViewControllerIdentifier");

// The Contacts tab and the Favorites tab of the main window: a list view with one
// table and its data provider. The provider reports to the delegate the composition
// root installs (the main window's controller: contact details, savable search
// results); the Contacts tab also answers its group rows (calls, conversation, menu).
class VQX3ContactsListViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactsListViewController");
    inline static const QString FavoritesClassName = QStringLiteral("VQX3FavoritesContactsListViewController");
    inline static const QString& StartContactsGroupModeNotification = VQX3StartContactsGroupModeNotification;

    // `favorites` makes the Favorites tab of the user of `session` (non-null). Without a
    // manager the session's.
    VQX3ContactsListViewController(bool favorites, std::shared_ptr<VQX3MainWindowSession> session,
                                   std::shared_ptr<VQX3ContactsManager> manager = nullptr, QWidget* parent = nullptr);
    ~VQX3ContactsListViewController() override;

    bool isFavorites() const { return m_favorites; }
    VQX3ContactListTableView* tableView() const { return m_table; }
    VQX3ContactsTableViewBaseDataProvider* dataProvider() const { return m_provider; }
    // Rebuilds the rows from the manager (the main window asks when messaging comes).
    Q_INVOKABLE void refreshContactsList() {
        if (m_provider) {
            m_provider->refreshContactsList();
        }
    }
    // The contact groups changed: the main window passes on the change's object.
    Q_INVOKABLE void refreshContactGroupsList(const QVariant& object) {
        if (m_provider) {
            m_provider->refreshContactGroupsList(object);
        }
    }
    // The choice of members a group call offers; none before the first group call.
    std::shared_ptr<VQX3Tap2CallMainController> tap2CallMainController() const { return m_tap2Call; }
    // The group menu of the group row it was opened for; none before the first opening.
    VQX3MenuWindow* groupMenuWindow() const { return m_groupMenuWindow; }
    bool isGroupMenuOpen() const;
    int groupMenuRow() const { return m_groupMenuRow; }

private:
    void wireGroupRows();
    void startGroupConversation(const QModelIndex& index, const QList<VQX3ContactPtr>& valid,
                                const QList<VQX3ContactPtr>& invalid);
    void showGroupMenu(const QModelIndex& index, QWidget* anchor);
    void askToRemoveGroup(const std::shared_ptr<ContactGroup>& group);
    void setGroupMenuRow(int row);
    class GroupMenuCloser;

    bool m_favorites = false;
    VQX3ContactListTableView* m_table = nullptr;
    VQX3ContactsTableViewBaseDataProvider* m_provider = nullptr;
    // The choice of members of a group call, made at the first one.
    std::shared_ptr<VQX3Tap2CallMainController> m_tap2Call;
    ObserverToken m_contactDeleted;
    std::shared_ptr<VQX3MenuFlowController> m_groupMenuFlowController;
    std::shared_ptr<VQX3MenuFlowControlerDelegate> m_groupMenuCloser;
    QPointer<VQX3MenuWindow> m_groupMenuWindow;
    std::shared_ptr<VQX3MenuNode> m_editGroupNameNode;
    std::shared_ptr<VQX3MenuNode> m_addContactToGroupNode;
    std::shared_ptr<VQX3MenuNode> m_removeGroupNode;
    int m_groupMenuRow = -1;
};
