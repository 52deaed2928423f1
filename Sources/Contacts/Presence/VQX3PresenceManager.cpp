/*
 * Connects a presence service to the rest of the application: it publishes the user's own
 * presence, keeps the pending, allowed and blocked followers, and asks the user about new follow
 * requests. Service callbacks update the members and are then passed on through the notification
 * center. Access list delegates are registered late, by a timer or by the first read of a follower
 * list, whichever comes first. Requests for toasts pass from m_awaiting to m_notified, with
 * m_lastNotified recording what the latest toast covered. Timers, answers and button handlers hold
 * weak pointers, so none of them keeps the manager alive.
 */
#include "VQX3PresenceManager.h"

#include "VQX3Presence.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Core/VQX3AlertService.h"

namespace {

// While this slot holds a function, it answers every configuration question in place of the
// client.
SharedSlot<VQX3PresenceManager::ConfigurationValueProvider>& valueProvider() {
    static SharedSlot<VQX3PresenceManager::ConfigurationValueProvider> slot;
    return slot;
}

// The managers alive in the process, for the contacts' question whether presence is up.
SharedSlot<std::vector<std::weak_ptr<VQX3PresenceManager>>>& liveManagers() {
    static SharedSlot<std::vector<std::weak_ptr<VQX3PresenceManager>>> slot;
    return slot;
}

// Tries the provider first, then walks from the client to its configuration data. A null at any
// step gives an invalid QVariant, which the callers read as false.
QVariant configurationValue(const VQXLClient* client, const QString& keyPath) {
    if (const auto& provider = *valueProvider()) {
        return provider(keyPath);
    }
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    return data ? data->valueForKeyPath(keyPath) : QVariant();
}

// Watchers count as the same when their addresses match, even if the service delivers separate
// objects. A null matches nothing, not even another null.
bool sameAddress(const KXPresenceWatcherPtr& a, const KXPresenceWatcherPtr& b) {
    return a && b && (a == b || a->presenceAddress() == b->presenceAddress());
}

bool containsWatcher(const QList<KXPresenceWatcherPtr>& list, const KXPresenceWatcherPtr& watcher) {
    return std::any_of(list.begin(), list.end(), [&](const auto& w) { return sameAddress(w, watcher); });
}

// Removes every entry with the watcher's address, not just the identical object.
void removeWatcher(QList<KXPresenceWatcherPtr>& list, const KXPresenceWatcherPtr& watcher) {
    list.removeIf([&](const auto& w) { return sameAddress(w, watcher); });
}

QString textOf(const char* key, const char* english) { return VQX3LocalizedString(key, english); }

} // namespace

std::shared_ptr<VQX3PresenceManager> VQX3PresenceManager::create(const std::shared_ptr<KXUser>& user,
                                                                 std::shared_ptr<VQXLClient> client) {
    return create(user ? user->presenceService() : nullptr, std::move(client));
}

// Construction goes through here because the service and the timers need weak pointers to the
// manager, and those exist only once a shared_ptr owns it.
std::shared_ptr<VQX3PresenceManager> VQX3PresenceManager::create(const std::shared_ptr<KXPresenceService>& service,
                                                                 std::shared_ptr<VQXLClient> client) {
    auto manager = std::shared_ptr<VQX3PresenceManager>(new VQX3PresenceManager(service, std::move(client)));
    auto& live = *liveManagers();
    // Entries of destroyed managers are swept on each creation, so the list doesn't grow with
    // every manager ever made.
    std::erase_if(live, [](const auto& weak) { return weak.expired(); });
    live.push_back(manager);
    if (service) {
        service->setDelegate(manager);
    }
    VQX3Log::debug(
        QStringLiteral("[%@] Presence manager has been created from presence service %@. { Called from: %@ }"),
        ClassName, VQX3PresenceService::description(service.get()), manager->description());
    return manager;
}

// The outgoing presence starts as a blank object, so a state or note can be published before the
// server has reported one.
VQX3PresenceManager::VQX3PresenceManager(std::shared_ptr<KXPresenceService> service, std::shared_ptr<VQXLClient> client)
    : m_presenceService(std::move(service)), m_client(std::move(client)),
      m_outgoingPresence(std::make_shared<KXPresence>()) {}

