#pragma once

#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3FullModeDialPad.h"
#include "Sources/MainWindow/VQX3FullModeStagingArea.h"
#include "Sources/MainWindow/VQX3ContactDetailsControllerSource.h"
#include "Sources/MainWindow/VQX3ContactDetailsToolbarViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"

#include <QPointer>
#include <QStringList>

#include <functional>

enum class VQX3DashboardTab : int;
class QAbstractAnimation;
class QAbstractButton;
class QKeyEvent;
class VQX3CallSessionManager;
class VQX3ContactsManager;
class QGraphicsOpacityEffect;

// The main window of the full client (and of named meeting-only mode with cloud
// accounts): contacts, favourites, messaging, the dial bar, the status bar and the
// call links that go to the conference staging area.
class VQX3FullModeMainWindowController : public VQX3MainWindowController,
                                         public VQX3ContactDetailsToolbarViewControllerDelegate,
                                         public VQX3ContactDetailsViewControllerDelegate,
                                         private VQX3FullModeDialPad::Host,
                                         private VQX3FullModeStagingArea::Host {
public:
    inline static const QString ClassName = QStringLiteral("VQX3FullModeMainWindowController");
    VQX3FullModeMainWindowController(std::shared_ptr<VQX3MainWindowSession> session, QString windowNibName,
                                     QString bottomBarNibName, QString userDashboardNibName);
    ~VQX3FullModeMainWindowController() override;

    QString className() const override { return ClassName; }
    // Also wires the dial bar's keypad button to the dial pad.
    void compose() override;
    qint64 windowAppearanceDelay() const override { return 3; }
    VQX3ClientMainViewController* mainViewController() override;
    std::unique_ptr<VQX3MainWindowStatusBarViewController> statusBarViewController() override;
    VQX3NavigationController* contentNavigationController() override;
    QWidget* dialBarContainer() const override;
    void* BLADelegate() override { return this; }

    void switchToFavorites() override;
    void switchToContactsWithSearchFocus(bool focus) override;
    void switchToIM() override;
    void favoritesTabClicked() override;
    void contactsTabClicked() override;
    void imTabClicked() override;
    void toCompactMode() override;

    // --- Messaging and search ------------------------------------------------------------
    void switchToMessagingTab() override;
    // The message search on: the Messages list shows results, the dial bar's field
    // searches messages and the tab bar slides out of view; off: the search is
    // cancelled and the tab bar comes back.
    void searchMessgesActionWithState(bool on) override;
    bool isMessageSearchActive() const { return m_messageSearchActive; }
    QWidget* conversationListViewController() const { return m_conversationListViewController; }
    // Back at the call history list, the dial bar shows its filter button, not its add button.
    void navigationControllerDidNavigateBackToController(VQX3NavigationController& navigation,
                                                         QWidget* controller) override;
    // A search typed in the dial bar while another list shows goes to the Contacts list.
    void didStartSearch() override;
    void didStartEnhancedSearch() override { didChangeEnhancedSearch(); }
    void didDismissEnhancedSearch() override { didChangeEnhancedSearch(); }
    // The dial bar's place takes the height the bar's enhanced search asks, animated.
    void didChangeEnhancedSearch();
    // The call-feature menus' forwarding prompt is the user dashboard strip's.
    bool showCallForwardingPopupWithTitle(const QString& title,
                                          std::function<void(const QString& destination)> completion) override;
    // Also closes the messaging window.
    void cleanBeforeLogout() override;
    // Messaging became available or went: the Messages list is made again while its
    // tab is shown, and the badge follows.
    void messagingManagerDidChangeProviderAvailabilityNotification();
    // The Messages badge follows the conversations with unread content.
    void didUpdateConversation();
    // The audio/video profiles button of the bottom bar is locked while a message
    // is recorded.
    void updateAudioVideoProfilesButtonForRecording();
    // The phrase goes into the dial bar's search field; a null phrase changes nothing.
    void didSearchPhrase(const QString& phrase);
    // Telephone links ("tel", "callto", any case): the number goes to the staging area
    // (counted until the staging area is built); any other link is only logged.
    void handleURL(const QUrl& url, const QDateTime& date) override;
    // The desktop's default animation duration, in milliseconds.
    static constexpr int DefaultAnimationDuration = 250;
    // Asks once per run, when the preferences want it and the application does not
    // handle every link scheme it declares, whether it should become their handler;
    // Cancel gives them up (all but its own) and stops the question for good.
    void registerAsDefaultApplicationForTelephoneServices() override;
    // The question may come again (a new run, for tests).
    static void resetTelephoneServicesQuestion();

    // --- Conference staging area ---------------------------------------------------------
    // The conference staging area above the bottom bar.
    VQX3FullModeStagingArea& stagingArea() const { return *m_stagingArea; }
    void showConferenceStagingAreaWithDrag(bool drag, const QVariantList& contacts, bool clear) override {
        m_stagingArea->toggleConferenceStagingArea(drag, contacts, QUrl(), clear);
    }
    // --- Dial pad ------------------------------------------------------------------------
    // Closes an open dial pad; otherwise opens it next to the dial bar's keypad button
    // and plays a dial-pad key given as the string.
    void toggleMainWindowDialPadWithString(const QString& string) override;
    void setMainWindowDialPadVisible(bool visible) override;
    // The main window's dial pad: at the dial bar, or the transfer pad of a call.
    VQX3FullModeDialPad& dialPad() const { return *m_dialPad; }
    // Keys that reach the main window: with a call that takes tones they open the dial
    // pad (and play the key); otherwise F3 goes to the search field and Return stages
    // the selected contacts. Nothing while the conference passcode popover is shown.
    // Whether the key was handled.
    bool keyDown(const QKeyEvent& event);

    // --- Contact details --------------------------------------------------------------
    // Each contacts tab (Contacts, Favorites) keeps what its details pane showed.
    VQX3ContactDetailsControllerSource* contactDetailsContactTabSource();
    VQX3ContactDetailsControllerSource* contactDetailsFavoritesTabSource();
    VQX3ContactDetailsControllerSource* contactDetailsSource() const { return m_contactDetailsSource; }
    VQX3ContactDetailsToolbarViewController* contactDetailsToolbarViewController() const {
        return m_contactDetailsToolbarViewController;
    }
    VQX3ContactDetailsViewController* contactDetailsViewController() const { return m_contactDetailsViewController; }
    QWidget* contactsListViewController() const { return m_contactsListViewController; }
    QWidget* favoritesContactsListViewController() const { return m_favoritesContactsListViewController; }
    // Opens the details pane of a contact (or the form) in a tab mode and keeps it in
    // the current tab's state.
    void switchToContactDetails(const VQX3ContactPtr& contact, VQX3ContactTabMode mode);
    void switchToAddContactDetailsWithCsEditableContact(const std::shared_ptr<KXEditableContact>& contact);
    // Leaves the pane for the list that was shown.
    void switchToLastOpenedTab();
    // Shows a toolbar above the content (the dial bar or the contact details toolbar).
    void setContentToolbarViewController(QWidget* toolbar);
    void switchToPreviouslyOpenedListOfContacts(bool focus) override;
    void didClickAddButton();
    void openContactDetailsForAddContact(const VQX3ContactPtr& contact);
    void showNewContactForm(const std::shared_ptr<KXEditableContact>& contact) {
        switchToAddContactDetailsWithCsEditableContact(contact);
    }
    void didClickedCreateNewContactWithAddress(const std::shared_ptr<KXEditableContact>& contact) {
        switchToAddContactDetailsWithCsEditableContact(contact);
    }
    void showContactDetailsForContact(const VQX3ContactPtr& contact) {
        switchToContactDetails(contact, VQX3ContactTabMode::ViewContact);
    }
    void editLocalContactDetails(const Notification& notification);
    void notifyContactEditFinishedIfNeeded(const VQX3ContactPtr& contact, bool userCanceled);
    // The contact lists' data providers.
    void contactsTableViewDataProviderDidRequestDetailsForContact(QObject* provider, const VQX3ContactPtr& contact);
    void contactsTableViewDataProviderDidRequestDetailsForSavableContact(QObject* provider,
                                                                         const VQX3ContactPtr& contact);
    void contactsTableViewDataProviderDidRequestReloadOfContactDetails(QObject* provider);
    // The lists' providers send these three to no purpose the window acts on: they are logged.
    void contactsTableViewDataProviderDidRequestChatWindowForContact(QObject* provider, const VQX3ContactPtr& contact);
    void contactsTableViewDataProviderDidRequestChatWindowForConversation(QObject* provider,
                                                                          const QString& conversationId);
    void contactsTableViewDataProviderDidRequestReloadOfContactsList(QObject* provider);
    void contactsTableViewDataProviderDidRequestCloseOfContactDetails(QObject* provider);
    // The contact details toolbar.
    void closeContactDetails() override;
    void editContactDetails() override;
    void saveContactDetails() override;
    void updateContactDetails() override;
    // The details pane.
    void contactDetailsRequiredFieldsFilled(bool filled, const QString& errorMessage) override;
    void didProperSavedContact(const std::shared_ptr<KXContact>& contact) override;
    void didFailSavingContact() override;
    void willChangeContactFavorite() override;
    void didChangeContactFavorite() override;
    bool shouldRefreshNavigationBar() override { return !m_contactDetailsViewController; }
    void subscribeToNotifications() override;
    // The contacts hub; the container's when none is set.
    void setContactsManager(const std::shared_ptr<VQX3ContactsManager>& manager) { m_contactsManager = manager; }
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;

    // The call engine that places the staged calls; the container's when none is set.
    void setCallSessionManager(const std::shared_ptr<VQX3CallSessionManager>& manager) {
        m_callSessionManager = manager;
    }

private:
    // What the dial pad is given of this window.
    QWidget* dialPadWindow() const override;
    QWidget* dialPadDialBar() const override { return dialBarViewController(); }
    QWidget* dialPadAnchor() const override { return dialBarContainer(); }
    std::shared_ptr<VQX3CallSessionManager> dialPadCallSessionManager() const override {
        return stagingCallSessionManager();
    }
    void dialPadShowContacts() override { switchToContactsWithSearchFocus(false); }
    // What the staging area is given of this window.
    VQX3MainWindowBottomBarViewController* stagingAreaBottomBar() const override { return bottomBarViewController(); }
    VQX3ClientMainViewController* stagingAreaClientMainView() const override { return clientMainViewController(); }
    QWidget* stagingAreaWindow() const override;
    std::shared_ptr<VQX3ContactsManager> stagingAreaContactsManager() const override { return contactsManager(); }
    std::shared_ptr<VQX3CallSessionManager> stagingAreaCallSessionManager() const override {
        return stagingCallSessionManager();
    }
    // The recording lock of the audio/video button.
    void subscribeToMessagingNotifications();
    // A change of the contact groups reaches the Contacts list's data provider.
    void contactGroupsDidChangeNotification(const Notification& notification);
    // The contact details toolbar, then the Favorites and the Contacts lists (once).
    void makeContactListsAndToolbar();
    // The window's contacts manager, asked for anew at each call (none once it is gone).
    std::function<std::shared_ptr<VQX3ContactsManager>()> contactsManagerLookup();
    // Makes a contacts list the navigation root and the current content.
    void showContactsList(bool favorites);
    void showDetailsPane(VQX3ContactDetailsViewController* pane);
    void releaseDetailsPane();
    std::unique_ptr<VQX3ContactDetailsControllerSource> m_contactDetailsContactTabSource;
    std::unique_ptr<VQX3ContactDetailsControllerSource> m_contactDetailsFavoritesTabSource;
    VQX3ContactDetailsControllerSource* m_contactDetailsSource = nullptr;
    QPointer<VQX3ContactDetailsToolbarViewController> m_contactDetailsToolbarViewController;
    QPointer<VQX3ContactDetailsViewController> m_contactDetailsViewController;
    QPointer<QWidget> m_contactsListViewController;
    QPointer<QWidget> m_favoritesContactsListViewController;
    std::weak_ptr<VQX3ContactsManager> m_contactsManager;
    void showContent(const QString& className, VQX3DashboardTab dashboardTab, VQX3ToggleButton* tab);
    std::shared_ptr<VQX3CallSessionManager> stagingCallSessionManager() const;
    std::weak_ptr<VQX3CallSessionManager> m_callSessionManager;
    std::unique_ptr<VQX3FullModeDialPad> m_dialPad;
    std::unique_ptr<VQX3FullModeStagingArea> m_stagingArea;
    void installKeyHandler();
    // The contacts selected in the Contacts list, as staging-area participants.
    QVariantList selectedContactsForStaging() const;
    // The Messages list, made on the first switch to Messages and kept.
    QPointer<QWidget> m_conversationListViewController;
    // The strip's message search is on; the tab bar is out of view meanwhile.
    bool m_messageSearchActive = false;
};
