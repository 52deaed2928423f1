/*
 * Wraps the SDK's contact groups as application objects, keeps them in step with the server, and
 * maps them onto rows of an expandable list. A refresh starts a watcher; its reports are gathered
 * by a timer, then turned into a fresh set of wrappers, sorted, and announced by notification.
 * Adding, removing, renaming and deleting go straight to the SDK and leave the local lists alone,
 * so results show once a later report rebuilds them. Groups reach their manager through a shared
 * cell holding a raw pointer, which the manager clears when it is destroyed. The row functions
 * keep no state and recompute positions from the given groups and their stored expanded flags.
 */
#include "ContactGroup.h"

#include "VQX3ContactsManager.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Strings.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Support/VQX3EditLabelDelegate.h"
#include "Sources/Support/VQX3NSString.h"

#include <QCollator>

#include <algorithm>

namespace {

// Gives the operations that cannot be sent one common error code; the text tells the cases apart.
Error notConnected(const QString& what) {
    return VQX3ContactsManager::makeError(VQX3ContactsManager::NotConnected, what);
}

// Asks the contacts manager first, so a contact it already wraps is shown through that same
// object. Without a manager, or when it returns nothing, a separate wrapper is made.
VQX3ContactPtr wrapperFor(const std::shared_ptr<KXContact>& contact, VQX3ContactsManager* manager) {
    if (manager) {
        if (auto wrapped = manager->vqx3ContactForKXContact(contact, false)) {
            return wrapped;
        }
    }
    return VQX3Contact::create(contact, false);
}

// Blanks at both ends: spaces and tabs, not line breaks.
QString trimBlanks(const QString& text) {
    // Separator_Space also covers spaces such as the no-break space, which a plain comparison with
    // ' ' would miss.
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    // The bound is begin, not 0, so a text of blanks alone ends with begin == end and gives an
    // empty result. For two spaces, "Team" and a tab (7 characters), begin is 2 and end is 6, so
    // mid(2, 4) gives "Team".
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// Compares in composed form, so an é typed as one character equals an e followed by a combining
// accent. Case still counts: "Team" and "team" are different names here.
bool sameText(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The finished text goes in as an argument of "%@", not as the format, so a percent sign in a
// message or group name is not read as a placeholder.
void logLine(KXULogLevel level, const QString& file, const QString& message) {
    VQX3Log::write(level, cocoaFormat(QStringLiteral("%@"), QStringLiteral("<%1> %2").arg(file, message)));
}

// Writes the context pointer in hexadecimal, which lets log lines from the same object be matched
// with each other.
void entryLine(const QString& file, const QString& operation, const void* context, const QString& className) {
    logLine(KXULogLevel::Debug, file,
            QStringLiteral("Called method: %1 Optional(<%2: %3>)")
                .arg(operation, className, QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(context), 0, 16)));
}

// The edit-label sheet's view of a group: its name, the name rules, and the rename.
class ContactGroupLabelItem : public VQX3EditLabelDelegate {
public:
    // The group keeps this item in m_editLabelItem, so a strong pointer back would form a cycle
    // and neither would be freed. Each answer therefore locks the weak pointer and has a fallback
    // for a group that is gone.
    explicit ContactGroupLabelItem(std::weak_ptr<ContactGroup> group) : m_group(std::move(group)) {}

    QString title() const override {
        const auto group = m_group.lock();
        return group ? group->title() : QString();
    }
    QString titleForEditSheet() const override { return VQX3Strings::contactGroupEditNameTitle(); }
    QString titleLabelText() const override { return VQX3Strings::contactGroupEditNameTitleLabel(); }
    QString subtitle() const override { return QString(QLatin1String("")); }
    bool isSubtitleEditable() const override { return false; }
    std::optional<int> titleCharactersLimit() const override {
        const auto group = m_group.lock();
        return group ? group->titleCharactersLimit() : ContactGroup::DefaultNameLimit;
    }
    QString titleCharactersLimitMessage() const override {
        const auto group = m_group.lock();
        return group ? group->titleCharactersLimitMessage() : QString();
    }
    QString confirmButtonText() const override { return VQX3Strings::commonOK().toUpper(); }
    QString cancelButtonText() const override { return VQX3Strings::commonCancel().toUpper(); }
    // With the group gone the title is refused without touching errorMessage, so a sheet that
    // outlives its group cannot confirm a name.
    bool validateTitle(const QString& title, QString& errorMessage) override {
        const auto group = m_group.lock();
        return group && group->validateTitle(title, &errorMessage);
    }
    void updateFeatureItemWithTitle(const QString& title, const QString&) override {
        if (const auto group = m_group.lock()) {
            group->updateFeatureItemWithTitle(title);
        }
    }

private:
    std::weak_ptr<ContactGroup> m_group;
};

} // namespace

// --- ContactGroup ----------------------------------------------------------------

std::shared_ptr<ContactGroup> ContactGroup::create(const std::shared_ptr<KXContactGroup>& group,
                                                   std::weak_ptr<ContactGroupManager*> manager) {
    // The wrapper must be owned by a shared pointer before it can be handed to setDelegate. The
    // manager cell is stored before the members are wrapped, because contactsManager() goes
    // through it; in the other order each member would get a separate wrapper. A null SDK group
    // gives an empty wrapper with no name.
    auto wrapper = std::make_shared<ContactGroup>(QString());
    wrapper->m_group = group;
    wrapper->m_manager = std::move(manager);
    if (group) {
        group->setDelegate(wrapper);
        for (const auto& contact : group->groupMembers()) {
            wrapper->m_members.append(wrapperFor(contact, wrapper->contactsManager()));
        }
    }
    return wrapper;
}

ContactGroup::ContactGroup(QString name, QList<VQX3ContactPtr> members)
    : m_name(std::move(name)), m_members(std::move(members)) {}

// The SDK group's name wins over m_name, which serves groups built from a name alone. A null name
// becomes an empty string, so callers can compare and store the result without a null case.
QString ContactGroup::name() const {
    if (m_group) {
        return m_group->name().isNull() ? QString(QLatin1String("")) : m_group->name();
    }
    return m_name.isNull() ? QString(QLatin1String("")) : m_name;
}

// The flag is stored under the name, not in the object, so it survives the rebuilding of the
// wrappers on each update. Groups with the same name share it, and a rename has to carry it over.
bool ContactGroup::expanded() const { return VQX3ListDefaults::contactGroupExpandedWithIdentifier(name()); }

void ContactGroup::setExpanded(bool expanded) {
    if (expanded != this->expanded()) {
        VQX3ListDefaults::setContactGroupExpanded(expanded, name());
    }
}

// The SDK group is tested first: a group made from a name and members has no capabilities and so
// allows no change.
bool ContactGroup::renameEnabled() const {
    return m_group && KXCapability::isAllowed(m_group->renameGroupCapability());
}

bool ContactGroup::removeEnabled() const {
    const auto* contacts = contactsManager();
    return contacts && contacts->deleteContactGroupCapabilityAllowed();
}

bool ContactGroup::canAddContact() const {
    return m_group && KXCapability::isAllowed(m_group->addContactsCapability());
}

bool ContactGroup::canDeleteContact() const {
    return m_group && KXCapability::isAllowed(m_group->removeContactsCapability());
}

// Skips null members and those without a call endpoint, keeping the member order.
QList<VQX3ContactPtr> ContactGroup::callableMembers() const {
    QList<VQX3ContactPtr> callable;
    for (const auto& member : m_members) {
        if (member && !member->callEndpoints().isEmpty()) {
            callable.append(member);
        }
    }
    return callable;
}

// With no callable member the answer is false and with one it is true whatever the flag says. From
// two on, the flag decides.
bool ContactGroup::canMakeCallWithParticipants(bool audioConferenceCanBeStarted) const {
    const auto count = callableMembers().size();
    return count == 1 || (count >= 2 && audioConferenceCanBeStarted);
}

// Pointer identity is tried before similarity, and null members are passed over. A null contact
// matches nothing.
bool ContactGroup::hasMemberSimilarTo(const VQX3ContactPtr& contact) const {
    return contact && std::any_of(m_members.begin(), m_members.end(), [&](const VQX3ContactPtr& member) {
               return member == contact || (member && contact->isSimilarTo(*member));
           });
}

void ContactGroup::sortMembers() {
    if (auto* contacts = contactsManager()) {
        const auto sorted = contacts->sortedContactsArrayFromArray(m_members);
        // A result of another length is dropped and the old order kept, so sorting can reorder the
        // members but not lose or add any.
        if (sorted.size() == m_members.size()) {
            m_members = sorted;
        }
    }
}

// Gives null both when the cell is gone and when it is still held by someone but already cleared
// by the manager's destructor. Callers must test the result each time and not keep it.
ContactGroupManager* ContactGroup::manager() const {
    auto cell = m_manager.lock();
    return cell ? *cell : nullptr;
}

VQX3ContactsManager* ContactGroup::contactsManager() const {
    const auto* groups = manager();
    return groups ? groups->contactsManager() : nullptr;
}

unsigned ContactGroup::memberDisplayOrder() const {
    const auto* contacts = contactsManager();
    return contacts ? contacts->contactDisplayOrder() : 0;
}

// Captures the completion and a copy of the error but not the group, so the group may be destroyed
// before the main thread gets to the call. An empty completion is dropped here.
void ContactGroup::answer(Completion completion, const Error& error) const {
    if (completion) {
        dispatchMain([completion = std::move(completion), error] { completion(error); });
    }
}

void ContactGroup::addContact(const VQX3ContactPtr& contact, Completion completion) {
    auto kxContact = contact ? contact->kxContact() : nullptr;
    if (!kxContact || !m_group) {
        answer(std::move(completion), notConnected(QStringLiteral("The contact cannot be added to this group")));
        return;
    }
    addContactsWithContacts({kxContact}, std::move(completion));
}

// Does not change m_members; the new membership arrives through the SDK's reports. The callback
// holds no pointer to the group, so it can run after the group is gone.
void ContactGroup::addContactsWithContacts(const QList<std::shared_ptr<KXContact>>& contacts, Completion completion) {
    if (!m_group) {
        answer(std::move(completion), notConnected(QStringLiteral("Contact groups are not available")));
        return;
    }
    // Worked out before the call so that the callback can choose the singular or plural log text
    // without holding the contact list.
    const bool one = contacts.size() == 1;
    m_group->addContacts(contacts, [one, completion = std::move(completion)](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(one ? QStringLiteral("Add contact to group failed with error: %@")
                               : QStringLiteral("Add contacts to group failed with error: %@"),
                           error->localizedDescription());
        }
        if (completion) {
            completion(error);
        }
    });
}

