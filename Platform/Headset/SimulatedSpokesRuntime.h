#pragma once

#include "SpokesRuntime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

// The headset runtime of this machine: in-process, with simulated headsets. It runs
// its events on a thread of its own, as the vendor's runtime does, so the program's
// observers really are called off the main thread. Tests and the demo run drive it
// through this control API; the application sees only SpokesRuntime.h.
class SimulatedSpokesRuntime {
public:
    // The runtime operations that can be made to fail.
    enum class Step {
        GetSessionManager,
        RegisterSession,
        GetAuxiliary,
        GetCallCommand,
        RegisterSessionCallback,
        RegisterManagerCallback,
        GetActiveDevice,
        GetDeviceEvents,
        RegisterDeviceCallback,
        GetDeviceListener,
        SetMute,
        MuteCall,
    };

    // One call command as the runtime read it from the program's records.
    struct Command {
        QString name;
        CallData call;
        bool hasContact = false;
        std::int32_t contactId = 0;
        QString contactName;
        QString friendlyName;
        QString sipUri;
        QString email;
        QString phone;
        QString workPhone;
        QString mobilePhone;
        QString homePhone;
        bool muted = false;
    };

    // Back to no headset, no session and no failures on resetSharedInstances().
    static SimulatedSpokesRuntime& shared();

    // Every later call of that step answers the status (SpokesSuccess clears it).
    void setFailure(Step step, SpokesStatus status);

    // --- Headsets ---------------------------------------------------------------
    // A headset is plugged in and becomes the active one (device state 1).
    void attachDevice(const QString& deviceId);
    // The active headset is unplugged (device state 2).
    void detachDevice();
    // A device-state event with any state number for the active headset's path.
    void sendDeviceState(std::int32_t state, const QString& path);
    QString activeDeviceId() const;
    bool isDeviceMuted() const;

    // --- What a user does on the headset ----------------------------------------
    void pressMute();
    void answer(std::int32_t callId);
    void reject(std::int32_t callId);
    void end(std::int32_t callId);
    void hold(std::int32_t callId);
    void resume(std::int32_t callId);
    // A raw call-state event, naming any call.
    void sendCallState(std::int32_t state, const CallData& call, std::int32_t kind = 0);
    // The headset asks to place a call.
    void requestCall(const ContactData& contact);

    // --- What the program did ---------------------------------------------------
    QList<Command> commands() const;
    QList<Command> takeCommands();
    QStringList takeCommandNames();
    // The headset's own view of a call: "ringing", "outgoing", "active", "held" or empty.
    QString callState(std::int32_t callId) const;
    bool isRunning() const;
    int startCount() const;
    int registeredSessionCount() const;
    int sessionCallbackCount() const;
    int managerCallbackCount() const;
    int deviceCallbackCount() const;
    // Sessions, call commands and devices handed out and not yet released.
    int outstandingReferences() const;
    // The last session chosen through the auxiliary interface.
    std::int32_t selectedSession() const;

    // Blocks until every event queued so far has been delivered to the observers;
    // false when that takes longer than the time-out (an observer is stuck).
    bool waitUntilIdle(int timeoutMs = 5000);
    std::thread::id eventThreadId() const;

    struct State;

private:
    SimulatedSpokesRuntime();
    friend struct State;
    friend void InitSpokesRuntime();
    friend void ShutDownSpokesRuntime();
    friend SpokesStatus getSessionManager(ISessionManager** sessionManager);
    std::shared_ptr<State> m_state;
};
