/*
 * Holds two collections of short-lived notifications and keeps their on-screen forms in step with
 * them. List changes end in a refresh post without a payload, after which listeners ask for the
 * rows again; custom changes post the affected records, except when all are cleared at once. A
 * list record that is a ringing call also drives a system notification, looked up by call id, and
 * the cached application state decides whether it stands. A repeating timer sweeps both
 * collections by expiry date. What the user does to a system notification comes back through the
 * centre's delegate, is re-posted, and for a ringing call's buttons is passed to the call session
 * manager.
 */
#include "VQX3UserNotificationManager.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3UserNotificationServices.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Core/VQX3Timer.h"

#include <QGuiApplication>
#include <QObject>

#include <cmath>
#include <limits>

// The centre takes its delegate as a shared object and keeps it weakly. This small forwarder fills
// that role, so the manager itself need not be owned by a shared pointer nor inherit the centre's
// interface.
class VQX3UserNotificationManager::CenterDelegate : public UserNotificationCenterDelegate {
public:
    explicit CenterDelegate(VQX3UserNotificationManager* manager) : m_manager(manager) {}
    bool userNotificationCenterShouldPresentNotification(UserNotificationCenter& center,
                                                         const UserNotificationPtr& notification) override {
        return m_manager->userNotificationCenterShouldPresentNotification(center, notification);
    }
    void userNotificationCenterDidDeliverNotification(UserNotificationCenter& center,
                                                      const UserNotificationPtr& notification) override {
        m_manager->userNotificationCenterDidDeliverNotification(center, notification);
    }
    void userNotificationCenterDidActivateNotification(UserNotificationCenter& center,
                                                       const UserNotificationPtr& notification) override {
        m_manager->userNotificationCenterDidActivateNotification(center, notification);
    }
    void userNotificationCenterDidDismissAlert(UserNotificationCenter& center,
                                               const UserNotificationPtr& notification) override {
        m_manager->userNotificationCenterDidDismissAlert(center, notification);
    }
    VQX3UserNotificationManager* manager() const { return m_manager; }

private:
    // Not owned. The manager holds the lasting strong reference to this object, so a weak
    // reference that still locks on the main thread means the manager is there.
    VQX3UserNotificationManager* m_manager;
};

namespace {

// Dates are stamped and swept by this one clock; mixing in another would make notifications expire
// early or late.
QDateTime now() { return Clock::current().now(); }

// Rounds to whole milliseconds, so 2.5 seconds becomes 2500 ms. The product must fit a qint64,
// which is why addUserNotification handles its endless durations before calling this.
QDateTime dateAfter(double seconds) { return now().addMSecs(qint64(std::llround(seconds * 1000.0))); }

// An empty function here means that Qt is asked for the application state; see
// isApplicationActive.
std::function<bool()>& applicationActiveSource() {
    static SharedSlot<std::function<bool()>> source;
    return *source;
}

// Dereferences its argument, so it needs a non-null record. The list meets this because
// addUserNotification turns null away.
bool isRingingCall(const VQX3UserNotificationPtr& notification) {
    return notification->notificationType() == VQX3UserNotificationType::IncomingCall;
}

} // namespace

// The fallback services are built from m_session, not from the parameter, which has been moved
// from by then. This relies on m_session being declared before m_services in the class.
VQX3UserNotificationManager::VQX3UserNotificationManager(std::shared_ptr<VQX3MainWindowSession> session,
                                                         std::shared_ptr<VQX3UserNotificationServices> services)
    : m_session(std::move(session)),
      m_services(services ? std::move(services) : std::make_shared<VQX3UserNotificationServices>(m_session)),
      m_centerDelegate(std::make_shared<CenterDelegate>(this)) {
    Q_ASSERT(m_session);
    // The timer's block captures a weak reference instead of `this`, so a tick that comes after
    // the manager is gone fails to lock and does nothing.
    std::weak_ptr<CenterDelegate> weak = m_centerDelegate;
    m_timer = VQX3Timer::scheduledTimerWithTimeInterval(SweepInterval, true, [weak] {
        if (auto guard = weak.lock()) {
            guard->manager()->removeExpired();
            guard->manager()->removeCustomExpired();
        }
    });
    registerForNotifications();
    // The centre can be null; each later use tests m_center first, and notifications then live in
    // the collections alone.
    m_center = UserNotificationCenter::defaultUserNotificationCenter();
    if (m_center) {
        m_center->setDelegate(m_centerDelegate);
    }
    // Read before the state signal is connected, so that the first change has a true starting
    // value to be compared with.
    m_applicationActive = isApplicationActive();
    // The cast gives null when there is no application object or it is not a GUI one. State
    // changes are then not followed, and applicationActivityDidChange has to be called from
    // outside.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_applicationStateContext = std::make_unique<QObject>();
        QObject::connect(application, &QGuiApplication::applicationStateChanged, m_applicationStateContext.get(),
                         [this](Qt::ApplicationState) { applicationActivityDidChange(); });
    }
}

