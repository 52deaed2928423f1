/*
 * Turns the flat call entries delivered by the call log service into the grouped, sorted and
 * filtered rows of the history list. The service's callbacks change m_entries,
 * addMatchedCallLogItem folds entries into m_groups, filterAndSortArrays orders those and derives
 * m_filtered, and a notification then tells listeners to read again; that order matters, as each
 * step works on the result of the one before. Contact, clock and phone service events rebuild the
 * groups from m_entries without asking the service. Alongside runs a count of missed calls,
 * measured against a reference date on a full load and raised as entries are added.
 */
#include "VQX3CallLogsManager.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3ErrorNotification.h"

#include "Platform/Desktop/SystemClockSource.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/User/KXUser.h"

#include <QTimeZone>

#include <algorithm>

namespace {

constexpr VQX3ErrorNotificationType CallLogsFetchError = 106;

std::function<QDateTime()>& lastLogoutDateProvider() {
    static SharedSlot<std::function<QDateTime()>> provider;
    return *provider;
}

// The epoch times of the local times of one pass over the history. Turning a local time
// into an epoch time goes through the C library, which reads the zone file each time; a
// local time made from an epoch time knows whether it is daylight time, and within one
// day that flag settles the offset from UTC (as QDateTime's own ordering of local times
// takes it), so each day and flag is converted once and the rest is arithmetic.
class CallLogEpochTimes {
public:
    // Gives the epoch milliseconds of a date, asking QDateTime for the offset once per day and
    // daylight flag. At UTC+1, 01:00 on 2 January 1970 is local 90000000 and epoch 86400000, so
    // 3600000 is stored; 03:00 that day is local 97200000 and needs only the subtraction, giving
    // 93600000.
    qint64 of(const QDateTime& date) {
        // The offset cache holds for the system's local zone only; dates in UTC or another zone,
        // and invalid ones, take the direct conversion.
        if (date.timeSpec() != Qt::LocalTime || !date.isValid()) {
            return date.toMSecsSinceEpoch();
        }
        const qint64 day = date.date().toJulianDay();
        const qint64 local = (day - epochJulianDay) * msecsPerDay + date.time().msecsSinceStartOfDay();
        // Doubling the day leaves the lowest bit for the daylight flag, so the two halves of a day
        // on which the clocks change get separate offsets: day 2440588 uses the keys 4881176 and
        // 4881177.
        const qint64 key = day * 2 + (date.isDaylightTime() ? 1 : 0);
        auto found = m_offsets.constFind(key);
        if (found == m_offsets.cend()) {
            found = m_offsets.insert(key, local - date.toMSecsSinceEpoch());
        }
        return local - *found;
    }

private:
    static constexpr qint64 epochJulianDay = 2440588; // 1970-01-01
    static constexpr qint64 msecsPerDay = 86400000;
    QHash<qint64, qint64> m_offsets;
};

void logCalled(const char* method) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", VQX3CallLogsManager::ClassName,
                   QString::fromLatin1(method), QStringLiteral("-"));
}

} // namespace

// --- Grouping ------------------------------------------------------------------------

VQX3CallLogGrouping::VQX3CallLogGrouping(QList<VQX3CallLogItemPtr> groups, VQX3CallLogContactsPtr contacts)
    : m_contacts(std::move(contacts)) {
    // The front of the list is matched first: it gets the highest rank.
    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        index(groups.at(i), m_nextRank++);
    }
}

size_t qHash(const VQX3CallLogGrouping::Key& key, size_t seed) {
    return qHashMulti(seed, key.owner, key.number, static_cast<int>(key.kind), key.day);
}

// A group without a valid start day is filed under day 0, the value the second pass of add looks
// for.
VQX3CallLogGrouping::Key VQX3CallLogGrouping::keyOf(const VQX3CallLogItem& group) {
    const QDate day = group.startCalendarDay();
    return {VQX3CallLogItem::ownerKey(group.lineAppearanceOwner()), group.remoteNumber(), group.actionType(),
            day.isValid() ? day.toJulianDay() : 0};
}

