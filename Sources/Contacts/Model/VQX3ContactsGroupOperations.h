#pragma once

#include "VQX3Contact.h"

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ContactGroup;
class VQX3ContactsManager;

// The contacts manager's contact groups: adding and removing members, making a group,
// and the edit form a local contact goes through before it can join one. The contacts
// manager derives from it.
class VQX3ContactsGroupOperations {
public:
    using GroupCompletion = std::function<void(const std::optional<Error>& error)>;
    // Each completion runs once, with an error on failure or cancel.
    void addContactToGroup(const VQX3ContactPtr& contact, const std::shared_ptr<ContactGroup>& group,
                           GroupCompletion completion = {});
    void removeContactFromGroup(const VQX3ContactPtr& contact, const std::shared_ptr<ContactGroup>& group,
                                GroupCompletion completion);
    void createContactGroupWithName(const QString& name, const QList<VQX3ContactPtr>& members,
                                    GroupCompletion completion = {});
    static bool contactHasRequiredFields(const VQX3ContactPtr& contact);
    using EditCompletion = std::function<void(const VQX3ContactPtr& contact, bool cancelled)>;
    // Hands a local contact to the main window's edit form; the form reports back once.
    void editLocalContact(const VQX3ContactPtr& contact, EditCompletion completion);
    void localContactEditionDidFinishWith(const VQX3ContactPtr& contact, bool userCanceled);
    bool createContactGroupCapabilityAllowed() const;
    bool deleteContactGroupCapabilityAllowed() const;
    bool contactGroupCapabilityAllowed() const {
        return createContactGroupCapabilityAllowed() || deleteContactGroupCapabilityAllowed();
    }
    // The group manager's groups in their order; forcing marks them dirty first, so the
    // members of every group are sorted again.
    QList<std::shared_ptr<ContactGroup>> sortedContactGroups() { return sortedContactGroupsForcingSortGroups(false); }
    QList<std::shared_ptr<ContactGroup>> sortedContactGroupsForcingSortGroups(bool forceSortGroups);

protected:
    VQX3ContactsGroupOperations() = default;
    ~VQX3ContactsGroupOperations() = default;

    EditCompletion m_editLocalContactCompletion;

private:
    VQX3ContactsManager& manager();
    const VQX3ContactsManager& manager() const;

    void addContactToGroupStep(const VQX3ContactPtr& contact, const std::weak_ptr<ContactGroup>& group,
                               GroupCompletion completion);
    void completeLocalContactForGroup(const VQX3ContactPtr& contact, const std::weak_ptr<ContactGroup>& group,
                                      GroupCompletion completion);
};