// The sources of calls into the manager, its observers and the timer, are shut off first, so no
// event or sweep changes the map while the system notifications are being withdrawn from it.
VQX3UserNotificationManager::~VQX3UserNotificationManager() {
    m_observers.clear();
    if (m_timer) {
        m_timer->stopTimer();
    }
    if (m_center) {
        for (const auto& notification : std::as_const(m_incomingCallSystemNotifications)) {
            m_center->removeDeliveredNotification(notification);
        }
        // The centre is shared, and another delegate may have been set since. Clearing it without
        // this test would cut off that newer delegate.
        if (m_center->delegate().lock() == m_centerDelegate) {
            m_center->setDelegate({});
        }
    }
}

// A real, valid date rather than an invalid one: addUserNotification then counts it as already
// set, and the sweep compares it like any other date.
QDateTime VQX3UserNotificationManager::distantFuture() { return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC); }

// --- Posting ---------------------------------------------------------------------------

void VQX3UserNotificationManager::postRefresh() const {
    NotificationCenter::defaultCenter().post(VQX3UserNotificationsRefreshList);
}

void VQX3UserNotificationManager::postCustom(const QString& name,
                                             const QList<VQX3UserNotificationPtr>& notifications) const {
    // The list travels as the post's object, so a listener must unpack exactly
    // QList<VQX3UserNotificationPtr>; another element type would come out empty.
    NotificationCenter::defaultCenter().post(name, QVariant::fromValue(notifications));
}

// --- List notifications ----------------------------------------------------------------

void VQX3UserNotificationManager::addUserNotification(const VQX3UserNotificationPtr& notification, double duration) {
    // A null record is logged and dropped without a refresh, which keeps null out of the list that
    // other methods dereference.
    if (!notification) {
        VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName,
                       QStringLiteral("addUserNotification:duration:"), QStringLiteral("notification"));
        return;
    }
    // Dates already on the record win over `duration`, but only as a pair: if one is missing, both
    // are set anew. With a duration of 5 at 12:00:00, the record expires at 12:00:05.
    if (!(notification->occurenceDate().isValid() && notification->expireDate().isValid())) {
        notification->setOccurenceDate(now());
        // Endless durations get the distant date directly. NeverExpires is about 1.8e308, and
        // turning that into milliseconds would overflow; the 1e15 limit stays in range, since 1e18
        // ms still fits a qint64.
        if (std::abs(duration - std::numeric_limits<double>::max()) <= 0.001 || duration >= 1e15) {
            notification->setExpireDate(distantFuture());
        } else {
            notification->setExpireDate(dateAfter(duration));
        }
    }
    // Shared pointers compare by address, so the same record added twice keeps one row and one
    // system notification, while two equal-looking records make two rows. The refresh below goes
    // out in either case.
    if (!m_userNotifications.contains(notification)) {
        m_userNotifications.append(notification);
        addedListNotification(notification);
    }
    postRefresh();
}

void VQX3UserNotificationManager::removeUserNotification(const VQX3UserNotificationPtr& notification) {
    // The argument may be the list's own element: hold the record while it leaves.
    const VQX3UserNotificationPtr removed = notification;
    // The system notification is withdrawn only if the record was really in the list. The refresh
    // follows even when it was not.
    if (m_userNotifications.removeOne(removed)) {
        removedListNotification(removed);
    }
    postRefresh();
}

