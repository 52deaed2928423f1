#pragma once

#include "VQX3EWSWeakDelegates.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class VQX3EWSSubscriptionInfo;
class VQX3Timer;

class VQX3EWSSubscriptionInfoDelegate {
public:
    virtual ~VQX3EWSSubscriptionInfoDelegate() = default;
    virtual void ewsSubscriptionInfoDidBecomeInvalid(VQX3EWSSubscriptionInfo&) {}
};

// A streaming subscription of the calendar server: valid from creation until it
// expires or its owner invalidates it, and never valid again. Delegates are held
// weakly, so the owner that observes its own record makes no cycle.
class VQX3EWSSubscriptionInfo : public std::enable_shared_from_this<VQX3EWSSubscriptionInfo> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSSubscriptionInfo");

    // Nothing for an empty identifier. An expiry other than 0 invalidates the record,
    // with notification, when that many seconds have passed.
    static std::shared_ptr<VQX3EWSSubscriptionInfo> make(const QString& subscriptionId, double expirationTime);
    ~VQX3EWSSubscriptionInfo();

    const QString& subscriptionId() const { return m_subscriptionId; }
    bool isValid() const { return m_valid; }
    // The expiry timer's fire date; null without a timer or once invalid.
    QDateTime expirationDate() const;

    void addDelegate(const std::shared_ptr<VQX3EWSSubscriptionInfoDelegate>& delegate);
    void removeDelegate(const std::shared_ptr<VQX3EWSSubscriptionInfoDelegate>& delegate);
    // Once only: clears validity, stops the timer and, when asked, tells the delegates.
    void invalidateAndNotify(bool notify);
    QString description() const;

    explicit VQX3EWSSubscriptionInfo(QString subscriptionId);

private:
    QString m_subscriptionId;
    bool m_valid = true;
    std::unique_ptr<VQX3Timer> m_timer;
    VQX3EWSWeakDelegates<VQX3EWSSubscriptionInfoDelegate> m_delegates;
};
