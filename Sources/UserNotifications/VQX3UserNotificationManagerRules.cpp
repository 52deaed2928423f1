// The rules by which the manager turns application events into notifications.

#include "VQX3UserNotificationManager.h"

#include "VQX3UserNotificationServices.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Media/KXAudioDevice.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Support/VQX3NSString.h"

namespace names = VQX3UserNotificationObservedNames;
using Type = VQX3UserNotificationType;

namespace {

// The shared-control link errors of the SDK: at the local end and at the remote end.
constexpr qint64 SharedControlLinkLocalError = 810;
constexpr qint64 SharedControlLinkRemoteError = 811;

// Device durations, feature durations and the rest, in seconds.
constexpr double DeviceDuration = 15.0;
constexpr double FeatureDuration = 10.0;
constexpr double VoiceMailDuration = 15.0;
constexpr double SharedControlDuration = 10.0;
constexpr double ReminderDuration = 30.0;
constexpr double ConnectionLostDuration = 10.0;
constexpr double TelecommuterDuration = 10.0;
// The two conference values are used separately: the lifetime becomes the expiry date stored in
// the row, 5.0 * 1000 = 5000 ms after it is built, while the duration of 10 seconds is handed to
// addUserNotification.
constexpr double ConferenceCapabilityLifetime = 5.0;
constexpr double ConferenceCapabilityDuration = 10.0;

// Tests the type held by the variant, not whether it could be converted. A QString "3" is refused
// although toInt() would give 3, and a bool is accepted and later reads as 0 or 1. An enum stored
// under its own meta type is refused too, so senders have to store a plain integer. Both the
// connection state and the kind to expire pass through here before toInt().
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Asks for an exact type match because value<Error>() on another type would hand back a
// default-built Error, which a caller could not tell from a real one. An empty variant or some
// other object gives nullopt.
std::optional<Error> errorOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Error>()) {
        return value.value<Error>();
    }
    return std::nullopt;
}

// The row is in no list yet. The caller fills it and passes it to addUserNotification or
// addCustomUserNotification; a handler that returns before that simply drops it.
VQX3UserNotificationPtr makeNotification(Type type) {
    auto notification = std::make_shared<VQX3UserNotification>();
    notification->setNotificationType(type);
    return notification;
}

} // namespace

