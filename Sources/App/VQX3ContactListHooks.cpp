/*
 * Connects the contact lists to the main window in both directions. install() registers the view
 * factories through which the main window gets its Contacts and Favorites lists, and sets one
 * delegate for the lists' requests. That delegate holds no window: for each request it looks up
 * the current main window through the container and passes the request on.
 */
#include "VQX3ContactListHooks.h"

#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

namespace {

// Gives null when there is no container, no window manager, no main window, or a main window that
// is not the full-mode one. Looking it up anew each time means a replaced window is never called.
std::shared_ptr<VQX3FullModeMainWindowController> fullMainWindow() {
    auto container = VQX3Container::defaultContainer();
    auto windows = container ? container->component<VQX3WindowManager>() : nullptr;
    return std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(windows ? windows->mainWindowController()
                                                                               : nullptr);
}

// The main window's controller of the moment answers the lists.
class MainWindowListDelegate : public VQX3ContactsTableViewDataProviderDelegate {
public:
    void contactsTableViewDataProviderDidRequestDetailsForContact(VQX3ContactsTableViewBaseDataProvider& provider,
                                                                  const VQX3ContactPtr& contact) override {
        // Without a full-mode main window the request is dropped, here and in the other methods.
        // The provider comes in by reference and goes on as a pointer, so the controller never
        // receives a null provider from here.
        if (auto main = fullMainWindow()) {
            main->contactsTableViewDataProviderDidRequestDetailsForContact(&provider, contact);
        }
    }
    void
    contactsTableViewDataProviderDidRequestDetailsForSavableContact(VQX3ContactsTableViewBaseDataProvider& provider,
                                                                    const VQX3ContactPtr& contact) override {
        if (auto main = fullMainWindow()) {
            main->contactsTableViewDataProviderDidRequestDetailsForSavableContact(&provider, contact);
        }
    }
    void contactsTableViewDataProviderDidRequestReloadOfContactDetails(
        VQX3ContactsTableViewBaseDataProvider& provider) override {
        if (auto main = fullMainWindow()) {
            main->contactsTableViewDataProviderDidRequestReloadOfContactDetails(&provider);
        }
    }
    void contactsTableViewDataProviderDidRequestCloseOfContactDetails(
        VQX3ContactsTableViewBaseDataProvider& provider) override {
        if (auto main = fullMainWindow()) {
            main->contactsTableViewDataProviderDidRequestCloseOfContactDetails(&provider);
        }
    }
};

} // namespace

void VQX3ContactListHooks::install() {
    // Set on the class and not on one list, so it needs no list to exist yet.
    VQX3ContactsListViewController::setDataProviderDelegate(std::make_shared<MainWindowListDelegate>());
    // Both tabs use the same view class under two names; the first constructor argument is what
    // tells them apart, false for Contacts and true for Favorites.
    VQX3MainWindowHosts::setViewFactory(VQX3ContactsListViewController::ClassName, [](QWidget* parent) {
        return new VQX3ContactsListViewController(false, nullptr, parent);
    });
    VQX3MainWindowHosts::setViewFactory(VQX3ContactsListViewController::FavoritesClassName, [](QWidget* parent) {
        return new VQX3ContactsListViewController(true, nullptr, parent);
    });
}
