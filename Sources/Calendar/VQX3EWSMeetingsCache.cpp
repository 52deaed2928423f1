#include "VQX3EWSMeetingsCache.h"

#include "VQX3EWSCalendar.h"
#include "VQX3EWSCalendarMeeting.h"
#include "VQX3EWSConnectionInfo.h"
#include "VQX3EWSStreamingRequests.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

using MeetingMap = QHash<QString, std::shared_ptr<VQX3EWSCalendarMeeting>>;
using GroupedMeetings = QHash<QString, MeetingMap>;

struct VQX3EWSMeetingsCacheRecord {
    std::shared_ptr<VQX3EWSCalendarMeeting> meeting;
    QDateTime lastAccessTime;
};

} // namespace

struct VQX3EWSMeetingsCacheCore : std::enable_shared_from_this<VQX3EWSMeetingsCacheCore> {
    using Cache = VQX3EWSMeetingsCache;
    std::weak_ptr<VQX3EWSMeetingsCache> owner;
    std::weak_ptr<VQX3EWSMeetingsCacheDelegate> delegate;
    QPointer<QObject> worker;
    double maxRecordAge = 0;
    quint64 maxNumberOfRecords = 0;
    std::atomic<int> answerTimeoutMs{int(VQX3EWSMeetingsCache::DefaultAnswerTimeout * 1000)};

    // The cache's thread only.
    GroupedMeetings meetings;
    QHash<VQX3EWSId, VQX3EWSMeetingsCacheRecord> cache;
    QHash<QString, std::shared_ptr<VQX3EWSCalendar>> calendars;
    QSet<QString> selectedCalendars;
    QSet<QString> outdatedCalendars;

    void enqueue(std::function<void(VQX3EWSMeetingsCacheCore&)> step) {
        std::weak_ptr<VQX3EWSMeetingsCacheCore> weak = weak_from_this();
        if (!worker) {
            return;
        }
        QMetaObject::invokeMethod(
            worker,
            [weak, step = std::move(step)] {
                if (const auto self = weak.lock()) {
                    step(*self);
                }
            },
            Qt::QueuedConnection);
    }

    void onMain(std::function<void()> work) const {
        std::weak_ptr<VQX3EWSMeetingsCache> weakOwner = owner;
        dispatchMain([weakOwner, work = std::move(work)] {
            if (!weakOwner.expired()) {
                work();
            }
        });
    }

    // Calls the delegate on the main thread while cache and delegate exist.
    void tell(std::function<void(VQX3EWSMeetingsCacheDelegate&, VQX3EWSMeetingsCache&)> call) const {
        std::weak_ptr<VQX3EWSMeetingsCache> weakOwner = owner;
        std::weak_ptr<VQX3EWSMeetingsCacheDelegate> weakDelegate = delegate;
        dispatchMain([weakOwner, weakDelegate, call = std::move(call)] {
            const auto cache = weakOwner.lock();
            const auto target = weakDelegate.lock();
            if (cache && target) {
                call(*target, *cache);
            }
        });
    }

