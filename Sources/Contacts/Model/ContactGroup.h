#pragma once

#include "VQX3Contact.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactGroup.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ContactGroupManager;
class ScheduledTimer;
class VQX3ContactsManager;
class VQX3EditLabelDelegate;

// One server-side contact group: the SDK group with its members as application
// contacts, the expanded flag (kept per name), the capabilities, member operations and
// the rules of renaming. Operations that cannot be sent (no SDK group, no manager, no
// matching member) answer at once, later on the main thread, with an error.
class ContactGroup : public KXContactGroupDelegate, public std::enable_shared_from_this<ContactGroup> {
public:
    inline static const QString ClassName = QStringLiteral("ContactGroup");
    inline static const QString MembersDidChangeNotification =
        QStringLiteral("VQX3ContactGroupMembersDidChangeNotification");
    static constexpr int DefaultNameLimit = 40;

    using Completion = std::function<void(const std::optional<Error>& error)>;

    static std::shared_ptr<ContactGroup> create(const std::shared_ptr<KXContactGroup>& group,
                                                std::weak_ptr<ContactGroupManager*> manager = {});
    // A group without an SDK group (a name and members only).
    explicit ContactGroup(QString name, QList<VQX3ContactPtr> members = {});

    std::shared_ptr<KXContactGroup> group() const { return m_group; }
    QString name() const;
    QList<VQX3ContactPtr> members() const { return m_members; }
    void setMembers(const QList<VQX3ContactPtr>& members) { m_members = members; }
    int numberOfMembers() const { return int(m_members.size()); }
    bool expanded() const;
    void setExpanded(bool expanded);

    bool renameEnabled() const;
    // Whether the user may delete groups (the contacts manager's capability).
    bool removeEnabled() const;
    bool canAddContact() const;
    bool canDeleteContact() const;
    QList<VQX3ContactPtr> callableMembers() const;
    // One callable member, or more while the caller's answer (the signed-in user's call
    // gates: the contacts sit below the call engine) says an audio conference can be
    // started now.
    bool canMakeCallWithParticipants(bool audioConferenceCanBeStarted) const;

    // The display order of the contact list that holds the group (the names' order its
    // members are shown in); 0 for a group no list holds.
    unsigned memberDisplayOrder() const;
    bool hasMemberSimilarTo(const VQX3ContactPtr& contact) const;
    bool containsContact(const VQX3ContactPtr& contact) const { return hasMemberSimilarTo(contact); }
    void sortMembers();
    void addContact(const VQX3ContactPtr& contact, Completion completion);
    void addContactsWithContacts(const QList<std::shared_ptr<KXContact>>& contacts, Completion completion);
    void deleteContact(const VQX3ContactPtr& contact, Completion completion);
    void deleteGroup(Completion completion);

    // Opens the edit-label sheet for the name over the main window, dimmed while the
    // sheet is up; false when no sheet opened (no window, or a group not held by a
    // shared pointer).
    bool rename();
    // The object the sheet asks and answers; it refers to the group weakly.
    std::shared_ptr<VQX3EditLabelDelegate> editLabelItem();

    // --- The edit-name sheet's questions ---
    QString title() const { return name(); }
    int titleCharactersLimit() const;
    QString titleCharactersLimitMessage() const;
    // Whether the typed name may be confirmed; the message says why not (or is null).
    bool validateTitle(const QString& title, QString* errorMessage) const;
    // Confirmed: renames on the server; a refusal is shown to the user.
    void updateFeatureItemWithTitle(const QString& title, Completion completion = {});

    void postMembersDidChangeWithContacts(const QList<std::shared_ptr<KXContact>>& contacts);
    QString description() const;

    // KXContactGroupDelegate
    void contactGroupDidAddContacts(const std::shared_ptr<KXContactGroup>& group,
                                    const QList<std::shared_ptr<KXContact>>& contacts) override;
    void contactGroupDidRemoveContacts(const std::shared_ptr<KXContactGroup>& group,
                                       const QList<std::shared_ptr<KXContact>>& contacts) override;

private:
    ContactGroupManager* manager() const;
    // The contact list the group's manager belongs to; nullptr for none.
    VQX3ContactsManager* contactsManager() const;
    void answer(Completion completion, const Error& error) const;

    std::shared_ptr<KXContactGroup> m_group;
    std::weak_ptr<ContactGroupManager*> m_manager;
    QString m_name;
    QList<VQX3ContactPtr> m_members;
    std::shared_ptr<VQX3EditLabelDelegate> m_editLabelItem;
};

