#include "SimulatedContactGroups.h"

QString SimulatedContactGroups::create(const QString& user, const QString& name, const QStringList& memberIds,
                                       QString* groupId) {
    if (refuse()) {
        return QStringLiteral("The group could not be created");
    }
    if (const QString problem = check(user, name, {}); !problem.isEmpty()) {
        return problem;
    }
    SimulatedContactGroup group{QStringLiteral("group-%1").arg(m_nextGroup++), name, {}};
    for (const auto& id : memberIds) {
        if (!group.memberIds.contains(id)) {
            group.memberIds.append(id);
        }
    }
    m_groups[user].append(group);
    if (groupId) {
        *groupId = group.groupId;
    }
    changed(user);
    return {};
}

QString SimulatedContactGroups::rename(const QString& user, const QString& groupId, const QString& name) {
    if (refuse()) {
        return QStringLiteral("The group could not be renamed");
    }
    auto* group = find(user, groupId);
    if (!group) {
        return QStringLiteral("No such group");
    }
    if (const QString problem = check(user, name, groupId); !problem.isEmpty()) {
        return problem;
    }
    group->name = name;
    changed(user);
    return {};
}

QString SimulatedContactGroups::remove(const QString& user, const QString& groupId) {
    if (refuse()) {
        return QStringLiteral("The group could not be deleted");
    }
    auto& groups = m_groups[user];
    const auto before = groups.size();
    groups.removeIf([&](const SimulatedContactGroup& g) { return g.groupId == groupId; });
    if (groups.size() == before) {
        return QStringLiteral("No such group");
    }
    changed(user);
    return {};
}

QString SimulatedContactGroups::addMembers(const QString& user, const QString& groupId, const QStringList& memberIds) {
    if (refuse()) {
        return QStringLiteral("The contacts could not be added");
    }
    auto* group = find(user, groupId);
    if (!group) {
        return QStringLiteral("No such group");
    }
    for (const auto& id : memberIds) {
        if (!group->memberIds.contains(id)) {
            group->memberIds.append(id);
        }
    }
    changed(user);
    return {};
}

QString SimulatedContactGroups::removeMembers(const QString& user, const QString& groupId,
                                              const QStringList& memberIds) {
    if (refuse()) {
        return QStringLiteral("The contacts could not be removed");
    }
    auto* group = find(user, groupId);
    if (!group) {
        return QStringLiteral("No such group");
    }
    for (const auto& id : memberIds) {
        group->memberIds.removeAll(id);
    }
    changed(user);
    return {};
}

int SimulatedContactGroups::addListener(Listener listener) {
    const int id = m_nextListener++;
    m_listeners[id] = std::move(listener);
    return id;
}

QString SimulatedContactGroups::check(const QString& user, const QString& name, const QString& exceptGroupId) const {
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("The group name is empty");
    }
    if (name.size() > m_maxNameLength) {
        return QStringLiteral("The group name is too long");
    }
    for (const auto& group : m_groups.value(user)) {
        if (group.groupId != exceptGroupId && group.name.compare(name, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("A group of that name exists");
        }
    }
    return {};
}

int SimulatedContactGroups::errorCodeForRefusal(const QString& refusal) {
    if (refusal == QLatin1String("A group of that name exists")) {
        return 1601;
    }
    if (refusal == QLatin1String("The group name is empty")) {
        return 1606;
    }
    if (refusal == QLatin1String("The group name is too long")) {
        return 1610;
    }
    return 400;
}

SimulatedContactGroup* SimulatedContactGroups::find(const QString& user, const QString& groupId) {
    auto it = m_groups.find(user);
    if (it == m_groups.end()) {
        return nullptr;
    }
    for (auto& group : *it) {
        if (group.groupId == groupId) {
            return &group;
        }
    }
    return nullptr;
}

bool SimulatedContactGroups::refuse() {
    if (m_refuse > 0) {
        --m_refuse;
        return true;
    }
    return false;
}

void SimulatedContactGroups::changed(const QString& user) {
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        listener(user);
    }
}
