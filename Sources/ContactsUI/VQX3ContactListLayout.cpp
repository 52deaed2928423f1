#include "VQX3ContactListLayout.h"

#include "Sources/Contacts/Model/ContactGroup.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"

namespace VQX3ContactListLayout {

namespace {

using Row = VQX3ContactListRow;
using Kind = VQX3ContactListRow::Kind;

Row placeholder(const QString& text, int height) {
    Row row;
    row.kind = Kind::Placeholder;
    row.message = text;
    row.height = height;
    return row;
}

Row sectionHeader(int kind, qint64 elements, int filter, bool expanded) {
    Row row;
    row.kind = Kind::SectionHeader;
    row.section = kind;
    row.elements = elements;
    row.expanded = expanded;
    row.title = sectionTitle(kind, elements, filter);
    row.height = HeaderHeight;
    return row;
}

// The group area: each group, then its members (or the empty-group notice) when expanded.
// A contact row below the manager's last contact has the bottom separator.
bool closesContacts(qint64 index, qsizetype contactsCount) {
    return index < contactsCount && index + 1 == contactsCount;
}

void appendGroups(std::vector<Row>& rows, const QList<std::shared_ptr<ContactGroup>>& groups, qsizetype contactsCount) {
    if (groups.isEmpty()) {
        rows.push_back(placeholder(
            VQX3LocalizedString("VQX3ToCreateContactGroup", "To create a contact group,\nclick on the + icon"),
            NoGroupsPlaceholderHeight));
        return;
    }
    const std::size_t first = rows.size();
    qint64 areaIndex = 0;
    for (const auto& group : groups) {
        Row groupRow;
        groupRow.kind = Kind::Group;
        groupRow.group = group;
        groupRow.index = areaIndex++;
        groupRow.expanded = group && group->expanded();
        groupRow.elements = group ? group->numberOfMembers() : 0;
        groupRow.title = group ? group->name() : QString();
        groupRow.height = GroupHeight;
        rows.push_back(groupRow);
        if (!groupRow.expanded) {
            continue;
        }
        const auto members = group->members();
        if (members.isEmpty()) {
            Row empty = placeholder(VQX3LocalizedString("VQX3NoContactsInGroup", "No contacts in group"), RowHeight);
            empty.group = group;
            empty.index = areaIndex++;
            rows.push_back(std::move(empty));
        }
        for (const auto& member : members) {
            Row row;
            row.kind = Kind::GroupMember;
            row.contact = member;
            row.group = group;
            row.index = areaIndex++;
            row.bottomSeparator = closesContacts(row.index, contactsCount);
            rows.push_back(std::move(row));
        }
    }
    // Only a group that is the group area's last row closes the area with a separator.
    if (rows.size() > first && rows.back().kind == Kind::Group) {
        rows.back().bottomSeparator = true;
    }
}

void appendSearchSection(std::vector<Row>& rows, bool directory, const QList<VQX3ContactPtr>& results,
                         const std::optional<Error>& error, bool searching, qsizetype contactsCount) {
    const bool more = results.size() > MaxShownResults;
    Row header;
    header.kind = Kind::SearchHeader;
    header.section = directory ? 1 : 0;
    header.title = directory ? VQX3LocalizedString("VQX3Contacts.searchHeader.enterprise", "Enterprise Directory")
                             : VQX3LocalizedString("VQX3Contacts.searchHeader.local", "Contacts");
    if (more) {
        header.subtitle = QString::number(MaxShownResults);
    } else if (!error) {
        header.subtitle = QString::number(results.size());
    }
    header.loading = searching;
    header.moreMatches = more;
    header.elements = results.size();
    header.height = HeaderHeight;
    rows.push_back(header);
    if (error && results.isEmpty()) {
        Row failed;
        failed.kind = Kind::Error;
        failed.section = header.section;
        failed.error = error;
        failed.height = ErrorHeight;
        rows.push_back(std::move(failed));
        return;
    }
    for (qsizetype i = 0; i < results.size() && i <= MaxShownResults; ++i) {
        Row row;
        row.section = header.section;
        if (i == MaxShownResults) {
            row.kind = Kind::Message;
            row.message =
                VQX3LocalizedString("VQX3Contacts.moreMatches", "There are more matches.\nPlease refine your search.");
            // Not an error row: as high as a contact's.
            row.height = RowHeight;
        } else {
            row.contact = results.at(i);
            // A result's index is its table row.
            row.index = qint64(rows.size());
            row.bottomSeparator = closesContacts(row.index, contactsCount);
        }
        rows.push_back(std::move(row));
    }
}

} // namespace

QString sectionTitle(int kind, qint64 elements, int filter) {
    QString format;
    if (kind == 0) {
        format = VQX3LocalizedString("VQX3ContactGroupsParametrized", "Contact Groups (%lu)");
    } else if (filter == 0) {
        format = VQX3LocalizedString("VQX3AllContactsParametrized", "All Contacts (%lu)");
    } else {
        format = VQX3LocalizedString("VQX3LorimelContactsParametrized", "Lorimel Contacts (%lu)");
    }
    return cocoaFormat(format, qulonglong(std::max<qint64>(elements, 0)));
}

QString searchHeaderTitle(const QString& title, const QString& subtitle, bool loading, bool moreMatches) {
    if (loading || subtitle.isEmpty()) {
        return title;
    }
    return title + QStringLiteral(" (%1%2)").arg(subtitle, moreMatches ? QStringLiteral("+") : QString());
}

VQX3ContactListRows layoutForSnapshot(const VQX3ContactListSnapshot& s) {
    VQX3ContactListRows layout;
    if (s.clearResults) {
        return layout;
    }
    std::vector<Row>& rows = layout.head;
    const bool groupsForm = s.showGroups && s.displaySource != 1 && s.currentFilter != 2;
    if (groupsForm) {
        rows.push_back(sectionHeader(0, s.groups.size(), s.currentFilter, s.groupsExpanded));
        if (s.groupsExpanded) {
            appendGroups(rows, s.groups, s.contactsCount);
        }
        rows.push_back(sectionHeader(1, s.contacts.size(), s.currentFilter, s.contactsExpanded));
        if (s.contactsExpanded) {
            layout.contacts = s.contacts;
            layout.contactsCount = s.contactsCount;
        }
        return layout;
    }
    if (s.displaySource == 0) {
        layout.contacts = s.contacts;
        layout.contactsCount = s.contactsCount;
        return layout;
    }
    if (s.displaySource != 1) {
        return layout;
    }
    if (!s.enhancedSearching) {
        appendSearchSection(rows, false, s.localResults, s.localError, s.localSearching, s.contactsCount);
    }
    if (s.enhancedSearching || s.networkSearchAllowed) {
        appendSearchSection(rows, true, s.enterpriseResults, s.enterpriseError, s.enterpriseSearching, s.contactsCount);
    }
    return layout;
}

std::vector<VQX3ContactListRow> rowsForSnapshot(const VQX3ContactListSnapshot& s) { return layoutForSnapshot(s).all(); }

VQX3ContactListRows layoutForFavorites(const QList<VQX3ContactPtr>& favorites) {
    VQX3ContactListRows layout;
    layout.contacts = favorites;
    return layout;
}

std::vector<VQX3ContactListRow> rowsForFavorites(const QList<VQX3ContactPtr>& favorites) {
    return layoutForFavorites(favorites).all();
}

} // namespace VQX3ContactListLayout

VQX3ContactListRow VQX3ContactListRows::contactRow(std::size_t row) const {
    VQX3ContactListRow made;
    const qsizetype i = qsizetype(row - head.size());
    made.contact = contacts.at(i);
    made.index = i;
    made.bottomSeparator =
        contactsCount < 0 ? i == contacts.size() - 1 : VQX3ContactListLayout::closesContacts(i, contactsCount);
    return made;
}

std::vector<VQX3ContactListRow> VQX3ContactListRows::all() const {
    std::vector<VQX3ContactListRow> rows;
    rows.reserve(size());
    rows.insert(rows.end(), head.begin(), head.end());
    for (std::size_t row = head.size(); row < size(); ++row) {
        rows.push_back(contactRow(row));
    }
    return rows;
}
