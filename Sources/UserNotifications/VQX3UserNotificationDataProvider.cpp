#include "VQX3UserNotificationDataProvider.h"

#include "Sources/Calls/VQX3OtherPhonesProvider.h"

#include "VQX3ConferenceCapabilityNotificationView.h"
#include "VQX3IncomingCallNotificationView.h"
#include "VQX3PickupAlertingNotificationView.h"
#include "VQX3UserNotificationManager.h"
#include "VQX3UserNotificationServices.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXForwardingInformation.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>

using Type = VQX3UserNotificationType;

VQX3UserNotificationDataProvider::VQX3UserNotificationDataProvider(VQX3NotificationTableView* tableView,
                                                                   VQX3UserNotificationDataProviderDelegate* delegate,
                                                                   std::shared_ptr<VQX3UserNotificationManager> manager)
    : m_manager(std::move(manager)), m_tableView(tableView), m_delegate(delegate) {
    Q_ASSERT(m_manager);
    if (m_tableView) {
        m_tableView->setDataSource(this);
    }
    if (m_delegate) {
        m_delegate->resizeNotificationWindowToHeight(0);
    }
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(VQX3UserNotificationsRefreshList,
                                             [this](const Notification&) { refreshUserNotificationsList(); }));
    for (const QString& name : {VQX3SharedControlManagerDidEnableSharedControlNotification,
                                VQX3SharedControlManagerDidDisableSharedControlNotification}) {
        m_observers.push_back(center.addObserver(name, [this](const Notification&) {
            if (!m_tableView) {
                return;
            }
            for (QWidget* view : m_tableView->visibleRowViews()) {
                if (auto* panel = dynamic_cast<VQX3IncomingCallNotificationView*>(view)) {
                    panel->setSharedControlImageViewHidden(!isSharedControlEnabled());
                }
            }
        }));
    }
    m_observers.push_back(center.addObserver(VQX3ContactReloadedNotification, [this](const Notification&) {
        if (!m_tableView) {
            return;
        }
        for (QWidget* view : m_tableView->visibleRowViews()) {
            if (auto* panel = dynamic_cast<VQX3IncomingCallNotificationView*>(view)) {
                panel->updateLineAppearanceTitle();
            }
        }
    }));
}

VQX3UserNotificationDataProvider::~VQX3UserNotificationDataProvider() {
    m_observers.clear();
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
    }
}

std::shared_ptr<VQX3CallSessionManager> VQX3UserNotificationDataProvider::callSessions() const {
    return m_manager->session()->callSessionManager();
}

void VQX3UserNotificationDataProvider::refreshUserNotificationsList() {
    m_userNotifications = m_manager->userNotificationsForMainDisplay();
    std::stable_sort(m_userNotifications.begin(), m_userNotifications.end(),
                     [](const VQX3UserNotificationPtr& a, const VQX3UserNotificationPtr& b) {
                         return a->occurenceDate() < b->occurenceDate();
                     });
    m_notificationHeights.clear();
    reloadAndResize();
}

void VQX3UserNotificationDataProvider::reloadAndResize() {
    if (m_tableView) {
        m_tableView->reloadData();
    }
    double total = 0;
    for (int row = 0; row < m_userNotifications.size(); ++row) {
        total += m_tableView ? tableViewHeightOfRow(*m_tableView, row) : RowHeight;
    }
    if (m_delegate) {
        m_delegate->resizeNotificationWindowToHeight(total);
    }
}

VQX3UserNotificationPtr VQX3UserNotificationDataProvider::notificationForID(quint64 notificationId,
                                                                            const char* method) const {
    if (notificationId >= quint64(m_userNotifications.size())) {
        VQX3Log::error("[%@] Invalid notification index: %ld count: %ld. { Called from: %@ }", ClassName,
                       qint64(notificationId), qint64(m_userNotifications.size()), QString::fromLatin1(method));
        VQX3Log::error("[%@] No notification with id: %lu", ClassName, notificationId);
        return nullptr;
    }
    return m_userNotifications[int(notificationId)];
}

