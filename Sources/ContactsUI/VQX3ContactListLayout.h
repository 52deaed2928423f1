#pragma once

#include "Sources/Contacts/Model/VQX3ContactsUtilities.h"

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ContactGroup;

// What the Contacts list shows, taken from the contacts manager at a refresh.
struct VQX3ContactListSnapshot {
    // The groups form: the two collapsible sections.
    bool showGroups = false;
    bool groupsExpanded = true;
    bool contactsExpanded = true;
    int currentFilter = 0;
    // 0 the contact list, 1 search results.
    int displaySource = 0;
    bool enhancedSearching = false;
    bool networkSearchAllowed = false;
    // A clear of the search results: no rows until the next refresh.
    bool clearResults = false;
    QList<VQX3ContactPtr> contacts;
    // The contacts manager's count of contacts: a contact, member or result row whose
    // index is the last below it has the bottom separator (-1: the last contact shown).
    qsizetype contactsCount = -1;
    QList<std::shared_ptr<ContactGroup>> groups;
    QList<VQX3ContactPtr> localResults;
    QList<VQX3ContactPtr> enterpriseResults;
    std::optional<Error> localError;
    std::optional<Error> enterpriseError;
    bool localSearching = false;
    bool enterpriseSearching = false;
};

// One row of a contact list.
struct VQX3ContactListRow {
    enum class Kind : int {
        Contact = 0,       // a contact of the list, a search result or a favourite
        GroupMember = 1,   // a member row under an expanded group
        Group = 2,         // a contact group
        SectionHeader = 3, // "Contact Groups (n)" / "All Contacts (n)"
        SearchHeader = 4,  // "Contacts" / "Enterprise Directory" with the count
        Error = 5,         // a failed search
        Message = 6,       // "There are more matches..."
        Placeholder = 7    // "To create a contact group..." / "No contacts in group"
    };
    Kind kind = Kind::Contact;
    VQX3ContactPtr contact;
    std::shared_ptr<ContactGroup> group;
    // The contact's index in its list (the contacts, the group area or the table row of
    // a result), handed to the row's requests.
    qint64 index = -1;
    // Section header: 0 groups, 1 contacts. Search header: 0 local, 1 directory.
    int section = 0;
    bool expanded = false;
    qint64 elements = 0;
    QString title;
    QString subtitle;
    bool loading = false;
    bool moreMatches = false;
    // The text of a placeholder, message or error row.
    QString message;
    std::optional<Error> error;
    bool bottomSeparator = false;
    int height = 38;

    bool operator==(const VQX3ContactListRow&) const = default;
};

// The rows of a contact list, kept as they are made: the rows before the contacts
// (headers, groups, search sections) whole, and the contacts themselves as the list of
// them, each one's row made when asked for. A list of 100,000 contacts is thus one
// shared list and a few rows, not 100,000 records (shared pointers and strings each).
struct VQX3ContactListRows {
    // The rows in table order before the contacts.
    std::vector<VQX3ContactListRow> head;
    // Table row head.size() + i shows contacts[i]: a contact row with index i. The one
    // whose index is the last below the manager's count of contacts has the bottom
    // separator; without a count (-1, the favourites) the last one has it.
    QList<VQX3ContactPtr> contacts;
    qsizetype contactsCount = -1;

    std::size_t size() const { return head.size() + std::size_t(contacts.size()); }
    bool isContactRow(std::size_t row) const { return row >= head.size() && row < size(); }
    // The kind and height of a row without making it.
    VQX3ContactListRow::Kind kindAt(std::size_t row) const {
        return row < head.size() ? head[row].kind : VQX3ContactListRow::Kind::Contact;
    }
    int heightAt(std::size_t row) const { return row < head.size() ? head[row].height : ContactRowHeight; }
    static constexpr int ContactRowHeight = 38;
    // The record of a contact row (isContactRow(row)).
    VQX3ContactListRow contactRow(std::size_t row) const;
    // Every row made whole, in table order.
    std::vector<VQX3ContactListRow> all() const;

    bool operator==(const VQX3ContactListRows& other) const {
        return contacts == other.contacts && contactsCount == other.contactsCount && head == other.head;
    }
};

// The rows of the Contacts list, in table order, for one snapshot: the groups form,
// the plain list or the search sections with their headers, error rows and
// more-matches rows. Pure; the list keeps the result until its next refresh.
namespace VQX3ContactListLayout {

// A section lists at most this many results; the next one is the more-matches row.
inline constexpr qsizetype MaxShownResults = 50;
inline constexpr int HeaderHeight = 38;
inline constexpr int GroupHeight = 46;
inline constexpr int NoGroupsPlaceholderHeight = 76;
inline constexpr int ErrorHeight = 50;
inline constexpr int RowHeight = 38;

VQX3ContactListRows layoutForSnapshot(const VQX3ContactListSnapshot& snapshot);
std::vector<VQX3ContactListRow> rowsForSnapshot(const VQX3ContactListSnapshot& snapshot);
// The rows of the Favorites list: one contact row each, the last with its separator.
VQX3ContactListRows layoutForFavorites(const QList<VQX3ContactPtr>& favorites);
std::vector<VQX3ContactListRow> rowsForFavorites(const QList<VQX3ContactPtr>& favorites);
// The title of a section header: kind 0 "Contact Groups (n)"; kind 1 "All Contacts
// (n)" for filter 0 and "Lorimel Contacts (n)" for any other filter (the headers do not
// show with the local contacts' filter, 2, which lists the contacts plainly).
QString sectionTitle(int kind, qint64 elements, int filter);
// The title of a search header: "Contacts (12)", "Enterprise Directory (50+)" or the
// bare title while the search runs or without a count.
QString searchHeaderTitle(const QString& title, const QString& subtitle, bool loading, bool moreMatches);

} // namespace VQX3ContactListLayout