// A group without a remote number is ranked but gets no key, so add never finds it as a merge
// target, while groups() still returns it.
void VQX3CallLogGrouping::index(const VQX3CallLogItemPtr& group, qint64 rank) {
    m_ranked.emplace_back(group, rank);
    if (!group->remoteNumber().isNull()) {
        m_byKey[keyOf(*group)].append(qsizetype(m_ranked.size() - 1));
    }
}

// Merges the entry into the highest-ranked group that accepts it and returns true, or starts a
// group of its own and returns false; a null entry is dropped with false. The key lookup only
// narrows the candidates, and canMerge has the last word.
bool VQX3CallLogGrouping::add(const KXCallLogItemPtr& item) {
    if (!item) {
        return false;
    }
    // A group matches on the entry's end day, or on any day when it has no start day.
    qsizetype best = -1;
    // An entry without an end time or a number cannot be matched and goes straight to a new group.
    if (item->endTime.isValid() && !item->remoteNumber.isNull()) {
        Key key{VQX3CallLogItem::ownerKey(item->lineAppearanceOwner), item->remoteNumber, item->callLogActionType,
                VQX3CallLogItem::calendarDayOf(item->endTime).toJulianDay()};
        // The first pass uses the entry's end day, the second day 0 for groups without a start
        // day. The best candidate carries over between the passes, so rank decides across both and
        // a hit in the first does not end the search.
        for (int pass = 0; pass < 2; ++pass, key.day = 0) {
            const auto found = m_byKey.constFind(key);
            if (found == m_byKey.constEnd()) {
                continue;
            }
            for (const qsizetype candidate : *found) {
                const auto& [group, rank] = m_ranked[size_t(candidate)];
                // A group keeps its old keys when its start day moves; those no longer match.
                if ((best < 0 || rank > m_ranked[size_t(best)].second) && group->canMerge(*item)) {
                    best = candidate;
                }
            }
        }
    }
    if (best >= 0) {
        const auto& group = m_ranked[size_t(best)].first;
        const QDate before = group->startCalendarDay();
        group->addCallLogItem(item);
        // Files the group under its new start day as well. If a merge moves the start from 10 May
        // back to 9 May, an older entry ending on 9 May can then find this group, which the 10 May
        // key alone would not allow.
        if (group->startCalendarDay() != before) {
            m_byKey[keyOf(*group)].append(best);
        }
        return true;
    }
    // A new group outranks those before it, so the next entry tries it first and groups() lists it
    // in front.
    index(std::make_shared<VQX3CallLogItem>(item, m_contacts), m_nextRank++);
    return false;
}

QList<VQX3CallLogItemPtr> VQX3CallLogGrouping::groups() const {
    // Sorts a copy, because m_byKey stores positions in m_ranked and reordering the original would
    // point them at other groups.
    auto ranked = m_ranked;
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<VQX3CallLogItemPtr> groups;
    groups.reserve(qsizetype(ranked.size()));
    for (const auto& [group, rank] : ranked) {
        groups.append(group);
    }
    return groups;
}

// --- The manager ---------------------------------------------------------------------

void VQX3CallLogsManager::setLastLogoutDateProvider(std::function<QDateTime()> provider) {
    // Takes effect the next time the reference date is initialized; a manager that already has its
    // date keeps it until then.
    lastLogoutDateProvider() = std::move(provider);
}

VQX3CallLogsManager::VQX3CallLogsManager(std::weak_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts,
                                         VQX3CallLogContacts contacts)
    : m_session(std::move(session)), m_alerts(alerts),
      m_contacts(std::make_shared<const VQX3CallLogContacts>(std::move(contacts))) {
    observe();
    initializeLastCallLogsServiceAvailabilityDate();
    const qint64 action = VQX3ListDefaults::selectedCallLogActionFilter();
    const qint64 owner = VQX3ListDefaults::selectedCallLogOwnerFilter();
    // A stored 0 stands for no choice and becomes -1, which has every bit set, so each group whose
    // type or owner has a filter bit passes.
    m_callLogActionFilter = action == 0 ? -1 : action;
    m_callLogOwnerFilter = owner == 0 ? -1 : owner;
    filterAndSortArrays();
}