// Repeats the detaching done in cleanup(), for managers destroyed without it. After cleanup() the
// service pointer is null and that part is skipped.
VQX3PresenceManager::~VQX3PresenceManager() {
    VQX3Log::debug(QStringLiteral("[%@] Presence manager will be removed. { Called from: %@ }"), ClassName,
                   description());
    stopACLPresenceTimer();
    stopNotificationDelayTimer();
    if (m_presenceService) {
        m_presenceService->setDelegate({});
        if (auto list = m_presenceService->presenceAccessControlList()) {
            list->setPresenceAccessControlDelegate({});
            list->setPresenceWatcherRequestDelegate({});
        }
    }
}

// Passing an empty function removes the override, and lookups go to the client again.
void VQX3PresenceManager::setConfigurationValueProvider(ConfigurationValueProvider provider) {
    *valueProvider() = std::move(provider);
}

// --- Own presence ----------------------------------------------------------------

void VQX3PresenceManager::updatePresenceState(KXPresenceState state, const QString& note, int locationMode) {
    // Both pointers are gone after cleanup(), so a late call from the interface does nothing.
    if (!m_presenceService || !m_outgoingPresence) {
        return;
    }
    m_outgoingPresence->setManualState(state);
    m_outgoingPresence->setSupportedOptions(7);
    m_outgoingPresence->setLocationMode(locationMode);
    m_outgoingPresence->setNote(note);
    publishOutgoing();
}

// Changes the note alone: state and location mode stay as they are in the outgoing copy, normally
// those the server last reported.
void VQX3PresenceManager::updatePresenceNote(const QString& note) {
    if (!m_presenceService || !m_outgoingPresence) {
        return;
    }
    m_outgoingPresence->setNote(note);
    m_outgoingPresence->setSupportedOptions(7);
    publishOutgoing();
}

void VQX3PresenceManager::publishOutgoing() {
    VQX3Log::debug(QStringLiteral("[%@] Publishing presence %@. { Called from: %@ }"), ClassName,
                   VQX3Presence::description(m_outgoingPresence.get()), description());
    // The service gets its own copy: what is shown stays the last reported presence
    // until the server answers with a new one.
    m_presenceService->publishPresence(std::make_shared<KXPresence>(*m_outgoingPresence));
}

bool VQX3PresenceManager::isPresenceAvailable() const {
    return m_presenceService && m_presenceService->serviceAvailable();
}

// One available manager is enough. An expired weak pointer counts as not available, so the list
// needs no sweep here.
bool VQX3PresenceManager::isAnyPresenceAvailable() {
    const auto& live = *liveManagers();
    return std::any_of(live.begin(), live.end(), [](const auto& weak) {
        const auto manager = weak.lock();
        return manager && manager->isPresenceAvailable();
    });
}

// Ends the manager's work while others may still hold it. The delegates have to be detached before
// the service pointer is dropped, since the access list is reached through it. Afterwards
// availability reads false and publishing returns early.
void VQX3PresenceManager::cleanup() {
    VQX3Log::debug(QStringLiteral("[%@] Cleaning. { Called from: %@ }"), ClassName, description());
    stopACLPresenceTimer();
    stopNotificationDelayTimer();
    if (m_presenceService) {
        m_presenceService->setDelegate({});
        if (auto list = m_presenceService->presenceAccessControlList()) {
            list->setPresenceAccessControlDelegate({});
            list->setPresenceWatcherRequestDelegate({});
        }
    }
    m_pending.reset();
    m_allowed.reset();
    m_blocked.reset();
    m_awaiting.clear();
    m_notified.clear();
    m_lastNotified.reset();
    m_currentPresence.reset();
    m_outgoingPresence.reset();
    m_presenceService.reset();
}

// Called from the destructor and after cleanup() too, so it must work without a service.
QString VQX3PresenceManager::description() const {
    return cocoaFormat(QStringLiteral("%@=%p { isAvailable=%hhd, service=%p }"), ClassName,
                       static_cast<const void*>(this), isPresenceAvailable(),
                       static_cast<const void*>(m_presenceService.get()));
}

