/*
 * Exercises the strip of the main window where people are gathered before a call, a chat or a
 * contact group. The fixture loads a contact list through a contact service over simulated
 * servers, then builds the full-mode window controller around it. The tests drive the area with
 * clicks, keys, drag events and posted notifications, then read the outcome from the staged
 * entries, the buttons, the open alerts and the simulated servers; the last test turns to the
 * dashboard's contact filter instead. Animations, alerts, validations and server answers arrive
 * later than the step that caused them, so they are waited for before being checked. Alerts, view
 * factories, messaging hooks and the tooltip factory are shared by the whole process, so a test
 * that installs or opens one also puts it back.
 */
#include "fixtures/ComponentAssembly/DefaultContainerContactsSession.h"
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Directory/SimulatedContactGroups.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "UnconfiguredClient.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3StagingAreaViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ContactDragandDropView.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/MainWindow/VQX3ParticipantViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "support/TestSupport.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QCursor>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QListWidget>
#include <QMenu>
#include <QBuffer>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Keys the personal contact, the contact service and the contact groups alike, so what a test
// writes to a simulated server under this address is what the client under test loads.
const QString stagingTestUser = QStringLiteral("alice@demo.lorimel.test");

// Lets SetUp wait for the first finished load. The count only grows, so a load that ends before
// the wait begins is still seen.
class StagingLoadDelegate : public VQX3ContactsManagerDelegate {
public:
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

// The full client's staging area over the simulated call server and the user's
// contact list (from the simulated directory); the Contacts list is a plain list of
// the sorted contacts.
// A drag from another program, as the platform hands it over: the links as that
// program wrote them (a QMimeData of our own would keep them parsed).
class WrittenLinks final : public QMimeData {
public:
    // Keeps the bytes exactly as given, including a line ending the caller wrote; nothing is
    // parsed here.
    explicit WrittenLinks(QByteArray uriList) : m_uriList(std::move(uriList)) {}
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    bool hasFormat(const QString& format) const override { return format == QLatin1String("text/uri-list"); }

protected:
    // QMimeData's own readers, urls() among them, fetch their data through this call, so returning
    // raw bytes leaves the parsing to the moment the receiver reads the drag. Another format gets
    // an invalid QVariant, which QMimeData treats as having no data.
    QVariant retrieveData(const QString& format, QMetaType) const override {
        return hasFormat(format) ? QVariant(m_uriList) : QVariant();
    }

private:
    QByteArray m_uriList;
};

class StagingAreaTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        SimulatedPersonalContact bob;
        bob.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
        directory.storePersonalContact(stagingTestUser, bob);
        // The service keeps its database in the test home directory and runs for the same user the
        // contact was just stored for; under another address the load would not bring Bob in.
        service =
            KXContactService::create(stagingTestUser, TestSupport::homeDirectory() + QStringLiteral("/staging.sqlite"));
        contacts = TestSupport::contactsManagerOverDefaultContainer();
        // The delegate and the service are both in place before start(), so the first finished
        // load is counted and its contacts reach the manager.
        contacts->setDelegate(loads);
        contacts->setContactService(service);
        service->start();
        // Both conditions are needed, since a load can finish with an empty list and the tests
        // look for Bob in it. A failed assertion here returns from SetUp; gtest then skips the
        // test body but still runs TearDown, which therefore has to cope with a controller that
        // was never made.
        ASSERT_TRUE(TestSupport::runUntil([&] { return loads->loads > 0 && !contacts->sortedContacts().isEmpty(); }));

        // The hosts are static and outlive a single test, so they are reset before this test
        // registers its own factory.
        VQX3MainWindowHosts::resetServices();
        // Stands in for the real contacts list. The rows are copied from the manager when the list
        // is made, so contacts saved later do not show up by themselves; a test that needs them
        // refills the list. The lambda holds the fixture's this pointer, which is why TearDown
        // unregisters it.
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3ContactsListViewController"), [this](QWidget* parent) {
            auto* list = new QListWidget(parent);
            list->setObjectName(QStringLiteral("VQX3ContactsListViewController"));
            // With multiple selection a second setSelected() adds to the first; under single
            // selection it would replace it, and two contacts could not be staged at once from the
            // list.
            list->setSelectionMode(QAbstractItemView::MultiSelection);
            for (const auto& contact : contacts->sortedContacts()) {
                list->addItem(contact->displayName());
            }
            return list;
        });
        UnconfiguredClient::install();
        // The factory returns the base controller type. The cast gives null if another kind of
        // main window was built, and the assertion below stops the test before the pointer is
        // used.
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(VQX3MainWindowController::initWithWindowNibName(
                VQX3MainWindowController::WindowNibName, TestSupport::defaultContainerMainWindowSession()));
        ASSERT_TRUE(controller);
        controller->setCallSessionManager(manager);
        controller->setContactsManager(contacts);
        // A fixed size keeps layout checks repeatable. The scrolling test, for one, counts on nine
        // participant items not fitting this window's width.
        controller->mainWindow()->resize(520, 640);
        controller->mainWindow()->show();
        TestSupport::processEvents();
    }
    // Takes things down from the outside in: alerts and calls end while the window still exists to
    // hear of it, then the controller goes, then the factory and the service it drew on, and the
    // base fixture last.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        // Ends calls a test left running, and settles afterwards, so that their closing events are
        // handled before the controller is destroyed.
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        controller.reset();
        // The registered lambda captured this fixture, so it must not stay registered once the
        // fixture is gone.
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3ContactsListViewController"), nullptr);
        contacts->setContactService(nullptr);
        CallEngineTest::TearDown();
    }

    // Toggles rather than shows, so it must be called while the area is closed; on an open one it
    // would close it. It waits up to three seconds for the slide to end, because geometry and
    // visibility are still changing until then. The returned controller stays in use after the
    // area closes: several tests read its entries at that point.
    VQX3StagingAreaViewController* open() {
        controller->stagingArea().toggleConferenceStagingArea();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
        return controller->stagingArea().stagingAreaViewController();
    }
    // Finds the contact SetUp stored, by part of its display name, and returns the manager's own
    // object so that tests can compare pointers. Null when no name contains it.
    VQX3ContactPtr bob() const {
        for (const auto& contact : contacts->sortedContacts()) {
            if (contact->displayName().contains(QStringLiteral("Bob"))) {
                return contact;
            }
        }
        return nullptr;
    }
    // A contact of the user's own making that has no phone number.
    static VQX3ContactPtr withoutNumber() {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(QStringLiteral("Nora"));
        editable->setLastName(QStringLiteral("Nonumber"));
        // Wraps the editable contact directly, without saving it through the contact service, so
        // the staging area is handed a contact that was not taken from the loaded list.
        return VQX3Contact::create(editable);
    }
    // A contact of the user's own making with this name and no phone number.
    static VQX3ContactPtr localContact(const QString& first) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(QStringLiteral("Local"));
        // The display name is set explicitly because tests use it as a key and as expected text:
        // the chat test looks up validation answers by it and finds it again in a tooltip.
        editable->setDisplayName(first + QStringLiteral(" Local"));
        return VQX3Contact::create(editable);
    }
    // Drags the contacts over the staging area and drops them, as a list's drag
    // does: true when the area took the drop.
    bool dragAndDrop(VQX3StagingAreaViewController* staging, const QList<VQX3ContactPtr>& dragged,
                     VQX3ContactsDraggingState draggingState = VQX3ContactsDraggingState::Contacts,
                     const QString& format = VQX3DraggedContactsPasteboardType) {
        // The contacts travel through the manager, not in the drag's own data, which carries
        // placeholder bytes under the right format. They must therefore be set before the enter
        // event is sent.
        contacts->setDraggedContacts(dragged);
        contacts->setDraggingState(draggingState);
        QMimeData data;
        data.setData(format, QByteArray("drag image"));
        const QPoint at = staging->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(staging, &enter);
        // A refused enter ends the gesture: no drop event follows, as on a real desktop. The
        // highlight must not have come up for a drag that cannot be dropped.
        if (!enter.isAccepted()) {
            EXPECT_FALSE(staging->isDropOverlayShown());
            return false;
        }
        EXPECT_TRUE(staging->isDropOverlayShown());
        // sendEvent() delivers at once, so the mime data on the stack outlives both events. The
        // drop can still be refused after an accepted enter, which is why the answer is taken from
        // the drop event.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(staging, &drop);
        EXPECT_FALSE(staging->isDropOverlayShown());
        return drop.isAccepted();
    }
    // A group the user holds on the contact server, once the contacts manager's group
    // list has it.
    std::shared_ptr<ContactGroup> loadedGroup(const QString& name) {
        auto& server = SimulatedDeployment::shared().store<SimulatedContactGroups>();
        // An empty answer from create() means success. The group starts without members, so a test
        // can tell later that one was added.
        EXPECT_TRUE(server.create(stagingTestUser, name, {}).isEmpty());
        std::shared_ptr<ContactGroup> found;
        EXPECT_TRUE(TestSupport::runUntil([&] {
            // Time on this clock moves when the test advances it. Half an interval per poll means
            // two polls add up to one full interval, and polling goes on in case the list needs
            // more rounds before it holds the group.
            clock->advance(ContactGroupManager::DebounceInterval / 2); // the list's debounce
            for (const auto& group : contacts->contactGroupManager().sortedContactGroups()) {
                if (group->name() == name) {
                    found = group;
                }
            }
            return found != nullptr;
        }));
        return found;
    }
    // Opens the staging area to add people to the group.
    VQX3StagingAreaViewController* openForGroup(const std::shared_ptr<ContactGroup>& group) {
        // Posts the same notification for both group modes. With a group as payload the area adds
        // to that group; with a null group the payload is an invalid QVariant and the area names a
        // new group instead.
        NotificationCenter::defaultCenter().post(VQX3StartContactsGroupModeNotification,
                                                 group ? QVariant::fromValue(group) : QVariant());
        // Visibility is awaited before the animation. Just after the post the area may not have
        // started to move, and a wait for "not animating" alone could end before it had opened.
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return controller->stagingArea().isConferenceStagingAreaVisible(); }, 3000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
        return controller->stagingArea().stagingAreaViewController();
    }
    // A contact of the user's address book, saved through the contact service.
    VQX3ContactPtr addressBookContact(const QString& first, const QString& last, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(last);
        editable->setDisplayName(first + QLatin1Char(' ') + last);
        // An empty number leaves the contact without a phone, which is what makes it need the edit
        // form when it is staged for a group.
        if (!number.isEmpty()) {
            editable->phoneNumbers().append({number, KXContactPhoneNumberType::Mobile, false, true});
        }
        // The local source makes this an address-book contact rather than an enterprise one, the
        // distinction the conversion tests rest on; the last check of this helper confirms it.
        editable->setTargetSource(KXContactSourceType::Local);
        bool done = false;
        std::shared_ptr<KXContact> saved;
        contacts->saveContact(editable, 0, [&](const std::shared_ptr<KXContact>& contact, const auto&) {
            saved = contact;
            done = true;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        // The service hands back the bare contact. The staging area works with the manager's
        // wrapper, so that is looked up and returned.
        const auto made = contacts->wrappedContactContainingContact(saved);
        EXPECT_TRUE(made && made->isLocalContact());
        return made;
    }
    // The one alert open now, once it is.
    static std::shared_ptr<VQX3Alert> onlyAlert() {
        // Asks for exactly one open alert, so a leftover from an earlier step makes the wait fail
        // instead of being taken for the new one. With none or several the result is null.
        auto& alerts = VQX3AlertHandler::sharedInstance();
        EXPECT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
        return alerts.openAlerts().size() == 1 ? alerts.openAlerts().first() : nullptr;
    }
    // True when an entry with this first name holds an enterprise contact, which tells a converted
    // contact from the address-book one of the same name. Entries that are bare numbers have no
    // contact and are passed over.
    static bool stagedEnterprise(VQX3StagingAreaViewController* staging, const QString& first) {
        for (const auto& entry : staging->stagedContacts()) {
            if (entry->contact() && entry->contact()->firstName() == first && entry->contact()->isEnterpriseContact()) {
                return true;
            }
        }
        return false;
    }
    // Gives the entries in staging order. An entry without a contact appears as its number, so a
    // stray number would show up in a comparison instead of vanishing.
    static QStringList stagedFirstNames(VQX3StagingAreaViewController* staging) {
        QStringList names;
        for (const auto& entry : staging->stagedContacts()) {
            names << (entry->contact() ? entry->contact()->firstName() : entry->number());
        }
        return names;
    }

    // Null when the index has no item, so callers assert the result before they click it.
    static QPushButton* removeButton(VQX3StagingAreaViewController* staging, int index) {
        const auto item = staging->participantViewController(index);
        return item ? item->closeButton() : nullptr;
    }
    // More lenient than onlyAlert(): it takes the first alert however many are open. The outcome
    // of the wait is not checked here; if none appears, value(0) on the empty list gives a null
    // pointer, which the tests assert against.
    std::shared_ptr<VQX3Alert> stagingAlert() {
        TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); });
        return VQX3AlertHandler::sharedInstance().openAlerts().value(0);
    }
    // Saves a picture only when the folder variable is set in the environment, so an ordinary run
    // does nothing here. A null window is accepted and skipped.
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    // Held by the fixture, so the counter lives for the whole test no matter how the manager
    // refers to its delegate.
    std::shared_ptr<StagingLoadDelegate> loads = std::make_shared<StagingLoadDelegate>();
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> contacts;
    // Reset by TearDown, not left to the fixture's destructor, so that the window is gone before
    // the contact service is detached and the base fixture is taken down.
    std::shared_ptr<VQX3FullModeMainWindowController> controller;
};

} // namespace

