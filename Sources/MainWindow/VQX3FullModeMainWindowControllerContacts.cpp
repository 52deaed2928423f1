// The full client's Contacts and Favorites tabs: the lists, the contact details pane
// with its toolbar, and what each tab remembers of its pane while the user is away.

#include "VQX3FullModeMainWindowController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Core/VQX3MessagingNotifications.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"

namespace {

using Mode = VQX3ContactDetailsControllerSource::Mode;

// The name comes from the object's meta-object, so it is the run-time class and not the static
// type of the pointer. A null object gives "nil", which lets the log calls pass a provider
// unchecked.
QString describe(QObject* object) {
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("nil");
}

// Two contacts with the same phone number; a contact without one is nobody's twin.
bool isSameNumber(const VQX3ContactPtr& own, const VQX3ContactPtr& shown) {
    if (!own || !shown) {
        return false;
    }
    // A contact without a number is nobody's own.
    const QString ownNumber = VQX3NSString::normalizePhoneNumberString(own->phoneAddress());
    // Only the own number needs the test for emptiness: once the two normalized strings are equal,
    // the shown one cannot be empty either. Without that test two contacts lacking a number would
    // compare as equal.
    return !ownNumber.isEmpty() && ownNumber == VQX3NSString::normalizePhoneNumberString(shown->phoneAddress());
}

// The one toolbar of the window's life; its Add follows the add capability of the
// contacts manager the window has at that moment.
VQX3ContactDetailsToolbarViewController*
makeContactDetailsToolbar(VQX3ContactDetailsToolbarViewControllerDelegate* delegate,
                          std::function<std::shared_ptr<VQX3ContactsManager>()> manager, QWidget* parent) {
    auto* toolbar = new VQX3ContactDetailsToolbarViewController(delegate, Mode::ViewContact, parent);
    // The toolbar gets a question to ask, not an answer: each call looks the manager up again, so
    // a changed manager or capability counts at the next call. With no manager, adding is refused.
    toolbar->setAddContactAllowed([manager = std::move(manager)] {
        auto contacts = manager();
        return contacts && KXCapability::isAllowed(contacts->addContactCapability());
    });
    return toolbar;
}

QString describe(const VQX3ContactPtr& contact) { return contact ? contact->displayName() : QStringLiteral("nil"); }

} // namespace

// The window's own manager is held weakly and wins while it is alive. Once it has expired, or if
// none was set, the session's manager answers instead. Callers test the result for null.
std::shared_ptr<VQX3ContactsManager> VQX3FullModeMainWindowController::contactsManager() const {
    if (auto manager = m_contactsManager.lock()) {
        return manager;
    }
    return session()->contactsManager();
}

// The toolbar keeps the returned function, so it captures the controller weakly and does not
// prolong its life. After the controller has gone the function returns null. The controller must
// already be owned by a shared_ptr here, because weak_from_this() is empty before that.
std::function<std::shared_ptr<VQX3ContactsManager>()> VQX3FullModeMainWindowController::contactsManagerLookup() {
    const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    return [weak]() -> std::shared_ptr<VQX3ContactsManager> {
        auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock());
        return strong ? strong->contactsManager() : nullptr;
    };
}

// Each handler takes a strong reference only while it runs, so a notification that arrives after
// the controller has gone does nothing. The downcast is static, because the weak pointer is to the
// base class while the handlers belong to this one.
void VQX3FullModeMainWindowController::subscribeToNotifications() {
    VQX3MainWindowController::subscribeToNotifications();
    const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    const auto full = [weak] { return std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock()); };
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(
        center.addObserver(VQX3MessagingManagerDidChangeProviderAvailability, [full](const Notification&) {
            if (auto strong = full()) {
                strong->messagingManagerDidChangeProviderAvailabilityNotification();
            }
        }));
    m_observers.push_back(center.addObserver(ContactGroupManager::DidChangeNotification, [full](const Notification& n) {
        if (auto strong = full()) {
            strong->contactGroupsDidChangeNotification(n);
        }
    }));
    m_observers.push_back(
        center.addObserver(VQX3ContactGroupRequiresContactEditionNotification, [full](const Notification& n) {
            if (auto strong = full()) {
                strong->editLocalContactDetails(n);
            }
        }));
    subscribeToMessagingNotifications();
}

