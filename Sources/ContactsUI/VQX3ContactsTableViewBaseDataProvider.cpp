/*
 * Feeds a contact list view with rows and carries out what the user asks of a row. setRows takes a
 * finished list, head rows first and then a block of contact rows, and either resets the model or
 * redraws the rows whose look changed. Contact rows and display values are made when first asked
 * for and kept until the rows are replaced. Observers turn changes of presence, avatar, menus and
 * loaded contacts into signals or a refresh. Requests arrive as row numbers, are resolved to
 * contacts and go on to the contacts manager, the session or the delegate.
 */
#include "VQX3ContactsTableViewBaseDataProvider.h"

#include "VQX3ContactContextMenuItemView.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/ContactsUI/VQX3ContactRowState.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Messaging/VQX3ConversationMenuSelection.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3AttributedString.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QBuffer>
#include <QMimeData>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using Kind = VQX3ContactListRow::Kind;

// Tells by the kind alone; the contact pointer of such a row may still be null, so callers that
// use it test it as well.
bool hasContact(Kind kind) { return kind == Kind::Contact || kind == Kind::GroupMember; }

// The buffer writes straight into the byte array, so the array is declared first and outlives it.
// A null image writes nothing and gives an empty array.
QByteArray pngData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What a drag of contacts carries: the badge that follows the pointer (avatar and name)
// and the round avatar a drop target shows under it, both under the program's own
// types. The contacts themselves stay in the contacts manager; no name goes out as
// text, which any other program could take.
void writeDragImages(QMimeData* data, const QImage& avatar, const VQX3AttributedString& name) {
    // Just the drop target's picture is made round, at 55 by 55; the badge below is composed from
    // the avatar as it was passed in.
    const QImage round = VQX3NSImageExtension::roundImage(avatar, QSizeF(55, 55));
    data->setData(VQX3StagingAreaDropImagePasteboardType, pngData(VQX3NSImageExtension::addOverlayToRoundImage(round)));
    data->setData(VQX3DraggedContactsPasteboardType,
                  pngData(VQX3ContactDragImage::contactImageWithAvatar(avatar, name)));
}

} // namespace

// The menu holds its call delegate weakly; this one forwards to the provider while it lives.
class MenuCallForwarder : public VQX3ContactContextMenuControllerCallDelegate {
public:
    explicit MenuCallForwarder(VQX3ContactsTableViewBaseDataProvider* provider) : m_provider(provider) {}
    void contextMenuDidRequestAudioCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) override {
        if (m_provider) {
            m_provider->contextMenuDidRequestAudioCallWithAddress(address, item);
        }
    }
    void contextMenuDidRequestVideoCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) override {
        if (m_provider) {
            m_provider->contextMenuDidRequestVideoCallWithAddress(address, item);
        }
    }

private:
    // Becomes null when the provider is destroyed, so a menu that is still open then finds nothing
    // to call and the request is dropped.
    QPointer<VQX3ContactsTableViewBaseDataProvider> m_provider;
};

// The session is held for the provider's lifetime and must not be null, since methods here use it
// without a test. The manager is held weakly and may be null; contactsManager() then falls back to
// the session's.
VQX3ContactsTableViewBaseDataProvider::VQX3ContactsTableViewBaseDataProvider(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3ContactsManager> manager, QObject* parent)
    : QAbstractListModel(parent), m_session(std::move(session)), m_manager(std::move(manager)) {
    Q_ASSERT(m_session);
    // Made once and kept in a member, because the menus created later hold it weakly: a forwarder
    // made on the spot would be gone before the user picks a call.
    m_menuDelegate = std::make_shared<MenuCallForwarder>(this);
    // The contact in the notification serves as a lookup key; the values are read again from the
    // row's own contact.
    m_presenceObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3Contact::PresenceLoadedNotification, [this](const Notification& notification) {
            handlePresenceLoaded(notification.object.value<VQX3ContactPtr>().get());
        }));
    // cacheForRow stores nothing taken from the avatar, so no cache entry has to change and the
    // signal alone makes the view ask again. The row numbers are copied out of the hash, so the
    // loop does not depend on the hash while views react to the signal.
    m_avatarObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactAvatarDidChangeNotification, [this](const Notification& notification) {
            const auto rows = rowsByContact().value(notification.object.value<VQX3ContactPtr>().get());
            for (int row : rows) {
                emit dataChanged(index(row), index(row), {Qt::DecorationRole});
            }
        }));
    // Menus of other lists report under this name too; the handler compares the notification's
    // object with the menus held here.
    m_menuClosedObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactContextMenuController::DidCloseNotification,
        [this](const Notification& notification) { contactListRowDidCloseMenuNotification(notification); }));
    // A new sign-in's list has loaded: the rows follow that manager from now on.
    m_loadedObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactsManagerDidFinishContactsLoading, [this](const Notification&) {
            if (followContactsManager()) {
                refreshContactsList();
            }
        }));
}

// Compares the manager now in force with the one last attached and returns true when it has
// changed, which tells the caller to rebuild the rows. The attached manager is remembered weakly:
// if it was destroyed meanwhile, it counts as null and a new one is attached with no previous one.
// With no manager before or now, nothing happens.
bool VQX3ContactsTableViewBaseDataProvider::followContactsManager() {
    const auto current = contactsManager();
    const auto previous = m_attachedManager.lock();
    if (current == previous) {
        return false;
    }
    // Both managers are handed over before the new one is recorded, so the override can still tell
    // the old from the new.
    attachToManager(current, previous);
    m_attachedManager = current;
    return true;
}

VQX3ContactsTableViewBaseDataProvider::~VQX3ContactsTableViewBaseDataProvider() {
    // The pop-up outlives the list in its selection no longer: an open menu closes.
    m_menuClosedObserver.reset();
    // The closing observer is dropped before this, so the notification this closing sends can no
    // longer lead into conversationsMenuDidClose and emit signals from an object that is being
    // destroyed.
    if (m_conversationsPopup && m_conversationsPopup->isMenuOpen()) {
        m_conversationsPopup->closeMenu();
    }
}

// The manager given at construction wins while it lives; after that, or if none was given, the
// session's is used. It is looked up again at every call, so a manager changed by a new sign-in is
// picked up without a setter. The result may be null and callers here test it.
std::shared_ptr<VQX3ContactsManager> VQX3ContactsTableViewBaseDataProvider::contactsManager() const {
    if (auto given = m_manager.lock()) {
        return given;
    }
    return m_session->contactsManager();
}

