/*
 * Carries group operations to the simulated group server and brings the held group objects in line
 * with what the server keeps. An operation asks the server at once, and only its answer is posted
 * to the main thread, where an empty refusal text means success. The group objects change in
 * contactGroupsChanged(), which runs after a creation, for a new watcher, when the enterprise
 * contacts have loaded and when the server reports a change. That method updates all held state
 * first, then tells the group delegates, the watchers and the service's delegate in this order.
 */
#include "KXContactGroup.h"

#include "KXContactService.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Directory/SimulatedContactGroups.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <utility>

namespace {

SimulatedContactGroups& groupServer() { return SimulatedDeployment::shared().store<SimulatedContactGroups>(); }

// Null entries are dropped, so {a, null, b} gives two ids; order and duplicates stay as given.
QStringList idsOf(const QList<std::shared_ptr<KXContact>>& contacts) {
    QStringList ids;
    for (const auto& contact : contacts) {
        if (contact) {
            ids.append(contact->contactId());
        }
    }
    return ids;
}

Error notConnected() { return Error(KXErrorDomain, 5, QStringLiteral("The contact service is gone")); }

} // namespace

// --- Group ---------------------------------------------------------------------

void KXContactGroup::renameGroup(const QString& name, CompletionHandler completionHandler) {
    // The group holds its service weakly and may outlive it. The locked pointer keeps the service
    // alive until the server was asked and the answer posted.
    auto service = m_service.lock();
    if (!service) {
        // Even this failure is posted, so a caller sees the same order with and without a service:
        // the call returns, then the handler runs.
        dispatchMain([handler = std::move(completionHandler)] {
            if (handler) {
                handler(notConnected());
            }
        });
        return;
    }
    // m_name is not set here; the new name arrives when contactGroupsChanged() copies it from the
    // server.
    service->answerGroupOperation(groupServer().rename(service->userAddress(), m_groupId, name),
                                  std::move(completionHandler));
}

// The server is asked by contact id. m_members stays as it is: the handler tells whether the
// server refused, and the comparison in contactGroupsChanged() updates the members and tells the
// group's delegate.
void KXContactGroup::addContacts(const QList<std::shared_ptr<KXContact>>& contacts,
                                 CompletionHandler completionHandler) {
    auto service = m_service.lock();
    if (!service) {
        dispatchMain([handler = std::move(completionHandler)] {
            if (handler) {
                handler(notConnected());
            }
        });
        return;
    }
    service->answerGroupOperation(groupServer().addMembers(service->userAddress(), m_groupId, idsOf(contacts)),
                                  std::move(completionHandler));
}

void KXContactGroup::removeContacts(const QList<std::shared_ptr<KXContact>>& contacts,
                                    CompletionHandler completionHandler) {
    auto service = m_service.lock();
    if (!service) {
        dispatchMain([handler = std::move(completionHandler)] {
            if (handler) {
                handler(notConnected());
            }
        });
        return;
    }
    service->answerGroupOperation(groupServer().removeMembers(service->userAddress(), m_groupId, idsOf(contacts)),
                                  std::move(completionHandler));
}

// --- Service -------------------------------------------------------------------

int KXContactService::maxContactGroupNameLength() const { return groupServer().maxNameLength(); }

unsigned KXContactService::maxNumberOfContactsPerGroup() const { return groupServer().maxMembers(); }

unsigned KXContactService::maxNumberOfContactGroups() const { return groupServer().maxGroups(); }

// Turns the server's refusal text into the handler's error: an empty text gives no error, another
// one becomes the message and also selects the code. The server has already acted when this runs.
void KXContactService::answerGroupOperation(const QString& refused,
                                            std::function<void(const std::optional<Error>&)> handler) {
    std::optional<Error> error;
    if (!refused.isEmpty()) {
        error = Error(KXErrorDomain, SimulatedContactGroups::errorCodeForRefusal(refused), refused);
    }
    dispatchMain([error, handler = std::move(handler)] {
        if (handler) {
            handler(error);
        }
    });
}

void KXContactService::retrieveContactGroupsWithWatcher(const std::shared_ptr<ContactGroupWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    // One listener serves all watchers for the life of the service, and the destructor removes it
    // by this value.
    if (!m_groupListener) {
        std::weak_ptr<KXContactService> weak = weak_from_this();
        // A strong capture would keep the service alive through its own registration, and the
        // destructor that ends the registration would not run.
        m_groupListener = groupServer().addListener([weak](const QString& user) {
            auto self = weak.lock();
            if (!self || user != self->m_userAddress) {
                return;
            }
            dispatchMain([weak] {
                if (auto service = weak.lock()) {
                    service->contactGroupsChanged();
                }
            });
        });
    }
    // Watchers are held weakly: a caller ends its watch by letting go of the watcher.
    std::erase_if(m_groupWatchers, [](const auto& weak) { return weak.expired(); });
    m_groupWatchers.push_back(watcher);
    std::weak_ptr<KXContactService> weak = weak_from_this();
    std::weak_ptr<ContactGroupWatcher> weakWatcher = watcher;
    dispatchMain([weak, weakWatcher] {
        auto self = weak.lock();
        auto watcher = weakWatcher.lock();
        if (!self || !watcher) {
            return;
        }
        // The refresh fills the watcher before complete() ends its loading; in the other order it
        // would complete while still empty.
        self->contactGroupsChanged();
        watcher->complete();
    });
}

