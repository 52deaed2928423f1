#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

// One server-side contact group of a user: its name and the ids of its members
// (contacts of the user's enterprise list).
struct SimulatedContactGroup {
    QString groupId;
    QString name;
    QStringList memberIds;
};

// The deployment's contact groups of every user, with the server's name rules (not
// empty, at most maxNameLength characters, no two groups whose names differ only in
// case) and failure injection. Every operation answers an error text, empty on success.
class SimulatedContactGroups {
public:
    using Listener = std::function<void(const QString& user)>;

    QList<SimulatedContactGroup> groupsOf(const QString& user) const { return m_groups.value(user); }
    QString create(const QString& user, const QString& name, const QStringList& memberIds, QString* groupId = nullptr);
    QString rename(const QString& user, const QString& groupId, const QString& name);
    QString remove(const QString& user, const QString& groupId);
    QString addMembers(const QString& user, const QString& groupId, const QStringList& memberIds);
    QString removeMembers(const QString& user, const QString& groupId, const QStringList& memberIds);

    int maxNameLength() const { return m_maxNameLength; }
    // The contact-group error code the server answers a refusal with (400 for any
    // refusal that is not about the name).
    static int errorCodeForRefusal(const QString& refusal);
    // --- Control API ---
    void setMaxNameLength(int length) { m_maxNameLength = length; }
    // How many contacts one group may hold, as the server announces it.
    unsigned maxMembers() const { return m_maxMembers; }
    void setMaxMembers(unsigned count) { m_maxMembers = count; }
    // How many groups one user may keep, as the server announces it.
    unsigned maxGroups() const { return m_maxGroups; }
    void setMaxGroups(unsigned count) { m_maxGroups = count; }
    // The next count operations of any user are refused.
    void refuseNextOperations(int count) { m_refuse = count; }

    // Told (inside the change) whenever a user's groups change.
    int addListener(Listener listener);
    void removeListener(int id) { m_listeners.erase(id); }

private:
    QString check(const QString& user, const QString& name, const QString& exceptGroupId) const;
    SimulatedContactGroup* find(const QString& user, const QString& groupId);
    bool refuse();
    void changed(const QString& user);

    QHash<QString, QList<SimulatedContactGroup>> m_groups;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
    int m_nextGroup = 1;
    int m_maxNameLength = 40;
    unsigned m_maxMembers = 100;
    unsigned m_maxGroups = 50;
    int m_refuse = 0;
};