void ContactGroup::deleteContact(const VQX3ContactPtr& contact, Completion completion) {
    VQX3ContactPtr member;
    // The passed contact may be a different object that is merely similar to a member, so the
    // first matching member is looked up and its own SDK contact is the one sent for removal. A
    // null contact matches nothing and ends in the error below.
    for (const auto& candidate : m_members) {
        if (contact && candidate && (candidate == contact || contact->isSimilarTo(*candidate))) {
            member = candidate;
            break;
        }
    }
    auto kxContact = member ? member->kxContact() : nullptr;
    if (!kxContact || !m_group) {
        answer(std::move(completion), notConnected(QStringLiteral("The contact is not a member of this group")));
        return;
    }
    m_group->removeContacts({kxContact}, [completion = std::move(completion)](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("Delete contact from group failed with error: %@"),
                           error->localizedDescription());
        }
        if (completion) {
            completion(error);
        }
    });
}

// Goes through the manager because deletion is a call on the contact service, which the group does
// not hold. Both the manager and the SDK group are needed.
void ContactGroup::deleteGroup(Completion completion) {
    entryLine(ClassName, QStringLiteral("deleteGroup"), this, ClassName);
    auto* groups = manager();
    if (!groups || !m_group) {
        answer(std::move(completion), notConnected(QStringLiteral("Contact groups are not available")));
        return;
    }
    groups->deleteGroup(m_group, [completion = std::move(completion)](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("Delete group failed with error: %@"), error->localizedDescription());
        }
        if (completion) {
            completion(error);
        }
    });
}