// Follows one list of entries through its life. Bob, the typed number and 5006 make three; Bob's
// close button leaves two; staging him again allows the update and deletion notifications to be
// tried on him; Cancel then empties the area, and a second Cancel closes it.
TEST_F(StagingAreaTest, PeopleAreStagedOnceAndLeaveByTheirItemsOrWhenTheirContactGoes) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    auto* hint = staging->findChild<QLabel*>(VQX3AutomationStagingAreaHintIdentifier);
    ASSERT_TRUE(hint && hint->isVisible());
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    // The list overload returns true when it staged somebody, so the same contact a second time
    // gives false.
    EXPECT_TRUE(staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact}));
    EXPECT_FALSE(staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact})) << "already staged";

    // A number typed on the strip's own dial pad.
    QTest::mouseClick(staging->dialpadButton(), Qt::LeftButton);
    auto* pad = staging->dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    EXPECT_EQ(pad->mode(), VQX3DialPadWindowController::AddMode);
    EXPECT_FALSE(pad->callButton()->isVisible());
    QTest::keyClicks(pad, AnswersNumber);
    QTest::mouseClick(pad->addButton(), Qt::LeftButton);
    // Typing the number again matches the first entry only if the pad emptied its field after Add.
    // Digits left behind would make a longer number, and the count below would be three instead of
    // two.
    QTest::keyClicks(pad, AnswersNumber);
    QTest::mouseClick(pad->addButton(), Qt::LeftButton); // the same number again: nothing added
    pad->hideDialPad();
    ASSERT_EQ(staging->stagedContacts().size(), 2);
    EXPECT_EQ(staging->stagedContacts().at(0)->contact(), contact);
    // A contact staged without a choice of number gets its phoneAddress(); the item's menu can
    // change that later.
    EXPECT_EQ(staging->stagedContacts().at(0)->number(), contact->phoneAddress());
    EXPECT_EQ(staging->stagedContacts().at(1)->number(), AnswersNumber);
    // This overload answers the other way round from the list one: false means the number was
    // added, true that it was there already.
    EXPECT_FALSE(staging->addParticipantToStagingArea(QStringLiteral("5006"), nullptr));
    EXPECT_TRUE(staging->addParticipantToStagingArea(QStringLiteral("5006"), nullptr)) << "already staged";
    // The hint disappears through a fade, so its visibility means something only once the fade has
    // ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isHintFading(); }, 3000));
    EXPECT_FALSE(hint->isVisible());
    // Index 2 is the third entry, 5006. Its item must exist before the first item's name and
    // button are inspected.
    ASSERT_TRUE(staging->participantItem(2));
    EXPECT_EQ(staging->participantItem(0)->accessibleName(), contact->displayName());
    // The close button's object name is the common identifier, " > " and the entry's display name,
    // so one person's button can be found among several.
    EXPECT_TRUE(staging->findChild<VQX3PlainButton*>(VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier +
                                                     " > " + contact->displayName()));
    grab(controller->mainWindow(), QStringLiteral("staging-area-participants"));

    auto* remove = removeButton(staging, 0);
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->accessibleName().isEmpty());
    // The close button is offered by the selected item only.
    EXPECT_FALSE(remove->isEnabled());
    QTest::mouseClick(staging->participantItem(0), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    TestSupport::processEvents();
    EXPECT_EQ(staging->numbers(), (QStringList{AnswersNumber, QStringLiteral("5006")}));

    // A contact deleted elsewhere leaves the area; an updated enterprise contact stays.
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    NotificationCenter::defaultCenter().post(VQX3ContactUpdatedNotification, QVariant::fromValue(contact));
    // Three entries stand before the post: the two numbers and Bob. An enterprise contact stays,
    // giving 3; another kind is dropped, giving 2.
    EXPECT_EQ(staging->stagedContacts().size(), contact->isEnterpriseContact() ? 3 : 2);
    // Puts Bob back if the update removed him and changes nothing if he is still there, so the
    // deletion below has somebody to remove in either case.
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    NotificationCenter::defaultCenter().post(VQX3ContactDeletedNotification, QVariant::fromValue(contact));
    EXPECT_EQ(staging->stagedContacts().size(), 2);

    // Cancel empties a full area and keeps it open; on an empty one it closes it.
    QTest::mouseClick(staging->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(staging->stagedContacts().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isHintFading(); }, 3000));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(staging->audioCallButton()->isEnabled());
    EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible());
    // The first click found entries and only cleared them. Now the area is empty, so the same
    // button closes it, and the slide has to finish before visibility is read.
    QTest::mouseClick(staging->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
    EXPECT_FALSE(controller->stagingArea().isConferenceStagingAreaVisible());
}

// Follows links from other programs into the area. Three numbers end up staged (5006, then +1555
// 123, then 4711); a repeated link and five unusable ones leave that list as it is, and the dial
// pad then adds a fourth.
TEST_F(StagingAreaTest, ALinkAddsItsNumberToThePeopleStagedAndTheDialPadButtonGoesOffWithANumber) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    // Sends the text through the protocol handler first, so the test covers the conversion from
    // raw text to URL as well as the staging.
    const auto fromLink = [staging](const char* text) {
        return staging->addParticipantToStagingAreaFromURL(
            VQX3ProtocolHandler::urlFromEventText(QString::fromLatin1(text)));
    };
    using C = VQX3StagingAreaViewController;
    EXPECT_FALSE(staging->addParticipantToStagingArea(QStringLiteral("5006"), nullptr));
    // The escape %20 becomes a blank and the part from the semicolon on is dropped, so the entry
    // reads "+1555 123", as the list check below shows.
    EXPECT_EQ(fromLink("tel:+1555%20123;phone-context=x"), C::Added);
    // Here the number stands in the host's place, where a URL parser may take a bare integer for
    // an IPv4 address: 4711 is 18 * 256 + 103, that is 0.0.18.103. The digits as written are what
    // must be staged.
    EXPECT_EQ(fromLink("callto://4711"), C::Added);
    EXPECT_EQ(fromLink("callto://4711"), C::AlreadyStaged);
    // Covers a scheme for another kind of address in lower and upper case, the two call schemes
    // with no number after them, and a web address that merely ends in a digit.
    for (const char* refused : {"sip:ann@example.test", "SIPS:5000", "tel:", "callto://", "https://example.test/5"}) {
        EXPECT_EQ(fromLink(refused), C::Invalid) << refused;
    }
    // Nobody the user gathered is lost to a link from another program.
    EXPECT_EQ(staging->numbers(), (QStringList{QStringLiteral("5006"), QStringLiteral("+1555 123"), "4711"}));

    // The keypad button is on while its pad is open, and off once the pad staged a number.
    auto* keypad = staging->dialpadButton();
    EXPECT_FALSE(keypad->state());
    QTest::mouseClick(keypad, Qt::LeftButton);
    auto* pad = staging->dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    EXPECT_TRUE(keypad->state());
    QTest::keyClicks(pad, QStringLiteral("5010"));
    QTest::mouseClick(pad->addButton(), Qt::LeftButton);
    EXPECT_FALSE(keypad->state());
    // Index 3 is the fourth entry, after the number staged by hand and the two from links.
    EXPECT_EQ(staging->numbers().value(3), QStringLiteral("5010"));
    pad->hideDialPad();
}