// Ties each application event to the handler that turns it into a row. Several events may share
// one handler, which then tells them apart by event.name, so adding a name to one of the groups
// below also means checking that handler's final else or default branch. Every run appends a
// further set of observers to m_observers.
void VQX3UserNotificationManager::registerForNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    auto observe = [&](const QString& name, void (VQX3UserNotificationManager::*handler)(const Notification&)) {
        // The handler pointer is captured by value because it is a parameter of observe and gone
        // by the time an event arrives. The manager itself is captured as a bare pointer, so the
        // observers must not outlive it.
        m_observers.push_back(
            center.addObserver(name, [this, handler](const Notification& event) { (this->*handler)(event); }));
    };
    using M = VQX3UserNotificationManager;
    observe(VQX3IncomingCall, &M::callIncomingNotification);
    // Whether the call was answered here, answered elsewhere, joined, ended or ignored, the
    // outcome for the list is the same: the ringing row goes. The handler therefore needs the call
    // id and not the event name.
    for (const QString& name :
         {VQX3NotificationCallDidEstablish, VQX3NotificationRemoteCallEstablished, VQX3JoinTCCallNotification,
          VQX3CallDidEndNotification, VQX3NotificationCallWasIgnored}) {
        observe(name, &M::callEndedOrAnsweredNotification);
    }
    observe(VQX3CallFeatureCallPickupAlertingNotification, &M::callPickupAlerting);
    observe(VQX3CallFeatureCallEmptyPickupAlertingNotification, &M::emptyCallPickupAlerting);
    observe(VQX3CallFeatureCallPickupMultipleAlertingNotification, &M::callPickupMultipleAlerting);
    observe(VQX3CallFeatureCallPickupStoppedAlertingNotification, &M::callPickupStoppedAlerting);
    for (const QString& name :
         {VQX3CallFeatureManagerDidChangeCallForwardingNotification,
          VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification,
          VQX3CallFeatureManagerDidChangeQV900Notification, VQX3CallFeatureManagerDidChangeSendAllCallsNotification}) {
        observe(name, &M::featureDidChangeNotification);
    }
    for (const QString& name : {VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification,
                                VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification,
                                VQX3CallFeatureManagerDidCancelExtendActiveCallNotification}) {
        observe(name, &M::extendActiveCallDidChangeNotification);
    }
    for (const QString& name :
         {VQX3ConnectedMicrophone, VQX3ConnectedSpeaker, VQX3ConnectedRingingDevice, VQX3NotificationConnectedCamera}) {
        observe(name, &M::deviceConnectedNotification);
    }
    for (const QString& name : {VQX3DisconnectedMicrophone, VQX3DisconnectedSpeaker, VQX3DisconnectedRingingDevice,
                                VQX3NotificationDisconnectedCamera}) {
        observe(name, &M::disconectedDevice);
    }
    observe(names::ConferenceDidChangeCapability, &M::conferenceCapabilityChanged);
    observe(VQX3VoiceMailNewMessageAvailable, &M::incomingVoiceMailNotification);
    for (const QString& name : {VQX3SharedControlManagerDidConnectToEndpointNotification,
                                VQX3SharedControlManagerDidDisconnectFromEndpointNotification,
                                VQX3SharedControlManagerDidFailToConnectToEndpointNotification}) {
        observe(name, &M::sharedControlDidChangeEndpointConnectionStateNotification);
    }
    observe(VQX3SharedControlManagerWillShowReminderNotification, &M::sharedControlReminderNotification);
    observe(VQX3ConnectionStateChangeNotification, &M::connectionStateChangeNotification);
    observe(VQX3PresenceManager::RequestShowNotification, &M::presenceACLRequestFromWatcher);
    observe(VQX3PresenceManager::ExpireCustomUserNotificationsNotification, &M::expireCustomUserNotificationsRequest);
    observe(VQX3TelecommuterModeChangeNotification, &M::telecommuterModeValueDidChange);
}

// --- Incoming calls ----------------------------------------------------------------------

void VQX3UserNotificationManager::callIncomingNotification(const Notification& event) {
    // toLongLong() returns 0 when the conversion fails, so ok is what separates an unusable object
    // from a real id of 0. A bad id, an absent session manager and an unknown call all end in the
    // same null session below.
    bool ok = false;
    const qint64 callId = event.object.toLongLong(&ok);
    auto callSessionManager = callSessions();
    auto session = ok && callSessionManager ? callSessionManager->callSessionWithID(callId) : nullptr;
    if (!session) {
        // A row without a session could never be answered and would never go away.
        VQX3Log::error("[%@] No call session for incoming call id: %lld; no notification shown. { Called from: %@ }",
                       ClassName, callId, QStringLiteral("callIncomingNotification:"));
        return;
    }
    // The session can exist without a call, and the call without a remote participant. Neither
    // stops the row from being shown; the log line then encodes an empty string instead.
    auto call = session->call();
    auto participant = call ? call->remoteParticipant() : nullptr;
    // Caller data never reaches a log line in the clear.
    VQX3Log::debug(
        "[%@] Call notification details - remote number: %@ remote participant name: %@", ClassName,
        VQX3NSString::encodeConfidentialDataWithDefaultMethod(call ? call->remoteNumber() : QString()),
        VQX3NSString::encodeConfidentialDataWithDefaultMethod(participant ? participant->displayName() : QString()));
    // Two alert modes produce a row, and even then not when the session can answer by itself,
    // since there would be nothing for the user to decide. In the other cases the pickup rows are
    // left alone as well.
    const VQX3CallAlertMode mode = session->progress().callAlertMode();
    if ((mode == VQX3CallAlertMode::Normal || mode == VQX3CallAlertMode::RemoteBridgedLine) &&
        !session->canAutoAnswer()) {
        // A real incoming call takes the place of a pickup alert, so the alert is ended before the
        // new row goes in. With no pickup row in the list the lookup gives null and stopPickup
        // does nothing.
        stopPickup(
            firstListNotification({Type::PickupAlerting, Type::EmptyPickupAlerting, Type::MultiplePickupAlerting}));
        auto notification = makeNotification(Type::IncomingCall);
        // The id is what callEndedOrAnsweredNotification later uses to take this row out. It has
        // to be set before the row is added, because with NeverExpires no duration will clear it.
        notification->setCallId(callId);
        addUserNotification(notification, NeverExpires);
    }
}