// Removes the first matching call only, and posts nothing when none matches.
void VQX3UserNotificationManager::removeUserNotificationWithCallID(qint64 callId) {
    for (const auto& notification : std::as_const(m_userNotifications)) {
        if (notification->notificationType() == VQX3UserNotificationType::IncomingCall &&
            notification->callId() == callId) {
            // Removing changes the list under this loop and invalidates its iterators, so the
            // return right after it is required.
            removeUserNotification(notification);
            return;
        }
    }
}

// Works in two passes, because removing inside the first loop would invalidate its iterators. The
// collected pointers also keep the records alive until their system notifications are withdrawn.
void VQX3UserNotificationManager::removeUserNotificationsWithClass(const std::type_info& type) {
    QList<VQX3UserNotificationPtr> removed;
    for (const auto& notification : std::as_const(m_userNotifications)) {
        if (!notification) {
            continue;
        }
        const VQX3UserNotification& kept = *notification;
        // Through a reference, typeid gives the runtime type of a polymorphic object. It is tested
        // for equality, so a record of a derived type is not removed by naming its base.
        if (typeid(kept) == type) {
            removed.append(notification);
        }
    }
    for (const auto& notification : std::as_const(removed)) {
        m_userNotifications.removeOne(notification);
        removedListNotification(notification);
    }
    if (!removed.isEmpty()) {
        postRefresh();
    }
}

// Same two passes as for the list, but nothing is withdrawn from the centre, since system
// notifications stand for list records only. Listeners receive all the removed records in one
// post.
void VQX3UserNotificationManager::removeCustomUserNotificationsWithClass(const std::type_info& type) {
    QList<VQX3UserNotificationPtr> removed;
    for (const auto& notification : std::as_const(m_customUserNotifications)) {
        if (!notification) {
            continue;
        }
        const VQX3UserNotification& kept = *notification;
        if (typeid(kept) == type) {
            removed.append(notification);
        }
    }
    for (const auto& notification : std::as_const(removed)) {
        m_customUserNotifications.removeOne(notification);
    }
    if (!removed.isEmpty()) {
        postCustom(VQX3CustomUserNotificationRemovedNotification, removed);
    }
}

// To be called once a record has joined the list. While the card is the surface nothing is
// delivered; applicationActivityDidChange catches up if the program goes behind during the
// ringing.
void VQX3UserNotificationManager::addedListNotification(const VQX3UserNotificationPtr& notification) {
    if (isRingingCall(notification) &&
        incomingCallSurface(m_applicationActive) == IncomingCallSurface::SystemNotification) {
        deliverIncomingCallSystemNotification(notification);
    }
}

// Does not ask which surface is current: withdrawing a call that has no system notification has no
// effect.
void VQX3UserNotificationManager::removedListNotification(const VQX3UserNotificationPtr& notification) {
    if (isRingingCall(notification)) {
        withdrawIncomingCallSystemNotification(notification->callId());
    }
}

void VQX3UserNotificationManager::withdrawIncomingCallSystemNotification(qint64 callId) {
    // Taking the entry out before telling the centre means that a late button press or dismissal
    // for this notification no longer finds it in the map.
    const UserNotificationPtr system = m_incomingCallSystemNotifications.take(callId);
    if (system && m_center) {
        m_center->removeDeliveredNotification(system);
    }
}

// Uses the cached state, not a fresh query, so the rows agree with the system notifications
// already delivered. With the program behind, a list of call, pickup, call yields just the pickup.
QList<VQX3UserNotificationPtr> VQX3UserNotificationManager::userNotificationsForMainDisplay() const {
    if (incomingCallSurface(m_applicationActive) == IncomingCallSurface::Card) {
        return m_userNotifications;
    }
    QList<VQX3UserNotificationPtr> shown;
    for (const auto& notification : m_userNotifications) {
        if (!isRingingCall(notification)) {
            shown.append(notification);
        }
    }
    return shown;
}