// Replaces the tooltip presenter with a recorder, so the message, its place and its timing can be
// checked without a tooltip window. The area is opened for a group whose one member is Bob, and he
// is then dragged onto it.
TEST_F(StagingAreaTest, DraggingOnlyMembersOfTheGroupExplainsItselfHalfASecondLaterBelowThePointer) {
    // Records calls instead of showing anything. The two records are shared pointers, so several
    // presenters can write to the same ones.
    struct Tooltips final : VQX3TooltipPresenter {
        void showTooltipForView(QWidget* view, const QRectF& rect, const QString& message, double delay) override {
            shown->push_back({view, rect, message, delay});
        }
        void cancelCurrentTooltip() override { ++*cancelled; }
        // Zero is just an answer to satisfy the interface; the setter ignores its value and no
        // check here reads it.
        double tooltipMaxWidth() const override { return 0; }
        void setTooltipMaxWidth(double) override {}
        bool isTooltipShown() const override { return !shown->empty(); }
        QString shownMessage() const override { return shown->empty() ? QString() : shown->back().message; }
        struct Shown {
            QWidget* view;
            QRectF rect;
            QString message;
            double delay;
        };
        std::shared_ptr<std::vector<Shown>> shown = std::make_shared<std::vector<Shown>>();
        std::shared_ptr<int> cancelled = std::make_shared<int>(0);
    };
    // This instance is not handed to the client. It owns the shared records that the presenters
    // made by the factory write into, and the test reads them through it.
    const auto recorder = std::make_shared<Tooltips>();
    // Set before the area is opened, so that a presenter created on the way is a recording one. It
    // replaces the factory for the whole process until it is cleared at the end of the test.
    VQX3TooltipPresenter::setFactory([recorder] {
        auto made = std::make_shared<Tooltips>();
        made->shown = recorder->shown;
        made->cancelled = recorder->cancelled;
        return made;
    });
    const VQX3ContactPtr member = bob();
    ASSERT_TRUE(member);
    // The group is built by hand and not held by the simulated server. That is enough here,
    // because the refusal rests on its member list and nothing is saved.
    auto* staging = openForGroup(std::make_shared<ContactGroup>(QStringLiteral("Team"), QList<VQX3ContactPtr>{member}));
    ASSERT_TRUE(staging);
    ASSERT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::AddToSelectedGroup);

    EXPECT_FALSE(dragAndDrop(staging, {member})) << "a member is not added again";
    // The drag was refused just now, yet no message may have been requested: the explanation
    // waits, so that a drag merely passing over does not raise it.
    EXPECT_TRUE(recorder->shown->empty()) << "not at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->shown->empty(); }, 2000));
    const auto& shown = recorder->shown->front();
    EXPECT_EQ(shown.view, staging);
    EXPECT_EQ(shown.message, QStringLiteral("The selected contact is already a member of the group."));
    // The wait has already happened on the area's side by the time the presenter is called, so the
    // presenter gets no further delay. A delay here would be added on top of the first.
    EXPECT_EQ(shown.delay, 0);
    EXPECT_FALSE(shown.rect.isNull()) << "a point, not the whole area";
    // The rectangle starts 30 points below the pointer, in the area's own coordinates: a pointer
    // at (100, 40) gives (100, 70). The pointer is read again here, so it has to stay where it was
    // when the tooltip was requested.
    EXPECT_EQ(shown.rect.topLeft(), QPointF(staging->mapFromGlobal(QCursor::pos())) + QPointF(0, 30));
    // Called directly, since the refused enter in dragAndDrop() was not followed by a leave event.
    // At least one cancellation is expected; more do no harm.
    staging->draggingExited();
    EXPECT_GE(*recorder->cancelled, 1);
    EXPECT_TRUE(staging->stagedContacts().isEmpty());
    // Clears the factory before the test ends, so later tests do not get recorders.
    VQX3TooltipPresenter::setFactory({});
    // Leaves the group mode the notification put the window in, so teardown starts from the
    // default state.
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::Default);
}

// Goes from nobody staged, to one person without a number, to that person plus a number. With the
// conference factory set, the call button comes on, and the alert decides whether the call goes
// ahead without Nora.
TEST_F(StagingAreaTest, TheCallButtonsCallTheStagedNumbersAndLeaveOutContactsWithoutOne) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    EXPECT_FALSE(staging->audioCallButton()->isEnabled());
    EXPECT_EQ(staging->audioCallButton()->customTooltipMessage(), QStringLiteral("Call"));
    EXPECT_EQ(staging->videoCallButton()->customTooltipMessage(), QStringLiteral("Video call"));

    const VQX3ContactPtr nora = withoutNumber();
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{nora});
    EXPECT_FALSE(staging->audioCallButton()->isEnabled()) << "nobody to dial";
    // The tooltip gives the reason the button is off and names the person. This contact has no
    // display name set, so the expected text is built from the first and last name.
    EXPECT_EQ(staging->audioCallButton()->customTooltipMessage(),
              nora->contactFirsLastNameInOrder(0) + " does not have a phone number");
    staging->addPeer(AnswersNumber);
    EXPECT_FALSE(staging->audioCallButton()->isEnabled()) << "two people and no conference factory";

    // Two entries are staged, so the button first asks for a conference factory, even though only
    // one of them can be dialled. With it configured, the button no longer counts as blocked.
    configuration.insert(QStringLiteral("conferenceConfiguration.conferenceFactoryUri"), QStringLiteral("7000"));
    // Asks for the recompute directly after the configuration map was changed by hand.
    staging->updateAudioButtonState();
    ASSERT_TRUE(staging->audioCallButton()->isEnabled());
    QTest::mouseClick(staging->audioCallButton(), Qt::LeftButton);
    // The click does not call yet. Nora would be left out, so an alert asks first; button 0 goes
    // on and button 1 cancels.
    auto alert = stagingAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(1); // Cancel: everything stays
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    EXPECT_EQ(staging->stagedContacts().size(), 2);
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());

    QTest::mouseClick(staging->audioCallButton(), Qt::LeftButton);
    alert = stagingAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0); // OK: the one number left is called
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    // Gives the simulated call server time to handle the new call before the sessions are counted.
    settle();
    const auto calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1);
    // The conference factory was needed to enable the button with two entries. Once Nora is left
    // out, 2 - 1 = 1 number remains, and that makes an ordinary call rather than a conference.
    EXPECT_FALSE(calls.first()->transfers().isAdHocConference()) << "one number: a plain call";
    EXPECT_TRUE(calls.first()->identity().remoteAddress().contains(AnswersNumber));
    EXPECT_TRUE(staging->stagedContacts().isEmpty());
}

// Shows that an entry keeps the number it was staged with, here none, until one is picked. The
// contact gains a number while staged, the buttons stay off, and choosing the number in the item's
// menu turns them on.
TEST_F(StagingAreaTest, PickingTheFirstNumberOfAContactThatGainedOneTurnsTheCallButtonsOn) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    // Nora is staged without a number; an update while she is staged gives her one (her
    // entry stays, as an updated enterprise contact does), and the items are made again
    // when the other entry leaves.
    auto editable = std::make_shared<KXEditableContact>();
    editable->setFirstName(QStringLiteral("Nora"));
    editable->setLastName(QStringLiteral("Nonumber"));
    const VQX3ContactPtr nora = VQX3Contact::create(editable);
    const VQX3ContactPtr other = localContact(QStringLiteral("Olga"));
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{nora, other});
    ASSERT_EQ(staging->stagedContacts().size(), 2);
    // Changes the same editable object the staged contact was created from, so no new contact and
    // no update notification are involved.
    editable->phoneNumbers().append({QStringLiteral("5551234"), KXContactPhoneNumberType::Mobile, false, true});
    // The contact keeps its endpoints cached. Without clearing them it would go on reporting no
    // numbers, and the rebuilt menu would have nothing to offer.
    nora->clearEndpointCache();
    staging->removeParticipant(staging->stagedContacts().at(1));
    TestSupport::processEvents();
    ASSERT_EQ(staging->stagedContacts().size(), 1);
    // The contact has a number now but the entry does not, and the button goes by the entry. The
    // tooltip therefore still says that she has none.
    EXPECT_FALSE(staging->audioCallButton()->isEnabled());
    EXPECT_EQ(staging->audioCallButton()->customTooltipMessage(),
              nora->contactFirsLastNameInOrder(0) + " does not have a phone number");

    // The new number is picked in her item's menu: now there is someone to call.
    auto item = staging->participantViewController(0);
    ASSERT_TRUE(item && item->menuModel());
    std::shared_ptr<VQX3MenuNode> call;
    for (const auto& node : item->menuModel()->children()) {
        if (node->automationIdentifier() == VQX3AutomationStagingAreaParticipantCallMenuIdentifier) {
            call = node;
        }
    }
    // One number means one row under Call. The handler is checked too, since the next line calls
    // it.
    ASSERT_TRUE(call && call->children().size() == 1 && call->children().first()->onClickHandler());
    // Runs the row's handler directly with the row itself as its argument, so the menu window does
    // not have to be opened.
    call->children().first()->onClickHandler()(call->children().first());
    TestSupport::processEvents();
    EXPECT_EQ(staging->stagedContacts().at(0)->number(), QStringLiteral("5551234"));
    EXPECT_TRUE(staging->audioCallButton()->isEnabled());
    EXPECT_EQ(staging->audioCallButton()->customTooltipMessage(), QStringLiteral("Call"));
    EXPECT_EQ(staging->videoCallButton()->customTooltipMessage(), QStringLiteral("Video call"));
}

// Checks the look of five buttons in a loop, then how the calling mode changes the two call
// buttons. The modes are tried with a single number staged, so neither a missing number nor a
// conference can be the reason for a tooltip.
TEST_F(StagingAreaTest, TheActionButtonsShowTheirPicturesAndTheCallTooltipsExplainTheCallingMode) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    // Each action button is drawn by its picture, blue under the pointer, and keeps a
    // spoken name of its own.
    for (const QString& identifier :
         {VQX3AutomationStagingDialPadButtonIdentifier, VQX3AutomationStagingAreaAudioButtonIdentifier,
          VQX3AutomationStagingAreaVideoButtonIdentifier, VQX3AutomationStagingAreaPresentationButtonIdentifier,
          VQX3AutomationStagingAreaChatButtonIdentifier}) {
        // Adds the identifier to a failure message; without it a failed check in this loop would
        // not say which button it was about.
        SCOPED_TRACE(identifier.toStdString());
        auto* button = staging->findChild<VQX3HoverButton*>(identifier);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->normalImage().isNull());
        EXPECT_FALSE(button->hoverImage().isNull());
        // Two different pictures are required, or the hover checks below would pass even if the
        // button did not react to the pointer.
        EXPECT_NE(button->normalImage(), button->hoverImage());
        EXPECT_TRUE(button->buttonTitle().isEmpty()) << "a picture, not a word";
        EXPECT_FALSE(button->accessibleName().isEmpty());
        // Enabled by hand, because the call buttons are off while nobody is staged and the normal
        // and hover pictures are what is being tested.
        button->setEnabled(true);
        button->setHover(true);
        // setHover() is followed by an explicit update in both directions, so the picture is read
        // after it was recomputed and without waiting for an event.
        button->updateTitleAndImage();
        EXPECT_EQ(button->image(), button->hoverImage());
        button->setHover(false);
        button->updateTitleAndImage();
        EXPECT_EQ(button->image(), button->normalImage());
    }
    staging->clearStagingArea();
    staging->addPeer(AnswersNumber);
    auto* audio = staging->findChild<VQX3HoverButton*>(VQX3AutomationStagingAreaAudioButtonIdentifier);
    auto* video = staging->findChild<VQX3HoverButton*>(VQX3AutomationStagingAreaVideoButtonIdentifier);

    // The desk-phone mode without its phone explains the audio button whatever is
    // staged; it and the other-phone mode explain the video button.
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::DeskPhoneMode);
    EXPECT_EQ(audio->customTooltipMessage(),
              QStringLiteral("Desk phone is not available, switch to computer mode to enable calling"));
    // The desk-phone mode touches both buttons but for different reasons: audio lacks its phone,
    // while video is not offered in that mode at all.
    EXPECT_EQ(video->customTooltipMessage(), QStringLiteral("Video is disabled in the current mode"));
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::OtherPhoneMode);
    EXPECT_EQ(audio->customTooltipMessage(), QStringLiteral("Call"));
    EXPECT_EQ(video->customTooltipMessage(), QStringLiteral("Video is disabled in the current mode"));
    // Mode 0 lifts both restrictions again. Only then can the next part show that the buttons
    // change because of the new sign-in.
    preferences()->calls().setSharedControlMode(0);
    EXPECT_EQ(video->customTooltipMessage(), QStringLiteral("Video call"));

    // Signing in anew after the settings were saved recomputes both buttons at once.
    ASSERT_TRUE(audio->isEnabled());
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::DeskPhoneMode);
    // The post is handled before it returns: the button is read on the next line with no event
    // processing in between.
    NotificationCenter::defaultCenter().post(VQX3ReloginAfterSaveSettingsNotification);
    EXPECT_FALSE(audio->isEnabled()) << "the desk phone is not connected";
    preferences()->calls().setSharedControlMode(0);
    NotificationCenter::defaultCenter().post(VQX3ReloginAfterSaveSettingsNotification);
    EXPECT_TRUE(audio->isEnabled());
    EXPECT_EQ(audio->accessibleName(), QStringLiteral("Audio Call")) << "the name stays";
    if (!qEnvironmentVariableIsEmpty("LORIMEL_GRAB_DIR")) {
        controller->mainWindow()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + "/staging-buttons.png");
    }
}

