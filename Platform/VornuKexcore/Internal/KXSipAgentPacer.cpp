#include "KXSipAgentPacer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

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
    m_timer->stop();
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
    if (m_hooks.iterate) {
        m_hooks.iterate();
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

void KXSipAgentPacer::goBusy() {
    m_busy = true;
    // Sockets are read by the agent's own runs now; their notifiers rest until it sleeps.
    for (auto& [fd, notifier] : m_notifiers) {
        notifier->setEnabled(false);
    }
    m_timer->setTimerType(Qt::CoarseTimer);
    m_timer->setSingleShot(false);
    m_timer->start(BusyIntervalMilliseconds);
}

void KXSipAgentPacer::goIdle() {
    m_busy = false;
    // The agent's sockets are looked up again each time it goes to sleep: it opens and
    // closes connections as it runs.
    watchSockets(m_hooks.sockets ? m_hooks.sockets() : QSet<int>());
    m_timer->setTimerType(Qt::VeryCoarseTimer);
    m_timer->setSingleShot(true);
    m_timer->start(IdleIntervalMilliseconds);
}

void KXSipAgentPacer::watchSockets(const QSet<int>& sockets) {
    for (auto it = m_notifiers.begin(); it != m_notifiers.end();) {
        it = sockets.contains(it->first) ? std::next(it) : m_notifiers.erase(it);
    }
    for (const int fd : sockets) {
        auto& notifier = m_notifiers[fd];
        if (!notifier) {
            notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, m_context.get(), [this] {
                if (!m_running || m_busy) {
                    return;
                }
                // Something came in: the agent reads it now and stays awake for what follows.
                m_sinceWake.restart();
                goBusy();
                runAgent();
            });
        }
        notifier->setEnabled(true);
    }
}

QSet<int> KXSipAgentPacer::socketsOf(const QSet<int>& localPorts, const QSet<int>& serverPorts) {
    QSet<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        return found;
    }
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number == own) {
            continue;
        }
        const int fd = int(number);
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) {
            continue;
        }
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            continue;
        }
        const int localPort = portOf(address);
        if (localPort == 0) {
            continue;
        }
        if (localPorts.contains(localPort)) {
            found.insert(fd);
            continue;
        }
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
            serverPorts.contains(portOf(peer))) {
            found.insert(fd);
        }
    }
    ::closedir(folder);
    return found;
}