    // Asks the delegate on the main thread; the answer (or the fallback, when the
    // delegate is gone or does not answer in time) continues on the cache's thread, once.
    template <class Answer>
    void
    ask(std::function<void(VQX3EWSMeetingsCacheDelegate&, VQX3EWSMeetingsCache&, std::function<void(const Answer&)>)>
            call,
        Answer fallback, std::function<void(VQX3EWSMeetingsCacheCore&, const Answer&)> continuation) {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        // The time-out lives on the cache's thread and goes with the first answer.
        auto timeout = std::make_shared<QPointer<QTimer>>(new QTimer(worker));
        std::weak_ptr<VQX3EWSMeetingsCacheCore> weak = weak_from_this();
        auto resume = [weak, answered, continuation, timeout](const Answer& answer) {
            if (answered->exchange(true)) {
                return;
            }
            if (const auto self = weak.lock()) {
                self->enqueue([continuation, answer, timeout](VQX3EWSMeetingsCacheCore& core) {
                    if (QTimer* timer = *timeout) {
                        timer->stop();
                        timer->deleteLater();
                    }
                    continuation(core, answer);
                });
            }
        };
        QTimer* timer = *timeout;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, worker, [resume, fallback, answered] {
            if (answered->load()) {
                return;
            }
            VQX3Log::warn(QStringLiteral("[%@] The delegate did not answer in time"), Cache::ClassName);
            resume(fallback);
        });
        timer->start(answerTimeoutMs.load());
        std::weak_ptr<VQX3EWSMeetingsCache> weakOwner = owner;
        std::weak_ptr<VQX3EWSMeetingsCacheDelegate> weakDelegate = delegate;
        dispatchMain([weakOwner, weakDelegate, call, resume, fallback] {
            const auto cache = weakOwner.lock();
            if (!cache) {
                return;
            }
            const auto target = weakDelegate.lock();
            if (!target) {
                resume(fallback);
                return;
            }
            call(*target, *cache, resume);
        });
    }

    VQX3EWSMeetingList gather(const QSet<QString>& calendarIds) const {
        VQX3EWSMeetingList found;
        for (const QString& id : calendarIds) {
            const auto inner = meetings.constFind(id);
            if (inner != meetings.constEnd()) {
                for (const auto& meeting : *inner) {
                    found.append(meeting);
                }
            }
        }
        return found;
    }

    QSet<QString> knownIds() const {
        QSet<QString> ids;
        for (auto it = calendars.constBegin(); it != calendars.constEnd(); ++it) {
            ids.insert(it.key());
        }
        return ids;
    }

    VQX3EWSCalendarList calendarsWithIds(const QSet<QString>& ids) const {
        VQX3EWSCalendarList list;
        for (auto it = calendars.constBegin(); it != calendars.constEnd(); ++it) {
            if (ids.contains(it.key())) {
                list.append(it.value());
            }
        }
        return list;
    }

    void notifyAddMeetings(const VQX3EWSMeetingList& list) {
        VQX3Log::info(QStringLiteral("[%@] Notify did add meetings: %ld"), Cache::ClassName, qint64(list.size()));
        tell([list](auto& target, auto& cache) { target.ewsMeetingsCacheDidAddMeetings(cache, list); });
    }
    void notifyRemoveMeetings(const VQX3EWSMeetingList& list) {
        VQX3Log::info(QStringLiteral("[%@] Notify did remove meetings: %ld"), Cache::ClassName, qint64(list.size()));
        tell([list](auto& target, auto& cache) { target.ewsMeetingsCacheDidRemoveMeetings(cache, list); });
    }
    void notifyRemoveCalendars(const VQX3EWSCalendarList& list) {
        VQX3Log::info(QStringLiteral("[%@] Notify did remove calendars: %ld"), Cache::ClassName, qint64(list.size()));
        tell([list](auto& target, auto& cache) { target.ewsMeetingsCacheDidRemoveCalendars(cache, list); });
    }
    void
    offerCalendars(const VQX3EWSCalendarList& offered,
                   std::function<void(VQX3EWSMeetingsCacheCore&, const std::optional<VQX3EWSCalendarList>&)> next) {
        VQX3Log::info(QStringLiteral("[%@] Notify did add calendars: %ld"), Cache::ClassName, qint64(offered.size()));
        ask<std::optional<VQX3EWSCalendarList>>(
            [offered](auto& target, auto& cache, auto answer) {
                target.ewsMeetingsCacheDidAddCalendars(cache, offered, answer);
            },
            std::nullopt, std::move(next));
    }

    void applySelection(const std::optional<VQX3EWSCalendarList>& answer, const VQX3EWSCalendarList& offered) {
        QSet<QString> offeredIds;
        for (const auto& calendar : offered) {
            offeredIds.insert(calendar->identifier().Id());
        }
        if (!answer) {
            VQX3Log::info(QStringLiteral("[%@] Did not receive selected calendars"), Cache::ClassName);
            selectedCalendars.unite(offeredIds);
            return;
        }
        VQX3Log::info(QStringLiteral("[%@] Did receive selected calendars: %ld"), Cache::ClassName,
                      qint64(answer->size()));
        for (const auto& calendar : *answer) {
            if (calendar && offeredIds.contains(calendar->identifier().Id())) {
                selectedCalendars.insert(calendar->identifier().Id());
            }
        }
    }

    void group(const std::shared_ptr<VQX3EWSCalendarMeeting>& meeting, GroupedMeetings& grouped) const {
        const QString calendarId = meeting->calendarIdentifier().Id();
        grouped[calendarId].insert(meeting->identifier().Id(), meeting);
        meeting->setCalendar(calendars.value(calendarId));
    }

    void lookup(const QList<VQX3EWSId>& meetingIDs,
                std::function<void(VQX3EWSMeetingsCacheCore&, const GroupedMeetings&)> next) {
        if (meetingIDs.isEmpty()) {
            next(*this, {});
            return;
        }
        GroupedMeetings result;
        QList<VQX3EWSId> missing;
        const QDateTime now = Clock::current().now();
        for (const VQX3EWSId& identifier : meetingIDs) {
            auto record = cache.find(identifier);
            if (record != cache.end()) {
                record->lastAccessTime = now;
                group(record->meeting, result);
            } else if (!missing.contains(identifier)) {
                missing.append(identifier);
            }
        }
        if (missing.isEmpty()) {
            VQX3Log::info(QStringLiteral("[%@] No missing meetings found"), Cache::ClassName);
            next(*this, result);
            return;
        }
        VQX3Log::info(QStringLiteral("[%@] %ld missing meetings found. Downloading meetings details from server."),
                      Cache::ClassName, qint64(missing.size()));
        VQX3Log::info(QStringLiteral("[%@] Notify did request meetings: %ld"), Cache::ClassName,
                      qint64(missing.size()));
        ask<VQX3EWSMeetingList>(
            [missing](auto& target, auto& cache, auto answer) {
                target.ewsMeetingsCacheDidRequestMeetings(cache, missing, answer);
            },
            {},
            [result, next](VQX3EWSMeetingsCacheCore& core, const VQX3EWSMeetingList& answered) {
                GroupedMeetings grouped = result;
                const QDateTime now = Clock::current().now();
                for (const auto& meeting : answered) {
                    if (!meeting) {
                        continue;
                    }
                    core.cache.insert(meeting->identifier(), {meeting, now});
                    core.group(meeting, grouped);
                }
                core.evict();
                next(core, grouped);
            });
    }

    void evict() {
        const quint64 held = quint64(cache.size());
        if (held <= maxNumberOfRecords) {
            return;
        }
        VQX3Log::info(QStringLiteral("[%@] Cache size:(%lu) is grater than max number of records. Clearing cache"),
                      Cache::ClassName, held);
        QList<std::pair<QDateTime, VQX3EWSId>> order;
        order.reserve(cache.size());
        for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
            order.append({it->lastAccessTime, it.key()});
        }
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (quint64 index = 0; index < held / 4; ++index) {
            cache.remove(order[qsizetype(index)].second);
        }
    }

    void replace(const VQX3EWSCalendarList& updated, const GroupedMeetings& grouped) {
        VQX3EWSMeetingList added;
        VQX3EWSMeetingList removed;
        for (const auto& calendar : updated) {
            const QString id = calendar->identifier().Id();
            if (!calendars.contains(id)) {
                continue;
            }
            outdatedCalendars.remove(id);
            const MeetingMap fresh = grouped.value(id);
            if (selectedCalendars.contains(id)) {
                MeetingMap leftOver = meetings.value(id);
                for (const auto& meeting : fresh) {
                    const auto current = leftOver.constFind(meeting->identifier().Id());
                    if (current != leftOver.constEnd() &&
                        current.value()->identifier().changeKey() == meeting->identifier().changeKey()) {
                        leftOver.remove(meeting->identifier().Id());
                    } else {
                        added.append(meeting);
                    }
                }
                for (const auto& meeting : leftOver) {
                    removed.append(meeting);
                }
            }
            meetings.insert(id, fresh);
        }
        if (!removed.isEmpty()) {
            notifyRemoveMeetings(removed);
        }
        if (!added.isEmpty()) {
            notifyAddMeetings(added);
        }
    }

    void readAgain(const VQX3EWSCalendarList& toRead) {
        VQX3EWSCalendarList unique;
        for (const auto& calendar : toRead) {
            if (!unique.contains(calendar)) {
                unique.append(calendar);
            }
        }
        VQX3Log::info(QStringLiteral("[%@] Notify did request meetings list for calendars: %ld"), Cache::ClassName,
                      qint64(unique.size()));
        ask<QList<VQX3EWSId>>(
            [unique](auto& target, auto& cache, auto answer) {
                target.ewsMeetingsCacheDidRequestMeetingIDs(cache, unique, answer);
            },
            {},
            [unique](VQX3EWSMeetingsCacheCore& core, const QList<VQX3EWSId>& identifiers) {
                VQX3Log::info(QStringLiteral("[%@] Requested meeting IDs retrived: %ld"), Cache::ClassName,
                              qint64(identifiers.size()));
                if (identifiers.isEmpty()) {
                    return; // those calendars stay outdated
                }
                core.lookup(identifiers, [unique](VQX3EWSMeetingsCacheCore& core, const GroupedMeetings& grouped) {
                    core.replace(unique, grouped);
                });
            });
    }

    void processStreamingEvents(const QList<VQX3EWSId>& created, const QList<VQX3EWSId>& modified,
                                const QList<VQX3EWSMovedItemId>& moved, const QList<VQX3EWSId>& deleted) {
        VQX3Log::info(
            QStringLiteral("[%@] Process streaming events with created: %ld modified: %ld moved: %ld deleted: %ld"),
            Cache::ClassName, qint64(created.size()), qint64(modified.size()), qint64(moved.size()),
            qint64(deleted.size()));
        QHash<QString, VQX3EWSId> toUpdate;
        QSet<QString> toRemove;
        sortStreamedItems(created, modified, moved, deleted, toUpdate, toRemove);
        VQX3Log::info(QStringLiteral("[%@] Meeting IDs to update: %ld remove: %ld"), Cache::ClassName,
                      qint64(toUpdate.size()), qint64(toRemove.size()));
        auto removed = std::make_shared<VQX3EWSMeetingList>();
        auto toRead = std::make_shared<VQX3EWSCalendarList>();
        if (!toRemove.isEmpty()) {
            removeStreamedMeetings(toRemove, *removed, *toRead);
        }
        auto finish = [removed, toRead](VQX3EWSMeetingsCacheCore& core, const VQX3EWSMeetingList& added) {
            if (!removed->isEmpty()) {
                core.notifyRemoveMeetings(*removed);
            }
            if (!added.isEmpty()) {
                core.notifyAddMeetings(added);
            }
            if (!toRead->isEmpty()) {
                core.readAgain(*toRead);
            }
        };
        if (toUpdate.isEmpty()) {
            finish(*this, {});
            return;
        }
        VQX3Log::info(QStringLiteral("[%@] Retriving meetings which have to be updated"), Cache::ClassName);
        lookup(toUpdate.values(),
               [removed, toRead, finish](VQX3EWSMeetingsCacheCore& core, const GroupedMeetings& grouped) {
                   VQX3EWSMeetingList added;
                   core.mergeStreamedMeetings(grouped, added, *removed, *toRead);
                   finish(core, added);
               });
    }

    // The items to read again (created, modified, moved into a known calendar) and to
    // remove (deleted, moved away).
    void sortStreamedItems(const QList<VQX3EWSId>& created, const QList<VQX3EWSId>& modified,
                           const QList<VQX3EWSMovedItemId>& moved, const QList<VQX3EWSId>& deleted,
                           QHash<QString, VQX3EWSId>& toUpdate, QSet<QString>& toRemove) const {
        for (const VQX3EWSId& identifier : created) {
            toUpdate.insert(identifier.Id(), identifier);
        }
        for (const VQX3EWSId& identifier : modified) {
            toUpdate.insert(identifier.Id(), identifier);
        }
        for (const VQX3EWSId& identifier : deleted) {
            toRemove.insert(identifier.Id());
        }
        for (const VQX3EWSMovedItemId& move : moved) {
            if (calendars.contains(move.currentFolderID.Id())) {
                toUpdate.insert(move.currentItemID.Id(), move.currentItemID);
            }
            toUpdate.remove(move.oldItemID.Id());
            toRemove.insert(move.oldItemID.Id());
        }
        // An item deleted in the same batch is gone, whatever else the batch says of it.
        for (const QString& id : std::as_const(toRemove)) {
            toUpdate.remove(id);
        }
    }

    // Takes the removed items out of their calendars; a recurring master (or an item not
    // found) has its calendar(s) read again instead.
    void removeStreamedMeetings(const QSet<QString>& toRemove, VQX3EWSMeetingList& removed,
                                VQX3EWSCalendarList& toRead) {
        QSet<QString> found;
        for (auto inner = meetings.begin(); inner != meetings.end(); ++inner) {
            for (const QString& id : std::as_const(toRemove)) {
                const auto meeting = inner->value(id);
                if (!meeting) {
                    continue;
                }
                found.insert(id);
                const auto calendar = calendars.value(meeting->calendarIdentifier().Id());
                if (!calendar || outdatedCalendars.contains(calendar->identifier().Id())) {
                    continue;
                }
                if (meeting->meetingType() == VQX3EWSMeetingType::RecurringMaster) {
                    outdatedCalendars.insert(calendar->identifier().Id());
                    toRead.append(calendar);
                    continue;
                }
                inner->remove(id);
                if (selectedCalendars.contains(calendar->identifier().Id())) {
                    removed.append(meeting);
                }
            }
        }
        if (found.size() < toRemove.size()) {
            VQX3Log::info(QStringLiteral("[%@] One or more meeting to remove not found. Refreshing all calendars."),
                          Cache::ClassName);
            for (const auto& calendar : std::as_const(calendars)) {
                toRead.append(calendar);
            }
        }
    }

    // Puts the meetings read again in their calendars: a changed one replaces the one it
    // was, a recurring master has its calendar read again.
    void mergeStreamedMeetings(const GroupedMeetings& grouped, VQX3EWSMeetingList& added, VQX3EWSMeetingList& removed,
                               VQX3EWSCalendarList& toRead) {
        for (auto group = grouped.constBegin(); group != grouped.constEnd(); ++group) {
            const auto calendar = calendars.value(group.key());
            if (!calendar) {
                continue;
            }
            const QString calendarId = group.key();
            for (const auto& meeting : *group) {
                if (outdatedCalendars.contains(calendarId)) {
                    continue;
                }
                if (meeting->meetingType() == VQX3EWSMeetingType::RecurringMaster) {
                    outdatedCalendars.insert(calendarId);
                    toRead.append(calendar);
                    continue;
                }
                MeetingMap& inner = meetings[calendarId];
                const auto existing = inner.value(meeting->identifier().Id());
                if (existing && existing->identifier().changeKey() == meeting->identifier().changeKey()) {
                    continue;
                }
                inner.insert(meeting->identifier().Id(), meeting);
                if (selectedCalendars.contains(calendarId)) {
                    added.append(meeting);
                    if (existing) {
                        removed.append(existing);
                    } else {
                        toRead.append(calendar);
                    }
                }
            }
        }
    }
};

