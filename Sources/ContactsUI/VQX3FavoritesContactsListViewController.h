/*
 * Narrows the contacts list controller to favourites through its constructor alone, with no state
 * or overrides of its own.
 */
#pragma once

#include "VQX3ContactsListViewController.h"

// The Favorites tab: the contacts list over the favorites' data provider.
class VQX3FavoritesContactsListViewController : public VQX3ContactsListViewController {
    Q_OBJECT
public:
    // The leading true is what selects the favourites in the base controller.
    explicit VQX3FavoritesContactsListViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                     std::shared_ptr<VQX3ContactsManager> manager = nullptr,
                                                     QWidget* parent = nullptr)
        : VQX3ContactsListViewController(true, std::move(session), std::move(manager), parent) {}
};
