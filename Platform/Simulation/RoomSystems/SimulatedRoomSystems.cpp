/*
 * Keeps the room systems, the connected address and the log of attempts behind one mutex, so that
 * calls may come from different threads. Injected failures come out through takeFailure alone;
 * connect does not look at them, so a caller asks for one before it carries out the step. An end
 * from the far side clears the connection first and then tells the listener.
 */
#include "SimulatedRoomSystems.h"

void SimulatedRoomSystems::addRoomSystem(const SimulatedRoomSystem& roomSystem) {
    std::lock_guard lock(*m_mutex);
    m_roomSystems.append(roomSystem);
}

void SimulatedRoomSystems::removeAllRoomSystems() {
    std::lock_guard lock(*m_mutex);
    m_roomSystems.clear();
}

QList<SimulatedRoomSystem> SimulatedRoomSystems::roomSystems() const {
    std::lock_guard lock(*m_mutex);
    return m_roomSystems;
}

void SimulatedRoomSystems::failNext(Step step, int code, int count) {
    std::lock_guard lock(*m_mutex);
    // Replaces whatever was left for the step: a count of 2 with code 8, followed by a count of 1
    // with code 3, leaves a single failure with code 3.
    m_failures[static_cast<int>(step)] = {code, count};
}

int SimulatedRoomSystems::takeFailure(Step step) {
    std::lock_guard lock(*m_mutex);
    auto it = m_failures.find(static_cast<int>(step));
    // A used-up entry stays in the hash with count 0, so finding it is not enough.
    if (it == m_failures.end() || it->second <= 0) {
        return 0;
    }
    --it->second;
    return it->first;
}

int SimulatedRoomSystems::connect(const QString& address, const QString& pin) {
    std::lock_guard lock(*m_mutex);
    // Logged before the lookup, so refused and unreachable attempts are listed too.
    m_attempts.append(address + QLatin1Char('/') + pin);
    for (const auto& roomSystem : m_roomSystems) {
        if (roomSystem.address == address) {
            if (roomSystem.pin != pin) {
                return PinRequiredCode;
            }
            m_connected = address;
            return 0;
        }
    }
    return UnreachableCode;
}

void SimulatedRoomSystems::disconnect() {
    std::lock_guard lock(*m_mutex);
    m_connected.clear();
}

QString SimulatedRoomSystems::connectedAddress() const {
    std::lock_guard lock(*m_mutex);
    return m_connected;
}

QStringList SimulatedRoomSystems::connectAttempts() const {
    std::lock_guard lock(*m_mutex);
    return m_attempts;
}

void SimulatedRoomSystems::setRemoteDisconnectListener(std::function<void()> listener) {
    std::lock_guard lock(*m_mutex);
    m_remoteDisconnect = std::move(listener);
}

void SimulatedRoomSystems::endConnectionRemotely() {
    // The listener is copied under the lock and called after its release. The mutex is not
    // recursive, so a listener that asks for connectedAddress would otherwise deadlock.
    std::function<void()> listener;
    {
        std::lock_guard lock(*m_mutex);
        if (m_connected.isEmpty()) {
            return;
        }
        m_connected.clear();
        listener = m_remoteDisconnect;
    }
    if (listener) {
        listener();
    }
}

void SimulatedRoomSystems::addDemoRoomSystems() {
    // The PIN is compared for equality, so this room takes only an empty one.
    addRoomSystem({QStringLiteral("Harbour Room"), QStringLiteral("10.20.0.31"), QString()});
    addRoomSystem({QStringLiteral("Lighthouse Room"), QStringLiteral("10.20.0.32"), QStringLiteral("4711")});
}
