/*
 * Tells the application whether the machine is online and lists its interface addresses. A
 * scheduled target registers with the system source, which from the first registration on listens
 * to QNetworkInformation and to a netlink route socket. Either signal leads to notifyTargets, and
 * the registered targets recompute the flags and pass them to their callbacks. Flags are read
 * fresh at each query: the forced-offline switch first, then QNetworkInformation, then the
 * interface list. Targets share ownership of the source, while the source keeps plain pointers to
 * them, so a target has to unregister before it dies.
 */
#include "NetworkStateSource.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

const QString ClassName = QStringLiteral("NetworkStateSource");

// Appends to entries without clearing it. getifaddrs yields one item per address, so an interface
// with an IPv4 and an IPv6 address appears at least twice under the same name.
bool readInterfaceAddresses(QList<InterfaceAddressEntry>* entries) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    for (ifaddrs* item = list; item; item = item->ifa_next) {
        InterfaceAddressEntry entry;
        entry.interfaceName = QString::fromLocal8Bit(item->ifa_name);
        entry.isUp = (item->ifa_flags & IFF_UP) != 0;
        entry.isLoopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr may be null for an interface without an address; the entry is still listed,
        // with family None and empty text.
        if (item->ifa_addr) {
            if (item->ifa_addr->sa_family == AF_INET) {
                entry.family = InterfaceAddressEntry::Family::IPv4;
                char text[INET_ADDRSTRLEN] = {};
                const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
                if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) {
                    entry.address = QString::fromLatin1(text);
                }
            } else if (item->ifa_addr->sa_family == AF_INET6) {
                entry.family = InterfaceAddressEntry::Family::IPv6;
                char text[INET6_ADDRSTRLEN] = {};
                const auto* address = reinterpret_cast<const sockaddr_in6*>(item->ifa_addr);
                if (inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text)) {
                    entry.address = QString::fromLatin1(text);
                }
            } else {
                // Link-layer items, for example, end up here: the family is known to be something
                // else, and the address text stays empty.
                entry.family = InterfaceAddressEntry::Family::Other;
            }
        }
        entries->append(entry);
    }
    freeifaddrs(list);
    return true;
}

// Reachable when an interface that is up, not the loopback, has an address
// beyond the link-local ones: the default route cannot exist without one.
unsigned flagsFromInterfaces() {
    QList<InterfaceAddressEntry> entries;
    // An unreadable list counts as unreachable, the same answer as a list without a usable
    // address.
    if (!readInterfaceAddresses(&entries)) {
        return 0;
    }
    for (const InterfaceAddressEntry& entry : entries) {
        if (!entry.isUp || entry.isLoopback || entry.address.isEmpty()) {
            continue;
        }
        const QHostAddress address(entry.address);
        if (!address.isLinkLocal() && !address.isLoopback()) {
            return NetworkReachabilityFlag::Reachable;
        }
    }
    return 0;
}

SharedSlot<bool>& networkStateForcedOffline() {
    static SharedSlot<bool> offline;
    return offline;
}

class SystemNetworkStateSource;

class SystemTarget : public NetworkReachabilityTarget {
public:
    // The shared pointer keeps the source alive as long as a target exists, so m_source can be
    // used in unschedule even from the destructor. No ownership cycle arises, because the source
    // holds the target by plain pointer.
    explicit SystemTarget(std::shared_ptr<SystemNetworkStateSource> source) : m_source(std::move(source)) {}
    ~SystemTarget() override { unschedule(); }

    bool flags(unsigned* flags) const override;
    bool setCallback(std::function<void(unsigned)> callback) override {
        m_callback = std::move(callback);
        return true;
    }
    bool schedule() override;
    void unschedule() override;

    void changed();

private:
    std::shared_ptr<SystemNetworkStateSource> m_source;
    std::function<void(unsigned)> m_callback;
    bool m_scheduled = false;
};