void VQX3FullModeMainWindowController::contactGroupsDidChangeNotification(const Notification& notification) {
    // Only the Contacts list shows groups.
    QWidget* list = m_contactsListViewController;
    // The list is held as a plain QWidget, so the method is looked up by its signature and called
    // by name. indexOfMethod() gives -1 for a list without it, and the change is then ignored, as
    // it is before the list exists.
    if (list && list->metaObject()->indexOfMethod("refreshContactGroupsList(QVariant)") >= 0) {
        QMetaObject::invokeMethod(list, "refreshContactGroupsList", Q_ARG(QVariant, notification.object));
    }
}

// Can be called repeatedly: what exists is kept, and only a missing toolbar or list is made.
// showContactsList() relies on this at every tab change.
void VQX3FullModeMainWindowController::makeContactListsAndToolbar() {
    // The details toolbar first, then the Favorites list and the Contacts list: the
    // lists follow group and messaging changes from the start, not from their first tab.
    if (!m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController =
            makeContactDetailsToolbar(this, contactsManagerLookup(), clientMainViewController());
        m_contactDetailsToolbarViewController->hide();
    }
    for (const bool favorites : {true, false}) {
        // A reference to the member, so that the new list is stored in the controller and not in a
        // local copy. As a QPointer it turns null if the widget is destroyed, and the next call
        // then makes the list again.
        QPointer<QWidget>& list = favorites ? m_favoritesContactsListViewController : m_contactsListViewController;
        if (!list) {
            // The lists live as long as the window: leaving a tab keeps its list.
            list = VQX3MainWindowHosts::makeView(favorites ? QStringLiteral("VQX3FavoritesContactsListViewController")
                                                           : QStringLiteral("VQX3ContactsListViewController"),
                                                 clientMainViewController()->dataContainer());
            list->hide(); // shown by its tab
        }
    }
}

// Each tab has its own source, made on first use, that holds the opened contact, the edited
// contact and the mode. m_contactDetailsSource points at the one in use, so changing tabs swaps
// the pointer and leaves the other tab's state as it was.
VQX3ContactDetailsControllerSource* VQX3FullModeMainWindowController::contactDetailsContactTabSource() {
    if (!m_contactDetailsContactTabSource) {
        m_contactDetailsContactTabSource = std::make_unique<VQX3ContactDetailsControllerSource>();
    }
    return m_contactDetailsContactTabSource.get();
}

VQX3ContactDetailsControllerSource* VQX3FullModeMainWindowController::contactDetailsFavoritesTabSource() {
    if (!m_contactDetailsFavoritesTabSource) {
        m_contactDetailsFavoritesTabSource = std::make_unique<VQX3ContactDetailsControllerSource>();
    }
    return m_contactDetailsFavoritesTabSource.get();
}

// --- Tabs --------------------------------------------------------------------------------

void VQX3FullModeMainWindowController::showContactsList(bool favorites) {
    if (!userDashboardViewController()) {
        return;
    }
    // This has to come before the members are read below, since on the first visit to a tab the
    // lists may not exist yet.
    makeContactListsAndToolbar();
    QWidget* list = favorites ? m_favoritesContactsListViewController : m_contactsListViewController;
    userDashboardViewController()->setActiveTab(favorites ? VQX3DashboardTab::Favorites : VQX3DashboardTab::Contacts);
    tabBarViewController()->selectButton(favorites ? tabBarViewController()->favoritesButton()
                                                   : tabBarViewController()->contactsButton());
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(list);
    }
    setCurrentContent(list, dialBarViewController());
    setContentToolbarViewController(dialBarViewController());
}

