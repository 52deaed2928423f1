/*
 * Presents one contact group to its callers: reads are answered from fields held here, while
 * renaming, adding and removing go through the service to the server. Only the service makes
 * groups and writes their name, members and deletion mark, so an accepted change shows here after
 * the service's next refresh and not when the call returns.
 */
#pragma once

#include "KXContact.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXContactGroup;
class KXContactService;

// Called after the members were replaced, so groupMembers() already shows the new state.
class KXContactGroupDelegate {
public:
    virtual ~KXContactGroupDelegate() = default;
    virtual void contactGroupDidAddContacts(const std::shared_ptr<KXContactGroup>&,
                                            const QList<std::shared_ptr<KXContact>>&) {}
    virtual void contactGroupDidRemoveContacts(const std::shared_ptr<KXContactGroup>&,
                                               const QList<std::shared_ptr<KXContact>>&) {}
};

// One server-side group of the user's enterprise contacts. The service keeps one
// object per group and updates it; answers and callbacks come later on the main thread.
class KXContactGroup : public std::enable_shared_from_this<KXContactGroup> {
public:
    using CompletionHandler = std::function<void(const std::optional<Error>&)>;

    QString groupId() const { return m_groupId; }
    QString name() const { return m_name; }
    QList<std::shared_ptr<KXContact>> groupMembers() const { return m_members; }

    void setDelegate(std::weak_ptr<KXContactGroupDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXContactGroupDelegate> delegate() const { return m_delegate.lock(); }

    std::shared_ptr<KXCapability> renameGroupCapability() const { return whileLive(); }
    std::shared_ptr<KXCapability> addContactsCapability() const { return whileLive(); }
    std::shared_ptr<KXCapability> removeContactsCapability() const { return whileLive(); }

    void renameGroup(const QString& name, CompletionHandler completionHandler);
    void addContacts(const QList<std::shared_ptr<KXContact>>& contacts, CompletionHandler completionHandler);
    void removeContacts(const QList<std::shared_ptr<KXContact>>& contacts, CompletionHandler completionHandler);

private:
    // With the private constructor, this leaves the service as the only maker of groups.
    friend class KXContactService;
    KXContactGroup(QString groupId, std::weak_ptr<KXContactService> service)
        : m_groupId(std::move(groupId)), m_service(std::move(service)) {}
    // Denied once the service is gone or the group has left the server's list, for those who still
    // hold the old object.
    std::shared_ptr<KXCapability> whileLive() const {
        return KXCapability::when(!m_service.expired() && !m_deleted, KXCapabilityDenialReason::InvalidState);
    }

    QString m_groupId;
    QString m_name;
    QList<std::shared_ptr<KXContact>> m_members;
    // Weak, because the service owns its groups and a strong pointer back would keep both alive
    // forever.
    std::weak_ptr<KXContactService> m_service;
    std::weak_ptr<KXContactGroupDelegate> m_delegate;
    // Set once by the service and not taken back.
    bool m_deleted = false;
};