VQX3CallLogsManager::~VQX3CallLogsManager() = default;

// The handlers use a plain pointer to the manager, so they may run only while it lives; the tokens
// and the clock subscription are therefore kept as its members.
void VQX3CallLogsManager::observe() {
    auto& center = NotificationCenter::defaultCenter();
    const auto add = [&](const QString& name, std::function<void(VQX3CallLogsManager&, const Notification&)> handler) {
        m_observers.push_back(std::make_unique<ObserverToken>(center.addObserver(
            name, [this, handler](const Notification& notification) { handler(*this, notification); }, this)));
    };
    add(VQX3ContactReloadedNotification,
        [](VQX3CallLogsManager& m, const Notification&) { m.updateCallLogsFromNotification(); });
    add(VQX3ConnectionStateChangeNotification, [](VQX3CallLogsManager& m, const Notification& n) {
        m.connectionStateManagerDidChangeConnectionStatusNotification(n);
    });
    add(VQX3ErrorCenterDidAddNotification,
        [](VQX3CallLogsManager& m, const Notification& n) { m.errorCenterNotification(n); });
    add(VQX3ErrorCenterDidUpdateNotification,
        [](VQX3CallLogsManager& m, const Notification& n) { m.errorCenterNotification(n); });
    // Grouping goes by calendar day, so a signal from the clock source regroups the entries
    // already held.
    if (const auto source = SystemClockSource::current()) {
        m_clockSubscription = source->subscribe([this] { updateCallLogsFromNotification(); });
    }
}