// Neither the history's filter button nor the add button belongs to Favorites, hence false for
// both. This shows the list without touching the source, so favoritesTabClicked() can still read
// what the tab remembers afterwards.
void VQX3FullModeMainWindowController::switchToFavorites() {
    showContactsList(true);
    dialBar().updateDialBarButtons(false, false);
}

// Shows the bare Contacts list and makes the tab forget its pane: the opened contact is cleared
// and the mode becomes NoDetails, so a later click on the tab does not bring the details back.
// contactsTabClicked() therefore calls this only when there is nothing to reopen.
void VQX3FullModeMainWindowController::switchToContactsWithSearchFocus(bool focus) {
    m_contactDetailsSource = contactDetailsContactTabSource();
    releaseDetailsPane();
    showContactsList(false);
    if (focus && dialBarViewController()) {
        dialBarViewController()->setFocus();
    }
    dialBar().updateDialBarButtons(false, true);
    m_contactDetailsSource->setCurrentlyOpenedContact(nullptr);
    m_contactDetailsSource->setContactTabMode(Mode::NoDetails);
}

// The tab is told from the current content. Anything but the Favorites list, including no content
// at all, leads to Contacts, and the focus flag matters only there.
void VQX3FullModeMainWindowController::switchToPreviouslyOpenedListOfContacts(bool focus) {
    if (m_favoritesContactsListViewController &&
        currentContentViewController() == m_favoritesContactsListViewController) {
        switchToFavorites();
    } else {
        switchToContactsWithSearchFocus(focus);
    }
}

void VQX3FullModeMainWindowController::favoritesTabClicked() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("favoritesTabClicked"),
                  QStringLiteral("tab bar"));
    // The source is chosen first, because switchToContactDetails() picks one itself only when none
    // is set and would otherwise write into the tab just left.
    m_contactDetailsSource = contactDetailsFavoritesTabSource();
    releaseDetailsPane();
    dialBar().cancelDialBarSearch();
    switchToFavorites();
    const VQX3ContactPtr opened = m_contactDetailsSource->currentlyOpenedContact();
    // Only viewing and editing are restored on this tab; in the other modes the list shown above
    // stays. The same happens for ViewContact when the source no longer holds a contact.
    switch (m_contactDetailsSource->contactTabMode()) {
    case Mode::ViewContact:
        if (opened) {
            switchToContactDetails(opened, Mode::ViewContact);
        }
        break;
    case Mode::EditContact:
        // Null means "the contact the source holds": switchToContactDetails() reuses the edited
        // contact if there is one and otherwise makes one from the opened contact.
        switchToContactDetails(nullptr, Mode::EditContact);
        break;
    default:
        break;
    }
    callLogs().updateCallLogBadge();
}

void VQX3FullModeMainWindowController::contactsTabClicked() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("contactsTabClicked"),
                  QStringLiteral("tab bar"));
    m_contactDetailsSource = contactDetailsContactTabSource();
    releaseDetailsPane();
    // Mode and contact are copied out before any switching, since the calls below write to the
    // same source. Releasing the pane has not changed them.
    const Mode mode = m_contactDetailsSource->contactTabMode();
    const VQX3ContactPtr opened = m_contactDetailsSource->currentlyOpenedContact();
    // A tab whose pane has nothing to show any more (its contact went) shows its list.
    const bool reopens =
        mode == Mode::EditContact || mode == Mode::NewContact ||
        ((mode == Mode::ViewContact || mode == Mode::SavableSearchResult || mode == Mode::AddableDirectoryContact) &&
         opened);
    // This comparison depends on the order in which Mode declares its values: they must lie
    // between ViewContact and NoDetails for the tab to be drawn.
    if (mode < Mode::ViewContact || mode > Mode::NoDetails) {
        callLogs().updateCallLogBadge();
        return;
    }
    // For example, ViewContact with a null opened contact gives reopens == false, so the list
    // appears and the remembered mode is reset to NoDetails. EditContact and NewContact reopen
    // even without an opened contact.
    if (!reopens) {
        switchToContactsWithSearchFocus(false);
        callLogs().updateCallLogBadge();
        return;
    }
    // The list must become the current content before the pane opens, because
    // switchToContactDetails() decides from the current content which tab button to select.
    showContactsList(false);
    switch (mode) {
    case Mode::ViewContact:
        switchToContactDetails(opened, Mode::ViewContact);
        break;
    case Mode::EditContact:
        switchToContactDetails(nullptr, Mode::EditContact);
        break;
    case Mode::NewContact:
        switchToContactDetails(nullptr, Mode::NewContact);
        break;
    default: // a search result, or an addable directory contact, comes back as savable
        // The mode passed here is also stored in the source. A tab left in AddableDirectoryContact
        // thus comes back as SavableSearchResult and remains so on later returns.
        switchToContactDetails(opened, Mode::SavableSearchResult);
        break;
    }
    callLogs().updateCallLogBadge();
}