VQX3EWSMeetingsCache::VQX3EWSMeetingsCache() = default;

std::shared_ptr<VQX3EWSMeetingsCache> VQX3EWSMeetingsCache::make(std::weak_ptr<VQX3EWSMeetingsCacheDelegate> delegate,
                                                                 double refreshPeriod, double maxRecordAge,
                                                                 quint64 maxNumberOfRecords) {
    auto cache = std::make_shared<VQX3EWSMeetingsCache>();
    cache->m_refreshPeriod = isRefreshPeriodValid(refreshPeriod) ? refreshPeriod : DefaultRefreshPeriod;
    cache->m_maxRecordAge = isMaxRecordAgeValid(maxRecordAge) ? maxRecordAge : DefaultMaxRecordAge;
    cache->m_maxNumberOfRecords =
        isMaxNumberOfRecordsValid(double(maxNumberOfRecords)) ? maxNumberOfRecords : DefaultMaxNumberOfRecords;
    auto core = std::make_shared<VQX3EWSMeetingsCacheCore>();
    core->owner = cache;
    core->delegate = std::move(delegate);
    core->maxRecordAge = cache->m_maxRecordAge;
    core->maxNumberOfRecords = cache->m_maxNumberOfRecords;
    cache->m_thread = new QThread();
    cache->m_thread->setObjectName(ClassName + QStringLiteral("Queue"));
    auto worker = new QObject();
    worker->moveToThread(cache->m_thread);
    core->worker = worker;
    cache->m_core = core;
    cache->m_thread->start();
    return cache;
}

