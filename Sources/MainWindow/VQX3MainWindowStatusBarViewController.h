#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarView.h"
#include "Sources/Notifications/VQX3StatusBarNotifications.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class ScheduledTimer;
class VQX3MainWindowStatusBarView;

class VQX3MainWindowStatusBarViewControllerDelegate {
public:
    virtual ~VQX3MainWindowStatusBarViewControllerDelegate() = default;
    virtual void shouldShowStatusBar(bool show) = 0;
    virtual void didClickStatusBarChangeButton() = 0;
};

// Decides when the status strip with the own presence note shows: when a note is set,
// again at most once a day after the user closed it (a reminder at 01:00 and a wake on
// another calendar day), never in the compact form.
class VQX3MainWindowStatusBarViewController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainWindowStatusBarViewController");
    inline static const QString NotificationIdentifier = VQX3StatusBarPresenceNotificationIdentifier;

    explicit VQX3MainWindowStatusBarViewController(VQX3MainWindowStatusBarViewControllerDelegate* delegate);
    ~VQX3MainWindowStatusBarViewController();

    VQX3MainWindowStatusBarView* statusBarView() const { return m_statusBarView; }
    bool statusBarClosedByUser() const { return m_statusBarClosedByUser; }
    bool presenceServiceAvailable() const { return m_presenceServiceAvailable; }
    bool compactModeEnabled() const { return m_compactModeEnabled; }
    QDateTime statusBarShowedDate() const { return m_statusBarShowedDate; }

    void showStatusBarAndResetState(bool reset);
    void hideStatusBar();
    void showStatusBarIfNotShowedToday();
    void setupNotification();
    // When the daily reminder is first delivered after the given local time: 01:00:00
    // today while it is still ahead, else 01:00:00 tomorrow.
    static QDateTime firstReminderDate(const QDateTime& now);
    QDateTime scheduledReminderDate() const { return m_reminderDate; }
    void updateStatusBarPresenceImage();
    void updateStatusBarPresenceNote();
    void closeButtonAction();
    void changeButtonAction();

private:
    void scheduleReminder(const QDateTime& date);

    bool m_statusBarClosedByUser = false;
    bool m_presenceServiceAvailable = false;
    bool m_compactModeEnabled = false;
    VQX3MainWindowStatusBarViewControllerDelegate* m_delegate = nullptr;
    QPointer<VQX3MainWindowStatusBarView> m_statusBarView;
    QDateTime m_statusBarShowedDate;
    QDateTime m_reminderDate;
    std::shared_ptr<ScheduledTimer> m_reminder;
    std::shared_ptr<void> m_wakeSubscription;
    std::vector<ObserverToken> m_observers;
};
