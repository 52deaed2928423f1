#pragma once

#include "VQX3Contact.h"

#include <QList>

#include <functional>

// A base ordering and a base condition for lists of contacts, extended per call by an
// additional ordering (asked only when the base one says "same") and an additional
// condition. Missing contacts sort last. Orderings answer <0, 0 or >0.
class VQX3ContactsUtilities {
public:
    using Comparator = std::function<int(const VQX3Contact&, const VQX3Contact&)>;
    using Filter = std::function<bool(const VQX3Contact&)>;

    VQX3ContactsUtilities(Comparator comparator, Filter filter);
    virtual ~VQX3ContactsUtilities() = default;

    Comparator mergeWithAdditionalComparator(const Comparator& additional) const;
    Filter mergeWithAdditionalFilter(const Filter& additional) const;

    bool isValidContact(const VQX3ContactPtr& contact, const Filter& additional) const;
    QList<VQX3ContactPtr> filteredContacts(const QList<VQX3ContactPtr>& contacts, const Filter& additional,
                                           QList<VQX3ContactPtr>* invalid = nullptr) const;
    void filterContacts(QList<VQX3ContactPtr>& contacts, const Filter& additional,
                        QList<VQX3ContactPtr>* removed = nullptr) const;
    // Missing contacts order last (two missing ones are the same).
    static int compareContacts(const VQX3ContactPtr& a, const VQX3ContactPtr& b, const Comparator& comparator);
    // The same with the base ordering merged with the additional one.
    int compareContactsWithAdditionalComparator(const VQX3ContactPtr& a, const VQX3ContactPtr& b,
                                                const Comparator& additional) const {
        return compareContacts(a, b, mergeWithAdditionalComparator(additional));
    }
    bool areContactsSorted(const QList<VQX3ContactPtr>& contacts, const Comparator& additional) const;
    // A strict weak ordering: ties of the merged ordering keep the input order.
    QList<VQX3ContactPtr> sortedContacts(const QList<VQX3ContactPtr>& contacts, const Comparator& additional) const;
    void sortContacts(QList<VQX3ContactPtr>& contacts, const Comparator& additional) const;

private:
    Comparator m_comparator;
    Filter m_filter;
};
