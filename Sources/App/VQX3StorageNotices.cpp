/*
 * Turns storage trouble into alerts for the user. Notifications from the stores, settings and
 * keyring, together with reports left from before the start, end up in tell(), which logs them and
 * drops a text that is already showing or waiting. show() puts up the alert and keeps its text in
 * m_showing until it closes. An alert closed by the program rather than the user moves to
 * m_unread, and the next window to get the focus brings it back through showUnread().
 */
#include "VQX3StorageNotices.h"

#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/DamagedFile.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Internal/KXSQLiteFile.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <algorithm>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

VQX3StorageNotices::VQX3StorageNotices(VQX3AlertHandler& alerts)
    : m_alerts(alerts), m_windowWatch(std::make_unique<QObject>()) {
    // A process with a plain QCoreApplication has no focus window signal to connect to, so qGuiApp
    // is not touched there.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // m_windowWatch is the context object of both the connection and the timer, so destroying
        // it cancels them and neither lambda can run with a dead this.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, m_windowWatch.get(), [this](QWindow* window) {
            // The signal also comes with a null window when the focus leaves the program; there is
            // nothing to show an alert on then. Two focus changes in a row may queue two timers,
            // and the second finds the list empty.
            if (window && !m_unread.isEmpty()) {
                // Once the window has settled on the screen.
                QTimer::singleShot(0, m_windowWatch.get(), [this] { showUnread(); });
            }
        });
    }
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(
        center.addObserver(KXSQLiteFile::DidReplaceDamagedStoreNotification, [this](const Notification& notification) {
            tell(VQX3LocalizedString("VQX3StorageNotices.replacedStore.title", "Stored data was damaged"),
                 replacedStoreMessage(notification.userInfo.value(KXSQLiteFile::PathKey).toString(),
                                      notification.userInfo.value(KXSQLiteFile::DamagedCopyPathKey).toString()));
        }));
    m_observers.push_back(
        center.addObserver(KXSQLiteFile::DidFailToWriteNotification, [this](const Notification& notification) {
            tell(VQX3LocalizedString("VQX3StorageNotices.failedWrite.title", "Data cannot be saved"),
                 failedWriteMessage(notification.userInfo.value(KXSQLiteFile::PathKey).toString()));
        }));
    // Settings that cannot be saved on a full disk: told once while it stays full; the
    // values stay in memory and are saved with the next save that succeeds.
    m_observers.push_back(center.addObserver(AtomicFile::DidFailToSaveNotification, [this](const Notification&) {
        tell(VQX3LocalizedString("VQX3StorageNotices.diskFull.title", "The disk is full"), diskFullMessage());
    }));
    // The settings window's save that a full disk (or anything else) kept from the file:
    // the person who pressed Done hears it, whatever the disk said before.
    m_observers.push_back(center.addObserver(VQX3Config::DidFailToSaveNotification, [this](const Notification& n) {
        // A full disk gives the same title and text as the observer above, so when both
        // notifications arrive for one save, tell() shows a single alert. A missing key reads as
        // false and leads to the general message.
        if (n.userInfo.value(VQX3Config::DiskFullKey).toBool()) {
            tell(VQX3LocalizedString("VQX3StorageNotices.diskFull.title", "The disk is full"), diskFullMessage());
        } else {
            tell(VQX3LocalizedString("VQX3StorageNotices.settingsNotSaved.title", "Settings cannot be saved"),
                 VQX3LocalizedString("VQX3StorageNotices.settingsNotSaved.message",
                                     "The settings file cannot be written just now. Your changes are kept and "
                                     "saved as soon as it can be."));
        }
    }));
    // Sign-in goes on without the keyring; the user hears once that passwords are not kept.
    m_observers.push_back(center.addObserver(SecretStore::DidFailToStoreNotification, [this](const Notification&) {
        tell(VQX3LocalizedString("VQX3StorageNotices.secretsUnavailable.title", "Passwords cannot be kept"),
             VQX3LocalizedString("VQX3StorageNotices.secretsUnavailable.message",
                                 "The desktop's keyring is not available or is locked, so your passwords cannot be "
                                 "saved. You stay signed in, but you will be asked for them again next time."));
    }));
    // Settings files read before this start (the user defaults are read here at the
    // latest) are told now, those read later as they are read.
    m_observers.push_back(center.addObserver(DamagedFile::DidKeepDamagedFileNotification,
                                             [this](const Notification&) { tellDamagedSettings(); }));
    // This comes after the observer is in place, so damage found during this very read is heard.
    // If the call below meets the same report again, tell() drops the repeat while the first alert
    // is showing or waiting.
    UserDefaults::standardUserDefaults();
    tellDamagedSettings();
    // The last run could not keep a password: this start asks for it again, and says why.
    if (UserDefaults::standardUserDefaults().contains(SecretStore::NotKeptDefaultsKey)) {
        // The presence of the key is what counts, not its value. It is removed before the alert,
        // so one failed save is explained at one start and not at each later one.
        UserDefaults::standardUserDefaults().removeObject(SecretStore::NotKeptDefaultsKey);
        tell(VQX3LocalizedString("VQX3StorageNotices.secretsNotKept.title", "Passwords were not kept"),
             VQX3LocalizedString("VQX3StorageNotices.secretsNotKept.message",
                                 "The desktop's keyring was locked or not set up when you last signed in, so your "
                                 "password could not be saved. That is why you are asked for it again. Unlock or set "
                                 "up the keyring to have it kept."));
    }
}