VQX3ContactRowEnvironment VQX3ContactsTableViewBaseDataProvider::rowEnvironment() const {
    return VQX3ContactRowEnvironment::of(m_session.get());
}

// --- Rows ------------------------------------------------------------------------------

VQX3ContactsTableViewBaseDataProvider::Cache
VQX3ContactsTableViewBaseDataProvider::cacheForRow(const VQX3ContactListRow& row, int sortOrder,
                                                   unsigned displayOrder) {
    Cache cache;
    // A row without a contact, such as a header or a message, keeps the default values; data()
    // then takes its text from the row itself.
    if (row.contact) {
        cache.contact = QVariant::fromValue(row.contact);
        // The name as the list shows it: first and last name in the user's order, else
        // the fallbacks (display name, e-mail, number).
        cache.display = row.contact->contactDisplayForCase(0, displayOrder);
        // And as the list sorts it, the sort key bold.
        const VQX3AttributedString sorted = row.contact->attributedDisplayStringForSortOrder(sortOrder, displayOrder);
        cache.sortedName = sorted.string();
        // A run with any attribute counts as bold. Each range is packed into a QPoint as start and
        // length, not as start and end: for "John Smith" with a bold last name the run at 5 with
        // length 5 becomes QPoint(5, 5).
        for (const auto& run : sorted.runs()) {
            if (!run.attributes.properties().isEmpty()) {
                cache.boldRanges.append(QPoint(int(run.location), int(run.length)));
            }
        }
        // A contact with no text for the chosen sort key is marked as not sortable.
        cache.sortable = !row.contact->sortStringForSortOrder(sortOrder).isEmpty();
        cache.note = row.contact->presenceNote();
        cache.presence = row.contact->presenceState();
        cache.favorite = row.contact->details().isFavorite();
    }
    return cache;
}

VQX3ContactsTableViewBaseDataProvider::Cache
VQX3ContactsTableViewBaseDataProvider::freshCacheAt(std::size_t row) const {
    // The row must be in range: rowAt gives null outside it and the result is used without a test.
    // Both callers keep to this, data() by its check at the top and setRows by walking entries
    // that were already made for the same rows.
    const VQX3ContactListRow& entry = *rowAt(int(row));
    Cache cache;
    // A plain contact row is shown through the contact that contactOfContactRow gives, which may
    // differ from the one stored. The change is made on a copy, so the stored row and the
    // comparison of row lists in setRows stay as they were.
    if (entry.kind == Kind::Contact) {
        VQX3ContactListRow shown = entry;
        shown.contact = contactOfContactRow(entry);
        cache = cacheForRow(shown, m_cacheSortOrder, m_cacheDisplayOrder);
    } else {
        cache = cacheForRow(entry, m_cacheSortOrder, m_cacheDisplayOrder);
    }
    // The flag is masked here and not in cacheForRow, which is static in its inputs and knows
    // nothing of whether the manager allows favourites.
    cache.favorite = cache.favorite && m_cacheFavoritesAllowed;
    cache.made = true;
    return cache;
}

// Works out a row's look at the first request and returns the kept one afterwards, so a long list
// costs no more than the rows that were shown. The reference must not be held across setRows,
// which replaces or clears the entries.
const VQX3ContactsTableViewBaseDataProvider::Cache&
VQX3ContactsTableViewBaseDataProvider::cacheAt(std::size_t row) const {
    auto it = m_cache.find(row);
    if (it == m_cache.end()) {
        it = m_cache.emplace(row, freshCacheAt(row)).first;
    }
    return it->second;
}

void VQX3ContactsTableViewBaseDataProvider::setRows(VQX3ContactListRows rows) {
    // A rebuild gives every row its favourite button back.
    const QSet<const VQX3Contact*> pending = std::exchange(m_favoriteChanges, {});
    // The manager's settings are copied into members because the rows' looks are worked out later,
    // one at a time. Every entry made until the next setRows thus uses the same orders, even if
    // the user changes them in between. Without a manager, favourites count as allowed, first
    // names are shown first and last names sort.
    auto manager = contactsManager();
    m_cacheFavoritesAllowed = !manager || manager->isFavoriteContactsAllowed();
    m_cacheDisplayOrder = manager ? manager->contactDisplayOrder() : VQX3Contact::FirstNameFirst;
    m_cacheSortOrder = manager ? manager->contactsSortOrder() : VQX3Contact::ByLastName;
    // Two lists can be equal although the contacts' names, notes or flags have changed, so
    // equality of the rows does not end the work; it just saves the model reset, which would make
    // views drop their selection.
    if (rows == m_rows) {
        // The list stays as it is (a search typed on that finds the same, a refresh for
        // nothing): only a row whose contact now looks otherwise is drawn again. A row
        // not yet asked for is worked out as it is when it is.
        std::vector<std::size_t> made;
        // The row numbers are collected before any signal goes out. A view that answers
        // dataChanged by calling data() may add entries to the cache, which would disturb a loop
        // running over the cache itself. Sorting makes the signals go from top to bottom.
        made.reserve(m_cache.size());
        for (const auto& entry : m_cache) {
            made.push_back(entry.first);
        }
        std::sort(made.begin(), made.end());
        for (const std::size_t i : made) {
            Cache fresh = freshCacheAt(i);
            Cache& cache = m_cache.at(i);
            // A row whose favourite change was pending is redrawn even if it looks the same,
            // because its button was disabled and the pending mark has just been cleared.
            if (!fresh.looksAs(cache) || pending.contains(rowAt(int(i))->contact.get())) {
                cache = std::move(fresh);
                const QModelIndex changed = index(int(i));
                emit dataChanged(changed, changed);
            }
        }
        return;
    }
    // Everything keyed by row number or contact pointer is dropped inside the reset, before views
    // may ask again. A leftover entry would show an old contact's look at a new contact's row.
    beginResetModel();
    m_rows = std::move(rows);
    m_rowCount = int(m_rows.size());
    m_madeRows.clear();
    m_allRows.clear();
    m_allRowsMade = false;
    m_cache.clear();
    m_rowsByContact.clear();
    m_rowsByContactMade = false;
    // The old number would point at another row after the change. A menu still open now finds -1
    // when it closes and skips the redraw.
    m_contextMenuRow = -1;
    endResetModel();
}

