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

    // New ranks by contact, in the favorites' order.
    using RankUpdates = std::vector<std::pair<VQX3ContactPtr, double>>;
    // Levels of the drag report: 0 error (failures), 1 warning, 2 info, 3 debug (successes).
    enum ReportLevel : int { ErrorLevel = 0, WarningLevel = 1, InfoLevel = 2, DebugLevel = 3 };

    VQX3FavoriteContactsUtilities();
    static double rankValueForContact(const VQX3Contact& contact);
    static bool isRankValueValid(double rank);
    static bool isRankValid(const std::optional<double>& rank);
    // The new ranks that put the dragged favorites directly before the target (or at
    // the end), in their present order; empty when nothing is to be written. Every
    // outcome is logged as one report.
    RankUpdates calculateRanksForDraggedContacts(const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target,
                                                 const QList<VQX3ContactPtr>& favorites) const;

    // The report of a drag calculation, logged at the level (other levels are not
    // logged): the favorites, the dragged contacts, the target and the updates, each
    // where present. The updates when the level is not 0 and there are some.
    static RankUpdates completeDragOperation(const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target,
                                             const QList<VQX3ContactPtr>& favorites,
                                             const std::optional<RankUpdates>& updates, const QString& message,
                                             int level);
    static QString stringWithContactsArray(const QList<VQX3ContactPtr>& contacts, const QString& name);
    static QString stringWithContactsMapTable(const RankUpdates& updates, const QString& name);
    static QString stringWithContact(const VQX3ContactPtr& contact, const QString& name);
};

// The user's favorites in display order: by rank, highest first, then by the
// additional comparator (the contact list's order), then in the order they came.
class VQX3FavoriteContactsManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3FavoriteContactsManager");

    explicit VQX3FavoriteContactsManager(VQX3ContactsUtilities::Comparator additionalComparator = {},
                                         VQX3ContactsUtilities::Filter additionalFilter = {});

    void setAdditionalComparator(VQX3ContactsUtilities::Comparator comparator);
    // Removes the favorites that no longer pass, telling the delegates of each in list order.
    void setAdditionalFilter(VQX3ContactsUtilities::Filter filter);
    void updateContact(const VQX3ContactPtr& contact);
    // The whole contact list at once (a load or a re-read), with one sort at the end:
    // favorites that left the list or no longer pass go, new ones come.
    void updateContacts(const QList<VQX3ContactPtr>& contacts);
    void removeContact(const VQX3ContactPtr& contact);
    void removeAllContacts();

    QList<VQX3ContactPtr> contacts() const { return m_sortedContacts; }
    int count() const { return m_sortedContacts.size(); }
    bool containsContact(const VQX3ContactPtr& contact) const { return m_sortedContacts.contains(contact); }
    VQX3ContactPtr contactAtIndex(int index) const { return m_sortedContacts.value(index); }
    // In display order until the block sets stop.
    void enumerateContactsUsingBlock(const std::function<void(const VQX3ContactPtr&, int, bool&)>& block) const;
    QString description() const;

    void addDelegate(const std::weak_ptr<VQX3FavoriteContactsManagerDelegate>& delegate);
    void removeDelegate(const std::shared_ptr<VQX3FavoriteContactsManagerDelegate>& delegate);

    double rankForCreatedFavorite() const;
    static double rankForRemovedFavorite() { return 0; }
    VQX3FavoriteContactsUtilities::RankUpdates calculateRanksForDraggedContacts(const QList<VQX3ContactPtr>& dragged,
                                                                                const VQX3ContactPtr& target) const {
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