std::shared_ptr<VQX3CallSession>
VQX3UserNotificationDataProvider::sessionForNotification(const VQX3UserNotificationPtr& notification) const {
    if (!notification) {
        VQX3Log::error("[%@] Cannot find call session for nil user notification. { Called from: %@ }", ClassName,
                       ClassName);
        return nullptr;
    }
    auto callSessionManager = callSessions();
    auto session = callSessionManager ? callSessionManager->callSessionWithID(notification->callId()) : nullptr;
    if (!session) {
        VQX3Log::error("[%@] No call session for call id: %lld", ClassName, notification->callId());
    }
    return session;
}

void VQX3UserNotificationDataProvider::logUnsupported(const VQX3UserNotificationPtr& notification,
                                                      const char* method) const {
    VQX3Log::error("[%@] Unsupported notification type: %lu method: %@. { Called from: %@ }", ClassName,
                   quint64(notification ? notification->notificationType() : Type::None), QString::fromLatin1(method),
                   ClassName);
}

QString VQX3UserNotificationDataProvider::cellIdentifierForNotification(const VQX3UserNotificationPtr& notification) {
    switch (notification->notificationType()) {
    case Type::PickupAlerting:
    case Type::EmptyPickupAlerting:
    case Type::MultiplePickupAlerting:
        return PickupCellId;
    case Type::ConferenceCapability:
        return ConferenceCapabilityCellId;
    case Type::IncomingCall: {
        auto session = sessionForNotification(notification);
        const auto video = session ? session->videoFeatureManager() : nullptr;
        return video && video->videoCallCanBeAccepted(*session) ? IncomingVideoCellId : IncomingAudioCellId;
    }
    default:
        return QString();
    }
}

// --- Table -----------------------------------------------------------------------------

int VQX3UserNotificationDataProvider::numberOfRowsInTableView(VQX3NotificationTableView&) {
    return int(m_userNotifications.size());
}

double VQX3UserNotificationDataProvider::tableViewHeightOfRow(VQX3NotificationTableView&, int row) {
    if (row < 0 || row >= m_userNotifications.size()) {
        return RowHeight;
    }
    const auto& notification = m_userNotifications[row];
    const auto stored = m_notificationHeights.constFind(notification.get());
    if (stored != m_notificationHeights.constEnd()) {
        return double(float(stored.value()));
    }
    const Type type = notification->notificationType();
    if (type != Type::PickupAlerting && type != Type::EmptyPickupAlerting && type != Type::MultiplePickupAlerting) {
        return RowHeight;
    }
    // The system font at its small size (two points below the regular one).
    QFont font = QApplication::font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2));
    const int titleWidth = QFontMetrics(font).horizontalAdvance(titleForNotificationID(quint64(row)));
    const double available =
        RowWidth - (VQX3PickupAlertingNotificationView::LeftPadding + VQX3PickupAlertingNotificationView::RightPadding);
    return titleWidth > available ? TallPickupRowHeight : RowHeight;
}

QWidget* VQX3UserNotificationDataProvider::tableViewViewForRow(VQX3NotificationTableView& table, int row) {
    if (row < 0 || row >= m_userNotifications.size()) {
        VQX3Log::error("[%@] Cannot find notification for row: %ld. { Called from: %@ }", ClassName, qint64(row),
                       ClassName);
        return nullptr;
    }
    const auto notification = m_userNotifications[row];
    const QString identifier = cellIdentifierForNotification(notification);
    if (identifier.isEmpty()) {
        VQX3Log::error("[%@] Unsupported notification type: %lu method: %@. { Called from: %@ }", ClassName,
                       quint64(notification->notificationType()), QStringLiteral("tableView:viewForTableColumn:row:"),
                       ClassName);
        return nullptr;
    }
    QWidget* view = table.makeViewWithIdentifier(identifier);
    if (!view) {
        if (identifier == PickupCellId) {
            view = new VQX3PickupAlertingNotificationView;
        } else if (identifier == ConferenceCapabilityCellId) {
            view = new VQX3ConferenceCapabilityNotificationView;
        } else {
            view = new VQX3IncomingCallNotificationView;
        }
        table.adoptView(view, identifier);
    }
    if (auto* pickup = dynamic_cast<VQX3PickupAlertingNotificationView*>(view)) {
        pickup->setDelegate(this);
        pickup->configureWithUserNotification(notification);
        pickup->configureWithDataSource(this, this, quint64(row));
    } else if (auto* capability = dynamic_cast<VQX3ConferenceCapabilityNotificationView*>(view)) {
        capability->setDelegate(this);
        capability->configureWithConferenceCapabilityNotification(notification);
    } else if (auto* panel = dynamic_cast<VQX3IncomingCallNotificationView*>(view)) {
        panel->setDelegate(this);
        panel->configureWithUserNotification(notification);
        panel->configureWithDataSource(this, this, quint64(row));
    }
    return view;
}