// Builds the index from contact to rows at the first use after a reset. A contact may stand in
// several rows, for example as a member of a group and again in the list below, so each one maps
// to a list of numbers, in ascending order. Rows without a contact are left out, so looking up
// null finds nothing.
const QHash<const VQX3Contact*, QList<int>>& VQX3ContactsTableViewBaseDataProvider::rowsByContact() const {
    if (!m_rowsByContactMade) {
        m_rowsByContact.reserve(qsizetype(m_rows.size()));
        for (std::size_t i = 0; i < m_rows.head.size(); ++i) {
            if (m_rows.head[i].contact) {
                m_rowsByContact[m_rows.head[i].contact.get()].append(int(i));
            }
        }
        for (qsizetype i = 0; i < m_rows.contacts.size(); ++i) {
            if (const auto& contact = m_rows.contacts.at(i)) {
                // Contact rows come after the head rows, so their numbers are shifted by the size
                // of the head: with 3 head rows, the contact at position 2 is row 5.
                m_rowsByContact[contact.get()].append(int(m_rows.head.size() + std::size_t(i)));
            }
        }
        m_rowsByContactMade = true;
    }
    return m_rowsByContact;
}

// Returns null outside the list, which callers use as their range check. Head rows are stored
// whole and returned in place; a contact row is built from its contact at the first request and
// kept in m_madeRows. The pointer must not be kept past a setRows that changes the rows, since
// both stores are replaced there.
const VQX3ContactListRow* VQX3ContactsTableViewBaseDataProvider::rowAt(int row) const {
    if (row < 0 || row >= m_rowCount) {
        return nullptr;
    }
    const auto at = std::size_t(row);
    if (!m_rows.isContactRow(at)) {
        return &m_rows.head[at];
    }
    auto it = m_madeRows.find(at);
    if (it == m_madeRows.end()) {
        it = m_madeRows.emplace(at, m_rows.contactRow(at)).first;
    }
    return &it->second;
}

// Builds the whole list, contact rows included, and keeps it until the next reset. Code that needs
// a single row does better with rowAt, which makes just that one.
const std::vector<VQX3ContactListRow>& VQX3ContactsTableViewBaseDataProvider::rows() const {
    if (!m_allRowsMade) {
        m_allRows = m_rows.all();
        m_allRowsMade = true;
    }
    return m_allRows;
}

// Compares each head row with the first row, and then just the first contact row, which stands for
// the whole contact block. An empty list counts as uniform.
bool VQX3ContactsTableViewBaseDataProvider::rowsAllOneHeight() const {
    const auto& head = m_rows.head;
    const int first = m_rows.size() ? m_rows.heightAt(0) : 0;
    return std::all_of(head.begin(), head.end(), [first](const auto& row) { return row.height == first; }) &&
           (m_rows.contacts.isEmpty() || m_rows.heightAt(head.size()) == first);
}

// Returns null without a log entry for a row that is out of range or of another kind. Use
// validContactAtRow where such a row means that something went wrong.
VQX3ContactPtr VQX3ContactsTableViewBaseDataProvider::contactAtRow(int row) const {
    const auto* entry = rowAt(row);
    return entry && hasContact(entry->kind) ? entry->contact : nullptr;
}

// Log text only. It accepts any number, out of range included, so callers can log a request before
// checking the row. The test for a mark of 0 or more keeps row -1 from reading as one with a
// visible menu when no menu is open.
QString VQX3ContactsTableViewBaseDataProvider::rowViewDescription(int row) const {
    const auto* entry = rowAt(row);
    return cocoaFormat(QStringLiteral("%@=%p { index=%ld, isContextMenuVisible=%hhd isHovered=%hhd, contact=%@ }"),
                       QStringLiteral("VQX3ContactsListRowView"), static_cast<const void*>(entry), qint64(row),
                       m_contextMenuRow >= 0 && m_contextMenuRow == row, false,
                       entry && entry->contact ? entry->contact->description() : QStringLiteral("(null)"));
}

QString VQX3ContactsTableViewBaseDataProvider::description() const {
    return cocoaFormat(QStringLiteral("%@=%p"), ClassName, static_cast<const void*>(this));
}

namespace {

// The row class that shows a row of this kind.
QString rowClassName(Kind kind) {
    // Message and Placeholder rows leave the switch and share the class name returned below it.
    switch (kind) {
    case Kind::Contact:
    case Kind::GroupMember:
        return QStringLiteral("VQX3ContactsListRowView");
    case Kind::Group:
        return QStringLiteral("VQX3ContactGroupListRowView");
    case Kind::SectionHeader:
        return QStringLiteral("VQX3ContactListHeaderView");
    case Kind::SearchHeader:
        return QStringLiteral("VQX3ContactSearchHeaderRowView");
    case Kind::Error:
        return QStringLiteral("VQX3ContactSearchErrorRowView");
    case Kind::Message:
    case Kind::Placeholder:
        break;
    }
    return QStringLiteral("VQX3ContactListMessageRowView");
}
} // namespace

// Matches exact values, so a combination of actions such as copy and move together gives
// "Unknown"; just the full mask gives "Every".
QString VQX3ContactsTableViewBaseDataProvider::stringWithDragOperation(Qt::DropAction operation) {
    switch (operation) {
    case Qt::IgnoreAction:
        return QStringLiteral("None");
    case Qt::CopyAction:
        return QStringLiteral("Copy");
    case Qt::LinkAction:
        return QStringLiteral("Link");
    case Qt::MoveAction:
        return QStringLiteral("Move");
    case Qt::ActionMask:
        return QStringLiteral("Every");
    default:
        return QStringLiteral("Unknown");
    }
}

// Checks in order that the row exists, that its kind carries a contact and that the contact is
// set, and logs a different error for each. The later checks rely on the earlier ones. Callers get
// either a usable contact or null with the reason already logged.
VQX3ContactPtr VQX3ContactsTableViewBaseDataProvider::validContactAtRow(int row) const {
    const auto* entry = rowAt(row);
    if (!entry) {
        VQX3Log::error("[%@] Contacts list row view object is nil. { Called from: %@ }", ClassName, description());
        return nullptr;
    }
    if (!hasContact(entry->kind)) {
        VQX3Log::error("[%@] Contacts list row view object has invalid type '%@'. { Called from: %@ }", ClassName,
                       rowClassName(entry->kind), description());
        return nullptr;
    }
    if (!entry->contact) {
        VQX3Log::error("[%@] Contacts list row view object %@ has nil contact object. { Called from: %@ }", ClassName,
                       rowViewDescription(row), description());
        return nullptr;
    }
    return entry->contact;
}

