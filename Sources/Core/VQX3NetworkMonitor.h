#pragma once

#include "VQX3Reachability.h"

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// Told when the internet becomes reachable or unreachable, and when the
// machine's addresses change while reachability stays. Every operation is optional.
class VQX3NetworkMonitorDelegate {
public:
    virtual ~VQX3NetworkMonitorDelegate() = default;
    virtual void networkMonitorDidStart() {}
    virtual void networkMonitorDidStop() {}
    virtual void networkDidBecomeAvailable() {}
    virtual void networkDidBecomeUnavailable() {}
    virtual void networkDidChangeAddress() {}
};

// Watches the internet's reachability and the addresses of the machine's active
// non-loopback interfaces, and tells its delegate what changed: one operation per
// change, a status change before an address change.
class VQX3NetworkMonitor {
public:
    inline static const QString ClassName = QStringLiteral("VQX3NetworkMonitor");

    // Address families for enumerateIPAddressesOfType.
    static constexpr unsigned IPv4 = 1;
    static constexpr unsigned IPv6 = 2;
    static constexpr unsigned AnyAddressType = ~0u;

    using InterfaceAddress = QPair<QString, QString>; // interface name, address text

    explicit VQX3NetworkMonitor(std::weak_ptr<VQX3NetworkMonitorDelegate> delegate);
    ~VQX3NetworkMonitor();
    VQX3NetworkMonitor(const VQX3NetworkMonitor&) = delete;
    VQX3NetworkMonitor& operator=(const VQX3NetworkMonitor&) = delete;

    std::weak_ptr<VQX3NetworkMonitorDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3NetworkMonitorDelegate> delegate) { m_delegate = std::move(delegate); }

    void startNetworkMonitor();
    void stopNetworkMonitor();

    std::shared_ptr<VQX3Reachability> networkReachability() const { return m_networkReachability; }
    VQX3NetworkStatus networkStatus() const;
    VQX3NetworkStatus currentNetworkStatus() const { return m_currentNetworkStatus; }
    // Interface name → address, as last seen (the address enumerated last per interface).
    QVariantMap currentIPAddresses() const { return m_currentIPAddresses; }
    // Every (interface, address) pair as last seen, sorted; what address changes are judged by.
    QList<InterfaceAddress> currentAddressPairs() const { return m_currentAddressPairs; }

    static QString stringWithNetworkStatus(VQX3NetworkStatus status);

    // Interface name → address text for every IPv4 and IPv6 address of every
    // interface that is up and is not the loopback; the one enumerated last wins.
    static QVariantMap IPAddresses();
    // The same addresses as sorted (interface, address) pairs, none dropped.
    static QList<InterfaceAddress> IPAddressPairs();
    // The first IPv4 address of a wired or wireless interface ("en…", "eth…", "wl…").
    static QString localIPv4();
    // Calls block(interface, address) for the address types in the mask, in the
    // system's order, until it returns true.
    static void enumerateIPAddressesOfType(unsigned typeMask,
                                           const std::function<bool(const QString&, const QString&)>& block);

private:
    void reachabilityChanged();
    template <typename Operation>
    void tellDelegate(Operation operation);

    std::weak_ptr<VQX3NetworkMonitorDelegate> m_delegate;
    std::shared_ptr<VQX3Reachability> m_networkReachability;
    VQX3NetworkStatus m_currentNetworkStatus = VQX3NetworkStatus::NotReachable;
    QVariantMap m_currentIPAddresses;
    QList<InterfaceAddress> m_currentAddressPairs;
    ObserverToken m_observer;
};