// Selects two rows of the contacts list and presses Return in the window. A second contact is
// saved first, because the fixture provides just one.
TEST_F(StagingAreaTest, ReturnStagesTheContactsSelectedInTheContactsList) {
    auto carol = std::make_shared<KXEditableContact>();
    carol->setFirstName(QStringLiteral("Carol"));
    carol->setLastName(QStringLiteral("Castillo"));
    carol->phoneNumbers().append({QStringLiteral("5077"), KXContactPhoneNumberType::Mobile, true, true});
    carol->setTargetSource(KXContactSourceType::Local);
    bool saved = false;
    contacts->saveContact(carol, 0,
                          [&](const std::shared_ptr<KXContact>&, const std::optional<Error>&) { saved = true; });
    // Waits for the save to be reported and for the list to hold two contacts; the two need not
    // happen together.
    ASSERT_TRUE(TestSupport::runUntil([&] { return saved && contacts->sortedContacts().size() >= 2; }));
    controller->contactsTabClicked();
    // The view made by the fixture's factory is a QListWidget. The cast gives null if some other
    // view was built.
    auto* list = qobject_cast<QListWidget*>(controller->contactsListViewController());
    ASSERT_TRUE(list);
    // The stand-in list was made with the window: it is given the contacts as they are now.
    list->clear();
    for (const auto& contact : contacts->sortedContacts()) {
        list->addItem(contact->displayName());
    }
    ASSERT_GE(list->count(), 2);
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    // The key has to arrive at the window itself, so the focus is taken there before Return is
    // sent.
    controller->mainWindow()->setFocus();
    QTest::keyClick(controller->mainWindow(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller->stagingArea().isConferenceStagingAreaVisible(); }, 3000));
    TestSupport::processEvents();
    auto* staging = controller->stagingArea().stagingAreaViewController();
    ASSERT_EQ(staging->stagedContacts().size(), 2);
    // The entries follow the order of the list's rows, so row 0 is staged first.
    EXPECT_EQ(staging->stagedContacts().at(0)->contact(), contacts->sortedContacts().at(0));
    EXPECT_EQ(staging->stagedContacts().at(1)->contact(), contacts->sortedContacts().at(1));

    // With the area open the selection is added to it; already staged people once.
    staging->removeParticipant(staging->stagedContacts().at(1));
    QTest::keyClick(controller->mainWindow(), Qt::Key_Enter);
    // One entry was removed, leaving one. The selection still holds both rows: the first is staged
    // already and the second comes back, so the count is 2, not 3. This press uses the keypad's
    // Enter, so both keys are covered.
    EXPECT_EQ(staging->stagedContacts().size(), 2);
}

// Works on two entries, Bob at index 0 and a bare number at index 1. Bob's menu changes the number
// he will be called on, and the number's menu removes its own entry.
TEST_F(StagingAreaTest, TheItemsMenuPicksTheNumberACallDialsOrRemovesTheEntry) {
    auto* staging = open();
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    const auto endpoints = contact->callEndpoints();
    // At least two numbers are needed, since the test switches from the first to the second.
    ASSERT_GE(endpoints.size(), 2);
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    staging->addPeer(AnswersNumber);
    auto item = staging->participantViewController(0);
    ASSERT_TRUE(item && item->menuModel());
    // Looks through the direct children of a menu node for an automation identifier, so the test
    // does not depend on titles or positions. Null when nothing matches.
    const auto child = [](const std::shared_ptr<VQX3MenuNode>& root, const QString& identifier) {
        for (const auto& node : root->children()) {
            if (node->automationIdentifier() == identifier) {
                return node;
            }
        }
        return std::shared_ptr<VQX3MenuNode>();
    };

    // A right click asks for the menu; its Call rows are the contact's numbers.
    QTest::mouseClick(item->view(), Qt::RightButton);
    ASSERT_TRUE(item->menuWindow());
    EXPECT_TRUE(TestSupport::runUntil([&] { return item->menuWindow()->isVisible(); }));
    grab(item->menuWindow(), QStringLiteral("staging-area-participant-menu"));
    auto call = child(item->menuModel(), VQX3AutomationStagingAreaParticipantCallMenuIdentifier);
    ASSERT_TRUE(call);
    const auto rows = call->children();
    // One row per callable number, in the same order as the endpoints, so rows.at(1) below stands
    // for endpoints.at(1).
    ASSERT_EQ(rows.size(), endpoints.size());
    EXPECT_EQ(rows.first()->type(), 15) << "a row with a description and a check mark";
    EXPECT_TRUE(rows.first()->representedFeatureEnabled()) << "the number it was staged with";
    EXPECT_FALSE(rows.at(1)->representedFeatureEnabled());
    // Mirrors the label the item shows: an endpoint that does not name its type is shown as
    // "Work". A number without a contact is shown as "Other".
    const auto kind = [](const VQX3ContactEndpoint& endpoint) {
        return endpoint.typeName().isEmpty() ? QStringLiteral("Work") : endpoint.typeName();
    };
    EXPECT_EQ(item->typeTextField()->text(), kind(endpoints.first())) << "the kind of the staged number";
    EXPECT_EQ(staging->participantViewController(1)->typeTextField()->text(), QStringLiteral("Other"));
    // The Message rows are the contact's messaging addresses, to be picked only once
    // validation found them usable.
    auto message = child(item->menuModel(), VQX3AutomationStagingAreaParticipantMessageMenuIdentifier);
    ASSERT_TRUE(message);
    const auto messaging = contact->validMessagingEndpoints();
    // There is at least one row even without any address: max(1, 0) gives one, which the loop
    // below expects to be disabled. Two addresses give two rows.
    ASSERT_EQ(message->children().size(), std::max<qsizetype>(1, messaging.size()));
    for (const auto& row : message->children()) {
        // A row can be picked only when there are addresses and the validation has answered true.
        // An answer still outstanding is an empty optional, which does not equal true, so the row
        // stays off.
        EXPECT_EQ(row->enabled(),
                  !messaging.isEmpty() &&
                      staging->stagedContacts().at(0)->messagingAddressValidationResult() == std::optional<bool>(true));
    }
    item->menuWindow()->closeMenuWindow();
    // Picks the second number through the row's handler, after the menu window was closed.
    rows.at(1)->onClickHandler()(rows.at(1));
    TestSupport::processEvents();
    EXPECT_EQ(staging->stagedContacts().at(0)->number(), endpoints.at(1).address());
    // The chosen number replaces the old one in the same entry, so the order and the count of the
    // entries do not change.
    EXPECT_EQ(staging->numbers(), (QStringList{endpoints.at(1).address(), AnswersNumber}));
    EXPECT_EQ(staging->participantViewController(0)->typeTextField()->text(), kind(endpoints.at(1)));
    // The menu is read again instead of reusing the earlier rows, because choosing a number
    // configures the item anew and the tick belongs to the new rows.
    auto again = child(staging->participantViewController(0)->menuModel(),
                       VQX3AutomationStagingAreaParticipantCallMenuIdentifier);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->children().at(1)->representedFeatureEnabled()) << "configured again, the chosen row is ticked";

    // Remove from setup, from the menu of the number's item.
    auto numberItem = staging->participantViewController(1);
    ASSERT_TRUE(numberItem);
    auto remove = child(numberItem->menuModel(), VQX3AutomationStagingAreaParticipantMenuRemoveIdentifier);
    ASSERT_TRUE(remove);
    remove->onClickHandler()(remove);
    TestSupport::processEvents();
    EXPECT_EQ(staging->stagedContacts().size(), 1);
    EXPECT_EQ(staging->stagedContacts().first()->contact(), contact);
}

