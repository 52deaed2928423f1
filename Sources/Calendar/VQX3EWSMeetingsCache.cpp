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

// A list as the log shows it: the descriptions of its members, which name identifiers
// only, never what a meeting or a calendar holds.
QString VQX3EWSMeetingsCacheDescribe(const QList<VQX3EWSId>& identifiers) {
    QStringList texts;
    for (const VQX3EWSId& identifier : identifiers) {
        texts.append(identifier.description());
    }
    return QStringLiteral("(") + texts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

template <class Record>
QString VQX3EWSMeetingsCacheDescribe(const QList<std::shared_ptr<Record>>& records) {
    QStringList texts;
    for (const auto& record : records) {
        texts.append(record ? record->description() : QStringLiteral("(null)"));
    }
    return QStringLiteral("(") + texts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QString VQX3EWSMeetingsCacheDescribe(const QSet<QString>& ids) {
    QStringList texts(ids.begin(), ids.end());
    texts.sort();
    return QStringLiteral("(") + texts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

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
        VQX3Log::info(QStringLiteral("[%@] Notify did add meetings: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(list));
        tell([list](auto& target, auto& cache) { target.ewsMeetingsCacheDidAddMeetings(cache, list); });
    }
    void notifyRemoveMeetings(const VQX3EWSMeetingList& list) {
        VQX3Log::info(QStringLiteral("[%@] Notify did remove meetings: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(list));
        tell([list](auto& target, auto& cache) { target.ewsMeetingsCacheDidRemoveMeetings(cache, list); });
    }
    void notifyRemoveCalendars(const VQX3EWSCalendarList& list) {
        VQX3Log::info(QStringLiteral("[%@] Notify did remove calendars: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(list));
        tell([list](auto& target, auto& cache) { target.ewsMeetingsCacheDidRemoveCalendars(cache, list); });
    }
    void
    offerCalendars(const VQX3EWSCalendarList& offered,
                   std::function<void(VQX3EWSMeetingsCacheCore&, const std::optional<VQX3EWSCalendarList>&)> next) {
        VQX3Log::info(QStringLiteral("[%@] Notify did add calendars: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(offered));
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
        VQX3Log::info(QStringLiteral("[%@] Did receive selected calendars: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(*answer));
        for (const auto& calendar : *answer) {
            if (calendar && offeredIds.contains(calendar->identifier().Id())) {
                selectedCalendars.insert(calendar->identifier().Id());
            }
        }
    }

    void group(const std::shared_ptr<VQX3EWSCalendarMeeting>& meeting, GroupedMeetings& grouped,
               const QString& caller) const {
        VQX3Log::info(QStringLiteral("[%@] Adding meeting %@ to meeting dictionary . { Called from: %@ }"),
                      Cache::ClassName, meeting->description(), caller);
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
        VQX3Log::info(QStringLiteral("[%@] Retriving meetings with IDs: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(meetingIDs));
        const QString caller = QStringLiteral("meetingsWithIDs:completionHandler:");
        GroupedMeetings result;
        QList<VQX3EWSId> missing;
        const QDateTime now = Clock::current().now();
        for (const VQX3EWSId& identifier : meetingIDs) {
            auto record = cache.find(identifier);
            if (record != cache.end()) {
                VQX3Log::info(
                    QStringLiteral("[%@] Meeting with id: %@ found in cache. Adding to found meetings array."),
                    Cache::ClassName, identifier.description());
                record->lastAccessTime = now;
                group(record->meeting, result, caller);
            } else {
                VQX3Log::info(
                    QStringLiteral("[%@] Meeting with id: %@ not found in cache. Adding to missing meetings."),
                    Cache::ClassName, identifier.description());
                if (!missing.contains(identifier)) {
                    missing.append(identifier);
                }
            }
        }
        if (missing.isEmpty()) {
            VQX3Log::info(QStringLiteral("[%@] No missing meetings found"), Cache::ClassName);
            next(*this, result);
            return;
        }
        VQX3Log::info(QStringLiteral("[%@] %ld missing meetings found. Downloading meetings details from server."),
                      Cache::ClassName, qint64(missing.size()));
        VQX3Log::info(QStringLiteral("[%@] Notify did request meetings: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(missing));
        ask<VQX3EWSMeetingList>(
            [missing](auto& target, auto& cache, auto answer) {
                target.ewsMeetingsCacheDidRequestMeetings(cache, missing, answer);
            },
            {},
            [result, next, caller](VQX3EWSMeetingsCacheCore& core, const VQX3EWSMeetingList& answered) {
                GroupedMeetings grouped = result;
                const QDateTime now = Clock::current().now();
                for (const auto& meeting : answered) {
                    if (!meeting) {
                        continue;
                    }
                    core.cache.insert(meeting->identifier(), {meeting, now});
                    core.group(meeting, grouped, caller);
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
            const VQX3EWSId& identifier = order[qsizetype(index)].second;
            VQX3Log::info(QStringLiteral("[%@] Removing meeting: %@ from cache. "), Cache::ClassName,
                          identifier.description());
            cache.remove(identifier);
        }
    }

    void replace(const VQX3EWSCalendarList& updated, const GroupedMeetings& grouped, const QString& caller) {
        VQX3EWSMeetingList all;
        for (const auto& inner : grouped) {
            for (const auto& meeting : inner) {
                all.append(meeting);
            }
        }
        VQX3Log::info(QStringLiteral("[%@] Updating calendars %@ with updated meetings: %@. { Called from: %@ }"),
                      Cache::ClassName, VQX3EWSMeetingsCacheDescribe(updated), VQX3EWSMeetingsCacheDescribe(all),
                      caller);
        VQX3EWSMeetingList added;
        VQX3EWSMeetingList removed;
        for (const auto& calendar : updated) {
            VQX3Log::info(QStringLiteral("[%@] Updated calendar: %@. { Called from: %@ }"), Cache::ClassName,
                          calendar->description(), caller);
            const QString id = calendar->identifier().Id();
            if (!calendars.contains(id)) {
                continue;
            }
            outdatedCalendars.remove(id);
            const MeetingMap fresh = grouped.value(id);
            if (selectedCalendars.contains(id)) {
                VQX3Log::info(QStringLiteral("[%@] Updating calendar meetings: %@"), Cache::ClassName,
                              calendar->description());
                // The current map: what stays of it after the fresh meetings are matched
                // disappeared or changed.
                const MeetingMap current = meetings.value(id);
                MeetingMap leftOver = current;
                for (const auto& meeting : fresh) {
                    const auto held = current.constFind(meeting->identifier().Id());
                    if (held != current.constEnd() &&
                        held.value()->identifier().changeKey() == meeting->identifier().changeKey()) {
                        VQX3Log::info(
                            QStringLiteral(
                                "[%@] Meeting to update with id: %@ found. Adding to removeCalendarMeetings array"),
                            Cache::ClassName, meeting->identifier().description());
                        leftOver.remove(meeting->identifier().Id());
                    } else {
                        VQX3Log::info(QStringLiteral("[%@] Meeting to update with id: %@not found. Adding to "
                                                     "addedSelectedMeetings array"),
                                      Cache::ClassName, meeting->identifier().description());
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

    // The second reading of a streaming batch: the identifiers of these calendars, their
    // details, and the calendars' new contents. The list goes as it was built, so a
    // calendar may stand in it more than once; its second replacement finds nothing new.
    void readAgain(const VQX3EWSCalendarList& toRead) {
        VQX3Log::info(QStringLiteral("[%@] Notify meetings cached id requestd id request for outdetedCalendar: %@"),
                      Cache::ClassName, VQX3EWSMeetingsCacheDescribe(toRead));
        requestMeetingIDs(toRead, [toRead](VQX3EWSMeetingsCacheCore& core, const QList<VQX3EWSId>& identifiers) {
            VQX3Log::info(QStringLiteral("[%@] Requested meeting IDs retrived: %@"), Cache::ClassName,
                          VQX3EWSMeetingsCacheDescribe(identifiers));
            if (identifiers.isEmpty()) {
                return; // those calendars stay outdated
            }
            core.lookup(identifiers, [toRead](VQX3EWSMeetingsCacheCore& core, const GroupedMeetings& grouped) {
                core.replace(toRead, grouped,
                             QStringLiteral("processStreamingEventsWithCreated:modified:moved:deleted:"));
            });
        });
    }

    void requestMeetingIDs(const VQX3EWSCalendarList& calendars,
                           std::function<void(VQX3EWSMeetingsCacheCore&, const QList<VQX3EWSId>&)> next) {
        VQX3Log::info(QStringLiteral("[%@] Notify did request meetings list for calendars: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(calendars));
        ask<QList<VQX3EWSId>>(
            [calendars](auto& target, auto& cache, auto answer) {
                target.ewsMeetingsCacheDidRequestMeetingIDs(cache, calendars, answer);
            },
            {},
            [next](VQX3EWSMeetingsCacheCore& core, const QList<VQX3EWSId>& identifiers) {
                VQX3Log::info(QStringLiteral("[%@] Meeting Ids retrived: %@"), Cache::ClassName,
                              VQX3EWSMeetingsCacheDescribe(identifiers));
                next(core, identifiers);
            });
    }

    void processStreamingEvents(const QList<VQX3EWSId>& created, const QList<VQX3EWSId>& modified,
                                const QList<VQX3EWSMovedItemId>& moved, const QList<VQX3EWSId>& deleted) {
        QStringList movedTexts;
        for (const VQX3EWSMovedItemId& move : moved) {
            movedTexts.append(move.description());
        }
        VQX3Log::info(
            QStringLiteral("[%@] Process streaming events with created: %@ modified: %@ moved: %@ deleted: %@"),
            Cache::ClassName, VQX3EWSMeetingsCacheDescribe(created), VQX3EWSMeetingsCacheDescribe(modified),
            QStringLiteral("(") + movedTexts.join(QStringLiteral(", ")) + QStringLiteral(")"),
            VQX3EWSMeetingsCacheDescribe(deleted));
        QHash<QString, VQX3EWSId> toUpdate;
        QSet<QString> toRemove;
        sortStreamedItems(created, modified, moved, deleted, toUpdate, toRemove);
        VQX3Log::info(QStringLiteral("[%@] Meeting IDs to update: %@ remove: %@"), Cache::ClassName,
                      VQX3EWSMeetingsCacheDescribe(QSet<QString>(toUpdate.keyBegin(), toUpdate.keyEnd())),
                      VQX3EWSMeetingsCacheDescribe(toRemove));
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
        VQX3Log::info(QStringLiteral("[%@] Enumerting existing meeting for searching meeings to remove"),
                      Cache::ClassName);
        QSet<QString> found;
        for (auto inner = meetings.begin(); inner != meetings.end(); ++inner) {
            for (const QString& id : std::as_const(toRemove)) {
                const auto meeting = inner->value(id);
                if (!meeting) {
                    continue;
                }
                VQX3Log::info(QStringLiteral("[%@] Found existing meeting to remove: %@"), Cache::ClassName,
                              meeting->description());
                found.insert(id);
                const auto calendar = calendars.value(meeting->calendarIdentifier().Id());
                if (!calendar) {
                    continue;
                }
                VQX3Log::info(QStringLiteral("[%@] Calendar found: %@ for existing meeting: %@"), Cache::ClassName,
                              calendar->description(), meeting->description());
                if (outdatedCalendars.contains(calendar->identifier().Id())) {
                    continue;
                }
                if (meeting->meetingType() == VQX3EWSMeetingType::RecurringMaster) {
                    VQX3Log::info(QStringLiteral("[%@] Meeting with type VQX3EWSMeetingTypeRecurringMaster should be "
                                                 "removed. Adding to outdated calendars."),
                                  Cache::ClassName);
                    outdatedCalendars.insert(calendar->identifier().Id());
                    toRead.append(calendar);
                    continue;
                }
                VQX3Log::info(QStringLiteral("[%@] Removing meeting from existing calendar meetings"),
                              Cache::ClassName);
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
        VQX3Log::info(QStringLiteral("[%@] Enumareting updated meeting list"), Cache::ClassName);
        for (auto group = grouped.constBegin(); group != grouped.constEnd(); ++group) {
            const auto calendar = calendars.value(group.key());
            if (!calendar) {
                continue;
            }
            VQX3Log::info(QStringLiteral("[%@] Calendar for updated meetings found: %@"), Cache::ClassName,
                          calendar->description());
            const QString calendarId = group.key();
            for (const auto& meeting : *group) {
                if (outdatedCalendars.contains(calendarId)) {
                    continue;
                }
                if (meeting->meetingType() == VQX3EWSMeetingType::RecurringMaster) {
                    VQX3Log::info(QStringLiteral("[%@] Meeting with type VQX3EWSMeetingTypeRecurringMaster should be "
                                                 "updated. Adding to outdated calendars."),
                                  Cache::ClassName);
                    outdatedCalendars.insert(calendarId);
                    toRead.append(calendar);
                    continue;
                }
                VQX3Log::info(QStringLiteral("[%@] Existing meeting will be updated."), Cache::ClassName);
                MeetingMap& inner = meetings[calendarId];
                const auto existing = inner.value(meeting->identifier().Id());
                if (existing && existing->identifier().changeKey() == meeting->identifier().changeKey()) {
                    continue;
                }
                VQX3Log::info(QStringLiteral("[%@] Adding updated meeting to calendar: %@"), Cache::ClassName,
                              meeting->identifier().description());
                inner.insert(meeting->identifier().Id(), meeting);
                if (selectedCalendars.contains(calendarId)) {
                    added.append(meeting);
                    if (existing) {
                        VQX3Log::info(QStringLiteral("[%@] Found meeting to update with id: %@. Removing from list"),
                                      Cache::ClassName, meeting->identifier().description());
                        removed.append(existing);
                    } else {
                        VQX3Log::info(QStringLiteral("[%@] Meeting to update with id: %@  does not exist in calendar. "
                                                     "Refereshing calendar."),
                                      Cache::ClassName, meeting->identifier().description());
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
    const QString description = connectionInfo->description();
    m_core->enqueue([email, description, calendars, completion](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Update connection info: %@ with calendars: %@"), ClassName, description,
                      VQX3EWSMeetingsCacheDescribe(calendars));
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
        VQX3Log::info(QStringLiteral("[%@] Update calendars: %@ with meetings IDs: %@"), ClassName,
                      VQX3EWSMeetingsCacheDescribe(calendars), VQX3EWSMeetingsCacheDescribe(meetingIDs));
        core.lookup(
            meetingIDs, [calendars, completion](VQX3EWSMeetingsCacheCore& core, const GroupedMeetings& grouped) {
                core.replace(calendars, grouped, QStringLiteral("updateCalendars:withMeetingsIDs:completionHandler:"));
                const VQX3EWSCalendarList outdated = core.calendarsWithIds(core.outdatedCalendars);
                core.onMain([completion, outdated] { completion(outdated); });
            });
    });
}

void VQX3EWSMeetingsCache::selectCalendars(const std::optional<VQX3EWSCalendarList>& calendars) {
    m_core->enqueue([calendars](VQX3EWSMeetingsCacheCore& core) {
        VQX3Log::info(QStringLiteral("[%@] Select calendars: %@"), ClassName,
                      calendars ? VQX3EWSMeetingsCacheDescribe(*calendars) : QStringLiteral("(null)"));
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