// Sets the moment after which a missed call counts as new: the provider's date if one is set, else
// the client's last logout. A provider's answer is taken as it is, and an invalid one turns the
// counting on load off.
void VQX3CallLogsManager::initializeLastCallLogsServiceAvailabilityDate() {
    if (const auto& provider = lastLogoutDateProvider()) {
        m_referenceDate = provider();
        return;
    }
    const auto session = m_session.lock();
    auto client = session ? session->client() : nullptr;
    const QDateTime date = client ? client->lastLogoutDate() : QDateTime();
    // Without a known logout the date falls back to the first day of year 1, so the missed calls
    // of the whole loaded history count as new.
    m_referenceDate = date.isValid() ? date : QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

void VQX3CallLogsManager::postUpdate() {
    NotificationCenter::defaultCenter().post(VQX3CallLogManagerDidUpdateCallLogsNotification);
}

std::shared_ptr<const VQX3CallEngineSettings> VQX3CallLogsManager::callEngineSettings() const {
    return VQX3CallEngineSettings::ofSession(m_session);
}

// Hands the manager over to another service, or to none when it is null. The old entries go at
// once and listeners are told, while the state and the missed count stay until the new service
// reports its load.
void VQX3CallLogsManager::updateCallLogService(const std::shared_ptr<KXCallLogService>& service) {
    logCalled("updateCallLogService:");
    // Detaches the old service first, so that its late callbacks cannot mix entries into the new
    // history. Passing the same service again skips this.
    if (m_callLogService && m_callLogService != service) {
        m_callLogService->setDelegate({});
    }
    initializeLastCallLogsServiceAvailabilityDate();
    m_callLogService = service;
    m_groups.clear();
    m_entries.clear();
    // Unset rather than empty: until the next filtering callLogItemForRow finds no row to return.
    m_filtered.reset();
    // Kept for isValidCallLogOwner, which compares each group's line owner with it; the name has
    // to be renewed with the service, or a new user's own calls would count as another line's.
    m_sipUsername = VQX3CallEngineSettings::ofSession(m_session)->sipUserName();
    if (service) {
        // Needs a shared_ptr that already owns the manager; in the constructor weak_from_this
        // would still be empty.
        service->setDelegate(weak_from_this());
    }
    postUpdate();
}

void VQX3CallLogsManager::endCallLogService() {
    logCalled("endCallLogService");
    // The member is emptied before the delegate is taken away, so a second call finds no service
    // and only repeats the clearing.
    if (const auto service = std::exchange(m_callLogService, nullptr)) {
        service->setDelegate({});
    }
    m_groups.clear();
    m_entries.clear();
    m_filtered.reset();
    // The next user's history starts loading; a hand-over keeps the count and the state
    // until its service has loaded, so the signed-out user's missed calls go here.
    m_state = State::Loading;
    if (m_missedCallLogs != 0) {
        setMissedCallLogs(0);
    }
    postUpdate();
}

// Posts even when the count is unchanged; a caller that wants silence has to compare first, as
// endCallLogService does.
void VQX3CallLogsManager::setMissedCallLogs(quint64 count) {
    m_missedCallLogs = count;
    NotificationCenter::defaultCenter().post(VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification);
}

void VQX3CallLogsManager::setCallLogActionFilter(qint64 filter) {
    if (filter == m_callLogActionFilter) {
        return;
    }
    m_callLogActionFilter = filter;
    // The rows are filtered again before the notification goes out, so listeners that read them in
    // response see the new choice. The stored value is what the next manager starts with.
    filterAndSortArrays();
    VQX3ListDefaults::setSelectedCallLogActionFilter(int(filter));
    postUpdate();
}

void VQX3CallLogsManager::setCallLogOwnerFilter(qint64 filter) {
    if (filter == m_callLogOwnerFilter) {
        return;
    }
    m_callLogOwnerFilter = filter;
    filterAndSortArrays();
    VQX3ListDefaults::setSelectedCallLogOwnerFilter(int(filter));
    postUpdate();
}

// Maps a call type to its bit in the action filter. A filter of 5 is 1 + 4 and shows missed,
// redirected and incoming calls; an outgoing call has bit 2, and 5 & 2 is 0, so it is hidden. A
// type with bit 0 is hidden by every filter, even -1.
qint64 VQX3CallLogsManager::actionFilterBitForType(KXCallLogActionType actionType) {
    switch (actionType) {
    case KXCallLogActionType::Missed:
    case KXCallLogActionType::Redirected:
        return 1;
    case KXCallLogActionType::Outgoing:
        return 2;
    case KXCallLogActionType::Incoming:
    case KXCallLogActionType::IncomingOther:
        return 4;
    default:
        return 0;
    }
}

bool VQX3CallLogsManager::isValidCallLogAction(const VQX3CallLogItem& item) const {
    return (actionFilterBitForType(item.actionType()) & m_callLogActionFilter) != 0;
}

// The owner filter has bit 2 for the user's own line and bit 1 for other lines, so 3 or -1 shows
// both. A group without a line owner counts as the user's own.
bool VQX3CallLogsManager::isValidCallLogOwner(const VQX3CallLogItem& item) const {
    const QString owner = item.lineAppearanceOwner();
    const bool ownLine = owner.isEmpty() || owner == m_sipUsername;
    return (m_callLogOwnerFilter & (ownLine ? 2 : 1)) != 0;
}

// Starts from the present groups, so added entries can join them. To group everything afresh the
// caller clears m_groups first; otherwise entries already in a group would be merged a second
// time. The result is in rank order, not by date, and needs filterAndSortArrays afterwards.
void VQX3CallLogsManager::addMatchedCallLogItem(const QList<KXCallLogItemPtr>& items) {
    VQX3CallLogGrouping grouping(m_groups, m_contacts);
    for (const auto& item : items) {
        const bool matched = grouping.add(item);
        VQX3Log::debug("[%@] adding callLog '%@', matched '%hhd'", ClassName, QString::number(item->recordId), matched);
    }
    m_groups = grouping.groups();
}

// Sorts m_groups itself and not only the filtered rows. The next grouping ranks by this order, so
// new entries try the newest groups first, and the contact search relies on it to find the latest
// call.
void VQX3CallLogsManager::filterAndSortArrays() {
    // Newest first; groups without a start date last, in their order.
    std::vector<std::pair<qint64, VQX3CallLogItemPtr>> keyed;
    keyed.reserve(size_t(m_groups.size()));
    CallLogEpochTimes epochTimes;
    for (const auto& group : m_groups) {
        const QDateTime start = group->startDate();
        // The times are worked out once per group before sorting, which leaves the comparison with
        // plain integers. The lowest possible value puts groups without a start date behind all
        // others.
        keyed.emplace_back(start.isValid() ? epochTimes.of(start) : std::numeric_limits<qint64>::min(), group);
    }
    // Must stay a stable sort: groups with equal times, and all those without a date, would
    // otherwise change places between updates.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        m_groups[i] = std::move(keyed[size_t(i)].second);
    }
    QList<VQX3CallLogItemPtr> filtered;
    for (const auto& group : m_groups) {
        if (isValidCallLogAction(*group) && isValidCallLogOwner(*group)) {
            filtered.append(group);
        }
    }
    m_filtered = std::move(filtered);
}