// --- The details pane --------------------------------------------------------------------

void VQX3FullModeMainWindowController::switchToContactDetails(const VQX3ContactPtr& contact, VQX3ContactTabMode mode) {
    // Reached before any tab was clicked, the call has no source yet. The current content decides:
    // Favorites if its list is there, Contacts in every other case.
    if (!m_contactDetailsSource) {
        m_contactDetailsSource =
            currentContentViewController() && currentContentViewController() == m_favoritesContactsListViewController
                ? contactDetailsFavoritesTabSource()
                : contactDetailsContactTabSource();
    }
    // Details can be requested before a contact list has been shown, so the toolbar may still have
    // to be made here. It is hidden until showDetailsPane() puts it in place.
    if (!m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController =
            makeContactDetailsToolbar(this, contactsManagerLookup(), clientMainViewController());
        m_contactDetailsToolbarViewController->hide();
    }
    VQX3ContactDetailsControllerSource& source = *m_contactDetailsSource;
    source.setContactTabMode(mode);
    VQX3ContactPtr shown = contact;
    VQX3ContactDetailsViewController* pane = nullptr;
    QWidget* parent = clientMainViewController()->dataContainer();
    // The three viewing modes differ for the toolbar and the remembered mode, but share one kind
    // of pane. The contact is stored as opened, replacing the previous one even when it is null.
    if (mode == Mode::ViewContact || mode == Mode::SavableSearchResult || mode == Mode::AddableDirectoryContact) {
        source.setCurrentlyOpenedContact(contact);
        pane = new VQX3ContactDetailsViewController(contact, contactsManager(), session(), parent);
    } else if (mode == Mode::EditContact || mode == Mode::NewContact) {
        // An edited contact already held by the source wins over the one passed in, which is how
        // an edit survives a change of tab. A caller that wants a fresh form must clear it first,
        // as editContactDetails() and didClickAddButton() do.
        if (!source.currentlyEditedContact()) {
            auto manager = contactsManager();
            const VQX3ContactPtr edited =
                mode == Mode::EditContact && !contact ? source.currentlyOpenedContact() : contact;
            auto editable =
                manager ? manager->editableContactForContact(mode == Mode::NewContact ? contact : edited) : nullptr;
            // Without a manager, or when it returns nothing, the form starts from an empty
            // contact, so the pane is given an object to edit in every case.
            source.setCurrentlyEditedContact(editable ? editable : std::make_shared<KXEditableContact>());
        }
        // When a tab reopens an edit it passes null, so the opened contact stands in for the
        // checks below on the user's own number and the right to update. For a new contact without
        // a template, shown stays null and both checks give false.
        if (mode == Mode::EditContact && !shown) {
            shown = source.currentlyOpenedContact();
        }
        pane =
            new VQX3ContactDetailsViewController(source.currentlyEditedContact(), contactsManager(), session(), parent);
    }
    // Opening a pane does not replace the current content, so the list underneath still tells
    // which tab is in use.
    const bool onFavorites = m_favoritesContactsListViewController &&
                             currentContentViewController() == m_favoritesContactsListViewController;
    if (userDashboardViewController()) {
        userDashboardViewController()->setActiveTab(onFavorites ? VQX3DashboardTab::Favorites
                                                                : VQX3DashboardTab::Contacts);
        tabBarViewController()->selectButton(onFavorites ? tabBarViewController()->favoritesButton()
                                                         : tabBarViewController()->contactsButton());
    }
    // The signed-in user's own contact cannot be added again: the toolbar learns, once
    // the own contact has come, whether the shown one has the user's number.
    m_contactDetailsToolbarViewController->setContactIsLoggedInUser(false);
    auto manager = contactsManager();
    if (auto service = manager ? manager->contactService() : nullptr; service && pane) {
        // The answer may come after the controller or the pane has gone. Both are held without
        // ownership, while the shown contact is captured by value so that the comparison uses the
        // contact this request was made for.
        const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
        const QPointer<VQX3ContactDetailsViewController> shownPane(pane);
        service->retrieveSelfContactWithCompletionHandler(
            [weak, shownPane, shown](const std::shared_ptr<KXContact>& own, const std::optional<Error>& error) {
                auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock());
                // A later pane may be shown by now: the answer is for this one only.
                if (!strong || !shownPane || strong->m_contactDetailsViewController != shownPane ||
                    !strong->m_contactDetailsToolbarViewController) {
                    return;
                }
                // An error or a missing own contact counts as "not the user". The received contact
                // is wrapped first, because isSameNumber() compares two contacts of the client's
                // own type.
                strong->m_contactDetailsToolbarViewController->setContactIsLoggedInUser(
                    !error && own && isSameNumber(VQX3Contact::create(own, false), shown));
            });
    }
    m_contactDetailsToolbarViewController->setUpdateAllowed(shown && shown->capabilities().isUpdateAllowed());
    // The mode reaches the toolbar even when no pane was made, so NoDetails changes the toolbar
    // and the source but leaves the visible pane alone.
    m_contactDetailsToolbarViewController->setMode(mode);
    if (!pane) {
        return; // no details: the last pane stays
    }
    showDetailsPane(pane);
}