void VQX3UserNotificationManager::callEndedOrAnsweredNotification(const Notification& event) {
    bool ok = false;
    const qint64 callId = event.object.toLongLong(&ok);
    // Without this test a failed conversion would go on as call id 0.
    if (ok) {
        removeUserNotificationWithCallID(callId);
    }
}

// --- Pickup alerts -------------------------------------------------------------------------

VQX3UserNotificationPtr
VQX3UserNotificationManager::firstListNotification(std::initializer_list<VQX3UserNotificationType> types) const {
    // List order decides, not the order of the requested types. With rows [MultiplePickupAlerting,
    // PickupAlerting] and types {PickupAlerting, MultiplePickupAlerting}, the result is the
    // MultiplePickupAlerting row because it stands first. The shared pointer is returned by value,
    // so the row stays alive for the caller even after it is removed from the list.
    for (const auto& notification : m_userNotifications) {
        for (const auto type : types) {
            if (notification->notificationType() == type) {
                return notification;
            }
        }
    }
    return nullptr;
}

void VQX3UserNotificationManager::stopPickup(const VQX3UserNotificationPtr& notification) {
    // Null is an ordinary argument here: callers pass the result of firstListNotification straight
    // in. The service is told to stop alerting when there is a row to remove, and not otherwise.
    if (!notification) {
        return;
    }
    m_services->stopPickupAlerting();
    removeUserNotification(notification);
}

void VQX3UserNotificationManager::emptyCallPickupAlerting(const Notification& event) {
    // A repeated event leaves the existing empty alert as it is, including the user info from the
    // first event, so these rows do not pile up.
    if (firstListNotification({Type::EmptyPickupAlerting})) {
        return;
    }
    auto notification = makeNotification(Type::EmptyPickupAlerting);
    notification->setUserInfo(event.userInfo);
    addUserNotification(notification, NeverExpires);
}

void VQX3UserNotificationManager::callPickupAlerting(const Notification& event) {
    // The empty alert normally comes first and the details follow. The row already shown is
    // changed in place, so one pickup that goes from empty to alerting to multiple stays a single
    // row throughout. Nothing is added or removed on this path, which is why postRefresh has to
    // announce the change.
    if (auto empty = firstListNotification({Type::EmptyPickupAlerting})) {
        empty->setNotificationType(Type::PickupAlerting);
        empty->setUserInfo(event.userInfo);
        postRefresh();
        return;
    }
    VQX3Log::info("[%@] callPickupAlerting, emtpyCallPickUpAlertingNotification is missing,", ClassName);
    // The details arrived with no empty alert before them, so a fresh row is made and the user
    // still sees the pickup.
    auto notification = makeNotification(Type::PickupAlerting);
    notification->setUserInfo(event.userInfo);
    addUserNotification(notification, NeverExpires);
}

void VQX3UserNotificationManager::callPickupMultipleAlerting(const Notification& event) {
    // This event upgrades a row and does not create one. Without an earlier alert of either kind
    // it is logged and dropped.
    auto existing = firstListNotification({Type::PickupAlerting, Type::EmptyPickupAlerting});
    if (!existing) {
        VQX3Log::info("[%@] callPickupMultipleAlerting, callPickUpAlerting notification is absent", ClassName);
        return;
    }
    existing->setNotificationType(Type::MultiplePickupAlerting);
    existing->setUserInfo(event.userInfo);
    postRefresh();
}

void VQX3UserNotificationManager::callPickupStoppedAlerting(const Notification&) {
    // All three pickup types are listed because the row may have been converted any number of
    // steps along by the time the alert stops.
    stopPickup(firstListNotification({Type::PickupAlerting, Type::EmptyPickupAlerting, Type::MultiplePickupAlerting}));
}

