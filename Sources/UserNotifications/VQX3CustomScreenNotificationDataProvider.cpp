/*
 * Turns the manager's custom notifications into table rows and keeps the window as tall as those
 * rows. An added or removed notification triggers refreshListWithNotification(), which fetches and
 * sorts the list, reloads the table and then reports the new total height to the delegate. The
 * table reads the rows back through the data source methods, which index the list stored by that
 * refresh. Row views call back here to discard a notification or to switch to a device.
 */
#include "VQX3CustomScreenNotificationDataProvider.h"

#include "VQX3DeviceConnectedNotificationView.h"
#include "VQX3PresenceACLRequestNotificationView.h"
#include "VQX3SharedControlReminderNotificationView.h"
#include "VQX3TelecommuterNotificationView.h"
#include "VQX3UniversalNotificationView.h"
#include "VQX3UserNotificationManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Devices/VQX3Devices.h"

#include <algorithm>

using Type = VQX3UserNotificationType;

// The manager is moved into its member first and m_devices is then read through that member, so
// m_userNotificationManager must stay declared before m_devices. No list is fetched here: the
// table starts with no rows and the window at height 0 until the first refresh.
VQX3CustomScreenNotificationDataProvider::VQX3CustomScreenNotificationDataProvider(
    VQX3NotificationTableView* tableView, VQX3CustomScreenNotificationDataProviderDelegate* delegate,
    std::shared_ptr<VQX3UserNotificationManager> manager)
    : m_tableView(tableView), m_delegate(delegate), m_userNotificationManager(std::move(manager)),
      m_devices(m_userNotificationManager->session()->devices()) {
    if (m_tableView) {
        m_tableView->setDataSource(this);
    }
    if (m_delegate) {
        m_delegate->resizeNotificationWindowToHeight(0);
    }
    // Both events run the same full refresh, so the stored list is replaced as a whole and not
    // patched row by row.
    for (const QString& name :
         {VQX3CustomUserNotificationAddedNotification, VQX3CustomUserNotificationRemovedNotification}) {
        m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [this](const Notification&) { refreshListWithNotification(); }));
    }
}

VQX3CustomScreenNotificationDataProvider::~VQX3CustomScreenNotificationDataProvider() {
    // The handlers capture this, so their tokens are dropped before the rest of the teardown. The
    // table may outlive this object and must not keep it as data source.
    m_observers.clear();
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
    }
}

// The identifier picks the view class in tableViewViewForRow(), so a new identifier needs a branch
// there too. A device type gets the device row only while connected; a disconnected camera, for
// example, falls back to the universal row.
QString VQX3CustomScreenNotificationDataProvider::cellIdentifierForNotification(const VQX3UserNotification& n) {
    switch (n.notificationType()) {
    case Type::Microphone:
    case Type::Speaker:
    case Type::RingingDevice:
    case Type::Camera:
        return n.isConnected() ? DeviceConnectedCellId : UniversalCellId;
    case Type::SharedControlReminder:
        return ReminderCellId;
    case Type::PresenceACLRequest:
        return PresenceACLRequestCellId;
    case Type::Telecommuter:
        return TelecommuterCellId;
    default:
        return UniversalCellId;
    }
}

double VQX3CustomScreenNotificationDataProvider::heightForNotification(const VQX3UserNotification& n) {
    return n.notificationType() == Type::SharedControlReminder || n.notificationType() == Type::PresenceACLRequest
               ? TallRowHeight
               : RowHeight;
}

