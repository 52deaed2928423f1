#include "VQX3EWSSubscriptionInfo.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

VQX3EWSSubscriptionInfo::VQX3EWSSubscriptionInfo(QString subscriptionId)
    : m_subscriptionId(std::move(subscriptionId)) {}

VQX3EWSSubscriptionInfo::~VQX3EWSSubscriptionInfo() = default;

std::shared_ptr<VQX3EWSSubscriptionInfo> VQX3EWSSubscriptionInfo::make(const QString& subscriptionId,
                                                                       double expirationTime) {
    if (subscriptionId.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithSubscriptionId:expirationTime:"),
                                  QStringLiteral("subscriptionId"));
        return nullptr;
    }
    auto info = std::make_shared<VQX3EWSSubscriptionInfo>(subscriptionId);
    if (expirationTime != 0) {
        std::weak_ptr<VQX3EWSSubscriptionInfo> weak = info;
        info->m_timer = VQX3Timer::scheduledTimerWithTimeInterval(expirationTime, false, [weak] {
            if (const auto strong = weak.lock()) {
                strong->invalidateAndNotify(true);
            }
        });
    }
    return info;
}

QDateTime VQX3EWSSubscriptionInfo::expirationDate() const {
    return m_timer && m_valid ? m_timer->fireDate() : QDateTime();
}

void VQX3EWSSubscriptionInfo::addDelegate(const std::shared_ptr<VQX3EWSSubscriptionInfoDelegate>& delegate) {
    m_delegates.add(ClassName, delegate);
}

void VQX3EWSSubscriptionInfo::removeDelegate(const std::shared_ptr<VQX3EWSSubscriptionInfoDelegate>& delegate) {
    m_delegates.remove(ClassName, delegate);
}

void VQX3EWSSubscriptionInfo::invalidateAndNotify(bool notify) {
    if (!m_valid) {
        return;
    }
    m_valid = false;
    if (m_timer) {
        m_timer->stopTimer();
    }
    if (!notify) {
        return;
    }
    const auto self = shared_from_this();
    m_delegates.tell(
        [this](VQX3EWSSubscriptionInfoDelegate& delegate) { delegate.ewsSubscriptionInfoDidBecomeInvalid(*this); });
}

QString VQX3EWSSubscriptionInfo::description() const {
    QString expiration;
    if (!m_valid) {
        expiration = QStringLiteral("EXPIRED");
    } else if (!m_timer) {
        expiration = QStringLiteral("MANUAL");
    } else {
        expiration = m_timer->fireDate().toString(Qt::ISODate);
    }
    return QStringLiteral("{ IsValid=%1 SubscriptionId='%2' ExpirationDate=%3 }")
        .arg(int(m_valid))
        .arg(m_subscriptionId, expiration);
}