// Covers three kinds of drop: contacts from the lists, links from another program, and contacts
// while a group is being made. The links are taken out again before the group part, so that it
// starts from exactly two entries.
TEST_F(StagingAreaTest, DroppedContactsAreStagedOnceEachAndGroupsRefuseWhatTheyCannotHold) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    const VQX3ContactPtr nora = localContact(QStringLiteral("Nora"));

    // Hovering shows the drop highlight; a look at it.
    contacts->setDraggedContacts({contact});
    // The drag carries two formats: the contacts format, which makes it acceptable, and a PNG that
    // is to be shown as the drag picture over the strip.
    QMimeData hover;
    hover.setData(VQX3DraggedContactsPasteboardType, QByteArray("drag image"));
    QImage dropImage(24, 24, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is encoded. The 24 by 24 size
    // is what the check below recognises it by.
    dropImage.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer must be open for writing before the image is saved into it, or the PNG bytes
    // would stay empty.
    buffer.open(QIODevice::WriteOnly);
    dropImage.save(&buffer, "PNG");
    hover.setData(VQX3StagingAreaDropImagePasteboardType, png);
    QDragEnterEvent enter(staging->rect().center(), Qt::CopyAction, &hover, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(staging, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Over the strip, the drag shows the staging drop image it carries.
    EXPECT_EQ(staging->contactDropView()->draggingImage().size(), QSize(24, 24));
    EXPECT_TRUE(staging->contactDropView()->isVisible());
    // The highlight counts as shown at once but fades in, so full opacity has to be awaited.
    EXPECT_TRUE(TestSupport::runUntil([&] { return staging->dropOverlay()->alphaValue() == 1.0; })) << "faded in";
    EXPECT_EQ(staging->dropOverlay()->geometry(), staging->rect());
    grab(controller->mainWindow(), QStringLiteral("staging-area-drop-highlight"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(staging, &leave);
    EXPECT_FALSE(staging->isDropOverlayShown());
    EXPECT_TRUE(staging->contactDropView()->draggingImage().isNull()) << "and its own badge again once it leaves";

    // Traced through: the first drop stages Bob; the second brings Bob and Nora and stages Nora;
    // the third holds nobody new and is refused. That leaves two entries.
    EXPECT_TRUE(dragAndDrop(staging, {contact}));
    EXPECT_TRUE(dragAndDrop(staging, {contact, nora})) << "the new one of a mix is taken";
    EXPECT_FALSE(dragAndDrop(staging, {nora, contact})) << "all of them staged already";
    ASSERT_EQ(staging->stagedContacts().size(), 2);
    EXPECT_EQ(staging->stagedContacts().at(0)->contact(), contact);
    EXPECT_EQ(staging->stagedContacts().at(1)->contact(), nora);
    EXPECT_FALSE(dragAndDrop(staging, {localContact(QStringLiteral("Olga"))}, VQX3ContactsDraggingState::Contacts,
                             QStringLiteral("text/plain")))
        << "only the lists' contact drags are taken";

    // A call link dragged in from a browser joins them, with its number's kind; a link
    // of another scheme is refused before the drop.
    const auto dropLink = [staging](const QString& link) {
        // The uri-list format ends each line with CR LF, so the link is written the way another
        // program would write it.
        WrittenLinks data(link.toUtf8() + "\r\n");
        QDragEnterEvent enter(staging->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(staging, &enter);
        // A link that cannot be staged is refused at the enter, before there is any drop.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(staging->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(staging, &drop);
        return drop.isAccepted();
    };
    EXPECT_TRUE(dropLink(QStringLiteral("tel:+1555%20123;phone-context=x")));
    EXPECT_FALSE(dropLink(QStringLiteral("sip:ann@example.test")));
    EXPECT_FALSE(dropLink(QStringLiteral("tel:")));
    ASSERT_EQ(staging->stagedContacts().size(), 3) << "the link joins the dropped people";
    EXPECT_EQ(staging->stagedContacts().at(2)->number(), QStringLiteral("+1555 123"));
    // A link gives a bare number entry with no contact behind it, which is why its item is
    // labelled "Other" below.
    EXPECT_FALSE(staging->stagedContacts().at(2)->contact());
    // A number written where a host would stand is read as written.
    EXPECT_TRUE(dropLink(QStringLiteral("callto://4711")));
    ASSERT_EQ(staging->stagedContacts().size(), 4);
    EXPECT_EQ(staging->stagedContacts().at(3)->number(), QStringLiteral("4711"));
    staging->removeParticipant(staging->stagedContacts().at(3));
    TestSupport::processEvents();
    ASSERT_TRUE(staging->participantViewController(2));
    EXPECT_EQ(staging->participantViewController(2)->typeTextField()->text(), QStringLiteral("Other"));
    // Waits for both animations so the picture shows the strip at rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isItemAppearing() && !staging->isHintFading(); }, 3000));
    grab(controller->mainWindow(), QStringLiteral("staging-area-after-drops"));
    // Back to Bob and Nora. The capacity sums below depend on these two.
    staging->removeParticipant(staging->stagedContacts().at(2));

    // While a group is made: no call-history rows, and no more people than a group holds.
    SimulatedDeployment::shared().store<SimulatedContactGroups>().setMaxMembers(3);
    // Changing the mode through the bottom bar keeps the staged entries, unlike the notification
    // that starts group mode, which clears them.
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::NewContactGroup);
    EXPECT_FALSE(dragAndDrop(staging, {localContact(QStringLiteral("Paul"))}, VQX3ContactsDraggingState::CallHistory));
    // The limit is 3 and two are staged, so two more would make 4. The whole drop is refused:
    // neither of them is taken to fill the last place.
    EXPECT_FALSE(dragAndDrop(staging, {localContact(QStringLiteral("Paul")), localContact(QStringLiteral("Quinn"))}));
    auto alert = stagingAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("The maximum capacity per contact group is 3."));
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    EXPECT_EQ(staging->stagedContacts().size(), 2);
    // 2 + 1 = 3 reaches the limit without passing it, so this drop is accepted.
    EXPECT_TRUE(dragAndDrop(staging, {localContact(QStringLiteral("Paul"))})) << "exactly the capacity";
    EXPECT_EQ(staging->stagedContacts().size(), 3);
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::Default);
}

// Replaces the messaging layer by hooks that answer from the test's own tables. It checks when the
// chat button is on, who its tooltip names and which people and addresses are handed on when the
// chat starts.
TEST_F(StagingAreaTest, TheChatButtonStartsAConversationWithTheParticipantsTheBestProviderReaches) {
    // The provider types on offer, best first. The hooks refer to this variable, so assigning to
    // it later in the test changes what the client is told.
    QList<unsigned> available{0};
    // What a validation finds: for each provider type, the addresses that can be reached. The key
    // is a contact's display name or, for an entry without a contact, the typed number.
    QHash<QString, VQX3StagingAreaMessaging::ValidationResult> answers;
    // One recorded start. The type begins as 99, which neither provider in this test uses, so it
    // cannot be mistaken for a real choice.
    struct Start {
        unsigned type = 99;
        QStringList addresses;
        QList<VQX3ContactPtr> contacts;
        bool preferCreateNew = false;
    };
    QList<Start> starts;
    int validations = 0;
    // The test's messaging: the providers above, answers to each validation on the next
    // turn of the loop, and the starts recorded.
    struct Answers : VQX3StagingAreaMessaging::Hooks {
        // The members are references to the test's local variables. The hook methods are const,
        // yet they can still count and record through them. It also means the hooks must be
        // uninstalled before those locals end.
        QList<unsigned>& available;
        QHash<QString, VQX3StagingAreaMessaging::ValidationResult>& answers;
        QList<Start>& starts;
        int& validations;
        Answers(QList<unsigned>& a, QHash<QString, VQX3StagingAreaMessaging::ValidationResult>& r, QList<Start>& s,
                int& v)
            : available(a), answers(r), starts(s), validations(v) {}
        QList<unsigned> prioritizedAvailableProviderTypes() const override { return available; }
        // Provider 1 takes one participant; an empty optional for the others means no limit.
        std::optional<unsigned> participantLimit(unsigned type) const override {
            return type == 1 ? std::optional<unsigned>(1) : std::nullopt;
        }
        void answerLater(const QString& key, VQX3StagingAreaMessaging::ValidationCompletion done) const {
            ++validations;
            // The answer is copied when the validation is requested and delivered on a later turn
            // of the event loop, so a change to the table does not alter an answer already under
            // way. A key that is missing from the table gives an empty result.
            QTimer::singleShot(0, [done, result = answers.value(key)] { done(result); });
        }
        void validateContact(const VQX3ContactPtr& contact,
                             VQX3StagingAreaMessaging::ValidationCompletion done) const override {
            answerLater(contact->displayName(), std::move(done));
        }
        void validateAddress(const QString& address,
                             VQX3StagingAreaMessaging::ValidationCompletion done) const override {
            answerLater(address, std::move(done));
        }
        void startMessagingForProviderType(unsigned type, const QStringList& addresses,
                                           const QList<VQX3ContactPtr>& contacts, bool preferCreateNew) const override {
            starts.append({type, addresses, contacts, preferCreateNew});
        }
    };
    // Installed before the area is opened, so the first staged entry is already validated by these
    // hooks.
    VQX3StagingAreaMessaging::install(std::make_shared<Answers>(available, answers, starts, validations));
    struct Messaging : VQX3MainWindowHosts::NeutralContactsAndDevices {
        // Reports that messaging exists, which gives the chat button its place in the strip. The
        // end of the test shows the opposite case.
        bool anyMessagingProviderEnabled() override { return true; }
    };
    VQX3MainWindowHosts::install(std::make_shared<Messaging>());

    auto* staging = open();
    ASSERT_TRUE(staging);
    VQX3HoverButton* chat = staging->chatButton();
    ASSERT_TRUE(chat && chat->isVisible());
    EXPECT_FALSE(chat->isEnabled());
    EXPECT_EQ(chat->customTooltipMessage(), QStringLiteral("Group messaging is not supported"));
    EXPECT_FALSE(staging->presentationButton()->isEnabled());
    EXPECT_EQ(staging->presentationButton()->customTooltipMessage(), QStringLiteral("Share screen"));

    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    const VQX3ContactPtr nora = localContact(QStringLiteral("Nora"));
    // Provider 0 reaches Bob at one address. Nora gets an answer as well, but with no addresses:
    // she is validated and found unreachable, which is not the same as still waiting.
    answers.insert(contact->displayName(), {{0u, {QStringLiteral("bob@im.lorimel.test")}}});
    answers.insert(nora->displayName(), {{0u, {}}});
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    ASSERT_TRUE(TestSupport::runUntil([&] { return chat->isEnabled(); }));
    EXPECT_EQ(chat->customTooltipMessage(), QStringLiteral("Message"));
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{nora});
    // Waits until Nora's answer exists, whatever it says, so the button and tooltip are read after
    // both validations are done.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return staging->stagedContacts().value(1)->messagingAddressValidationResult().has_value(); }));
    EXPECT_EQ(validations, 2) << "each entry is validated once";
    EXPECT_TRUE(chat->isEnabled());
    EXPECT_EQ(chat->customTooltipMessage(), nora->displayName() + QStringLiteral(" does not have a messaging address"));
    grab(controller->mainWindow(), QStringLiteral("staging-area-chat"));

    // The alert names who is left out; OK starts with the others and empties the area.
    QTest::mouseClick(chat, Qt::LeftButton);
    auto alert = stagingAlert();
    ASSERT_TRUE(alert);
    grab(controller->mainWindow(), QStringLiteral("staging-area-chat-alert"));
    alert->pressButton(0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    TestSupport::processEvents();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().type, 0u);
    // Only the reachable person is handed over, with the address the validation found and not his
    // phone number.
    EXPECT_EQ(starts.first().addresses, QStringList{QStringLiteral("bob@im.lorimel.test")});
    EXPECT_EQ(starts.first().contacts, QList<VQX3ContactPtr>{contact});
    EXPECT_TRUE(starts.first().preferCreateNew);
    EXPECT_TRUE(staging->stagedContacts().isEmpty());
    EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible()) << "the area stays open";

    // A one-person provider passed over after the best one does not hide who is left
    // out: the tooltip and the alert still name her before the chat starts.
    available = {0, 1};
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact, nora});
    // Both were staged anew after the area was emptied, so their validations run again. Nora is
    // second and the one the tooltip depends on, so her answer is the one awaited.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return staging->stagedContacts().size() == 2 &&
               staging->stagedContacts().at(1)->messagingAddressValidationResult().has_value();
    }));
    // Provider 1 could hold just one person, but provider 0 still comes first in the list, and it
    // reaches Bob.
    EXPECT_TRUE(chat->isEnabled());
    EXPECT_EQ(chat->customTooltipMessage(), nora->displayName() + QStringLiteral(" does not have a messaging address"));
    QTest::mouseClick(chat, Qt::LeftButton);
    alert = stagingAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    TestSupport::processEvents();
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts.last().contacts, QList<VQX3ContactPtr>{contact});

    // A typed number is its own messaging address; a changed validation setting
    // validates every entry again.
    answers.insert(QStringLiteral("4711"), {{1u, {QStringLiteral("4711@sms.lorimel.test")}}});
    staging->addPeer(QStringLiteral("4711"));
    // Only provider 1 reaches this number, and a single entry is within its limit of one, so the
    // button comes on although the best provider reaches nobody.
    ASSERT_TRUE(TestSupport::runUntil([&] { return chat->isEnabled(); }));
    EXPECT_EQ(staging->stagedContacts().first()->messagingAddress(), QStringLiteral("4711@sms.lorimel.test"));
    answers.insert(QStringLiteral("4711"), {{1u, {}}});
    NotificationCenter::defaultCenter().post(VQX3ConfigDidChangeQIBAddressValidationNotification);
    // This wait relies on the post having emptied the earlier result; one left in place would end
    // the wait before the new answer arrived. The new answer holds no address, so the button goes
    // off.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return staging->stagedContacts().first()->messagingAddressValidationResult().has_value(); }));
    EXPECT_FALSE(chat->isEnabled());
    // The hooks refer to locals of this test, so they are removed before those go out of scope.
    VQX3StagingAreaMessaging::install(nullptr);

    // Without a messaging provider the chat button takes no room.
    VQX3MainWindowHosts::install(std::make_shared<VQX3MainWindowHosts::NeutralContactsAndDevices>());
    // A second staging area, made after the neutral services were installed, shows how the strip
    // is laid out with no messaging provider.
    VQX3StagingAreaViewController plain(TestSupport::defaultContainerMainWindowSession());
    plain.show();
    EXPECT_FALSE(plain.chatButton()->isVisible());
}