// --- Actions ---------------------------------------------------------------------------

void VQX3UserNotificationDataProvider::discardUserNotification(const VQX3UserNotificationPtr& notification) {
    m_manager->expireUserNotification(notification);
}

void VQX3UserNotificationDataProvider::acceptCallForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "acceptCallForNotificationID:");
    if (!notification) {
        return;
    }
    switch (notification->notificationType()) {
    case Type::IncomingCall:
        if (auto callSessionManager = callSessions()) {
            callSessionManager->acceptAudioCallWithId(notification->callId());
        }
        break;
    case Type::PickupAlerting:
    case Type::EmptyPickupAlerting:
    case Type::MultiplePickupAlerting:
        m_manager->services().pickupGroupCall();
        break;
    default:
        logUnsupported(notification, "acceptCallForNotificationID:");
        break;
    }
    discardUserNotification(notification);
}

void VQX3UserNotificationDataProvider::acceptVideoCallForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "acceptVideoCallForNotificationID:");
    if (!notification) {
        return;
    }
    if (auto callSessionManager = callSessions()) {
        callSessionManager->acceptVideoCallWithId(notification->callId(), 3);
    }
    discardUserNotification(notification);
}

void VQX3UserNotificationDataProvider::ignoreCallForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "ignoreCallForNotificationID:");
    if (!notification) {
        return;
    }
    switch (notification->notificationType()) {
    case Type::IncomingCall:
        if (auto callSessionManager = callSessions()) {
            callSessionManager->ignoreOrEndCallWithId(notification->callId());
        }
        break;
    case Type::PickupAlerting:
    case Type::EmptyPickupAlerting:
    case Type::MultiplePickupAlerting:
        m_manager->services().dismissPickupAlert();
        break;
    default:
        logUnsupported(notification, "ignoreCallForNotificationID:");
        break;
    }
    discardUserNotification(notification);
}

bool VQX3UserNotificationDataProvider::isSharedControlEnabled() const {
    auto connection = m_manager->session()->connectionManager();
    auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    return sharedControl && sharedControl->isSharedControlEnabled();
}

bool VQX3UserNotificationDataProvider::isOtherPhoneActivated() const {
    auto connection = m_manager->session()->connectionManager();
    auto otherPhone = connection ? connection->otherPhoneManager() : nullptr;
    return otherPhone && otherPhone->isOtherPhoneActivated();
}

QString VQX3UserNotificationDataProvider::otherPhoneAnswerTooltip() const {
    const auto provider = m_manager->session()->otherPhonesProviderIfMade();
    return provider ? provider->tooltipForAnswer() : QString();
}

int VQX3UserNotificationDataProvider::callsInProgress() const {
    const auto sessions = callSessions();
    return sessions ? sessions->numberOfCallsIncludingPreparativeCalls(false) - sessions->numberOfCallsRequestedToEnd()
                    : 0;
}

void VQX3UserNotificationDataProvider::openConversationWindowWithConversationId(const QString& conversationId) {
    VQX3MainWindowHosts::messaging().openConversationWindow(conversationId);
}

// --- Questions -------------------------------------------------------------------------

