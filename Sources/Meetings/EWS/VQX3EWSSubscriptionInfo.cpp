/*
 * Makes subscription records that turn invalid by themselves: each record owns a one-shot timer
 * whose callback calls invalidate() on it.
 */
#include "VQX3EWSSubscriptionInfo.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

VQX3EWSSubscriptionInfo::VQX3EWSSubscriptionInfo(QString subscriptionId)
    : m_subscriptionId(std::move(subscriptionId)) {}

// Defined here because destroying the unique_ptr member needs the complete VQX3Timer type, which
// the header only declares.
VQX3EWSSubscriptionInfo::~VQX3EWSSubscriptionInfo() = default;

std::shared_ptr<VQX3EWSSubscriptionInfo> VQX3EWSSubscriptionInfo::make(const QString& subscriptionId,
                                                                       double expirationTime) {
    if (subscriptionId.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithSubscriptionId:expirationTime:"),
                                  QStringLiteral("subscriptionId"));
        return nullptr;
    }
    auto info = std::make_shared<VQX3EWSSubscriptionInfo>(subscriptionId);
    // With 0 no timer is made, and the record stays valid until someone calls invalidate().
    if (expirationTime != 0) {
        // The record owns the timer, so a strong pointer in its callback would keep the record
        // alive.
        std::weak_ptr<VQX3EWSSubscriptionInfo> weak = info;
        info->m_timer = VQX3Timer::scheduledTimerWithTimeInterval(expirationTime, false, [weak] {
            if (const auto strong = weak.lock()) {
                strong->invalidate();
            }
        });
    }
    return info;
}
