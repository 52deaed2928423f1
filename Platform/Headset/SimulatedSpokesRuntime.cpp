/*
 * Plays a headset runtime inside the process: a program talks to it through the session, call
 * command and device interfaces, while the control methods act as the headset's user and inspect
 * what was recorded. One State holds it all and is itself the session manager handed out. Changes
 * are made under its mutex on the caller's thread; the events that follow are queued and delivered
 * one at a time by its own thread, which holds a second mutex, delivery. Where both are needed,
 * delivery is locked first. InitSpokesRuntime() has to run before getSessionManager() or
 * registerSession() succeeds.
 */
#include "SimulatedSpokesRuntime.h"

#include "Platform/Foundation/SharedInstances.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Copies whole code points, cuts the text to capacity - 1 and ends it with 0: "abcde" into a
// capacity of 4 gives a, b, c, 0. Without a buffer or room for the 0 nothing is written.
void copyText(const QString& text, char32_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return;
    }
    const QList<uint> codePoints = text.toUcs4();
    std::size_t i = 0;
    for (; i < capacity - 1 && i < static_cast<std::size_t>(codePoints.size()); ++i) {
        buffer[i] = codePoints[static_cast<qsizetype>(i)];
    }
    buffer[i] = 0;
}

QString readText(const char32_t* text) { return text ? QString::fromUcs4(text) : QString(); }

// Takes out the first match only, so a callback registered twice needs two removals; an item not
// in the list changes nothing.
template <class T>
void eraseOne(std::vector<T*>& list, T* item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == item) {
            list.erase(it);
            return;
        }
    }
}

} // namespace

// Sessions, their command objects and devices reach the program as plain pointers into this
// object, which owns them. They also point back at it, so none of them may be used once it is
// gone.
struct SimulatedSpokesRuntime::State final : ISessionManager, ISessionManagerAuxiliary {
    struct Device;
    struct Session;

    // The one command object of a session, embedded in it. Methods that name a call pass record()
    // the state the call has afterwards.
    struct CallCommandObject : ICallCommand {
        Session* session = nullptr;
        void Release() override;
        SpokesStatus incomingCall(ICall* call, IContact* contact, std::int32_t, std::int32_t) override {
            return record(QStringLiteral("incomingCall"), call, contact, QStringLiteral("ringing"));
        }
        SpokesStatus outgoingCall(ICall* call, IContact* contact, std::int32_t) override {
            return record(QStringLiteral("outgoingCall"), call, contact, QStringLiteral("outgoing"));
        }
        SpokesStatus terminateCall(ICall* call) override {
            // The empty state makes record() forget the call.
            return record(QStringLiteral("terminateCall"), call, nullptr, QString());
        }
        SpokesStatus answeredCall(ICall* call) override {
            return record(QStringLiteral("answeredCall"), call, nullptr, QStringLiteral("active"));
        }
        SpokesStatus holdCall(ICall* call) override {
            return record(QStringLiteral("holdCall"), call, nullptr, QStringLiteral("held"));
        }
        SpokesStatus resumeCall(ICall* call) override {
            return record(QStringLiteral("resumeCall"), call, nullptr, QStringLiteral("active"));
        }
        SpokesStatus insertCall(ICall* call, IContact* contact) override {
            return record(QStringLiteral("insertCall"), call, contact, QStringLiteral("active"));
        }
        SpokesStatus muteCall(bool muted) override;
        SpokesStatus record(const QString& name, ICall* call, IContact* contact, const QString& newState);
    };

    struct Session final : ISession {
        State* state = nullptr;
        std::int32_t id = 0;
        // Starts at one for the pointer that registerSession() hands out.
        int references = 1;
        int commandReferences = 0;
        // False after unregisterSession(): the session then gets no events, but stays in the list
        // with its references still counted.
        bool registered = true;
        std::vector<ICallEvents*> callbacks;
        CallCommandObject command;

