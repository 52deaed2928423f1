/*
 * Keeps the favorites in display order and works out the rank numbers that produce this order. The
 * utilities compare contacts by rank and turn a drag into new rank values, but write nothing to
 * the contacts: a new rank shows in the list once the contact carries it and the list is sorted
 * again. The manager changes its list first, sorts it where the order may have changed, and then
 * tells its delegates, so they find the finished list when called. Nothing here takes a lock.
 */
#include "VQX3FavoriteContactsManager.h"

#include "Platform/KXU/VQX3Log.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

VQX3FavoriteContactsUtilities::VQX3FavoriteContactsUtilities()
    : VQX3ContactsUtilities(
          [](const VQX3Contact& a, const VQX3Contact& b) {
              // A negative result puts a first, so ranks 20 and 10 give -1. Equal ranks must give
              // 0, which leaves the order to the additional comparator.
              const double ra = rankValueForContact(a);
              const double rb = rankValueForContact(b);
              return ra > rb ? -1 : (ra < rb ? 1 : 0);
          },
          [](const VQX3Contact& c) { return c.details().isFavorite(); }) {}

// As 0 is the lowest valid rank, contacts without a usable one sink to the end and tie with each
// other. The drag arithmetic reads ranks through here too, so it never starts from a NaN or a
// negative number.
double VQX3FavoriteContactsUtilities::rankValueForContact(const VQX3Contact& contact) {
    const auto rank = contact.rank();
    return isRankValid(rank) ? *rank : 0;
}

// The finite check also rejects NaN, which compares neither above nor below any number and would
// leave the sort without a consistent order.
bool VQX3FavoriteContactsUtilities::isRankValueValid(double rank) { return std::isfinite(rank) && rank >= 0; }

bool VQX3FavoriteContactsUtilities::isRankValid(const std::optional<double>& rank) {
    return rank && isRankValueValid(*rank);
}

// Fits the moved contacts into the gap between the target's rank and the next higher rank above
// it, so that few other contacts need a write. With ranks 100, 90, 80, 70, dragging the last one
// before the second gives p = 1, base 90 and step (100 - 90) / 2 = 5, so the dragged contact gets
// 95 and the other three keep theirs.
VQX3FavoriteContactsUtilities::RankUpdates VQX3FavoriteContactsUtilities::calculateRanksForDraggedContacts(
    const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target, const QList<VQX3ContactPtr>& favorites) const {
    const auto report = [&](const std::optional<RankUpdates>& updates, const QString& message, int level) {
        return completeDragOperation(dragged, target, favorites, updates, message, level);
    };
    // Without a target the drop is at the end, one past the last index. A target that is not a
    // favorite gives -1 and ends the calculation as an error.
    const int p = target ? int(favorites.indexOf(target)) : int(favorites.size());
    if (p < 0) {
        return report(std::nullopt, QString(), ErrorLevel);
    }
    // Holds distinct indexes into favorites, never p itself: unknown contacts, the target and
    // repeated entries are left out. The position test and the step division below count on that.
    QList<int> moving;
    for (const auto& contact : dragged) {
        const int index = favorites.indexOf(contact);
        if (index < 0) {
            VQX3Log::warn(QStringLiteral("[%@] Dragged contact %@ was not found in favorite contacts"), ClassName,
                          contact ? contact->description() : QStringLiteral("nil"));
            continue;
        }
        if (index == p) {
            VQX3Log::warn(QStringLiteral("[%@] Removing target contact from dragged contacts"), ClassName);
            continue;
        }
        if (!moving.contains(index)) {
            moving.append(index);
        }
    }
    if (moving.isEmpty()) {
        return report(std::nullopt, QStringLiteral("List of dragged contacts is empty"), ErrorLevel);
    }
    // With distinct sorted indexes the two ends are enough to prove an unbroken run that stops
    // right before p. For p = 5, indexes 3 and 4 match (5 - 2 and 5 - 1), while 2 and 4 do not.
    std::sort(moving.begin(), moving.end());
    if (p != 0 && moving.first() == p - moving.size() && moving.last() == p - 1) {
        return report(std::nullopt,
                      QStringLiteral("Nothing needs to be changed, dragged contacts are in correct location"),
                      DebugLevel);
    }
    // New ranks are counted upward from this base. At the end there is no target to take it from,
    // so it lies one step under the last favorite, but not below 0: a last rank of 70 gives 60,
    // one of 4 gives 0. A last favorite exists here, because moving is not empty.
    const double base = p < favorites.size() ? rankValueForContact(*favorites.at(p))
                                             : std::max(0.0, rankValueForContact(*favorites.last()) - RankStep);
    // Stays in use when no favorite above p ranks higher than the base. Two contacts dragged
    // before a first favorite of rank 10000 get 10020 and 10010.
    double step = RankStep;
    // Walks up from p to the nearest rank above the base. Favorites passed on the way tie with the
    // base and leave no gap, so they need new ranks as well. With ranks 110, 50, 50, 50 and the
    // last dragged before the third, the second joins in, the step is (110 - 50) / 3 = 20, and the
    // two get 90 and 70.
    for (int i = p - 1; i >= 0; --i) {
        const double r = rankValueForContact(*favorites.at(i));
        if (r > base) {
            // One part more than there are contacts keeps the highest new rank below r; dividing
            // by the bare count would make it equal to r.
            step = (r - base) / double(moving.size() + 1);
            break;
        }
        if (!moving.contains(i)) {
            moving.append(i);
        }
    }
    // The walk appended its indexes in descending order after the dragged ones. Ranks are handed
    // out by position, so the list must be back in display order first.
    std::sort(moving.begin(), moving.end());
    const int m = moving.size();
    RankUpdates ranks;
    for (int k = 0; k < m; ++k) {
        const auto& contact = favorites.at(moving.at(k));
        // The first contact gets the largest multiple and the last gets base + step, so no new
        // rank equals the base.
        const double rank = base + (m - k) * step;
        // Very large ranks can overflow to infinity. Such a contact is left out and keeps its old
        // rank, while the others are still returned.
        if (!isRankValueValid(rank)) {
            VQX3Log::error(QStringLiteral("[%@] Failed to calculate valid rank value for %@."), ClassName,
                           contact->description());
            continue;
        }
        ranks.emplace_back(contact, rank);
    }
    if (ranks.empty()) {
        return report(std::nullopt, QStringLiteral("Failed to calculate valid rank value for all contacts"),
                      ErrorLevel);
    }
    return report(ranks, QString(), DebugLevel);
}