VQX3EWSMeetingsCache::~VQX3EWSMeetingsCache() {
    m_timer.reset();
    if (QObject* worker = m_core->worker) {
        QMetaObject::invokeMethod(
            worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    }
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void VQX3EWSMeetingsCache::setAnswerTimeout(double seconds) { m_core->answerTimeoutMs = int(seconds * 1000); }

void VQX3EWSMeetingsCache::startWithCompletionHandler(std::function<void()> completion) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("startWithCompletionHandler:"));
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("startWithCompletionHandler:"),
                                  QStringLiteral("completionHandler"));
        return;
    }
    if (isStarted()) {
        completion();
        return;
    }
    std::weak_ptr<VQX3EWSMeetingsCache> weak = weak_from_this();
    m_timer = VQX3Timer::scheduledTimerWithTimeInterval(m_refreshPeriod, true, [weak] {
        if (const auto self = weak.lock()) {
            self->age();
        }
    });
    m_core->enqueue([completion](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Start"), ClassName);
        if (core.calendars.isEmpty()) {
            core.onMain(completion);
            return;
        }
        const VQX3EWSCalendarList offered = core.calendars.values();
        core.offerCalendars(offered, [offered, completion](VQX3EWSMeetingsCacheCore& core, const auto& answer) {
            core.applySelection(answer, offered);
            const VQX3EWSMeetingList selected = core.gather(core.selectedCalendars);
            if (!selected.isEmpty()) {
                core.notifyAddMeetings(selected);
            }
            core.onMain(completion);
        });
    });
}