// Made on first use and then reused. weak_from_this() is already expired for a group not owned by
// a shared pointer, and such a group gets no item, since the item could never reach it.
std::shared_ptr<VQX3EditLabelDelegate> ContactGroup::editLabelItem() {
    if (!m_editLabelItem) {
        const auto self = weak_from_this();
        if (self.expired()) {
            return nullptr;
        }
        m_editLabelItem = std::make_shared<ContactGroupLabelItem>(self);
    }
    return m_editLabelItem;
}

bool ContactGroup::rename() {
    entryLine(ClassName, QStringLiteral("rename()"), this, ClassName);
    return VQX3EditLabelSheet::editLabelForItem(editLabelItem(), VQX3EditLabelSheet::mainWindow(), true, true);
}

// A limit from the service counts only when it is positive: 25 is used as it is, while 0 or a
// missing service gives the default of 40.
int ContactGroup::titleCharactersLimit() const {
    const auto* groups = manager();
    const auto length = groups ? groups->maxGroupNameLength() : std::nullopt;
    return length && *length > 0 ? *length : DefaultNameLimit;
}

QString ContactGroup::titleCharactersLimitMessage() const {
    return cocoaFormat(VQX3Strings::contactGroupEditNameCharLimitFormat(), quint64(titleCharactersLimit()));
}

