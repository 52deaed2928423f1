#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// One room video system near the desktop, as the simulated deployment has it: what it
// is called, where it is reached, and the PIN it shows (empty: none needed).
struct SimulatedRoomSystem {
    QString name;
    QString address;
    QString pin;
};

// The room systems the screen-link stand-in finds and connects, with the control API
// that tests and the demo use to list them, refuse the next step of a flow with a
// framework error code, and end a connection from the room system's side. Thread-safe:
// the stand-in asks from a thread of its own.
class SimulatedRoomSystems {
public:
    enum class Step { Start, Discover, Connect, Disconnect };
    // The framework's error codes the simulation answers with.
    static constexpr int PinRequiredCode = 3;
    static constexpr int UnreachableCode = 8;

    void addRoomSystem(const SimulatedRoomSystem& roomSystem);
    void removeAllRoomSystems();
    QList<SimulatedRoomSystem> roomSystems() const;
    // The next count requests of the step fail with the code.
    void failNext(Step step, int code, int count = 1);
    // 0, or the code of an injected failure (used up).
    int takeFailure(Step step);
    // 0 when the room system at the address takes the PIN; else an error code.
    int connect(const QString& address, const QString& pin);
    void disconnect();
    QString connectedAddress() const;
    QStringList connectAttempts() const;
    // The room system ends the connection; the listener (the stand-in) hears it.
    void endConnectionRemotely();
    void setRemoteDisconnectListener(std::function<void()> listener);
    // The demo's two meeting rooms.
    void addDemoRoomSystems();

private:
    // Held by pointer: the shared slot makes the store afresh by assignment.
    std::unique_ptr<std::mutex> m_mutex = std::make_unique<std::mutex>();
    QList<SimulatedRoomSystem> m_roomSystems;
    QHash<int, std::pair<int, int>> m_failures;
    QString m_connected;
    QStringList m_attempts;
    std::function<void()> m_remoteDisconnect;
};
