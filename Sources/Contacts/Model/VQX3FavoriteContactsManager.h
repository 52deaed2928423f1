#pragma once

#include "VQX3ContactsUtilities.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class VQX3FavoriteContactsManager;

class VQX3FavoriteContactsManagerDelegate {
public:
    virtual ~VQX3FavoriteContactsManagerDelegate() = default;
    virtual void favoriteContactsManagerDidAddContact(VQX3FavoriteContactsManager&, const VQX3ContactPtr&) {}
    virtual void favoriteContactsManagerDidRemoveContact(VQX3FavoriteContactsManager&, const VQX3ContactPtr&) {}
    virtual void favoriteContactsManagerDidRemoveAllContacts(VQX3FavoriteContactsManager&) {}
    virtual void favoriteContactsManagerDidReorderContacts(VQX3FavoriteContactsManager&) {}
};

// The rank rules of favorites: a valid rank is finite and not negative; a favorite
// without one counts as rank 0. Orders by rank, highest first.
class VQX3FavoriteContactsUtilities : public VQX3ContactsUtilities {
public:
    inline static const QString ClassName = QStringLiteral("VQX3FavoriteContactsUtilities");
    static constexpr double FirstRank = 10000;
    static constexpr double RankStep = 10;

    VQX3FavoriteContactsUtilities();
    static double rankValueForContact(const VQX3Contact& contact);
    static bool isRankValueValid(double rank);
    static bool isRankValid(const std::optional<double>& rank);
    // The new ranks that put the dragged favorites directly before the target (or at
    // the end), in their present order; empty when nothing is to be written.
    std::vector<std::pair<VQX3ContactPtr, double>>
    calculateRanksForDraggedContacts(const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target,
                                     const QList<VQX3ContactPtr>& favorites) const;
};

// The user's favorites in display order: by rank, highest first, then by the
// additional comparator (the contact list's order), then in the order they came.
class VQX3FavoriteContactsManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3FavoriteContactsManager");

    explicit VQX3FavoriteContactsManager(VQX3ContactsUtilities::Comparator additionalComparator = {},
                                         VQX3ContactsUtilities::Filter additionalFilter = {});

    void setAdditionalComparator(VQX3ContactsUtilities::Comparator comparator);
    void updateContact(const VQX3ContactPtr& contact);
    // Many contacts at once (a load): one sort at the end.
    void updateContacts(const QList<VQX3ContactPtr>& contacts);
    void removeContact(const VQX3ContactPtr& contact);
    void removeAllContacts();

    QList<VQX3ContactPtr> contacts() const { return m_sortedContacts; }
    int count() const { return m_sortedContacts.size(); }
    bool containsContact(const VQX3ContactPtr& contact) const { return m_sortedContacts.contains(contact); }
    VQX3ContactPtr contactAtIndex(int index) const { return m_sortedContacts.value(index); }

    void addDelegate(const std::weak_ptr<VQX3FavoriteContactsManagerDelegate>& delegate);
    void removeDelegate(const std::shared_ptr<VQX3FavoriteContactsManagerDelegate>& delegate);

    double rankForCreatedFavorite() const;
    static double rankForRemovedFavorite() { return 0; }
    std::vector<std::pair<VQX3ContactPtr, double>>
    calculateRanksForDraggedContacts(const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target) const {
        return m_utilities.calculateRanksForDraggedContacts(dragged, target, m_sortedContacts);
    }

private:
    bool passes(const VQX3ContactPtr& contact) const;
    void sort();
    template <class Call>
    void tell(Call call);

    VQX3ContactsUtilities::Comparator m_additionalComparator;
    VQX3ContactsUtilities::Filter m_additionalFilter;
    VQX3FavoriteContactsUtilities m_utilities;
    QList<VQX3ContactPtr> m_sortedContacts;
    std::vector<std::weak_ptr<VQX3FavoriteContactsManagerDelegate>> m_delegates;
};