// Creates a group through the real name field and button, then tries the same name again to see
// the failure path. The server's list is the measure of success: one group after the first attempt
// and still one after the second.
TEST_F(StagingAreaTest, ANewContactGroupIsNamedAndCreatedFromTheStagedContacts) {
    // The mode is set before the area is opened, so it opens with the name row and the create
    // button instead of the call buttons.
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::NewContactGroup);
    auto* staging = open();
    ASSERT_TRUE(staging);
    auto* name = staging->groupNameField();
    auto* create = staging->createGroupButton();
    ASSERT_TRUE(name->isVisible() && create->isVisible());
    // Only a widget in the active window can have the keyboard focus, so the window is activated
    // before the focus is awaited.
    controller->mainWindow()->activateWindow();
    EXPECT_TRUE(TestSupport::runUntil([&] { return name->hasFocus(); })) << "the name is typed first";
    EXPECT_FALSE(staging->audioCallButton()->isVisible());
    EXPECT_FALSE(staging->chatButton()->isVisible());
    EXPECT_EQ(create->text(), QStringLiteral("Create Group"));
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("0 People"));

    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    staging->addPeer(QStringLiteral("4711")); // a number takes no part in the members
    // The label counts both entries, although just one of them can become a member; the server's
    // group holds one member in the end.
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("2 People"));
    EXPECT_FALSE(create->isEnabled()) << "no name yet";
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(create->isEnabled()) << "a blank name";
    // The clear button is its picture, fading in with the first letter and out when the
    // field empties.
    auto* clear = staging->findChild<VQX3HoverButton*>(VQX3AutomationStagingAreaClearGroupNameButtonIdentifier);
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->normalImage().isNull());
    EXPECT_FALSE(clear->hoverImage().isNull());
    EXPECT_FALSE(clear->accessibleName().isEmpty());
    // Gives the opacity the user sees: 0 when hidden, 1 when the button is drawn without an
    // effect, and the effect's value while it fades. A finished fade may thus drop its effect and
    // still read as 1.
    const auto alpha = [clear] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(clear->graphicsEffect());
        return clear->isVisible() ? (effect ? effect->opacity() : 1.0) : 0.0;
    };
    EXPECT_TRUE(clear->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alpha() == 1.0; }, 3000));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clear->isVisible(); }, 3000));
    // The blanks around the name are deliberate: the server must receive "Team Blue" without them.
    QTest::keyClicks(name, QStringLiteral(" Team Blue "));
    ASSERT_TRUE(create->isEnabled());
    TestSupport::processEvents();
    grab(controller->mainWindow(), QStringLiteral("staging-area-new-group"));

    staging->setViewEnabled(false);
    EXPECT_FALSE(create->isEnabled()) << "disabled while contacts are converted";
    VQX3OverlayView* veil = staging->disabledOverlayView();
    EXPECT_TRUE(veil->isVisible()) << "the disabled look lies over the whole area";
    EXPECT_EQ(veil->geometry(), staging->rect());
    EXPECT_EQ(veil->borderWidth(), 0.0);
    // QColor stores 16 bits per channel, so 0.1 becomes 6554 of 65535, about 0.10001. An exact
    // comparison would fail; the tolerance covers that rounding.
    EXPECT_NEAR(veil->backgroundColor().alphaF(), 0.1, 1e-3);
    // rgb() leaves the transparency out, so this compares the colour alone; the line above has
    // checked the alpha.
    EXPECT_EQ(veil->backgroundColor().rgb(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3StagingAreaOverlayDisabledColor")).rgb());
    staging->setViewEnabled(true);
    EXPECT_FALSE(veil->isVisible());
    ASSERT_TRUE(create->isEnabled());
    QTest::mouseClick(create, Qt::LeftButton);
    auto& groups = SimulatedDeployment::shared().store<SimulatedContactGroups>();
    // The create button only starts the request. The group appears at the server some turns of the
    // event loop later.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !groups.groupsOf(stagingTestUser).isEmpty(); }));
    const auto made = groups.groupsOf(stagingTestUser).first();
    EXPECT_EQ(made.name, QStringLiteral("Team Blue"));
    EXPECT_EQ(made.memberIds.size(), 1);
    // The area closes by itself after success. Its invisibility and the end of its slide are
    // awaited separately, as the return to the default mode is checked after both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->stagingArea().isConferenceStagingAreaVisible(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
    EXPECT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::Default)
        << "closing leaves the group mode";
    EXPECT_TRUE(staging->stagedContacts().isEmpty());
    EXPECT_TRUE(name->text().isEmpty());
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    // The same name again: after the manager's alert the name field has the focus
    // and the entries stay.
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::NewContactGroup);
    controller->showConferenceStagingAreaWithDrag(false, {}, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
    controller->mainWindow()->activateWindow();
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("1 Person"));
    // The name differs from the existing group only in its capitals, and it still counts as taken:
    // the server ends up with one group, not two.
    QTest::keyClicks(name, QStringLiteral("team blue"));
    staging->audioCallButton()->setFocus();
    QTest::mouseClick(create, Qt::LeftButton);
    // The return of the focus to the name field is the sign that the failure was handled, so it is
    // awaited before the entries are checked.
    ASSERT_TRUE(TestSupport::runUntil([&] { return name->hasFocus(); }));
    EXPECT_EQ(staging->stagedContacts().size(), 1);
    EXPECT_EQ(groups.groupsOf(stagingTestUser).size(), 1);
    EXPECT_TRUE(VQX3StagingAreaViewController::isAGroupNameRelatedError(Error(QStringLiteral("KX"), 1611)));
    EXPECT_FALSE(VQX3StagingAreaViewController::isAGroupNameRelatedError(Error(QStringLiteral("KX"), 4)));
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::Default);
}

// Starts with one entry, which fits, and adds eight more, which do not. After each addition the
// animation is allowed to finish, so the scroll position is read at rest.
TEST_F(StagingAreaTest, ANewEntryFadesInAndTheStripScrollsToTheLastFourWhenTheyDoNotFit) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    // An item without an opacity effect is drawn fully, so a missing effect counts as 1.
    auto opacityOf = [&](int index) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(staging->participantItem(index)->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    staging->addPeer(QStringLiteral("4711"));
    // The fade begins within addPeer() itself: no events are processed between the call and this
    // check.
    ASSERT_TRUE(staging->isItemAppearing());
    // It comes in faded and grows plain (how far it got at a given moment depends on how
    // busy the machine is, so only the start and the end are checked).
    EXPECT_LT(opacityOf(0), 0.5) << "fading in slowly";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isItemAppearing(); }, 3000));
    EXPECT_EQ(opacityOf(0), 1.0) << "drawn plainly once in";
    EXPECT_EQ(staging->scroller()->horizontalScrollBar()->value(), 0);

    // Adds 4712 to 4719, eight numbers, which makes nine with the 4711 staged above.
    for (int number = 4712; number < 4720; ++number) {
        staging->addPeer(QString::number(number));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isItemAppearing(); }, 3000));
    }
    const int count = int(staging->stagedContacts().size());
    ASSERT_EQ(count, 9);
    QScrollBar* bar = staging->scroller()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "nine items do not fit";
    // With nine items, count - 4 is 5, so the strip aims to put the sixth item at the left edge
    // and leave the last four in view. A scroll bar cannot pass its maximum, hence the smaller of
    // the two values.
    EXPECT_EQ(bar->value(), std::min(staging->participantItem(count - 4)->x(), bar->maximum()));
    EXPECT_EQ(opacityOf(count - 1), 1.0);
    // Item geometry is given in the coordinates of the scrolled content, so the visible part is
    // described there as well: it begins at the scroll value and has the size of the viewport.
    const QRect viewport(QPoint(bar->value(), 0), staging->scroller()->viewport()->size());
    EXPECT_TRUE(viewport.contains(staging->participantItem(count - 1)->geometry().topRight()))
        << "the new item is in view";
    grab(controller->mainWindow(), QStringLiteral("staging-area-scrolled"));
}

// Staging a number is not enough for video. The setting is turned on and the devices are set up
// before the button is recomputed, and the click then has to produce exactly one call that carries
// video.
TEST_F(StagingAreaTest, TheVideoButtonPlacesAVideoCallToTheStagedNumber) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    staging->addPeer(AnswersNumber);
    EXPECT_FALSE(staging->videoCallButton()->isEnabled()) << "video is not enabled";
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
    if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
        devices->setupMediaInterfaces(); // the simulated camera
    }
    // Recomputes the button by hand, once both the setting and the devices are in place.
    staging->updateVideoButtonState();
    ASSERT_TRUE(staging->videoCallButton()->isEnabled());
    EXPECT_EQ(staging->videoCallButton()->customTooltipMessage(), QStringLiteral("Video call"));
    QTest::mouseClick(staging->videoCallButton(), Qt::LeftButton);
    // Lets the simulated server process the call before the sessions are read.
    settle();
    const auto calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first()->identity().remoteAddress().contains(AnswersNumber));
    EXPECT_FALSE(calls.first()->transfers().isAdHocConference());
    EXPECT_NE(calls.first()->videoType(), VQX3VideoType::NoVideo) << "a video call";
    EXPECT_TRUE(staging->stagedContacts().isEmpty());
}