        // Lowers the count and deletes nothing: State keeps the object, and
        // outstandingReferences() shows what was not given back.
        void Release() override {
            std::lock_guard lock(state->mutex);
            --references;
        }
        SpokesStatus getID(std::int32_t* result) override {
            if (!result) {
                return SpokesInvalidArgument;
            }
            *result = id;
            return SpokesSuccess;
        }
        SpokesStatus registerCallback(ICallEvents* callback) override {
            // Asked before locking, as failureFor() takes the same non-recursive mutex. An
            // injected failure also leaves the callback unregistered.
            if (const SpokesStatus failure = state->failureFor(Step::RegisterSessionCallback)) {
                return failure;
            }
            std::lock_guard lock(state->mutex);
            callbacks.push_back(callback);
            return SpokesSuccess;
        }
        SpokesStatus unregisterCallback(ICallEvents* callback) override {
            // Waits for an event being delivered on the event thread. Once this returns to another
            // thread, a callback that was registered once is no longer called by this session and
            // may be destroyed. The caller must not hold a lock that an observer needs, or both
            // wait for each other.
            std::lock_guard delivery(state->delivery);
            std::lock_guard lock(state->mutex);
            eraseOne(callbacks, callback);
            return SpokesSuccess;
        }
        SpokesStatus getCallCommand(ICallCommand** result) override {
            if (const SpokesStatus failure = state->failureFor(Step::GetCallCommand)) {
                return failure;
            }
            if (!result) {
                return SpokesInvalidArgument;
            }
            std::lock_guard lock(state->mutex);
            ++commandReferences;
            *result = &command;
            return SpokesSuccess;
        }
        SpokesStatus getActiveDevice(IDevice** result) override { return state->activeDevice(result); }
    };

    // One object is the device, its event source and its mute listener: the two getters hand out
    // this same object without raising the reference count.
    struct Device final : IDevice, IDeviceEvents, IDeviceListener {
        State* state = nullptr;
        QString id;
        bool attached = true;
        bool muted = false;
        // Starts at zero, unlike a session's count: activeDevice() adds one each time it hands the
        // device out.
        int references = 0;
        std::vector<IDeviceEventsCallback*> callbacks;

        void Release() override {
            std::lock_guard lock(state->mutex);
            --references;
        }
        void getDeviceID(char32_t* buffer, std::size_t capacity) override { copyText(id, buffer, capacity); }
        bool isAttached() override {
            std::lock_guard lock(state->mutex);
            return attached;
        }
        SpokesStatus getDeviceEvents(IDeviceEvents** events) override {
            if (const SpokesStatus failure = state->failureFor(Step::GetDeviceEvents)) {
                return failure;
            }
            if (!events) {
                return SpokesInvalidArgument;
            }
            *events = this;
            return SpokesSuccess;
        }
        SpokesStatus getDeviceListener(IDeviceListener** listener) override {
            if (const SpokesStatus failure = state->failureFor(Step::GetDeviceListener)) {
                return failure;
            }
            if (!listener) {
                return SpokesInvalidArgument;
            }
            *listener = this;
            return SpokesSuccess;
        }
        SpokesStatus registerCallback(IDeviceEventsCallback* callback) override {
            if (const SpokesStatus failure = state->failureFor(Step::RegisterDeviceCallback)) {
                return failure;
            }
            std::lock_guard lock(state->mutex);
            callbacks.push_back(callback);
            return SpokesSuccess;
        }
        SpokesStatus unregisterCallback(IDeviceEventsCallback* callback) override {
            std::lock_guard delivery(state->delivery);
            std::lock_guard lock(state->mutex);
            eraseOne(callbacks, callback);
            return SpokesSuccess;
        }
        SpokesStatus getMute(bool* result) override {
            if (!result) {
                return SpokesInvalidArgument;
            }
            std::lock_guard lock(state->mutex);
            *result = muted;
            return SpokesSuccess;
        }
        // The program sets the headset's mute directly: the headset reports it as a
        // device event only.
        SpokesStatus setMute(bool value) override {
            if (const SpokesStatus failure = state->failureFor(Step::SetMute)) {
                return failure;
            }
            {
                std::lock_guard lock(state->mutex);
                // A detached device refuses even a mute it already has; on an attached one an
                // unchanged value succeeds without an event.
                if (!attached) {
                    return SpokesNotFound;
                }
                if (muted == value) {
                    return SpokesSuccess;
                }
                muted = value;
            }
            // Queued after the mutex is released, because post() locks it.
            state->queueDeviceEvent(this);
            return SpokesSuccess;
        }
    };