void VQX3StorageNotices::tellDamagedSettings() {
    for (const DamagedFile::Report& report : DamagedFile::takeReports()) {
        switch (report.kind) {
        case DamagedFile::Kind::Unreadable:
            tell(VQX3LocalizedString("VQX3StorageNotices.unreadableSettings.title", "Settings cannot be read"),
                 unreadableSettingsMessage(report.path, report.reason));
            break;
        case DamagedFile::Kind::SignInDetails:
            tell(VQX3LocalizedString("VQX3StorageNotices.damagedSignIn.title", "Sign-in details were damaged"),
                 damagedSignInMessage(report.damagedCopyPath));
            break;
        case DamagedFile::Kind::Damaged:
            tell(VQX3LocalizedString("VQX3StorageNotices.damagedSettings.title", "Settings were damaged"),
                 damagedSettingsMessage(report.damagedCopyPath, report.recoveredKeyCount));
            break;
        }
    }
}

// Defined here because unique_ptr needs the complete QObject, which the header only declares.
// Members go in reverse order of declaration: m_alive first, so that alert handlers still held
// elsewhere find it expired, then m_windowWatch with its pending timers.
VQX3StorageNotices::~VQX3StorageNotices() = default;

// With a count of 12 and the copy path settings.bad, the text says that 12 settings were recovered
// and ends with "The damaged file is kept as settings.bad."; with an empty path that last sentence
// is left out. The count is filled in before the path is appended, so a percent sign in the path
// is not taken for a placeholder.
QString VQX3StorageNotices::damagedSettingsMessage(const QString& damagedCopyPath, qsizetype recoveredKeyCount) {
    QString message = VQX3LocalizedString("VQX3StorageNotices.damagedSettings.message",
                                          "The settings file could not be read whole. %1 settings were recovered; "
                                          "the others are back at their defaults.")
                          .arg(recoveredKeyCount);
    if (!damagedCopyPath.isEmpty()) {
        message +=
            QLatin1Char(' ') + VQX3LocalizedString("VQX3StorageNotices.damagedCopy", "The damaged file is kept as %1.")
                                   .arg(damagedCopyPath);
    }
    return message;
}

// Both values go into one arg() call, which replaces the markers in a single pass: a path that
// itself contains %2 is not filled with the reason.
QString VQX3StorageNotices::unreadableSettingsMessage(const QString& path, const QString& reason) {
    return VQX3LocalizedString("VQX3StorageNotices.unreadableSettings.message",
                               "%1 cannot be read (%2); it may belong to another user. The settings are at their "
                               "defaults for now, and the file is left as it is and not written over.")
        .arg(path, reason);
}