// Dragging a group leaves the manager's state at ContactGroup; a new selection puts it back to
// Contacts. The table pointer is used for the log alone.
void VQX3ContactsTableViewBaseDataProvider::selectionDidChange(const void* table) {
    if (auto manager = contactsManager()) {
        manager->setDraggingState(VQX3ContactsDraggingState::Contacts);
    }
    VQX3Log::debug("[%@] Table view %p selection did change. { Called from: %@ }", ClassName, table, description());
}

// Updates the note and the presence state in entries already made, instead of building the whole
// look again. A contact that stands in no row is ignored.
void VQX3ContactsTableViewBaseDataProvider::handlePresenceLoaded(const VQX3Contact* contact) {
    const auto& rows = rowsByContact();
    const auto it = rows.constFind(contact);
    if (it == rows.constEnd()) {
        return;
    }
    for (int row : *it) {
        const auto made = m_cache.find(std::size_t(row));
        // No entry is created here: the roles are announced as changed and the view decides
        // whether it needs the row at all.
        if (made == m_cache.end()) {
            // Worked out with the new presence when it is asked for.
            emit dataChanged(index(row), index(row), {NoteRole, PresenceStateRole, Qt::DecorationRole});
            continue;
        }
        Cache& cache = made->second;
        // The contact can be used without a test, because the index lists rows that have one.
        const auto& entry = *rowAt(row);
        const QString note = entry.contact->presenceNote();
        const KXPresenceState state = entry.contact->presenceState();
        // A notification that brings the same note and state costs no redraw.
        if (note == cache.note && state == cache.presence) {
            continue;
        }
        cache.note = note;
        cache.presence = state;
        emit dataChanged(index(row), index(row), {NoteRole, PresenceStateRole, Qt::DecorationRole});
    }
}

// Fixes the font size that the row heights are scaled by. The contact rows' height is worked out
// once here, as they share one base height and may be numerous. Passing no value sets it to 0,
// which layoutHeightOfRow reads as "not prepared".
void VQX3ContactsTableViewBaseDataProvider::setLayoutFontPixelSize(std::optional<float> pixels) {
    m_layoutFontPixels = pixels;
    m_layoutContactRowHeight =
        pixels ? VQX3FontExtension::scaledLength(VQX3ContactListRows::ContactRowHeight, *pixels) : 0;
}

int VQX3ContactsTableViewBaseDataProvider::layoutHeightOfRow(int row) const {
    if (row < 0 || row >= m_rowCount) {
        return 0;
    }
    // The quick way for contact rows. Head rows can have different heights and are scaled one by
    // one below, as are contact rows while no font size is set.
    if (std::size_t(row) >= m_rows.head.size() && m_layoutContactRowHeight > 0) {
        return m_layoutContactRowHeight;
    }
    const int height = m_rows.heightAt(std::size_t(row));
    return m_layoutFontPixels ? VQX3FontExtension::scaledLength(height, *m_layoutFontPixels)
                              : VQX3FontExtension::scaledLength(height);
}

QVariant VQX3ContactsTableViewBaseDataProvider::data(const QModelIndex& index, int role) const {
    // A list model's indexes have no parent: the row alone says which one it is.
    const int r = index.row();
    // An index of another model, for example of a proxy placed on top of this one, would carry a
    // row number that means something else here, so it gets an empty answer.
    if (index.model() != this || r < 0 || r >= m_rowCount) {
        return {};
    }
    // The list asks every row's size at a layout: the row is not made nor its look
    // worked out for it.
    if (role == Qt::SizeHintRole) {
        return QSize(0, layoutHeightOfRow(r));
    }
    // Answered before the row is made, like the size, so a view can ask for every row's kind
    // without filling the caches.
    if (role == KindRole) {
        return int(m_rows.kindAt(std::size_t(r)));
    }
    // From here on the row is made and its look worked out, whichever role is asked for; the range
    // check above is what allows using rowAt without a test.
    const VQX3ContactListRow& row = *rowAt(r);
    const Cache& cache = cacheAt(std::size_t(r));
    switch (role) {
    case Qt::DisplayRole:
        // Contact rows show the name; other rows show their title, and their message when the
        // title is empty.
        return hasContact(row.kind) ? cache.display : row.title.isEmpty() ? row.message : row.title;
    case Qt::AccessibleTextRole:
        // The presence note follows the name, so "Ann Lee" with the note "In a meeting" is read as
        // "Ann Lee, In a meeting"; an empty note leaves no trailing comma.
        return hasContact(row.kind)
                   ? (cache.note.isEmpty() ? cache.display : cache.display + QStringLiteral(", ") + cache.note)
                   : accessibleTextForRow(row);
    case KindRole:
        return int(row.kind);
    case ContactRole:
        return cache.contact;
    case GroupRole:
        // A row without a group gives an invalid QVariant and not one holding a null pointer, so a
        // receiver can test isValid().
        return row.group ? QVariant::fromValue(row.group) : QVariant();
    case NoteRole:
        return cache.note;
    case AttributedNameRole:
        return cache.sortedName;
    case BoldRangesRole:
        return cache.boldRanges;
    case SortableRole:
        return cache.sortable;
    case PresenceStateRole:
        return int(cache.presence);
    case FavoriteRole:
        return cache.favorite;
    case SearchResultRole:
        return row.contact && row.contact->isEnterpriseSearchResult();
    case TitleRole:
        // A search header's title is composed from its parts and its progress, in the same way as
        // its accessible text.
        return row.kind == Kind::SearchHeader
                   ? VQX3ContactListLayout::searchHeaderTitle(row.title, row.subtitle, row.loading, row.moreMatches)
               : row.title.isEmpty() ? row.message
                                     : row.title;
    case LoadingRole:
        return row.loading;
    case MoreMatchesRole:
        return row.moreMatches;
    case ExpandedRole:
        return row.expanded;
    case BottomSeparatorRole:
        return row.bottomSeparator;
    case IndexRole:
        return row.index;
    case SectionRole:
        return row.section;
    case ElementsRole:
        return row.elements;
    case ErrorRole:
        return row.error ? VQX3ErrorTranslator::descriptionForError(row.error) : QVariant();
    default:
        return {};
    }
}