// Enters group mode twice through the notification, first with a group and then without. The first
// round also shows a failure that keeps the entries and the mode; the second, made while the area
// is open, starts over with an empty strip.
TEST_F(StagingAreaTest, GroupModeGathersContactsForTheChosenGroupOrANewOne) {
    // A group the contact service does not hold (the service is gone): adding fails.
    const auto group = std::make_shared<ContactGroup>(QStringLiteral("Team"), QList<VQX3ContactPtr>{});

    // From a group row: contacts are added to that group.
    NotificationCenter::defaultCenter().post(VQX3StartContactsGroupModeNotification, QVariant::fromValue(group));
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller->stagingArea().isConferenceStagingAreaVisible(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
    auto* staging = controller->stagingArea().stagingAreaViewController();
    EXPECT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::AddToSelectedGroup);
    // The group travels inside a QVariant. Comparing the shared pointers proves that it is the
    // very same group and not one with an equal name.
    EXPECT_EQ(controller->stagingArea().selectedContactsGroup().value<std::shared_ptr<ContactGroup>>(), group);
    EXPECT_FALSE(staging->groupNameField()->isVisible()) << "the group has its name";
    auto* add = staging->createGroupButton();
    ASSERT_TRUE(add->isVisible());
    EXPECT_EQ(add->text(), QStringLiteral("Add to Group"));
    EXPECT_FALSE(add->isEnabled()) << "nobody staged";
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("1 Person"));
    ASSERT_TRUE(add->isEnabled()) << "no name needed";
    // The hint fades out once somebody is staged; waiting for that keeps it out of the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isHintFading(); }, 3000));
    grab(controller->mainWindow(), QStringLiteral("staging-area-add-to-group"));
    QTest::mouseClick(add, Qt::LeftButton);
    auto alert = stagingAlert();
    ASSERT_TRUE(alert) << "the failure is shown";
    EXPECT_FALSE(alert->message().isEmpty());
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    EXPECT_EQ(staging->stagedContacts().size(), 1) << "the entries stay";
    EXPECT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::AddToSelectedGroup);

    // From the New Group item: a new group is named.
    NotificationCenter::defaultCenter().post(VQX3StartContactsGroupModeNotification);
    // The area is already open from the first part, so only the end of an animation is awaited
    // here, not its appearance.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
    EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible());
    EXPECT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::NewContactGroup);
    EXPECT_TRUE(staging->stagedContacts().isEmpty()) << "group mode starts cleared";
    EXPECT_TRUE(staging->groupNameField()->isVisible());
    EXPECT_EQ(staging->createGroupButton()->buttonTitle(), QStringLiteral("Create Group"));
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::Default);
}

// Uses a group that really exists at the server, so the same click can be refused once and then
// succeed. The first attempt must leave the entries, the mode and the server's group as they were,
// or the second could not work.
TEST_F(StagingAreaTest, StagedContactsJoinTheChosenGroupAndStayWhenTheServerRefuses) {
    const auto group = loadedGroup(QStringLiteral("Team"));
    ASSERT_TRUE(group);
    auto* staging = openForGroup(group);
    ASSERT_TRUE(staging);
    ASSERT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::AddToSelectedGroup);
    const VQX3ContactPtr contact = bob();
    ASSERT_TRUE(contact);
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{contact});
    auto* add = staging->createGroupButton();
    ASSERT_TRUE(add->isEnabled());

    auto& server = SimulatedDeployment::shared().store<SimulatedContactGroups>();
    // Refuses exactly one operation. The second click needs no reset and goes through.
    server.refuseNextOperations(1);
    QTest::mouseClick(add, Qt::LeftButton);
    auto alert = stagingAlert();
    ASSERT_TRUE(alert) << "the refusal is shown";
    EXPECT_FALSE(alert->message().isEmpty());
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    EXPECT_EQ(staging->stagedContacts().size(), 1) << "the entries stay";
    EXPECT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::AddToSelectedGroup);
    // The refusal is checked at the server as well: the group was created without members and must
    // still have none.
    EXPECT_TRUE(server.groupsOf(stagingTestUser).first().memberIds.isEmpty());

    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !server.groupsOf(stagingTestUser).first().memberIds.isEmpty(); }));
    EXPECT_EQ(server.groupsOf(stagingTestUser).first().memberIds.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->stagingArea().isConferenceStagingAreaVisible(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
    // Success is silent: no alert is opened.
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    EXPECT_TRUE(staging->stagedContacts().isEmpty());
    EXPECT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::Default);
    // Reading a group from the variant gives a null pointer once the selection was cleared, so the
    // next use of the area does not inherit this group.
    EXPECT_FALSE(controller->stagingArea().selectedContactsGroup().value<std::shared_ptr<ContactGroup>>())
        << "the group is dropped";
    // After the join the group is marked as expanded in the stored list settings, so that the new
    // member is in view.
    EXPECT_TRUE(VQX3ListDefaults::contactGroupExpandedWithIdentifier(QStringLiteral("Team")));
}

// Takes address-book contacts through the conversion a group requires: declined, accepted, not
// needed because a converted twin exists, and refused by the server for one contact and then for
// two. Bob is staged first as somebody who needs no conversion and must not be disturbed.
TEST_F(StagingAreaTest, AnAddressBookContactBecomesAnEnterpriseContactWithConsentBeforeJoiningAGroup) {
    const auto ada =
        addressBookContact(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    ASSERT_TRUE(ada);
    // No group is passed, so the area opens to name a new one. Conversion is asked for in this
    // mode too, before any group exists.
    auto* staging = openForGroup(nullptr);
    ASSERT_TRUE(staging);
    ASSERT_EQ(controller->stagingArea().stagingAreaState(), VQX3StagingAreaState::NewContactGroup);
    const VQX3ContactPtr enterprise = bob();
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{enterprise}); // needs nothing

    // Cancel: the contact leaves the area again; the others stay.
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{ada});
    // Two entries were staged, but Ada is not counted while her conversion is undecided, so the
    // label still stands at one.
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("1 Person")) << "counted once converted";
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Lorimel Contact"));
    TestSupport::processEvents();
    grab(alert->panel() ? alert->panel()->window() : nullptr, QStringLiteral("staging-area-conversion-prompt"));
    EXPECT_TRUE(alert->message().startsWith(QStringLiteral("To add this contact to the group")));
    // Button 1 declines. Ada leaves the area, while the contact itself stays in the address book
    // and can be staged again below.
    alert->pressButton(1);
    TestSupport::processEvents();
    EXPECT_EQ(stagedFirstNames(staging), QStringList{enterprise->firstName()});
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("1 Person"));

    // OK with the box ticked: made an enterprise contact behind a progress alert; the
    // choice is kept.
    const int listed = contacts->contactsCount();
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{ada});
    alert = onlyAlert();
    ASSERT_TRUE(alert && alert->panel() && alert->panel()->checkboxButton());
    // The box must be ticked before the button is pressed, because the choice is stored along with
    // the answer.
    alert->panel()->checkboxButton()->setState(true);
    alert->pressButton(0);
    EXPECT_TRUE(VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(VQX3DontShowAddLocalContactToGroupAlert));
    // Expects one alert again, so the prompt has to be gone by the time the progress alert is
    // looked at.
    alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Creating Contact..."));
    ASSERT_TRUE(TestSupport::runUntil([&] { return stagedEnterprise(staging, QStringLiteral("Ada")); }));
    EXPECT_TRUE(TestSupport::runUntil([] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    // The count grows by one: the enterprise contact is added to the list and the address-book
    // contact is not taken out of it.
    EXPECT_EQ(contacts->contactsCount(), listed + 1);
    ASSERT_EQ(staging->stagedContacts().size(), 2);
    // The converted entry takes its number from the new contact rather than keeping the one it had
    // before.
    EXPECT_EQ(staging->stagedContacts().at(1)->number(), staging->stagedContacts().at(1)->contact()->phoneAddress());
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("2 People"));

    // Its twin is in the list now: the address-book contact is replaced, or dropped
    // when the twin is staged already; no question either way.
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{ada});
    TestSupport::processEvents();
    EXPECT_EQ(staging->stagedContacts().size(), 2) << "the duplicate goes";
    // Emptied so that the second case can be tried, with the twin in the contact list but not
    // staged. The address-book contact is then swapped for it.
    staging->clearStagingArea();
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{ada});
    TestSupport::processEvents();
    EXPECT_TRUE(stagedEnterprise(staging, QStringLiteral("Ada")));
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());

    // The prompt is off now; a conversion the server refuses names the contact and
    // drops it.
    const auto ben =
        addressBookContact(QStringLiteral("Ben"), QStringLiteral("Birch"), QStringLiteral("+47 222 22 222"));
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    // Makes the directory refuse to store personal contacts, which is what a conversion does. It
    // stays on for both failure cases and is lifted further down.
    directory.setRefusesPersonalContactWrites(true);
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{ben});
    const QString failure = QStringLiteral("Could not create Lorimel Contact: Ben Birch.");
    // A progress alert may be open at the same time, so the failure is picked out by its text and
    // not by its position.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        for (const auto& open : VQX3AlertHandler::sharedInstance().openAlerts()) {
            if (open->message() == failure) {
                alert = open;
                return true;
            }
        }
        return false;
    }));
    alert->pressButton(0);
    TestSupport::processEvents();
    // Bob left when the area was cleared above, so Ada is the only one remaining once Ben is
    // dropped.
    EXPECT_EQ(stagedFirstNames(staging), QStringList{QStringLiteral("Ada")});

    // Several refused at once are listed in one alert and all leave.
    const auto cal =
        addressBookContact(QStringLiteral("Cal"), QStringLiteral("Cobb"), QStringLiteral("+47 555 55 555"));
    // Clears what the previous case left open, so an old alert cannot be taken for the one that
    // lists several people.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{ben, cal});
    // For several contacts the text is looked for in the labels of the alert's panel, and only
    // once that panel is visible.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        for (const auto& open : VQX3AlertHandler::sharedInstance().openAlerts()) {
            if (open->panel() && open->panel()->isVisible()) {
                for (const auto* label : open->panel()->findChildren<QLabel*>()) {
                    if (label->text().contains(QStringLiteral("Could not create Lorimel Contacts:"))) {
                        alert = open;
                        return true;
                    }
                }
            }
        }
        return false;
    }));
    directory.setRefusesPersonalContactWrites(false);
    alert->pressButton(1);
    TestSupport::processEvents();
    EXPECT_EQ(stagedFirstNames(staging), QStringList{QStringLiteral("Ada")});
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("1 Person"));
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::Default);
}