// --- Call features -------------------------------------------------------------------------

void VQX3UserNotificationManager::featureDidChangeNotification(const Notification& event) {
    // SendAllCalls is the starting value because it belongs to the one registered event not
    // compared below. The switch relies on the same choice: its default branch is the SendAllCalls
    // case.
    Type type = Type::SendAllCalls;
    if (event.name == VQX3CallFeatureManagerDidChangeCallForwardingNotification) {
        type = Type::CallForwarding;
    } else if (event.name == VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification) {
        type = Type::CallForwardingBusyNoAnswer;
    } else if (event.name == VQX3CallFeatureManagerDidChangeQV900Notification) {
        type = Type::QV900;
    }
    // The previous row for this feature goes first, so turning a feature on and off quickly does
    // not leave contradictory messages side by side. It runs before the state is read, so the
    // outdated row goes even when no state is available.
    expireCustomUserNotificationsWithType(type);
    // The text comes from the feature state at the time of handling, not from the event, which
    // says no more than which feature changed.
    const auto state = m_services->featureState();
    if (!state) {
        VQX3Log::error("[%@] No call feature manager for %@. { Called from: %@ }", ClassName, event.name,
                       QStringLiteral("featureDidChangeNotification:"));
        return;
    }
    auto notification = makeNotification(type);
    switch (type) {
    case Type::CallForwarding:
        // The destination is put into the text after localization, so a translation must keep the
        // %@ mark. With destination 1234 the default text becomes "Calls are being forwarded to",
        // a line break, then 1234. The disabled text has no mark and needs no destination.
        notification->setMessage(
            state->callForwardingEnabled
                ? VQX3LocalizedString("VQX3UserNotificationManager.forwardAllCallsEnabled",
                                      "Calls are being forwarded to\n%@")
                      .replace(QStringLiteral("%@"), state->callForwardingDestination)
                : VQX3LocalizedString("VQX3UserNotificationManager.forwardAllCallsDisabled", "Call Forwarding is Off"));
        notification->setImage(QStringLiteral("call-feature-call-forward-normal"));
        break;
    case Type::CallForwardingBusyNoAnswer:
        notification->setMessage(
            state->callForwardingBusyNoAnswerEnabled
                ? VQX3LocalizedString("VQX3UserNotificationManager.forwardBusyNoAnswerEnabled",
                                      "Calls are being forwarded to\n%@ when you're busy or don't answer")
                      .replace(QStringLiteral("%@"), state->callForwardingBusyNoAnswerDestination)
                : VQX3LocalizedString("VQX3UserNotificationManager.forwardBusyNoAnswerDisabled",
                                      "Call Forwarding when busy or no answer is Off"));
        notification->setImage(QStringLiteral("call-feature-call-forward-normal"));
        break;
    case Type::QV900:
        notification->setMessage(
            state->qv900Enabled ? VQX3LocalizedString("VQX3UserNotificationManager.QV900Enabled", "QV900 is On")
                                : VQX3LocalizedString("VQX3UserNotificationManager.QV900Disabled", "QV900 is Off"));
        notification->setImage(QStringLiteral("call-feature-qv900-normal"));
        break;
    default:
        notification->setMessage(
            state->sendAllCallsEnabled
                ? VQX3LocalizedString("VQX3UserNotificationManager.SACEnabled", "Send All Calls is On")
                : VQX3LocalizedString("VQX3UserNotificationManager.SACDisabled", "Send All Calls is Off"));
        notification->setImage(QStringLiteral("call-feature-sac-normal"));
        break;
    }
    addCustomUserNotification(notification, FeatureDuration);
}