// Text for rows that show no contact. A group titled "Sales" with 12 elements becomes "Sales
// (12)". Line breaks that lay out a message on screen are turned into spaces, so it reads as one
// sentence.
QString VQX3ContactsTableViewBaseDataProvider::accessibleTextForRow(const VQX3ContactListRow& row) {
    switch (row.kind) {
    case Kind::Group:
        return QStringLiteral("%1 (%2)").arg(row.title).arg(row.elements);
    case Kind::SearchHeader:
        return VQX3ContactListLayout::searchHeaderTitle(row.title, row.subtitle, row.loading, row.moreMatches);
    case Kind::Error:
        return VQX3ErrorTranslator::descriptionForError(row.error);
    default:
        return row.title.isEmpty() ? QString(row.message).replace(QLatin1Char('\n'), QLatin1Char(' ')) : row.title;
    }
}

// An index without a row stands for the empty area below the rows, which takes drops but nothing
// else.
Qt::ItemFlags VQX3ContactsTableViewBaseDataProvider::flags(const QModelIndex& index) const {
    const auto* row = rowAt(index.row());
    if (!row) {
        return Qt::ItemIsDropEnabled;
    }
    // Headers, messages and errors stay merely enabled: they can't be selected, dragged or dropped
    // on. Contact, member and group rows can.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (hasContact(row->kind) || row->kind == Kind::Group) {
        flags |= Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }
    return flags;
}

// Names the two types this list deals in: dragged contacts and a call dropped on a row. The drop
// target's avatar image is written by mimeData too but is not listed here.
QStringList VQX3ContactsTableViewBaseDataProvider::mimeTypes() const {
    return {VQX3DraggedContactsPasteboardType, CallIdPasteboardType};
}

// Takes the row numbers by value so that it can sort them: a selection made in the order 7, 2, 4
// gives the contacts of rows 2, 4 and 7. Rows without a contact are skipped. A contact selected in
// two rows appears twice.
QList<VQX3ContactPtr> VQX3ContactsTableViewBaseDataProvider::draggedContactsForRows(QList<int> rows) const {
    std::sort(rows.begin(), rows.end());
    QList<VQX3ContactPtr> contacts;
    for (int row : rows) {
        const auto* entry = rowAt(row);
        if (entry && hasContact(entry->kind) && entry->contact) {
            contacts.append(entry->contact);
        }
    }
    return contacts;
}

// Besides building the images it records the dragged contacts in the manager, although the method
// is const: the returned data holds pictures and no contact, so a drop target has to ask the
// manager. The caller owns the returned object; null means that there is nothing to drag.
QMimeData* VQX3ContactsTableViewBaseDataProvider::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    for (const auto& index : indexes) {
        rows.append(index.row());
    }
    VQX3Log::debug("[%@] Table view %p write %ld row view(s) to pasteboard=%p. { Called from: %@ }", ClassName,
                   static_cast<const void*>(this), qint64(rows.size()), static_cast<const void*>(this), description());
    auto manager = contactsManager();
    // Exactly one group row drags the group's members.
    if (rows.size() == 1) {
        const auto* entry = rowAt(rows.first());
        // Applies to a single group row. In a selection of several rows a group row adds nothing,
        // because draggedContactsForRows takes rows with a contact only.
        if (entry && entry->kind == Kind::Group && entry->group) {
            auto* data = new QMimeData;
            const QString name =
                QStringLiteral("%1 (%2)").arg(entry->group->name()).arg(entry->group->numberOfMembers());
            QImage avatar = VQX3ToolkitImages::imageNamed(QStringLiteral("default-group-avatar"));
            writeDragImages(data, avatar.isNull() ? VQX3Contact::defaultAvatarImage() : avatar,
                            VQX3AttributedString(name));
            if (manager) {
                manager->setDraggedContacts(entry->group->members());
                manager->setDraggingState(VQX3ContactsDraggingState::ContactGroup);
            }
            return data;
        }
    }
    const auto contacts = draggedContactsForRows(rows);
    if (contacts.isEmpty()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    // One contact shows its name with the sort key in bold; more show how many they are.
    const VQX3AttributedString name =
        rows.size() == 1
            ? contacts.first()->attributedDisplayStringForSortOrder(
                  manager ? manager->contactsSortOrder() : VQX3Contact::ByLastName,
                  manager ? manager->contactDisplayOrder() : VQX3Contact::FirstNameFirst)
            : VQX3AttributedString(cocoaFormat(
                  VQX3LocalizedString("VQX3ContactsTableViewDataProvider.dragMultipleContacts", "%lu contacts"),
                  qulonglong(rows.size())));
    // The topmost dragged contact lends its avatar to the whole drag, with the default picture
    // when it has none.
    const QImage avatar = contacts.first()->avatarImage();
    writeDragImages(data, avatar.isNull() ? VQX3Contact::defaultAvatarImage() : avatar, name);
    VQX3Log::info("[%@] Dragging %lu contact(s). { Called from: %@ }", ClassName, qulonglong(contacts.size()),
                  description());
    if (manager) {
        manager->setDraggingState(VQX3ContactsDraggingState::Contacts);
        manager->setDraggedContacts(contacts);
    }
    return data;
}

// The contacts are cleared however the drag ended, cancelled ones included, so that a later drop
// can't pick up contacts of an earlier drag. The dragging state is left alone; the next selection
// or drag sets it.
void VQX3ContactsTableViewBaseDataProvider::draggingSessionEnded(const void* table, const void* session, QPointF point,
                                                                 Qt::DropAction operation) {
    VQX3Log::debug("[%@] Table view %p ragging session %p ended at point %fx%f with operation: %@. { Called from: %@ }",
                   ClassName, table, session, point.x(), point.y(), stringWithDragOperation(operation), description());
    if (auto manager = contactsManager()) {
        manager->setDraggedContacts({});
    }
}

// --- Requests --------------------------------------------------------------------------