QString VQX3FavoriteContactsUtilities::stringWithContactsArray(const QList<VQX3ContactPtr>& contacts,
                                                               const QString& name) {
    QString text =
        cocoaFormat(QStringLiteral("%@: "), name) +
        cocoaFormat(QStringLiteral("%@ with %ld object(s)"), QStringLiteral("QList"), qint64(contacts.size()));
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const auto& contact = contacts.at(i);
        text += cocoaFormat(QStringLiteral("\n%ld) %@"), qint64(i),
                            contact ? contact->description() : QStringLiteral("nil"));
    }
    return text;
}

QString VQX3FavoriteContactsUtilities::stringWithContactsMapTable(const RankUpdates& updates, const QString& name) {
    QString text = cocoaFormat(QStringLiteral("%@: "), name) +
                   cocoaFormat(QStringLiteral("%@ with %ld object(s)"), QStringLiteral("QMap"), qint64(updates.size()));
    for (const auto& [contact, rank] : updates) {
        // QString::number writes six significant digits by default, so a rank such as 73.33333333
        // is logged as 73.3333; the returned updates keep full precision.
        text += cocoaFormat(QStringLiteral("\n- %@ => %@"), contact ? contact->description() : QStringLiteral("nil"),
                            QString::number(rank));
    }
    return text;
}

QString VQX3FavoriteContactsUtilities::stringWithContact(const VQX3ContactPtr& contact, const QString& name) {
    return contact ? cocoaFormat(QStringLiteral("%@:\n- %@"), name, contact->description())
                   : cocoaFormat(QStringLiteral("%@: nil"), name);
}

