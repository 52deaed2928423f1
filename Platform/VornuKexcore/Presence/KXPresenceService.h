#pragma once

#include "KXPresence.h"
#include "KXPresenceAccessControlList.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QList>
#include <QString>

#include <memory>

class KXCallBackend;
class KXPresenceService;

class KXPresenceServiceDelegate {
public:
    virtual ~KXPresenceServiceDelegate() = default;
    virtual void presenceServiceDidPublishPresence(const std::shared_ptr<KXPresenceService>&, const KXPresencePtr&) {}
    virtual void presenceServiceDidFailToPublishPresence(const std::shared_ptr<KXPresenceService>&,
                                                         const KXPresencePtr&, const Error&) {}
    virtual void presenceServiceDidReceiveSelfPresence(const std::shared_ptr<KXPresenceService>&,
                                                       const KXPresencePtr&) {}
    virtual void presenceServiceAvailable(const std::shared_ptr<KXPresenceService>&) {}
    virtual void presenceServiceUnavailable(const std::shared_ptr<KXPresenceService>&) {}
};

// The presence service of one signed-in user: publishes the user's own presence,
// reports it back as the server holds it, and keeps the access list. A user of a real
// SIP server publishes through the SIP agent (PUBLISH of a PIDF document) to the
// server's presence agent. Every callback comes later on the main thread, never inside
// the call that caused it.
class KXPresenceService : public std::enable_shared_from_this<KXPresenceService> {
public:
    // Error domain and code of a refused publish.
    inline static const QString ErrorDomain = QStringLiteral("KXPresenceServiceErrorDomain");
    static constexpr int PublishRefusedCode = 1;

    static std::shared_ptr<KXPresenceService> create(const QString& userAddress);
    // Over a real SIP server: published and watched through the SIP agent, with the access
    // list's answers written to the rules server.
    static std::shared_ptr<KXPresenceService> create(const QString& userAddress, std::weak_ptr<KXCallBackend> sipAgent,
                                                     KXPresenceAccessControlList::RulesServer rulesServer = {});
    ~KXPresenceService();
    KXPresenceService(const KXPresenceService&) = delete;
    KXPresenceService& operator=(const KXPresenceService&) = delete;

    void setDelegate(std::weak_ptr<KXPresenceServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXPresenceServiceDelegate> delegate() const { return m_delegate.lock(); }
    bool hasDelegate() const { return !m_delegate.expired(); }

    // Connects to the server; reports the availability and the own presence.
    void start();
    void publishPresence(const KXPresencePtr& presence);

    bool serviceAvailable() const { return m_available; }
    bool serviceConfigured() const { return true; }
    // Whether the deployment offers the automatic mode (the state follows calls and
    // meetings) besides the manual states.
    bool automaticModeAllowed() const;
    // The longest note the server takes, in characters; 0 when it sets no limit.
    int presenceNoteMaxTextLength() const;
    QList<KXPresenceState> manualPresenceStates() const {
        using S = KXPresenceState;
        return {S::Available, S::Busy, S::Away, S::DoNotDisturb, S::OutOfOffice, S::Offline};
    }
    // How long the user may be idle before the state turns to Away, in seconds.
    double autoAwayTimeout() const { return m_autoAwayTimeout; }
    void setAutoAwayTimeout(double seconds) { m_autoAwayTimeout = seconds; }
    std::shared_ptr<KXCapability> presenceAccessControlListCapability() const {
        return KXCapability::when(m_available, KXCapabilityDenialReason::InvalidState);
    }
    std::shared_ptr<KXPresenceAccessControlList> presenceAccessControlList() const { return m_accessList; }
    QString userAddress() const { return m_userAddress; }

private:
    class Listener;
    explicit KXPresenceService(QString userAddress);
    void setAvailable(bool available);
    void receiveSelfPresence(const KXPresencePtr& presence);
    void publishOverSip(const KXPresencePtr& presence);

    QString m_userAddress;
    std::weak_ptr<KXPresenceServiceDelegate> m_delegate;
    std::shared_ptr<KXPresenceAccessControlList> m_accessList;
    std::shared_ptr<Listener> m_listener;
    std::weak_ptr<KXCallBackend> m_sipAgent;
    KXPresenceAccessControlList::RulesServer m_rulesServer;
    bool m_overSip = false;
    bool m_available = false;
    bool m_started = false;
    double m_autoAwayTimeout = 600;
};
