#include "VQX3MainWindowStatusBarViewController.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarView.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSDate.h"

VQX3MainWindowStatusBarViewController::VQX3MainWindowStatusBarViewController(
    VQX3MainWindowStatusBarViewControllerDelegate* delegate)
    : m_delegate(delegate) {
    m_statusBarView = new VQX3MainWindowStatusBarView;
    updateStatusBarPresenceImage();
    updateStatusBarPresenceNote();
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(VQX3MainWindowDidEnterFullModeNotification, [this](const Notification&) {
        m_compactModeEnabled = false;
        showStatusBarAndResetState(false);
    }));
    m_observers.push_back(
        center.addObserver(VQX3MainWindowDidEnterCompactModeNotification, [this](const Notification&) {
            m_compactModeEnabled = true;
            hideStatusBar();
        }));
    m_observers.push_back(
        center.addObserver(VQX3PresenceManager::DidBecomeAvailableNotification, [this](const Notification&) {
            if (!m_presenceServiceAvailable) {
                showStatusBarAndResetState(false);
                m_presenceServiceAvailable = true;
            }
        }));
    m_observers.push_back(
        center.addObserver(VQX3PresenceManager::DidBecomeUnavailableNotification, [this](const Notification&) {
            if (m_presenceServiceAvailable) {
                hideStatusBar();
                m_presenceServiceAvailable = false;
            }
        }));
    m_observers.push_back(
        center.addObserver(VQX3PresenceManager::DidReceiveSelfPresenceNotification, [this](const Notification&) {
            updateStatusBarPresenceNote();
            updateStatusBarPresenceImage();
        }));
    m_observers.push_back(center.addObserver(VQX3StatusBarDidReciveScheduledNotification,
                                             [this](const Notification&) { showStatusBarAndResetState(true); }));
    if (auto source = ScreenStateSource::current()) {
        m_wakeSubscription = source->subscribe([this](ScreenStateEvent event) {
            if (event == ScreenStateEvent::ScreensWoke) {
                showStatusBarIfNotShowedToday();
            }
        });
    }
    QObject::connect(m_statusBarView->closeButton(), &QAbstractButton::clicked, m_statusBarView,
                     [this] { closeButtonAction(); });
    QObject::connect(m_statusBarView->changeButton(), &QAbstractButton::clicked, m_statusBarView,
                     [this] { changeButtonAction(); });
    m_statusBarView->onMouseDown = [this] { changeButtonAction(); };
    setupNotification();
}

VQX3MainWindowStatusBarViewController::~VQX3MainWindowStatusBarViewController() {
    m_observers.clear();
    m_wakeSubscription.reset();
    if (m_reminder) {
        m_reminder->cancel();
    }
    if (m_statusBarView) {
        m_statusBarView->onMouseDown = nullptr;
        m_statusBarView->closeButton()->disconnect();
        m_statusBarView->changeButton()->disconnect();
        if (!m_statusBarView->parent()) {
            delete m_statusBarView.data();
        }
    }
}

void VQX3MainWindowStatusBarViewController::showStatusBarAndResetState(bool reset) {
    if (reset) {
        m_statusBarClosedByUser = false;
    }
    if (VQX3MainWindowHosts::ownUser().presenceNote().isEmpty() || m_compactModeEnabled) {
        return;
    }
    if (m_statusBarClosedByUser) {
        return;
    }
    if (m_delegate) {
        m_delegate->shouldShowStatusBar(true);
    }
    m_statusBarShowedDate = Clock::current().now();
}

void VQX3MainWindowStatusBarViewController::hideStatusBar() {
    if (m_delegate) {
        m_delegate->shouldShowStatusBar(false);
    }
}

void VQX3MainWindowStatusBarViewController::showStatusBarIfNotShowedToday() {
    if (m_statusBarShowedDate.isValid() &&
        VQX3NSDate::daysBetweenDate(m_statusBarShowedDate.toLocalTime(), Clock::current().now().toLocalTime()) != 0) {
        showStatusBarAndResetState(true);
    }
}

QDateTime VQX3MainWindowStatusBarViewController::firstReminderDate(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    QDateTime date(local.date(), QTime(1, 0, 0), Qt::LocalTime);
    // At 01:00:00 or later today's reminder has passed: the first one is tomorrow's.
    if (local >= date) {
        date = QDateTime(local.date().addDays(1), QTime(1, 0, 0), Qt::LocalTime);
    }
    return date;
}

void VQX3MainWindowStatusBarViewController::setupNotification() {
    scheduleReminder(firstReminderDate(Clock::current().now()));
}

void VQX3MainWindowStatusBarViewController::scheduleReminder(const QDateTime& date) {
    if (m_reminder) {
        m_reminder->cancel();
    }
    m_reminderDate = date;
    const double seconds = std::max<qint64>(0, Clock::current().now().msecsTo(date)) / 1000.0;
    m_reminder = Clock::current().schedule(seconds, false, [this] {
        VQX3Log::info("[%@] Delivered %@", ClassName, NotificationIdentifier);
        // Repeats every day at 01:00.
        scheduleReminder(firstReminderDate(Clock::current().now()));
        NotificationCenter::defaultCenter().post(VQX3StatusBarDidReciveScheduledNotification);
    });
}

void VQX3MainWindowStatusBarViewController::updateStatusBarPresenceImage() {
    if (m_statusBarView) {
        m_statusBarView->statusImage()->setImage(
            VQX3Presence::imageForPresenceState(VQX3MainWindowHosts::ownUser().presenceState()));
    }
}

void VQX3MainWindowStatusBarViewController::updateStatusBarPresenceNote() {
    const QString note = VQX3MainWindowHosts::ownUser().presenceNote();
    if (m_statusBarView) {
        m_statusBarView->setStringNote(note);
    }
    if (note.isEmpty() && m_delegate) {
        m_delegate->shouldShowStatusBar(false);
    }
}

void VQX3MainWindowStatusBarViewController::closeButtonAction() {
    hideStatusBar();
    m_statusBarClosedByUser = true;
}

void VQX3MainWindowStatusBarViewController::changeButtonAction() {
    if (m_delegate) {
        m_delegate->didClickStatusBarChangeButton();
    }
}