void KXContactService::createContactGroupWithName(const QString& name, const QList<std::shared_ptr<KXContact>>& members,
                                                  CreateGroupHandler completionHandler) {
    QString groupId;
    const QString refused = groupServer().create(m_userAddress, name, idsOf(members), &groupId);
    std::weak_ptr<KXContactService> weak = weak_from_this();
    dispatchMain([weak, refused, groupId, handler = std::move(completionHandler)] {
        auto self = weak.lock();
        std::shared_ptr<KXContactGroup> group;
        std::optional<Error> error;
        if (!refused.isEmpty()) {
            error = Error(KXErrorDomain, SimulatedContactGroups::errorCodeForRefusal(refused), refused);
        } else if (self) {
            // Done here without waiting for the listener, so that an object for the new id exists
            // when it is looked up below. A later refresh for the same creation finds the group
            // held already and does not report it again.
            self->contactGroupsChanged();
            for (const auto& g : self->m_groups) {
                if (g->groupId() == groupId) {
                    group = g;
                }
            }
        }
        if (handler) {
            handler(group, error);
        }
    });
}

// The group object is marked deleted only when a refresh no longer finds its id on the server;
// until then its capabilities stay allowed.
void KXContactService::deleteContactGroup(const std::shared_ptr<KXContactGroup>& group,
                                          DeleteHandler completionHandler) {
    if (!group) {
        answerGroupOperation(QStringLiteral("No such group"), std::move(completionHandler));
        return;
    }
    answerGroupOperation(groupServer().remove(m_userAddress, group->groupId()), std::move(completionHandler));
}

// Matches the server's groups with the held ones by id, reusing objects so that delegates and
// outside references stay valid. With A and B held and B and C on the server, A is marked deleted,
// B is updated, C is made, and the list becomes B, C.
void KXContactService::contactGroupsChanged() {
    const auto serverGroups = groupServer().groupsOf(m_userAddress);
    QList<std::shared_ptr<KXContactGroup>> groups;
    struct MemberChange {
        std::shared_ptr<KXContactGroup> group;
        QList<std::shared_ptr<KXContact>> added;
        QList<std::shared_ptr<KXContact>> removed;
    };
    QList<MemberChange> changes;
    // Groups made or removed since the last list; the first list reports none.
    const bool reportGroups = std::exchange(m_groupsListed, true);
    QList<std::shared_ptr<KXContactGroup>> addedGroups;
    QList<std::shared_ptr<KXContactGroup>> deletedGroups;
    for (const auto& serverGroup : serverGroups) {
        std::shared_ptr<KXContactGroup> group;
        for (const auto& existing : m_groups) {
            if (existing->groupId() == serverGroup.groupId) {
                group = existing;
            }
        }
        const bool isNew = !group;
        if (isNew) {
            group = std::shared_ptr<KXContactGroup>(new KXContactGroup(serverGroup.groupId, weak_from_this()));
            addedGroups.append(group);
        }
        group->m_name = serverGroup.name;
        QList<std::shared_ptr<KXContact>> members;
        for (const auto& id : serverGroup.memberIds) {
            // Ids without a loaded contact are left out and join when finishLoading() refreshes
            // again; the group's delegate then hears of them as added.
            const int index = indexOfContact(id);
            if (index >= 0) {
                members.append(m_contacts[index]);
            }
        }
        // A new group reports no member changes, since its members arrive with the group itself.
        if (!isNew) {
            MemberChange change{group, {}, {}};
            for (const auto& member : members) {
                // Compares pointers, not ids: a contact removed and created again counts as
                // removed and added.
                if (!group->m_members.contains(member)) {
                    change.added.append(member);
                }
            }
            for (const auto& member : group->m_members) {
                if (!members.contains(member)) {
                    change.removed.append(member);
                }
            }
            if (!change.added.isEmpty() || !change.removed.isEmpty()) {
                changes.append(change);
            }
        }
        // Replaced only after both comparisons, which need the former members.
        group->m_members = members;
        groups.append(group);
    }
    for (const auto& old : m_groups) {
        if (!groups.contains(old)) {
            old->m_deleted = true;
            deletedGroups.append(old);
        }
    }
    m_groups = groups;
    for (const auto& change : changes) {
        if (auto delegate = change.group->delegate()) {
            if (!change.added.isEmpty()) {
                delegate->contactGroupDidAddContacts(change.group, change.added);
            }
            if (!change.removed.isEmpty()) {
                delegate->contactGroupDidRemoveContacts(change.group, change.removed);
            }
        }
    }
    std::erase_if(m_groupWatchers, [](const auto& weak) { return weak.expired(); });
    // The loop walks a copy, because replace() may lead to a new watcher being registered.
    const auto watchers = m_groupWatchers;
    for (const auto& weak : watchers) {
        if (auto watcher = weak.lock()) {
            watcher->replace(groups);
        }
    }
    const auto delegate = this->delegate();
    if (reportGroups && delegate && !addedGroups.isEmpty()) {
        delegate->contactServiceDidAddContactGroups(shared_from_this(), addedGroups);
    }
    if (reportGroups && delegate && !deletedGroups.isEmpty()) {
        delegate->contactServiceDidDeleteContactGroups(shared_from_this(), deletedGroups);
    }
}