// Takes over the pane and puts it in the place of the previous one. The old pane is removed with
// deleteLater(), because the call may come from one of its own handlers, and destroying it at once
// would pull the object from under the running code.
void VQX3FullModeMainWindowController::showDetailsPane(VQX3ContactDetailsViewController* pane) {
    if (m_contactDetailsViewController && m_contactDetailsViewController != pane) {
        m_contactDetailsViewController->hide();
        m_contactDetailsViewController->deleteLater();
    }
    m_contactDetailsViewController = pane;
    // The delegate must be set before the validation at the end, so that whatever the pane reports
    // then reaches this controller and its toolbar.
    pane->setDelegate(this);
    // Remembers the dial bar as the toolbar to return to; switchToLastOpenedTab() puts the
    // remembered one back when the details close.
    m_currentToolBarViewController = dialBarViewController();
    clientMainViewController()->setDataView(pane);
    setContentToolbarViewController(m_contactDetailsToolbarViewController);
    if (QWidget* field = pane->contactNameField1(); field && pane->isForm()) {
        field->setFocus();
    }
    pane->validateRequiredFields();
}

// Takes the pane away but leaves the source alone, which is what allows a tab to reopen its
// details later. The pointer is cleared at once although the deletion is deferred, so a late
// answer about the own contact no longer matches and is dropped.
void VQX3FullModeMainWindowController::releaseDetailsPane() {
    if (m_contactDetailsViewController) {
        m_contactDetailsViewController->hide();
        m_contactDetailsViewController->deleteLater();
        m_contactDetailsViewController.clear();
    }
}

