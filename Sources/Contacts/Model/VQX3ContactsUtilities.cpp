/*
 * Filters, checks and sorts contact lists by a base rule combined with an optional one given per
 * call. The two merge methods build the combined function, and the list methods run it through
 * isValidContact or compareContacts, which deal with null contacts first. The merged functions
 * therefore only ever receive real contacts from here.
 */
#include "VQX3ContactsUtilities.h"

#include <algorithm>

VQX3ContactsUtilities::VQX3ContactsUtilities(Comparator comparator, Filter filter)
    : m_comparator(std::move(comparator)), m_filter(std::move(filter)) {}

VQX3ContactsUtilities::Comparator
VQX3ContactsUtilities::mergeWithAdditionalComparator(const Comparator& additional) const {
    // The result may still be empty when there is no base ordering either; compareContacts then
    // treats all present contacts as equal.
    if (!additional) {
        return m_comparator;
    }
    // The base is captured by copy, so the returned function stays usable after this object is
    // gone. If the base gives -1, the additional ordering is not called; if it gives 0, that one
    // decides.
    return [base = m_comparator, additional](const VQX3Contact& a, const VQX3Contact& b) {
        const int result = base ? base(a, b) : 0;
        return result != 0 ? result : additional(a, b);
    };
}

VQX3ContactsUtilities::Filter VQX3ContactsUtilities::mergeWithAdditionalFilter(const Filter& additional) const {
    if (!additional) {
        return m_filter;
    }
    return [base = m_filter, additional](const VQX3Contact& c) { return (!base || base(c)) && additional(c); };
}

bool VQX3ContactsUtilities::isValidContact(const VQX3ContactPtr& contact, const Filter& additional) const {
    const auto filter = mergeWithAdditionalFilter(additional);
    // A null contact is invalid even when no filter is set.
    return contact && (!filter || filter(*contact));
}

QList<VQX3ContactPtr> VQX3ContactsUtilities::filteredContacts(const QList<VQX3ContactPtr>& contacts,
                                                              const Filter& additional,
                                                              QList<VQX3ContactPtr>* invalid) const {
    QList<VQX3ContactPtr> kept;
    for (const auto& contact : contacts) {
        if (isValidContact(contact, additional)) {
            kept.append(contact);
        } else if (invalid) {
            invalid->append(contact);
        }
    }
    return kept;
}

void VQX3ContactsUtilities::filterContacts(QList<VQX3ContactPtr>& contacts, const Filter& additional,
                                           QList<VQX3ContactPtr>* removed) const {
    // The kept contacts are gathered in a separate list first, so the input is not changed while
    // it is being read.
    contacts = filteredContacts(contacts, additional, removed);
}

int VQX3ContactsUtilities::compareContacts(const VQX3ContactPtr& a, const VQX3ContactPtr& b,
                                           const Comparator& comparator) {
    if (!a || !b) {
        // A null a against a present b gives 1 - 0 = 1, the reverse gives 0 - 1 = -1, and two
        // nulls give 0.
        return (a ? 0 : 1) - (b ? 0 : 1);
    }
    return comparator ? comparator(*a, *b) : 0;
}

bool VQX3ContactsUtilities::areContactsSorted(const QList<VQX3ContactPtr>& contacts,
                                              const Comparator& additional) const {
    const auto comparator = mergeWithAdditionalComparator(additional);
    for (int i = 1; i < contacts.size(); ++i) {
        // Equal neighbours count as sorted; lists of zero or one contact skip the loop and are
        // sorted too.
        if (compareContacts(contacts.at(i - 1), contacts.at(i), comparator) > 0) {
            return false;
        }
    }
    return true;
}

QList<VQX3ContactPtr> VQX3ContactsUtilities::sortedContacts(const QList<VQX3ContactPtr>& contacts,
                                                            const Comparator& additional) const {
    QList<VQX3ContactPtr> sorted = contacts;
    sortContacts(sorted, additional);
    return sorted;
}

void VQX3ContactsUtilities::sortContacts(QList<VQX3ContactPtr>& contacts, const Comparator& additional) const {
    const auto comparator = mergeWithAdditionalComparator(additional);
    // Only "less than 0" may count as before: answering true for ties would break the strict
    // ordering std::stable_sort requires.
    std::stable_sort(contacts.begin(), contacts.end(), [&](const VQX3ContactPtr& a, const VQX3ContactPtr& b) {
        return compareContacts(a, b, comparator) < 0;
    });
}
