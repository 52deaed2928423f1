#pragma once

#include "VQX3UserNotification.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3CallFeatureNotifications.h"
#include "Sources/Notifications/VQX3StatusBarNotifications.h"
#include "Sources/Notifications/VQX3UserNotificationActivation.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QObject;
class VQX3MainWindowSession;
class VQX3Timer;
class VQX3UserNotificationServices;

inline const QString VQX3UserNotificationsRefreshList = QStringLiteral("VQX3UserNotificationsRefreshList");
inline const QString VQX3CustomUserNotificationAddedNotification =
    QStringLiteral("VQX3CustomUserNotificationAddedNotification");
inline const QString VQX3CustomUserNotificationRemovedNotification =
    QStringLiteral("VQX3CustomUserNotificationRemovedNotification");
// The kind (under VQX3UserNotificationTypeKey) of the system notification of a ringing call.
inline const QString VQX3IncomingCallUserNotificationIdentifier =
    QStringLiteral("VQX3IncomingCallUserNotificationIdentifier");
// The buttons of that notification.
inline const QString VQX3IncomingCallAnswerAction = QStringLiteral("answer");
inline const QString VQX3IncomingCallIgnoreAction = QStringLiteral("ignore");

// Events of subsystems that post them by name; the names are theirs.
namespace VQX3UserNotificationObservedNames {
inline const QString ConferenceDidChangeCapability = QStringLiteral("VQX3NotificationConferenceDidChangeCapability");
} // namespace VQX3UserNotificationObservedNames

// Turns the events of calls, call features, devices, the desk phone, other-phone
// mode, voicemail, the connection and follower requests into short-lived
// in-application notifications, in two collections: the list notifications
// (incoming calls, pickup alerts, conference capability) and the custom ones (the
// rest). Expired ones are swept once a second. It is also the only delegate of the
// system notification centre, whose clicks it re-posts. A ringing call shows on one
// surface: its card in the program's notifications window while the program is in
// front, else a system notification with answer and ignore buttons (urgent, of the
// incoming-call category), closed when its row goes; the surface follows the program
// as it comes to the front or goes behind. One for the process; main thread only.
class VQX3UserNotificationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserNotificationManager");
    static constexpr double SweepInterval = 1.0;
    // The duration of notifications that stay until they are removed.
    static constexpr double NeverExpires = 1.7976931348623157e308;

    // The rules read the calls and devices of `session` (non-null), and its call features
    // and presence through `services` (the library's own over the session when none is
    // given).
    explicit VQX3UserNotificationManager(std::shared_ptr<VQX3MainWindowSession> session,
                                         std::shared_ptr<VQX3UserNotificationServices> services = nullptr);
    ~VQX3UserNotificationManager();
    VQX3UserNotificationManager(const VQX3UserNotificationManager&) = delete;
    VQX3UserNotificationManager& operator=(const VQX3UserNotificationManager&) = delete;

    // What the notifications' windows and rows act on: the session the notifications
    // come from, and its call features and presence.
    const std::shared_ptr<VQX3MainWindowSession>& session() const { return m_session; }
    VQX3UserNotificationServices& services() const { return *m_services; }

    // The date that a notification which never expires carries.
    static QDateTime distantFuture();

    // --- List notifications ------------------------------------------------------
    void addUserNotification(const VQX3UserNotificationPtr& notification, double duration);
    void removeUserNotification(const VQX3UserNotificationPtr& notification);
    void expireUserNotification(const VQX3UserNotificationPtr& notification) { removeUserNotification(notification); }
    void removeUserNotificationWithCallID(qint64 callId);
    // Every list (custom) notification whose kind of record is exactly `type` goes;
    // the change is told only when one went.
    void removeUserNotificationsWithClass(const std::type_info& type);
    void removeCustomUserNotificationsWithClass(const std::type_info& type);
    QList<VQX3UserNotificationPtr> currentUserNotifications() const { return m_userNotifications; }
    // The rows the notifications window shows: a ringing call's only while its card is
    // its surface.
    QList<VQX3UserNotificationPtr> userNotificationsForMainDisplay() const;

    // --- The surface of a ringing call -------------------------------------------
    enum class IncomingCallSurface : int { Card = 0, SystemNotification = 1 };
    static IncomingCallSurface incomingCallSurface(bool applicationActive);
    // Whether the program is in front: the application's state, or what a test installs.
    static bool isApplicationActive();
    static void setApplicationActiveSource(std::function<bool()> source);
    // Moves each ringing call to the surface the program's state now asks for.
    void applicationActivityDidChange();

    // --- Custom notifications ----------------------------------------------------
    void addCustomUserNotification(const VQX3UserNotificationPtr& notification);
    void addCustomUserNotification(const VQX3UserNotificationPtr& notification, double duration);
    void removeCustomUserNotification(const VQX3UserNotificationPtr& notification);
    void expireCustomUserNotification(const VQX3UserNotificationPtr& notification) {
        removeCustomUserNotification(notification);
    }
    void expireCustomUserNotificationsWithType(VQX3UserNotificationType type);
    void expireAllCustomUserNotifications();
    QList<VQX3UserNotificationPtr> currentCustomUserNotifications() const { return m_customUserNotifications; }
    QList<VQX3UserNotificationPtr> userUppNotificationsForMainDisplay() const { return m_customUserNotifications; }
    QList<VQX3UserNotificationPtr> userNotificationsForAuxiliaryDisplay() const { return {}; }

    // Both collections at once (sign-out): nothing of the last user stays.
    void removeAllUserNotifications();

    // --- Expiry ------------------------------------------------------------------
    void removeExpired();
    void removeCustomExpired();

    // --- System notifications ----------------------------------------------------
    void showConferenceNotificationWithType(VQX3UserNotificationType type, bool state, const QString& conferenceTitle);
    // The system notification standing for a ringing call's row; nullptr when none.
    UserNotificationPtr systemNotificationForCallId(qint64 callId) const;

    bool userNotificationCenterShouldPresentNotification(UserNotificationCenter& center,
                                                         const UserNotificationPtr& notification);
    void userNotificationCenterDidDeliverNotification(UserNotificationCenter& center,
                                                      const UserNotificationPtr& notification);
    void userNotificationCenterDidActivateNotification(UserNotificationCenter& center,
                                                       const UserNotificationPtr& notification);
    void userNotificationCenterDidDismissAlert(UserNotificationCenter& center, const UserNotificationPtr& notification);

    // --- Event rules ---------------------------------------------------------------
    void callIncomingNotification(const Notification& notification);
    void callEndedOrAnsweredNotification(const Notification& notification);
    void callPickupAlerting(const Notification& notification);
    void emptyCallPickupAlerting(const Notification& notification);
    void callPickupMultipleAlerting(const Notification& notification);
    void callPickupStoppedAlerting(const Notification& notification);
    void featureDidChangeNotification(const Notification& notification);
    void extendActiveCallDidChangeNotification(const Notification& notification);
    void deviceConnectedNotification(const Notification& notification);
    void disconectedDevice(const Notification& notification);
    void conferenceCapabilityChanged(const Notification& notification);
    void incomingVoiceMailNotification(const Notification& notification);
    void sharedControlDidChangeEndpointConnectionStateNotification(const Notification& notification);
    void sharedControlReminderNotification(const Notification& notification);
    void connectionStateChangeNotification(const Notification& notification);
    void presenceACLRequestFromWatcher(const Notification& notification);
    // The presence manager's expiry: the custom rows of the "type" in the user info,
    // every custom row when it names none.
    void expireCustomUserNotificationsRequest(const Notification& notification);
    void telecommuterModeValueDidChange(const Notification& notification);

