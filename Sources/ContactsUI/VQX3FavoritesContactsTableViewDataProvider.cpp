/*
 * Fills the Favorites rows from the current manager's favourites and turns drops into rank
 * changes. A drop travels from dropMimeData(), which settles a target row, to acceptDrop(), which
 * hands the dragged contacts to the manager. The rows come back the other way: the delegate's
 * callbacks rebuild them through refreshContactsList(). attachToManager() moves that one delegate
 * from manager to manager.
 */
#include "VQX3FavoritesContactsTableViewDataProvider.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"

#include "Platform/KXU/VQX3Log.h"

#include <QMimeData>

// Add, remove, clear and reorder all lead to the same full rebuild, so no callback has to look at
// the contact it is given.
class VQX3FavoritesContactsTableViewDataProvider::FavoritesDelegate : public VQX3FavoriteContactsManagerDelegate {
public:
    explicit FavoritesDelegate(VQX3FavoritesContactsTableViewDataProvider* provider) : m_provider(provider) {}
    void favoriteContactsManagerDidAddContact(VQX3FavoriteContactsManager&, const VQX3ContactPtr&) override {
        refresh();
    }
    void favoriteContactsManagerDidRemoveContact(VQX3FavoriteContactsManager&, const VQX3ContactPtr&) override {
        refresh();
    }
    void favoriteContactsManagerDidRemoveAllContacts(VQX3FavoriteContactsManager&) override { refresh(); }
    void favoriteContactsManagerDidReorderContacts(VQX3FavoriteContactsManager&) override { refresh(); }

private:
    void refresh() {
        if (m_provider) {
            m_provider->refreshContactsList();
        }
    }
    // Turns null when the provider is destroyed, so a late callback does nothing.
    QPointer<VQX3FavoritesContactsTableViewDataProvider> m_provider;
};

VQX3FavoritesContactsTableViewDataProvider::VQX3FavoritesContactsTableViewDataProvider(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3ContactsManager> manager, QObject* parent)
    : VQX3ContactsTableViewBaseDataProvider(std::move(session), std::move(manager), parent) {
    // Made first, because attachToManager() registers this pointer and would pass null if it ran
    // earlier.
    m_favoritesDelegate = std::make_shared<FavoritesDelegate>(this);
    followContactsManager();
    refreshContactsList();
}

VQX3FavoritesContactsTableViewDataProvider::~VQX3FavoritesContactsTableViewDataProvider() {
    // Done here because, once the base destructor runs, virtual calls no longer reach this class's
    // attachToManager().
    if (auto contacts = attachedContactsManager()) {
        contacts->favoriteContacts().removeDelegate(m_favoritesDelegate);
    }
}

void VQX3FavoritesContactsTableViewDataProvider::attachToManager(const std::shared_ptr<VQX3ContactsManager>& manager,
                                                                 const std::shared_ptr<VQX3ContactsManager>& previous) {
    if (previous) {
        previous->favoriteContacts().removeDelegate(m_favoritesDelegate);
    }
    if (manager) {
        manager->favoriteContacts().addDelegate(m_favoritesDelegate);
    }
}

void VQX3FavoritesContactsTableViewDataProvider::refreshContactsList() {
    auto contacts = contactsManager();
    setRows(VQX3ContactListLayout::layoutForFavorites(contacts ? contacts->favoriteContacts().contacts()
                                                               : QList<VQX3ContactPtr>()));
}

bool VQX3FavoritesContactsTableViewDataProvider::acceptDrop(int row) {
    auto contacts = contactsManager();
    if (!contacts) {
        return true;
    }
    const auto dragged = contacts->draggedContacts();
    // With 3 rows, row 1 ranks the dragged contacts against that row's contact, while 3 or -1
    // passes null for the end. A row without a contact changes no ranks.
    if (row >= 0 && row < rowCount()) {
        const auto* entry = rowAt(row);
        if (entry && entry->contact) {
            contacts->updateRanksOfDraggedContacts(dragged, entry->contact, {});
        }
    } else {
        contacts->updateRanksOfDraggedContacts(dragged, nullptr, {});
    }
    return true;
}

bool VQX3FavoritesContactsTableViewDataProvider::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                                                 const QModelIndex&) const {
    // The format is the whole test; acceptDrop() takes the contacts themselves from the manager,
    // not from the mime data.
    return data && data->hasFormat(VQX3DraggedContactsPasteboardType);
}

bool VQX3FavoritesContactsTableViewDataProvider::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                              int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) {
        return false;
    }
    // A drop onto a row puts the contacts above that row's contact.
    const int target = parent.isValid() ? parent.row() : row;
    // Qt passes -1 for a drop on no particular row; with 5 rows that becomes 5, which acceptDrop()
    // treats as the end.
    acceptDrop(target < 0 ? rowCount() : target);
    // The list never moves its rows itself (the model removes none): the new ranks come
    // back from the manager.
    return true;
}
