/*
 * Runs contact details navigation through a real main window controller: opening, editing, adding,
 * saving and closing a contact. The fixture builds a contact service, a contacts manager and the
 * controller in that order, and the tests steer the controller by direct calls and by mouse and
 * key events on widgets found by identifier. Answers from the service arrive later, so steps that
 * depend on one poll with TestSupport::runUntil before they assert. What a tab has open is read
 * back through contactDetailsSource(), which answers for the tab in front. The last test drives a
 * toolbar without a window and reads its recorded delegate calls.
 */
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "UnconfiguredClient.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsToolbarViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/MainWindow/VQX3ContactDetailsEndpointsViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString detailsTestUser = QStringLiteral("alice@demo.lorimel.test");

// The count of finished loads gives SetUp something to poll; the fixture's shared_ptr keeps the
// delegate alive for as long as the manager may call it.
class LoadDelegate : public VQX3ContactsManagerDelegate {
public:
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

// The full client's main window over the signed-in user's contact list (Bob, a
// personal contact from the simulated directory).
class ContactDetailsNavigationTest : public ::testing::Test {
protected:
    // Bob goes into the simulated directory before the service is created, so that the first load
    // can already deliver him. The delegate is set before start() for a like reason: no finished
    // load slips by uncounted.
    void SetUp() override {
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        SimulatedPersonalContact bob;
        bob.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
        directory.storePersonalContact(detailsTestUser, bob);
        service =
            KXContactService::create(detailsTestUser, TestSupport::homeDirectory() + QStringLiteral("/details.sqlite"));
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        // A load may finish while the list is still empty, and the tests look Bob up at once, so
        // both are awaited. A fatal failure here skips the test body but still runs TearDown,
        // where resetting a null controller does nothing.
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0 && !manager->sortedContacts().isEmpty(); }));

        // These static calls come before the controller is made, so that it starts from reset host
        // services and not from what an earlier test left behind.
        VQX3MainWindowHosts::resetServices();
        UnconfiguredClient::install();
        // The factory belongs to the base class; the cast gives null if it made another kind of
        // window controller, and the assertion below then stops the test.
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(VQX3MainWindowController::initWithWindowNibName(
                VQX3MainWindowController::WindowNibName, TestSupport::defaultContainerMainWindowSession()));
        ASSERT_TRUE(controller);
        controller->setContactsManager(manager);
        controller->mainWindow()->resize(420, 640);
        // QWidget::isVisible() is true only while a widget's ancestors are shown too, so shows()
        // and click() depend on the window being shown here.
        controller->mainWindow()->show();
        TestSupport::processEvents();
    }
    // Alerts belong to a shared handler and would outlive the test, so they are closed first. The
    // controller goes before the manager loses its service, and the last event pass delivers what
    // is still queued while manager and service exist.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        controller.reset();
        manager->setContactService(nullptr);
        TestSupport::processEvents();
    }

    // Searches the manager's current list on each call and takes the first display name containing
    // "Bob", case included. It gives null once he is gone, which the deletion test uses as its
    // sign that the list has caught up.
    VQX3ContactPtr bob() const {
        for (const auto& contact : manager->sortedContacts()) {
            if (contact->displayName().contains(QStringLiteral("Bob"))) {
                return contact;
            }
        }
        return nullptr;
    }
    // Comparing this widget with a list or a pane tells which of them fills the data area now.
    QWidget* dataView() const { return controller->clientMainViewController()->dataView(); }
    VQX3ContactDetailsToolbarViewController* toolbar() const {
        return controller->contactDetailsToolbarViewController();
    }
    // Searches all descendants of the window, hidden ones included, and gives null if none has
    // both this name and this type.
    template <class T>
    T* find(const QString& name) const {
        return controller->mainWindow()->findChild<T*>(name);
    }
    // Clicks a toolbar button found by its automation identifier.
    void click(const QString& name) const {
        auto* button = find<QPushButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        // A failed ASSERT leaves click() but not the calling test, which goes on to its own
        // checks; the button's name in the message shows which click failed.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Work the click has queued runs before the helper returns, so callers can check the new
        // state without waiting.
        TestSupport::processEvents();
    }
    // The own contact is asked for in order: once a later request has its answer, the
    // controller's has too.
    void waitForOwnContact() const {
        // Contact and error are both ignored: the arrival of the answer is the signal, since
        // requests are answered in order.
        bool answered = false;
        service->retrieveSelfContactWithCompletionHandler(
            [&answered](const std::shared_ptr<KXContact>&, const std::optional<Error>&) { answered = true; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
        TestSupport::processEvents();
    }
    // A button that does not exist counts as not shown, just like a hidden one.
    bool shows(const QString& name) const {
        auto* button = find<QPushButton>(name);
        return button && button->isVisible();
    }
    // Saves a picture only if the environment variable names a folder; with it unset or empty, a
    // run writes no images.
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    // Members are destroyed in reverse order, so the fixture lets go of the controller first, then
    // the manager, the service and last the delegate.
    std::shared_ptr<LoadDelegate> delegate = std::make_shared<LoadDelegate>();
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<VQX3FullModeMainWindowController> controller;
};

// These are references, not copies: binding one does not read the string, so it does not matter
// whether the identifiers are constructed before or after these names.
const QString& Back = VQX3AutomationContactDetailsToolbarBackButtonIdentifier;
const QString& Edit = VQX3AutomationContactDetailsToolbarEditButtonIdentifier;
const QString& Done = VQX3AutomationContactDetailsToolbarDoneButtonIdentifier;
const QString& Add = VQX3AutomationContactDetailsToolbarAddButtonIdentifier;
const QString& FirstName = VQX3AutomationContactDetailsFirstNameFieldIdentifier;

} // namespace

