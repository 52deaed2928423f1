#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The calendars the user keeps on this machine, as the desktop's calendar service
// holds them. Values only: the meetings layer wraps them in its own calendar types.
struct LocalCalendarInfo {
    QString identifier;
    QString title;
    QColor color;
    QString sourceIdentifier;
    QString sourceTitle;
    // The calendar's path on its server (a WebDAV collection); empty for a calendar that
    // lives only on this machine.
    QString serverPath;
};

// Participant status: 0 unknown, 1 pending, 2 accepted, 3 declined, 4 tentative,
// 5 delegated, 6 completed, 7 in process.
struct LocalCalendarParticipant {
    QString name;
    QString address;
    bool currentUser = false;
    quint64 status = 0;
};

// One occurrence of an event: a repeating event gives one value per occurrence, all
// with the same identifier and each with its own start.
struct LocalCalendarEvent {
    QString identifier;
    QString calendarIdentifier;
    QString title;
    QString location;
    QString notes;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    bool cancelled = false;
    std::optional<LocalCalendarParticipant> organizer;
    QList<LocalCalendarParticipant> attendees;
};

struct LocalCalendarSnapshot {
    QList<LocalCalendarInfo> calendars;
    QList<LocalCalendarEvent> events;
};

// Reads the local calendars and the occurrences of their events in a time window. The
// completion runs once, later, on the main thread; the reading itself never runs there.
class LocalCalendarStore {
public:
    using Completion = std::function<void(const LocalCalendarSnapshot& snapshot)>;
    virtual ~LocalCalendarStore() = default;
    // Whether the user lets the program read the calendars; the desktop asks nobody,
    // so the desktop's store always answers yes.
    virtual void requestAccess(std::function<void(bool granted, const QString& errorText)> completion) = 0;
    virtual void fetch(const QDateTime& from, const QDateTime& to, Completion completion) = 0;
    // Called later on the main thread, once per burst of changes, whenever the calendars
    // or their events change; a new handler replaces the old one, none stops watching.
    virtual void setChangeHandler(std::function<void()> handler) { (void)handler; }
};

// The desktop's calendars through Evolution Data Server. Where its registry service does
// not already run on the session bus (even where the bus could start it), the store has
// no calendars and never starts it.
class EDSCalendarStore : public LocalCalendarStore {
public:
    inline static const QString ClassName = QStringLiteral("EDSCalendarStore");
    inline static const QString RegistryService = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

    explicit EDSCalendarStore(QString registryService = RegistryService);
    void requestAccess(std::function<void(bool granted, const QString& errorText)> completion) override;
    void fetch(const QDateTime& from, const QDateTime& to, Completion completion) override;
    // Watches the service's calendars only where it already runs when asked.
    void setChangeHandler(std::function<void()> handler) override;

private:
    struct Watch;
    QString m_registryService;
    std::shared_ptr<Watch> m_watch;
};