    State() {
        // Started in the body, when the members that run() uses have been built.
        thread = std::thread([this] { run(); });
    }
    // Ends after the task in progress; tasks still queued are dropped undelivered. The join comes
    // before the members go, since the thread uses them to the last.
    ~State() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    // --- The event thread -----------------------------------------------------------
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) {
                return;
            }
            auto task = std::move(queue.front());
            queue.pop_front();
            // Set before the mutex is released: the queue may already be empty while its last task
            // runs, and waitIdle() must not take that for idle.
            busy = true;
            // Tasks lock the mutex themselves, and observers may call back into the runtime, so
            // neither could run with it held.
            lock.unlock();
            {
                std::lock_guard deliveryLock(delivery);
                task();
            }
            lock.lock();
            busy = false;
            idle.notify_all();
        }
    }
    // May be called from an observer too: the task then runs after the current one. The caller
    // must not hold the mutex.
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(task));
        }
        wake.notify_all();
    }

    // The status set for a step with setFailure(), or SpokesSuccess when none is. Callers treat a
    // nonzero answer as the failure and return it before doing any of their work.
    SpokesStatus failureFor(Step step) const {
        std::lock_guard lock(mutex);
        auto it = failures.find(step);
        return it == failures.end() ? SpokesSuccess : it->second;
    }

    // --- Events ---------------------------------------------------------------------
    void queueCallState(std::int32_t callState, const CallData& call, std::int32_t kind) {
        // The state, call and kind are fixed when the event is queued, but the device name and the
        // observers are looked up when it runs. A headset detached in between therefore leaves the
        // name empty, and an observer added in between still hears the event.
        post([this, callState, call, kind] {
            CallStateEventArgs args;
            args.callState = callState;
            args.kind = kind;
            args.call = call;
            std::vector<ICallEvents*> sessionObservers;
            std::vector<ISessionManagerEvents*> managerObservers;
            {
                std::lock_guard lock(mutex);
                copyText(active ? active->id : QString(), args.deviceName, SpokesDeviceTextCapacity);
                for (const auto& session : sessions) {
                    if (session->registered) {
                        sessionObservers.insert(sessionObservers.end(), session->callbacks.begin(),
                                                session->callbacks.end());
                    }
                }
                // The lists are copied so that the observers are called with the mutex free and
                // may register or unregister meanwhile.
                managerObservers = managerCallbacks;
            }
            // Manager observers hear of a change before session observers.
            for (auto* observer : managerObservers) {
                observer->OnCallStateChanged(args);
            }
            for (auto* observer : sessionObservers) {
                observer->OnCallStateChanged(args);
            }
        });
    }
    // The path comes from the caller, since on a detach there is no active device left to ask when
    // the event runs.
    void queueDeviceState(std::int32_t deviceState, const QString& path) {
        post([this, deviceState, path] {
            DeviceStateEventArgs args;
            args.state = deviceState;
            copyText(path, args.devicePath, SpokesDeviceTextCapacity);
            std::vector<ISessionManagerEvents*> observers;
            {
                std::lock_guard lock(mutex);
                observers = managerCallbacks;
            }
            for (auto* observer : observers) {
                observer->OnDeviceStateChanged(args);
            }
        });
    }
    void queueDeviceEvent(Device* device) {
        // The plain pointer stays good until the task runs: a reset moves devices to the retired
        // list instead of deleting them, and clears their callbacks, so a late event reaches
        // nobody.
        post([this, device] {
            std::vector<IDeviceEventsCallback*> observers;
            {
                std::lock_guard lock(mutex);
                observers = device->callbacks;
            }
            // Nothing is filled in here; an observer can ask getMute() for the new value.
            DeviceEventArgs args;
            for (auto* observer : observers) {
                observer->onMuteStateChanged(args);
            }
        });
    }
    // Under the mutex: the call the headset has active, for its mute reports.
    CallData activeCallLocked() const {
        CallData data;
        for (const auto& [id, callState] : calls) {
            if (callState == QLatin1String("active")) {
                data.callId = id;
                break;
            }
        }
        return data;
    }
    void queueMuteReport(Device* device, bool muted) {
        CallData call;
        {
            std::lock_guard lock(mutex);
            // Chosen at the moment of the mute, so a call that ends before the event runs is still
            // the one reported.
            call = activeCallLocked();
        }
        queueDeviceEvent(device);
        // The same mute goes out a second time as a call state, 11 for muted and 12 for unmuted,
        // behind the device event.
        queueCallState(muted ? 11 : 12, call, 0);
    }

    SpokesStatus activeDevice(IDevice** result) {
        if (const SpokesStatus failure = failureFor(Step::GetActiveDevice)) {
            // The injected failure is looked at before the null check, so result may still be null
            // here. Where it is not, it is cleared so that the caller keeps no stale pointer.
            if (result) {
                *result = nullptr;
            }
            return failure;
        }
        if (!result) {
            return SpokesInvalidArgument;
        }
        std::lock_guard lock(mutex);
        if (!active || !active->attached) {
            *result = nullptr;
            return SpokesNotFound;
        }
        ++active->references;
        *result = active;
        return SpokesSuccess;
    }

    // --- ISessionManager ------------------------------------------------------------
    SpokesStatus registerSession(const char32_t* sessionName, ISession** result) override {
        if (const SpokesStatus failure = failureFor(Step::RegisterSession)) {
            return failure;
        }
        if (!sessionName || !result) {
            return SpokesInvalidArgument;
        }
        auto session = std::make_unique<Session>();
        session->state = this;
        // The command object finds State through its session, so this link has to be in place
        // before the session is handed out.
        session->command.session = session.get();
        std::lock_guard lock(mutex);
        if (!running) {
            return SpokesNotRunning;
        }
        // reset() does not restart the numbering, so an id kept from before a reset does not name
        // a newer session.
        session->id = nextSessionId++;
        *result = session.get();
        sessions.push_back(std::move(session));
        return SpokesSuccess;
    }
    // Only marks the session, as the program may still hold its pointer. The pointer is compared
    // and not followed, so an unknown one, or a second call for the same session, gives
    // SpokesNotFound.
    SpokesStatus unregisterSession(ISession* session) override {
        std::lock_guard lock(mutex);
        for (const auto& candidate : sessions) {
            if (candidate.get() == session && candidate->registered) {
                candidate->registered = false;
                return SpokesSuccess;
            }
        }
        return SpokesNotFound;
    }
    SpokesStatus registerCallback(ISessionManagerEvents* callback) override {
        if (const SpokesStatus failure = failureFor(Step::RegisterManagerCallback)) {
            return failure;
        }
        std::lock_guard lock(mutex);
        managerCallbacks.push_back(callback);
        return SpokesSuccess;
    }
    SpokesStatus unregisterCallback(ISessionManagerEvents* callback) override {
        // Waits out an event in delivery, as a session's unregisterCallback() does.
        std::lock_guard deliveryLock(delivery);
        std::lock_guard lock(mutex);
        eraseOne(managerCallbacks, callback);
        return SpokesSuccess;
    }
    SpokesStatus getAuxiliary(ISessionManagerAuxiliary** result) override {
        if (const SpokesStatus failure = failureFor(Step::GetAuxiliary)) {
            return failure;
        }
        if (!result) {
            return SpokesInvalidArgument;
        }
        *result = this;
        return SpokesSuccess;
    }
    SpokesStatus selectSession(std::int32_t sessionId) override {
        std::lock_guard lock(mutex);
        // Any id is taken as it is; selectedSession() reports it back.
        selected = sessionId;
        return SpokesSuccess;
    }

    // Brings the shared runtime back to its first state in place: the event thread keeps running,
    // and the retired objects pile up until State itself goes.
    void reset() {
        // Comes before the locks, since the event thread needs both of them to finish its queue.
        // After 5 seconds the reset goes on regardless, and leftover tasks then find the lists
        // emptied. Called from an observer it waits the full time, as that event counts as busy.
        waitIdle(5000);
        std::lock_guard deliveryLock(delivery);
        std::lock_guard lock(mutex);
        // Whatever a program still points at stays valid, only detached.
        for (auto& session : sessions) {
            session->registered = false;
            session->callbacks.clear();
            retiredSessions.push_back(std::move(session));
        }
        for (auto& device : devices) {
            device->attached = false;
            device->callbacks.clear();
            retiredDevices.push_back(std::move(device));
        }
        // The moves left null pointers behind; the mutex, held since before the loops, keeps other
        // methods from meeting them.
        sessions.clear();
        devices.clear();
        active = nullptr;
        managerCallbacks.clear();
        failures.clear();
        calls.clear();
        commands.clear();
        running = false;
        starts = 0;
        selected = 0;
    }
    // Idle means that the queue is empty and no task is running. Answers false when the time runs
    // out first.
    bool waitIdle(int milliseconds) {
        std::unique_lock lock(mutex);
        return idle.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return queue.empty() && !busy; });
    }

    // Guards the data below. It is not recursive, so a method holding it must not call
    // failureFor(), post() or the queue methods.
    mutable std::mutex mutex;
    // Held while a task runs, so that unregistering can wait for it; recursive, so that an
    // observer can unregister from within its own event.
    std::recursive_mutex delivery;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    bool busy = false;
    bool stopping = false;
    bool running = false;
    int starts = 0;
    std::int32_t nextSessionId = 1;
    std::int32_t selected = 0;
    std::map<Step, SpokesStatus> failures;
    std::vector<std::unique_ptr<Session>> sessions;
    std::vector<std::unique_ptr<Device>> devices;
    // Objects from before a reset, kept so that pointers the program still holds stay valid; the
    // counting methods leave them out.
    std::vector<std::unique_ptr<Session>> retiredSessions;
    std::vector<std::unique_ptr<Device>> retiredDevices;
    // Points into devices, or is null when no headset is attached. Headsets that were replaced
    // stay in devices, marked as detached.
    Device* active = nullptr;
    std::vector<ISessionManagerEvents*> managerCallbacks;
    // The state of each known call by id: "ringing", "outgoing", "active" or "held". An ended call
    // has no entry.
    std::map<std::int32_t, QString> calls;
    QList<Command> commands;
    std::thread thread;
};

