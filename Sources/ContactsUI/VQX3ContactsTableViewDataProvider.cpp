/*
 * Turns the state of a contacts manager into the rows of a contact table. Manager events reach a
 * small delegate object, which asks the provider for a refresh; the refresh copies the manager's
 * lists and flags into one snapshot, keeps it in m_shown and has the rows laid out from it.
 * Folding a section or group, and a change of the groups, lay out that kept snapshot again instead
 * of taking a full new one. Lookups by index then read the rows last set, together with the
 * display source they were made for.
 */
#include "VQX3ContactsTableViewDataProvider.h"

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

// Passes the manager's events on to the provider. It watches the provider through a QPointer, so
// an event that comes after the provider is destroyed does nothing.
class VQX3ContactsTableViewDataProvider::ManagerDelegate : public VQX3ContactsManagerDelegate {
public:
    explicit ManagerDelegate(VQX3ContactsTableViewDataProvider* provider) : m_provider(provider) {}
    void contactsListDidFinishLoading() override {
        if (m_provider) {
            m_provider->refreshContactsList();
        }
    }
    void didAddContact() override {
        if (!m_provider) {
            return;
        }
        auto manager = m_provider->contactsManager();
        // With display source 1 the rows are search results, so the provider does not rebuild them
        // itself: it only passes the request on, and without a delegate the rows stay as they are.
        if (manager && manager->contactDisplaySource() == 1) {
            // The search runs again; its results refresh the list.
            if (auto d = m_provider->delegate()) {
                d->contactsTableViewDataProviderDidRequestReloadOfSearchResult(*m_provider);
            }
            return;
        }
        m_provider->refreshContactsList();
    }
    void contactDidUpdate() override {
        if (!m_provider) {
            return;
        }
        // The rows are rebuilt before the delegate is told, so whatever it asks of the provider
        // during the call is answered from the new rows.
        m_provider->refreshContactsList();
        if (auto d = m_provider->delegate()) {
            d->contactsTableViewDataProviderDidRequestReloadOfContactDetails(*m_provider);
        }
    }
    void didDeleteContact() override {
        if (!m_provider) {
            return;
        }
        m_provider->refreshContactsList();
        if (auto d = m_provider->delegate()) {
            d->contactsTableViewDataProviderDidRequestCloseOfContactDetails(*m_provider);
        }
    }
    void contactsListDidClearSearchResults() override {
        if (m_provider) {
            // Must be set before the refresh, because snapshot() copies it; the refresh resets it
            // at its end, so it marks this one snapshot only.
            m_provider->m_shouldClearResults = true;
            m_provider->refreshContactsList();
        }
    }

private:
    QPointer<VQX3ContactsTableViewDataProvider> m_provider;
};

VQX3ContactsTableViewDataProvider::VQX3ContactsTableViewDataProvider(std::shared_ptr<VQX3MainWindowSession> session,
                                                                     std::shared_ptr<VQX3ContactsManager> manager,
                                                                     QObject* parent)
    : VQX3ContactsTableViewBaseDataProvider(std::move(session), std::move(manager), parent) {
    // The delegate has to exist before the manager is followed, since attachToManager hands it
    // over. Following starts in this constructor because a virtual call made while the base is
    // being constructed would not reach this class's override.
    m_managerDelegate = std::make_shared<ManagerDelegate>(this);
    followContactsManager();
    refreshContactsList();
}

VQX3ContactsTableViewDataProvider::~VQX3ContactsTableViewDataProvider() = default;

void VQX3ContactsTableViewDataProvider::attachToManager(const std::shared_ptr<VQX3ContactsManager>& manager,
                                                        const std::shared_ptr<VQX3ContactsManager>&) {
    // The list is its manager's only delegate.
    if (manager) {
        manager->setDelegate(m_managerDelegate);
    }
}

// Once the group capability is found allowed, that is remembered and not asked again; while it is
// refused, every call asks anew. Even when allowed, groups stay hidden for display source 1 and
// under the LocalContacts filter.
bool VQX3ContactsTableViewDataProvider::shouldShowContactGroups() {
    auto manager = contactsManager();
    if (!manager) {
        return false;
    }
    if (!m_contactGroupsEnabled) {
        m_contactGroupsEnabled = manager->contactGroupCapabilityAllowed();
        if (!m_contactGroupsEnabled) {
            return false;
        }
    }
    return manager->contactDisplaySource() != 1 && manager->currentFilter() != VQX3ContactsManager::LocalContacts;
}

