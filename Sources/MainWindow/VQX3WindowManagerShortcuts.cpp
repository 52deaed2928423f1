// The window manager's application-wide pieces: the Option+W dial from the clipboard,
// bringing the main window back, the settings window's availability around sign-in and
// data wiping, and its opening from a follower toast.

#include "VQX3WindowManager.h"

#include "Sources/Configuration/VQX3Config.h"

#include "Platform/Desktop/WindowActivation.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3ApplicationNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ApplicationEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWindow>

namespace {

// Watches the application's key presses; the event always goes on unchanged.
class KeyMonitor : public QObject {
public:
    // The callback is called without a check, so it must not be empty.
    explicit KeyMonitor(std::function<void()> optionW) : m_optionW(std::move(optionW)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A press reaches the application's window first and then its widgets, one
        // after the other up from the focused one: only the window's delivery counts.
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The modifiers must be exactly Alt, so Alt+Shift+W does not count, and auto-repeat is
            // left out so that holding the keys down dials once.
            if (key->key() == Qt::Key_W && key->modifiers() == Qt::AltModifier && !key->isAutoRepeat()) {
                m_optionW();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_optionW;
};

} // namespace

// Needs the application object to exist already; without it no monitor is set up and the shortcut
// stays off.
void VQX3WindowManager::addEventMonitors() {
    if (!qApp) {
        return;
    }
    auto monitor = std::make_unique<KeyMonitor>([this] { dialFromClipboard(); });
    VQX3ApplicationEvents::watch(monitor.get(), {QEvent::KeyPress});
    // The member owns the monitor, whose callback uses this window manager. A second call puts a
    // new monitor in place of the old one.
    m_keyMonitor = std::move(monitor);
}

// Dials the last non-empty line of the clipboard. True means that a call was asked for, not that
// it was set up.
bool VQX3WindowManager::dialFromClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    QStringList lines = clipboard->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Trimming also removes the carriage return of Windows line ends: "Office\r\n 1234 \r\n"
    // splits into "Office\r" and " 1234 \r", and the last one gives "1234". A last line of spaces
    // alone counts as a line when splitting, becomes empty here and ends the attempt.
    const QString number = lines.isEmpty() ? QString() : lines.last().trimmed();
    if (number.isEmpty()) {
        return false;
    }
    // The length is tested first, so a long copied text is turned down before its characters are
    // examined. The warning leaves the clipboard's text out of the log.
    if (number.size() > MaximumClipboardNumberLength || !VQX3NSString::isValidAddressWithLetters(number)) {
        VQX3Log::warn("[%@] The clipboard holds no number to dial", ClassName);
        return false;
    }
    auto manager = callSessionManager();
    if (!manager) {
        return false;
    }
    manager->startCallWithNumber(number);
    return true;
}

// Brings the window back only while it is marked as open, so this call does not reopen a closed
// main window.
void VQX3WindowManager::changeFocusToMainWindow() {
    if (m_mainWindowOpen && m_mainWindowController) {
        m_mainWindowController->showWindow();
    }
}

// Shows, raises and activates the main window whether or not it was open, then lists it in the
// Window menu. False only when there is no window; a menu entry that could not be added does not
// change the result.
bool VQX3WindowManager::mainWindowMakeKeyAndOrderFront(const QString& activationToken) {
    QWidget* window = m_mainWindowController ? m_mainWindowController->mainWindow() : nullptr;
    if (!window) {
        VQX3Log::error("[%@] Cannot add new item to Window menu: Main window object is nil!", ClassName);
        return false;
    }
    // A plain show() would leave a minimized window minimized, so that state is cleared with
    // showNormal().
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    // This has to follow the showing: windowHandle() is null until the widget has a native window.
    WindowActivation::activate(window->windowHandle(), activationToken);
    listMainWindowInWindowMenu();
    return true;
}

// Without a main window the answer is false and the alert handler is not asked.
bool VQX3WindowManager::isMainWindowGluedByHIDAlert() const {
    QWidget* window = m_mainWindowController ? m_mainWindowController->mainWindow() : nullptr;
    return window && m_session->alertHandler().windowGluedToWindowByHIDAlert(window);
}

// Ties account, settings and data-wipe notifications to the window manager. The registrations are
// collected in m_accountObservers, and each handler uses this object. A second call would register
// them all again, so every notification would then be handled twice.
void VQX3WindowManager::observeAccountNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    // The settings' choice for the engagement bar takes effect at once.
    m_accountObservers.push_back(
        center.addObserver(VQX3ConfigEngagementBarVisibilityTypeDidChangeNotification,
                           [this](const Notification&) { m_engagementBar->updateEngagementBarVisibility(); }));
    // From the start of a sign-in the settings window may not be shown. Of the handlers here, only
    // the one for a finished wipe sets the flag again.
    m_accountObservers.push_back(center.addObserver(QStringLiteral("VQXLClientDidStartLoginNotification"),
                                                    [this](const Notification&) { m_canShowSettingsWindow = false; }));
    m_accountObservers.push_back(center.addObserver(QStringLiteral("VQXLClientDidLoginNotification"),
                                                    [this](const Notification&) { showMainWindow(); }));
    m_accountObservers.push_back(
        center.addObserver(VQX3AppDelegateWillWipeAllDataNotification, [this](const Notification&) {
            // The flag goes down before the window closes, so it already reads false for anything
            // that runs during the closing.
            m_canShowSettingsWindow = false;
            closeConfigurationWindow();
        }));
    m_accountObservers.push_back(center.addObserver(VQX3AppDelegateDidWipeAllDataNotification,
                                                    [this](const Notification&) { m_canShowSettingsWindow = true; }));
    // "View" on a toast of several follow requests opens the settings at the presence
    // page, for the current application mode and without a completion handler.
    m_accountObservers.push_back(center.addObserver(
        VQX3PresenceManager::ShowConfigurationWindowNotification, [this](const Notification& notification) {
            // A key missing from the notification reads as an empty string and is passed on as
            // such.
            showConfigurationWindowWithSelectedCategoryKey(
                notification.userInfo.value(QStringLiteral("category")).toString(),
                notification.userInfo.value(QStringLiteral("subcategory")).toString(), std::nullopt, {});
        }));
    m_accountObservers.push_back(center.addObserver(
        VQX3NotificationUnrecoverableServerConnectionFailure, [this](const Notification& notification) {
            const QVariant error = notification.userInfo.value(QStringLiteral("VQXNotificationUserInfoErrorKey"));
            VQX3Log::error("[%@] Unrecoverable server connection failure: signing out", ClassName);
            if (m_signOutWithErrorHandler) {
                // The handler is called even when the notification carries no usable error: a
                // missing value, or one that does not convert, becomes a default Error. With no
                // handler set, the failure is only logged.
                m_signOutWithErrorHandler(error.canConvert<Error>() ? error.value<Error>() : Error());
            }
        }));
}
