/*
 * Keeps a snapshot of the reachability status and interface addresses, and compares each fresh
 * reading with it to choose the delegate operation to call. The constructor starts the watch and
 * the destructor ends it; in between, the reachability object's notifications drive
 * reachabilityChanged. Nothing here polls the interfaces, so an address change is noticed only
 * when such a notification arrives. The static address functions all rest on
 * enumerateIPAddressesOfType and can be used without a monitor.
 */
#include "VQX3NetworkMonitor.h"

#include "Platform/Desktop/NetworkStateSource.h"
#include "Platform/KXU/VQX3Log.h"

#include <QStringList>

#include <algorithm>

namespace {

// Per interface, its addresses in the order given: how address changes are logged.
QVariantMap addressesByInterface(const QList<VQX3NetworkMonitor::InterfaceAddress>& pairs) {
    // Pairs (eth0, A) and (eth0, B) become eth0 → [A, B], where IPAddresses() would keep B alone.
    QVariantMap map;
    for (const auto& [interfaceName, address] : pairs) {
        QStringList addresses = map.value(interfaceName).toStringList();
        addresses << address;
        map.insert(interfaceName, addresses);
    }
    return map;
}

} // namespace

VQX3NetworkMonitor::VQX3NetworkMonitor(std::weak_ptr<VQX3NetworkMonitorDelegate> delegate)
    : m_delegate(std::move(delegate)), m_networkReachability(VQX3Reachability::reachabilityForInternetConnection()) {
    // The delegate gets networkMonitorDidStart before the constructor returns, so its owner may
    // not hold the monitor yet.
    startNetworkMonitor();
}

VQX3NetworkMonitor::~VQX3NetworkMonitor() { stopNetworkMonitor(); }

template <typename Operation>
void VQX3NetworkMonitor::tellDelegate(Operation operation) {
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the
    // operation is dropped silently.
    if (const std::shared_ptr<VQX3NetworkMonitorDelegate> delegate = m_delegate.lock()) {
        ((*delegate).*operation)();
    }
}

void VQX3NetworkMonitor::startNetworkMonitor() {
    VQX3Log::info("[%@] Starting network monitor", ClassName);
    if (m_networkReachability) {
        // Observing comes before startNotifier so that no early change is missed. Passing this
        // reachability's own notification object limits the observer to it, as other
        // VQX3Reachability objects post under the same name.
        m_observer = NotificationCenter::defaultCenter().addObserver(
            VQX3NetworkReachabilityDidChangedNotification, [this](const Notification&) { reachabilityChanged(); }, this,
            m_networkReachability->notificationObject());
        m_networkReachability->startNotifier();
    }
    // The baseline is read after the notifier starts, so a change during start-up is either in the
    // baseline or follows as a notification. It is complete before the delegate is told, which may
    // read it at once.
    m_currentNetworkStatus = networkStatus();
    m_currentAddressPairs = IPAddressPairs();
    m_currentIPAddresses = IPAddresses();
    tellDelegate(&VQX3NetworkMonitorDelegate::networkMonitorDidStart);
}

void VQX3NetworkMonitor::stopNetworkMonitor() {
    VQX3Log::info("[%@] Stopping network monitor", ClassName);
    // The observer goes first, so that no notification refills the snapshot while it is being
    // cleared.
    m_observer.reset();
    if (m_networkReachability) {
        m_networkReachability->stopNotifier();
    }
    // Reset directly, so stopping reports networkMonitorDidStop and not
    // networkDidBecomeUnavailable.
    m_currentNetworkStatus = VQX3NetworkStatus::NotReachable;
    m_currentIPAddresses.clear();
    m_currentAddressPairs.clear();
    tellDelegate(&VQX3NetworkMonitorDelegate::networkMonitorDidStop);
}

VQX3NetworkStatus VQX3NetworkMonitor::networkStatus() const {
    return m_networkReachability ? m_networkReachability->currentReachabilityStatus() : VQX3NetworkStatus::NotReachable;
}