// --- The surface of a ringing call -----------------------------------------------------

VQX3UserNotificationManager::IncomingCallSurface
VQX3UserNotificationManager::incomingCallSurface(bool applicationActive) {
    // In front, the program's own card is in view and carries more (the line, shared
    // control); behind, the desktop's notification reaches the user over other windows.
    return applicationActive ? IncomingCallSurface::Card : IncomingCallSurface::SystemNotification;
}

// An installed source has priority. Without one, a process that has no GUI application counts as
// not active, so its ringing calls go to the system surface.
bool VQX3UserNotificationManager::isApplicationActive() {
    if (const auto& source = applicationActiveSource()) {
        return source();
    }
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// Passing an empty function brings back Qt's answer. The cached state is not updated here; that
// takes a call to applicationActivityDidChange.
void VQX3UserNotificationManager::setApplicationActiveSource(std::function<bool()> source) {
    applicationActiveSource() = std::move(source);
}

void VQX3UserNotificationManager::applicationActivityDidChange() {
    const bool active = isApplicationActive();
    // Several Qt states mean "not in front", so a step from inactive to hidden arrives here
    // without a change and must not move calls or refresh.
    if (active == m_applicationActive) {
        return;
    }
    // Stored before the loop and the refresh, because listeners that then ask for the rows get
    // them filtered by this value.
    m_applicationActive = active;
    const bool systemNotifications = incomingCallSurface(active) == IncomingCallSurface::SystemNotification;
    bool ringing = false;
    for (const auto& notification : std::as_const(m_userNotifications)) {
        if (!isRingingCall(notification)) {
            continue;
        }
        ringing = true;
        if (!systemNotifications) {
            // A call with an entry in the map keeps it and is not delivered twice. One whose
            // notification the user dismissed has no entry, so it gets a new notification the next
            // time the program goes behind.
            withdrawIncomingCallSystemNotification(notification->callId());
        } else if (!m_incomingCallSystemNotifications.contains(notification->callId())) {
            deliverIncomingCallSystemNotification(notification);
        }
    }
    // Only ringing calls depend on the surface; without one the rows are the same as before and no
    // refresh is needed.
    if (ringing) {
        postRefresh();
    }
}

// --- Custom notifications --------------------------------------------------------------

void VQX3UserNotificationManager::addCustomUserNotification(const VQX3UserNotificationPtr& notification) {
    if (!notification) {
        VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName,
                       QStringLiteral("addCustomUserNotification:"), QStringLiteral("notification"));
        return;
    }
    // No dates are set in this overload: a record without a valid expiry date is passed over by
    // the sweep and stays until removed. Adding a record again keeps one entry but posts once
    // more.
    if (!m_customUserNotifications.contains(notification)) {
        m_customUserNotifications.append(notification);
    }
    postCustom(VQX3CustomUserNotificationAddedNotification, {notification});
}

void VQX3UserNotificationManager::addCustomUserNotification(const VQX3UserNotificationPtr& notification,
                                                            double duration) {
    // Null is let through so that the other overload logs it. Unlike addUserNotification, this
    // overwrites existing dates, so adding the same record again with 5 seconds restarts its time.
    if (notification) {
        notification->setOccurenceDate(now());
        notification->setExpireDate(dateAfter(duration));
    }
    addCustomUserNotification(notification);
}

// The removal is posted even if the record was not in the collection, so listeners must accept one
// they do not know.
void VQX3UserNotificationManager::removeCustomUserNotification(const VQX3UserNotificationPtr& notification) {
    m_customUserNotifications.removeOne(notification);
    postCustom(VQX3CustomUserNotificationRemovedNotification, {notification});
}

void VQX3UserNotificationManager::expireCustomUserNotificationsWithType(VQX3UserNotificationType type) {
    QList<VQX3UserNotificationPtr> removed;
    for (const auto& notification : std::as_const(m_customUserNotifications)) {
        if (notification->notificationType() == type) {
            removed.append(notification);
        }
    }
    for (const auto& notification : std::as_const(removed)) {
        m_customUserNotifications.removeOne(notification);
    }
    // Posted even when nothing matched, with an empty list, unlike the removal by class.
    postCustom(VQX3CustomUserNotificationRemovedNotification, removed);
}