QString VQX3UserNotificationDataProvider::titleForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "titleForNotificationID:");
    if (!notification) {
        return QString();
    }
    switch (notification->notificationType()) {
    case Type::IncomingCall: {
        auto session = sessionForNotification(notification);
        if (session && session->isConference()) {
            return VQX3LocalizedString("VQX3IncomingCallNotificationView.title.conference", "Incoming Meeting Call");
        }
        if (session && session->callAlertType() == KXCallAlertType::AutomaticCallback) {
            return VQX3LocalizedString("VQX3IncomingCallFeaturesMenuFactory.autoCallback.prefix", "Automatic Callback");
        }
        return VQX3LocalizedString("VQX3IncomingCallNotification.titleLabel", "Incoming Call");
    }
    case Type::PickupAlerting:
        return VQX3LocalizedString("VQX3CallPickupAlertingNotificationTitleLabel", "Incoming Call for %@")
            .replace(QStringLiteral("%@"), notification->userInfo().value(VQX3PickupAlertingCalledNameKey).toString());
    case Type::EmptyPickupAlerting:
        return VQX3LocalizedString("VQX3EmptyCallPickupAlertingNotificationTitleLabel", "Pickup Group Call");
    case Type::MultiplePickupAlerting:
        return VQX3LocalizedString("VQX3MultipleCallPickupAlertingNotificationTitleLabel",
                                   "Multiple Calls on Pickup Group");
    default:
        logUnsupported(notification, "titleForNotificationID:");
        return QString();
    }
}

QString VQX3UserNotificationDataProvider::displayNameForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "displayNameForNotificationID:");
    if (!notification) {
        return QString();
    }
    if (notification->notificationType() == Type::IncomingCall) {
        auto session = sessionForNotification(notification);
        return session ? session->identity().remoteDisplayName() : QString();
    }
    if (notification->notificationType() == Type::PickupAlerting) {
        return notification->userInfo().value(VQX3PickupAlertingCallingNameKey).toString();
    }
    logUnsupported(notification, "displayNameForNotificationID:");
    return QString();
}

QString VQX3UserNotificationDataProvider::displayNumberForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "displayNumberForNotificationID:");
    if (!notification) {
        return QString();
    }
    if (notification->notificationType() == Type::IncomingCall) {
        auto session = sessionForNotification(notification);
        return session ? session->identity().remoteDisplayNumber() : QString();
    }
    if (notification->notificationType() == Type::PickupAlerting) {
        return notification->userInfo().value(VQX3PickupAlertingCallingNumberKey).toString();
    }
    logUnsupported(notification, "displayNumberForNotificationID:");
    return QString();
}

QString VQX3UserNotificationDataProvider::remoteParticipantAddressForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "remoteParticipantAddressForNotificationID:");
    if (!notification) {
        return QString();
    }
    if (notification->notificationType() == Type::IncomingCall) {
        auto session = sessionForNotification(notification);
        auto call = session ? session->call() : nullptr;
        auto participant = call ? call->remoteParticipant() : nullptr;
        return participant ? participant->address() : QString();
    }
    if (notification->notificationType() == Type::PickupAlerting) {
        return notification->userInfo().value(VQX3PickupAlertingCallingNumberKey).toString();
    }
    logUnsupported(notification, "remoteParticipantAddressForNotificationID:");
    return QString();
}

QString VQX3UserNotificationDataProvider::callForwarderDisplayNameForNortificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "callForwarderDisplayNameForNortificationID:");
    if (!notification) {
        return QString();
    }
    if (notification->notificationType() == Type::IncomingCall) {
        auto session = sessionForNotification(notification);
        auto info = session && session->call() ? session->call()->forwardingInformation() : nullptr;
        return info ? info->forwarderDisplayName() : QString();
    }
    if (notification->notificationType() != Type::PickupAlerting) {
        logUnsupported(notification, "callForwarderDisplayNameForNortificationID:");
    }
    return QString();
}

