// The full client's Messages tab and search hand-offs: the messaging manager this
// window follows, its badge, search phrases for the dial bar, and the forwarding prompt
// the call-feature menus ask of the window.

#include "VQX3FullModeMainWindowController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3MessagingNotifications.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardCallFeatures.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLineEdit>

namespace {

// Names the widget's dynamic class, or gives "nil" for a null pointer, so that description() can
// be called before any content or toolbar is set.
QString className(const QObject* object) {
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("nil");
}

} // namespace

// The unqualified className() is the virtual one, so a subclass reports its own name, while
// ::className picks the helper above, which the member would otherwise hide. The two view names go
// into one arg() call, so neither is searched for placeholders again.
QString VQX3MainWindowController::description() const {
    return QStringLiteral("%1=0x%2 { currentContent=%3, currentToolBar=%4 }")
        .arg(className())
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(::className(m_currentContentViewController), ::className(m_currentToolBarViewController));
}

// The && stops at a missing strip or a missing features object: the result is then false and the
// completion is dropped without being called, so a caller must not wait for it.
bool VQX3FullModeMainWindowController::showCallForwardingPopupWithTitle(
    const QString& title, std::function<void(const QString& destination)> completion) {
    auto* strip = userDashboardViewController();
    auto features = strip ? strip->callFeatures() : nullptr;
    return features && features->showCallForwardingPopupWithTitle(title, std::move(completion));
}

void VQX3FullModeMainWindowController::switchToMessagingTab() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("switchToMessagingTab"));
    switchToIM();
    callLogs().updateCallLogBadge();
}

void VQX3FullModeMainWindowController::didStartSearch() {
    // The null test matters: while the contacts list has not been made and no content is set, both
    // sides of the comparison would be null and look like the contacts tab being open.
    if (!m_contactsListViewController || currentContentViewController() != m_contactsListViewController) {
        switchToContactsWithSearchFocus(true);
    }
}

void VQX3FullModeMainWindowController::cleanBeforeLogout() {
    VQX3MainWindowController::cleanBeforeLogout();
    VQX3MainWindowHosts::messaging().closeConversationWindow();
}

void VQX3FullModeMainWindowController::subscribeToMessagingNotifications() {
    // The observer holds a weak pointer, so it does not keep the window alive and does nothing
    // after the window is gone. weak_from_this() is empty until a shared_ptr owns the window, so
    // this must run after construction.
    const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3AudioHelperActiveRecordingChanged, [weak](const Notification&) {
            if (auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock())) {
                strong->updateAudioVideoProfilesButtonForRecording();
            }
        }));
}

void VQX3FullModeMainWindowController::updateAudioVideoProfilesButtonForRecording() {
    auto* bar = bottomBarViewController();
    if (auto* button = bar ? bar->audioVideoProfilesButton() : nullptr) {
        // Reads the current recording state instead of the notification, so it can be called at
        // any time to bring the button in line.
        button->setEnabled(!session()->sounds().qibActiveRecording());
    }
}

void VQX3FullModeMainWindowController::messagingManagerDidChangeProviderAvailabilityNotification() {
    auto* tabs = tabBarViewController();
    // With the Messages tab selected, the switch is made again so that its content follows the new
    // availability; a running message search is left undisturbed.
    if (tabs && tabs->imButton() && tabs->imButton()->state() && !m_messageSearchActive) {
        switchToIM();
    }
    // The lists' messaging shortcuts follow messaging coming and going.
    for (QWidget* list : {m_contactsListViewController.data(), m_favoritesContactsListViewController.data()}) {
        // The lists are known here as plain widgets, so the refresh goes by method name, and a
        // list without that method is passed over.
        if (list && list->metaObject()->indexOfMethod("refreshContactsList()") >= 0) {
            QMetaObject::invokeMethod(list, "refreshContactsList");
        }
    }
    didUpdateConversation();
}

void VQX3FullModeMainWindowController::didUpdateConversation() {
    const auto unread = VQX3MainWindowHosts::messaging().unreadConversations();
    // Without an answer from messaging the badge keeps what it last showed instead of being
    // cleared.
    if (auto* tabs = tabBarViewController(); tabs && unread) {
        tabs->showBagdeWithConversationNumber(unread->count, unread->messagingAvailable);
    }
}

void VQX3FullModeMainWindowController::didSearchPhrase(const QString& phrase) {
    // A null phrase is refused, but an empty one that is not null goes through and clears the
    // search field.
    if (phrase.isNull()) {
        VQX3Log::error("[%@] Search message phrase is nil", ClassName);
        return;
    }
    QWidget* dialBar = dialBarViewController();
    if (auto* search = dialBar ? dialBar->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier) : nullptr) {
        search->setText(phrase);
    }
}