void VQX3UserNotificationManager::extendActiveCallDidChangeNotification(const Notification& event) {
    // The three stages of extending a call share one type, so each stage replaces the message of
    // the one before.
    expireCustomUserNotificationsWithType(Type::ExtendCall);
    auto notification = makeNotification(Type::ExtendCall);
    notification->setImage(QStringLiteral("call-feature-extend-call-normal"));
    if (event.name == VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification) {
        notification->setMessage(VQX3LocalizedString("VQX3UserNotificationManager.extendActiveCallInitiated",
                                                     "Extend Call has been initiated"));
    } else if (event.name == VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification) {
        notification->setMessage(VQX3LocalizedString("VQX3UserNotificationManager.extendActiveCallCompleted",
                                                     "Extend Call has been completed"));
    } else {
        // Of the three events registered for this handler, the one left over here is the
        // cancellation.
        notification->setMessage(VQX3LocalizedString("VQX3UserNotificationManager.extendActiveCallDeactivated",
                                                     "Extend Call has been deactivated"));
    }
    addCustomUserNotification(notification, FeatureDuration);
}

// --- Devices -------------------------------------------------------------------------------

void VQX3UserNotificationManager::deviceConnectedNotification(const Notification& event) {
    auto devices = m_session->devices();
    auto callSessionManager = callSessions();
    // With no session manager this counts as no active call.
    const bool hasActiveCall = callSessionManager && callSessionManager->hasActiveCall();
    // The type stays None until the event name is matched below. Each path that reaches the end of
    // the method has replaced it, and the early returns discard the row.
    auto notification = makeNotification(Type::None);
    notification->setMessage(VQX3LocalizedString("VQX3AudioDeviceNotificationView.message.connected", "Connected"));
    notification->setConnected(true);
    bool morePreferred = false;
    if (event.name == VQX3NotificationConnectedCamera) {
        // A variant holding another type yields a null pointer, so the single test below covers
        // both a wrong object and an empty one.
        auto camera = event.object.value<std::shared_ptr<KXVideoCaptureDevice>>();
        if (!camera) {
            VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName,
                           QStringLiteral("deviceConnectedNotification:"), QStringLiteral("camera"));
            return;
        }
        VQX3Log::info("[%@] [VQX3] DeviceConnectedNotification deviceName: %@ notification: %@. { Called from: %@ }",
                      ClassName, camera->localizedName(), event.name, ClassName);
        notification->setCameraDevice(camera);
        notification->setNotificationType(Type::Camera);
        morePreferred = devices && devices->isCameraDevice(camera, devices->selectedCameraDevice());
    } else {
        auto device = event.object.value<std::shared_ptr<KXAudioDevice>>();
        if (!device) {
            VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName,
                           QStringLiteral("deviceConnectedNotification:"), QStringLiteral("device"));
            return;
        }
        VQX3Log::info("[%@] [VQX3] DeviceConnectedNotification deviceName: %@ notification: %@. { Called from: %@ }",
                      ClassName, device->name(), event.name, ClassName);
        notification->setAudioDevice(device);
        if (event.name == VQX3ConnectedMicrophone) {
            notification->setNotificationType(Type::Microphone);
            morePreferred = devices && devices->isMicrophoneDevice(device, devices->selectedMicrophoneDevice());
        } else if (event.name == VQX3ConnectedSpeaker) {
            notification->setNotificationType(Type::Speaker);
            morePreferred = devices && devices->isSpeakerDevice(device, devices->selectedSpeakerDevice());
        } else {
            // The remaining registered event is the one for the ringing device.
            notification->setNotificationType(Type::RingingDevice);
            morePreferred = devices && devices->isRingingDevice(device, devices->selectedRingingDevice());
        }
    }
    // The row is held back in one case: there is no active call and the comparison with the
    // selected device came out true. During a call it is shown whatever the comparison gave.
    // Without a devices object morePreferred stays false, so the row is shown then too.
    if (hasActiveCall || !morePreferred) {
        notification->setAllowsDeviceChange(true);
        addCustomUserNotification(notification, DeviceDuration);
    }
}

void VQX3UserNotificationManager::disconectedDevice(const Notification& event) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("disconectedDevice:"));
    // Camera is the starting value because its event is the one of the four that is not compared
    // below.
    Type type = Type::Camera;
    if (event.name == VQX3DisconnectedMicrophone) {
        type = Type::Microphone;
    } else if (event.name == VQX3DisconnectedSpeaker) {
        type = Type::Speaker;
    } else if (event.name == VQX3DisconnectedRingingDevice) {
        type = Type::RingingDevice;
    }
    auto notification = makeNotification(type);
    // A connect event carries the device object, but here the object is read as text, and the row
    // keeps a name in place of a device. There is no comparison with the selected device either,
    // so each disconnect leads to a row.
    notification->setDeviceName(event.object.toString());
    notification->setMessage(
        VQX3LocalizedString("VQX3AudioDeviceNotificationView.message.disconnected", "Disconnected"));
    notification->setConnected(false);
    addCustomUserNotification(notification, DeviceDuration);
}