void VQX3EWSMeetingsCache::stopWithCompletionHandler(std::function<void()> completion) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("stopWithCompletionHandler:"));
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("stopWithCompletionHandler:"),
                                  QStringLiteral("completionHandler"));
        return;
    }
    if (!isStarted()) {
        completion();
        return;
    }
    m_timer.reset();
    m_core->enqueue([completion](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Stop"), ClassName);
        const VQX3EWSMeetingList selected = core.gather(core.selectedCalendars);
        if (!selected.isEmpty()) {
            core.notifyRemoveMeetings(selected);
        }
        if (!core.calendars.isEmpty()) {
            core.notifyRemoveCalendars(core.calendars.values());
        }
        core.selectedCalendars.clear();
        core.outdatedCalendars.clear();
        core.onMain(completion);
    });
}

void VQX3EWSMeetingsCache::clear() {
    m_core->enqueue([](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Clear"), ClassName);
        const VQX3EWSMeetingList selected = core.gather(core.selectedCalendars);
        if (!selected.isEmpty()) {
            core.notifyRemoveMeetings(selected);
        }
        if (!core.calendars.isEmpty()) {
            core.notifyRemoveCalendars(core.calendars.values());
        }
        core.meetings.clear();
        core.calendars.clear();
        core.selectedCalendars.clear();
        core.outdatedCalendars.clear();
    });
}