// The checks run from silent to explained. An empty or unchanged name is refused without a
// message, as there is nothing to correct; a taken name and a forbidden character each set one.
// For a group called "Team", typing " Team " trims to the same name and is refused silently. The
// length is not tested here, and errorMessage may be null.
bool ContactGroup::validateTitle(const QString& title, QString* errorMessage) const {
    if (errorMessage) {
        *errorMessage = QString();
    }
    const QString trimmed = trimBlanks(title);
    if (trimmed.isEmpty() || sameText(trimmed, name())) {
        return false;
    }
    // The unchanged name was already turned away above, so the group does not find itself here and
    // report its own name as taken. Without a manager this check is skipped.
    if (const auto* groups = manager(); groups && groups->groupExistsWithName(trimmed)) {
        if (errorMessage) {
            *errorMessage = VQX3Strings::contactGroupEditNameAlreadyExisting();
        }
        return false;
    }
    static const QString invalid = QStringLiteral("<>,\"");
    if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return invalid.contains(c); })) {
        if (errorMessage) {
            *errorMessage = VQX3Strings::contactGroupEditNameInvalidCharacters();
        }
        return false;
    }
    return true;
}

void ContactGroup::updateFeatureItemWithTitle(const QString& title, Completion completion) {
    const QString newName = trimBlanks(title);
    // Read before the request, because the flag is looked up by name and the SDK group may carry
    // the new name by the time the answer comes.
    const bool wasExpanded = expanded();
    if (auto* groups = manager()) {
        // Recorded before the request is sent, so that an update arriving early can already
        // announce the group under this name.
        groups->setCreatingOrRenamingWithName(newName);
    }
    if (!m_group) {
        answer(std::move(completion), notConnected(QStringLiteral("Contact groups are not available")));
        return;
    }
    // The callback captures values only, not the group, so it may run after this wrapper has been
    // replaced by an update.
    m_group->renameGroup(newName, [newName, wasExpanded,
                                   completion = std::move(completion)](const std::optional<Error>& error) {
        if (!error) {
            // Stores the flag under the new name; without this an expanded group would take
            // whatever state that name had before.
            VQX3ListDefaults::setContactGroupExpanded(wasExpanded, newName);
        } else {
            VQX3Log::error(QStringLiteral("Rename group failed with error: %@"), error->localizedDescription());
            VQX3AlertService::shared().showAlertWithMessage(VQX3Strings::contactGroupEditNameErrorMessage(),
                                                            VQX3AlertImageType::Error,
                                                            QStringList{VQX3Strings::commonDismiss().toUpper()},
                                                            QStringLiteral("VQX3MainWindowIdentifier"), [](qint64) {});
        }
        if (completion) {
            completion(error);
        }
    });
}

