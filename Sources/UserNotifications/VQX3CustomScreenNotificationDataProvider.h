/*
 * Declares the link between the notification manager, the table that shows the rows and the
 * delegate that sizes the window. The table pulls counts, heights and views from it, while the row
 * views push user actions into it through the two delegate interfaces. What the table sees is a
 * stored copy of the list, which changes only in refreshListWithNotification().
 */
#pragma once

#include "VQX3NotificationProtocols.h"
#include "VQX3NotificationTableView.h"

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPointer>

#include <vector>

class VQX3Devices;
class VQX3UserNotificationManager;

// Feeds the custom window: device, feature, voicemail, desk-phone, reminder,
// connection, follower-request and telecommuter rows, oldest first (a row without a
// date, the follower request, after the dated ones). It makes a device row's device
// the selected one.
class VQX3CustomScreenNotificationDataProvider : public VQX3NotificationTableDataSource,
                                                 public VQX3AbstractNotificationControlDelegate,
                                                 public VQX3DevicesNotificationViewDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CustomScreenNotificationDataProvider");
    // The cell identifiers are the keys under which views are handed to the table and asked for
    // again, so two view classes must not share one.
    inline static const QString DeviceConnectedCellId = QStringLiteral("VQX3DeviceConnectedNotificationViewCellId");
    inline static const QString UniversalCellId = QStringLiteral("VQX3UniversalNotificationViewCellId");
    inline static const QString ReminderCellId = QStringLiteral("VQX3SharedControlReminderNotificationViewCellId");
    inline static const QString PresenceACLRequestCellId =
        QStringLiteral("VQX3PresenceACLRequestNotificationViewCellId");
    inline static const QString TelecommuterCellId = QStringLiteral("VQX3TelecommuterNotificationViewCellId");
    // Heights are per notification type, not measured from the content; the window height is their
    // sum.
    static constexpr double RowHeight = 70;
    static constexpr double TallRowHeight = 90;

    // Shows the custom notifications of `manager` (non-null) and acts on its session.
    VQX3CustomScreenNotificationDataProvider(VQX3NotificationTableView* tableView,
                                             VQX3CustomScreenNotificationDataProviderDelegate* delegate,
                                             std::shared_ptr<VQX3UserNotificationManager> manager);
    ~VQX3CustomScreenNotificationDataProvider() override;

    QList<VQX3UserNotificationPtr> userNotifications() const { return m_userNotifications; }
    // Can also be called directly, for instance to fill the list before any notification event has
    // arrived.
    void refreshListWithNotification();
    static QString cellIdentifierForNotification(const VQX3UserNotification& notification);
    static double heightForNotification(const VQX3UserNotification& notification);

    int numberOfRowsInTableView(VQX3NotificationTableView& table) override;
    double tableViewHeightOfRow(VQX3NotificationTableView& table, int row) override;
    // Returns null, after logging an error, when the row is outside the current list.
    QWidget* tableViewViewForRow(VQX3NotificationTableView& table, int row) override;

    void discardUserNotification(const VQX3UserNotificationPtr& notification) override;
    void changeDevice(const VQX3UserNotificationPtr& notification) override;

private:
    // Becomes null by itself when the table is destroyed first, which the destructor checks.
    QPointer<VQX3NotificationTableView> m_tableView;
    // Not owned. It may be null, but otherwise has to stay valid for as long as refreshes can run.
    VQX3CustomScreenNotificationDataProviderDelegate* m_delegate;
    QList<VQX3UserNotificationPtr> m_userNotifications;
    // Must stay above m_devices, whose initializer reads the session through it.
    const std::shared_ptr<VQX3UserNotificationManager> m_userNotificationManager;
    std::shared_ptr<VQX3Devices> m_devices;
    std::vector<ObserverToken> m_observers;
};
