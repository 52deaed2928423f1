#include "KXPresenceService.h"

#include "KXPidf.h"
#include "KXSipPresenceAccessList.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"

namespace {

SimulatedPresenceServer& presenceServer() { return SimulatedDeployment::shared().store<SimulatedPresenceServer>(); }

KXPresencePtr presenceFrom(const SimulatedPresence& p) {
    auto presence = std::make_shared<KXPresence>();
    presence->setManualState(KXPresenceState(p.manualState));
    presence->setOverallState(KXPresenceState(p.overallState));
    presence->setCalendarState(KXPresenceState(p.calendarState));
    presence->setCalendarEndDate(p.calendarEndDate);
    presence->setNote(p.note);
    presence->setLocationMode(p.locationMode);
    presence->setSupportedOptions(7);
    return presence;
}

QList<KXPresenceWatcherPtr> watchersFrom(const QList<SimulatedWatcher>& list) {
    QList<KXPresenceWatcherPtr> result;
    for (const auto& w : list) {
        result.append(std::make_shared<KXPresenceWatcher>(w.presenceAddress, w.displayName));
    }
    return result;
}

} // namespace

// --- Access list ---------------------------------------------------------------

int KXPresenceAccessControlList::presenceACLPolicy() const {
    return m_sip ? Sip::ConfirmPolicy : presenceServer().policy(m_userAddress);
}

QList<KXPresenceWatcherPtr> KXPresenceAccessControlList::allowedPresenceWatchers() const {
    return m_sip ? m_sip->allowed() : watchersFrom(presenceServer().allowedWatchers(m_userAddress));
}

QList<KXPresenceWatcherPtr> KXPresenceAccessControlList::blockedPresenceWatchers() const {
    return m_sip ? m_sip->blocked() : watchersFrom(presenceServer().blockedWatchers(m_userAddress));
}

void KXPresenceAccessControlList::useSipServer(const std::shared_ptr<KXCallBackend>& sipAgent,
                                               RulesServer rulesServer) {
    m_sip = std::make_shared<Sip>(weak_from_this(), m_userAddress, std::move(rulesServer));
    m_sip->start(sipAgent);
}

void KXPresenceAccessControlList::setPresenceAccessControlDelegate(
    std::weak_ptr<KXPresenceAccessControlDelegate> delegate) {
    const bool fresh = !delegate.expired() && delegate.lock() != m_accessDelegate.lock();
    m_accessDelegate = std::move(delegate);
    if (!fresh) {
        return;
    }
    std::weak_ptr<KXPresenceAccessControlList> weak = weak_from_this();
    dispatchMain([weak] {
        auto self = weak.lock();
        const auto delegate = self ? self->m_accessDelegate.lock() : nullptr;
        if (delegate) {
            delegate->presenceAccessControlListDidChangeAllowedWatchers(self, self->allowedPresenceWatchers(),
                                                                        self->blockedPresenceWatchers());
        }
    });
}

void KXPresenceAccessControlList::setPresenceWatcherRequestDelegate(
    std::weak_ptr<KXPresenceWatcherRequestDelegate> delegate) {
    const bool fresh = !delegate.expired() && delegate.lock() != m_requestDelegate.lock();
    m_requestDelegate = std::move(delegate);
    if (!fresh) {
        return;
    }
    std::weak_ptr<KXPresenceAccessControlList> weak = weak_from_this();
    const auto open = m_sip ? m_sip->pending() : watchersFrom(presenceServer().pendingWatchers(m_userAddress));
    dispatchMain([weak, open] {
        if (auto self = weak.lock()) {
            for (const auto& watcher : open) {
                self->reportRequest(watcher, false);
            }
        }
    });
}

void KXPresenceAccessControlList::allowPresenceWatcher(const KXPresenceWatcherPtr& watcher,
                                                       CompletionHandler completionHandler) {
    change(watcher, true, std::move(completionHandler));
}

void KXPresenceAccessControlList::blockPresenceWatcher(const KXPresenceWatcherPtr& watcher,
                                                       CompletionHandler completionHandler) {
    change(watcher, false, std::move(completionHandler));
}

