#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class NetworkReachabilityTarget;

inline const QString VQX3NetworkReachabilityDidChangedNotification =
    QStringLiteral("VQX3NetworkReachabilityDidChangedNotification");

enum class VQX3NetworkStatus : unsigned { NotReachable = 0, Reachable = 1 };

// One watched network target. While its notifier runs, every change of the
// target's flags is posted as VQX3NetworkReachabilityDidChangedNotification with
// this object (notificationObject()) as the object.
class VQX3Reachability {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Reachability");

    // The default route (the IPv4 address 0.0.0.0).
    static std::shared_ptr<VQX3Reachability> reachabilityForInternetConnection();
    static std::shared_ptr<VQX3Reachability> reachabilityWithAddress(const QString& address);
    static std::shared_ptr<VQX3Reachability> reachabilityWithHostName(const QString& hostName);
    // nullptr for no target.
    static std::shared_ptr<VQX3Reachability>
    reachabilityWithReachabilityRef(std::unique_ptr<NetworkReachabilityTarget> target);

    ~VQX3Reachability();
    VQX3Reachability(const VQX3Reachability&) = delete;
    VQX3Reachability& operator=(const VQX3Reachability&) = delete;

    bool startNotifier();
    void stopNotifier();

    VQX3NetworkStatus currentReachabilityStatus() const;
    static VQX3NetworkStatus networkStatusForFlags(unsigned flags);
    // "tRcCiDld" with "-" for each flag that is clear.
    static QString flagsDescription(unsigned flags);

    // What the notifications of this object carry as their object.
    QVariant notificationObject() const;

private:
    explicit VQX3Reachability(std::unique_ptr<NetworkReachabilityTarget> target);
    void reachabilityChanged(unsigned flags);

    std::unique_ptr<NetworkReachabilityTarget> m_reachabilityRef;
    bool m_notifying = false;
};
