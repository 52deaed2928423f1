#pragma once

#include "VQX3Contact.h"

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXContact;
class KXEditableContact;
class VQX3ContactsManager;

// Where the contacts of the drag in progress come from.
enum class VQX3ContactsDraggingState : int {
    Contacts = 0, // from a contact list, and when nothing is dragged
    CallHistory = 1,
    ContactGroup = 2, // the members of a contact group
};

// The contacts manager as the one writer of the favorite flag and the favorite ranks,
// and the contacts of a drag between the lists. The contacts manager derives from it.
class VQX3ContactsFavorites {
public:
    // Favorite-flag update outcomes.
    enum FavoriteFlagUpdateStatus : int {
        Failed = 0,
        ContactUpdated = 1,
        ContactCreated = 2,
        ContactIsUpToDate = 3,
        CancelledByUser = 4
    };
    using FavoriteHandler = std::function<void(
        FavoriteFlagUpdateStatus status, const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error)>;

    bool isFavoriteContactsAllowed() const;
    bool isFavoriteFlagAvailableForContact(const VQX3ContactPtr&) const { return isFavoriteContactsAllowed(); }
    bool isFavoriteFlagAvailableForNewContact(const KXEditableContact&) const { return isFavoriteContactsAllowed(); }
    // Whether the star may be changed: in place for an enterprise list contact, else
    // through a new enterprise contact (a local contact or a directory result).
    bool isFavoriteFlagEditableForContact(const VQX3ContactPtr& contact) const;
    bool isFavoriteFlagEditableForNewContact(const KXEditableContact& contact) const;
    static QString stringWithFavoriteFlagUpdateStatus(int status);
    // The contacts of a drag that started in a list, and where it started (0 the contact
    // list, also when nothing is dragged; 1 the call history; 2 a group with its members).
    QList<VQX3ContactPtr> draggedContacts() const { return m_draggedContacts; }
    void setDraggedContacts(const QList<VQX3ContactPtr>& contacts) { m_draggedContacts = contacts; }
    VQX3ContactsDraggingState draggingState() const { return m_draggingState; }
    void setDraggingState(VQX3ContactsDraggingState state) { m_draggingState = state; }
    void setFavoriteFlag(bool flag, const VQX3ContactPtr& contact, std::optional<double> rank, FavoriteHandler handler);
    // Writes the new ranks of a drag in the Favorites list; the handler gets the number
    // of contacts written and the first error.
    void updateRanksOfDraggedContacts(const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target,
                                      std::function<void(int written, const std::optional<Error>& error)> handler = {});

protected:
    VQX3ContactsFavorites() = default;
    ~VQX3ContactsFavorites() = default;

private:
    VQX3ContactsManager& manager();
    const VQX3ContactsManager& manager() const;

    void writeFavorite(bool flag, const VQX3ContactPtr& contact, std::optional<double> rank, FavoriteHandler handler);
    void convertToFavorite(bool flag, const VQX3ContactPtr& contact, std::optional<double> rank,
                           FavoriteHandler handler);
    // The one end of every favorite-flag change: logged, and for a failure shown to the
    // user before the caller hears of it.
    void finishFavorite(FavoriteFlagUpdateStatus status, bool flag, const VQX3ContactPtr& contact,
                        const std::shared_ptr<KXContact>& result, const QString& failure,
                        const std::optional<Error>& error, FavoriteHandler handler);
    void writeRank(KXEditableContact& editable, bool flag, std::optional<double> rank) const;
    // The contact's editable form with the flag and its rank written; null, the failure
    // reported, when there is none or its favorite field may not be written.
    std::shared_ptr<KXEditableContact> favoriteEditable(bool flag, const VQX3ContactPtr& contact,
                                                        std::optional<double> rank,
                                                        const std::function<void(const QString&)>& fail) const;

    QList<VQX3ContactPtr> m_draggedContacts;
    VQX3ContactsDraggingState m_draggingState = VQX3ContactsDraggingState::Contacts;
};