void VQX3UserNotificationManager::expireAllCustomUserNotifications() {
    m_customUserNotifications.clear();
    // This post carries no list, since everything is gone; a listener has to read a removal
    // without records as a full clear.
    NotificationCenter::defaultCenter().post(VQX3CustomUserNotificationRemovedNotification);
}

void VQX3UserNotificationManager::removeAllUserNotifications() {
    // The member is emptied first and the old list walked from a local copy, so anything that asks
    // for the rows meanwhile sees none, and changes to the member cannot disturb the loop.
    const auto list = std::exchange(m_userNotifications, {});
    for (const auto& notification : list) {
        removedListNotification(notification);
    }
    postRefresh();
    expireAllCustomUserNotifications();
}

// --- Expiry ----------------------------------------------------------------------------

void VQX3UserNotificationManager::removeExpired() {
    // One date serves the whole sweep, so records with the same expiry leave together.
    const QDateTime date = now();
    QList<VQX3UserNotificationPtr> expired;
    for (const auto& notification : std::as_const(m_userNotifications)) {
        // The bound is inclusive, and an invalid date does not expire. With sweeps a second apart,
        // a record due at 12:00:05.0 survives the sweep at 12:00:04.6 and goes at 12:00:05.6.
        if (notification->expireDate().isValid() && notification->expireDate() <= date) {
            expired.append(notification);
        }
    }
    // Without this return, listeners would be told to rebuild their rows at every tick.
    if (expired.isEmpty()) {
        return;
    }
    for (const auto& notification : std::as_const(expired)) {
        m_userNotifications.removeOne(notification);
        removedListNotification(notification);
    }
    postRefresh();
}

void VQX3UserNotificationManager::removeCustomExpired() {
    const QDateTime date = now();
    QList<VQX3UserNotificationPtr> expired;
    for (const auto& notification : std::as_const(m_customUserNotifications)) {
        if (notification->expireDate().isValid() && notification->expireDate() <= date) {
            expired.append(notification);
        }
    }
    // As in removeExpired, an idle tick stays silent; otherwise the records that went are posted
    // in one list.
    if (expired.isEmpty()) {
        return;
    }
    for (const auto& notification : std::as_const(expired)) {
        m_customUserNotifications.removeOne(notification);
    }
    postCustom(VQX3CustomUserNotificationRemovedNotification, expired);
}

// --- System notifications --------------------------------------------------------------

void VQX3UserNotificationManager::showConferenceNotificationWithType(VQX3UserNotificationType type, bool state,
                                                                     const QString& conferenceTitle) {
    // Only the streaming and encryption types have texts; any other is logged and shows nothing.
    QString text;
    if (type == VQX3UserNotificationType::MeetingStreaming) {
        text = state
                   ? VQX3LocalizedString("VQX3ConferenceCapabilityMeetingStreamingEnabled", "Meeting is Streamed")
                   : VQX3LocalizedString("VQX3ConferenceCapabilityMeetingStreamingDisabled", "Meeting is not Streamed");
    } else if (type == VQX3UserNotificationType::MeetingEncryption) {
        text = state ? VQX3LocalizedString("VQX3ConferenceCapabilityMeetingEncryptionEnabled", "Meeting is Encrypted")
                     : VQX3LocalizedString("VQX3ConferenceCapabilityMeetingEncryptionDisabled",
                                           "Meeting is not Encrypted");
    } else {
        VQX3Log::info("[%@] Wrong notification type. { Called from: %@ }", ClassName,
                      QStringLiteral("showConferenceNotificationWithType:state:conferenceTitle:"));
        return;
    }
    // Goes straight to the centre and joins neither collection, so the expiry sweep and the
    // removal methods do not reach it.
    auto notification = std::make_shared<UserNotification>();
    notification->title = conferenceTitle;
    notification->informativeText = text;
    notification->soundName = QStringLiteral("incoming_im.wav");
    if (m_center) {
        m_center->deliverNotification(notification);
    }
}

