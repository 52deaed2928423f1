/*
 * Plays the room-system end of a conference link from lists in memory, logging each connect and
 * disconnect request before acting on it. The connect method never looks at the queued failures,
 * so a caller has to ask takeFailure first.
 */
#include "SimulatedDrovikLink.h"

int SimulatedDrovikLink::takeFailure(Step step) {
    for (int i = 0; i < m_failures.size(); ++i) {
        if (m_failures.at(i).first == step) {
            // Removing the first match hands out failures of one step in the order they were
            // queued.
            return m_failures.takeAt(i).second;
        }
    }
    return 0;
}

int SimulatedDrovikLink::connect(const QString& address, const QString& pin) {
    m_requests.append(address + QLatin1Char('/') + pin);
    for (const auto& room : m_roomSystems) {
        if (room.address == address) {
            if (room.pin != pin) {
                return PasscodeRequiredCode;
            }
            m_connected = address;
            return 0;
        }
    }
    // An address that no room system answers.
    return 8;
}

void SimulatedDrovikLink::disconnect(bool includingRoomSystem) {
    m_requests.append(includingRoomSystem ? QStringLiteral("leave+room") : QStringLiteral("leave"));
    m_connected.clear();
}

void SimulatedDrovikLink::endConnectionRemotely() {
    m_connected.clear();
    if (m_remoteDisconnect) {
        m_remoteDisconnect();
    }
}