// Every exit of the drag calculation passes through here, so the log text and the returned value
// come from the same data. The level decides both: it picks the wording and the log function, and
// the error level forces an empty result.
VQX3FavoriteContactsUtilities::RankUpdates VQX3FavoriteContactsUtilities::completeDragOperation(
    const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target, const QList<VQX3ContactPtr>& favorites,
    const std::optional<RankUpdates>& updates, const QString& message, int level) {
    QString text = level != ErrorLevel ? QStringLiteral("Successfully calculated ranks for dragged contacts")
                                       : QStringLiteral("Failed to calculate ranks for dragged contacts");
    text += message.isEmpty() ? QStringLiteral(" {\n") : cocoaFormat(QStringLiteral(": %@ {\n"), message);
    const auto part = [&](const QString& description) { text += cocoaFormat(QStringLiteral("\n%@\n"), description); };
    part(stringWithContactsArray(favorites, QStringLiteral("FAVORITE CONTACTS")));
    part(stringWithContactsArray(dragged, QStringLiteral("DRAGGED CONTACTS")));
    if (target) {
        part(stringWithContact(target, QStringLiteral("TARGET CONTACT")));
    }
    if (updates) {
        part(stringWithContactsMapTable(*updates, QStringLiteral("REQUIRED UPDATES")));
    }
    text += QStringLiteral("\n}\n");
    // The report goes in as an argument rather than as the format, so a percent sign in a
    // contact's description is not read as a placeholder.
    const QString format = QStringLiteral("[%@] %@");
    switch (level) {
    case ErrorLevel:
        VQX3Log::error(format, ClassName, text);
        break;
    case WarningLevel:
        VQX3Log::warn(format, ClassName, text);
        break;
    case InfoLevel:
        VQX3Log::info(format, ClassName, text);
        break;
    case DebugLevel:
        VQX3Log::debug(format, ClassName, text);
        break;
    default:
        break;
    }
    // A drag that changes nothing arrives with the debug level and no updates, so the caller gets
    // the same empty result as after a failure; only the log tells them apart.
    return level != ErrorLevel && updates && !updates->empty() ? *updates : RankUpdates();
}

VQX3FavoriteContactsManager::VQX3FavoriteContactsManager(VQX3ContactsUtilities::Comparator additionalComparator,
                                                         VQX3ContactsUtilities::Filter additionalFilter)
    : m_additionalComparator(std::move(additionalComparator)), m_additionalFilter(std::move(additionalFilter)) {}

// Calls go over a copy of the list, because a delegate may add or remove delegates while it is
// being told. One added meanwhile is first told next time, and one removed meanwhile still gets
// the current call if it is alive. The locked pointer keeps a delegate alive until its call
// returns.
template <class Call>
void VQX3FavoriteContactsManager::tell(Call call) {
    std::erase_if(m_delegates, [](const auto& weak) { return weak.expired(); });
    const auto delegates = m_delegates;
    for (const auto& weak : delegates) {
        if (const auto delegate = weak.lock()) {
            call(*delegate);
        }
    }
}

// An expired delegate or one already registered is ignored, so nobody is told twice of the same
// change.
void VQX3FavoriteContactsManager::addDelegate(const std::weak_ptr<VQX3FavoriteContactsManagerDelegate>& delegate) {
    const auto strong = delegate.lock();
    if (!strong ||
        std::any_of(m_delegates.begin(), m_delegates.end(), [&](const auto& weak) { return weak.lock() == strong; })) {
        return;
    }
    m_delegates.push_back(delegate);
}

void VQX3FavoriteContactsManager::removeDelegate(const std::shared_ptr<VQX3FavoriteContactsManagerDelegate>& delegate) {
    std::erase_if(m_delegates, [&](const auto& weak) { return weak.expired() || weak.lock() == delegate; });
}

bool VQX3FavoriteContactsManager::passes(const VQX3ContactPtr& contact) const {
    return m_utilities.isValidContact(contact, m_additionalFilter);
}

void VQX3FavoriteContactsManager::sort() { m_utilities.sortContacts(m_sortedContacts, m_additionalComparator); }

// Delegates are told of a reorder even when the new comparator leaves the order as it was.
void VQX3FavoriteContactsManager::setAdditionalComparator(VQX3ContactsUtilities::Comparator comparator) {
    m_additionalComparator = std::move(comparator);
    sort();
    tell([&](auto& d) { d.favoriteContactsManagerDidReorderContacts(*this); });
}

// Checks the contacts already listed and no others, so a looser filter brings nobody in until
// updateContact or updateContacts offers the contact again.
void VQX3FavoriteContactsManager::setAdditionalFilter(VQX3ContactsUtilities::Filter filter) {
    m_additionalFilter = std::move(filter);
    QList<VQX3ContactPtr> removed;
    m_utilities.filterContacts(m_sortedContacts, m_additionalFilter, &removed);
    for (const auto& contact : std::as_const(removed)) {
        tell([&](auto& d) { d.favoriteContactsManagerDidRemoveContact(*this, contact); });
    }
}

void VQX3FavoriteContactsManager::enumerateContactsUsingBlock(
    const std::function<void(const VQX3ContactPtr&, int, bool&)>& block) const {
    if (!block) {
        return;
    }
    // The copy keeps indexes and elements steady if the block changes the manager during the walk.
    const auto contacts = m_sortedContacts;
    bool stop = false;
    for (int i = 0; i < contacts.size() && !stop; ++i) {
        block(contacts.at(i), i, stop);
    }
}

