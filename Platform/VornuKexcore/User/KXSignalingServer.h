#pragma once

#include <QMap>
#include <QString>

// A call server the user registers with: its host name and, by transport type, the
// port to use.
class KXSignalingServer {
public:
    KXSignalingServer(QString hostName, QMap<int, int> transportTypeToPortMap)
        : m_hostName(std::move(hostName)), m_ports(std::move(transportTypeToPortMap)) {}

    QString hostName() const { return m_hostName; }
    QMap<int, int> transportTypeToPortMap() const { return m_ports; }
    // "host:port" of the first transport, as logs and error tables key servers.
    QString description() const {
        return m_ports.isEmpty() ? m_hostName : m_hostName + QLatin1Char(':') + QString::number(m_ports.first());
    }

private:
    QString m_hostName;
    QMap<int, int> m_ports;
};
