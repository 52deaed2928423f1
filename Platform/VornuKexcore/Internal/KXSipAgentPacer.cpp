#include "KXSipAgentPacer.h"

#include <QList>
#include <QSocketNotifier>
#include <QTimer>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

// The socket's inode while the descriptor is open on a socket; 0 otherwise.
quint64 socketInode(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) ? quint64(status.st_ino) : 0;
}

// The descriptors the process has open now.
QList<int> openDescriptors() {
    QList<int> descriptors;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        return descriptors;
    }
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && number != own) {
            descriptors << int(number);
        }
    }
    ::closedir(folder);
    return descriptors;
}

// The inodes of the process's sockets now.
QSet<quint64> socketInodes() {
    QSet<quint64> inodes;
    for (const int fd : openDescriptors()) {
        if (const quint64 inode = socketInode(fd)) {
            inodes.insert(inode);
        }
    }
    return inodes;
}

// The port of an IPv4 or IPv6 socket address; 0 for any other.
int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return 0;
}

} // namespace

KXSipAgentPacer::KXSipAgentPacer(Hooks hooks)
    : m_hooks(std::move(hooks)), m_context(std::make_unique<QObject>()), m_timer(std::make_unique<QTimer>()) {
    QObject::connect(m_timer.get(), &QTimer::timeout, m_context.get(), [this] { tick(); });
    m_sinceWake.start();
}

KXSipAgentPacer::~KXSipAgentPacer() { stop(); }

void KXSipAgentPacer::start() {
    m_running = true;
    m_sinceWake.restart();
    goBusy();
}

void KXSipAgentPacer::stop() {
    m_running = false;
    m_busy = false;
    m_sinceLastLook.invalidate();
    m_runsSinceLastLook = false;
    m_timer->stop();
    for (auto& [fd, watch] : m_notifiers) {
        letGo(watch);
    }
    m_notifiers.clear();
}

void KXSipAgentPacer::wake() {
    m_sinceWake.restart();
    if (m_running && !m_busy) {
        goBusy();
    }
}

void KXSipAgentPacer::runAgent() {
    ++m_iterations;
    // The agent may close any of its sockets as it runs: no notifier is left on one
    // meanwhile. They are looked up and watched again when it goes back to sleep.
    pauseNotifiers();
    // The sockets that appear while it runs are its own: the connections it opens.
    const QSet<quint64> before = socketsBeforeRun();
    if (m_hooks.iterate) {
        m_hooks.iterate();
    }
    // Looking every descriptor up costs more than most runs: while busy, the runs of the
    // last moments are looked at together.
    if (m_busy && m_sinceLastLook.isValid() && m_sinceLastLook.elapsed() < LookWhileBusyMilliseconds) {
        m_runsSinceLastLook = true;
        return;
    }
    adoptSocketsOpenedSince(before);
}

void KXSipAgentPacer::lookAtRunsSinceLastLook() {
    if (m_runsSinceLastLook) {
        adoptSocketsOpenedSince(m_socketsAtLastLook);
    }
}

QSet<quint64> KXSipAgentPacer::socketsBeforeRun() const {
    // Back to back, the last look stands for the start of this run.
    constexpr qint64 Moments = 2 * BusyIntervalMilliseconds;
    if (m_runsSinceLastLook || (m_sinceLastLook.isValid() && m_sinceLastLook.elapsed() <= Moments)) {
        return m_socketsAtLastLook;
    }
    return socketInodes();
}

void KXSipAgentPacer::adoptSocketsOpenedSince(const QSet<quint64>& before) {
    const QSet<quint64> after = socketInodes();
    m_ownSockets.intersect(after);
    m_ownSockets.unite(after - before);
    m_socketsAtLastLook = after;
    m_sinceLastLook.start();
    m_runsSinceLastLook = false;
}

KXSipAgentPacer::Request::Request(KXSipAgentPacer* pacer) : m_pacer(pacer) {
    if (m_pacer) {
        m_before = socketInodes();
    }
}

KXSipAgentPacer::Request::~Request() {
    if (m_pacer) {
        // Runs not yet looked at came before the request: one look takes both.
        m_pacer->adoptSocketsOpenedSince(m_pacer->m_runsSinceLastLook ? m_pacer->m_socketsAtLastLook : m_before);
        m_pacer->wake();
    }
}

void KXSipAgentPacer::tick() {
    if (!m_running) {
        return;
    }
    runAgent();
    if (!m_running) {
        return;
    }
    const bool busy = m_hooks.busy && m_hooks.busy();
    if (m_busy) {
        if (!busy && m_sinceWake.elapsed() >= QuietAfterMilliseconds) {
            goIdle();
        }
    } else if (busy) {
        goBusy();
    } else {
        goIdle();
    }
}

void KXSipAgentPacer::pauseNotifiers() {
    for (auto& [fd, watch] : m_notifiers) {
        watch.notifier->setEnabled(false);
    }
}

void KXSipAgentPacer::letGo(Watch& watch) {
    // Off the socket at once; the object goes once the loop is back, as it may be the
    // one whose activation runs now.
    watch.notifier->setEnabled(false);
    watch.notifier.release()->deleteLater();
}

void KXSipAgentPacer::goBusy() {
    m_busy = true;
    // Sockets are read by the agent's own runs now; their notifiers rest until it sleeps.
    pauseNotifiers();
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setSingleShot(false);
    m_timer->start(BusyIntervalMilliseconds);
}

void KXSipAgentPacer::goIdle() {
    m_busy = false;
    lookAtRunsSinceLastLook();
    // The agent's sockets are looked up again each time it goes to sleep: it opens and
    // closes connections as it runs.
    watchSockets(m_hooks.sockets ? m_hooks.sockets() : QSet<int>());
    m_timer->setTimerType(Qt::VeryCoarseTimer);
    m_timer->setSingleShot(true);
    m_timer->start(IdleIntervalMilliseconds);
}

void KXSipAgentPacer::watchSockets(const QSet<int>& sockets) {
    for (auto it = m_notifiers.begin(); it != m_notifiers.end();) {
        if (sockets.contains(it->first) && socketInode(it->first) == it->second.inode) {
            ++it;
        } else {
            letGo(it->second);
            it = m_notifiers.erase(it);
        }
    }
    for (const int fd : sockets) {
        auto& watch = m_notifiers[fd];
        if (!watch.notifier) {
            watch.inode = socketInode(fd);
            watch.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, m_context.get(), [this] {
                if (!m_running || m_busy) {
                    return;
                }
                // Something came in: the agent reads it now and stays awake for what follows.
                m_sinceWake.restart();
                goBusy();
                runAgent();
            });
        }
        watch.notifier->setEnabled(true);
    }
}

QSet<int> KXSipAgentPacer::socketsOf(const QSet<int>& datagramPorts, const QSet<int>& streamPorts,
                                     const QSet<int>& serverPorts) {
    lookAtRunsSinceLastLook();
    QSet<int> found;
    for (const int fd : openDescriptors()) {
        const quint64 inode = socketInode(fd);
        if (inode == 0) {
            continue;
        }
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            continue;
        }
        const int localPort = portOf(address);
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (localPort == 0 || ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0) {
            continue;
        }
        if ((type == SOCK_DGRAM && datagramPorts.contains(localPort)) ||
            (type == SOCK_STREAM && streamPorts.contains(localPort))) {
            found.insert(fd);
            continue;
        }
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (type == SOCK_STREAM && m_ownSockets.contains(inode) &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
            serverPorts.contains(portOf(peer))) {
            found.insert(fd);
        }
    }
    return found;
}
