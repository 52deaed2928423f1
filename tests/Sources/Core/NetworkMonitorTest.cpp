/*
 * Checks how interface addresses and reachability flags become a network status, a map of
 * addresses and calls on a delegate. FakeNetwork stands in as the current NetworkStateSource: a
 * test edits its flags and entries, then calls changed(), which fires the callbacks of the
 * scheduled targets and makes the monitor compare the new state with the one it recorded. Editing
 * alone notifies nobody, so the order of edit and changed() matters. The delegate records one word
 * per call, and the tests compare the whole sequence.
 */
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Core/VQX3Reachability.h"

#include "Platform/Desktop/NetworkStateSource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Family = InterfaceAddressEntry::Family;
using namespace NetworkReachabilityFlag;

// The machine's network as a test scripts it.
class FakeNetwork : public NetworkStateSource, public std::enable_shared_from_this<FakeNetwork> {
public:
    class Target : public NetworkReachabilityTarget {
    public:
        explicit Target(FakeNetwork* network) : m_network(network) {}
        // The network keeps raw pointers to its scheduled targets, so a target has to take itself
        // off the list before it dies, or changed() would call a dead object. The network in turn
        // has to outlive its targets.
        ~Target() override { unschedule(); }
        // The flags are written even when they count as unreadable; only the return value tells
        // the caller not to use them.
        bool flags(unsigned* flags) const override {
            *flags = m_network->flags;
            return m_network->flagsReadable;
        }
        bool setCallback(std::function<void(unsigned)> callback) override {
            m_callback = std::move(callback);
            return true;
        }
        bool schedule() override {
            m_network->scheduled.push_back(this);
            return true;
        }
        // Erasing a pointer that is not in the list does nothing, so the destructor may repeat an
        // earlier unschedule().
        void unschedule() override { std::erase(m_network->scheduled, this); }
        void fire() {
            if (m_callback) {
                // Passes the flags as they are at this moment, not as they were when the target
                // was scheduled.
                m_callback(m_network->flags);
            }
        }

    private:
        FakeNetwork* m_network;
        std::function<void(unsigned)> m_callback;
    };

    std::unique_ptr<NetworkReachabilityTarget> createTarget(const QString&) override {
        return std::make_unique<Target>(this);
    }
    bool interfaceAddresses(QList<InterfaceAddressEntry>* list) const override {
        *list = entries;
        return true;
    }
    // What the system does after a change: every scheduled target's callback runs.
    void changed() {
        // Works on a copy because a callback may schedule or unschedule targets, which would
        // invalidate an iteration over the list itself.
        const auto targets = scheduled;
        for (Target* target : targets) {
            target->fire();
        }
    }

    unsigned flags = Reachable;
    bool flagsReadable = true;
    QList<InterfaceAddressEntry> entries;
    std::vector<Target*> scheduled;
};

InterfaceAddressEntry up(const QString& name, Family family, const QString& address) {
    // The two flags say that the interface is up and is not a loopback; tests that need a loopback
    // set isLoopback afterwards.
    return InterfaceAddressEntry{name, true, false, family, address};
}

struct RecordingDelegate : VQX3NetworkMonitorDelegate {
    void networkMonitorDidStart() override { calls << QStringLiteral("start"); }
    void networkMonitorDidStop() override { calls << QStringLiteral("stop"); }
    void networkDidBecomeAvailable() override { calls << QStringLiteral("available"); }
    void networkDidBecomeUnavailable() override { calls << QStringLiteral("unavailable"); }
    void networkDidChangeAddress() override { calls << QStringLiteral("address"); }
    QStringList calls;
};

class NetworkMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        network = std::make_shared<FakeNetwork>();
        network->entries = {up("lo", Family::IPv4, "127.0.0.1"), up("eth0", Family::IPv4, "10.0.0.5"),
                            up("eth0", Family::IPv6, "fd00::5")};
        network->entries[0].isLoopback = true;
        NetworkStateSource::setCurrent(network);
        delegate = std::make_shared<RecordingDelegate>();
    }
    std::shared_ptr<FakeNetwork> network;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST(ReachabilityRuleTest, FlagsGiveTheStatus) {
    // Reachable is needed in every case. ConnectionRequired takes it back unless the connection
    // can come up by itself, on traffic or on demand, and InterventionRequired cancels that
    // exception. So Reachable with ConnectionRequired and ConnectionOnDemand counts as reachable,
    // and adding InterventionRequired makes it not reachable.
    const struct {
        unsigned flags;
        VQX3NetworkStatus status;
    } cases[] = {
        {0, VQX3NetworkStatus::NotReachable},
        {ConnectionRequired | ConnectionOnTraffic, VQX3NetworkStatus::NotReachable},
        {Reachable, VQX3NetworkStatus::Reachable},
        {Reachable | IsDirect | IsLocalAddress, VQX3NetworkStatus::Reachable},
        {Reachable | ConnectionRequired, VQX3NetworkStatus::NotReachable},
        {Reachable | ConnectionRequired | ConnectionOnDemand | InterventionRequired, VQX3NetworkStatus::NotReachable},
        {Reachable | ConnectionRequired | ConnectionOnTraffic, VQX3NetworkStatus::Reachable},
        {Reachable | ConnectionRequired | ConnectionOnDemand, VQX3NetworkStatus::Reachable},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(VQX3Reachability::networkStatusForFlags(item.flags), item.status)
            << VQX3Reachability::flagsDescription(item.flags).toStdString();
    }
    // Each flag has a fixed place in an eight-character text and shows as a dash when unset, so
    // flags of 0 give "--------", which a later test looks for in the log.
    EXPECT_EQ(VQX3Reachability::flagsDescription(TransientConnection | Reachable | IsDirect), "tR-----d");
    EXPECT_EQ(VQX3NetworkMonitor::stringWithNetworkStatus(VQX3NetworkStatus::Reachable), "Reachable");
    // A value outside the enumeration gives a null string.
    EXPECT_TRUE(VQX3NetworkMonitor::stringWithNetworkStatus(static_cast<VQX3NetworkStatus>(7)).isNull());
}

TEST_F(NetworkMonitorTest, StartRecordsTheStateAndEachChangeCallsOneOperation) {
    TestSupport::LogCapture log;
    VQX3NetworkMonitor monitor(delegate);
    // The constructor already starts the monitoring; no call to startNetworkMonitor() is needed.
    EXPECT_EQ(delegate->calls, QStringList{"start"});
    EXPECT_EQ(monitor.currentNetworkStatus(), VQX3NetworkStatus::Reachable);
    EXPECT_EQ(monitor.currentIPAddresses(), (QVariantMap{{"eth0", "fd00::5"}}));

    network->changed(); // nothing changed
    EXPECT_EQ(delegate->calls.size(), 1);

    network->flags = 0;
    network->entries[1].address = "10.0.0.6"; // a status change wins over an address change
    network->changed();
    EXPECT_EQ(delegate->calls.last(), "unavailable");
    EXPECT_TRUE(log.contains("[VQX3NetworkMonitor] Network status changed from: 'Reachable' to: 'NotReachable'"));
    EXPECT_TRUE(
        log.contains("[VQX3Reachability] Reachability flags status: -------- for object: 0x", KXULogLevel::Debug));

    network->flags = Reachable;
    network->changed();
    // The whole list is compared, so an address call merely delayed from the previous step would
    // show up here.
    EXPECT_EQ(delegate->calls, (QStringList{"start", "unavailable", "available"}));
}

TEST_F(NetworkMonitorTest, AnyChangedInterfaceAddressIsSeenEvenWhenTheLastOneStays) {
    VQX3NetworkMonitor monitor(delegate);
    // The IPv4 address of a dual-stack interface moves; its last-enumerated IPv6 one stays.
    network->entries[1].address = "10.0.0.9";
    network->changed();
    EXPECT_EQ(delegate->calls, (QStringList{"start", "address"}));
    // The map reads the same before and after the move, so comparing maps would miss the change.
    // It is found through the full set of name and address pairs.
    EXPECT_EQ(monitor.currentIPAddresses(), (QVariantMap{{"eth0", "fd00::5"}}));
    EXPECT_TRUE(monitor.currentAddressPairs().contains({"eth0", "10.0.0.9"}));

    // A new interface coming up, and one going down, are address changes too.
    network->entries.append(up("wlan0", Family::IPv4, "192.168.1.20"));
    network->changed();
    // The entry stays in the list and only loses its up flag, which is enough for its address to
    // count as gone.
    network->entries.last().isUp = false;
    network->changed();
    EXPECT_EQ(delegate->calls, (QStringList{"start", "address", "address", "address"}));
}

TEST_F(NetworkMonitorTest, StoppedMonitorForgetsAndRestarts) {
    VQX3NetworkMonitor monitor(delegate);
    // Stopping clears the recorded status and addresses, and the change made below while stopped
    // must not reach the delegate.
    monitor.stopNetworkMonitor();
    EXPECT_EQ(monitor.currentNetworkStatus(), VQX3NetworkStatus::NotReachable);
    EXPECT_TRUE(monitor.currentIPAddresses().isEmpty());
    network->flags = 0;
    network->changed();
    EXPECT_EQ(delegate->calls, (QStringList{"start", "stop"}));
    // The flags are restored before the restart, so the monitor starts from Reachable and the
    // unreadable flags below have a state to change.
    network->flags = Reachable;
    monitor.startNetworkMonitor();
    EXPECT_EQ(monitor.currentNetworkStatus(), VQX3NetworkStatus::Reachable);
    network->flagsReadable = false; // unreadable flags count as not reachable
    network->changed();
    EXPECT_EQ(delegate->calls, (QStringList{"start", "stop", "start", "unavailable"}));
}