void SimulatedSpokesRuntime::State::CallCommandObject::Release() {
    std::lock_guard lock(session->state->mutex);
    --session->commandReferences;
}

// Notes the command and the call's new state, and queues no event: the program's own commands are
// not echoed back to it. An id not seen before is simply added, whichever command names it.
SpokesStatus SimulatedSpokesRuntime::State::CallCommandObject::record(const QString& name, ICall* call,
                                                                      IContact* contact, const QString& newState) {
    if (!call) {
        return SpokesInvalidArgument;
    }
    // The call and contact are read before the mutex is taken, since their getters are the
    // program's code and could call into the runtime. The texts are copied, so nothing of the
    // contact is kept by pointer.
    Command command;
    command.name = name;
    command.call.callId = call->getID();
    command.call.conferenceId = call->getConferenceID();
    command.call.inConference = call->getInConference();
    if (contact) {
        command.hasContact = true;
        command.contactId = contact->getID();
        command.contactName = readText(contact->getName());
        command.friendlyName = readText(contact->getFriendlyName());
        command.sipUri = readText(contact->getSipUri());
        command.email = readText(contact->getEmail());
        command.phone = readText(contact->getPhone());
        command.workPhone = readText(contact->getWorkPhone());
        command.mobilePhone = readText(contact->getMobilePhone());
        command.homePhone = readText(contact->getHomePhone());
    }
    State* state = session->state;
    std::lock_guard lock(state->mutex);
    state->commands << command;
    if (newState.isEmpty()) {
        state->calls.erase(command.call.callId);
    } else {
        state->calls[command.call.callId] = newState;
    }
    return SpokesSuccess;
}