TEST_F(ContactDetailsNavigationTest, AContactOpensForwardIntoItsDetailsAndBackToTheList) {
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    controller->contactsTabClicked();
    // The pointer is kept to show that Back and the tab switches bring this same list widget back,
    // not a new one.
    QWidget* list = controller->contactsListViewController();
    ASSERT_TRUE(list);
    EXPECT_EQ(dataView(), list);
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::Contacts);

    // The test makes the call that the list's data provider would make, with null for the provider
    // because no table row is involved.
    controller->contactsTableViewDataProviderDidRequestDetailsForContact(nullptr, contact);
    auto* pane = controller->contactDetailsViewController();
    ASSERT_TRUE(pane);
    EXPECT_EQ(dataView(), pane);
    EXPECT_EQ(controller->contactDetailsSource()->contactTabMode(), VQX3ContactTabMode::ViewContact);
    EXPECT_EQ(controller->contactDetailsSource()->currentlyOpenedContact(), contact);
    EXPECT_TRUE(shows(Back) && shows(Edit));
    EXPECT_FALSE(shows(Add) || shows(Done));
    EXPECT_FALSE(controller->shouldRefreshNavigationBar()) << "the pane keeps the navigation bar";
    auto* name = find<QWidget>(VQX3AutomationContactDetailsNameIdentifier);
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isVisible());
    grab(controller->mainWindow(), QStringLiteral("contact-details"));

    click(Back);
    // The controller answers null once no details are open, so the pane pointer taken above is not
    // used from here on.
    EXPECT_FALSE(controller->contactDetailsViewController());
    EXPECT_EQ(dataView(), list);
    EXPECT_EQ(controller->contactDetailsSource()->contactTabMode(), VQX3ContactTabMode::NoDetails);
    EXPECT_FALSE(controller->contactDetailsSource()->currentlyOpenedContact());
    EXPECT_FALSE(toolbar()->isVisible());
    EXPECT_TRUE(controller->shouldRefreshNavigationBar());

    // Forward again from the Favorites list: that tab keeps its own state.
    controller->favoritesTabClicked();
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::Favorites);
    controller->showContactDetailsForContact(contact);
    ASSERT_TRUE(controller->contactDetailsViewController());
    // The source in use is now the one of the Favorites tab. The Contacts tab's own source still
    // says NoDetails from the Back click above, which is why switching there shows its list.
    EXPECT_EQ(controller->contactDetailsSource(), controller->contactDetailsFavoritesTabSource());
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::Favorites);
    controller->contactsTabClicked(); // the Contacts tab was left on its list
    EXPECT_EQ(dataView(), list);
    controller->favoritesTabClicked(); // and Favorites comes back on the contact
    ASSERT_TRUE(controller->contactDetailsViewController());
    EXPECT_EQ(controller->contactDetailsViewController()->contact(), contact);
    // Back leads to the list of the tab in front, here Favorites, not to the list the contact was
    // first opened from.
    click(Back);
    EXPECT_EQ(dataView(), controller->favoritesContactsListViewController());
}

