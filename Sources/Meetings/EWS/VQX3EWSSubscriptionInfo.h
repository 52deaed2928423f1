#pragma once

#include <QString>

#include <memory>

class VQX3Timer;

// A streaming subscription of the calendar server; valid until its expiry.
class VQX3EWSSubscriptionInfo {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSSubscriptionInfo");

    // Nothing for an empty identifier. An expiry other than 0 invalidates the record
    // when that many seconds have passed.
    static std::shared_ptr<VQX3EWSSubscriptionInfo> make(const QString& subscriptionId, double expirationTime);
    ~VQX3EWSSubscriptionInfo();

    const QString& subscriptionId() const { return m_subscriptionId; }
    bool isValid() const { return m_valid; }
    void invalidate() { m_valid = false; }
    QString description() const { return QStringLiteral("{ SubscriptionInfo IsValid=%1 }").arg(m_valid); }

    explicit VQX3EWSSubscriptionInfo(QString subscriptionId);

private:
    QString m_subscriptionId;
    bool m_valid = true;
    std::unique_ptr<VQX3Timer> m_timer;
};