// --- Conference capability, voicemail, desk phone --------------------------------------------

void VQX3UserNotificationManager::conferenceCapabilityChanged(const Notification& event) {
    auto notification = makeNotification(Type::ConferenceCapability);
    // The title and message go into rich text, so they are escaped first: "A<B" becomes "A&lt;B"
    // and cannot be read as a tag. The plain message set further down takes the raw value, since
    // escaping there would show the entities to the user.
    const QString title = event.userInfo.value(QStringLiteral("title")).toString().toHtmlEscaped();
    const QString message = event.userInfo.value(QStringLiteral("message")).toString().toHtmlEscaped();
    // Passing both strings to one arg() call fills the two places in a single pass. With chained
    // calls, a title containing "%2" would have the message inserted into it.
    notification->setAttributedMessage(QStringLiteral("<b>%1</b><br>%2").arg(title, message));
    notification->setMessage(event.userInfo.value(QStringLiteral("message")).toString());
    notification->setOccurenceDate(Clock::current().now());
    notification->setExpireDate(Clock::current().now().addMSecs(qint64(ConferenceCapabilityLifetime * 1000)));
    addUserNotification(notification, ConferenceCapabilityDuration);
}

void VQX3UserNotificationManager::incomingVoiceMailNotification(const Notification&) {
    auto notification = makeNotification(Type::VoiceMail);
    notification->setMessage(VQX3LocalizedString("VQX3VoiceMailUserNotification", "You have new messages waiting"));
    addCustomUserNotification(notification, VoiceMailDuration);
}

void VQX3UserNotificationManager::sharedControlDidChangeEndpointConnectionStateNotification(const Notification& event) {
    // Desk phone and telecommuter rows both tell the user where calls are handled, so a new one of
    // either type clears both. telecommuterModeValueDidChange does the same in the other
    // direction.
    expireCustomUserNotificationsWithType(Type::SharedControl);
    expireCustomUserNotificationsWithType(Type::Telecommuter);
    auto notification = makeNotification(Type::SharedControl);
    // The object counts as an error when it holds an Error and as nothing otherwise, so the
    // branches below can test it without knowing which event they are in.
    const auto error = errorOf(event.object);
    if (event.name == VQX3SharedControlManagerDidConnectToEndpointNotification) {
        notification->setMessage(VQX3LocalizedString("VQX3UserNotificationManager.sharedControlEnabled",
                                                     "Your desk phone will be used for calls."));
        notification->setImage(QStringLiteral("notifications-deskphone-mode"));
    } else if (error && error->code() == SharedControlLinkRemoteError) {
        // Shown for the remote code on either a disconnect or a failed connect. The desk phone
        // image is kept because the text promises a retry, not a move to the computer.
        notification->setMessage(
            VQX3LocalizedString("VQX3ErrorNotificationView.sharedControlLinkRemoteErrorMessage",
                                "Connection to the desk phone was lost. Retrying... you will get a notification when "
                                "reconnected"));
        notification->setImage(QStringLiteral("notifications-deskphone-mode"));
    } else if (error && error->code() == SharedControlLinkLocalError) {
        // The local code gives no new row, but the older desk phone and telecommuter rows were
        // already expired above.
        return;
    } else {
        // Reached with no error at all, or with a code other than the two link codes, for example
        // 812.
        notification->setMessage(VQX3LocalizedString("VQX3UserNotificationManager.sharedControlDisabled",
                                                     "This computer will be used for calls."));
        notification->setImage(QStringLiteral("notifications-computer-mode"));
    }
    addCustomUserNotification(notification, SharedControlDuration);
}