void VQX3NetworkMonitor::reachabilityChanged() {
    VQX3Log::info("[%@] Updating reachability status", ClassName);
    // The old values are copied before the refresh because both the comparison and the log need
    // them. All three fields are renewed before the delegate is called, so it sees the new state.
    const VQX3NetworkStatus previousStatus = m_currentNetworkStatus;
    const QList<InterfaceAddress> previousPairs = m_currentAddressPairs;
    m_currentNetworkStatus = networkStatus();
    m_currentAddressPairs = IPAddressPairs();
    m_currentIPAddresses = IPAddresses();

    // If status and addresses change together, only the status is reported. Losing the network
    // along with its only address calls networkDidBecomeUnavailable, and the new address list is
    // taken over without networkDidChangeAddress.
    if (m_currentNetworkStatus != previousStatus) {
        VQX3Log::info("[%@] Network status changed from: '%@' to: '%@'", ClassName,
                      stringWithNetworkStatus(previousStatus), stringWithNetworkStatus(m_currentNetworkStatus));
        tellDelegate(m_currentNetworkStatus == VQX3NetworkStatus::Reachable
                         ? &VQX3NetworkMonitorDelegate::networkDidBecomeAvailable
                         : &VQX3NetworkMonitorDelegate::networkDidBecomeUnavailable);
    } else if (m_currentAddressPairs != previousPairs) {
        // Judged on every (interface, address) pair, so that one address of a
        // dual-stack interface changing is seen too.
        VQX3Log::info("[%@] IP addresses changed from: %@ to: %@", ClassName, addressesByInterface(previousPairs),
                      addressesByInterface(m_currentAddressPairs));
        tellDelegate(&VQX3NetworkMonitorDelegate::networkDidChangeAddress);
    }
}

QString VQX3NetworkMonitor::stringWithNetworkStatus(VQX3NetworkStatus status) {
    switch (status) {
    case VQX3NetworkStatus::NotReachable:
        return QStringLiteral("NotReachable");
    case VQX3NetworkStatus::Reachable:
        return QStringLiteral("Reachable");
    }
    return QString();
}

QVariantMap VQX3NetworkMonitor::IPAddresses() {
    QVariantMap addresses;
    enumerateIPAddressesOfType(AnyAddressType, [&addresses](const QString& interfaceName, const QString& address) {
        // Insert replaces an earlier entry, so an interface listed with IPv4 and then IPv6 ends up
        // with the IPv6 address. Returning false keeps the enumeration going.
        addresses.insert(interfaceName, address);
        return false;
    });
    return addresses;
}

QList<VQX3NetworkMonitor::InterfaceAddress> VQX3NetworkMonitor::IPAddressPairs() {
    QList<InterfaceAddress> pairs;
    enumerateIPAddressesOfType(AnyAddressType, [&pairs](const QString& interfaceName, const QString& address) {
        pairs.append({interfaceName, address});
        return false;
    });
    // Sorting keeps a mere change in the system's listing order from looking like an address
    // change. It must come before std::unique, which removes only neighbouring duplicates: B, A, A
    // becomes A, B.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

QString VQX3NetworkMonitor::localIPv4() {
    QString found;
    enumerateIPAddressesOfType(IPv4, [&found](const QString& interfaceName, const QString& address) {
        // Prefixes are matched, so "enp0s3" and "wlan0" qualify while "docker0" does not.
        // Returning true ends the enumeration at the first match.
        if (interfaceName.startsWith(QLatin1String("en")) || interfaceName.startsWith(QLatin1String("eth")) ||
            interfaceName.startsWith(QLatin1String("wl"))) {
            found = address;
            return true;
        }
        return false;
    });
    return found.isEmpty() ? QString() : found;
}

void VQX3NetworkMonitor::enumerateIPAddressesOfType(unsigned typeMask,
                                                    const std::function<bool(const QString&, const QString&)>& block) {
    if (!block) {
        return;
    }
    QList<InterfaceAddressEntry> entries;
    // If the addresses can't be read, the block is never called, and the callers return their
    // empty results.
    if (!NetworkStateSource::current()->interfaceAddresses(&entries)) {
        return;
    }
    for (const InterfaceAddressEntry& entry : entries) {
        if (!entry.isUp || entry.isLoopback || entry.address.isEmpty()) {
            continue;
        }
        // An entry of another family keeps type 0, which no mask matches, not even AnyAddressType
        // with all bits set.
        unsigned type = 0;
        if (entry.family == InterfaceAddressEntry::Family::IPv4) {
            type = IPv4;
        } else if (entry.family == InterfaceAddressEntry::Family::IPv6) {
            type = IPv6;
        }
        if ((type & typeMask) == 0) {
            continue;
        }
        if (block(entry.interfaceName, entry.address)) {
            return;
        }
    }
}