// The row counts within the filtered list. A row past its end, or any row while the list is unset,
// is logged and gives null, which callers have to expect after the history shrinks.
VQX3CallLogItemPtr VQX3CallLogsManager::callLogItemForRow(quint64 row) const {
    if (!m_filtered || row >= quint64(m_filtered->size())) {
        VQX3Log::error("[%@] Index out of bounds in method callLogItemForRow: %lu", ClassName, row);
        return nullptr;
    }
    return m_filtered->at(qsizetype(row));
}

VQX3CallLogItemPtr VQX3CallLogsManager::itemContainingCallLog(const KXCallLogItemPtr& item) const {
    for (const auto& group : m_groups) {
        if (group->containsCallLogItem(item)) {
            return group;
        }
    }
    return nullptr;
}

void VQX3CallLogsManager::callLogServiceDidLoad(const std::shared_ptr<KXCallLogService>&,
                                                const QList<KXCallLogItemPtr>& items, int status) {
    if (status != 0) {
        VQX3Log::error("[%@] Error occurred when loading call log list.. { Called from: %@ }", ClassName,
                       QStringLiteral("callLogServiceDidLoad:callLogItems:withStatus:"));
        // Entries and groups loaded earlier are left in place; only the state tells listeners that
        // the load failed.
        m_state = State::NotAvailable;
        showQVJCallLogsFetchErrorInCenterError();
        // The list leaves its loading state for the error placeholder.
        postUpdate();
        return;
    }
    VQX3Log::debug("[%@] Successfully loaded call log list with '%lu' items.. { Called from: %@ }", ClassName,
                   quint64(items.size()), QStringLiteral("callLogServiceDidLoad:callLogItems:withStatus:"));
    m_state = State::Loaded;
    // A load delivers the whole history, so it replaces the entries and starts without groups
    // instead of merging into the old ones.
    m_groups.clear();
    m_entries = items;
    addMatchedCallLogItem(m_entries);
    filterAndSortArrays();
    // Sets the missed count anew from the reference date, whereas added entries only raise it.
    updateNewMissedCallLogsFromArray(items);
    removeQVJCallLogsFetchErrorFromCenterError();
    postUpdate();
}

void VQX3CallLogsManager::callLogServiceDidAddCallLogs(const std::shared_ptr<KXCallLogService>&,
                                                       const QList<KXCallLogItemPtr>& items) {
    VQX3Log::debug("[%@] Added call log list with '%lu' items.. { Called from: %@ }", ClassName, quint64(items.size()),
                   QStringLiteral("callLogService:didAddCallLogs:"));
    m_entries.append(items);
    addMatchedCallLogItem(items);
    filterAndSortArrays();
    // Only the new entries are counted here, without looking at the reference date; counting
    // m_entries would add the older missed calls again.
    incrementMissedCallLogsCountFromArray(items);
    removeQVJCallLogsFetchErrorFromCenterError();
    postUpdate();
}

