#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The reachability flags of one network target, one bit each.
namespace NetworkReachabilityFlag {
inline constexpr unsigned TransientConnection = 1u << 0;
inline constexpr unsigned Reachable = 1u << 1;
inline constexpr unsigned ConnectionRequired = 1u << 2;
inline constexpr unsigned ConnectionOnTraffic = 1u << 3;
inline constexpr unsigned InterventionRequired = 1u << 4;
inline constexpr unsigned ConnectionOnDemand = 1u << 5;
inline constexpr unsigned IsLocalAddress = 1u << 16;
inline constexpr unsigned IsDirect = 1u << 17;
} // namespace NetworkReachabilityFlag

// One address of one interface as the system lists it.
struct InterfaceAddressEntry {
    enum class Family { None, IPv4, IPv6, Other };
    QString interfaceName;
    bool isUp = false;
    bool isLoopback = false;
    Family family = Family::None;
    // The address as text; empty when the entry has none or it could not be converted.
    QString address;
};

// One target whose reachability the system watches. Its callback runs on the
// main thread while it is scheduled, whenever the flags (or the machine's
// addresses, which may change them) change.
class NetworkReachabilityTarget {
public:
    virtual ~NetworkReachabilityTarget() = default;
    // False when the flags cannot be read now.
    virtual bool flags(unsigned* flags) const = 0;
    virtual bool setCallback(std::function<void(unsigned flags)> callback) = 0;
    virtual bool schedule() = 0;
    virtual void unschedule() = 0;
};

// The machine's network as the application sees it: reachability targets and the
// list of interface addresses. The system one reads QNetworkInformation (when a
// backend loads and knows the answer; else the interfaces' state) and hears of
// address changes over a netlink route socket. Tests install their own.
class NetworkStateSource {
public:
    virtual ~NetworkStateSource() = default;

    // A target for the default route (an empty host), or for an address or host
    // name; nullptr when none can be made.
    virtual std::unique_ptr<NetworkReachabilityTarget> createTarget(const QString& host) = 0;
    // Every address of every interface, in the system's order; false when the list cannot be read.
    virtual bool interfaceAddresses(QList<InterfaceAddressEntry>* entries) const = 0;

    static std::shared_ptr<NetworkStateSource> current();
    // Installs a source; nullptr goes back to the system's.
    static void setCurrent(std::shared_ptr<NetworkStateSource> source);
    // Failure injection: while forced offline the system's source reports every target
    // unreachable, and its scheduled targets hear of each change. Back to false when
    // the shared instances are reset.
    static void setForcedOffline(bool offline);
    static bool isForcedOffline();
};