void VQX3FullModeMainWindowController::switchToAddContactDetailsWithCsEditableContact(
    const std::shared_ptr<KXEditableContact>& contact) {
    if (!m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController =
            makeContactDetailsToolbar(this, contactsManagerLookup(), clientMainViewController());
    }
    // This path does not write to the tab's source, neither the contact nor the mode. Leaving the
    // tab and coming back therefore restores what the source held before, not this pane.
    m_contactDetailsToolbarViewController->setMode(Mode::SavableSearchResult);
    showDetailsPane(new VQX3ContactDetailsViewController(contact, contactsManager(), session(),
                                                         clientMainViewController()->dataContainer()));
}

// Ends the details for good: the source is emptied, the pane released, and the content that was
// current beneath it shown again with its toolbar. Unlike a change of tab, nothing is left to
// reopen.
void VQX3FullModeMainWindowController::switchToLastOpenedTab() {
    if (m_contactDetailsSource) {
        m_contactDetailsSource->setCurrentlyOpenedContact(nullptr);
        m_contactDetailsSource->setCurrentlyEditedContact(nullptr);
        m_contactDetailsSource->setContactTabMode(Mode::NoDetails);
    }
    releaseDetailsPane();
    QWidget* content = currentContentViewController();
    if (content) {
        clientMainViewController()->setDataView(content);
    }
    setContentToolbarViewController(currentToolBarViewController());
    // The history's filter button with the history list, the add button with a Contacts list.
    dialBar().updateDialBarButtons(content && content == callLogs().callLogsListViewController(),
                                   content && content == m_contactsListViewController);
}

void VQX3FullModeMainWindowController::setContentToolbarViewController(QWidget* toolbar) {
    auto* main = clientMainViewController();
    if (!main || !toolbar) {
        return;
    }
    // The toolbar gets its preferred height but at least 34: a hint of 28 gives 34, a hint of 50
    // gives 50. A widget without a valid hint reports -1 and also gets 34.
    main->setContentToolbarView(toolbar, std::max(34, toolbar->sizeHint().height()));
    // Needed because the details toolbar is hidden when it is made by the list and details paths.
    toolbar->show();
}

void VQX3FullModeMainWindowController::didClickAddButton() {
    if (!m_contactsListViewController || currentContentViewController() != m_contactsListViewController) {
        return;
    }
    if (m_contactDetailsSource) {
        // Drops an unfinished edit; otherwise switchToContactDetails() would reuse it and the new
        // form would open with the old contact's data.
        m_contactDetailsSource->setCurrentlyEditedContact(nullptr);
    }
    switchToContactDetails(nullptr, Mode::NewContact);
}

void VQX3FullModeMainWindowController::openContactDetailsForAddContact(const VQX3ContactPtr& contact) {
    if (m_contactDetailsSource) {
        m_contactDetailsSource->setCurrentlyOpenedContact(contact);
    }
    switchToContactDetails(contact, Mode::SavableSearchResult);
}

void VQX3FullModeMainWindowController::editLocalContactDetails(const Notification& notification) {
    // A missing key or a value of another type converts to a null pointer, and the notification is
    // then ignored.
    const auto editable =
        notification.userInfo.value(VQX3ContactRequiringEditionKey).value<std::shared_ptr<KXEditableContact>>();
    if (editable) {
        switchToAddContactDetailsWithCsEditableContact(editable);
    }
}

// The manager hears of the end of an edit in two ways: closeContactDetails() passes null and true,
// didProperSavedContact() passes the saved contact and false.
void VQX3FullModeMainWindowController::notifyContactEditFinishedIfNeeded(const VQX3ContactPtr& contact,
                                                                         bool userCanceled) {
    if (auto manager = contactsManager()) {
        manager->localContactEditionDidFinishWith(contact, userCanceled);
    }
}

// --- Data providers ----------------------------------------------------------------------