void KXPresenceAccessControlList::change(const KXPresenceWatcherPtr& watcher, bool allow,
                                         CompletionHandler completionHandler) {
    if (m_sip) {
        m_sip->change(watcher, allow, std::move(completionHandler));
        return;
    }
    std::optional<Error> error;
    if (!watcher) {
        error = Error(KXPresenceService::ErrorDomain, 2, QStringLiteral("No watcher"));
    } else {
        const QString refused = presenceServer().setWatcherAllowed(m_userAddress, watcher->presenceAddress(), allow);
        if (!refused.isEmpty()) {
            error = Error(KXPresenceService::ErrorDomain, 3, refused);
        }
    }
    std::weak_ptr<KXPresenceAccessControlList> weak = weak_from_this();
    dispatchMain([weak, error, handler = std::move(completionHandler)] {
        if (handler) {
            handler(error);
        }
        if (!error) {
            if (auto self = weak.lock()) {
                self->reportWatchersChanged();
            }
        }
    });
}

void KXPresenceAccessControlList::reportRequest(const KXPresenceWatcherPtr& watcher, bool cancelled) {
    if (auto delegate = m_requestDelegate.lock()) {
        auto self = shared_from_this();
        if (cancelled) {
            delegate->presenceAccessControlListDidCancelRequestFromPresenceWatcher(self, watcher);
        } else {
            delegate->presenceAccessControlListDidReceiveRequestFromPresenceWatcher(self, watcher);
        }
    }
}

void KXPresenceAccessControlList::reportWatchersChanged() {
    if (auto delegate = m_accessDelegate.lock()) {
        delegate->presenceAccessControlListDidChangeAllowedWatchers(shared_from_this(), allowedPresenceWatchers(),
                                                                    blockedPresenceWatchers());
    }
}

void KXPresenceAccessControlList::reportPolicyChanged(int policy) {
    if (auto delegate = m_accessDelegate.lock()) {
        delegate->presenceAccessControlListDidChangeACLPolicy(shared_from_this(), policy);
    }
}

// --- Service -------------------------------------------------------------------

bool KXPresenceService::automaticModeAllowed() const { return presenceServer().isAutomaticModeAllowed(m_userAddress); }

int KXPresenceService::presenceNoteMaxTextLength() const { return presenceServer().noteMaxTextLength(m_userAddress); }

class KXPresenceService::Listener : public SimulatedPresenceListener {
public:
    explicit Listener(std::weak_ptr<KXPresenceService> service) : m_service(std::move(service)) {}

    void availabilityChanged(bool available) override {
        later([available](KXPresenceService& s) { s.setAvailable(available); });
    }
    void selfPresenceChanged(const SimulatedPresence& presence) override {
        auto reported = presenceFrom(presence);
        later([reported](KXPresenceService& s) { s.receiveSelfPresence(reported); });
    }
    void watcherRequested(const SimulatedWatcher& w) override {
        auto watcher = std::make_shared<KXPresenceWatcher>(w.presenceAddress, w.displayName);
        later([watcher](KXPresenceService& s) { s.m_accessList->reportRequest(watcher, false); });
    }
    void watcherRequestCancelled(const SimulatedWatcher& w) override {
        auto watcher = std::make_shared<KXPresenceWatcher>(w.presenceAddress, w.displayName);
        later([watcher](KXPresenceService& s) { s.m_accessList->reportRequest(watcher, true); });
    }
    void policyChanged(int policy) override {
        later([policy](KXPresenceService& s) { s.m_accessList->reportPolicyChanged(policy); });
    }

private:
    void later(std::function<void(KXPresenceService&)> work) {
        std::weak_ptr<KXPresenceService> weak = m_service;
        dispatchMain([weak, work = std::move(work)] {
            if (auto service = weak.lock()) {
                work(*service);
            }
        });
    }
    std::weak_ptr<KXPresenceService> m_service;
};

std::shared_ptr<KXPresenceService> KXPresenceService::create(const QString& userAddress) {
    auto service = std::shared_ptr<KXPresenceService>(new KXPresenceService(userAddress));
    service->m_listener = std::make_shared<Listener>(service);
    presenceServer().addListener(userAddress, service->m_listener);
    return service;
}

