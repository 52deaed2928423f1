#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class VQX3Meeting;

inline const QString VQX3MeetingsManagerDidChangeMeetings = QStringLiteral("VQX3MeetingsManagerDidChangeMeetings");

// The meetings the manager has collected, local events and calendar-server meetings in
// maps of their own by key, and the two lists every meetings screen shows: the coming
// week's and today's. Adding and removing change only the maps; update rebuilds the
// lists and posts VQX3MeetingsManagerDidChangeMeetings. Main thread only.
class VQX3MeetingsProvider {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingsProvider");
    using MeetingPtr = std::shared_ptr<VQX3Meeting>;

    void addEKMeeting(const MeetingPtr& meeting);
    void addEwsMeeting(const MeetingPtr& meeting);
    void removeEwsMeetingWithID(const QString& identifier);
    void cleanAllMeetings();
    void cleanEKMeetings();
    void cleanEWSMeetings();
    bool isEKMeeting(const MeetingPtr& meeting) const;
    bool isEWSMeeting(const MeetingPtr& meeting) const;
    // Sorted by start; today's are those that ended at most 15 minutes ago and start by
    // 23:59:59 today.
    void update();

    const QList<MeetingPtr>& todayMeetings() const { return m_todayMeetings; }
    const QList<MeetingPtr>& nextWeekMeetings() const { return m_nextWeekMeetings; }
    const QHash<QString, MeetingPtr>& ewsMeetingsMap() const { return m_ewsMeetingsMap; }
    const QHash<QString, MeetingPtr>& ekMeetingsMap() const { return m_ekMeetingsMap; }

private:
    QList<MeetingPtr> m_todayMeetings;
    QList<MeetingPtr> m_nextWeekMeetings;
    QHash<QString, MeetingPtr> m_ewsMeetingsMap;
    QHash<QString, MeetingPtr> m_ekMeetingsMap;
};
