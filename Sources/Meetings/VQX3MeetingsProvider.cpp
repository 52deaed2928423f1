/*
 * Keeps meetings in two hashes under their primaryKey and derives the sorted lists from them. The
 * clean methods end with update, while the add and remove methods leave that call to the caller,
 * who can change many meetings and then sort and notify once. Until that call the lists may still
 * hold removed meetings, kept alive by their shared pointers.
 */
#include "VQX3MeetingsProvider.h"

#include "VQX3Meeting.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSDate.h"

#include <QStringList>

#include <algorithm>

namespace {

QString meetingsMapDescription(const QHash<QString, VQX3MeetingsProvider::MeetingPtr>& map) {
    // QHash has no fixed order, so sorting the keys makes successive log lines comparable.
    QStringList keys = map.keys();
    keys.sort();
    return QStringLiteral("{ %1 }").arg(keys.join(QStringLiteral(", ")));
}

} // namespace

void VQX3MeetingsProvider::addEKMeeting(const MeetingPtr& meeting) {
    // Null is turned away here and in addEwsMeeting because update calls startDate and endDate on
    // every stored pointer without a check.
    if (!meeting) {
        return;
    }
    const QString called = QStringLiteral("addEKMeeting:");
    VQX3Log::debug("[%@] Adding EK meeting with id: %@. { Called from: %@ }", ClassName, meeting->meetingId(), called);
    // A meeting added again under the same primaryKey replaces the earlier one.
    m_ekMeetingsMap.insert(meeting->primaryKey(), meeting);
    VQX3Log::debug("[%@] After adding EK meeting we have the follwing EK Meetings: %@. { Called from: %@ }", ClassName,
                   meetingsMapDescription(m_ekMeetingsMap), called);
}

void VQX3MeetingsProvider::addEwsMeeting(const MeetingPtr& meeting) {
    if (!meeting) {
        return;
    }
    const QString called = QStringLiteral("addEwsMeeting:");
    VQX3Log::debug("[%@] Adding EWS meeting with id: %@. { Called from: %@ }", ClassName, meeting->meetingId(), called);
    m_ewsMeetingsMap.insert(meeting->primaryKey(), meeting);
    VQX3Log::debug("[%@] After adding EWS meeting we have the follwing EWS Meetings: %@. { Called from: %@ }",
                   ClassName, meetingsMapDescription(m_ewsMeetingsMap), called);
}

void VQX3MeetingsProvider::removeEwsMeetingWithID(const QString& identifier) {
    const QString called = QStringLiteral("removeEwsMeetingWithID:");
    VQX3Log::debug("[%@] Removing EWS meeting with id: %@. { Called from: %@ }", ClassName, identifier, called);
    // The identifier has to be the primaryKey the meeting was added under; an unknown key changes
    // nothing.
    m_ewsMeetingsMap.remove(identifier);
    VQX3Log::debug("[%@] After removing EWS meeting we have the follwing EWS Meetings: %@. { Called from: %@ }",
                   ClassName, meetingsMapDescription(m_ewsMeetingsMap), called);
}

void VQX3MeetingsProvider::cleanAllMeetings() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("cleanAllMeetings"),
                   QStringLiteral("cleanAllMeetings"));
    m_ekMeetingsMap.clear();
    m_ewsMeetingsMap.clear();
    update();
}

void VQX3MeetingsProvider::cleanEKMeetings() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("cleanEKMeetings"),
                   QStringLiteral("cleanEKMeetings"));
    m_ekMeetingsMap.clear();
    update();
}

void VQX3MeetingsProvider::cleanEWSMeetings() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("cleanEWSMeetings"),
                   QStringLiteral("cleanEWSMeetings"));
    m_ewsMeetingsMap.clear();
    update();
}

bool VQX3MeetingsProvider::isEKMeeting(const MeetingPtr& meeting) const {
    // Membership goes by key, not by object: another instance with the same primaryKey counts too,
    // and null gives false.
    return meeting && m_ekMeetingsMap.contains(meeting->primaryKey());
}

bool VQX3MeetingsProvider::isEWSMeeting(const MeetingPtr& meeting) const {
    return meeting && m_ewsMeetingsMap.contains(meeting->primaryKey());
}

void VQX3MeetingsProvider::update() {
    QList<MeetingPtr> all = m_ekMeetingsMap.values();
    all.append(m_ewsMeetingsMap.values());
    // The local events are put first and the sort is stable, so at equal starts they precede the
    // server's meetings. A key present in both maps appears twice, as nothing is merged.
    std::stable_sort(all.begin(), all.end(),
                     [](const MeetingPtr& a, const MeetingPtr& b) { return a->startDate() < b->startDate(); });
    // No date limit is applied here: how far the list reaches depends on what was added.
    m_nextWeekMeetings = all;
    // 900 seconds: at 10:00 a meeting that ended at 9:45 still passes, one that ended at 9:44
    // doesn't.
    const QDateTime endedAfter = Clock::current().now().addSecs(-900);
    const QDateTime endOfToday = VQX3NSDate::endOfToday();
    m_todayMeetings.clear();
    for (const MeetingPtr& meeting : all) {
        // The start has no lower bound, so a meeting that began yesterday and is still running is
        // among today's.
        if (meeting->endDate() >= endedAfter && meeting->startDate() <= endOfToday) {
            m_todayMeetings.append(meeting);
        }
    }
    // Posted last, so that a listener reading the lists finds both rebuilt.
    NotificationCenter::defaultCenter().post(VQX3MeetingsManagerDidChangeMeetings);
}