void VQX3EWSMeetingsCache::age() {
    const QDateTime now = Clock::current().now();
    const double maxAge = m_maxRecordAge;
    m_core->enqueue([now, maxAge](VQX3EWSMeetingsCacheCore& core) {
        for (auto it = core.cache.begin(); it != core.cache.end();) {
            if (std::abs(double(it->lastAccessTime.msecsTo(now))) / 1000.0 > maxAge) {
                it = core.cache.erase(it);
            } else {
                ++it;
            }
        }
    });
}

void VQX3EWSMeetingsCache::updateConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                                const VQX3EWSCalendarList& calendars,
                                                std::function<void(const VQX3EWSCalendarList&)> completion) {
    const QString operation = QStringLiteral("updateConnectionInfo:withCalendars:completionHandler:");
    if (!connectionInfo) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("connectionInfo"));
        return;
    }
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("completionHandler"));
        return;
    }
    const QString email = connectionInfo->email();
    m_core->enqueue([email, calendars, completion](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Update connection info with calendars: %ld"), ClassName,
                      qint64(calendars.size()));
        QHash<QString, std::shared_ptr<VQX3EWSCalendar>> removed = core.calendars;
        VQX3EWSCalendarList added;
        auto source = std::make_shared<VQX3EWSCalendarSource>(email);
        for (const auto& calendar : calendars) {
            if (!calendar) {
                continue;
            }
            calendar->setSource(source);
            const QString id = calendar->identifier().Id();
            if (core.calendars.contains(id)) {
                removed.remove(id);
            } else if (!added.contains(calendar)) {
                added.append(calendar);
                core.calendars.insert(id, calendar);
                core.meetings.insert(id, {});
            }
        }
        if (!removed.isEmpty()) {
            QSet<QString> removedIds;
            for (auto it = removed.constBegin(); it != removed.constEnd(); ++it) {
                removedIds.insert(it.key());
            }
            const VQX3EWSMeetingList gone = core.gather(removedIds & core.selectedCalendars);
            if (!gone.isEmpty()) {
                core.notifyRemoveMeetings(gone);
            }
            core.notifyRemoveCalendars(removed.values());
            for (const QString& id : std::as_const(removedIds)) {
                core.meetings.remove(id);
                core.calendars.remove(id);
                core.selectedCalendars.remove(id);
                core.outdatedCalendars.remove(id);
            }
        }
        auto finish = [completion](VQX3EWSMeetingsCacheCore& core) {
            const VQX3EWSCalendarList selected = core.calendarsWithIds(core.selectedCalendars);
            core.outdatedCalendars.unite(core.knownIds());
            core.onMain([completion, selected] { completion(selected); });
        };
        if (added.isEmpty()) {
            finish(core);
            return;
        }
        core.offerCalendars(added, [added, finish](VQX3EWSMeetingsCacheCore& core, const auto& answer) {
            core.applySelection(answer, added);
            finish(core);
        });
    });
}