// Needs SIP enabled and the other switch off. With no configuration both read false, so the result
// is false.
bool VQX3PresenceManager::shouldListenForPresenceACLEvents() const {
    return configurationValue(m_client.get(), QStringLiteral("sipConfiguration.sipEnabled")).toBool() &&
           !configurationValue(m_client.get(), QStringLiteral("sipConfiguration.enableMirrowel")).toBool();
}

// Three conditions must hold together: a service, an access list capability that is allowed, and a
// configuration that wants the events. The service is tested first because the capability is read
// from it.
bool VQX3PresenceManager::aclConditionsHold() const {
    return m_presenceService && KXCapability::isAllowed(m_presenceService->presenceAccessControlListCapability()) &&
           shouldListenForPresenceACLEvents();
}

// Only logs. The presence shown changes when the server reports it through
// presenceServiceDidReceiveSelfPresence().
void VQX3PresenceManager::presenceServiceDidPublishPresence(const std::shared_ptr<KXPresenceService>& service,
                                                            const KXPresencePtr& presence) {
    VQX3Log::debug(QStringLiteral("[%@] Presence service %@ did publish presence %@. { Called from: %@ }"), ClassName,
                   VQX3PresenceService::description(service.get()), VQX3Presence::description(presence.get()),
                   description());
}