// Without a manager the snapshot keeps its default values, so callers get one to lay out in either
// case.
VQX3ContactListSnapshot VQX3ContactsTableViewDataProvider::snapshot() const {
    VQX3ContactListSnapshot s;
    auto manager = contactsManager();
    if (!manager) {
        return s;
    }
    // The cast is needed because the check may store its answer in m_contactGroupsEnabled.
    s.showGroups = const_cast<VQX3ContactsTableViewDataProvider*>(this)->shouldShowContactGroups();
    s.groupsExpanded = VQX3ListDefaults::groupsSectionExpanded();
    s.contactsExpanded = VQX3ListDefaults::contactsSectionExpanded();
    s.currentFilter = manager->currentFilter();
    s.displaySource = manager->contactDisplaySource();
    s.enhancedSearching = manager->isEnhancedSearching();
    auto service = manager->contactService();
    s.networkSearchAllowed = service && KXCapability::isAllowed(service->networkSearchContactCapability());
    s.clearResults = m_shouldClearResults;
    s.contacts = manager->sortedContacts();
    s.contactsCount = manager->contactsCount();
    // When groups are hidden the list stays empty and the manager is not asked to sort them.
    if (s.showGroups) {
        s.groups = manager->sortedContactGroupsForcingSortGroups(true);
    }
    s.localResults = manager->sortedLocalSearchedContacts();
    s.enterpriseResults = manager->sortedEnterpriseSearchedContacts();
    s.localError = manager->localSearchError();
    s.enterpriseError = manager->enterpriseSearchError();
    s.localSearching = manager->isLocalSearching();
    s.enterpriseSearching = manager->isEnterpriseSearching();
    return s;
}

void VQX3ContactsTableViewDataProvider::refreshContactsList() {
    m_shown = snapshot();
    const VQX3ContactListSnapshot& shown = m_shown;
    // Set before the rows, because contactOfContactRow reads a row's index according to this
    // value.
    m_displaySource = shown.displaySource;
    setRows(VQX3ContactListLayout::layoutForSnapshot(shown));
    if (shown.displaySource == 1) {
        VQX3Log::debug("[%@] Number of rows: %ld. { Called from: %@ }", ClassName, qint64(rowCount()), description());
    }
    // Only the member is reset: m_shown holds its own copy of the flag, which stays until the next
    // full refresh.
    m_shouldClearResults = false;
}

// Kind 0 flips the groups section and any other value the contacts section. The fold state lives
// in VQX3ListDefaults, so the copies in m_shown must be updated too, or the layout would still use
// the old state.
void VQX3ContactsTableViewDataProvider::expandSection(int kind) {
    if (kind == 0) {
        VQX3ListDefaults::setGroupsSectionExpanded(!VQX3ListDefaults::groupsSectionExpanded());
    } else {
        VQX3ListDefaults::setContactsSectionExpanded(!VQX3ListDefaults::contactsSectionExpanded());
    }
    // The rows are laid out again from the lists as the last refresh took them.
    m_shown.groupsExpanded = VQX3ListDefaults::groupsSectionExpanded();
    m_shown.contactsExpanded = VQX3ListDefaults::contactsSectionExpanded();
    setRows(VQX3ContactListLayout::layoutForSnapshot(m_shown));
}