qint64 VQX3UserNotificationDataProvider::callForwarderCauseForNortificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "callForwarderCauseForNortificationID:");
    if (!notification) {
        return 3;
    }
    if (notification->notificationType() == Type::IncomingCall) {
        auto session = sessionForNotification(notification);
        auto info = session && session->call() ? session->call()->forwardingInformation() : nullptr;
        if (!info) {
            return 3;
        }
        switch (info->cause()) {
        case 0:
        case 1:
        case 2:
            return info->cause();
        default:
            return 3;
        }
    }
    if (notification->notificationType() != Type::PickupAlerting) {
        logUnsupported(notification, "callForwarderCauseForNortificationID:");
    }
    return 3;
}

void VQX3UserNotificationDataProvider::lineAppearanceDisplayNameForNotificationID(
    quint64 notificationId, std::function<void(const QString&)> completionHandler) {
    if (!completionHandler) {
        VQX3Log::warn("[%@] Called %@ with no completion handler", ClassName,
                      QStringLiteral("lineAppearanceDisplayNameForNotificationID:completionHandler:"));
        return;
    }
    auto notification = notificationForID(notificationId, "lineAppearanceDisplayNameForNotificationID:");
    if (!notification) {
        completionHandler(QString());
        return;
    }
    if (notification->notificationType() == Type::IncomingCall) {
        auto session = sessionForNotification(notification);
        if (session && session->identity().isBLACall()) {
            // The session answers later, with the owner's contact name or the owner's
            // address as a dialable text; the panel checks that it still shows this call
            // when the answer lands.
            session->identity().resolveBridgedLineOwnerDisplayNameWithCompletionHandler(std::move(completionHandler));
            return;
        }
        completionHandler(QString());
        return;
    }
    if (notification->notificationType() != Type::PickupAlerting) {
        logUnsupported(notification, "lineAppearanceDisplayNameForNotificationID:");
    }
    completionHandler(QString());
}

qint64 VQX3UserNotificationDataProvider::notificationTypeForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "notificationTypeForNotificationID:");
    return notification ? qint64(notification->notificationType()) : 0;
}

qint64 VQX3UserNotificationDataProvider::callIDForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "callIDForNotificationID:");
    if (!notification) {
        return 0;
    }
    if (notification->notificationType() != Type::IncomingCall) {
        // No call of its own: the lookup finds none and says so.
        sessionForNotification(std::make_shared<VQX3UserNotification>());
        return 0;
    }
    auto session = sessionForNotification(notification);
    return session ? session->callId() : 0;
}

bool VQX3UserNotificationDataProvider::canAcceptVideoCallForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "canAcceptVideoCallForNotificationID:");
    if (!notification) {
        return false;
    }
    if (notification->notificationType() != Type::IncomingCall) {
        // No call of its own: the lookup finds none and says so.
        sessionForNotification(std::make_shared<VQX3UserNotification>());
        return false;
    }
    auto session = sessionForNotification(notification);
    const auto video = session ? session->videoFeatureManager() : nullptr;
    return video && video->videoCallCanBeAccepted(*session);
}

bool VQX3UserNotificationDataProvider::isConferenceCallForNotificationID(quint64 notificationId) {
    auto notification = notificationForID(notificationId, "isConferenceCallForNotificationID:");
    if (!notification) {
        return false;
    }
    if (notification->notificationType() != Type::IncomingCall) {
        // No call of its own: the lookup finds none and says so.
        sessionForNotification(std::make_shared<VQX3UserNotification>());
        return false;
    }
    auto session = sessionForNotification(notification);
    return session && session->isConference();
}

std::shared_ptr<VQX3ContactsManager> VQX3UserNotificationDataProvider::contactsManager() {
    return m_manager->session()->contactsManager();
}

void VQX3UserNotificationDataProvider::increaseHeightBy(double extra, quint64 notificationId) {
    if (notificationId >= quint64(m_userNotifications.size())) {
        return;
    }
    const auto* key = m_userNotifications[int(notificationId)].get();
    const double height = RowHeight + extra;
    if (m_notificationHeights.value(key, -1) == height) {
        return;
    }
    m_notificationHeights.insert(key, height);
    reloadAndResize();
}