class SystemNetworkStateSource : public NetworkStateSource,
                                 public std::enable_shared_from_this<SystemNetworkStateSource> {
public:
    ~SystemNetworkStateSource() override {
        if (m_netlink >= 0) {
            ::close(m_netlink);
        }
    }

    std::unique_ptr<NetworkReachabilityTarget> createTarget(const QString&) override {
        // Linux has no per-host reachability service: every target follows the
        // machine's connectivity.
        return std::make_unique<SystemTarget>(shared_from_this());
    }

    bool interfaceAddresses(QList<InterfaceAddressEntry>* entries) const override {
        return readInterfaceAddresses(entries);
    }

    // Site counts as fully reachable, while Local also sets IsDirect, giving 0x2 | 0x20000 =
    // 0x20002. With no backend loaded, or with one that answers Unknown, control falls through to
    // the interface check.
    unsigned currentFlags() const {
        if (*networkStateForcedOffline()) {
            return 0;
        }
        if (QNetworkInformation* information = QNetworkInformation::instance()) {
            switch (information->reachability()) {
            case QNetworkInformation::Reachability::Online:
            case QNetworkInformation::Reachability::Site:
                return NetworkReachabilityFlag::Reachable;
            case QNetworkInformation::Reachability::Local:
                return NetworkReachabilityFlag::Reachable | NetworkReachabilityFlag::IsDirect;
            case QNetworkInformation::Reachability::Disconnected:
                return 0;
            case QNetworkInformation::Reachability::Unknown:
                break;
            }
        }
        return flagsFromInterfaces();
    }

    // Watching begins with the first scheduled target and goes on until the source is destroyed,
    // even if the targets are all removed in between.
    void add(SystemTarget* target) {
        startWatching();
        m_targets.push_back(target);
    }
    void remove(SystemTarget* target) { std::erase(m_targets, target); }

    void notifyTargets() {
        // A callback may schedule, unschedule or destroy targets, which changes m_targets. The
        // loop therefore walks a copy and looks each pointer up in the live list before using it,
        // so a target removed by an earlier callback is skipped. One added meanwhile waits for the
        // next change.
        const std::vector<SystemTarget*> targets = m_targets;
        for (SystemTarget* target : targets) {
            if (std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end()) {
                target->changed();
            }
        }
    }

private:
    void startWatching() {
        if (m_watching) {
            return;
        }
        // Set before the attempts below, so a backend or socket that fails is not tried again for
        // each new target.
        m_watching = true;
        // Receiver of the connections and parent of the notifier: destroying it ends the lambdas
        // that capture this.
        m_context = std::make_unique<QObject>();
        if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                             m_context.get(), [this] { notifyTargets(); });
        } else {
            VQX3Log::debug("[%@] No network information backend; reachability follows the interfaces", ClassName);
        }
        openNetlink();
    }

    void openNetlink() {
        m_netlink = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_netlink < 0) {
            VQX3Log::debug("[%@] Address changes cannot be watched: no route socket", ClassName);
            return;
        }
        sockaddr_nl local = {};
        local.nl_family = AF_NETLINK;
        // Link changes matter as well as address changes, because flagsFromInterfaces ignores
        // interfaces that are down.
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (::bind(m_netlink, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            VQX3Log::debug("[%@] Address changes cannot be watched: the route socket cannot be bound", ClassName);
            ::close(m_netlink);
            m_netlink = -1;
            return;
        }
        auto* notifier = new QSocketNotifier(m_netlink, QSocketNotifier::Read, m_context.get());
        QObject::connect(notifier, &QSocketNotifier::activated, m_context.get(), [this] {
            // One burst of kernel messages is one change.
            char buffer[8192];
            // The messages are read only to empty the socket; their content is not needed, since
            // the flags are computed anew. SOCK_NONBLOCK lets the loop end: once nothing is
            // waiting, recv returns -1 instead of blocking the thread.
            while (::recv(m_netlink, buffer, sizeof buffer, 0) > 0) {
            }
            notifyTargets();
        });
    }

    bool m_watching = false;
    int m_netlink = -1;
    std::unique_ptr<QObject> m_context;
    std::vector<SystemTarget*> m_targets;
};

bool SystemTarget::flags(unsigned* flags) const {
    *flags = m_source->currentFlags();
    return true;
}

bool SystemTarget::schedule() {
    // Keeps the target in the list at most once, so scheduling twice does not make its callback
    // run twice per change.
    if (!m_scheduled) {
        m_source->add(this);
        m_scheduled = true;
    }
    return true;
}

void SystemTarget::unschedule() {
    if (m_scheduled) {
        m_source->remove(this);
        m_scheduled = false;
    }
}

// The flags are worked out at the moment of the call, not taken from the event, and are passed on
// even when they equal the previous ones.
void SystemTarget::changed() {
    if (m_callback) {
        m_callback(m_source->currentFlags());
    }
}

SharedSlot<std::shared_ptr<NetworkStateSource>>& installedSource() {
    static SharedSlot<std::shared_ptr<NetworkStateSource>> source;
    return source;
}

} // namespace

std::shared_ptr<NetworkStateSource> NetworkStateSource::current() {
    // The source has to be owned by a shared_ptr, because createTarget calls shared_from_this.
    return installedSource().made([] { return std::make_shared<SystemNetworkStateSource>(); });
}

void NetworkStateSource::setCurrent(std::shared_ptr<NetworkStateSource> source) {
    *installedSource() = std::move(source);
}

void NetworkStateSource::setForcedOffline(bool offline) {
    // Setting the same value again is no change, so the targets are not called.
    if (*networkStateForcedOffline() == offline) {
        return;
    }
    *networkStateForcedOffline() = offline;
    // The switch is already written here, which matters because the callbacks get flags that
    // currentFlags derives from it. A source of another type fails the cast and is not notified.
    if (const auto system = std::dynamic_pointer_cast<SystemNetworkStateSource>(current())) {
        system->notifyTargets();
    }
}

bool NetworkStateSource::isForcedOffline() { return *networkStateForcedOffline(); }