void VQX3FullModeMainWindowController::contactsTableViewDataProviderDidRequestDetailsForContact(
    QObject* provider, const VQX3ContactPtr& contact) {
    VQX3Log::debug("[%@] Contacts table view data provider %@ did request details for contact %@. { Called from: %@ }",
                   ClassName, describe(provider), describe(contact), describe(provider));
    auto manager = contactsManager();
    // A contact the manager says can be added opens with the directory mode. Without a manager the
    // question cannot be asked, and the contact is simply viewed.
    switchToContactDetails(contact, manager && manager->canAddContact(contact) ? Mode::AddableDirectoryContact
                                                                               : Mode::ViewContact);
}

void VQX3FullModeMainWindowController::contactsTableViewDataProviderDidRequestDetailsForSavableContact(
    QObject* provider, const VQX3ContactPtr& contact) {
    VQX3Log::debug(
        "[%@] Contacts table view data provider %@ did request details for savable contact %@. { Called from: %@ }",
        ClassName, describe(provider), describe(contact), describe(provider));
    switchToContactDetails(contact, Mode::SavableSearchResult);
}

void VQX3FullModeMainWindowController::contactsTableViewDataProviderDidRequestReloadOfContactDetails(
    QObject* provider) {
    VQX3Log::debug(
        "[%@] Contacts table view data provider %@ did request reload of contact details. { Called from: %@ }",
        ClassName, describe(provider), describe(provider));
    // Builds a new pane for the same contact in the mode the toolbar has now. During an edit the
    // source still holds the edited contact, so the new form is built on that one and not on a
    // fresh copy.
    if (m_contactDetailsSource && m_contactDetailsSource->currentlyOpenedContact() &&
        m_contactDetailsToolbarViewController) {
        switchToContactDetails(m_contactDetailsSource->currentlyOpenedContact(),
                               m_contactDetailsToolbarViewController->mode());
    }
}

void VQX3FullModeMainWindowController::contactsTableViewDataProviderDidRequestChatWindowForContact(
    QObject* provider, const VQX3ContactPtr& contact) {
    VQX3Log::debug(
        "[%@] Contacts table view data provider %@ did request chat window for contact %@. { Called from: %@ }",
        ClassName, describe(provider), describe(contact),
        QStringLiteral("contactsTableViewDataProvider:didRequestChatWindowForContact:"));
}

void VQX3FullModeMainWindowController::contactsTableViewDataProviderDidRequestChatWindowForConversation(
    QObject* provider, const QString& conversationId) {
    VQX3Log::debug(
        "[%@] Contacts table view data provider %@ did request chat window for conversation %@. { Called from: %@ }",
        ClassName, describe(provider), conversationId,
        QStringLiteral("contactsTableViewDataProvider:didRequestChatWindowForConversation:"));
}

void VQX3FullModeMainWindowController::contactsTableViewDataProviderDidRequestReloadOfContactsList(QObject* provider) {
    VQX3Log::debug("[%@] Contacts table view data provider %@ did request reload of contacts list. { Called from: %@ }",
                   ClassName, describe(provider),
                   QStringLiteral("contactsTableViewDataProviderDidRequestReloadOfContactsList:"));
}

void VQX3FullModeMainWindowController::contactsTableViewDataProviderDidRequestCloseOfContactDetails(QObject* provider) {
    VQX3Log::debug(
        "[%@] Contacts table view data provider %@ did request close of contact details. { Called from: %@ }",
        ClassName, describe(provider), describe(provider));
    // The request is honoured only if the opened contact has left the list. Without an opened
    // contact or a manager this cannot be decided, and the pane stays.
    const VQX3ContactPtr opened = m_contactDetailsSource ? m_contactDetailsSource->currentlyOpenedContact() : nullptr;
    auto manager = contactsManager();
    if (!opened || !manager) {
        return;
    }
    for (const VQX3ContactPtr& each : manager->sortedContacts()) {
        // Compared by identity and not by pointer, so a reloaded list with new objects for the
        // same contacts does not close the pane.
        if (each && each->identity() == opened->identity()) {
            return;
        }
    }
    closeContactDetails();
}

// --- Toolbar and pane --------------------------------------------------------------------

