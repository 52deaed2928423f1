#pragma once

#include "VQX3CallForwardingStatus.h"

#include <QString>

#include <memory>

class KXEnhancedCallForwardingStatus;

// The editable form of enhanced call forwarding of one extension: the feature's
// switch and the three conditions.
class VQX3EnhancedCallForwardingStatus {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedCallForwardingStatus");

    VQX3EnhancedCallForwardingStatus() = default;
    explicit VQX3EnhancedCallForwardingStatus(const std::shared_ptr<KXEnhancedCallForwardingStatus>& status);

    std::shared_ptr<KXEnhancedCallForwardingStatus> kxsdkEnhancedCallForwardingStatus() const;
    // Same owner extension (absent and empty alike) and the same three conditions; the
    // feature's switch is not compared.
    bool isEqualToKXEnhancedCallForwardingStatus(const std::shared_ptr<KXEnhancedCallForwardingStatus>& status) const;
    QString description() const;

    bool featureEnabled() const { return m_enabled; }
    void setFeatureEnabled(bool v) { m_enabled = v; }
    QString ownerExtension() const { return m_owner; }
    void setOwnerExtension(const QString& v) { m_owner = v; }
    VQX3CallForwardingStatus& busyCallForwardingStatus() { return m_busy; }
    const VQX3CallForwardingStatus& busyCallForwardingStatus() const { return m_busy; }
    void setBusyCallForwardingStatus(const VQX3CallForwardingStatus& v) { m_busy = v; }
    VQX3CallForwardingStatus& noReplyCallForwardingStatus() { return m_noReply; }
    const VQX3CallForwardingStatus& noReplyCallForwardingStatus() const { return m_noReply; }
    void setNoReplyCallForwardingStatus(const VQX3CallForwardingStatus& v) { m_noReply = v; }
    VQX3CallForwardingStatus& unconditionalCallForwardingStatus() { return m_unconditional; }
    const VQX3CallForwardingStatus& unconditionalCallForwardingStatus() const { return m_unconditional; }
    void setUnconditionalCallForwardingStatus(const VQX3CallForwardingStatus& v) { m_unconditional = v; }

private:
    bool m_enabled = false;
    QString m_owner;
    VQX3CallForwardingStatus m_busy;
    VQX3CallForwardingStatus m_noReply;
    VQX3CallForwardingStatus m_unconditional;
};
