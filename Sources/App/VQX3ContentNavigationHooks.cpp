/*
 * Lets the main window open details for a call history entry and for the owner of a line. The
 * window knows a history entry only by a string key: opening an entry records it under its key,
 * the window is given the key, and the view factory later turns the key back into the entry to
 * build the right screen. The map behind this holds weak pointers, so it does not keep entries
 * alive. install() registers the factory, the opener and the contact callback.
 */
#include "VQX3ContentNavigationHooks.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/CallFeatures/VQX3BLAOwnerServices.h"
#include "Sources/CallHistory/VQX3CallLogDetailsViewController.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3PortalCallLogDetailsView.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QHash>
#include <QObject>

namespace {

template <class T>
std::shared_ptr<T> navigationComponent() {
    return VQX3Container::defaultContainer()->component<T>();
}

std::shared_ptr<VQX3MainWindowController> currentMainWindow() {
    auto windows = navigationComponent<VQX3WindowManager>();
    return windows ? windows->mainWindowController() : nullptr;
}

// The entries whose details the main window opened, by their key; an entry that has
// left the history is no longer found.
QHash<QString, std::weak_ptr<VQX3CallLogItem>>& openedCallLogs() {
    // One map for the whole program, filled by keyForCallLogItem() and read by
    // makeCallLogDetails().
    static QHash<QString, std::weak_ptr<VQX3CallLogItem>> entries;
    return entries;
}

// The main window's side of a details screen it hosts: it lives as long as the screen.
class CallLogDetailsDelegate : public QObject, public VQX3CallLogDetailsViewControllerDelegate {
public:
    using QObject::QObject;
    void didClickedCreateNewContactWithAddress(const std::shared_ptr<KXEditableContact>& contact) override {
        if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(currentMainWindow())) {
            full->didClickedCreateNewContactWithAddress(contact);
        }
    }
    void didRemoveCallLogItem() override {
        if (auto main = currentMainWindow()) {
            main->didRemoveCallLogItem();
        }
    }
};

QWidget* makeCallLogDetails(const QString& key, QWidget* parent) {
    // An unknown key gives an empty weak pointer, so it ends in the same null result as an entry
    // that has been destroyed. The lock also keeps the entry alive while its screen is built.
    const auto item = openedCallLogs().value(key).lock();
    if (!item) {
        return nullptr;
    }
    if (item->isVerdakConferenceAvailable()) {
        auto* portal = new VQX3PortalCallLogDetailsView(navigationComponent<VQX3CallLogsManager>(), item, parent);
        portal->setWindowTitle(VQX3LocalizedString("VQX3CallLogDetailsTitle", "Call Details"));
        // The window is looked up when the removal happens, not captured now, because it may have
        // been replaced by then.
        portal->setRemovedHandler([] {
            if (auto main = currentMainWindow()) {
                main->didRemoveCallLogItem();
            }
        });
        return portal;
    }
    auto* details = new VQX3CallLogDetailsViewController(item, parent);
    // The screen is the delegate's QObject parent, which deletes it along with the screen.
    details->setDelegate(new CallLogDetailsDelegate(details));
    return details;
}

bool openCallLogDetailsInMainWindow(const VQX3CallLogItemPtr& item) {
    auto main = currentMainWindow();
    // False tells the caller that nothing was opened: there is no entry, no main window, or no
    // dashboard in it.
    if (!item || !main || !main->userDashboardViewController()) {
        return false;
    }
    // Making the key also records the entry, which has to happen before the window asks the
    // factory for its view.
    main->detailsForCallLog(VQX3ContentNavigationHooks::keyForCallLogItem(item));
    return true;
}

void showContactDetailsOfLineOwner(const QString& ownerAddress) {
    auto contacts = navigationComponent<VQX3ContactsManager>();
    // An empty address is not looked up at all; like an unknown one, it leaves the contact null
    // and nothing is shown.
    auto contact = contacts && !ownerAddress.isEmpty() ? contacts->contactForPhoneNumberAddress(ownerAddress) : nullptr;
    auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(currentMainWindow());
    if (contact && full) {
        full->showContactDetailsForContact(contact);
    }
}

} // namespace

QString VQX3ContentNavigationHooks::keyForCallLogItem(const VQX3CallLogItemPtr& item) {
    if (!item) {
        return {};
    }
    auto& entries = openedCallLogs();
    // Clears out entries that no longer exist, so the map does not grow with every one ever
    // opened. erase() returns the next position, which keeps the loop valid while it removes.
    for (auto it = entries.begin(); it != entries.end();) {
        it = it->expired() ? entries.erase(it) : std::next(it);
    }
    // The key is the object's address in hexadecimal, for example "callLog-7f10" for address
    // 0x7f10. It is the same each time a living entry is opened, but means nothing once the entry
    // is gone or in another run.
    const QString key = QStringLiteral("callLog-%1").arg(reinterpret_cast<quintptr>(item.get()), 0, 16);
    entries.insert(key, item);
    return key;
}

void VQX3ContentNavigationHooks::install() {
    VQX3MainWindowHosts::setItemViewFactory(VQX3CallLogDetailsViewController::ClassName, makeCallLogDetails);
    VQX3CallLogsListViewController::setDetailsOpener(openCallLogDetailsInMainWindow);
    VQX3BLAOwnerServices::shared().showContactDetails = showContactDetailsOfLineOwner;
}
