#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

// When the SIP user agent's work runs on the main loop. While the agent has something in
// flight (a call, a registration or an unregistration under way, a request made or an
// event raised in the last moments) it runs often, as the agent asks; otherwise it
// sleeps: it runs when one of its sockets has something to read, and at the agent's own
// coarse cadence (keep-alives, registration and subscription refreshes), so that an idle
// registered user costs next to nothing.
class KXSipAgentPacer {
public:
    struct Hooks {
        // Runs the agent's pending work once.
        std::function<void()> iterate;
        // Whether the agent has work in flight that needs it to run often.
        std::function<bool()> busy;
        // The agent's sockets now (file descriptors).
        std::function<QSet<int>()> sockets;
    };
    // How often the agent runs while busy (the cadence its makers advise), and at the
    // latest while idle.
    static constexpr int BusyIntervalMilliseconds = 20;
    static constexpr int IdleIntervalMilliseconds = 5000;
    // The agent runs often this long after the last request or event.
    static constexpr int QuietAfterMilliseconds = 2000;
    // While it runs often, what its runs opened is looked at this often.
    static constexpr int LookWhileBusyMilliseconds = 500;

    explicit KXSipAgentPacer(Hooks hooks);
    ~KXSipAgentPacer();
    KXSipAgentPacer(const KXSipAgentPacer&) = delete;
    KXSipAgentPacer& operator=(const KXSipAgentPacer&) = delete;

    void start();
    void stop();
    // Something was asked of the agent or came from it: it runs soon and often for a while.
    void wake();

    // Brackets a request made of the agent outside its runs (a call placed, a message
    // sent, a registration renewed): the connections it opens meanwhile are its own, as
    // those it opens while it runs are, and once the request is made the agent wakes.
    class Request {
    public:
        explicit Request(KXSipAgentPacer* pacer);
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

    private:
        KXSipAgentPacer* m_pacer;
        QSet<quint64> m_before;
    };

    // The object that the agent's own single-shot timers hang on; it lives as long as
    // the pacer.
    QObject* context() const { return m_context.get(); }
    // How many times the agent ran so far.
    quint64 iterations() const { return m_iterations; }
    // Whether the agent sleeps until a socket or its coarse cadence wakes it.
    bool idle() const { return m_running && !m_busy; }

    // The sockets of this agent: those listening on its local ports (UDP or TCP, and the
    // connections they accepted), and the TCP connections to a server's port that were
    // opened while it ran (or, while it is busy, between two of its runs) or while a
    // request was made of it. Other sockets of the process, a second agent's
    // or an HTTP connection to the same server opened while the agent sleeps, are not
    // the agent's.
    QSet<int> socketsOf(const QSet<int>& datagramPorts, const QSet<int>& streamPorts, const QSet<int>& serverPorts);

private:
    // A notifier on one socket, with the socket's inode: a number closed and given to
    // another socket is told apart by it.
    struct Watch {
        quint64 inode = 0;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    void tick();
    void goBusy();
    void goIdle();
    void pauseNotifiers();
    void watchSockets(const QSet<int>& sockets);
    static void letGo(Watch& watch);
    void runAgent();
    // The sockets that opened since `before` are the agent's; those that closed are gone.
    // The sockets open now are kept as the next run's `before`.
    void adoptSocketsOpenedSince(const QSet<quint64>& before);
    // The process's sockets just before a run: those seen at the last look when that was
    // moments ago (back-to-back runs while busy) or when runs since are yet to be looked
    // at, else looked up.
    QSet<quint64> socketsBeforeRun() const;
    // The runs since the last look, if any, looked at now.
    void lookAtRunsSinceLastLook();

    Hooks m_hooks;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QTimer> m_timer;
    std::map<int, Watch> m_notifiers;
    // The inodes of the sockets that opened while the agent ran and are still open.
    QSet<quint64> m_ownSockets;
    QSet<quint64> m_socketsAtLastLook;
    QElapsedTimer m_sinceLastLook;
    // While busy, runs are looked at together, at most every LookWhileBusyMilliseconds:
    // whether some ran since the last look.
    bool m_runsSinceLastLook = false;
    QElapsedTimer m_sinceWake;
    quint64 m_iterations = 0;
    bool m_running = false;
    bool m_busy = false;
};
