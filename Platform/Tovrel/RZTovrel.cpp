/*
 * Runs requests to a simulated room system on one worker thread and reports their results to a
 * delegate from that thread. Each public request posts a job, and jobs run strictly in the order
 * posted, so a start posted before a connect has taken effect when the connect runs. Two calls
 * differ: stop blocks until its own job has run, and setDelegate takes effect at once. Discovery
 * and connecting need a successful start first and otherwise fail with code 2.
 */
#include "RZTovrel.h"

#include "Platform/Simulation/RoomSystems/SimulatedRoomSystems.h"
#include "Platform/Simulation/SimulatedDeployment.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

namespace {

// One mutex serves all config objects. It is needed because the worker writes the address during
// start while a client may read it from another thread.
std::mutex& configMutex() {
    static std::mutex mutex;
    return mutex;
}

Error tovrelError(int code, const QString& text) { return Error(RZTovrelErrorDomainName, code, text); }

} // namespace

QString RZTovrelConfig::ipAddr() const {
    std::lock_guard lock(configMutex());
    return *m_ipAddr;
}

void RZTovrelConfig::setIpAddr(const QString& address) {
    std::lock_guard lock(configMutex());
    *m_ipAddr = address;
}

// The framework's thread: runs the requests one after another and calls the delegate
// from there.
class RZTovrel::Worker {
public:
    // The thread starts in the constructor's body, when all members exist, because run() uses the
    // mutex and the queue immediately.
    Worker() : m_rooms(&SimulatedDeployment::shared().store<SimulatedRoomSystems>()) {
        m_thread = std::thread([this] { run(); });
        m_rooms->setRemoteDisconnectListener([this] {
            // Posting moves the report to the worker thread, whichever thread the room systems
            // call from. The true marks a disconnect that came from the room's side.
            post([this] {
                if (auto delegate = currentDelegate()) {
                    delegate->onTovrelClientDisconnected(true);
                }
            });
        });
    }
    ~Worker() {
        // The listener goes first, so that no later disconnect can post to a worker that is being
        // destroyed.
        m_rooms->setRemoteDisconnectListener({});
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // Jobs hold a plain pointer to this worker, so the thread has to finish before the members
        // go away.
        m_thread.join();
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }
    // Returns an owning pointer, so the delegate stays alive through the callbacks of a job. The
    // lock is released on return, which lets a delegate make new requests from inside a callback.
    std::shared_ptr<RZTovrelDelegate> currentDelegate() {
        std::lock_guard lock(m_mutex);
        return m_delegate.lock();
    }
    void setDelegate(std::weak_ptr<RZTovrelDelegate> delegate) {
        std::lock_guard lock(m_mutex);
        m_delegate = std::move(delegate);
    }
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                // Stopping alone does not end the loop: jobs already queued still run, and their
                // callbacks still arrive, before the thread exits.
                if (m_stopping && m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs without the lock, since a job may post further jobs or ask for the delegate,
            // and both take the same mutex.
            job();
        }
    }

    SimulatedRoomSystems* m_rooms;
    // Set and read inside jobs alone, so the queue's order protects it and no lock is needed.
    std::shared_ptr<RZTovrelConfig> m_config;
    bool m_running = false;
    bool m_discoveryCancelled = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::weak_ptr<RZTovrelDelegate> m_delegate;
    bool m_stopping = false;
    std::thread m_thread;
};

RZTovrel::RZTovrel() : m_worker(std::make_unique<Worker>()) {}

// Defined here because destroying the unique_ptr needs the complete Worker type.
RZTovrel::~RZTovrel() = default;

// Not queued: requests still waiting will report to the new delegate, because each job looks the
// delegate up when it runs.
void RZTovrel::setDelegate(std::weak_ptr<RZTovrelDelegate> delegate) { m_worker->setDelegate(std::move(delegate)); }

void RZTovrel::setConfig(std::shared_ptr<RZTovrelConfig> config) {
    // Queued like a request, so a start posted earlier does not see this config and leaves its
    // address unset.
    m_worker->post([worker = m_worker.get(), config = std::move(config)] { worker->m_config = config; });
}

void RZTovrel::start() {
    m_worker->post([worker = m_worker.get()] {
        auto delegate = worker->currentDelegate();
        if (const int code = worker->m_rooms->takeFailure(SimulatedRoomSystems::Step::Start)) {
            worker->m_running = false;
            if (delegate) {
                delegate->onTovrelStartedFailed(tovrelError(code, QStringLiteral("The stream server did not start")));
            }
            return;
        }
        // The state and the address are set before the delegate hears of the start, so it can read
        // the address from its callback.
        worker->m_running = true;
        if (worker->m_config) {
            // The stream server listens on the loopback address only.
            worker->m_config->setIpAddr(QStringLiteral("127.0.0.1"));
        }
        if (delegate) {
            delegate->onTovrelLogTrace(3, QStringLiteral("Stream server started"));
            delegate->onTovrelStartedSuccessful();
        }
    });
}