QString VQX3StorageNotices::damagedSignInMessage(const QString& damagedCopyPath) {
    QString message = VQX3LocalizedString("VQX3StorageNotices.damagedSignIn.message",
                                          "The saved sign-in details could not be read, so you are asked for them "
                                          "again.");
    if (!damagedCopyPath.isEmpty()) {
        message +=
            QLatin1Char(' ') + VQX3LocalizedString("VQX3StorageNotices.damagedCopy", "The damaged file is kept as %1.")
                                   .arg(damagedCopyPath);
    }
    return message;
}

// The store is named by its file name alone, so /data/history.db reads as history.db, while the
// copy is given with its whole path so that the user can find it.
QString VQX3StorageNotices::replacedStoreMessage(const QString& path, const QString& damagedCopyPath) {
    return VQX3LocalizedString("VQX3StorageNotices.replacedStore.message",
                               "%1 was damaged and could not be read. A new one was made; the damaged file is kept "
                               "as %2.")
        .arg(QFileInfo(path).fileName(), damagedCopyPath);
}

QString VQX3StorageNotices::diskFullMessage() {
    return VQX3LocalizedString("VQX3StorageNotices.diskFull.message",
                               "Settings cannot be saved while the disk is full. Your changes are kept and saved as "
                               "soon as there is room again.");
}

// Two stores with the same file name in different folders give the same text here, and tell() then
// treats them as one notice.
QString VQX3StorageNotices::failedWriteMessage(const QString& path) {
    return VQX3LocalizedString("VQX3StorageNotices.failedWrite.message",
                               "%1 cannot be written just now. What you do is kept and saved as soon as it can be.")
        .arg(QFileInfo(path).fileName());
}

// The log line is written before the repeat check. Three disk-full notifications while the first
// alert is still open give three log lines and one alert; once the user has dismissed it, a fourth
// shows a new alert.
void VQX3StorageNotices::tell(const QString& title, const QString& message) {
    VQX3Log::warn("[%@] %@: %@", ClassName, title, message);
    // The same word already waiting to be read is not said twice.
    const Unread said{title, message};
    const auto same = [&said](const Unread& other) {
        return other.title == said.title && other.message == said.message;
    };
    if (std::any_of(m_showing.cbegin(), m_showing.cend(), same) ||
        std::any_of(m_unread.cbegin(), m_unread.cend(), same)) {
        return;
    }
    show(title, message);
}

// The handler may run after this object is gone, so it reaches it through the weak m_alive and not
// through this. It keeps its own copies of the title and message, since showUnread() passes
// strings from a list that is soon destroyed.
void VQX3StorageNotices::show(const QString& title, const QString& message) {
    std::weak_ptr<VQX3StorageNotices*> alive = m_alive;
    // Entered before the alert is shown: if the handler ran during the call below, it would find
    // the entry to remove. Added afterwards, the entry would stay and silence the same notice from
    // then on.
    m_showing.append({title, message});
    auto alert = m_alerts.showAlertWithTitle(title, message, QString(), [alive, title, message](qint64 index) {
        const auto notices = alive.lock();
        if (!notices) {
            return;
        }
        auto& showing = (*notices)->m_showing;
        for (qsizetype i = 0; i < showing.size(); ++i) {
            if (showing[i].title == title && showing[i].message == message) {
                showing.removeAt(i);
                break;
            }
        }
        // Closed by the program means the user may not have read it, so it waits for the next
        // window. With another index the notice is forgotten, and the same trouble can be told
        // again.
        if (index == VQX3Alert::ClosedByProgramIndex) {
            (*notices)->m_unread.append({title, message});
        }
    });
    if (alert) {
        alert->setRestoreAfterParentWindowCloses(true);
    }
}

void VQX3StorageNotices::showUnread() {
    // The list is emptied before the first alert is shown. An alert that the program closes during
    // the loop is then added to the fresh list and neither lost nor walked over here. show() is
    // called directly because these notices were logged the first time.
    for (const Unread& unread : std::exchange(m_unread, {})) {
        show(unread.title, unread.message);
    }
}