void VQX3ContactsTableViewBaseDataProvider::startCall(int row, bool video) {
    // Logged before the row is checked, so a request that leads to no call still shows up in the
    // log.
    VQX3Log::info(video ? "[%@] Start video call for contact from row view %@. { Called from: %@ }"
                        : "[%@] Start audio call for contact from row view %@. { Called from: %@ }",
                  ClassName, rowViewDescription(row), description());
    // A row without a valid contact or a contact without a number ends the request here; the first
    // case has been logged by validContactAtRow, the second passes silently.
    const auto contact = validContactAtRow(row);
    if (!contact) {
        return;
    }
    const QString number = contact->phoneAddress();
    if (number.isEmpty()) {
        return;
    }
    // A starter that was set takes the place of the session's call manager altogether, for both
    // audio and video.
    if (m_callStarter) {
        m_callStarter(number, video);
    } else if (auto calls = m_session->callSessionManager()) {
        video ? calls->startVideoCallWithNumber(number) : calls->startCallWithNumber(number);
    }
    VQX3Analytics::reportCallOrigination(ContactsListCallOrigination);
}

void VQX3ContactsTableViewBaseDataProvider::startAudioCallForContactAtRow(int row) { startCall(row, false); }

void VQX3ContactsTableViewBaseDataProvider::startVideoCallForContactAtRow(int row) { startCall(row, true); }

void VQX3ContactsTableViewBaseDataProvider::startConversationForContactAtRow(int row) {
    VQX3Log::info("[%@] Open conversation for contact from row view %@. { Called from: %@ }", ClassName,
                  rowViewDescription(row), description());
    // Uses the silent lookup, because this method logs an error of its own that names the
    // messaging request.
    const auto contact = contactAtRow(row);
    if (!contact) {
        VQX3Log::error("[%@] Can not start messaging with contact row at index '%ld' as it does not have a contact "
                       "object set!. { Called from: %@ }",
                       ClassName, qint64(row), description());
        return;
    }
    // A starter that was set gets the contact before any address is looked up, so the checks below
    // do not apply to it.
    if (m_conversationStarter) {
        m_conversationStarter(contact);
        return;
    }
    const QString address = contact->defaultMessagingAddress();
    // The types come in order of priority and the first is used below; the test for an empty list
    // is what makes first() valid there.
    const auto types = contact->prioritizedAvailableProviderTypesForMessagingAddress(address);
    if (address.isEmpty() || types.isEmpty()) {
        VQX3Log::error("[%@] Can not start messaging with contact row at index '%ld' as it does not have an available "
                       "messaging provider for its default address!. { Called from: %@ }",
                       ClassName, qint64(row), description());
        return;
    }
    if (auto messaging = m_session->messagingManager()) {
        messaging->startMessagingForProviderType(types.first(), {address}, {contact}, {}, false, {}, {}, false);
    }
}

// Asks the manager to turn the flag over and marks the contact as pending until the answer.
// Nothing is changed in the contact here; the row shows the new state once the list is rebuilt.
void VQX3ContactsTableViewBaseDataProvider::changeFavoriteFlagForContactAtRow(int row) {
    const auto contact = validContactAtRow(row);
    auto manager = contactsManager();
    if (!contact || !manager) {
        return;
    }
    if (m_favoriteChanges.contains(contact.get())) {
        return; // one change at a time: the button stays disabled until it answers
    }
    VQX3Log::info("[%@] Change favorite flag for contact from row view %@. { Called from: %@ }", ClassName,
                  rowViewDescription(row), description());
    // The mark is set before the request, so that an answer given at once finds it and can remove
    // it. The signal redraws the row with its button disabled.
    m_favoriteChanges.insert(contact.get());
    emit dataChanged(index(row), index(row));
    // The answer may come after the list or the contact has gone, so the callback holds neither of
    // them alive and tests both.
    const QPointer<VQX3ContactsTableViewBaseDataProvider> guard(this);
    const std::weak_ptr<VQX3Contact> weak = contact;
    manager->setFavoriteFlag(
        !contact->details().isFavorite(), contact, std::nullopt,
        [guard, weak](VQX3ContactsManager::FavoriteFlagUpdateStatus status, const auto&, const auto&) {
            const auto strong = weak.lock();
            if (!guard || !strong) {
                return;
            }
            // An updated or created contact reaches the list, which rebuilds its rows;
            // a failed, unneeded or cancelled change gives the row its button back.
            if (status == VQX3ContactsManager::ContactUpdated || status == VQX3ContactsManager::ContactCreated) {
                return;
            }
            // After a failed or cancelled change the rows are looked up anew, because the list may
            // have been rebuilt since the request and the row number of that time may belong to
            // another contact.
            guard->m_favoriteChanges.remove(strong.get());
            for (int r : guard->rowsOfContact(strong.get())) {
                emit guard->dataChanged(guard->index(r), guard->index(r));
            }
        });
}

// An invalid row comes through as null, which openDetailsForContact ignores.
void VQX3ContactsTableViewBaseDataProvider::openDetailsForContactAtRow(int row) {
    openDetailsForContact(validContactAtRow(row));
}

void VQX3ContactsTableViewBaseDataProvider::openDetailsForContact(const VQX3ContactPtr& contact) {
    const auto d = delegate();
    if (!contact || !d) {
        return;
    }
    auto manager = contactsManager();
    // A directory search result not yet in the list opens the form that saves it.
    if (contact->isEnterpriseSearchResult() || (manager && manager->canAddContact(contact))) {
        d->contactsTableViewDataProviderDidRequestDetailsForSavableContact(*this, contact);
    } else {
        d->contactsTableViewDataProviderDidRequestDetailsForContact(*this, contact);
    }
}

// Collects the contacts in the order the rows are given and drops repeats, so a contact chosen
// both in a group and in the list is passed on once. Returns the delegate's answer, and false
// without asking when no row had a contact or no delegate is set.
bool VQX3ContactsTableViewBaseDataProvider::chooseContactsAtRows(const QList<int>& rows) {
    QList<VQX3ContactPtr> chosen;
    for (const int row : rows) {
        if (const auto contact = contactAtRow(row); contact && !chosen.contains(contact)) {
            chosen.append(contact);
        }
    }
    const auto d = delegate();
    return d && !chosen.isEmpty() && d->contactsTableViewDataProviderDidChooseContacts(*this, chosen);
}

// Closes both kinds of menu, so that at most one is open when an opening method goes on. With no
// menu open it does nothing.
void VQX3ContactsTableViewBaseDataProvider::closeContextMenu() {
    if (m_contextMenu && m_contextMenu->isMenuOpen()) {
        m_contextMenu->closeMenu();
    }
    if (isConversationsMenuOpen()) {
        m_conversationsPopup->closeMenu();
    }
}

