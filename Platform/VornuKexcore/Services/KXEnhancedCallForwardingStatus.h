/*
 * Groups the forwarding settings of one extension: an overall on/off state and one shared
 * KXCallForwardingStatus for each of the three conditions. The constructor stores what it is
 * given, and the getters hand out the same shared objects, so copies of this class refer to the
 * same conditions.
 */
#pragma once

#include "KXFeatureStatus.h"

#include <QString>

#include <memory>

class KXCallForwardingStatus;

// Forwarding by condition (busy, no reply, always), each for internal and external calls.
class KXEnhancedCallForwardingStatus {
public:
    KXEnhancedCallForwardingStatus(KXFeatureStatus featureStatus, QString ownerExtension,
                                   std::shared_ptr<KXCallForwardingStatus> busyCallForwardingStatus,
                                   std::shared_ptr<KXCallForwardingStatus> noReplyCallForwardingStatus,
                                   std::shared_ptr<KXCallForwardingStatus> unconditionalCallForwardingStatus)
        : m_status(featureStatus), m_owner(std::move(ownerExtension)), m_busy(std::move(busyCallForwardingStatus)),
          m_noReply(std::move(noReplyCallForwardingStatus)),
          m_unconditional(std::move(unconditionalCallForwardingStatus)) {}

    KXFeatureStatus status() const { return m_status; } // on or off
    QString ownerExtension() const { return m_owner; }
    // The pointer comes back as the constructor received it, without a null check here or there;
    // the other two conditions behave alike.
    std::shared_ptr<KXCallForwardingStatus> busyCallForwardingStatus() const { return m_busy; }
    std::shared_ptr<KXCallForwardingStatus> noReplyCallForwardingStatus() const { return m_noReply; }
    std::shared_ptr<KXCallForwardingStatus> unconditionalCallForwardingStatus() const { return m_unconditional; }

private:
    // Given by the caller and not worked out from the three conditions, so the two can differ.
    KXFeatureStatus m_status = KXFeatureStatus::Off;
    QString m_owner;
    std::shared_ptr<KXCallForwardingStatus> m_busy;
    std::shared_ptr<KXCallForwardingStatus> m_noReply;
    std::shared_ptr<KXCallForwardingStatus> m_unconditional;
};
