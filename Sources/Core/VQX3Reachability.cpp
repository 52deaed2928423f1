/*
 * Turns the flags of a watched network target into a two-valued status and into notifications. The
 * factory functions get a target from NetworkStateSource and return null when there is none, so an
 * existing object has a target for life. While the notifier runs, each callback from the target
 * reaches reachabilityChanged, which posts a notification without the flags; an observer then asks
 * currentReachabilityStatus for the present state.
 */
#include "VQX3Reachability.h"

#include "Platform/Desktop/NetworkStateSource.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHostAddress>

std::shared_ptr<VQX3Reachability> VQX3Reachability::reachabilityForInternetConnection() {
    return reachabilityWithReachabilityRef(NetworkStateSource::current()->createTarget(QString()));
}

std::shared_ptr<VQX3Reachability> VQX3Reachability::reachabilityWithAddress(const QString& address) {
    // QHostAddress parses literal addresses only and looks nothing up, so a host name is turned
    // away here.
    if (QHostAddress(address).isNull()) {
        return nullptr;
    }
    return reachabilityWithReachabilityRef(NetworkStateSource::current()->createTarget(address));
}

std::shared_ptr<VQX3Reachability> VQX3Reachability::reachabilityWithHostName(const QString& hostName) {
    if (hostName.trimmed().isEmpty()) {
        return nullptr;
    }
    return reachabilityWithReachabilityRef(NetworkStateSource::current()->createTarget(hostName));
}

std::shared_ptr<VQX3Reachability>
VQX3Reachability::reachabilityWithReachabilityRef(std::unique_ptr<NetworkReachabilityTarget> target) {
    if (!target) {
        return nullptr;
    }
    // The constructor is private, which std::make_shared could not call.
    return std::shared_ptr<VQX3Reachability>(new VQX3Reachability(std::move(target)));
}

VQX3Reachability::VQX3Reachability(std::unique_ptr<NetworkReachabilityTarget> target)
    : m_reachabilityRef(std::move(target)) {}

// The target's callback holds a bare pointer to this object, so it must be removed before the
// object goes.
VQX3Reachability::~VQX3Reachability() { stopNotifier(); }

bool VQX3Reachability::startNotifier() {
    // The callback is set before scheduling so that the first change finds it in place. If
    // scheduling fails it is taken off again, and m_notifying stays false.
    if (!m_reachabilityRef->setCallback([this](unsigned flags) { reachabilityChanged(flags); })) {
        return false;
    }
    if (!m_reachabilityRef->schedule()) {
        m_reachabilityRef->setCallback({});
        return false;
    }
    m_notifying = true;
    return true;
}

void VQX3Reachability::stopNotifier() {
    // Makes a second stop, or one after a failed start, do nothing; the destructor relies on this.
    if (!m_notifying) {
        return;
    }
    m_notifying = false;
    m_reachabilityRef->unschedule();
    m_reachabilityRef->setCallback({});
}

VQX3NetworkStatus VQX3Reachability::currentReachabilityStatus() const {
    unsigned flags = 0;
    // Flags that can't be read count as not reachable.
    if (!m_reachabilityRef->flags(&flags)) {
        return VQX3NetworkStatus::NotReachable;
    }
    return networkStatusForFlags(flags);
}

VQX3NetworkStatus VQX3Reachability::networkStatusForFlags(unsigned flags) {
    using namespace NetworkReachabilityFlag;
    if (!(flags & Reachable)) {
        return VQX3NetworkStatus::NotReachable;
    }
    if (!(flags & ConnectionRequired)) {
        return VQX3NetworkStatus::Reachable;
    }
    // A connection still to be made counts as reachable if it comes up by itself. Reachable,
    // ConnectionRequired and ConnectionOnDemand together give Reachable; adding
    // InterventionRequired gives NotReachable.
    if ((flags & (ConnectionOnTraffic | ConnectionOnDemand)) && !(flags & InterventionRequired)) {
        return VQX3NetworkStatus::Reachable;
    }
    return VQX3NetworkStatus::NotReachable;
}

QString VQX3Reachability::flagsDescription(unsigned flags) {
    using namespace NetworkReachabilityFlag;
    // The order fixes each letter's position, which reachabilityChanged reads by index 0 to 7.
    // Reachable with IsDirect gives "-R-----d".
    const std::pair<unsigned, char> marks[] = {
        {TransientConnection, 't'},  {Reachable, 'R'},          {ConnectionRequired, 'c'}, {ConnectionOnTraffic, 'C'},
        {InterventionRequired, 'i'}, {ConnectionOnDemand, 'D'}, {IsLocalAddress, 'l'},     {IsDirect, 'd'},
    };
    QString text;
    for (const auto& [flag, mark] : marks) {
        text += QLatin1Char((flags & flag) ? mark : '-');
    }
    return text;
}

QVariant VQX3Reachability::notificationObject() const {
    // Only the address is carried, as the object's identity for matching observers; it does not
    // keep the object alive.
    return QVariant::fromValue(static_cast<void*>(const_cast<VQX3Reachability*>(this)));
}

void VQX3Reachability::reachabilityChanged(unsigned flags) {
    const QString marks = flagsDescription(flags);
    const auto mark = [&marks](int index) { return marks.mid(index, 1); };
    VQX3Log::debug("[%@] Reachability flags status: %c%c%c%c%c%c%c%c for object: %p", ClassName, mark(0), mark(1),
                   mark(2), mark(3), mark(4), mark(5), mark(6), mark(7), static_cast<const void*>(this));
    NotificationCenter::defaultCenter().post(VQX3NetworkReachabilityDidChangedNotification, notificationObject());
}