// Returns whether the server was running, and tells the delegate nothing. Never call it from a
// delegate callback: that occupies the worker thread, which could then not run the job being
// waited for.
bool RZTovrel::stop() {
    // Asked on the caller's thread; answered after the requests before it ran.
    std::mutex done;
    std::condition_variable finished;
    bool answered = false;
    bool wasRunning = false;
    // Capturing the locals by reference works because this call does not return before the job has
    // set answered.
    m_worker->post([&] {
        wasRunning = m_worker->m_running;
        m_worker->m_running = false;
        // Notifying with the lock held keeps the caller from waking, returning and destroying the
        // condition variable during the notify call.
        std::lock_guard lock(done);
        answered = true;
        finished.notify_one();
    });
    std::unique_lock lock(done);
    // The flag covers a job that finishes before the wait begins, as well as spurious wake-ups.
    finished.wait(lock, [&] { return answered; });
    return wasRunning;
}

bool RZTovrel::isRunning() const { return m_worker->m_running; }

void RZTovrel::discover(const QString& address) {
    m_worker->post([worker = m_worker.get(), address] {
        worker->m_discoveryCancelled = false;
        auto delegate = worker->currentDelegate();
        if (!delegate) {
            return;
        }
        // An empty address is answered with the same error as a server that is not running.
        if (!worker->m_running || address.isEmpty()) {
            delegate->onTovrelDiscoveryFailed(tovrelError(2, QStringLiteral("The stream server is not running")));
            return;
        }
        if (const int code = worker->m_rooms->takeFailure(SimulatedRoomSystems::Step::Discover)) {
            delegate->onTovrelDiscoveryFailed(tovrelError(code, QStringLiteral("No sound signal was heard")));
            return;
        }
        RZRoomSystemList found;
        // Lists each known room with a flag for whether it has a PIN, not the PIN itself. With no
        // rooms, discovery still succeeds with an empty list.
        for (const auto& room : worker->m_rooms->roomSystems()) {
            found.append(
                std::make_shared<RZConferenceRoomSystemInformation>(room.name, room.address, !room.pin.isEmpty()));
        }
        delegate->onTovrelDiscoverySuccessful(found);
    });
}

void RZTovrel::cancelDiscovery() {
    m_worker->post([worker = m_worker.get()] { worker->m_discoveryCancelled = true; });
}

void RZTovrel::connect(const QString& address, const QString& passcode) {
    m_worker->post([worker = m_worker.get(), address, passcode] {
        auto delegate = worker->currentDelegate();
        if (!worker->m_running) {
            if (delegate) {
                delegate->onTovrelConnectionFailed(tovrelError(2, QStringLiteral("The stream server is not running")));
            }
            return;
        }
        // A failure set for this step takes precedence, and the room system is then not contacted.
        int code = worker->m_rooms->takeFailure(SimulatedRoomSystems::Step::Connect);
        if (code == 0) {
            code = worker->m_rooms->connect(address, passcode);
        }
        // Checked only after the attempt, so the connection is made even when nobody is there to
        // hear the result.
        if (!delegate) {
            return;
        }
        if (code != 0) {
            delegate->onTovrelConnectionFailed(
                tovrelError(code, code == SimulatedRoomSystems::PinRequiredCode
                                      ? QStringLiteral("The room system wants its PIN")
                                      : QStringLiteral("The room system did not answer")));
            return;
        }
        delegate->onTovrelConnectionSuccessful();
        delegate->onTovrelClientConnected(address);
    });
}

void RZTovrel::disconnect() {
    m_worker->post([worker = m_worker.get()] {
        auto delegate = worker->currentDelegate();
        // On a failure the job ends before the room systems are told, so an existing connection
        // stays as it is.
        if (const int code = worker->m_rooms->takeFailure(SimulatedRoomSystems::Step::Disconnect)) {
            if (delegate) {
                delegate->onTovrelDisconnectionFailed(
                    tovrelError(code, QStringLiteral("The room system did not let go")));
            }
            return;
        }
        worker->m_rooms->disconnect();
        if (delegate) {
            delegate->onTovrelDisconnectionSuccessful();
            // The false tells a disconnect requested here from one that the room made.
            delegate->onTovrelClientDisconnected(false);
        }
    });
}