// Mutes the headset on the program's behalf and reports it as both a device event and a call
// state, where the device's setMute() gives the device event alone.
SpokesStatus SimulatedSpokesRuntime::State::CallCommandObject::muteCall(bool muted) {
    State* state = session->state;
    if (const SpokesStatus failure = state->failureFor(Step::MuteCall)) {
        return failure;
    }
    Device* device = nullptr;
    {
        std::lock_guard lock(state->mutex);
        Command command;
        command.name = muted ? QStringLiteral("mute") : QStringLiteral("unmute");
        command.muted = muted;
        // Noted before the headset is looked at, so a mute sent without one still shows in
        // commands(), although the answer is SpokesNotFound. An injected failure returns earlier
        // and leaves no trace.
        state->commands << command;
        if (!state->active || !state->active->attached) {
            return SpokesNotFound;
        }
        if (state->active->muted == muted) {
            return SpokesSuccess;
        }
        state->active->muted = muted;
        device = state->active;
    }
    state->queueMuteReport(device, muted);
    return SpokesSuccess;
}

// --- The control API ----------------------------------------------------------------

SimulatedSpokesRuntime::SimulatedSpokesRuntime() : m_state(std::make_shared<State>()) {}

SimulatedSpokesRuntime& SimulatedSpokesRuntime::shared() {
    // Never deleted, so that the event thread is not joined at exit and pointers handed to the
    // program stay good until the process ends. The reset handler is registered once, with the
    // object.
    static SimulatedSpokesRuntime* runtime = [] {
        auto* made = new SimulatedSpokesRuntime;
        registerSharedInstanceReset([made] { made->m_state->reset(); });
        return made;
    }();
    return *runtime;
}