// The user's server-side contact groups: retrieved through a watcher whose change
// reports are gathered for 1 s, wrapped and kept in server and name order, created and
// deleted on the server, and the row arithmetic of the grouped contact list.
class ContactGroupManager {
public:
    inline static const QString ClassName = QStringLiteral("ContactGroupManager");
    inline static const QString DidChangeNotification = QStringLiteral("VQX3ContactGroupDidChangeNotification");
    static constexpr double DebounceInterval = 1.0;

    using Watcher = KXDataRetrievalWatcherOf<KXContactGroup>;
    using Completion =
        std::function<void(const std::shared_ptr<KXContactGroup>& group, const std::optional<Error>& error)>;
    using DeleteCompletion = std::function<void(const std::optional<Error>& error)>;
    using GroupPtr = std::shared_ptr<ContactGroup>;
    struct Range {
        qsizetype location;
        qsizetype length;
        bool operator==(const Range&) const = default;
    };
    static constexpr qsizetype NotFound = -1;

    // The contact list whose groups these are (it owns the manager); none for groups
    // kept apart from a list.
    explicit ContactGroupManager(VQX3ContactsManager* contacts = nullptr);
    ~ContactGroupManager();
    ContactGroupManager(const ContactGroupManager&) = delete;
    ContactGroupManager& operator=(const ContactGroupManager&) = delete;

    std::shared_ptr<KXContactService> contactService() const { return m_service; }
    VQX3ContactsManager* contactsManager() const { return m_contacts; }
    // A new service (or none): the previous user's groups, watcher and pending
    // update go.
    void setContactService(const std::shared_ptr<KXContactService>& service);
    bool dirtyGroups() const { return m_dirtyGroups; }
    void setDirtyGroups(bool dirty) { m_dirtyGroups = dirty; }
    QList<GroupPtr> contactGroups() const { return m_groups; }
    QList<GroupPtr> sortedContactGroups();
    void setSortedContactGroups(const QList<GroupPtr>& groups) { m_sortedGroups = groups; }
    std::optional<QString> creatingOrRenamingWithName() const { return m_pendingName; }
    void setCreatingOrRenamingWithName(const std::optional<QString>& name) { m_pendingName = name; }
    std::optional<int> maxGroupNameLength() const;

    void refreshGroups();
    bool groupExistsWithName(const QString& name) const;
    // Without a contact service both answer at once (later) with "not connected".
    void createGroupWithName(const QString& name, const QList<std::shared_ptr<KXContact>>& members,
                             Completion completion);
    void deleteGroup(const std::shared_ptr<KXContactGroup>& group, DeleteCompletion completion);
    QList<GroupPtr> groupsWithContact(const VQX3ContactPtr& contact);
    // The groups holding the contact and the others, each in the sorted order.
    void groupsWithContact(const VQX3ContactPtr& contact, QList<GroupPtr>* inContactGroups,
                           QList<GroupPtr>* outContactGroups);
    void groupsWithContact(const VQX3ContactPtr& contact, const std::function<void(const GroupPtr&, bool)>& progress);
    void notifyGroupsDidChange();
    void notifyGroupsDidChangeWithObject(const QVariant& object);
    void didAddContactGroups() { notifyGroupsDidChange(); }
    void didDeleteContactGroups() { notifyGroupsDidChange(); }

    // --- Rows of the grouped list ---
    static qsizetype numberOfRowsWithGroups(const QList<GroupPtr>& groups);
    static Range rangeWithGroups(const QList<GroupPtr>& groups, const GroupPtr& group);
    static Range rangeWithGroups(const QList<GroupPtr>& groups, const QString& groupName);
    static GroupPtr groupWithGroups(const QList<GroupPtr>& groups, qsizetype index);
    static VQX3ContactPtr memberWithGroups(const QList<GroupPtr>& groups, qsizetype index);
    static GroupPtr groupForContactWithGroups(const QList<GroupPtr>& groups, qsizetype index);

    // The watcher's reports (through a delegate object the watcher holds weakly).
    void dataRetrievalWatcherContentsDidChange(const std::shared_ptr<Watcher>& watcher);
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<Watcher>& watcher, const Error& error);

private:
    struct WatcherDelegate;
    void update(const std::shared_ptr<Watcher>& watcher);
    void dropWatcher();

    VQX3ContactsManager* const m_contacts;
    std::shared_ptr<ContactGroupManager*> m_self;
    std::shared_ptr<WatcherDelegate> m_watcherDelegate;
    QList<GroupPtr> m_groups;
    std::shared_ptr<Watcher> m_watcher;
    std::shared_ptr<ScheduledTimer> m_timer;
    std::optional<QString> m_pendingName;
    bool m_dirtyGroups = true;
    QList<GroupPtr> m_sortedGroups;
    std::shared_ptr<KXContactService> m_service;
};