void VQX3PresenceManager::presenceServiceDidFailToPublishPresence(const std::shared_ptr<KXPresenceService>& service,
                                                                  const KXPresencePtr& presence, const Error& error) {
    VQX3Log::debug(QStringLiteral("[%@] Presence service %@ did fail to publish presence %@: %@. { Called from: %@ }"),
                   ClassName, VQX3PresenceService::description(service.get()),
                   VQX3Presence::description(presence.get()), error.description(), description());
    // A callback from a service this manager doesn't hold is logged but must not change its state.
    if (service != m_presenceService) {
        return;
    }
    // The refused values go: the next publish starts from what the server holds.
    m_outgoingPresence =
        m_currentPresence ? std::make_shared<KXPresence>(*m_currentPresence) : std::make_shared<KXPresence>();
    // The object is the refused manual state as a number, or an invalid QVariant when the callback
    // brought no presence.
    NotificationCenter::defaultCenter().post(DidFailToPublishPresenceNotification,
                                             presence ? QVariant(int(presence->manualState())) : QVariant(),
                                             {{QStringLiteral("error"), error.localizedDescription()}});
    VQX3AlertService::shared().showAlertWithMessage(
        textOf("VQX3Presence.title.publish_failed", "Your presence could not be changed at this time."),
        VQX3AlertImageType::Error, QStringList{textOf("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
        QStringLiteral("VQX3MainWindowIdentifier"), [](qint64) {});
}

void VQX3PresenceManager::presenceServiceDidReceiveSelfPresence(const std::shared_ptr<KXPresenceService>& service,
                                                                const KXPresencePtr& presence) {
    VQX3Log::debug(QStringLiteral("[%@] Presence service %@ did receive self presence %@. { Called from: %@ }"),
                   ClassName, VQX3PresenceService::description(service.get()),
                   VQX3Presence::description(presence.get()), description());
    if (service != m_presenceService || !presence) {
        return;
    }
    m_currentPresence = presence;
    // A separate copy, so that edits for the next publish don't alter the presence kept as
    // current.
    m_outgoingPresence = std::make_shared<KXPresence>(*presence);
    NotificationCenter::defaultCenter().post(DidReceiveSelfPresenceNotification, QVariant::fromValue(presence));
}

void VQX3PresenceManager::presenceServiceAvailable(const std::shared_ptr<KXPresenceService>& service) {
    VQX3Log::debug(QStringLiteral("[%@] Presence service %@ is available. { Called from: %@ }"), ClassName,
                   VQX3PresenceService::description(service.get()), description());
    if (service != m_presenceService) {
        return;
    }
    if (aclConditionsHold()) {
        subscribeToPresenceACL();
    }
    // Posted after the subscription is set up: a listener that reads a follower list in response
    // ends the deferral and registers the delegates at once.
    NotificationCenter::defaultCenter().post(DidBecomeAvailableNotification, QVariant::fromValue(service));
}

void VQX3PresenceManager::presenceServiceUnavailable(const std::shared_ptr<KXPresenceService>& service) {
    VQX3Log::debug(QStringLiteral("[%@] Presence service %@ is unavailable. { Called from: %@ }"), ClassName,
                   VQX3PresenceService::description(service.get()), description());
    if (service != m_presenceService) {
        return;
    }
    if (aclConditionsHold()) {
        unsubscribeFromPresenceACL();
    }
    // Outside the condition above: toasts expire whenever the service goes away, and true removes
    // the restriction to follower requests.
    expireFollowerToasts(true);
    NotificationCenter::defaultCenter().post(DidBecomeUnavailableNotification, QVariant::fromValue(service));
}

// --- Access list -----------------------------------------------------------------

std::shared_ptr<KXPresenceAccessControlList> VQX3PresenceManager::accessList() const {
    return m_presenceService ? m_presenceService->presenceAccessControlList() : nullptr;
}

// Prepares a fresh subscription: the toast lists are emptied, a missing pending list becomes an
// empty one, and registering the delegates is put off. A pending list that already exists is kept.
void VQX3PresenceManager::subscribeToPresenceACL() {
    setupNotifications();
    // Reading the list subscribes at once when a deferral is still pending.
    if (!pendingFollowersList()) {
        m_pending = QList<KXPresenceWatcherPtr>();
    }
    // Has to follow the read above. The read ends any deferral, so in the reverse order the
    // delegates would be registered at once and the delay lost.
    startACLPresenceTimer();
}

void VQX3PresenceManager::unsubscribeFromPresenceACL() {
    clearNotifications();
    // Also clears the deferral flag; otherwise reading a follower list later would register the
    // delegates again.
    stopACLPresenceTimer();
    if (auto list = accessList()) {
        list->setPresenceAccessControlDelegate({});
        list->setPresenceWatcherRequestDelegate({});
    }
    // The lists become present but empty, rather than absent.
    m_pending = QList<KXPresenceWatcherPtr>();
    m_allowed = QList<KXPresenceWatcherPtr>();
    m_blocked = QList<KXPresenceWatcherPtr>();
}

// The callback holds the manager weakly, so a timer that fires after its destruction does nothing.
std::shared_ptr<ScheduledTimer> VQX3PresenceManager::scheduleOnce(double seconds, void (VQX3PresenceManager::*work)()) {
    std::weak_ptr<VQX3PresenceManager> weak = weak_from_this();
    return Clock::current().schedule(seconds, false, [weak, work] {
        if (auto self = weak.lock()) {
            ((*self).*work)();
        }
    });
}

void VQX3PresenceManager::cancelTimer(std::shared_ptr<ScheduledTimer>& timer) {
    if (timer) {
        timer->cancel();
    }
    timer.reset();
}

// Stopping first leaves at most one timer running. The flag is set after that call because
// stopping clears it.
void VQX3PresenceManager::startACLPresenceTimer() {
    stopACLPresenceTimer();
    m_aclDeferred = true;
    m_aclTimer = scheduleOnce(ACLSubscriptionDelay, &VQX3PresenceManager::subscribeToACLPresenceAndWatcherRequest);
}

void VQX3PresenceManager::stopACLPresenceTimer() {
    cancelTimer(m_aclTimer);
    m_aclDeferred = false;
}

// Reached from the timer and from each follower list getter; the flag lets only the first of them
// through.
void VQX3PresenceManager::subscribeToACLPresenceAndWatcherRequest() {
    if (!m_aclDeferred) {
        return;
    }
    // Clears the flag before registering, so a follower list read from within the registration
    // returns at the check above instead of coming back here.
    stopACLPresenceTimer();
    if (auto list = accessList()) {
        list->setPresenceAccessControlDelegate(weak_from_this());
        list->setPresenceWatcherRequestDelegate(weak_from_this());
    }
}

void VQX3PresenceManager::allowWatcher(const KXPresenceWatcherPtr& watcher, WatcherCompletion completion) {
    changeWatcher(watcher, true, std::move(completion));
}

void VQX3PresenceManager::blockWatcher(const KXPresenceWatcherPtr& watcher, WatcherCompletion completion) {
    changeWatcher(watcher, false, std::move(completion));
}

// Sends the change to the server and touches the local lists only after a successful answer. The
// completion then sees the updated lists; on an error it gets the error and the lists are
// unchanged.
void VQX3PresenceManager::changeWatcher(const KXPresenceWatcherPtr& watcher, bool allow, WatcherCompletion completion) {
    auto list = accessList();
    // Without an access list the caller is answered immediately, before this method returns, and
    // no request is sent.
    if (!list) {
        if (completion) {
            completion(Error(KXPresenceService::ErrorDomain, 5, QStringLiteral("Not connected")));
        }
        return;
    }
    std::weak_ptr<VQX3PresenceManager> weak = weak_from_this();
    auto answer = [weak, watcher, allow, completion = std::move(completion)](const std::optional<Error>& error) {
        // If the manager is gone by the time the answer arrives, the answer is dropped and the
        // completion isn't called.
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!error) {
            // The three lists are optional and are dereferenced below, so each must hold a value
            // first.
            if (!self->m_pending) {
                self->m_pending = QList<KXPresenceWatcherPtr>();
            }
            if (!self->m_allowed) {
                self->m_allowed = QList<KXPresenceWatcherPtr>();
            }
            if (!self->m_blocked) {
                self->m_blocked = QList<KXPresenceWatcherPtr>();
            }
            removeWatcher(*self->m_pending, watcher);
            // A follower may be in only one of the two lists: allowing a blocked one takes it out
            // of m_blocked here and adds it to m_allowed below.
            removeWatcher(allow ? *self->m_blocked : *self->m_allowed, watcher);
            // Brings the toasts into line as well: the decided request leaves them, and what still
            // waits is shown anew.
            self->removePendingWatchers({watcher});
            auto& target = allow ? *self->m_allowed : *self->m_blocked;
            // The service may already have reported the new lists through its delegate, so the
            // watcher is added only if its address is absent.
            if (!containsWatcher(target, watcher)) {
                target.append(watcher);
            }
            self->notifyFollowersUpdatedAndPolicyDidChange(false);
        }
        if (completion) {
            completion(error);
        }
    };
    if (allow) {
        list->allowPresenceWatcher(watcher, std::move(answer));
    } else {
        list->blockPresenceWatcher(watcher, std::move(answer));
    }
}

void VQX3PresenceManager::notifyFollowersUpdatedAndPolicyDidChange(bool policyDidChange) {
    NotificationCenter::defaultCenter().post(FollowersUpdatedNotification, QVariant(),
                                             {{PolicyDidChangeNotificationKey, policyDidChange}});
}

// Values outside 0 to 3 are reported as 1, so 4 and -1 both give 1. Without an access list the
// result is 0.
int VQX3PresenceManager::presenceACLPolicy() const {
    auto list = accessList();
    const int policy = list ? list->presenceACLPolicy() : 0;
    VQX3Log::debug(QStringLiteral("[%@] Presence service ACL Policy %ld. { Called from: %@ }"), ClassName,
                   qint64(policy), description());
    return policy >= 0 && policy <= 3 ? policy : 1;
}

// Flattens an absent list to an empty one, for callers that needn't tell the two apart.
QList<KXPresenceWatcherPtr> VQX3PresenceManager::pendingFollowers() {
    return pendingFollowersList().value_or(QList<KXPresenceWatcherPtr>());
}

QList<KXPresenceWatcherPtr> VQX3PresenceManager::allowedFollowers() {
    return allowedFollowersList().value_or(QList<KXPresenceWatcherPtr>());
}

QList<KXPresenceWatcherPtr> VQX3PresenceManager::blockedFollowers() {
    return blockedFollowersList().value_or(QList<KXPresenceWatcherPtr>());
}

// Reading has a side effect: it ends a pending deferral and registers the delegates now. The value
// is read afterwards, so anything delivered during the registration is included.
std::optional<QList<KXPresenceWatcherPtr>> VQX3PresenceManager::pendingFollowersList() {
    subscribeToACLPresenceAndWatcherRequest();
    return m_pending;
}

std::optional<QList<KXPresenceWatcherPtr>> VQX3PresenceManager::allowedFollowersList() {
    subscribeToACLPresenceAndWatcherRequest();
    return m_allowed;
}

std::optional<QList<KXPresenceWatcherPtr>> VQX3PresenceManager::blockedFollowersList() {
    subscribeToACLPresenceAndWatcherRequest();
    return m_blocked;
}

// Replaces both lists with what the service reports, so local additions from changeWatcher() last
// only until the next report.
void VQX3PresenceManager::presenceAccessControlListDidChangeAllowedWatchers(
    const std::shared_ptr<KXPresenceAccessControlList>&, const QList<KXPresenceWatcherPtr>& allowed,
    const QList<KXPresenceWatcherPtr>& blocked) {
    m_allowed = allowed;
    m_blocked = blocked;
    notifyFollowersUpdatedAndPolicyDidChange(false);
}

void VQX3PresenceManager::presenceAccessControlListDidChangeACLPolicy(
    const std::shared_ptr<KXPresenceAccessControlList>& list, int) {
    // With no list the old followers are kept, yet listeners still learn of the policy change.
    if (list) {
        m_allowed = list->allowedPresenceWatchers();
        m_blocked = list->blockedPresenceWatchers();
    }
    notifyFollowersUpdatedAndPolicyDidChange(true);
}

void VQX3PresenceManager::presenceAccessControlListDidReceiveRequestFromPresenceWatcher(
    const std::shared_ptr<KXPresenceAccessControlList>&, const KXPresenceWatcherPtr& watcher) {
    if (watcher) {
        // The toast lists are kept apart from m_pending: a request already shown raises no second
        // toast but still belongs to the pending followers.
        handlePendingWatcherNotification(watcher);
        if (!m_pending) {
            m_pending = QList<KXPresenceWatcherPtr>();
        }
        if (!containsWatcher(*m_pending, watcher)) {
            m_pending->append(watcher);
        }
    }
    NotificationCenter::defaultCenter().post(RequestFromWatcherNotification,
                                             watcher ? QVariant::fromValue(watcher) : QVariant());
}

void VQX3PresenceManager::presenceAccessControlListDidCancelRequestFromPresenceWatcher(
    const std::shared_ptr<KXPresenceAccessControlList>&, const KXPresenceWatcherPtr& watcher) {
    if (watcher) {
        if (m_pending) {
            removeWatcher(*m_pending, watcher);
        }
        // Withdraws the toast too: if this was the only request waiting, the removal ends in
        // expiring it.
        removePendingWatchers({watcher});
    }
    NotificationCenter::defaultCenter().post(CancelRequestFromWatcherNotification,
                                             watcher ? QVariant::fromValue(watcher) : QVariant());
}

// --- Follower-request toasts -------------------------------------------------------

void VQX3PresenceManager::setupNotifications() {
    m_awaiting.clear();
    m_notified.clear();
}

// The timer goes first, so it can't fire later for the lists being emptied.
void VQX3PresenceManager::clearNotifications() {
    stopNotificationDelayTimer();
    setupNotifications();
}

// Queues a request for a toast unless its address is already waiting or was shown and dealt with.
void VQX3PresenceManager::handlePendingWatcherNotification(const KXPresenceWatcherPtr& watcher) {
    if (!watcher || containsWatcher(m_notified, watcher) || containsWatcher(m_awaiting, watcher)) {
        return;
    }
    m_awaiting.append(watcher);
    startNotificationDelayTimer();
}

void VQX3PresenceManager::startNotificationDelayTimer() {
    // A running timer is left alone. Requests arriving within its delay share one toast and don't
    // push it back.
    if (m_notificationTimer) {
        return;
    }
    m_notificationTimer = scheduleOnce(NotificationDelay, &VQX3PresenceManager::showNotificationIfNeeded);
}

void VQX3PresenceManager::stopNotificationDelayTimer() { cancelTimer(m_notificationTimer); }

// Posts one toast for all that waits: a personal one for a single request, a counted one for
// several. With nobody waiting it expires the follower toasts instead.
void VQX3PresenceManager::showNotificationIfNeeded() {
    // startNotificationDelayTimer() takes a set pointer for a running timer, so without this reset
    // no later request could start one.
    m_notificationTimer.reset();
    const auto count = m_awaiting.size();
    if (count == 0) {
        expireFollowerToasts(false);
    } else if (count == 1) {
        postSinglePendingWatcherNotification(m_awaiting.first());
    } else {
        postMultiplePendingWatcherNotification(int(count));
    }
    // Remembers exactly whom this toast covers, so closing it doesn't swallow requests that come
    // in later.
    m_lastNotified = m_awaiting;
}

// Forgets the watchers in both toast lists, so a new request from one of them can raise a toast
// again. The toast is then rebuilt without waiting for the timer: with three waiting and one
// removed, the counted toast is posted for 2.
void VQX3PresenceManager::removePendingWatchers(const QList<KXPresenceWatcherPtr>& watchers) {
    for (const auto& watcher : watchers) {
        removeWatcher(m_notified, watcher);
        removeWatcher(m_awaiting, watcher);
    }
    stopNotificationDelayTimer();
    showNotificationIfNeeded();
}

// Marks as notified those the last toast covered. If it showed A and B and C came afterwards, A
// and B move to m_notified while C stays in m_awaiting for the next toast.
void VQX3PresenceManager::refreshPendingRequests() {
    for (const auto& watcher : m_lastNotified.value_or(QList<KXPresenceWatcherPtr>())) {
        if (!containsWatcher(m_notified, watcher)) {
            m_notified.append(watcher);
        }
        removeWatcher(m_awaiting, watcher);
    }
}

// Leaving out the type key asks for every kind of toast to expire; with the key only follower
// requests are meant.
void VQX3PresenceManager::expireFollowerToasts(bool everyKind) {
    QVariantMap info;
    if (!everyKind) {
        info.insert(QStringLiteral("type"), FollowerRequestNotificationType);
    }
    NotificationCenter::defaultCenter().post(ExpireCustomUserNotificationsNotification, QVariant(), info);
}

namespace {

// One button entry of the payload. The handler is wrapped in VQX3PresenceNotificationHandler so
// that it can travel in a QVariant and be recognised by that type in the view.
QVariantMap button(const QString& text, std::function<void()> handler) {
    return {{QStringLiteral("text"), text},
            {QStringLiteral("handler"), QVariant::fromValue(VQX3PresenceNotificationHandler{std::move(handler)})}};
}

} // namespace

// Builds the toast for one follower. Allow and Block both go through allowWatcher() with a flag,
// while dismissing it decides nothing and only marks the request as notified.
void VQX3PresenceManager::postSinglePendingWatcherNotification(const KXPresenceWatcherPtr& watcher) {
    std::weak_ptr<VQX3PresenceManager> weak = weak_from_this();
    const QString body =
        cocoaFormat(textOf("VQX3PresenceACLRequestNotificationView.presenceACLRequestNotificationBodyText",
                           "%@ has added you as a contact and would like to see when you are online"),
                    watcher->displayName());
    QVariantMap info{
        {QStringLiteral("text"), body},
        {QStringLiteral("buttonUp"),
         button(textOf("VQX3PresenceACLRequestNotificationView.presenceACLRequestNotificationAllow", "Allow"),
                [weak, watcher] {
                    if (auto self = weak.lock()) {
                        self->allowWatcher(watcher, true);
                        // Marks the request as notified whatever the server answers; a failure is
                        // reported by an alert, not by a second toast.
                        self->refreshPendingRequests();
                    }
                })},
        {QStringLiteral("buttonDown"),
         button(textOf("VQX3PresenceACLRequestNotificationView.presenceACLRequestNotificationBlock", "Block"),
                [weak, watcher] {
                    if (auto self = weak.lock()) {
                        self->allowWatcher(watcher, false);
                        self->refreshPendingRequests();
                    }
                })},
        {QStringLiteral("onDismiss"), QVariant::fromValue(VQX3PresenceNotificationHandler{[weak] {
             if (auto self = weak.lock()) {
                 self->refreshPendingRequests();
             }
         }})},
    };
    NotificationCenter::defaultCenter().post(RequestShowNotification, QVariant(), info);
}

// With several requests the toast offers no decision of its own: View opens the presence settings,
// and Not Now and the close button merely mark the requests as notified.
void VQX3PresenceManager::postMultiplePendingWatcherNotification(int count) {
    std::weak_ptr<VQX3PresenceManager> weak = weak_from_this();
    auto refresh = [weak] {
        if (auto self = weak.lock()) {
            self->refreshPendingRequests();
        }
    };
    const QString body =
        cocoaFormat(textOf("VQX3PresenceACLRequestNotificationView.presenceACLRequestMultipleNotificationBodyText",
                           "%d People have added you as a contact and would like to see when you are online"),
                    count);
    QVariantMap info{
        {QStringLiteral("text"), body},
        {QStringLiteral("buttonUp"),
         button(textOf("VQX3PresenceACLRequestNotificationView.presenceACLRequestNotificationView", "View"),
                [weak] {
                    if (auto self = weak.lock()) {
                        self->refreshPendingRequests();
                        // The category and subcategory keys tell the configuration window which
                        // page to open.
                        NotificationCenter::defaultCenter().post(
                            ShowConfigurationWindowNotification, QVariant(),
                            {{QStringLiteral("category"), QStringLiteral("servicesCategoryTitleKey")},
                             {QStringLiteral("subcategory"), QStringLiteral("presenceCategoryTitleKey")}});
                    }
                })},
        {QStringLiteral("buttonDown"),
         button(textOf("VQX3PresenceACLRequestNotificationView.presenceACLRequestNotificationNotNow", "Not Now"),
                refresh)},
        {QStringLiteral("onDismiss"), QVariant::fromValue(VQX3PresenceNotificationHandler{refresh})},
    };
    NotificationCenter::defaultCenter().post(RequestShowNotification, QVariant(), info);
}

// The variant for the toast and the retry alert: the caller passes no completion, and a failure
// leads to the alert instead.
void VQX3PresenceManager::allowWatcher(const KXPresenceWatcherPtr& watcher, bool allow) {
    if (!watcher) {
        return;
    }
    std::weak_ptr<VQX3PresenceManager> weak = weak_from_this();
    changeWatcher(watcher, allow, [weak, watcher, allow](const std::optional<Error>& error) {
        if (!error) {
            return;
        }
        if (auto self = weak.lock()) {
            self->showErrorMessageAndAllowOnRetry(allow, watcher);
        }
    });
}

// Offers to repeat a change that failed. The retry goes back through allowWatcher(), so another
// failure brings the alert up again until the change succeeds or the user gives up.
void VQX3PresenceManager::showErrorMessageAndAllowOnRetry(bool allow, const KXPresenceWatcherPtr& watcher) {
    std::weak_ptr<VQX3PresenceManager> weak = weak_from_this();
    VQX3AlertService::shared().showAlertWithTitle(
        QString(),
        textOf("VQX3Presence.title.status_change_failed", "The following status could not be changed at this time."),
        QStringList{textOf("VQX3RemoteControlTryAgainButtonTitle", "TRY AGAIN"),
                    textOf("VQX3ApplicationSharing.button.cancel", "CANCEL")},
        QStringLiteral("VQX3ConfigurationWindowIdentifier"), QStringLiteral("alert-error-emblem"),
        [weak, allow, watcher](qint64 index) {
            // Index 0 is the first button in the list, TRY AGAIN; any other answer leaves the
            // follower as it was.
            if (index != 0) {
                return;
            }
            if (auto self = weak.lock()) {
                self->allowWatcher(watcher, allow);
            }
        });
}