void VQX3CustomScreenNotificationDataProvider::refreshListWithNotification() {
    m_userNotifications = m_userNotificationManager ? m_userNotificationManager->userUppNotificationsForMainDisplay()
                                                    : QList<VQX3UserNotificationPtr>();
    // Dated rows come first in ascending order, undated ones last. Dates of 10:05, none and 10:01
    // become 10:01, 10:05, none. Two undated rows compare as equal, and the stable sort keeps
    // equal rows in the order the manager gave them.
    std::stable_sort(m_userNotifications.begin(), m_userNotifications.end(),
                     [](const VQX3UserNotificationPtr& a, const VQX3UserNotificationPtr& b) {
                         const bool aDated = a->occurenceDate().isValid();
                         const bool bDated = b->occurenceDate().isValid();
                         if (aDated != bDated) {
                             return aDated;
                         }
                         return aDated && a->occurenceDate() < b->occurenceDate();
                     });
    if (m_tableView) {
        m_tableView->reloadData();
    }
    // The sum uses the same heights that tableViewHeightOfRow() returns, so window and rows agree:
    // two device rows and a reminder give 70 + 70 + 90 = 230. An empty list gives 0.
    double total = 0;
    for (const auto& notification : std::as_const(m_userNotifications)) {
        total += heightForNotification(*notification);
    }
    if (m_delegate) {
        m_delegate->resizeNotificationWindowToHeight(total);
    }
}

int VQX3CustomScreenNotificationDataProvider::numberOfRowsInTableView(VQX3NotificationTableView&) {
    return int(m_userNotifications.size());
}

double VQX3CustomScreenNotificationDataProvider::tableViewHeightOfRow(VQX3NotificationTableView&, int row) {
    // A row outside the list gets the normal height instead of an invalid index access.
    return row >= 0 && row < m_userNotifications.size() ? heightForNotification(*m_userNotifications[row]) : RowHeight;
}

QWidget* VQX3CustomScreenNotificationDataProvider::tableViewViewForRow(VQX3NotificationTableView& table, int row) {
    if (row < 0 || row >= m_userNotifications.size()) {
        VQX3Log::error("[%@] Cannot find notification for row: %ld. { Called from: %@ }", ClassName, qint64(row),
                       ClassName);
        return nullptr;
    }
    const auto notification = m_userNotifications[row];
    const QString identifier = cellIdentifierForNotification(*notification);
    // The cast relies on the views stored under these identifiers deriving from
    // VQX3AbstractNotificationView, as those created below do.
    auto* view = static_cast<VQX3AbstractNotificationView*>(table.makeViewWithIdentifier(identifier));
    if (!view) {
        if (identifier == DeviceConnectedCellId) {
            view = new VQX3DeviceConnectedNotificationView(m_userNotificationManager->session());
        } else if (identifier == ReminderCellId) {
            view = new VQX3SharedControlReminderNotificationView(m_userNotificationManager->session());
        } else if (identifier == PresenceACLRequestCellId) {
            view = new VQX3PresenceACLRequestNotificationView;
        } else if (identifier == TelecommuterCellId) {
            view = new VQX3TelecommuterNotificationView(m_userNotificationManager->session());
        } else {
            view = new VQX3UniversalNotificationView(m_userNotificationManager->session());
        }
        table.adoptView(view, identifier);
    }
    // A view from the table may have shown another notification before, so delegates and content
    // are set on reused and new views alike.
    if (auto* device = dynamic_cast<VQX3DeviceConnectedNotificationView*>(view)) {
        device->setDeviceDelegate(this);
    }
    view->setDelegate(this);
    view->configureWithUserNotification(notification);
    return view;
}

void VQX3CustomScreenNotificationDataProvider::discardUserNotification(const VQX3UserNotificationPtr& notification) {
    if (m_userNotificationManager) {
        m_userNotificationManager->expireCustomUserNotification(notification);
    }
}

// Selects the device by the name in the notification and leaves the notification itself alone; the
// device row follows this call with its own closeAction(). Types other than the four device types
// change nothing.
void VQX3CustomScreenNotificationDataProvider::changeDevice(const VQX3UserNotificationPtr& notification) {
    if (!notification || !m_devices) {
        return;
    }
    const QString name = notification->deviceName();
    if (name.isEmpty()) {
        VQX3Log::error("[%@] Trying to set connected device with invalid name from notification.", ClassName);
        return;
    }
    switch (notification->notificationType()) {
    case Type::Microphone:
        m_devices->changeMicrophoneDevice(name);
        break;
    case Type::Speaker:
        m_devices->changeSpeakerDevice(name);
        break;
    case Type::RingingDevice:
        m_devices->changeRingingDevice(name);
        break;
    case Type::Camera:
        m_devices->changeCameraDevice(name);
        break;
    default:
        break;
    }
}