TEST_F(NetworkMonitorTest, EachMonitorHearsOnlyItsOwnReachability) {
    auto otherDelegate = std::make_shared<RecordingDelegate>();
    VQX3NetworkMonitor first(delegate);
    VQX3NetworkMonitor second(otherDelegate);
    network->flags = 0;
    // Posted by hand in place of changed(), which would fire the targets of both monitors. The
    // notification's object belongs to the first monitor, so the second must ignore it even though
    // the shared flags have changed for both.
    NotificationCenter::defaultCenter().post(VQX3NetworkReachabilityDidChangedNotification,
                                             first.networkReachability()->notificationObject());
    EXPECT_EQ(delegate->calls.last(), "unavailable");
    EXPECT_EQ(otherDelegate->calls, QStringList{"start"});
}

TEST_F(NetworkMonitorTest, MonitorOutlivingItsDelegateIsQuiet) {
    VQX3NetworkMonitor monitor(delegate);
    delegate.reset();
    network->flags = 0;
    network->changed();
    // The status goes on following the flags after the test has let go of the delegate.
    EXPECT_EQ(monitor.currentNetworkStatus(), VQX3NetworkStatus::NotReachable);
}

TEST_F(NetworkMonitorTest, EnumerationSkipsWhatIsNotAnActiveAddress) {
    network->entries = {
        up("lo", Family::IPv6, "::1"),
        up("eth0", Family::IPv4, "10.0.0.5"),
        up("eth0", Family::IPv6, "fe80::1"),
        {"eth1", false, false, Family::IPv4, "10.1.0.5"}, // down
        up("eth2", Family::None, ""),
        up("eth3", Family::Other, ""),
        up("enp3s0", Family::IPv4, "172.16.0.2"),
    };
    network->entries[0].isLoopback = true;
    // Four entries drop out: lo as a loopback, eth1 because it is down, eth2 and eth3 because they
    // carry neither an IPv4 nor an IPv6 address. Of the two eth0 addresses the later one, fe80::1,
    // stays.
    EXPECT_EQ(VQX3NetworkMonitor::IPAddresses(), (QVariantMap{{"eth0", "fe80::1"}, {"enp3s0", "172.16.0.2"}}));
    // The map shows only fe80::1 for eth0, so this answer has to come from the full enumeration.
    // The address of eth0 is taken ahead of the one listed later for enp3s0.
    EXPECT_EQ(VQX3NetworkMonitor::localIPv4(), "10.0.0.5");

    QStringList seen;
    VQX3NetworkMonitor::enumerateIPAddressesOfType(VQX3NetworkMonitor::IPv6,
                                                   [&](const QString& name, const QString& a) {
                                                       seen << name + "=" + a;
                                                       // Returning false asks for the next address, so the
                                                       // list below holds every match: a single IPv6
                                                       // address once the loopback is skipped.
                                                       return false;
                                                   });
    EXPECT_EQ(seen, QStringList{"eth0=fe80::1"});
    seen.clear();
    VQX3NetworkMonitor::enumerateIPAddressesOfType(VQX3NetworkMonitor::AnyAddressType,
                                                   [&](const QString& name, const QString&) {
                                                       seen << name;
                                                       // Returning true ends the enumeration, so eth0 is
                                                       // seen once although it has two addresses.
                                                       return true;
                                                   });
    EXPECT_EQ(seen, QStringList{"eth0"});
    // There is nothing to compare here: a null callback passes if the call simply returns.
    VQX3NetworkMonitor::enumerateIPAddressesOfType(VQX3NetworkMonitor::IPv4, nullptr);

    network->entries = {up("docker0", Family::IPv4, "172.17.0.1")};
    // Being up and having an IPv4 address is not enough: docker0 has both and still yields a null
    // string.
    EXPECT_TRUE(VQX3NetworkMonitor::localIPv4().isNull());
}

TEST(SystemNetworkTest, TheMachinesOwnAddressesLeaveOutTheLoopback) {
    const QVariantMap addresses = VQX3NetworkMonitor::IPAddresses();
    EXPECT_FALSE(addresses.contains("lo"));
    auto delegate = std::make_shared<RecordingDelegate>();
    VQX3NetworkMonitor monitor(delegate);
    EXPECT_EQ(delegate->calls, QStringList{"start"});
    // Two readings taken one after the other are compared instead of fixed addresses, so the test
    // holds as long as the addresses do not change in between.
    EXPECT_EQ(monitor.currentIPAddresses(), addresses);
}

} // namespace