std::shared_ptr<KXPresenceService> KXPresenceService::create(const QString& userAddress,
                                                             std::weak_ptr<KXCallBackend> sipAgent,
                                                             KXPresenceAccessControlList::RulesServer rulesServer) {
    auto service = std::shared_ptr<KXPresenceService>(new KXPresenceService(userAddress));
    service->m_sipAgent = std::move(sipAgent);
    service->m_overSip = true;
    service->m_rulesServer = std::move(rulesServer);
    return service;
}

KXPresenceService::KXPresenceService(QString userAddress)
    : m_userAddress(std::move(userAddress)),
      m_accessList(std::make_shared<KXPresenceAccessControlList>(m_userAddress)) {}

KXPresenceService::~KXPresenceService() {
    if (m_listener) {
        presenceServer().removeListener(m_userAddress, m_listener.get());
    }
}

void KXPresenceService::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    std::weak_ptr<KXPresenceService> weak = weak_from_this();
    dispatchMain([weak] {
        auto self = weak.lock();
        if (self && self->m_overSip) {
            // The user's presence goes to the SIP server with each change; its watchers
            // come from the server's presence agent.
            self->m_accessList->useSipServer(self->m_sipAgent.lock(), self->m_rulesServer);
            self->setAvailable(true);
            return;
        }
        if (!self || !presenceServer().isAvailable(self->m_userAddress)) {
            return;
        }
        self->setAvailable(true);
        if (presenceServer().hasPresence(self->m_userAddress)) {
            self->receiveSelfPresence(presenceFrom(presenceServer().presenceOf(self->m_userAddress)));
        }
    });
}

void KXPresenceService::publishPresence(const KXPresencePtr& presence) {
    if (!presence) {
        return;
    }
    if (m_overSip) {
        publishOverSip(presence);
        return;
    }
    SimulatedPresence published;
    published.manualState = int(presence->manualState());
    published.note = presence->note();
    published.locationMode = presence->locationMode();
    published.calendarState = int(presence->calendarState());
    published.calendarEndDate = presence->calendarEndDate();
    const QString refused = presenceServer().publish(m_userAddress, published);
    std::weak_ptr<KXPresenceService> weak = weak_from_this();
    dispatchMain([weak, presence, refused] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto delegate = self->m_delegate.lock()) {
            if (refused.isEmpty()) {
                delegate->presenceServiceDidPublishPresence(self, presence);
            } else {
                delegate->presenceServiceDidFailToPublishPresence(self, presence,
                                                                  Error(ErrorDomain, PublishRefusedCode, refused));
            }
        }
    });
}

void KXPresenceService::publishOverSip(const KXPresencePtr& presence) {
    std::weak_ptr<KXPresenceService> weak = weak_from_this();
    auto answer = [weak, presence](int code) {
        auto self = weak.lock();
        auto delegate = self ? self->m_delegate.lock() : nullptr;
        if (!delegate) {
            return;
        }
        if (code != 0) {
            delegate->presenceServiceDidFailToPublishPresence(self, presence, KXMakeError(code));
            return;
        }
        delegate->presenceServiceDidPublishPresence(self, presence);
        // What the server now holds is what the user chose.
        auto held = std::make_shared<KXPresence>(*presence);
        held->setOverallState(presence->manualState());
        held->setSupportedOptions(7);
        self->receiveSelfPresence(held);
    };
    auto agent = m_sipAgent.lock();
    if (!agent) {
        dispatchMain([answer] { answer(KXErrorNotRegistered); });
        return;
    }
    const QString entity =
        m_userAddress.startsWith(QStringLiteral("sip:")) ? m_userAddress : QStringLiteral("sip:") + m_userAddress;
    agent->publishPresence(KXPidf::document(entity, presence->manualState(), presence->note()), answer);
}

void KXPresenceService::setAvailable(bool available) {
    if (m_available == available) {
        return;
    }
    m_available = available;
    if (auto delegate = m_delegate.lock()) {
        if (available) {
            delegate->presenceServiceAvailable(shared_from_this());
        } else {
            delegate->presenceServiceUnavailable(shared_from_this());
        }
    }
}

void KXPresenceService::receiveSelfPresence(const KXPresencePtr& presence) {
    if (auto delegate = m_delegate.lock()) {
        delegate->presenceServiceDidReceiveSelfPresence(shared_from_this(), presence);
    }
}