void VQX3UserNotificationManager::sharedControlReminderNotification(const Notification& event) {
    // A new reminder replaces the previous one and leaves connection rows in place. No message is
    // set here; the row carries the event's user info.
    expireCustomUserNotificationsWithType(Type::SharedControlReminder);
    auto notification = makeNotification(Type::SharedControlReminder);
    notification->setUserInfo(event.userInfo);
    addCustomUserNotification(notification, ReminderDuration);
}

void VQX3UserNotificationManager::telecommuterModeValueDidChange(const Notification& event) {
    expireCustomUserNotificationsWithType(Type::SharedControl);
    expireCustomUserNotificationsWithType(Type::Telecommuter);
    auto notification = makeNotification(Type::Telecommuter);
    notification->setUserInfo(event.userInfo);
    addCustomUserNotification(notification, TelecommuterDuration);
}

// --- Connection, follower requests ------------------------------------------------------------

void VQX3UserNotificationManager::connectionStateChangeNotification(const Notification& event) {
    // A non-number would turn into 0 through toInt() and could be taken for a real state, so it is
    // refused before the conversion.
    if (!isNumber(event.object)) {
        VQX3Log::error("[%@] connection state notification object is not an NSNumber! It's an '%@' object.", ClassName,
                       QString::fromLatin1(event.object.typeName()));
        return;
    }
    const int state = event.object.toInt();
    // A connection that never came up was not lost: the registration's own error says
    // why it failed.
    if (state == int(VQX3ConnectionState::Disconnected) && m_phoneServerWasConnected &&
        event.userInfo.contains(QStringLiteral("VQXNotificationUserInfoErrorKey"))) {
        // The error key is needed as well, so a disconnect without an error stays silent. For
        // example, Connected followed by Disconnected with an error gives this row, and the next
        // Connected expires it. The flag is left set here and is cleared on Disconnecting.
        auto notification = makeNotification(Type::ConnectionLost);
        notification->setMessage(
            VQX3LocalizedString("VQX3UserNotificationManager.sipConnectionLost", "Connection to phone server lost"));
        notification->setImage(QStringLiteral("alert-error-emblem"));
        addCustomUserNotification(notification, ConnectionLostDuration);
    } else if (state == int(VQX3ConnectionState::Connected)) {
        m_phoneServerWasConnected = true;
        expireCustomUserNotificationsWithType(Type::ConnectionLost);
    } else if (state == int(VQX3ConnectionState::Disconnecting)) {
        // Signing out: the rows of this user's calls and events go with it.
        m_phoneServerWasConnected = false;
        // With the flag cleared first, a Disconnected event that follows signing out cannot put a
        // connection-lost row into the emptied list, even if it carries an error.
        removeAllUserNotifications();
    }
}

void VQX3UserNotificationManager::presenceACLRequestFromWatcher(const Notification& event) {
    // The old request is expired before the service is checked, so it also disappears when
    // presence is unavailable and no new row follows.
    expireCustomUserNotificationsWithType(Type::PresenceACLRequest);
    if (!m_services->presenceServiceAvailable()) {
        return;
    }
    auto notification = makeNotification(Type::PresenceACLRequest);
    notification->setUserInfo(event.userInfo);
    // No duration is passed, so the default declared for addCustomUserNotification applies.
    addCustomUserNotification(notification);
}

void VQX3UserNotificationManager::expireCustomUserNotificationsRequest(const Notification& event) {
    // A missing key and an unusable value mean different things: no "type" asks for all custom
    // rows to be expired, while a value that is not a number expires none.
    const auto type = event.userInfo.find(QStringLiteral("type"));
    if (type == event.userInfo.cend()) {
        expireAllCustomUserNotifications();
        return;
    }
    // A kind that is not a number names nothing: every other row stays.
    if (!isNumber(*type)) {
        VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName,
                       QStringLiteral("expireCustomUserNotificationsRequest:"), QStringLiteral("type"));
        return;
    }
    // The number is cast straight to the enumeration, so senders and VQX3UserNotificationType must
    // agree on the values. Reordering the enumerators would change which rows a given number
    // expires.
    expireCustomUserNotificationsWithType(VQX3UserNotificationType(type->toInt()));
}
