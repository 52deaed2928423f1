#pragma once

#include "SimulatedRoomSystems.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The far side of a conference's room-system link, as the SDK stand-in hears it: the
// room systems its sound search finds, the PIN each wants, and the room system the
// conference was handed to. Tests and the demo list room systems, refuse the next step
// with an SDK error code, and end the link from the room system's side. Main thread.
class SimulatedDrovikLink {
public:
    enum class Step { Discover, Connect, Disconnect };
    // The SDK's code for a missing or wrong PIN.
    static constexpr int PasscodeRequiredCode = 18;

    void addRoomSystem(const SimulatedRoomSystem& roomSystem) { m_roomSystems.append(roomSystem); }
    QList<SimulatedRoomSystem> roomSystems() const { return m_roomSystems; }
    // The next request of the step fails with the code.
    void failNext(Step step, int code) { m_failures.append({step, code}); }
    // 0, or the code of an injected failure (used up).
    int takeFailure(Step step);
    // 0 when the room system at the address takes the PIN, else an error code.
    int connect(const QString& address, const QString& pin);
    void disconnect(bool includingRoomSystem);
    QString connectedAddress() const { return m_connected; }
    // Each attempt as "address/pin"; each end as "leave" or "leave+room".
    QStringList requests() const { return m_requests; }
    // The room system ends the link; the listener (the stand-in) hears it.
    void endConnectionRemotely();
    void setRemoteDisconnectListener(std::function<void()> listener) { m_remoteDisconnect = std::move(listener); }

private:
    QList<SimulatedRoomSystem> m_roomSystems;
    QList<std::pair<Step, int>> m_failures;
    QString m_connected;
    QStringList m_requests;
    std::function<void()> m_remoteDisconnect;
};