// The map is keyed by address: contacts without one are left out, and of two with the same address
// the later one stays. The group must be owned by a shared pointer, since shared_from_this()
// throws otherwise.
void ContactGroup::postMembersDidChangeWithContacts(const QList<std::shared_ptr<KXContact>>& contacts) {
    QVariantMap info;
    for (const auto& contact : contacts) {
        if (contact && !contact->uniqueAddressForMatching().isEmpty()) {
            info.insert(contact->uniqueAddressForMatching(),
                        QVariant::fromValue(wrapperFor(contact, contactsManager())));
        }
    }
    NotificationCenter::defaultCenter().post(MembersDidChangeNotification, QVariant::fromValue(shared_from_this()),
                                             info);
}

QString ContactGroup::description() const {
    return QStringLiteral("<%1: 0x%2>").arg(ClassName).arg(reinterpret_cast<quintptr>(this), 0, 16);
}

void ContactGroup::contactGroupDidAddContacts(const std::shared_ptr<KXContactGroup>&,
                                              const QList<std::shared_ptr<KXContact>>& contacts) {
    // Announces the change without editing m_members; observers get the affected contacts in the
    // notification's info.
    postMembersDidChangeWithContacts(contacts);
}

void ContactGroup::contactGroupDidRemoveContacts(const std::shared_ptr<KXContactGroup>&,
                                                 const QList<std::shared_ptr<KXContact>>& contacts) {
    postMembersDidChangeWithContacts(contacts);
}

// --- ContactGroupManager -------------------------------------------------------------

struct ContactGroupManager::WatcherDelegate : KXDataRetrievalWatcherOfDelegate<KXContactGroup> {
    // Raw pointer back to the manager, cleared in its destructor. The null tests below make a
    // report that arrives after that do nothing.
    ContactGroupManager* owner = nullptr;
    void dataRetrievalWatcherContentsDidChange(const std::shared_ptr<KXDataRetrievalWatcherOf<KXContactGroup>>& watcher,
                                               KXDataRetrievalChangeType,
                                               const QList<std::shared_ptr<KXContactGroup>>&) override {
        if (owner) {
            owner->dataRetrievalWatcherContentsDidChange(watcher);
        }
    }
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXDataRetrievalWatcherOf<KXContactGroup>>& watcher,
                                              const Error& error) override {
        if (owner) {
            owner->dataRetrievalWatcherDidFailWithError(watcher, error);
        }
    }
};

// m_self is the cell that groups and timer callbacks hold weakly. It lets them find the manager
// without owning it and see when it is gone.
ContactGroupManager::ContactGroupManager(VQX3ContactsManager* contacts)
    : m_contacts(contacts), m_self(std::make_shared<ContactGroupManager*>(this)),
      m_watcherDelegate(std::make_shared<WatcherDelegate>()) {
    m_watcherDelegate->owner = this;
}

ContactGroupManager::~ContactGroupManager() {
    // Both ways back to the manager are cut before the watcher is cancelled, so nothing set off by
    // the cancelling can reach a half-destroyed object.
    m_watcherDelegate->owner = nullptr;
    *m_self = nullptr;
    dropWatcher();
}

// Setting the same service again keeps the groups and the running watcher. A different one empties
// everything but starts no retrieval; refreshGroups() has to be called for that.
void ContactGroupManager::setContactService(const std::shared_ptr<KXContactService>& service) {
    if (service == m_service) {
        return;
    }
    m_service = service;
    dropWatcher();
    m_groups.clear();
    m_sortedGroups.clear();
    m_pendingName.reset();
}

// The delegate is removed before the cancel, so a report caused by the cancel itself does not come
// back here. Calling this with no timer or watcher does nothing.
void ContactGroupManager::dropWatcher() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    if (m_watcher) {
        m_watcher->removeDelegate(m_watcherDelegate);
        m_watcher->cancel();
        m_watcher.reset();
    }
}