TEST_F(ContactDetailsNavigationTest, AnUnfinishedFormComesBackOnItsOwnEditableCopy) {
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    controller->contactsTabClicked();
    controller->showContactDetailsForContact(contact);
    click(Edit);
    auto* pane = controller->contactDetailsViewController();
    ASSERT_TRUE(pane && pane->isForm());
    EXPECT_EQ(controller->contactDetailsSource()->contactTabMode(), VQX3ContactTabMode::EditContact);
    EXPECT_TRUE(shows(Back) && shows(Done)) << "Cancel and Done";
    // The left button keeps its Back identifier while its text changes with the mode, so
    // click(Back) further down means Cancel.
    EXPECT_EQ(find<QPushButton>(Back)->text(), QStringLiteral("Cancel"));
    auto* field = find<QLineEdit>(FirstName);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), contact->firstName());
    // Kept to compare pointers after the tab switch: the form must return on this very object, not
    // on a new copy with equal fields.
    const auto copy = controller->contactDetailsSource()->currentlyEditedContact();
    ASSERT_TRUE(copy);
    field->selectAll();
    // Key events replace the selected text as a user would, so the typed name takes the same path
    // as real input.
    QTest::keyClicks(field, QStringLiteral("Robert"));
    grab(controller->mainWindow(), QStringLiteral("contact-edit-form"));

    controller->imTabClicked();
    controller->contactsTabClicked();
    // Leaving the tab may have replaced the pane and its fields, so pane and field are looked up
    // again instead of reusing the old pointers.
    pane = controller->contactDetailsViewController();
    ASSERT_TRUE(pane && pane->isForm());
    EXPECT_EQ(pane->editableContact(), copy);
    EXPECT_EQ(find<QLineEdit>(FirstName)->text(), QStringLiteral("Robert"));

    // Clearing the name takes the save button away; Cancel goes back without saving.
    field = find<QLineEdit>(FirstName);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Bob's last name comes from the directory and may be empty; clearing it where there is one
    // leaves the form without any name in either case.
    if (!contact->lastName().isEmpty()) {
        auto* last = find<QLineEdit>(VQX3AutomationContactDetailsLastNameFieldIdentifier);
        last->selectAll();
        QTest::keyClick(last, Qt::Key_Backspace);
    }
    EXPECT_FALSE(find<QPushButton>(Done)->isEnabled());
    EXPECT_FALSE(find<QPushButton>(Done)->toolTip().isEmpty());
    click(Back);
    EXPECT_EQ(dataView(), controller->contactsListViewController());
    EXPECT_EQ(bob()->firstName(), contact->firstName()) << "nothing saved";
}