void VQX3ContactsTableViewBaseDataProvider::conversationsMenuDidClose() {
    // A contact menu opened since has the row mark now.
    if (!m_contextMenu || !m_contextMenu->isMenuOpen()) {
        const int row = m_contextMenuRow;
        m_contextMenuRow = -1;
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row), index(row));
        }
    }
    emit scrollingEnabledChanged(true);
}

bool VQX3ContactsTableViewBaseDataProvider::isConversationsMenuOpen() const {
    return m_conversationsPopup && m_conversationsPopup->isMenuOpen();
}

// The stored window pointer may remain after the menu has closed, so it is given out just while
// the menu is open.
VQX3MenuWindow* VQX3ContactsTableViewBaseDataProvider::conversationsMenuWindow() const {
    return m_conversationsPopup && m_conversationsPopup->isMenuOpen() ? m_conversationsPopupWindow.data() : nullptr;
}

void VQX3ContactsTableViewBaseDataProvider::openConversationsListForContactAtRow(int row, QWidget* anchor) {
    VQX3Log::info("[%@] Open conversations list for contact from row view %@. { Called from: %@ }", ClassName,
                  rowViewDescription(row), description());
    const auto contact = validContactAtRow(row);
    if (!contact) {
        return;
    }
    // Closing comes before scrolling is turned off, because the closing of an old menu clears the
    // row mark and turns scrolling back on.
    closeContextMenu();
    emit scrollingEnabledChanged(false);
    const auto messaging = m_session->messagingManager();
    // Without messaging no answer will come to show or refuse a menu, so scrolling is given back
    // at once.
    if (!messaging) {
        emit scrollingEnabledChanged(true);
        return;
    }
    // One selection, made on first use and configured again for every request; the
    // answer goes to the row asked for last.
    m_conversationsAnchor = anchor;
    if (!m_conversationSelection) {
        m_conversationSelection = VQX3ConversationMenuSelection::create();
        const QPointer<VQX3ContactsTableViewBaseDataProvider> guard(this);
        // The answer may arrive after the provider is gone, so the callback holds a guarded
        // pointer and not `this`.
        m_conversationSelection->setDelegate(
            [guard](const std::shared_ptr<VQX3QIBConversationPopUpMenuViewController>& popup,
                    const std::shared_ptr<VQX3MenuNode>&, qsizetype index) {
                if (!guard || !popup) {
                    return;
                }
                VQX3Log::debug("[%@] Did create conversations menu with menu controller %p and contact index %ld. { "
                               "Called from: %@ }",
                               ClassName, static_cast<const void*>(popup.get()), qint64(index), guard->description());
                // The anchor is read from the member when the answer comes. The callback is
                // installed once, so an anchor captured in it would stay that of the first
                // request.
                guard->showConversationsMenu(popup, index, guard->m_conversationsAnchor);
            });
    }
    // The row is set before the request is configured, because it comes back with the answer as
    // `index` and tells showConversationsMenu which row to mark.
    m_conversationSelection->setContactIndex(row);
    m_conversationSelection->configureWithMessagingManager(messaging, contact, true);
}

// Shows the pop-up that the selection has prepared. Time may have passed since the request, so the
// state of the list is checked again and not taken over from the request.
void VQX3ContactsTableViewBaseDataProvider::showConversationsMenu(
    const std::shared_ptr<VQX3QIBConversationPopUpMenuViewController>& popup, qsizetype row, QWidget* anchor) {
    // The user may have opened another menu while the answer was on its way.
    closeContextMenu();
    // Without an anchor, with the row no longer in the list or with the anchor hidden there is
    // nothing to place the menu by; scrolling, turned off by the request, is given back.
    if (!anchor || !rowAt(int(row)) || !anchor->isVisible()) {
        emit scrollingEnabledChanged(true);
        return;
    }
    VQX3ContactContextMenuItemView::registerWithMenuItemViewFactory();
    // The pop-up is taken as the list's context menu: its own window, shown by the row.
    m_conversationsPopup = popup;
    m_conversationsPopup->setContactIndex(row);
    m_conversationsPopupWindow = m_conversationsPopup->menuWindow();
    m_conversationsPopupWindow->showRelativeToRect(
        contextMenuAnchorRect(QRectF(anchor->rect()), m_conversationsPopup->menuWidth()), anchor);
    // The row shows its menu's highlight while the menu is open.
    m_contextMenuRow = int(row);
    emit dataChanged(index(int(row)), index(int(row)));
    // This state is what isConversationsMenuOpen and closeContextMenu go by; without it the pop-up
    // could not be closed from here.
    m_conversationsPopup->setMenuOpen(true);
    // Said again although the request already did, since closing another menu above may have
    // turned scrolling back on.
    emit scrollingEnabledChanged(false);
}

// For a row rectangle at (0, 0) of 300 by 48 and a menu 200 wide, x is 0 + 150 - 200 = -50 and y
// is 5, with the size still 300 by 48.
QRectF VQX3ContactsTableViewBaseDataProvider::contextMenuAnchorRect(const QRectF& rowRect, double menuWidth) {
    // Half the row's width less the menu's width from the row's left, 5 points below its
    // top, as large as the row.
    return QRectF(rowRect.x() + rowRect.width() / 2 - menuWidth, rowRect.y() + 5, rowRect.width(), rowRect.height());
}