// The failure lasts for every later call of the step until it is set back to SpokesSuccess or the
// runtime is reset.
void SimulatedSpokesRuntime::setFailure(Step step, SpokesStatus status) {
    std::lock_guard lock(m_state->mutex);
    if (status == SpokesSuccess) {
        m_state->failures.erase(step);
    } else {
        m_state->failures[step] = status;
    }
}

void SimulatedSpokesRuntime::attachDevice(const QString& deviceId) {
    {
        std::lock_guard lock(m_state->mutex);
        auto device = std::make_unique<State::Device>();
        device->state = m_state.get();
        device->id = deviceId;
        if (m_state->active) {
            // A replaced headset is marked as detached without an event of its own; observers hear
            // only of the new one.
            m_state->active->attached = false;
        }
        m_state->active = device.get();
        m_state->devices.push_back(std::move(device));
    }
    m_state->queueDeviceState(1, deviceId);
}

void SimulatedSpokesRuntime::detachDevice() {
    QString path;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->active) {
            return;
        }
        m_state->active->attached = false;
        // Kept for the event before active is cleared; with nothing attached no event is sent at
        // all.
        path = m_state->active->id;
        m_state->active = nullptr;
    }
    m_state->queueDeviceState(2, path);
}

// Sends the bare event: the simulated headset itself does not change, so the two can be made to
// disagree.
void SimulatedSpokesRuntime::sendDeviceState(std::int32_t state, const QString& path) {
    m_state->queueDeviceState(state, path);
}