TEST_F(ContactDetailsNavigationTest, TheAddButtonOpensANewContactFormOnlyOverTheContactsList) {
    controller->favoritesTabClicked();
    // Called directly, because the request has to be turned down by the controller itself while
    // Favorites is in front.
    controller->didClickAddButton();
    EXPECT_FALSE(controller->contactDetailsViewController()) << "nothing over the Favorites list";

    controller->contactsTabClicked();
    controller->didClickAddButton();
    auto* pane = controller->contactDetailsViewController();
    ASSERT_TRUE(pane && pane->isForm());
    EXPECT_EQ(controller->contactDetailsSource()->contactTabMode(), VQX3ContactTabMode::NewContact);
    EXPECT_TRUE(shows(Add));
    EXPECT_FALSE(find<QPushButton>(Add)->isEnabled()) << "an empty form cannot be saved";
    QTest::keyClicks(find<QLineEdit>(FirstName), QStringLiteral("Carol"));
    EXPECT_FALSE(find<QPushButton>(Add)->isEnabled()) << "a first and a last name are needed";
    QTest::keyClicks(find<QLineEdit>(VQX3AutomationContactDetailsLastNameFieldIdentifier), QStringLiteral("Cole"));
    EXPECT_FALSE(find<QPushButton>(Add)->isEnabled()) << "and a number or an address";
    // Row fields are named by the row identifier plus an index from zero, so "0" is the first
    // number row. With "Carol", "Cole" and "5077" both names and a number are there, and Add comes
    // on.
    QTest::keyClicks(find<QLineEdit>(VQX3AutomationContactDetailsCallRowIdentifier + QStringLiteral("0")),
                     QStringLiteral("5077"));
    EXPECT_TRUE(find<QPushButton>(Add)->isEnabled());
    const auto editable = controller->contactDetailsSource()->currentlyEditedContact();

    // Away and back: the same form, on the same editable contact.
    controller->switchToIM();
    controller->contactsTabClicked();
    ASSERT_TRUE(controller->contactDetailsViewController());
    EXPECT_EQ(controller->contactDetailsViewController()->editableContact(), editable);
    grab(controller->mainWindow(), QStringLiteral("contact-new-form"));

    const int before = manager->contactsCount();
    // The click is sent without the helper, because click() also runs queued events, and the save
    // could then be answered before the next check sees it in progress.
    QTest::mouseClick(find<QPushButton>(Add), Qt::LeftButton);
    EXPECT_TRUE(toolbar()->isSaveInProgress()) << "until the save answers";
    EXPECT_EQ(find<QPushButton>(Back)->text(), QStringLiteral("Back"));
    // The pane closes when the save has succeeded. The list may take in the new contact later than
    // that, so its count is awaited separately at the end.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->contactDetailsViewController(); }));
    EXPECT_FALSE(toolbar()->isSaveInProgress());
    EXPECT_EQ(dataView(), controller->contactsListViewController());
    EXPECT_TRUE(TestSupport::runUntil([&] { return manager->contactsCount() == before + 1; }));
}

TEST_F(ContactDetailsNavigationTest, ASearchResultWithTheUsersOwnNumberCannotBeAdded) {
    // An empty number gives a contact with no phone entry at all, not one with a blank entry.
    auto contactWith = [](const QString& first, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(QStringLiteral("Result"));
        if (!number.isEmpty()) {
            editable->phoneNumbers().append({number, KXContactPhoneNumberType::Work, true, true});
        }
        return VQX3Contact::create(editable);
    };
    controller->contactsTabClicked();
    struct Case {
        const char* first;
        const char* number;
        bool loggedInUser;
    };
    // The user's own directory entry has the work number +1 555 010 1001; a contact
    // without a number is nobody's twin.
    for (const Case& c :
         {Case{"Own", "+15550101001", true}, Case{"Other", "+15550101002", false}, Case{"Nobody", "", false}}) {
        SCOPED_TRACE(c.first);
        const VQX3ContactPtr result = contactWith(QString::fromLatin1(c.first), QString::fromLatin1(c.number));
        // The second and third rounds open over the result of the round before. After "Own" has
        // set the flag, "Other" must therefore start with it cleared again, as the check before
        // the wait shows.
        controller->contactsTableViewDataProviderDidRequestDetailsForSavableContact(nullptr, result);
        EXPECT_EQ(controller->contactDetailsSource()->contactTabMode(), VQX3ContactTabMode::SavableSearchResult);
        EXPECT_TRUE(shows(Back) && shows(Add)) << "Cancel and Add";
        EXPECT_FALSE(toolbar()->contactIsLoggedInUser()) << "not before the own contact came";
        waitForOwnContact();
        // "+15550101001" is the user's own number, so the flag turns true and Add goes off.
        // "+15550101002" differs in the last digit and leaves Add on.
        EXPECT_EQ(toolbar()->contactIsLoggedInUser(), c.loggedInUser);
        EXPECT_EQ(find<QPushButton>(Add)->isEnabled(), !c.loggedInUser);
    }
}