void VQX3FullModeMainWindowController::closeContactDetails() {
    // The pane and the remembered state go first, and the manager is then told that the edit was
    // cancelled. This also runs when a pane that was merely being viewed is closed.
    switchToLastOpenedTab();
    notifyContactEditFinishedIfNeeded(nullptr, true);
}

void VQX3FullModeMainWindowController::editContactDetails() {
    if (m_contactDetailsSource && m_contactDetailsSource->currentlyOpenedContact()) {
        // Clearing the held edit makes switchToContactDetails() ask the manager for a new editable
        // contact, so that the form starts from the opened contact and not from an earlier edit.
        m_contactDetailsSource->setCurrentlyEditedContact(nullptr);
        switchToContactDetails(m_contactDetailsSource->currentlyOpenedContact(), Mode::EditContact);
    }
}

void VQX3FullModeMainWindowController::saveContactDetails() {
    if (!m_contactDetailsViewController) {
        return;
    }
    // The pane answers later; it is kept until then.
    QPointer<VQX3ContactDetailsViewController> pane = m_contactDetailsViewController;
    // The source lets go of both contacts before the save starts; the pane was given its contact
    // when it was made and does not need the source for it. The outcome arrives through
    // didProperSavedContact() or didFailSavingContact().
    if (m_contactDetailsSource) {
        m_contactDetailsSource->setCurrentlyOpenedContact(nullptr);
        m_contactDetailsSource->setCurrentlyEditedContact(nullptr);
    }
    pane->saveCurrentContactData();
    // The focus widget is asked for after the save call, not before it, so a field that went away
    // in the meantime is not touched.
    if (QWidget* window = mainWindow(); window && window->focusWidget()) {
        window->focusWidget()->clearFocus();
    }
}

void VQX3FullModeMainWindowController::updateContactDetails() {
    if (!m_contactDetailsViewController) {
        return;
    }
    // Unlike saving, updating leaves the opened and the edited contact in the source, so the tab
    // can still reopen its details afterwards.
    m_contactDetailsViewController->updateCurrentContactData();
    if (QWidget* window = mainWindow(); window && window->focusWidget()) {
        window->focusWidget()->clearFocus();
    }
}

// Called by the pane through its delegate; the result and the message go straight on to the Save
// button.
void VQX3FullModeMainWindowController::contactDetailsRequiredFieldsFilled(bool filled, const QString& errorMessage) {
    if (m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController->setSaveButtonEnabled(filled, errorMessage);
    }
}

// The order matters: the toolbar leaves its saving state while it is still in place, then the list
// returns, and only then does the manager learn of the saved contact. A null contact is passed on
// as null, still with "not cancelled".
void VQX3FullModeMainWindowController::didProperSavedContact(const std::shared_ptr<KXContact>& contact) {
    if (m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController->setSaveInProgress(false);
    }
    switchToLastOpenedTab();
    // The saved contact is one of the list's sign-in, with its messaging side.
    const auto manager = contactsManager();
    notifyContactEditFinishedIfNeeded(
        contact ? VQX3Contact::create(contact, false, manager ? manager->contactsMessaging() : nullptr) : nullptr,
        false);
}

// The pane stays open after a failure, so the user can correct the entry and try again. Validating
// once more lets the Save button follow the state of the fields.
void VQX3FullModeMainWindowController::didFailSavingContact() {
    if (m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController->setSaveInProgress(false);
    }
    if (m_contactDetailsViewController) {
        m_contactDetailsViewController->validateRequiredFields();
    }
}

// Save is blocked, without an error message, while the favorite state is being changed;
// didChangeContactFavorite() has the toolbar work out its buttons again afterwards.
void VQX3FullModeMainWindowController::willChangeContactFavorite() {
    if (m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController->setSaveButtonEnabled(false, QString());
    }
}

void VQX3FullModeMainWindowController::didChangeContactFavorite() {
    if (m_contactDetailsToolbarViewController) {
        m_contactDetailsToolbarViewController->refreshButtonsState();
    }
}