// Members are sorted lazily, on the first request after the dirty flag is set. The groups' own
// order is not touched. m_groups holds the same objects, so their member order changes there as
// well.
QList<ContactGroupManager::GroupPtr> ContactGroupManager::sortedContactGroups() {
    if (m_dirtyGroups) {
        m_dirtyGroups = false;
        for (const auto& group : m_sortedGroups) {
            group->sortMembers();
        }
    }
    return m_sortedGroups;
}

std::optional<int> ContactGroupManager::maxGroupNameLength() const {
    return m_service ? std::optional<int>(m_service->maxContactGroupNameLength()) : std::nullopt;
}

// Both lists stay empty from here until the first gathered report is processed, so a name check or
// row count in between sees no groups.
void ContactGroupManager::refreshGroups() {
    m_groups.clear();
    m_sortedGroups.clear();
    // A pending update belongs to the watcher that goes now.
    dropWatcher();
    if (!m_service) {
        return;
    }
    // The watcher is stored and given its delegate before the retrieval starts. A report made
    // during the call would otherwise go unheard or fail the comparison with m_watcher.
    m_watcher = std::make_shared<Watcher>();
    m_watcher->addDelegate(m_watcherDelegate);
    m_service->retrieveContactGroupsWithWatcher(m_watcher);
}

// Looks at the groups last received, not at the server, so it knows nothing of a group whose
// report has not been processed yet.
bool ContactGroupManager::groupExistsWithName(const QString& name) const {
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const GroupPtr& group) { return sameText(group->name(), name); });
}

void ContactGroupManager::createGroupWithName(const QString& name, const QList<std::shared_ptr<KXContact>>& members,
                                              Completion completion) {
    // Set before the request goes out; update() posts this name as the notification's object so
    // that observers can pick out the new group.
    m_pendingName = name;
    if (!m_service) {
        if (completion) {
            dispatchMain([completion = std::move(completion)] {
                completion(nullptr, notConnected(QStringLiteral("Contact groups are not available")));
            });
        }
        return;
    }
    // The callback does not refer to the manager, so the answer can still be delivered after the
    // manager is gone. The new group is not added here; it comes with a watcher report.
    m_service->createContactGroupWithName(
        name, members,
        [completion = std::move(completion)](const std::shared_ptr<KXContactGroup>& group,
                                             const std::optional<Error>& error) {
            if (completion) {
                completion(group, error);
            }
        });
}

// A null group is answered like a missing service. On success the local lists stay as they are
// until the watcher reports.
void ContactGroupManager::deleteGroup(const std::shared_ptr<KXContactGroup>& group, DeleteCompletion completion) {
    if (!m_service || !group) {
        if (completion) {
            dispatchMain([completion = std::move(completion)] {
                completion(notConnected(QStringLiteral("Contact groups are not available")));
            });
        }
        return;
    }
    m_service->deleteContactGroup(group, [completion = std::move(completion)](const std::optional<Error>& error) {
        if (completion) {
            completion(error);
        }
    });
}

QList<ContactGroupManager::GroupPtr> ContactGroupManager::groupsWithContact(const VQX3ContactPtr& contact) {
    QList<GroupPtr> in;
    groupsWithContact(contact, [&](const GroupPtr& group, bool holds) {
        if (holds) {
            in.append(group);
        }
    });
    return in;
}

// Either list pointer may be null when the caller wants one half. The results are gathered in
// local lists first, so whatever the caller's lists held is replaced, not added to.
void ContactGroupManager::groupsWithContact(const VQX3ContactPtr& contact, QList<GroupPtr>* inContactGroups,
                                            QList<GroupPtr>* outContactGroups) {
    QList<GroupPtr> in;
    QList<GroupPtr> out;
    groupsWithContact(contact, [&](const GroupPtr& group, bool holds) { (holds ? in : out).append(group); });
    if (inContactGroups) {
        *inContactGroups = in;
    }
    if (outContactGroups) {
        *outContactGroups = out;
    }
}