// Three contacts without a phone number need the edit form before they can be converted. Cy's form
// is cancelled, Di's ends with a saved contact and Ed's is cancelled, so one person remains. The
// area stays disabled from the first form to the end of the last.
TEST_F(StagingAreaTest, ContactsMissingDetailsAreCompletedInTheEditFormOneAfterTheOther) {
    controller->contactsTabClicked();
    const auto cy = addressBookContact(QStringLiteral("Cy"), QStringLiteral("Cole"), QString());
    const auto di = addressBookContact(QStringLiteral("Di"), QStringLiteral("Dunn"), QString());
    ASSERT_TRUE(cy && di);
    auto* staging = openForGroup(nullptr);
    ASSERT_TRUE(staging);
    // Counts the requests to open a form. It reads 1 for Cy, 2 for Di and 3 for Ed, and that shows
    // they come one at a time.
    int forms = 0;
    const auto watch = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactGroupRequiresContactEditionNotification, [&](const Notification&) { ++forms; });

    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{cy, di});
    auto alert = onlyAlert();
    ASSERT_TRUE(alert) << "one prompt names both";
    ASSERT_TRUE(alert->panel());
    // Gathers the text of labels and of both kinds of text box, because the list of names may sit
    // in a different widget from the question.
    QString shown;
    for (const auto* label : alert->panel()->findChildren<QLabel*>()) {
        shown += label->text() + QLatin1Char('\n');
    }
    for (const auto* text : alert->panel()->findChildren<QTextEdit*>()) {
        shown += text->toPlainText() + QLatin1Char('\n');
    }
    for (const auto* text : alert->panel()->findChildren<QPlainTextEdit*>()) {
        shown += text->toPlainText() + QLatin1Char('\n');
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("make them Lorimel Contacts"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Cy Cole")) && shown.contains(QStringLiteral("Di Dunn")))
        << shown.toStdString();
    alert->pressButton(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return forms == 1; }));
    EXPECT_TRUE(staging->isViewDisabled()) << "the area waits for the forms";
    EXPECT_TRUE(staging->isEditingLocalContact());
    auto* pane = controller->contactDetailsViewController();
    ASSERT_TRUE(pane && pane->isForm());
    auto* first = controller->mainWindow()->findChild<QLineEdit*>(VQX3AutomationContactDetailsFirstNameFieldIdentifier);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("Cy"));
    // All staged people still await their conversion, so nobody counts yet.
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("0 People"));
    grab(controller->mainWindow(), QStringLiteral("staging-area-conversion-edit-form"));

    // A contact staged while a form is open waits for its own form after the others.
    const auto ed = addressBookContact(QStringLiteral("Ed"), QStringLiteral("Eyre"), QString());
    staging->addParticipantsToStagingArea(QList<VQX3ContactPtr>{ed});
    alert = onlyAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    // Agreeing to the prompt puts Ed among the contacts that need a form but must not open one,
    // since Cy's is still showing.
    ASSERT_TRUE(TestSupport::runUntil([&] { return staging->localContactsNeedingEdition().contains(ed); }));
    EXPECT_EQ(forms, 1) << "one form at a time";

    // Cancelling the form drops that contact without an alert; the next form opens.
    controller->closeContactDetails();
    ASSERT_TRUE(TestSupport::runUntil([&] { return forms == 2; }));
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    // Cy's entry went with his form. Ed was staged while that form was open and comes after Di.
    EXPECT_EQ(stagedFirstNames(staging), (QStringList{QStringLiteral("Di"), QStringLiteral("Ed")}));
    EXPECT_TRUE(staging->isViewDisabled());
    ASSERT_TRUE(controller->contactDetailsViewController());
    // The name field is looked up again, and from the present pane rather than the whole window,
    // so a field of the earlier form cannot be found in its place.
    first = controller->contactDetailsViewController()->findChild<QLineEdit*>(
        VQX3AutomationContactDetailsFirstNameFieldIdentifier);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("Di"));

    // The form ends with a saved contact: it takes the entry's place; the area is
    // enabled again after the last form.
    auto editable = std::make_shared<KXEditableContact>();
    editable->setFirstName(QStringLiteral("Di"));
    editable->setLastName(QStringLiteral("Dunn"));
    editable->phoneNumbers().append({QStringLiteral("+47 333 33 333"), KXContactPhoneNumberType::Mobile, false, true});
    // Saved straight to the enterprise source with a number, so the result is what a completed
    // conversion gives and needs no further step.
    editable->setTargetSource(KXContactSourceType::Enterprise);
    std::shared_ptr<KXContact> saved;
    contacts->saveContact(editable, 0,
                          [&](const std::shared_ptr<KXContact>& contact, const auto&) { saved = contact; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return saved != nullptr; }));
    // Tells the controller that the form's contact was saved, in place of typing into the form and
    // saving there. The staging area then swaps Di's entry and moves on to the next form.
    controller->didProperSavedContact(saved);
    ASSERT_TRUE(TestSupport::runUntil([&] { return forms == 3; })) << "then Ed's form";
    EXPECT_TRUE(staging->isViewDisabled());
    controller->closeContactDetails();
    TestSupport::processEvents();
    // The last form is closed and nobody is waiting any more, so the area is usable again.
    EXPECT_FALSE(staging->isViewDisabled());
    EXPECT_FALSE(staging->isEditingLocalContact());
    ASSERT_TRUE(stagedEnterprise(staging, QStringLiteral("Di")));
    EXPECT_EQ(staging->stagedContacts().first()->number(),
              staging->stagedContacts().first()->contact()->phoneAddress());
    // Guards the comparison above, which would also hold if both numbers were empty.
    EXPECT_FALSE(staging->stagedContacts().first()->number().isEmpty());
    EXPECT_EQ(staging->peopleCountLabel()->text(), QStringLiteral("1 Person"));
    EXPECT_EQ(forms, 3);
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::Default);
}

// Covers three separate pieces of layout: the hint's fade in both directions, the drop highlight
// giving way to the dial pad, and the name row's height in each of the three modes.
TEST_F(StagingAreaTest, TheHintFadesTheNameRowKeepsItsPlaceAndTheDialPadHidesTheDropHighlight) {
    auto* staging = open();
    ASSERT_TRUE(staging);
    EXPECT_EQ(staging->hintAlpha(), 1.0);
    staging->addPeer(QStringLiteral("4711"));
    ASSERT_TRUE(staging->isHintFading());
    // Read immediately after the number was staged, when a fade has just begun; a hint that was
    // simply hidden would already be at zero.
    EXPECT_GT(staging->hintAlpha(), 0.0) << "fading out, not gone at once";
    ASSERT_TRUE(TestSupport::runUntil([&] { return staging->hintAlpha() < 1.0; })) << "fading out";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isHintFading(); }, 3000));
    EXPECT_EQ(staging->hintAlpha(), 0.0);
    EXPECT_FALSE(staging->hintLabel()->isVisible());
    staging->clearStagingArea();
    // Emptying the area starts a fade in the other direction, which has to finish before the full
    // opacity is checked.
    ASSERT_TRUE(staging->isHintFading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !staging->isHintFading(); }, 3000));
    EXPECT_EQ(staging->hintAlpha(), 1.0);
    EXPECT_TRUE(staging->hintLabel()->isVisible());

    // The dial pad over the strip takes the drop highlight away while it shows; it
    // comes back only when a drag had it up.
    contacts->setDraggedContacts({bob()});
    QMimeData data;
    data.setData(VQX3DraggedContactsPasteboardType, QByteArray("drag image"));
    QDragEnterEvent enter(staging->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(staging, &enter);
    ASSERT_TRUE(staging->isDropOverlayShown());
    QTest::mouseClick(staging->dialpadButton(), Qt::LeftButton);
    ASSERT_TRUE(staging->dialPadWindowController() && staging->dialPadWindowController()->isShown());
    EXPECT_FALSE(staging->isDropOverlayShown());
    // The drag is still over the area, as no leave event has been sent, so closing the pad brings
    // the highlight back.
    staging->dialPadWindowController()->hideDialPad();
    EXPECT_TRUE(staging->isDropOverlayShown());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(staging, &leave);
    EXPECT_FALSE(staging->isDropOverlayShown());
    // Runs the pad's two callbacks with no drag in progress. Hiding the pad must restore only a
    // highlight that was there before.
    staging->dialPadDidShow();
    staging->dialPadDidHide();
    EXPECT_FALSE(staging->isDropOverlayShown()) << "no drag, no highlight";
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    // The dragged contacts are kept in the contacts manager, not in the event, so they are cleared
    // once the drag is over.
    contacts->setDraggedContacts({});

    // The name row: 32 points while a group is named; hidden in place while people are
    // added to a group; gone in the default state.
    controller->stagingArea().hideStagingArea();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000));
    openForGroup(nullptr);
    TestSupport::processEvents();
    QWidget* row = staging->contactGroupNameView();
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->height(), 32);
    // The strip's position with the name row present is the reference for the next two modes.
    const int stripTop = staging->scroller()->y();
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::AddToSelectedGroup);
    // Applies the mode's layout directly, so the positions can be read after one round of events.
    staging->setupStagingAreaVisibilityForMode();
    TestSupport::processEvents();
    EXPECT_FALSE(row->isVisible());
    // A hidden widget normally gives up its space in a layout. Here the row keeps its 32 points,
    // so the strip does not jump between the two group modes.
    EXPECT_EQ(row->height(), 32);
    EXPECT_EQ(staging->scroller()->y(), stripTop) << "the hidden row keeps its place";
    controller->bottomBarViewController()->setState(VQX3StagingAreaState::Default);
    staging->setupStagingAreaVisibilityForMode();
    TestSupport::processEvents();
    // In the default mode the row takes no room and the strip moves up; its exact distance is left
    // open.
    EXPECT_LT(staging->scroller()->y(), stripTop);
}

// Leaves the staging area and tests the contacts tab button of the dashboard strip: a filter menu
// when local contacts are in use, a plain tab when they are not. The filter is changed from the
// menu and from the manager, and the strip has to follow both.
TEST_F(StagingAreaTest, TheContactsTabButtonOffersTheContactFilterAndNamesTheChosenOne) {
    auto* strip = controller->userDashboardViewController();
    ASSERT_TRUE(strip);
    strip->setContactsManager(contacts);
    // The filter makes sense only when there are local contacts to tell apart, so the setting is
    // switched on before the menu's availability is checked.
    preferences()->contacts().setUseLocalContacts(true);
    ASSERT_TRUE(contacts->isContactsMenuAvailable());
    strip->setActiveTab(VQX3DashboardTab::Contacts);
    auto* button = strip->activeTabButton();
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Contacts"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Filter the list"));
    EXPECT_FALSE(button->alternateNormalImage().isNull()) << "the menu's pictures";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(strip->contactsMenu());
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->contactsMenu()->isVisible(); }, 2000));
    // The button stays on for as long as its menu is open.
    EXPECT_TRUE(button->state());
    QStringList titles;
    for (QAction* item : strip->contactsMenu()->actions()) {
        titles << item->text();
    }
    EXPECT_EQ(titles, (QStringList{"All Contacts", "Lorimel Contacts", "Local Contacts"}));
    // The filter starts at 0, which is the first row, all contacts.
    EXPECT_TRUE(strip->contactsMenu()->actions().at(0)->isChecked());

    // Local contacts only: the list's filter follows and the strip names it.
    strip->contactsMenu()->actions().at(2)->trigger();
    // Triggering an action from code does not close a menu the way a click on it would, so it is
    // hidden explicitly.
    strip->contactsMenu()->hide();
    EXPECT_FALSE(button->state()) << "closing the menu switches the button off";
    // The filter's value is the row's index: row 2, the local contacts, gives 2.
    EXPECT_EQ(contacts->currentFilter(), 2);
    EXPECT_EQ(strip->descriptionLabel()->text(), QStringLiteral("Local Contacts"));
    EXPECT_TRUE(strip->contactsMenu()->actions().at(2)->isChecked());
    // Set on the manager this time, not through the menu. The strip must hear of it, and it shows
    // no description when nothing is filtered.
    contacts->setCurrentFilter(0);
    EXPECT_TRUE(strip->descriptionLabel()->text().isEmpty());

    // Without the address book the contacts tab offers no menu.
    preferences()->contacts().setUseLocalContacts(false);
    // The tab is chosen again after the setting was changed, and the checks that follow read the
    // button as set up for a tab without a menu.
    strip->setActiveTab(VQX3DashboardTab::Contacts);
    EXPECT_TRUE(button->alternateNormalImage().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->state());
    // The menu object from before still exists, so the check is that the click does not show it.
    EXPECT_FALSE(strip->contactsMenu()->isVisible());
}