void VQX3CallLogsManager::callLogServiceDidUpdateCallLogs(const std::shared_ptr<KXCallLogService>&,
                                                          const QList<KXCallLogItemPtr>& items) {
    VQX3Log::debug("[%@] Updated call log list with '%lu' items.. { Called from: %@ }", ClassName,
                   quint64(items.size()), QStringLiteral("callLogService:didUpdateCallLogs:"));
    // An updated entry is refreshed in the group that holds it, so that open screens keep
    // their group; its grouping is not reconsidered.
    for (const auto& item : items) {
        // Finds the stored entry that the update stands for and replaces it, so that later
        // rebuilds from m_entries use the new data. An update for an entry not held is skipped and
        // does not add one.
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const KXCallLogItemPtr& e) { return KXCallLogItemsEqual(e, item); });
        if (found == m_entries.end()) {
            continue;
        }
        *found = item;
        if (auto group = itemContainingCallLog(item)) {
            group->addCallLogItem(item);
        }
    }
    // No group was added or removed, but an update can alter what the order and the filters depend
    // on.
    filterAndSortArrays();
    removeQVJCallLogsFetchErrorFromCenterError();
    postUpdate();
}

// Drops the removed entries and groups the rest from the beginning, since a group may have lost
// only some of its calls. The groups are new objects afterwards, so a group held elsewhere is no
// longer the one in the list. The missed count is not touched.
void VQX3CallLogsManager::callLogServiceDidRemoveCallLogs(const std::shared_ptr<KXCallLogService>&,
                                                          const QList<KXCallLogItemPtr>& items) {
    VQX3Log::debug("[%@] Removed call log list with '%lu' items.. { Called from: %@ }", ClassName,
                   quint64(items.size()), QStringLiteral("callLogService:didRemoveCallLogs:"));
    m_groups.clear();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const KXCallLogItemPtr& e) {
                                       return std::any_of(items.begin(), items.end(), [&](const KXCallLogItemPtr& r) {
                                           return KXCallLogItemsEqual(e, r);
                                       });
                                   }),
                    m_entries.end());
    addMatchedCallLogItem(m_entries);
    filterAndSortArrays();
    removeQVJCallLogsFetchErrorFromCenterError();
    postUpdate();
}

void VQX3CallLogsManager::callLogServiceDidChangeCapabilities(const std::shared_ptr<KXCallLogService>&) {
    NotificationCenter::defaultCenter().post(VQX3CallLogManagerDidChangeCapabilitiesNotification);
}

// Builds new groups from the entries in memory; the state, the entries and the missed count stay
// as they are.
void VQX3CallLogsManager::updateCallLogsFromNotification() {
    m_groups.clear();
    addMatchedCallLogItem(m_entries);
    filterAndSortArrays();
    postUpdate();
}

// Counts the missed calls that started strictly after the reference date. With a reference of
// 18:00, calls missed at 17:59 and 18:00 are left out and one at 18:01 counts, giving 1.
void VQX3CallLogsManager::updateNewMissedCallLogsFromArray(const QList<KXCallLogItemPtr>& items) {
    // The date is invalid after a disconnect. Returning here keeps the present count, where going
    // on would replace it.
    if (!m_referenceDate.isValid()) {
        return;
    }
    quint64 count = 0;
    CallLogEpochTimes epochTimes;
    const qint64 reference = m_referenceDate.toMSecsSinceEpoch();
    for (const auto& item : items) {
        if (item->callLogActionType == KXCallLogActionType::Missed && item->startTime.isValid() &&
            epochTimes.of(item->startTime) > reference) {
            ++count;
        }
    }
    setMissedCallLogs(count);
}

void VQX3CallLogsManager::incrementMissedCallLogsCountFromArray(const QList<KXCallLogItemPtr>& items) {
    const auto added = std::count_if(items.begin(), items.end(), [](const KXCallLogItemPtr& item) {
        return item->callLogActionType == KXCallLogActionType::Missed;
    });
    setMissedCallLogs(m_missedCallLogs + quint64(added));
}