TEST_F(ContactDetailsNavigationTest, AGroupsRequestForAnEditedContactHearsHowTheFormEnded) {
    auto localContact = [](const QString& first) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(QStringLiteral("Local"));
        editable->phoneNumbers().append({QStringLiteral("5088"), KXContactPhoneNumberType::Mobile, true, true});
        return VQX3Contact::create(editable);
    };
    controller->contactsTabClicked();
    // The outer optional tells whether the completion has run at all; the pair holds the contact
    // it got and whether the form was cancelled.
    std::optional<std::pair<VQX3ContactPtr, bool>> ended;
    auto completion = [&](const VQX3ContactPtr& contact, bool cancelled) {
        ended = std::make_pair(contact, cancelled);
    };

    // The request goes to the manager, yet the form opens in the controller's pane: the manager
    // hands it on to the window it is attached to.
    manager->editLocalContact(localContact(QStringLiteral("Dora")), completion);
    auto* pane = controller->contactDetailsViewController();
    ASSERT_TRUE(pane && pane->isForm());
    EXPECT_EQ(find<QLineEdit>(FirstName)->text(), QStringLiteral("Dora"));
    EXPECT_TRUE(shows(Back) && shows(Add));
    click(Back); // Cancel
    // Cancelling answers within the click, so no wait is needed; the save further down goes
    // through the service and has to be awaited.
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(ended->first);
    EXPECT_TRUE(ended->second) << "cancelled";
    EXPECT_EQ(dataView(), controller->contactsListViewController());

    // Without the reset, the wait below would end at once on the result of the cancelled form.
    ended.reset();
    manager->editLocalContact(localContact(QStringLiteral("Ezra")), completion);
    ASSERT_TRUE(controller->contactDetailsViewController());
    click(Add);
    ASSERT_TRUE(TestSupport::runUntil([&] { return ended.has_value(); }));
    ASSERT_TRUE(ended->first) << "the saved contact";
    EXPECT_EQ(ended->first->firstName(), QStringLiteral("Ezra"));
    EXPECT_FALSE(ended->second);
}

TEST_F(ContactDetailsNavigationTest, TheListClosesTheDetailsOfAContactOnlyOnceItHasGone) {
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    controller->contactsTabClicked();
    controller->showContactDetailsForContact(contact);
    // The request alone does not close the pane; the controller first looks whether the contact is
    // still in the list.
    controller->contactsTableViewDataProviderDidRequestCloseOfContactDetails(nullptr);
    EXPECT_TRUE(controller->contactDetailsViewController()) << "still listed: the pane stays";

    // The outer optional says whether the deletion has answered, the inner one holds its error. An
    // answer without an error is thus a set outer value with an empty inner one.
    std::optional<std::optional<Error>> deleted;
    manager->deleteContact(contact, [&](const std::optional<Error>& error) { deleted = error; });
    // The answer and the updated list may come in either order, and the close request needs Bob
    // gone from the list, so both are awaited.
    ASSERT_TRUE(TestSupport::runUntil([&] { return deleted.has_value() && !bob(); }));
    ASSERT_FALSE(deleted->has_value());
    controller->contactsTableViewDataProviderDidRequestCloseOfContactDetails(nullptr);
    EXPECT_FALSE(controller->contactDetailsViewController());
    EXPECT_EQ(dataView(), controller->contactsListViewController());
}