QString VQX3FavoriteContactsManager::description() const {
    return cocoaFormat(QStringLiteral("%@=%p { count=%ld }"), ClassName, static_cast<const void*>(this),
                       qint64(m_sortedContacts.size()));
}

void VQX3FavoriteContactsManager::updateContact(const VQX3ContactPtr& contact) {
    if (!contact) {
        return;
    }
    // Membership goes by pointer, not by content: another object for the same person counts as a
    // different contact. A contact neither listed nor wanted causes no change and no message.
    const bool listed = m_sortedContacts.contains(contact);
    const bool wanted = passes(contact);
    if (listed && wanted) {
        sort();
        tell([&](auto& d) { d.favoriteContactsManagerDidReorderContacts(*this); });
    } else if (listed) {
        m_sortedContacts.removeAll(contact);
        tell([&](auto& d) { d.favoriteContactsManagerDidRemoveContact(*this, contact); });
    } else if (wanted) {
        m_sortedContacts.append(contact);
        sort();
        tell([&](auto& d) { d.favoriteContactsManagerDidAddContact(*this, contact); });
    }
}

void VQX3FavoriteContactsManager::updateContacts(const QList<VQX3ContactPtr>& contacts) {
    // Only the contacts that pass are kept aside: a list of thousands holds few favorites.
    QList<VQX3ContactPtr> passing;
    // Raw pointers are enough for the lookups, since passing holds the contacts for the whole
    // call.
    QSet<const VQX3Contact*> passingSet;
    for (const auto& contact : contacts) {
        if (contact && passes(contact)) {
            passing.append(contact);
            passingSet.insert(contact.get());
        }
    }
    // Favorites that left the list or stopped passing go first, in list order.
    QList<VQX3ContactPtr> removed;
    QSet<const VQX3Contact*> listed;
    for (auto it = m_sortedContacts.begin(); it != m_sortedContacts.end();) {
        if (!passingSet.contains(it->get())) {
            removed.append(*it);
            it = m_sortedContacts.erase(it);
        } else {
            listed.insert(it->get());
            ++it;
        }
    }
    QList<VQX3ContactPtr> added;
    for (const auto& contact : std::as_const(passing)) {
        if (!listed.contains(contact.get())) {
            m_sortedContacts.append(contact);
            // Recorded at once, so a contact that appears twice in the given list is added and
            // announced once.
            listed.insert(contact.get());
            added.append(contact);
        }
    }
    // All changes and the sort come before the first message; a delegate told of the first removal
    // already sees the final list.
    sort();
    for (const auto& contact : std::as_const(removed)) {
        tell([&](auto& d) { d.favoriteContactsManagerDidRemoveContact(*this, contact); });
    }
    for (const auto& contact : std::as_const(added)) {
        tell([&](auto& d) { d.favoriteContactsManagerDidAddContact(*this, contact); });
    }
    // Ranks of the favorites that stayed may have changed.
    if (removed.isEmpty() && added.isEmpty() && !m_sortedContacts.isEmpty()) {
        tell([&](auto& d) { d.favoriteContactsManagerDidReorderContacts(*this); });
    }
}

void VQX3FavoriteContactsManager::removeContact(const VQX3ContactPtr& contact) {
    if (contact && m_sortedContacts.removeAll(contact) > 0) {
        tell([&](auto& d) { d.favoriteContactsManagerDidRemoveContact(*this, contact); });
    }
}

void VQX3FavoriteContactsManager::removeAllContacts() {
    if (m_sortedContacts.isEmpty()) {
        return;
    }
    m_sortedContacts.clear();
    tell([&](auto& d) { d.favoriteContactsManagerDidRemoveAllContacts(*this); });
}

// Places a new favorite one step under the last: a last rank of 10000 gives 9990. A last rank of 4
// would give -6, so 0 is returned instead, and ties at 0 fall to the additional comparator.
double VQX3FavoriteContactsManager::rankForCreatedFavorite() const {
    if (m_sortedContacts.isEmpty()) {
        return VQX3FavoriteContactsUtilities::FirstRank;
    }
    const double next = VQX3FavoriteContactsUtilities::rankValueForContact(*m_sortedContacts.last()) -
                        VQX3FavoriteContactsUtilities::RankStep;
    return VQX3FavoriteContactsUtilities::isRankValueValid(next) ? next : 0;
}