// The other two overloads are built on this one. It walks a copy of the sorted list, so a callback
// that changes the manager's groups does not disturb the loop. A null contact is reported as held
// by no group.
void ContactGroupManager::groupsWithContact(const VQX3ContactPtr& contact,
                                            const std::function<void(const GroupPtr&, bool)>& progress) {
    for (const auto& group : sortedContactGroups()) {
        const bool holds = group->hasMemberSimilarTo(contact);
        if (progress) {
            progress(group, holds);
        }
    }
}

// The object posted here is the manager's address, while update() posts a name or an invalid value
// under the same notification. Observers must check which kind they received.
void ContactGroupManager::notifyGroupsDidChange() {
    NotificationCenter::defaultCenter().post(DidChangeNotification,
                                             QVariant::fromValue(static_cast<const void*>(this)));
}

void ContactGroupManager::notifyGroupsDidChangeWithObject(const QVariant& object) {
    NotificationCenter::defaultCenter().post(DidChangeNotification, object);
}

// Each report restarts the wait, so a burst leads to a single update. With reports at 0, 0.4 and
// 0.9 s, the first two timers are cancelled and the update runs at about 1.9 s.
void ContactGroupManager::dataRetrievalWatcherContentsDidChange(const std::shared_ptr<Watcher>& watcher) {
    entryLine(ClassName, QStringLiteral("dataRetrievalWatcher(_:contentsDidChange:changedItems:)"), this, ClassName);
    if (watcher != m_watcher) {
        return; // a cancelled retrieval's late report
    }
    if (m_timer && m_timer->isActive()) {
        logLine(KXULogLevel::Info, ClassName,
                QStringLiteral("Contact groups - stopping timer, preventing kxsdk loop."));
        m_timer->cancel();
    }
    // Weak references keep the timer from prolonging the life of the manager's cell or of a
    // dropped watcher; if either is gone when it fires, nothing happens.
    std::weak_ptr<ContactGroupManager*> weak = m_self;
    std::weak_ptr<Watcher> weakWatcher = watcher;
    m_timer = Clock::current().schedule(DebounceInterval, false, [weak, weakWatcher] {
        auto cell = weak.lock();
        auto watcher = weakWatcher.lock();
        if (cell && *cell && watcher) {
            (*cell)->update(watcher);
        }
    });
}

// A failure is logged and nothing else: the groups already shown and a waiting update stay.
void ContactGroupManager::dataRetrievalWatcherDidFailWithError(const std::shared_ptr<Watcher>&, const Error& error) {
    logLine(
        KXULogLevel::Info, ClassName,
        cocoaFormat(QStringLiteral("Contact groups - Request did fail with error: %@"), error.localizedDescription()));
}

void ContactGroupManager::update(const std::shared_ptr<Watcher>& watcher) {
    m_timer.reset();
    // Checked again because the watcher may have been replaced during the wait; an old snapshot
    // must not overwrite the newer retrieval.
    if (watcher != m_watcher) {
        return;
    }
    const auto snapshot = watcher->snapshot();
    logLine(KXULogLevel::Info, ClassName, QStringLiteral("Contact groups - Updating groups start."));
    const auto pending = m_pendingName;
    QList<GroupPtr> groups;
    for (const auto& group : snapshot) {
        if (group) {
            // New wrappers are made on each update, so a ContactGroup pointer kept from before
            // will not be found in the new lists by identity. Look such a group up by name
            // instead.
            groups.append(ContactGroup::create(group, m_self));
        }
    }
    m_groups = groups;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_sortedGroups = groups;
    // Names that differ in case alone compare as equal here, and the stable sort leaves them in
    // server order, so "team" and "Team" do not swap places between updates.
    std::stable_sort(m_sortedGroups.begin(), m_sortedGroups.end(),
                     [&](const GroupPtr& a, const GroupPtr& b) { return collator.compare(a->name(), b->name()) < 0; });
    // Posted after both lists are replaced, so observers that read them get the new groups. The
    // pending name is cleared once the post has returned, so creatingOrRenamingWithName() still
    // gives it during the call.
    notifyGroupsDidChangeWithObject(pending ? QVariant(*pending) : QVariant());
    m_pendingName.reset();
    // The groups as the log shows them: their names only in confidential form.
    QStringList described;
    // Walks the snapshot, not m_groups, so null entries that were left out of the lists still show
    // in the log.
    for (const auto& group : snapshot) {
        described << (group ? cocoaFormat(QStringLiteral("KXContactGroup=%p { name='%@' }"),
                                          static_cast<const void*>(group.get()),
                                          VQX3NSString::encodeConfidentialDataWithDefaultMethod(group->name()))
                            : QStringLiteral("(null)"));
    }
    logLine(KXULogLevel::Info, ClassName,
            cocoaFormat(QStringLiteral("Contact groups - Updating groups: %@"),
                        QLatin1Char('[') + described.join(QStringLiteral(", ")) + QLatin1Char(']')));
}