namespace {

// Names are recorded in call order, so comparing the whole list also catches a second or an
// unwanted call.
class ToolbarDelegate : public VQX3ContactDetailsToolbarViewControllerDelegate {
public:
    QStringList calls;
    void closeContactDetails() override { calls << QStringLiteral("close"); }
    void editContactDetails() override { calls << QStringLiteral("edit"); }
    void saveContactDetails() override { calls << QStringLiteral("save"); }
    void updateContactDetails() override { calls << QStringLiteral("update"); }
};

} // namespace

TEST(ContactDetailsToolbarTest, EachModeSetsItsButtonsAndASaveHoldsThemUntilItsResult) {
    using Mode = VQX3ContactTabMode;
    ToolbarDelegate delegate;
    VQX3ContactDetailsToolbarViewController toolbar(&delegate, Mode::ViewContact);
    EXPECT_TRUE(toolbar.autoFillBackground());
    EXPECT_EQ(toolbar.palette().color(QPalette::Window),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));

    struct Case {
        Mode mode;
        const char* left;
        QPushButton* right;
        bool enabled;
        bool label;
    };
    // Both permissions are given before the loop, so that the mode alone decides the buttons.
    // NewContact still starts with Add off, since no validation has reported a filled form yet.
    toolbar.setUpdateAllowed(true);
    toolbar.setAddContactAllowed([] { return true; });
    // The order of the cases matters: the last mode does not touch the label, so it is expected to
    // be shown as NewContact left it.
    for (const Case& c : {Case{Mode::ViewContact, "Back", toolbar.editButton(), true, false},
                          Case{Mode::EditContact, "Cancel", toolbar.doneButton(), true, false},
                          Case{Mode::SavableSearchResult, "Cancel", toolbar.addButton(), true, true},
                          Case{Mode::NewContact, "Cancel", toolbar.addButton(), false, true},
                          Case{Mode::AddableDirectoryContact, "Back", toolbar.addButton(), true, true}}) {
        toolbar.setMode(c.mode);
        EXPECT_EQ(toolbar.leftButton()->text(), QString::fromLatin1(c.left)) << int(c.mode);
        EXPECT_EQ(toolbar.leftButton()->icon().isNull(), QString::fromLatin1(c.left) == QStringLiteral("Cancel"))
            << "the back picture shows only beside Back, mode " << int(c.mode);
        // This toolbar is never shown, so isVisible() would be false for all its buttons;
        // isHidden() tells whether the mode itself has hidden one.
        EXPECT_FALSE(c.right->isHidden()) << int(c.mode);
        EXPECT_EQ(c.right->isEnabled(), c.enabled) << int(c.mode);
        EXPECT_EQ(!toolbar.contactLabel()->isHidden(), c.label) << "mode 4 leaves the label as it was";
    }

    // A save: the right button off without tooltip, Back with its picture, until the result.
    toolbar.setMode(Mode::NewContact);
    // Setting the mode has switched Add off again, and click() does nothing on a disabled button,
    // so a report must enable it first.
    toolbar.setSaveButtonEnabled(true, QStringLiteral("ready"));
    ASSERT_TRUE(toolbar.addButton()->isEnabled());
    toolbar.addButton()->click();
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("save")});
    EXPECT_FALSE(toolbar.addButton()->isEnabled());
    EXPECT_TRUE(toolbar.addButton()->toolTip().isEmpty());
    EXPECT_EQ(toolbar.leftButton()->text(), QStringLiteral("Back"));
    EXPECT_FALSE(toolbar.leftButton()->icon().isNull());
    toolbar.setSaveButtonEnabled(true, QStringLiteral("late report"));
    EXPECT_FALSE(toolbar.addButton()->isEnabled()) << "no report re-enables the button during the save";
    // The result brings back the left button of the mode. The right one follows the next
    // validation report, as the report sent during the save had no effect.
    toolbar.setSaveInProgress(false);
    EXPECT_EQ(toolbar.leftButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(toolbar.leftButton()->icon().isNull());
    toolbar.setSaveButtonEnabled(true, QString());
    EXPECT_TRUE(toolbar.addButton()->isEnabled()) << "the repeated validation sets it again";
}