// Can be null, so callers test the result before looking up a call.
std::shared_ptr<VQX3CallSessionManager> VQX3UserNotificationManager::callSessions() const {
    return m_session->callSessionManager();
}

UserNotificationPtr VQX3UserNotificationManager::systemNotificationForCallId(qint64 callId) const {
    return m_incomingCallSystemNotifications.value(callId);
}

void VQX3UserNotificationManager::deliverIncomingCallSystemNotification(const VQX3UserNotificationPtr& notification) {
    // Returning before anything is stored keeps the map free of entries that were not handed to a
    // centre.
    if (!m_center) {
        return;
    }
    auto callSessionManager = callSessions();
    // The session may be missing. The notification is still delivered then, with the plain
    // incoming-call wording in place of a caller.
    auto session = callSessionManager ? callSessionManager->callSessionWithID(notification->callId()) : nullptr;
    auto system = std::make_shared<UserNotification>();
    // Derived from the call id, so call 42 gives VQX3IncomingCall.42 and each call has its own
    // identifier.
    system->identifier = QStringLiteral("VQX3IncomingCall.%1").arg(notification->callId());
    const QString kind =
        session && session->isConference()
            ? VQX3LocalizedString("VQX3IncomingCallNotificationView.title.conference", "Incoming Meeting Call")
            : VQX3LocalizedString("VQX3IncomingCallNotification.titleLabel", "Incoming Call");
    // The title names the caller (the number when no name is known); the text says what
    // rings, with the number under a name.
    const QString name = session ? session->identity().remoteDisplayName() : QString();
    const QString number = session ? session->identity().remoteDisplayNumber() : QString();
    // With name Reception and number 1234, the title is Reception and the text is the kind with
    // 1234 below it. With the number alone, the title is 1234 and the text the kind. With neither,
    // the title is the kind and the text stays empty, so it is not shown twice.
    system->title = !name.isEmpty() ? name : (!number.isEmpty() ? number : kind);
    system->informativeText = system->title == kind              ? QString()
                              : name.isEmpty() || name == number ? kind
                                                                 : kind + QLatin1Char('\n') + number;
    system->urgency = UserNotification::Urgency::Critical;
    system->category = UserNotification::IncomingCallCategory;
    // The first string of each pair comes back as activatedAction and is compared in the
    // activation handler, so both places must use the same constants.
    system->additionalActions = {
        {VQX3IncomingCallAnswerAction, VQX3LocalizedString("VQX3IncomingCallNotificationView.answer", "Answer")},
        {VQX3IncomingCallIgnoreAction, VQX3LocalizedString("VQX3IncomingCallNotificationView.ignore", "Ignore")}};
    // The activation handler finds its way back to the call through these two values; without
    // either of them a button press is re-posted but does not act on the call.
    system->userInfo = {{VQX3UserNotificationTypeKey, VQX3IncomingCallUserNotificationIdentifier},
                        {VQX3UserNotificationCallIdKey, notification->callId()}};
    // Stored before delivery, because the activation handler ignores a notification that is not in
    // the map, and an answer could come as soon as it is delivered.
    m_incomingCallSystemNotifications.insert(notification->callId(), system);
    m_center->deliverNotification(system);
}

bool VQX3UserNotificationManager::userNotificationCenterShouldPresentNotification(
    UserNotificationCenter&, const UserNotificationPtr& notification) {
    const QVariantMap& info = notification->userInfo;
    // Only a changed meeting end that names a call can be held back. It is shown if that call
    // still exists and the feature state is known and allows extending; other notifications are
    // presented as they are.
    if (info.contains(VQX3UserNotificationCallIdKey) && info.value(VQX3UserNotificationTypeKey).toString() ==
                                                            VQX3ConferenceEndMeetingDateChangedNotificationIdentifier) {
        auto callSessionManager = callSessions();
        const qint64 callId = info.value(VQX3UserNotificationCallIdKey).toLongLong();
        if (!callSessionManager || !callSessionManager->callSessionWithID(callId)) {
            return false;
        }
        const auto state = m_services->featureState();
        return state && state->extendActiveCallAllowed;
    }
    return true;
}