void VQX3CallLogsManager::showQVJCallLogsFetchErrorInCenterError() {
    // The error concerns the history kept on the network, so it is raised only while that
    // capability is allowed; without a service there is nothing to ask.
    if (m_callLogService && KXCapability::isAllowed(m_callLogService->networkCallLogsCapability())) {
        VQX3ErrorCenter::sharedInstance().addNotification(CallLogsFetchError);
    }
}

void VQX3CallLogsManager::removeQVJCallLogsFetchErrorFromCenterError() {
    if (m_callLogService && KXCapability::isAllowed(m_callLogService->networkCallLogsCapability())) {
        VQX3ErrorCenter::sharedInstance().removeNotification(CallLogsFetchError);
    }
}

void VQX3CallLogsManager::connectionStateManagerDidChangeConnectionStatusNotification(
    const Notification& notification) {
    bool ok = false;
    // The new state travels as an integer in the notification's object; anything that does not
    // convert is ignored.
    const auto state = VQX3ConnectionState(notification.object.toInt(&ok));
    if (!ok || (state != VQX3ConnectionState::Disconnected && state != VQX3ConnectionState::Disconnecting)) {
        return;
    }
    VQX3Log::debug("[%@] SIP/QVJ has disconnected. Clearing missed call logs availability date to prevent counting "
                   "them again after reconnect.. { Called from: %@ }",
                   ClassName, QStringLiteral("connectionStateManagerDidChangeConnectionStatusNotification:"));
    // An invalid date makes the next load skip the missed count; updateCallLogService sets a date
    // again.
    m_referenceDate = QDateTime();
}

void VQX3CallLogsManager::errorCenterNotification(const Notification& notification) {
    const auto error =
        notification.userInfo.value(VQX3ErrorCenterNotificationObjectKey).value<VQX3ErrorNotificationPtr>();
    if (!error) {
        return;
    }
    // A problem of the phone service leaves the server's call history out of reach.
    namespace Type = VQX3ErrorNotificationTypes;
    const VQX3ErrorNotificationType type = error->type();
    if (type == Type::SIPConnectionLimited || type == Type::SIPCredentialsRejected ||
        type == Type::SIPCredentialsMissing ||
        Type::isServerCertificateErrorOf(type, VQX3CertificateErrorSource::SIP)) {
        // The state changes before the update is posted, so listeners already read it as not
        // available. The entries remain, and a later successful load sets the state back to
        // loaded.
        m_state = State::NotAvailable;
        updateCallLogsFromNotification();
    }
}

bool VQX3CallLogsManager::removeCallLogAllowed() const {
    return m_callLogService && KXCapability::isAllowed(m_callLogService->removeCallLogsCapability());
}

// Only sends the request; m_entries and the groups stay as they are until the service reports the
// removal through callLogServiceDidRemoveCallLogs.
void VQX3CallLogsManager::removeCallLog(const VQX3CallLogItemPtr& item) {
    logCalled("removeCallLog:");
    if (!item) {
        return;
    }
    if (!removeCallLogAllowed()) {
        const auto capability = m_callLogService ? m_callLogService->removeCallLogsCapability() : nullptr;
        VQX3Log::error("[%@] Cannot remove call log, because it is not allowed. Capability allowed '%hhd', denial "
                       "reason '%lu'. { Called from: %@ }",
                       ClassName, capability && capability->allowed(),
                       quint64(capability ? int(capability->denialReason()) : 0), QStringLiteral("removeCallLog:"));
        return;
    }
    std::weak_ptr<VQX3CallLogsManager> weak = weak_from_this();
    // One row can stand for several calls, and all of its members are sent: deleting a group of
    // three asks for three entries to be removed. The callback holds the manager weakly, so a
    // pending request does not keep it alive, and it acts only on an error.
    m_callLogService->removeCallLogsWithArray(item->memberCallLogItems(), [weak](const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self || !error) {
            return;
        }
        VQX3Log::error("[%@] removeCallLog error '%@'. { Called from: %@ }", ClassName, error->localizedDescription(),
                       QStringLiteral("removeCallLog:"));
        self->m_alerts.showAlertWithTitle(
            VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
            VQX3LocalizedString("kVQX3CallLogRemoveError",
                                "The history record could not be deleted. Please try again later."));
    });
}