// --- Rows ---

namespace {

// Rows below the header: none when collapsed, otherwise one per member but at least one, so an
// expanded empty group still takes up a row that has no contact behind it.
qsizetype memberRows(const ContactGroupManager::GroupPtr& group) {
    return group->expanded() ? std::max<qsizetype>(1, group->numberOfMembers()) : 0;
}

} // namespace

// Each group adds its header and its member rows. Take A expanded with 3 members, B collapsed and
// C expanded but empty: 4 + 1 + 2 = 7 rows, with headers at 0, 4 and 5.
qsizetype ContactGroupManager::numberOfRowsWithGroups(const QList<GroupPtr>& groups) {
    qsizetype rows = 0;
    for (const auto& group : groups) {
        rows += 1 + memberRows(group);
    }
    return rows;
}

// The range includes the header. In the example of A, B and C, the range of C is {5, 2}. Groups
// are matched by pointer, so one from before an update gives NotFound.
ContactGroupManager::Range ContactGroupManager::rangeWithGroups(const QList<GroupPtr>& groups, const GroupPtr& group) {
    qsizetype header = 0;
    for (const auto& g : groups) {
        if (g == group) {
            return {header, 1 + memberRows(g)};
        }
        header += 1 + memberRows(g);
    }
    return {NotFound, 0};
}

// The first group with the name wins. This overload also finds a group again after an update has
// replaced its wrapper.
ContactGroupManager::Range ContactGroupManager::rangeWithGroups(const QList<GroupPtr>& groups,
                                                                const QString& groupName) {
    for (const auto& g : groups) {
        if (sameText(g->name(), groupName)) {
            return rangeWithGroups(groups, g);
        }
    }
    return {NotFound, 0};
}

// Answers for header rows and nothing else: with headers at 0, 4 and 5, index 4 gives B, while
// index 2, a member of A, gives null.
ContactGroupManager::GroupPtr ContactGroupManager::groupWithGroups(const QList<GroupPtr>& groups, qsizetype index) {
    qsizetype header = 0;
    for (const auto& g : groups) {
        if (header == index) {
            return g;
        }
        header += 1 + memberRows(g);
    }
    return nullptr;
}

// Subtracts the header's position and one more for the header itself: row 2 in A, whose header is
// at 0, is member 2 - 0 - 1 = 1, the second one. Headers, empty rows and indexes outside the list
// give null.
VQX3ContactPtr ContactGroupManager::memberWithGroups(const QList<GroupPtr>& groups, qsizetype index) {
    const auto group = groupForContactWithGroups(groups, index);
    if (!group) {
        return nullptr;
    }
    const auto range = rangeWithGroups(groups, group);
    return group->members().value(index - range.location - 1);
}

ContactGroupManager::GroupPtr ContactGroupManager::groupForContactWithGroups(const QList<GroupPtr>& groups,
                                                                             qsizetype index) {
    qsizetype header = 0;
    for (const auto& g : groups) {
        const qsizetype rows = memberRows(g);
        if (index > header && index <= header + rows) {
            const qsizetype member = index - header - 1;
            // Tells a real member from the row of an expanded empty group. Row 6 in the example
            // lies below C's header at 5, but member 0 is not less than 0 members, so the result
            // is null.
            return member < g->numberOfMembers() ? g : nullptr;
        }
        header += 1 + rows;
    }
    return nullptr;
}
