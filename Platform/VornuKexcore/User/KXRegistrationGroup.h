#pragma once

#include <QList>

#include <memory>

class KXSignalingServer;

// One registration group of a signalling server group: its servers in order.
class KXRegistrationGroup {
public:
    explicit KXRegistrationGroup(QList<std::shared_ptr<KXSignalingServer>> servers) : m_servers(std::move(servers)) {}
    QList<std::shared_ptr<KXSignalingServer>> servers() const { return m_servers; }

private:
    QList<std::shared_ptr<KXSignalingServer>> m_servers;
};