QString SimulatedSpokesRuntime::activeDeviceId() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->active ? m_state->active->id : QString();
}

bool SimulatedSpokesRuntime::isDeviceMuted() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->active && m_state->active->muted;
}

// Flips the mute as a press on the headset would. The reports are those of muteCall(), but nothing
// is added to commands(), which holds what the program sent.
void SimulatedSpokesRuntime::pressMute() {
    State::Device* device = nullptr;
    bool muted = false;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->active || !m_state->active->attached) {
            return;
        }
        device = m_state->active;
        device->muted = !device->muted;
        muted = device->muted;
    }
    m_state->queueMuteReport(device, muted);
}

namespace {
CallData callDataFor(std::int32_t callId) {
    CallData data;
    data.callId = callId;
    return data;
}
} // namespace

void SimulatedSpokesRuntime::answer(std::int32_t callId) {
    {
        std::lock_guard lock(m_state->mutex);
        // Only a call the program has announced gets a new state, but the event goes out either
        // way. For an unknown id callState() therefore stays empty while observers still hear of
        // it.
        if (m_state->calls.count(callId)) {
            m_state->calls[callId] = QStringLiteral("active");
        }
    }
    // Queued after the state is stored, so an observer reacting to the event finds it already in
    // place.
    m_state->queueCallState(1, callDataFor(callId), 0);
}

// Forgets the call just as end() does; the two differ in the number their event carries, 23 here
// and 2 there.
void SimulatedSpokesRuntime::reject(std::int32_t callId) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->calls.erase(callId);
    }
    m_state->queueCallState(23, callDataFor(callId), 0);
}

void SimulatedSpokesRuntime::end(std::int32_t callId) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->calls.erase(callId);
    }
    m_state->queueCallState(2, callDataFor(callId), 0);
}

void SimulatedSpokesRuntime::hold(std::int32_t callId) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->calls.count(callId)) {
            m_state->calls[callId] = QStringLiteral("held");
        }
    }
    m_state->queueCallState(3, callDataFor(callId), 0);
}

void SimulatedSpokesRuntime::resume(std::int32_t callId) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->calls.count(callId)) {
            m_state->calls[callId] = QStringLiteral("active");
        }
    }
    m_state->queueCallState(4, callDataFor(callId), 0);
}

// Sends the event alone: the states that callState() answers from are not touched.
void SimulatedSpokesRuntime::sendCallState(std::int32_t state, const CallData& call, std::int32_t kind) {
    m_state->queueCallState(state, call, kind);
}

void SimulatedSpokesRuntime::requestCall(const ContactData& contact) {
    State* state = m_state.get();
    // The plain State pointer is good for the task's lifetime, because the event thread is joined
    // before State goes. The contact is copied into the task.
    m_state->post([state, contact] {
        CallRequestEventArgs args;
        args.contact = contact;
        std::vector<ICallEvents*> observers;
        {
            std::lock_guard lock(state->mutex);
            for (const auto& session : state->sessions) {
                // Only registered sessions hear the request; manager observers do not.
                if (session->registered) {
                    observers.insert(observers.end(), session->callbacks.begin(), session->callbacks.end());
                }
            }
        }
        for (auto* observer : observers) {
            observer->OnCallRequest(args);
        }
    });
}

QList<SimulatedSpokesRuntime::Command> SimulatedSpokesRuntime::commands() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->commands;
}

QList<SimulatedSpokesRuntime::Command> SimulatedSpokesRuntime::takeCommands() {
    std::lock_guard lock(m_state->mutex);
    // Read and emptied under one lock, so a command arriving from another thread is either in this
    // answer or in the next.
    return std::exchange(m_state->commands, {});
}

