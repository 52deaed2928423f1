#pragma once

#include "VQX3ContactsTableViewBaseDataProvider.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"

#include <memory>

// The Contacts tab's rows: the groups and contacts sections, the plain list, or the
// search sections with their headers, error rows and more-matches rows. Follows the
// session's contacts manager (each sign-in's in turn) as its delegate and rebuilds its
// rows from the manager's lists at each of its events.
class VQX3ContactsTableViewDataProvider : public VQX3ContactsTableViewBaseDataProvider {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactsTableViewDataProvider");

    explicit VQX3ContactsTableViewDataProvider(std::shared_ptr<VQX3MainWindowSession> session,
                                               std::shared_ptr<VQX3ContactsManager> manager = nullptr,
                                               QObject* parent = nullptr);
    ~VQX3ContactsTableViewDataProvider() override;

    void refreshContactsList() override;
    // What the manager shows now, as the rows are made of it.
    VQX3ContactListSnapshot snapshot() const;
    bool contactGroupsEnabled() const { return m_contactGroupsEnabled; }

    // A click on a section header (0 groups, 1 contacts) folds or unfolds it.
    void expandSection(int kind);
    // A click on a group row: ignored while a group is dragged.
    void expandGroupAtRow(int row);
    // The groups changed: the rows are made again and, when the change names a group (one
    // just made), that group's row comes to the top of the list once the rows are in.
    // Any other object changes nothing.
    void refreshContactGroupsList(const QVariant& object) override;
    // The contact of a contact row: in the contact list (source 0) the one at the index
    // in the contacts, in search results (source 1) the result shown at that table row;
    // none for a header, error or message row, an index past the rows or another source.
    VQX3ContactPtr contactAtIndex(qint64 index, int sourceType) const;

protected:
    void attachToManager(const std::shared_ptr<VQX3ContactsManager>& manager,
                         const std::shared_ptr<VQX3ContactsManager>& previous) override;
    VQX3ContactPtr contactOfContactRow(const VQX3ContactListRow& row) const override;

private:
    class ManagerDelegate;
    bool shouldShowContactGroups();
    void logGroups() const;

    std::shared_ptr<ManagerDelegate> m_managerDelegate;
    bool m_contactGroupsEnabled = false;
    bool m_shouldClearResults = false;
    // The display source the rows were made for.
    int m_displaySource = 0;
    // What the rows were last made of: a change of the groups replaces only its groups.
    VQX3ContactListSnapshot m_shown;
};
