#pragma once

#include "VQX3Contact.h"

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A server-side group of enterprise contacts, in its least form: a name and its
// members. Its operations answer exactly once, with an error while the contact
// service keeps no groups.
class ContactGroup {
public:
    using Completion = std::function<void(const std::optional<Error>& error)>;

    explicit ContactGroup(QString name, QList<VQX3ContactPtr> members = {});
    QString name() const { return m_name; }
    QList<VQX3ContactPtr> members() const { return m_members; }
    bool containsContact(const VQX3ContactPtr& contact) const;

    void addContact(const VQX3ContactPtr& contact, Completion completion);
    void deleteContact(const VQX3ContactPtr& contact, Completion completion);

private:
    QString m_name;
    QList<VQX3ContactPtr> m_members;
};

// The user's contact groups, in their least form. Creating a group answers at once
// (later, on the main thread) with "not connected" while no group service exists.
class ContactGroupManager {
public:
    using Completion =
        std::function<void(const std::shared_ptr<ContactGroup>& group, const std::optional<Error>& error)>;

    QList<std::shared_ptr<ContactGroup>> sortedContactGroups() const { return m_groups; }
    QList<std::shared_ptr<ContactGroup>> groupsWithContact(const VQX3ContactPtr& contact) const;
    void createGroupWithName(const QString& name, const QList<VQX3ContactPtr>& members, Completion completion);
    // A new service (or none): the previous user's groups go.
    void setContactService(const std::shared_ptr<class KXContactService>& service);

private:
    std::shared_ptr<class KXContactService> m_service;
    QList<std::shared_ptr<ContactGroup>> m_groups;
};