void VQX3CallLogsManager::removeAllCallLogs() {
    logCalled("removeAllCallLogs");
    if (!removeCallLogAllowed()) {
        const auto capability = m_callLogService ? m_callLogService->removeCallLogsCapability() : nullptr;
        VQX3Log::error("[%@] Cannot remove all call logs, because it is not allowed. Capability allowed '%hhd', "
                       "denial reason '%lu'. { Called from: %@ }",
                       ClassName, capability && capability->allowed(),
                       quint64(capability ? int(capability->denialReason()) : 0), QStringLiteral("removeAllCallLogs"));
        return;
    }
    std::weak_ptr<VQX3CallLogsManager> weak = weak_from_this();
    // The request names no entries, so the current filters have no influence on what is deleted.
    // As with a single removal, the list changes only when the service reports back.
    m_callLogService->removeAllCallLogsWithCompletionHandler([weak](const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self || !error) {
            return;
        }
        VQX3Log::error("[%@] removeAllCallLogs error '%@'. { Called from: %@ }", ClassName,
                       error->localizedDescription(), QStringLiteral("removeAllCallLogs"));
        self->m_alerts.showAlertWithTitle(
            VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
            VQX3LocalizedString("kVQX3AllCallLogsRemoveError",
                                "The history records could not be deleted. Please try again later."));
    });
}

void VQX3CallLogsManager::latestCallLogItemForContact(const std::shared_ptr<VQX3Contact>& contact,
                                                      std::function<void(const VQX3CallLogItemPtr&)> completion) {
    if (!completion) {
        return;
    }
    auto search = std::make_shared<ContactSearch>();
    // Takes the unfiltered groups, so a filter in the list cannot hide the contact's latest call.
    // The search works on its own copy, which keeps its index valid while m_groups is rebuilt
    // between two lookups.
    search->groups = m_groups; // newest first, as the list stands now
    search->contact = contact;
    search->contactId = contact ? contact->contactId() : QString();
    search->endpoints = contact ? contact->callEndpoints() : QList<VQX3ContactEndpoint>();
    search->completion = std::move(completion);
    runContactSearch(search, 0);
}

// The groups are asked one after another; a group whose number is one of the contact's
// phone numbers matches without a lookup, any other when its party resolves to the
// contact (the same contact id). The answer always arrives on the main thread.
void VQX3CallLogsManager::runContactSearch(const std::shared_ptr<ContactSearch>& search, qsizetype index) {
    // Passes over groups in one go as long as no lookup is needed. A contact without an id can
    // match by number only, so for it the loop runs to the end; a null contact matches nothing and
    // ends with a null answer.
    for (; index < search->groups.size(); ++index) {
        const auto& group = search->groups.at(index);
        if (search->contact && group->findPreferedEndpoint(search->endpoints)) {
            auto found = group;
            dispatchMain([search, found] { search->completion(found); });
            return;
        }
        if (!search->contactId.isEmpty()) {
            // Leaves the index on the group whose party has to be looked up.
            break;
        }
    }
    if (index >= search->groups.size()) {
        dispatchMain([search] { search->completion(nullptr); });
        return;
    }
    auto group = search->groups.at(index);
    group->remoteContactFromParticipantWithCompletionHandler(
        [search, group, index](const std::shared_ptr<VQX3Contact>& found) {
            // Goes back to the main thread before comparing or moving on, as the lookup may answer
            // elsewhere. The captured pointers keep the search and the group alive in the
            // meantime, without holding the manager.
            dispatchMain([search, group, index, found] {
                if (found && (found == search->contact || found->contactId() == search->contactId)) {
                    search->completion(group);
                    return;
                }
                // Continues behind the group just asked: if group 0 resolves to someone else, the
                // loop resumes at 1 and tries the phone numbers there first.
                runContactSearch(search, index + 1);
            });
        });
}