QStringList SimulatedSpokesRuntime::takeCommandNames() {
    QStringList names;
    for (const Command& command : takeCommands()) {
        // A hold of call 7 reads "holdCall:7"; a command whose call id is 0 gives its bare name.
        names << (command.call.callId != 0 ? QStringLiteral("%1:%2").arg(command.name).arg(command.call.callId)
                                           : command.name);
    }
    return names;
}

QString SimulatedSpokesRuntime::callState(std::int32_t callId) const {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->calls.find(callId);
    return it == m_state->calls.end() ? QString() : it->second;
}

bool SimulatedSpokesRuntime::isRunning() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

int SimulatedSpokesRuntime::startCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->starts;
}

int SimulatedSpokesRuntime::registeredSessionCount() const {
    std::lock_guard lock(m_state->mutex);
    int count = 0;
    for (const auto& session : m_state->sessions) {
        count += session->registered ? 1 : 0;
    }
    return count;
}

// Counts the callbacks of unregistered sessions as well, so one that was not taken back still
// shows.
int SimulatedSpokesRuntime::sessionCallbackCount() const {
    std::lock_guard lock(m_state->mutex);
    int count = 0;
    for (const auto& session : m_state->sessions) {
        count += static_cast<int>(session->callbacks.size());
    }
    return count;
}

int SimulatedSpokesRuntime::managerCallbackCount() const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->managerCallbacks.size());
}

int SimulatedSpokesRuntime::deviceCallbackCount() const {
    std::lock_guard lock(m_state->mutex);
    int count = 0;
    // Detached headsets count too, until a reset retires them.
    for (const auto& device : m_state->devices) {
        count += static_cast<int>(device->callbacks.size());
    }
    return count;
}

// Zero once everything handed out was released. A session still held, its command object fetched
// once and the device fetched twice make 1 + 1 + 2 = 4.
int SimulatedSpokesRuntime::outstandingReferences() const {
    std::lock_guard lock(m_state->mutex);
    int count = 0;
    for (const auto& session : m_state->sessions) {
        count += session->references + session->commandReferences;
    }
    for (const auto& device : m_state->devices) {
        count += device->references;
    }
    return count;
}

std::int32_t SimulatedSpokesRuntime::selectedSession() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->selected;
}

// Lets a test wait until the events queued so far have been delivered before it checks their
// effects.
bool SimulatedSpokesRuntime::waitUntilIdle(int timeoutMs) { return m_state->waitIdle(timeoutMs); }

std::thread::id SimulatedSpokesRuntime::eventThreadId() const { return m_state->thread.get_id(); }

// --- The runtime's entry points -----------------------------------------------------

void InitSpokesRuntime() {
    auto& state = *SimulatedSpokesRuntime::shared().m_state;
    std::lock_guard lock(state.mutex);
    state.running = true;
    // Counts each call, also when the runtime is already running, so that repeated starts show in
    // startCount().
    ++state.starts;
}

// Only lowers the flag: sessions and callbacks stay and queued events are still delivered, but new
// sessions are refused until the next start.
void ShutDownSpokesRuntime() {
    auto& state = *SimulatedSpokesRuntime::shared().m_state;
    std::lock_guard lock(state.mutex);
    state.running = false;
}

SpokesStatus getSessionManager(ISessionManager** sessionManager) {
    auto& state = *SimulatedSpokesRuntime::shared().m_state;
    if (const SpokesStatus failure = state.failureFor(SimulatedSpokesRuntime::Step::GetSessionManager)) {
        return failure;
    }
    if (!sessionManager) {
        return SpokesInvalidArgument;
    }
    {
        std::lock_guard lock(state.mutex);
        // Asked last, so a null argument gives SpokesInvalidArgument even while the runtime is
        // stopped.
        if (!state.running) {
            return SpokesNotRunning;
        }
    }
    *sessionManager = &state;
    return SpokesSuccess;
}
