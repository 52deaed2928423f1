#pragma once

#include <QList>

#include <memory>

class KXRegistrationGroup;

// The primary and backup registration groups the server hands out.
class KXSignalingServerGroup {
public:
    explicit KXSignalingServerGroup(QList<std::shared_ptr<KXRegistrationGroup>> groups) : m_groups(std::move(groups)) {}
    QList<std::shared_ptr<KXRegistrationGroup>> registrationGroups() const { return m_groups; }

private:
    QList<std::shared_ptr<KXRegistrationGroup>> m_groups;
};