void VQX3EWSMeetingsCache::updateCalendars(const VQX3EWSCalendarList& calendars, const QList<VQX3EWSId>& meetingIDs,
                                           std::function<void(const VQX3EWSCalendarList&)> completion) {
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("updateCalendars:withMeetingsIDs:completionHandler:"),
                                  QStringLiteral("completionHandler"));
        return;
    }
    m_core->enqueue([calendars, meetingIDs, completion](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Update calendars: %ld with meetings IDs: %ld"), ClassName,
                      qint64(calendars.size()), qint64(meetingIDs.size()));
        core.lookup(meetingIDs,
                    [calendars, completion](VQX3EWSMeetingsCacheCore& core, const GroupedMeetings& grouped) {
                        core.replace(calendars, grouped);
                        const VQX3EWSCalendarList outdated = core.calendarsWithIds(core.outdatedCalendars);
                        core.onMain([completion, outdated] { completion(outdated); });
                    });
    });
}

void VQX3EWSMeetingsCache::selectCalendars(const std::optional<VQX3EWSCalendarList>& calendars) {
    m_core->enqueue([calendars](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Select calendars: %ld"), ClassName,
                      qint64(calendars ? calendars->size() : -1));
        QSet<QString> toAdd;
        QSet<QString> toRemove;
        if (calendars) {
            toRemove = core.selectedCalendars;
            for (const auto& calendar : *calendars) {
                const QString id = calendar ? calendar->identifier().Id() : QString();
                if (!core.calendars.contains(id)) {
                    continue;
                }
                if (core.selectedCalendars.contains(id)) {
                    toRemove.remove(id);
                } else {
                    toAdd.insert(id);
                }
            }
        } else {
            toAdd = core.knownIds() - core.selectedCalendars;
        }
        if (!toRemove.isEmpty()) {
            core.selectedCalendars.subtract(toRemove);
            const VQX3EWSMeetingList gone = core.gather(toRemove);
            if (!gone.isEmpty()) {
                core.notifyRemoveMeetings(gone);
            }
        }
        if (!toAdd.isEmpty()) {
            core.selectedCalendars.unite(toAdd);
            const VQX3EWSMeetingList shown = core.gather(toAdd);
            if (!shown.isEmpty()) {
                core.notifyAddMeetings(shown);
            }
        }
    });
}

void VQX3EWSMeetingsCache::processStreamingEvents(const QList<VQX3EWSId>& created, const QList<VQX3EWSId>& modified,
                                                  const QList<VQX3EWSMovedItemId>& moved,
                                                  const QList<VQX3EWSId>& deleted) {
    m_core->enqueue([created, modified, moved, deleted](VQX3EWSMeetingsCacheCore& core) {
        core.processStreamingEvents(created, modified, moved, deleted);
    });
}

void VQX3EWSMeetingsCache::snapshot(std::function<void(const Snapshot&)> completion) const {
    m_core->enqueue([completion](VQX3EWSMeetingsCacheCore& core) {
        Snapshot copy{core.meetings, core.selectedCalendars, core.outdatedCalendars, int(core.cache.size())};
        core.onMain([completion, copy] { completion(copy); });
    });
}