void VQX3UserNotificationManager::userNotificationCenterDidDeliverNotification(
    UserNotificationCenter&, const UserNotificationPtr& notification) {
    if (notification->identifier == VQX3StatusBarPresenceNotificationIdentifier) {
        NotificationCenter::defaultCenter().post(VQX3StatusBarDidReciveScheduledNotification);
    }
}

void VQX3UserNotificationManager::userNotificationCenterDidActivateNotification(
    UserNotificationCenter&, const UserNotificationPtr& notification) {
    // The re-posted user info is the delivered notification's own, with the pressed
    // button under VQX3UserNotificationActionKey.
    QVariantMap info = notification->userInfo;
    if (!notification->activatedAction.isEmpty()) {
        info.insert(VQX3UserNotificationActionKey, notification->activatedAction);
    }
    const QVariant object = QVariant::fromValue(notification);
    // Each kind of activation has its own post name, and the notification itself travels as the
    // object. Other kinds end here without a post.
    switch (notification->activationType) {
    case UserNotification::ActivationType::ContentsClicked:
        NotificationCenter::defaultCenter().post(VQX3UserNotificationDidActivateContentNotification, object, info);
        break;
    case UserNotification::ActivationType::ActionButtonClicked:
        NotificationCenter::defaultCenter().post(VQX3UserNotificationDidActivateActionButtonNotification, object, info);
        break;
    case UserNotification::ActivationType::Replied:
        NotificationCenter::defaultCenter().post(VQX3UserNotificationDidActivateReplyButtonNotification, object, info);
        break;
    default:
        return;
    }
    // A click on the body of a call's notification stops here after the post; only its buttons go
    // on to the call.
    if (notification->activationType != UserNotification::ActivationType::ActionButtonClicked ||
        info.value(VQX3UserNotificationTypeKey).toString() != VQX3IncomingCallUserNotificationIdentifier) {
        return;
    }
    // A ringing call's buttons act as its row's buttons do.
    bool ok = false;
    const qint64 callId = info.value(VQX3UserNotificationCallIdKey).toLongLong(&ok);
    // The map must still hold this very notification. After a withdrawal the lookup gives null,
    // and after a replacement another pointer, so a late press on an old notification does
    // nothing.
    if (!ok || m_incomingCallSystemNotifications.value(callId) != notification) {
        return;
    }
    auto callSessionManager = callSessions();
    // The call has gone but its row was left behind. Removing the row also withdraws the system
    // notification, through removedListNotification.
    if (!callSessionManager || !callSessionManager->callSessionWithID(callId)) {
        VQX3Log::error("[%@] No call session for call id: %lld. { Called from: %@ }", ClassName, callId,
                       QStringLiteral("userNotificationCenter:didActivateNotification:"));
        removeUserNotificationWithCallID(callId);
        return;
    }
    // The row is not removed here, whichever button was pressed, and an unknown action has no
    // effect.
    if (notification->activatedAction == VQX3IncomingCallAnswerAction) {
        callSessionManager->acceptAudioCallWithId(callId);
    } else if (notification->activatedAction == VQX3IncomingCallIgnoreAction) {
        callSessionManager->ignoreOrEndCallWithId(callId);
    }
}

void VQX3UserNotificationManager::userNotificationCenterDidDismissAlert(UserNotificationCenter&,
                                                                        const UserNotificationPtr& notification) {
    // The map is keyed by call id, so the notification is searched for by its pointer. One that
    // stands for no ringing call matches nothing and is simply re-posted below.
    for (auto it = m_incomingCallSystemNotifications.begin(); it != m_incomingCallSystemNotifications.end(); ++it) {
        if (it.value() == notification) {
            // The row stays: the call still rings.
            m_incomingCallSystemNotifications.erase(it);
            // Erasing invalidates the iterator, so the loop must end here. With the entry gone, a
            // later withdrawal for this call finds nothing to close.
            break;
        }
    }
    NotificationCenter::defaultCenter().post(VQX3UserNotificationDidDismissNotification,
                                             QVariant::fromValue(notification), notification->userInfo);
}