private:
    void registerForNotifications();
    void postRefresh() const;
    void postCustom(const QString& name, const QList<VQX3UserNotificationPtr>& notifications) const;
    void addedListNotification(const VQX3UserNotificationPtr& notification);
    void removedListNotification(const VQX3UserNotificationPtr& notification);
    void deliverIncomingCallSystemNotification(const VQX3UserNotificationPtr& notification);
    void withdrawIncomingCallSystemNotification(qint64 callId);
    void stopPickup(const VQX3UserNotificationPtr& notification);
    VQX3UserNotificationPtr firstListNotification(std::initializer_list<VQX3UserNotificationType> types) const;

    std::shared_ptr<VQX3CallSessionManager> callSessions() const;

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3UserNotificationServices> m_services;
    QList<VQX3UserNotificationPtr> m_userNotifications;
    QList<VQX3UserNotificationPtr> m_customUserNotifications;
    // The system notifications of ringing calls, by call id.
    QHash<qint64, UserNotificationPtr> m_incomingCallSystemNotifications;
    // Forwards the centre's answers to this manager and guards the timer's block:
    // both hold it weakly, and it goes with the manager.
    class CenterDelegate;
    std::shared_ptr<CenterDelegate> m_centerDelegate;
    std::shared_ptr<UserNotificationCenter> m_center;
    std::unique_ptr<VQX3Timer> m_timer;
    std::vector<ObserverToken> m_observers;
    // Ends the connection to the application's state changes with the manager.
    std::unique_ptr<QObject> m_applicationStateContext;
    bool m_applicationActive = false;
    // Whether the phone server was reached since sign-in: only then is a disconnection a loss.
    bool m_phoneServerWasConnected = false;
};

Q_DECLARE_METATYPE(QList<VQX3UserNotificationPtr>)
Q_DECLARE_METATYPE(UserNotificationPtr)