void VQX3ContactsTableViewDataProvider::refreshContactGroupsList(const QVariant& object) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("refreshContactGroupsList:"));
    const auto changed = object.value<std::shared_ptr<ContactGroup>>();
    const bool named = object.typeId() == QMetaType::QString;
    // An invalid QVariant passes this test: the groups are laid out again and nothing scrolls. A
    // number, or a null group pointer, is valid but neither a name nor a group, and ends here.
    if (object.isValid() && !named && !changed) {
        return;
    }
    // Only the groups are taken again: the contacts and search results stay as the last
    // refresh left them.
    if (auto manager = contactsManager(); manager && m_shown.showGroups) {
        m_shown.groups = manager->sortedContactGroupsForcingSortGroups(true);
    }
    setRows(VQX3ContactListLayout::layoutForSnapshot(m_shown));
    logGroups();
    const QString name = named ? object.toString() : QString();
    // Captures by value because the copy used for a name runs after this method has returned. A
    // group object is matched by identity, a string by the group's name.
    const auto isTheGroup = [changed, name](const VQX3ContactListRow& row) {
        return row.kind == VQX3ContactListRow::Kind::Group && row.group &&
               (changed ? row.group == changed : row.group->name() == name);
    };
    if (changed) {
        // A changed group comes to the top of the list at once (groups come before the
        // contacts' rows).
        const auto& head = setRowsLayout().head;
        // The head rows come first in the table, so an index in head is also the table row: a
        // group found at head[3] emits 3.
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (isTheGroup(head[i])) {
                emit rowShouldScrollToTop(int(i));
                break;
            }
        }
        return;
    }
    if (name.isEmpty()) {
        return;
    }
    // A group named by the change, after the table has taken the new rows.
    const QPointer<VQX3ContactsTableViewDataProvider> guard(this);
    // The rows are searched when the block runs, not now, so the row number fits the layout of
    // that moment. If several groups share the name, the first one is scrolled to.
    dispatchMain(this, [guard, isTheGroup] {
        if (!guard) {
            return;
        }
        const auto& head = guard->setRowsLayout().head;
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (isTheGroup(head[i])) {
                emit guard->rowShouldScrollToTop(int(i));
                return;
            }
        }
    });
}

VQX3ContactPtr VQX3ContactsTableViewDataProvider::contactAtIndex(qint64 index, int sourceType) const {
    const QString source = VQX3ContactsManager::stringWithContactsDisplaySource(sourceType);
    VQX3Log::debug("[%@] Contact at index %ld for contacts source type '%@'. { Called from: %@ }", ClassName, index,
                   source, description());
    const VQX3ContactListRows& rows = setRowsLayout();
    // The bound depends on the source: the number of contacts for 0, the number of table rows for
    // 1. With 40 contacts and source 0, index 39 gives the last one, while 40 logs an error and
    // gives null.
    const qint64 last = sourceType == 0 ? qint64(rows.contacts.size()) : qint64(rows.size());
    if (sourceType != 0 && sourceType != 1) {
        return nullptr;
    }
    if (index < 0 || index >= last) {
        VQX3Log::error("[%@] Invalid contact index %ld for contacts source type '%@'. { Called from: %@ }", ClassName,
                       index, source, description());
        return nullptr;
    }
    if (sourceType == 0) {
        return rows.contacts.at(index);
    }
    const VQX3ContactListRow* row = rowAt(int(index));
    // A header or message row is a valid index in search results, so it gives null without an
    // error being logged.
    return row && row->kind == VQX3ContactListRow::Kind::Contact ? row->contact : nullptr;
}

VQX3ContactPtr VQX3ContactsTableViewDataProvider::contactOfContactRow(const VQX3ContactListRow& row) const {
    // Uses the source stored with the rows rather than the manager's current one, which may have
    // changed since they were laid out.
    return contactAtIndex(row.index, m_displaySource);
}

void VQX3ContactsTableViewDataProvider::logGroups() const {
    auto manager = contactsManager();
    // The list is asked of the manager afresh, not read from m_shown; names go through the
    // encoding call before they are logged.
    const auto groups = manager ? manager->sortedContactGroups() : QList<std::shared_ptr<ContactGroup>>();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        VQX3Log::debug("[%@] %i - %@", ClassName, int(i + 1),
                       VQX3NSString::encodeConfidentialDataWithDefaultMethod(groups.at(i)->name()));
    }
}

void VQX3ContactsTableViewDataProvider::expandGroupAtRow(int row) {
    const auto* entry = rowAt(row);
    auto manager = contactsManager();
    if (!entry || entry->kind != VQX3ContactListRow::Kind::Group || !entry->group ||
        (manager && manager->draggingState() == VQX3ContactsDraggingState::ContactGroup)) {
        return;
    }
    // The expanded flag belongs to the group object itself, so the kept snapshot can be laid out
    // again without asking the manager. It is flipped before setRows, which replaces the rows that
    // entry was taken from.
    entry->group->setExpanded(!entry->group->expanded());
    setRows(VQX3ContactListLayout::layoutForSnapshot(m_shown));
}