void VQX3ContactsTableViewBaseDataProvider::openContextMenuForContactAtRow(int row, int menuType, QWidget* anchor,
                                                                           std::optional<QRect> rowRect) {
    VQX3Log::info("[%@] Open context menu for contact from row view %@. { Called from: %@ }", ClassName,
                  rowViewDescription(row), description());
    const auto contact = validContactAtRow(row);
    if (!contact) {
        return;
    }
    // The old menu is closed while m_contextMenu still points to it. Once the member is replaced,
    // its closing notification would be taken for that of a foreign menu and ignored.
    closeContextMenu();
    emit scrollingEnabledChanged(false);
    // A member row's menu also offers to take the contact out of its group.
    const auto* entry = rowAt(row);
    const auto group = entry->kind == Kind::GroupMember ? entry->group : nullptr;
    // A new menu is made for every opening, as its items depend on the contact, the type and the
    // group.
    m_contextMenu = VQX3ContactContextMenuController::create(m_session, contact, nullptr, unsigned(menuType),
                                                             m_menuDelegate, group);
    m_contextMenu->setContactIndex(row);
    m_contextMenu->setOwnerRowView(anchor);
    m_contextMenuRow = row;
    VQX3MenuWindow* window = m_contextMenu->menuWindow();
    // Without an anchor the menu is created and marked as open, but no window is placed on screen.
    if (anchor) {
        // A given row rectangle replaces the anchor's own, for an anchor that covers more than the
        // row, such as the area holding all rows.
        window->showRelativeToRect(
            contextMenuAnchorRect(QRectF(rowRect.value_or(anchor->rect())), m_contextMenu->menuWidth()), anchor);
    }
    // The row shows its menu's highlight while the menu is open.
    emit dataChanged(index(row), index(row));
    m_contextMenu->setMenuOpen(true);
}

// Clears the row mark and gives scrolling back when one of this list's menus closes. The pop-up is
// tested first and by a plain pointer, because its notification carries a void pointer and not a
// QObject.
void VQX3ContactsTableViewBaseDataProvider::contactListRowDidCloseMenuNotification(const Notification& notification) {
    auto* menu = notification.object.value<QObject*>();
    VQX3Log::debug("[%@] Did received '%@' notification with context menu object=%p. { Called from: %@ }", ClassName,
                   VQX3ContactContextMenuController::DidCloseNotification, static_cast<const void*>(menu),
                   description());
    // The messaging pop-up tells its closing under the same name.
    if (m_conversationsPopup && notification.object.value<void*>() == m_conversationsPopup.get()) {
        conversationsMenuDidClose();
        return;
    }
    // Menus of other lists are not ours.
    if (!m_contextMenu || menu != m_contextMenu.get()) {
        return;
    }
    const int row = m_contextMenuRow;
    m_contextMenuRow = -1;
    if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row), index(row));
    }
    emit scrollingEnabledChanged(true);
}

// Calls the address picked in the menu, which need not be the contact's default number. The call
// log item is not used, and an empty address does nothing.
void VQX3ContactsTableViewBaseDataProvider::contextMenuDidRequestAudioCallWithAddress(const QString& address,
                                                                                      const VQX3CallLogItemPtr&) {
    if (address.isEmpty()) {
        return;
    }
    if (m_callStarter) {
        m_callStarter(address, false);
    } else if (auto calls = m_session->callSessionManager()) {
        calls->startCallWithNumber(address);
    }
}

// The video counterpart: it differs from the audio request in the flag passed to the starter and
// in the manager's method.
void VQX3ContactsTableViewBaseDataProvider::contextMenuDidRequestVideoCallWithAddress(const QString& address,
                                                                                      const VQX3CallLogItemPtr&) {
    if (address.isEmpty()) {
        return;
    }
    if (m_callStarter) {
        m_callStarter(address, true);
    } else if (auto calls = m_session->callSessionManager()) {
        calls->startVideoCallWithNumber(address);
    }
}

// --- A call dropped on a row --------------------------------------------------------------

std::optional<quint64> VQX3ContactsTableViewBaseDataProvider::callIdFromMimeData(const QMimeData* data) {
    // The ID travels as the raw 8 bytes of a quint64 in the machine's own byte order. That is
    // enough because transferDroppedCall decodes drags from this process alone.
    if (!data || !data->hasFormat(CallIdPasteboardType)) {
        return std::nullopt;
    }
    const QByteArray bytes = data->data(CallIdPasteboardType);
    // Data of any other length is refused, since the copy below reads exactly 8 bytes.
    if (bytes.size() != qsizetype(sizeof(quint64))) {
        return std::nullopt;
    }
    quint64 id = 0;
    // Copied and not read through a cast pointer, because the byte array's data need not be
    // aligned for a 64-bit number.
    std::memcpy(&id, bytes.constData(), sizeof id);
    return id;
}

// Offers to transfer a dropped call to the row's contact. True means that the question was put to
// the user, not that the call was transferred; false means that the drop was not taken.
bool VQX3ContactsTableViewBaseDataProvider::transferDroppedCall(const QMimeData* data, bool fromThisProcess, int row) {
    const auto callId = fromThisProcess ? callIdFromMimeData(data) : std::nullopt;
    if (callId) {
        VQX3Log::info("[%@] Transfer call with ID %ld to contact from row view %@. { Called from: %@ }", ClassName,
                      qint64(*callId), rowViewDescription(row), description());
    }
    // Each step yields null when the one before it failed, so a single test below covers a foreign
    // drag, a row without a contact and an unknown call. The ID is read only where a contact was
    // found, which requires an ID.
    const auto contact = callId ? contactAtRow(row) : nullptr;
    auto calls = contact ? m_session->callSessionManager() : nullptr;
    auto session = calls ? calls->callSessionWithID(qint64(*callId)) : nullptr;
    const QString address = contact ? contact->phoneAddress() : QString();
    // A conference can't be handed over in this way, and without a number there is nowhere to
    // transfer to.
    if (!session || address.isEmpty() || session->isConference() || session->isYQConference()) {
        return false;
    }
    const QString target = cocoaFormat(QStringLiteral("%@ %@"), contact->firstName(), contact->lastName());
    // The alert may stay open longer than the call lasts, so the callback does not keep the call
    // session alive.
    const std::weak_ptr<VQX3CallSession> weakSession = session;
    m_session->alertHandler().showAlertWithMessage(
        cocoaFormat(
            VQX3LocalizedString("VQX3MainWindowController.TransferCallAlert.Text", "Do you want to transfer %@ to %@?"),
            session->identity().remoteDisplayName(), target),
        VQX3AlertImageType::None,
        QStringList{
            VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.TransferButtonTitle", "TRANSFER"),
            VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.CancelButtonTitle", "CANCEL")},
        VQX3MainWindowIdentifier, [weakSession, address](qint64 button) {
            auto strong = weakSession.lock();
            // Button 0 is TRANSFER, the first in the list above, so the order of the titles must
            // be kept. Whether the call can be transferred is asked now, as its state may have
            // changed while the alert was open.
            if (button == 0 && strong && strong->transfers().callCanBeTransferedToExtension()) {
                strong->transfers().transferToExtension(address);
            }
        });
    return true;
}
