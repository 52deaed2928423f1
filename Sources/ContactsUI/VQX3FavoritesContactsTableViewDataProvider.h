#pragma once

#include "VQX3ContactsTableViewBaseDataProvider.h"

#include <memory>

// The Favorites tab's rows: the favourites in the order of their ranks. Dropping
// dragged contacts on the list hands them to the contacts manager, which ranks them
// above the row's contact (or after the last favourite); the list follows the
// favourites manager's report of the new order.
class VQX3FavoritesContactsTableViewDataProvider : public VQX3ContactsTableViewBaseDataProvider {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3FavoritesContactsTableViewDataProvider");

    explicit VQX3FavoritesContactsTableViewDataProvider(std::shared_ptr<VQX3MainWindowSession> session,
                                                        std::shared_ptr<VQX3ContactsManager> manager = nullptr,
                                                        QObject* parent = nullptr);
    ~VQX3FavoritesContactsTableViewDataProvider() override;

    void refreshContactsList() override;
    // Dragged contacts dropped before `row` (at or past the end: after the last one).
    // Always taken.
    bool acceptDrop(int row) override;

    // --- QAbstractItemModel: drops of dragged contacts ---
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

protected:
    // The favourites followed are those of each sign-in's manager in turn.
    void attachToManager(const std::shared_ptr<VQX3ContactsManager>& manager,
                         const std::shared_ptr<VQX3ContactsManager>& previous) override;

private:
    class FavoritesDelegate;
    std::shared_ptr<FavoritesDelegate> m_favoritesDelegate;
};
