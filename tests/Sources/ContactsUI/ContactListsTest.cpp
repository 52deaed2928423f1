/*
 * The tests run the list views, their data providers and their menus against simulated servers,
 * then read the model's roles, signals, log texts and painted pixels. The fixture starts presence
 * in SetUp, and each test calls load() to create the contact service and the manager, which the
 * providers take their rows from. Most changes are answered asynchronously, so a test acts, waits
 * with runUntil for the state it expects, and only then checks it. Signal spies and log captures
 * are created after earlier events have been processed or before the action they watch, because
 * they record only from that moment. Data planted in the simulated stores is keyed by one user,
 * the same one the services log on as.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
// The Contacts and Favorites lists over a loaded contacts manager: a presence change
// repaints the one row of its contact, the row under the pointer shows only its own
// contact, dragging a favourite re-ranks it through the contact service, the contact
// menu offers what the menu type asks, and a search of the private slapd lists the
// directory people found by name and by number.

#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/ContactsUI/VQX3ContactListRowDelegate.h"
#include "Sources/ContactsUI/VQX3ContactListTableView.h"
#include "Sources/ContactsUI/VQX3ContactRowState.h"
#include "Sources/ContactsUI/VQX3ContactsListRowView.h"
#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/ContactsUI/VQX3ContactsTableViewDataProvider.h"
#include "Sources/ContactsUI/VQX3FavoritesContactsTableViewDataProvider.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchViewController.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Messaging/VQX3Tap2CallContextMenuController.h"
#include "Sources/Messaging/VQX3Tap2CallMainController.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Sources/Core/Container/VQX3Container.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Directory/SimulatedContactGroups.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "support/SlapdServer.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "support/DragKeeper.h"
#include "support/TestSupport.h"
#include "Sources/Contacts/ContactsTestSupport.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace contact_lists {

// The presence service, the contact service and the simulated stores are all addressed with this
// user. Data stored under another name would not belong to the lists these tests load.
const QString listsUser = QStringLiteral("alice@demo.lorimel.test");

// Fixture that holds the services, the manager and the helpers that add and find contacts. load()
// is kept out of SetUp so that a test can first plant data in the simulated directory, as the
// unreadable picture test does, or choose the LDAP directory before the contact service starts.
class ContactListsTest : public testing::Test {
protected:
    void SetUp() override {
        // Every configuration key answers false, and the provider is installed before the presence
        // manager is created, so the manager never sees another source of settings.
        VQX3PresenceManager::setConfigurationValueProvider([](const QString&) { return QVariant(false); });
        VQX3ContactRowEnvironment environment;
        environment.anyMessagingProviderEnabled = true;
        environment.messagingAvailable = true;
        // The lambda keeps its own copy of the environment, because the local variable is gone by
        // the time a row asks for it. Messaging counts as available here, so what a row's
        // messaging button shows depends on the contact.
        VQX3ContactRowEnvironment::setProvider([environment] { return environment; });
        // Bob is stored before any test loads, so he is in each list next to the contacts a test
        // adds. Counts such as the three names in the presence test include him.
        ContactsTestSupport::storeBobInList(listsUser);
        presenceService = KXPresenceService::create(listsUser);
        presenceManager = VQX3PresenceManager::create(presenceService);
        presenceService->start();
        // A fatal failure here skips the test body, but TearDown still runs, with the manager and
        // the contact service empty.
        ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));
    }
    // Creates the contact service on a database under the test's home directory, hands it to a new
    // manager, starts it and returns after the first load has been reported. With ldap set it also
    // starts a slapd and points the service at it before the start. The function returns void
    // because the ASSERT macros leave it with a plain return.
    void load(bool ldap = false) {
        service = KXContactService::create(listsUser, TestSupport::homeDirectory() + QStringLiteral("/lists.sqlite"));
        if (ldap) {
            ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
                << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
            // The slapd is filled with the people of the simulated directory, so a directory
            // search finds the same persons the simulation knows, such as Carol Castillo.
            ASSERT_TRUE(slapd.start(SimulatedDeployment::shared().store<SimulatedDirectory>().people()))
                << slapd.error().toStdString();
            KXDirectoryConfiguration c;
            c.type = KXDirectoryType::LDAP;
            c.serverAddress = slapd.address();
            c.requiresTls = false; // this slapd offers no TLS
            c.searchBase = slapd.searchBase();
            c.bindDn = TestSupport::SlapdServer::readerDn();
            c.password = TestSupport::SlapdServer::readerPassword();
            c.timeoutSeconds = 5;
            service->setDirectoryConfiguration(c);
        }
        manager = std::make_shared<VQX3ContactsManager>();
        // The counting delegate is set before the manager gets its service and before the service
        // starts. Set later, it could miss the first load, and the wait below would run out.
        manager->setDelegate(loads);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return loads->loads > 0; }));
    }
    void TearDown() override {
        // The objects go in the reverse order of their creation: the manager before the service it
        // was given, then the presence manager, cleaned up first, before its service. Resetting an
        // empty pointer does nothing, so this also works when load() was never reached.
        manager.reset();
        service.reset();
        if (presenceManager) {
            presenceManager->cleanup();
        }
        presenceManager.reset();
        presenceService.reset();
    }

    // A contact of the address book, or of the user's enterprise list (the one a star is
    // written on in place: a local one becomes an enterprise contact to be a favourite).
    VQX3ContactPtr addLocal(const QString& first, const QString& number,
                            KXContactSourceType source = KXContactSourceType::Local) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(QStringLiteral("Local"));
        // An empty number leaves the contact without any phone number. Tests use this for a row
        // whose call button has to be off or which shows fewer buttons.
        if (!number.isEmpty()) {
            editable->phoneNumbers().append({number, KXContactPhoneNumberType::Mobile, true, true});
        }
        editable->setTargetSource(source);
        std::shared_ptr<KXContact> saved;
        bool done = false;
        // The save is answered later through this callback, which writes into locals of this
        // function. done is separate from saved so that an answer carrying an error also ends the
        // wait, and the error then fails the expectation instead of looking like a timeout.
        manager->saveContact(editable, 0, [&](const std::shared_ptr<KXContact>& contact, const auto& error) {
            EXPECT_FALSE(error);
            saved = contact;
            done = true;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        // The callback gives the service's contact, while the lists work with the manager's
        // wrapper around it. The wrapper is found by comparing the pointers, not the names, so two
        // contacts called alike are not mixed up. The result is null when the manager has no
        // wrapper for the saved contact.
        for (const auto& contact : manager->contacts()) {
            if (contact->kxContact() == saved) {
                return contact;
            }
        }
        return nullptr;
    }
    // Sets the favourite flag and waits for the answer, whatever that answer is: result and error
    // are not looked at. Tests that depend on the flag therefore wait afterwards until the list
    // itself shows the favourite.
    void makeFavorite(const VQX3ContactPtr& contact) {
        bool done = false;
        manager->setFavoriteFlag(true, contact, std::nullopt, [&](auto, const auto&, const auto&) { done = true; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    }
    // First names in list order. Rows without a contact, such as section headers, are skipped, so
    // the size of the result is a number of contacts and its positions are not row numbers once
    // there are headers.
    static QStringList names(const VQX3ContactsTableViewBaseDataProvider& provider) {
        QStringList list;
        for (const auto& row : provider.rows()) {
            if (row.contact) {
                list << row.contact->firstName();
            }
        }
        return list;
    }
    // The row number counts headers too and can be passed to provider.index() directly. It differs
    // from a row entry's own index field, which contactAtIndex takes. The first match wins, and -1
    // means that no row has a contact of that name.
    static int rowOf(const VQX3ContactsTableViewBaseDataProvider& provider, const QString& first) {
        for (std::size_t i = 0; i < provider.rows().size(); ++i) {
            if (provider.rows()[i].contact && provider.rows()[i].contact->firstName() == first) {
                return int(i);
            }
        }
        return -1;
    }
    // What a view shows of its row, to compare views.
    static QStringList buttonsOf(const VQX3ContactsListRowView& view) {
        // One text for each button, made of object name, tooltip, title, enabled and hidden, so a
        // button that is on and shown ends in "|1|0". isHidden() is used rather than isVisible()
        // because a view that was never shown reports all its buttons as not visible, while
        // isHidden() tells what the view itself has hidden.
        QStringList shown;
        for (auto* button :
             {view.callButton(), view.videoCallButton(), view.imButton(), view.moreButton(), view.contactButton()}) {
            shown << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(button->objectName(), button->customToolTip(), button->buttonTitle())
                         .arg(button->isEnabled())
                         .arg(button->isHidden());
        }
        shown << view.accessibleName();
        return shown;
    }

    // Started only by load(true); the other tests leave it idle.
    TestSupport::SlapdServer slapd;
    std::shared_ptr<KXPresenceService> presenceService;
    std::shared_ptr<VQX3PresenceManager> presenceManager;
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    // Exists from the construction of the fixture, so load() can hand it to the manager before
    // anything is loaded. load() waits for its count to rise above 0.
    std::shared_ptr<ContactsTestSupport::LoadCountingDelegate> loads =
        std::make_shared<ContactsTestSupport::LoadCountingDelegate>();
};

// A presence change is made on the simulated server and followed to the model's signals. Both
// corners of each dataChanged must be Bob's row, which rules out a repaint of a wider range as
// well as one of another row.
TEST_F(ContactListsTest, APresenceChangeRepaintsTheOneRowOfItsContact) {
    load();
    addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    addLocal(QStringLiteral("Cy"), QStringLiteral("+4722222222"));
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    const int bob = rowOf(provider, QStringLiteral("Bob"));
    ASSERT_GE(bob, 0);
    ASSERT_EQ(names(provider).size(), 3) << "with the section headers of the groups form around them";
    const auto contact = provider.rows()[std::size_t(bob)].contact;
    // The subscription has to be running before the server's presence changes. The events are then
    // processed so that repaints caused by the first presence are over before the spies begin to
    // count.
    ASSERT_TRUE(TestSupport::runUntil([&] { return contact->isPresenceSubscriptionStarted(); }));
    TestSupport::processEvents();

    QSignalSpy changed(&provider, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&provider, &QAbstractItemModel::modelReset);
    SimulatedPresence away;
    // The number set on the server is the one the presence role must return further down, so the
    // two have to be changed together.
    away.overallState = 5;
    away.note = QStringLiteral("At lunch");
    SimulatedDeployment::shared().store<SimulatedPresenceServer>().setPresence(
        contact->details().uniqueAddressForMatching(), away);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !changed.isEmpty(); }));
    // A second pass after the first signal lets late signals arrive, so a repaint of a further row
    // or a reset would still be seen by the checks below.
    TestSupport::processEvents();
    EXPECT_EQ(reset.count(), 0) << "no rebuild of the list";
    for (const auto& signal : changed) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), bob);
        EXPECT_EQ(signal.at(1).toModelIndex().row(), bob);
    }
    EXPECT_EQ(provider.index(bob).data(VQX3ContactsTableViewBaseDataProvider::PresenceStateRole).toInt(), 5);
    EXPECT_EQ(provider.index(bob).data(VQX3ContactsTableViewBaseDataProvider::NoteRole).toString(),
              contact->presenceNote());
    // The role and the contact would also agree if both notes were empty. This check makes the
    // comparison above mean that the note really arrived.
    EXPECT_FALSE(contact->presenceNote().isEmpty());
}

TEST_F(ContactListsTest, ARefreshThatFindsTheSameRowsLeavesTheListAsItIsAndANewContactRebuildsIt) {
    load();
    addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    ASSERT_TRUE(names(provider).contains(QStringLiteral("Ada")));
    TestSupport::processEvents();

    QSignalSpy changed(&provider, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&provider, &QAbstractItemModel::modelReset);
    // The same contacts give the same rows, so the refresh must send neither a reset nor a
    // dataChanged. A reset would make the views drop their state for a list that did not change.
    provider.refreshContactsList();
    EXPECT_EQ(reset.count(), 0) << "the same rows: nothing rebuilt";
    EXPECT_EQ(changed.count(), 0) << "and nothing drawn again";

    addLocal(QStringLiteral("Cy"), QStringLiteral("+4722222222"));
    provider.refreshContactsList();
    // At least one reset rather than exactly one, because the new contact may already have rebuilt
    // the list before the explicit refresh does.
    EXPECT_GE(reset.count(), 1);
    EXPECT_TRUE(names(provider).contains(QStringLiteral("Cy")));
}

// A contact row shows the contact its index gives in the list; a row without a contact,
// an index past the rows and another source give none, the index past the rows logged.
TEST_F(ContactListsTest, AContactRowShowsTheContactItsIndexGivesAndAnIndexPastTheRowsNone) {
    load();
    addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    const int row = rowOf(provider, QStringLiteral("Ada"));
    ASSERT_GE(row, 0);
    // A reference into the provider's rows, valid only as long as the list is not rebuilt. Nothing
    // in the rest of this test changes the contacts.
    const auto& entry = provider.rows()[std::size_t(row)];
    // Contact indexes start at 0, so the number of contact rows is the first index past them. With
    // Bob and Ada that is 2, which contactAtIndex must refuse and log.
    const qint64 contacts = qint64(std::count_if(provider.rows().begin(), provider.rows().end(), [](const auto& r) {
        return r.kind == VQX3ContactListRow::Kind::Contact;
    }));
    TestSupport::LogCapture log;
    EXPECT_EQ(provider.index(row).data(VQX3ContactsTableViewBaseDataProvider::ContactRole).value<VQX3ContactPtr>(),
              entry.contact);
    EXPECT_FALSE(
        log.textsAt(KXULogLevel::Debug)
            .filter(QStringLiteral("Contact at index %1 for contacts source type 'AllContacts:'").arg(entry.index))
            .isEmpty());
    EXPECT_EQ(provider.contactAtIndex(entry.index, 0), entry.contact);
    EXPECT_FALSE(provider.contactAtIndex(contacts, 0));
    EXPECT_FALSE(
        log.textsAt(KXULogLevel::Error)
            .filter(QStringLiteral("Invalid contact index %1 for contacts source type 'AllContacts:'").arg(contacts))
            .isEmpty());
    // The second argument picks the source. Source 0 holds the contacts that were read above, and
    // the same index under source 2 finds none.
    EXPECT_FALSE(provider.contactAtIndex(entry.index, 2)) << "another source";
    if (provider.rows().front().kind != VQX3ContactListRow::Kind::Contact) {
        EXPECT_FALSE(provider.contactAtIndex(0, 1)) << "a header row has no contact";
    }
}

// The avatar is cut round once and drawn from then on: every paint shows it round, as
// large as its box, on the row's own background.
TEST_F(ContactListsTest, AContactsAvatarIsDrawnRoundInItsBoxOnEveryPaint) {
    load();
    addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(420, 300);
    tab.show();
    auto* table = tab.tableView();
    auto* provider = tab.dataProvider();
    const int ada = rowOf(*provider, QStringLiteral("Ada"));
    ASSERT_GE(ada, 0);
    const QRect row = table->visualRect(provider->index(ada));
    // The avatar's box is 26 by 26, starts 10 from the row's left edge and is centred on its
    // height. For a row 38 high at y 0, center().y() is 18, so the box covers y 5 to 30. The
    // numbers must follow the delegate's layout.
    const QRect box(row.left() + 10, row.center().y() - 13, 26, 26);
    // A single pixel 2 in from the row's top left corner, left of the avatar's box, gives the
    // colour that must show through outside the circle.
    const QColor background =
        table->viewport()->grab(QRect(row.left() + 2, row.top() + 2, 1, 1)).toImage().pixelColor(0, 0);
    // The picture over the row, unclipped: what the circle shows of it.
    QImage picture(box.size(), QImage::Format_ARGB32_Premultiplied);
    // Filled with the row's colour first, so that transparent parts of the avatar blend as they do
    // in the list.
    picture.fill(background);
    {
        // The inner block ends the painter before the picture is read for comparison.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), box.size()), provider->rows()[std::size_t(ada)].contact->avatarImage());
    }
    // Scaling and smoothing may shift colours a little, so the differences of red, green and blue
    // are added and may reach 48. Grey 10 against grey 26 gives 16 for each channel, 48 in all,
    // and still passes; grey 27 gives 51 and does not. Alpha is not compared.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 48;
    };
    // Two paints, because the first one may prepare the round picture and the second one draw it
    // from what was kept. Both have to look alike.
    for (int paint = 0; paint < 2; ++paint) {
        const QImage shown = table->viewport()->grab(box).toImage();
        EXPECT_TRUE(near(shown.pixelColor(13, 13), picture.pixelColor(13, 13))) << "the middle is the picture";
        // This point lies 6 left of and 6 below the middle at 13, 13, about 8.5 away and so well
        // inside the radius of 13. The corners checked next lie about 18 away, where only the row
        // may show.
        EXPECT_TRUE(near(shown.pixelColor(7, 19), picture.pixelColor(7, 19))) << "inside the circle";
        for (const QPoint corner : {QPoint(0, 0), QPoint(25, 0), QPoint(0, 25)}) {
            EXPECT_TRUE(near(shown.pixelColor(corner), background)) << "outside the circle: the row";
        }
    }
}

// A picture that cannot be read is asked for once, however often its row paints, and
// again only once the contact's picture changed.
TEST_F(ContactListsTest, AnUnreadablePictureIsFetchedOnceHoweverOftenItsRowPaints) {
    SimulatedPersonalContact dee;
    dee.person.uid = QStringLiteral("dee.broken");
    dee.person.firstName = QStringLiteral("Dee");
    dee.person.lastName = QStringLiteral("Broken");
    dee.person.displayName = QStringLiteral("Dee Broken");
    dee.person.email = QStringLiteral("dee.broken@demo.lorimel.test");
    // The directory claims a picture, so the row asks for it, but the bytes cannot be decoded. The
    // person is stored before load() because the list is read from the directory then.
    dee.person.hasPicture = true;
    dee.person.picture = QByteArray("not an image");
    SimulatedDeployment::shared().store<SimulatedDirectory>().storePersonalContact(listsUser, dee);
    TestSupport::LogCapture log;
    load();
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(420, 300);
    tab.show();
    auto* provider = tab.dataProvider();
    const int row = rowOf(*provider, QStringLiteral("Dee"));
    ASSERT_GE(row, 0);
    const auto contact = provider->rows()[std::size_t(row)].contact;
    const QRect box = tab.tableView()->visualRect(provider->index(row));
    // Counts the logged failures anew at each call. The capture was started before load(), so a
    // failure during loading is counted as well.
    const auto failures = [&] {
        return log.textsAt(KXULogLevel::Error).filter(QStringLiteral("Failed to retrieve picture")).size();
    };
    // Each paint is followed by a round of events, so that a fetch started by one paint can answer
    // before the next one. Without this, eight paints could pass during a single fetch and prove
    // nothing about repetition.
    const auto paintOften = [&] {
        for (int paint = 0; paint < 8; ++paint) {
            tab.tableView()->viewport()->grab(box);
            TestSupport::processEvents();
        }
    };
    paintOften();
    // Waits for the failure to be logged and for the fetch to be over. Only then do further paints
    // show whether the contact remembers the failure or starts a new fetch.
    ASSERT_TRUE(TestSupport::runUntil([&] { return failures() >= 1 && !contact->isImageFetchingStarted(); }));
    paintOften();
    EXPECT_EQ(failures(), 1) << "the failure is remembered";
    EXPECT_FALSE(contact->isImageFetchingStarted());
    EXPECT_EQ(contact->avatarImage(), VQX3Contact::defaultAvatarImage());

    contact->clearAvatar(); // what an update of the contact's data does
    paintOften();
    ASSERT_TRUE(TestSupport::runUntil([&] { return failures() >= 2 && !contact->isImageFetchingStarted(); }));
    paintOften();
    // Exactly 2: clearing the avatar allowed one more fetch, and its failure is remembered again
    // through the paints that follow.
    EXPECT_EQ(failures(), 2);
}

// One row view is moved from contact to contact. It is compared with a view freshly made for the
// same index, so a button state, tooltip or name left over from the previous contact shows up as a
// difference.
TEST_F(ContactListsTest, TheRowUnderThePointerShowsNothingOfTheContactItWasOnBefore) {
    load();
    addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"), KXContactSourceType::Enterprise);
    addLocal(QStringLiteral("Cy"), QString()); // no number, no messaging address
    // The first argument selects the list: false gives the contacts tab, true the favourites, as
    // in the drag test.
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(420, 300);
    tab.show();
    auto* table = tab.tableView();
    auto* provider = tab.dataProvider();
    const int ada = rowOf(*provider, QStringLiteral("Ada"));
    const int bob = rowOf(*provider, QStringLiteral("Bob"));
    const int cy = rowOf(*provider, QStringLiteral("Cy"));
    ASSERT_TRUE(ada >= 0 && bob >= 0 && cy >= 0);

    // Bob goes first because he has numbers and his call button is on. A button that is then off
    // for Cy must have been changed by the move, not merely have started that way.
    table->setHoveredIndex(provider->index(bob));
    auto* reused = qobject_cast<VQX3ContactsListRowView*>(table->hoverView());
    ASSERT_TRUE(reused);
    EXPECT_TRUE(reused->callButton()->isEnabled());
    table->setHoveredIndex(provider->index(cy));
    ASSERT_EQ(table->hoverView(), reused) << "one view, moved";

    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    // The fresh view is configured once and never shown, which makes it the reference for what
    // Cy's row should hold.
    VQX3ContactsListRowView fresh(session->sharedAudioFeatureManager(), session->sharedVideoFeatureManager());
    fresh.configure(provider->index(cy));
    EXPECT_EQ(buttonsOf(*reused), buttonsOf(fresh));
    EXPECT_FALSE(reused->callButton()->isEnabled());
    EXPECT_EQ(reused->imButton()->customToolTip(), QStringLiteral("Contact does not have a messaging address"));
    EXPECT_TRUE(reused->geometry().intersects(table->visualRect(provider->index(cy))));

    // The row's own requests: a call from the hover button calls the row's contact.
    QStringList called;
    provider->setCallStarter([&](const QString& number, bool video) { called << number + (video ? "/v" : ""); });
    table->setHoveredIndex(provider->index(ada));
    reused->callButton()->click();
    // The starter notes a video call with "/v" behind the number, so the two clicks must leave the
    // plain number first and the marked one second, both of Ada and neither of Bob or Cy.
    reused->videoCallButton()->click();
    EXPECT_EQ(called, (QStringList{QStringLiteral("+4711111111"), QStringLiteral("+4711111111/v")}));

    // The buttons show their pictures: the favourite star filled for a favourite and
    // open for the others, on the view as it moves between them.
    const auto picture = [](const char* name) { return VQX3ToolkitImages::imageNamed(QString::fromLatin1(name)); };
    for (const auto& contact : manager->contacts()) {
        if (contact->firstName() == QStringLiteral("Ada")) {
            makeFavorite(contact);
        }
    }
    // The flag reaches the row only after the answer has gone through the list. The row number is
    // looked up again each time, because a rebuild may have moved Ada.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return provider->index(rowOf(*provider, QStringLiteral("Ada")))
            .data(VQX3ContactsTableViewBaseDataProvider::FavoriteRole)
            .toBool();
    }));
    table->setHoveredIndex(provider->index(rowOf(*provider, QStringLiteral("Ada"))));
    ASSERT_EQ(table->hoverView(), reused);
    EXPECT_EQ(reused->callButton()->normalImage(), picture("contact-action-phone-normal"));
    EXPECT_EQ(reused->callButton()->hoverImage(), picture("contact-action-phone-hover"));
    EXPECT_EQ(reused->contactButton()->normalImage(), picture("main-listh-favorites-a"));
    EXPECT_EQ(reused->contactButton()->hoverImage(), picture("main-listh-favorites-h"));
    EXPECT_EQ(reused->contactButton()->accessibleName(), QStringLiteral("Remove from Favorites"));
    table->setHoveredIndex(provider->index(rowOf(*provider, QStringLiteral("Cy"))));
    EXPECT_EQ(reused->contactButton()->normalImage(), picture("main-listh-favorites-n"));
    EXPECT_EQ(reused->contactButton()->hoverImage(), picture("main-listh-favorites-nh"));
    // Two missing pictures would compare as equal, so at least this one is checked to exist.
    EXPECT_FALSE(picture("main-listh-favorites-n").isNull());

    // Pictures for viewing are written only when the variable names a folder. No check depends on
    // them, here or in the other tests that do this.
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        tab.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/contacts-tab.png"));
    }
}

TEST_F(ContactListsTest, TheHoveredNameGivesWayOnlyToTheButtonsTheRowShows) {
    load();
    addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    addLocal(QStringLiteral("Cy"), QString()); // no number: fewer buttons
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(364, 300); // the list's width in the main window at its default width
    tab.show();
    auto* table = tab.tableView();
    auto* provider = tab.dataProvider();
    auto* delegate = qobject_cast<VQX3ContactListRowDelegate*>(table->rowDelegate());
    ASSERT_TRUE(delegate);
    // Ada has a number and Cy has none, so they show different sets of buttons. The text's right
    // edge must follow the buttons of the row itself and not a fixed full set.
    for (const QString& who : {QStringLiteral("Ada"), QStringLiteral("Cy")}) {
        const QModelIndex index = provider->index(rowOf(*provider, who));
        table->setHoveredIndex(index);
        auto* view = qobject_cast<VQX3ContactsListRowView*>(table->hoverView());
        ASSERT_TRUE(view);
        const QList<QWidget*> buttons{view->contactButton(), view->callButton(), view->videoCallButton(),
                                      view->imButton(), view->moreButton()};
        // The hovered row shows its buttons once it is laid out.
        ASSERT_TRUE(TestSupport::runUntil([&] {
            return std::any_of(buttons.begin(), buttons.end(), [](QWidget* button) { return button->isVisible(); });
        })) << who.toStdString();
        // Visibility can change before the final positions are set, so the remaining events are
        // processed before the buttons are measured.
        TestSupport::processEvents();
        // Collects the leftmost edge of the visible buttons in viewport coordinates, the same ones
        // the row's rectangle uses. The start value INT_MAX survives only if no button was
        // visible, and the assertion after the loop catches that.
        int firstButton = INT_MAX;
        for (auto* button : buttons) {
            if (button->isVisible()) {
                firstButton = std::min(firstButton, button->mapTo(table->viewport(), QPoint()).x());
            }
        }
        ASSERT_NE(firstButton, INT_MAX) << who.toStdString();
        QStyleOptionViewItem option;
        option.rect = table->visualRect(index);
        option.widget = table;
        const int textRight = delegate->contactTextRight(option, index, true);
        EXPECT_LT(textRight, firstButton) << who.toStdString() << ": the name stays clear of the buttons";
        // Together with the check above, the text must end 1 to 12 pixels before the first button.
        // With a button at x 250 the right edge may be 238 to 249.
        EXPECT_GE(textRight, firstButton - 12) << who.toStdString() << ": and takes the room up to them";
        // Without the pointer no room is kept for buttons and a margin of 10 remains. In a row
        // from x 0 to 363 the text may reach x 353.
        EXPECT_EQ(delegate->contactTextRight(option, index, false), option.rect.right() - 10);
    }
}

// Follows a dragged favourite from its mime data through the manager to the new order. mimeData()
// does more than return data: it also makes the manager hold the contacts of the given rows, and
// each call replaces those of the call before.
TEST_F(ContactListsTest, DraggingAFavouriteReRanksItThroughTheContactService) {
    load();
    // Both are enterprise contacts, whose favourite flag is written in place, so ada and cy stay
    // the objects that the list and the dragged contacts are compared with.
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"), KXContactSourceType::Enterprise);
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("+4722222222"), KXContactSourceType::Enterprise);
    makeFavorite(ada);
    makeFavorite(cy);
    VQX3ContactsListViewController tab(true, TestSupport::defaultContainerMainWindowSession(), manager);
    auto* provider = tab.dataProvider();
    // The two favourites reach the list asynchronously. Row 0 and row 1 are used below as Ada and
    // Cy, so the starting order is checked before any drag.
    ASSERT_TRUE(TestSupport::runUntil([&] { return names(*provider).size() == 2; }));
    EXPECT_EQ(names(*provider), (QStringList{QStringLiteral("Ada"), QStringLiteral("Cy")}));

    // Cy's row dragged out: the manager holds the dragged contact.
    std::unique_ptr<QMimeData> data(provider->mimeData({provider->index(1)}));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(VQX3DraggedContactsPasteboardType));
    // The badge that follows the pointer, and the round picture a drop target shows.
    const QImage badge = QImage::fromData(data->data(VQX3DraggedContactsPasteboardType));
    EXPECT_FALSE(badge.isNull());
    EXPECT_GT(badge.width(), badge.height()) << "the avatar followed by the name";
    // The second format is a picture of fixed size, 55 by 55, unlike the badge, which is only
    // checked to be wider than high.
    EXPECT_EQ(QImage::fromData(data->data(VQX3StagingAreaDropImagePasteboardType)).size(), QSize(55, 55));
    // Only the program's own types: no name another program could take.
    for (const QString& format : data->formats()) {
        EXPECT_TRUE(format == VQX3DraggedContactsPasteboardType || format == VQX3StagingAreaDropImagePasteboardType)
            << format.toStdString();
    }
    EXPECT_FALSE(data->hasText());
    std::unique_ptr<QMimeData> both(provider->mimeData({provider->index(0), provider->index(1)}));
    ASSERT_TRUE(both);
    EXPECT_FALSE(both->hasText());
    // Both contacts in the order of the rows. This also shows that the earlier drag of Cy alone
    // was replaced and not added to.
    EXPECT_EQ(manager->draggedContacts(), (QList<VQX3ContactPtr>{ada, cy}));
    // Takes Cy alone again, since the call for both rows left two dragged contacts in the manager
    // and the drop must move only one.
    data.reset(provider->mimeData({provider->index(1)}));
    EXPECT_EQ(manager->draggedContacts(), QList<VQX3ContactPtr>{cy});
    EXPECT_EQ(manager->draggingState(), VQX3ContactsDraggingState::Contacts);
    // Dropped onto Ada's row: above Ada, through the service.
    EXPECT_TRUE(provider->dropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    ASSERT_TRUE(TestSupport::runUntil([&] { return names(*provider).value(0) == QStringLiteral("Cy"); }));
    EXPECT_EQ(names(*provider), (QStringList{QStringLiteral("Cy"), QStringLiteral("Ada")}));
    // The ranks are optional values and are checked to be present before they are dereferenced
    // below.
    ASSERT_TRUE(cy->kxContact()->rank() && ada->kxContact()->rank());
    // A higher rank stands further up: Cy, now above Ada, must have the larger one.
    EXPECT_GT(*cy->kxContact()->rank(), *ada->kxContact()->rank()) << "the new rank is the service's";
    provider->draggingSessionEnded();
    EXPECT_TRUE(manager->draggedContacts().isEmpty());

    // A drop below the last row puts the dragged favourite last; an empty drag writes nothing.
    manager->setDraggedContacts({cy});
    // A drop position equal to the row count lies after the last row. With two favourites that is
    // position 2, and Cy ends at row 1.
    EXPECT_TRUE(provider->acceptDrop(provider->rowCount()));
    ASSERT_TRUE(TestSupport::runUntil([&] { return names(*provider).value(1) == QStringLiteral("Cy"); }));
    manager->setDraggedContacts({});
    // An empty drag is accepted but moves nothing. The events are processed first, so that a
    // change sent by mistake would have time to show in the order.
    EXPECT_TRUE(provider->acceptDrop(0));
    TestSupport::processEvents();
    EXPECT_EQ(names(*provider), (QStringList{QStringLiteral("Ada"), QStringLiteral("Cy")}));

    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        tab.resize(420, 200);
        tab.show();
        TestSupport::processEvents();
        tab.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/favorites-tab.png"));
    }
}

// A contact dragged out of the list: its badge stands for the pointer, hidden wherever
// the contact would be taken, while a place that refuses it shows the platform's
// not-allowed pointer. The headless platform ends the drag at once; the drag is kept.
TEST_F(ContactListsTest, ADraggedContactHidesThePointerOnlyWhereItWouldBeTaken) {
    load();
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(480, 400);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    auto* provider = tab.dataProvider();
    const int bob = rowOf(*provider, QStringLiteral("Bob"));
    ASSERT_GE(bob, 0);
    auto* table = tab.tableView();
    const QPoint start = table->visualRect(provider->index(bob)).center();
    // Has to exist before the mouse moves, because the drag ends within the event handling and
    // could not be looked at afterwards without it.
    DragKeeper ended;
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, start);
    // Four pixels more than the distance at which a press becomes a drag. With a start distance of
    // 10 the pointer moves 14 to the right and stays at the height of Bob's row.
    const QPoint far = start + QPoint(QApplication::startDragDistance() + 4, 0);
    for (int step = 0; step < 2; ++step) { // the first move arms the drag, the second starts it
        // A move names no button as its cause but reports the left one as held. Without the held
        // button the view would take it for plain hovering.
        QMouseEvent move(QEvent::MouseMove, QPointF(far), table->viewport()->mapToGlobal(QPointF(far)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(table->viewport(), &move);
    }
    TestSupport::processEvents();
    ASSERT_EQ(ended.drags().size(), 1) << "the drag was made";
    const QDrag* drag = ended.drags().first();
    EXPECT_FALSE(drag->pixmap().isNull()) << "with the contact's badge";
    for (const Qt::DropAction taken : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        // A cursor of one fully transparent pixel hides the pointer, leaving only the badge. Qt
        // takes a null pixmap as no cursor set and falls back to its own, which is what the
        // refusing case below relies on.
        const QImage pointer = drag->dragCursor(taken).toImage();
        EXPECT_TRUE(pointer.size() == QSize(1, 1) && pointer.pixelColor(0, 0).alpha() == 0)
            << "hidden where taken: " << int(taken);
    }
    EXPECT_TRUE(drag->dragCursor(Qt::IgnoreAction).isNull()) << "the platform's not-allowed pointer where refused";
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, far);
}

// A favourite change keeps the row's button off until it answers: a changed contact
// until the list is rebuilt with it, a change with nothing to do gives it back at once.
TEST_F(ContactListsTest, TheFavouriteButtonStaysOffUntilTheChangeAnswersOrTheListIsRebuilt) {
    load();
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"), KXContactSourceType::Enterprise);
    ASSERT_TRUE(ada);
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    const int row = rowOf(provider, QStringLiteral("Ada"));
    ASSERT_GE(row, 0);
    ASSERT_FALSE(ada->details().isFavorite());
    int rebuilds = 0;
    QObject::connect(&provider, &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    provider.changeFavoriteFlagForContactAtRow(row);
    // The change is marked as pending as soon as it is asked for, before any event is processed.
    // The second call just below therefore meets a change still under way.
    EXPECT_TRUE(provider.isFavoriteChangePending(ada.get()));
    provider.changeFavoriteFlagForContactAtRow(row);
    // The changed contact reaches the list, which is made again: the button is back.
    ASSERT_TRUE(TestSupport::runUntil([&] { return ada->details().isFavorite(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !provider.isFavoriteChangePending(ada.get()); }));
    // A second toggle would have taken the flag away again. It is still set after the pending mark
    // has gone, so the call made meanwhile had no effect.
    EXPECT_TRUE(ada->details().isFavorite()) << "the second click sent nothing";

    // The drag image is held level with the middle of the row it left.
    EXPECT_EQ(VQX3ContactListTableView::dragImageHotSpot(QRect(0, 76, 300, 38), QPoint(40, 90), QSize(120, 30)),
              QPoint(60, 10));
    // The mask with all action bits set has a name of its own instead of a list of single actions.
    EXPECT_EQ(VQX3ContactsTableViewBaseDataProvider::stringWithDragOperation(Qt::ActionMask), QStringLiteral("Every"));
}

// A call dragged over a contact row lays the drop overlay over it, which fades in 0.5 s
// once the call leaves; the name is drawn with its sort key bold, and in italics when
// there is nothing to sort by.
TEST_F(ContactListsTest, ACallOverARowShowsTheOverlayAndTheNameShowsItsSortKeyBold) {
    load();
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    ASSERT_TRUE(ada);
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(360, 300);
    tab.show();
    auto* provider = tab.dataProvider();
    auto* table = tab.tableView();
    const int row = rowOf(*provider, QStringLiteral("Ada"));
    ASSERT_GE(row, 0);
    const QModelIndex index = provider->index(row);
    EXPECT_EQ(index.data(VQX3ContactsTableViewBaseDataProvider::AttributedNameRole).toString(),
              QStringLiteral("Ada Local"));
    const QVariantList bold = index.data(VQX3ContactsTableViewBaseDataProvider::BoldRangesRole).toList();
    // The range is packed into a point, with x as the start and y as the length. In "Ada Local"
    // the first name is 0, 3 and the last name 4, 5, and the manager's sort order decides which of
    // the two is bold.
    ASSERT_EQ(bold.size(), 1);
    const bool byFirstName = manager->contactsSortOrder() == VQX3Contact::ByFirstName;
    EXPECT_EQ(bold.first().toPoint(), byFirstName ? QPoint(0, 3) : QPoint(4, 5)) << "the part the list sorts by";
    EXPECT_TRUE(index.data(VQX3ContactsTableViewBaseDataProvider::SortableRole).toBool());

    QMimeData call;
    quint64 id = 7;
    // The call is carried as the eight raw bytes of its id in the machine's own byte order, so a
    // reader has to take it back as a quint64.
    call.setData(VQX3ContactsTableViewBaseDataProvider::CallIdPasteboardType,
                 QByteArray(reinterpret_cast<const char*>(&id), sizeof id));
    const QPoint at = table->visualRect(index).center();
    // The enter event comes before the move, as in a real drag, and both go to the viewport, where
    // the view receives its drag events.
    QDragEnterEvent enter(at, Qt::CopyAction, &call, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &call, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(table->callDropRow(), row);
    EXPECT_EQ(table->callDropOverlayOpacity(), 1.0);
    QDragLeaveEvent leave;
    QApplication::sendEvent(table->viewport(), &leave);
    // Leaving sets the overlay's target to 0 at once, but the row stays remembered while the
    // overlay fades, since it still has to be drawn there. Only the end of the fade turns the row
    // negative, which the wait below looks for.
    EXPECT_EQ(table->callDropOverlayTarget(), 0.0);
    EXPECT_EQ(table->callDropRow(), row) << "fading";
    EXPECT_TRUE(TestSupport::runUntil([&] { return table->callDropRow() < 0; }, 2000));
}

namespace {
// The returned list shares ownership of the nodes, so they can still be examined after a menu that
// was created just for this call is gone.
QList<std::shared_ptr<VQX3MenuNode>> nodesOf(VQX3ContactContextMenuController& menu) {
    return menu.contactMenuNode()->children();
}
// Counts only the given nodes and does not go into their children.
qsizetype countOfType(const QList<std::shared_ptr<VQX3MenuNode>>& nodes, qint64 type) {
    return std::count_if(nodes.cbegin(), nodes.cend(), [type](const auto& node) { return node->type() == type; });
}
// Returns the first node with exactly this title, or null. The tests use the null to show that a
// menu does not offer an entry.
std::shared_ptr<VQX3MenuNode> nodeTitled(const QList<std::shared_ptr<VQX3MenuNode>>& nodes, const QString& title) {
    const auto it =
        std::find_if(nodes.cbegin(), nodes.cend(), [&](const auto& node) { return node->title() == title; });
    return it == nodes.cend() ? nullptr : *it;
}
} // namespace

TEST_F(ContactListsTest, TheContactMenuOffersWhatItsTypeAsksForTheContact) {
    load();
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    const auto bob = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(bob);
    using Menu = VQX3ContactContextMenuController;
    const auto menuOf = [](const VQX3ContactPtr& contact, unsigned type) {
        return Menu::create(TestSupport::defaultContainerMainWindowSession(), contact, nullptr, type, {});
    };
    const int bobNumbers = int(bob->callEndpoints().size());
    // Bob needs several numbers, so that a single separator is proved to stand at the end of the
    // numbers and not after each of them.
    ASSERT_GE(bobNumbers, 2);
    // Menu types 0 and 1 hold the numbers and nothing else for a contact outside a group: the node
    // count, the phone count and the number of endpoints all agree.
    for (const unsigned type : {0u, 1u}) {
        const auto nodes = nodesOf(*menuOf(bob, type));
        EXPECT_EQ(nodes.size(), bobNumbers) << type;
        EXPECT_EQ(countOfType(nodes, Menu::PhoneNodeType), bobNumbers) << type;
        EXPECT_EQ(std::count_if(nodes.cbegin(), nodes.cend(), [](const auto& n) { return n->drawSeparator(); }), 1)
            << "a line under the last number";
    }
    const auto full = nodesOf(*menuOf(bob, 3));
    // In the full menu a number appears either as a plain phone node or as one that offers audio
    // and video. The two kinds are added because the check is that each number appears once,
    // whichever form it takes.
    EXPECT_EQ(countOfType(full, Menu::PhoneNodeType) + countOfType(full, Menu::AudioOrVideoPhoneNodeType), bobNumbers);
    EXPECT_FALSE(nodeTitled(full, QStringLiteral("Remove From Call History"))) << "no history entry in a contact list";
    const auto local = nodesOf(*menuOf(ada, 3));
    EXPECT_EQ(countOfType(local, Menu::PhoneNodeType) + countOfType(local, Menu::AudioOrVideoPhoneNodeType), 1);
    EXPECT_EQ(countOfType(local, Menu::MessagingNodeType), 0) << "a local contact with a number only";

    // Opened from the list: one menu at a time, and the list stops scrolling meanwhile.
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    // Opening the menu must send one signal carrying false, and closing it one carrying true.
    // Reading the last signal after the events have run shows that scrolling is on again in the
    // end.
    QSignalSpy scrolling(&provider, &VQX3ContactsTableViewBaseDataProvider::scrollingEnabledChanged);
    provider.openContextMenuForContactAtRow(rowOf(provider, QStringLiteral("Bob")), VQX3ContactContextMenuTypeFull,
                                            nullptr);
    ASSERT_TRUE(provider.contextMenu());
    EXPECT_EQ(provider.contextMenu()->contactIndex(), rowOf(provider, QStringLiteral("Bob")));
    EXPECT_EQ(scrolling.count(), 1);
    EXPECT_FALSE(scrolling.at(0).at(0).toBool());
    provider.contextMenu()->closeMenu();
    TestSupport::processEvents();
    EXPECT_TRUE(scrolling.last().at(0).toBool());
    // The menu is shown half the row's width less its own from the row's left, 5 below.
    EXPECT_EQ(VQX3ContactsTableViewBaseDataProvider::contextMenuAnchorRect(QRectF(0, 0, 400, 38), 200),
              QRectF(0, 5, 400, 38));
    // The left edge is 10 + 300 / 2 - 200 = -40 and the top 76 + 5 = 81, while width and height
    // stay those of the row. In the case above, 400 / 2 - 200 gives 0.
    EXPECT_EQ(VQX3ContactsTableViewBaseDataProvider::contextMenuAnchorRect(QRectF(10, 76, 300, 38), 200),
              QRectF(-40, 81, 300, 38));
}

// The full menu of a list's contact offers its details and its removal; a member row's
// menus, whatever their type, take the contact out of its group; "Add to Group" lists
// the groups, one that already holds the contact shown but not offered.
TEST_F(ContactListsTest, AContactsMenuOffersItsDetailsAndAMemberRowTakesTheContactOutOfItsGroup) {
    load();
    // Makes a default container that hands out this test's manager, so menu code that asks the
    // container for the contacts manager works on the contacts added here.
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(QStringLiteral("contacts"), manager)})
        ->makeDefault();
    // Resets the default container in a destructor, so it also happens when an ASSERT returns
    // early. Locals are destroyed in reverse order, so the provider and the menus declared further
    // down go before the container does.
    struct Cleanup {
        ~Cleanup() { VQX3Container::resetDefaultContainer(); }
    } cleanup;
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("+4711111111"));
    const auto bob = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(ada && bob);
    using Menu = VQX3ContactContextMenuController;
    const auto full = nodesOf(*Menu::create(TestSupport::defaultContainerMainWindowSession(), ada, nullptr,
                                            VQX3ContactContextMenuTypeFull, {}));
    const auto details = nodeTitled(full, QStringLiteral("Open Contact Details"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->type(), Menu::CommandNodeType);
    EXPECT_TRUE(details->drawSeparator());
    ASSERT_TRUE(nodeTitled(full, QStringLiteral("Remove Contact")));
    EXPECT_FALSE(nodeTitled(full, QStringLiteral("Add to Group"))) << "no enterprise contact matches a local one";
    EXPECT_FALSE(nodeTitled(nodesOf(*Menu::create(TestSupport::defaultContainerMainWindowSession(), ada, nullptr,
                                                  VQX3ContactContextMenuTypeAudioCall, {})),
                            details->title()));

    // Shown from the list next to its row.
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    QWidget anchor;
    anchor.resize(300, 40);
    anchor.show();
    provider.openContextMenuForContactAtRow(rowOf(provider, QStringLiteral("Ada")), VQX3ContactContextMenuTypeFull,
                                            &anchor);
    ASSERT_TRUE(provider.contextMenu() && provider.contextMenu()->window());
    ASSERT_TRUE(TestSupport::runUntil([&] { return provider.contextMenu()->window()->isVisible(); }));
    EXPECT_EQ(provider.contextMenu()->ownerRowView(), &anchor);
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        provider.contextMenu()->window()->grab().save(QString::fromLocal8Bit(folder) +
                                                      QStringLiteral("/contact-list-full-menu.png"));
    }
    provider.closeContextMenu();

    // A group of the server holding Bob.
    SimulatedDeployment::shared().store<SimulatedContactGroups>().create(listsUser, QStringLiteral("Team"),
                                                                         {bob->kxContact()->contactId()});
    // The group is created on the server and reaches the manager through its own update, so the
    // test waits for it before taking the first group.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedContactGroups().isEmpty(); }, 5000));
    const auto team = manager->sortedContactGroups().first();
    ASSERT_TRUE(team->containsContact(bob));
    ASSERT_TRUE(team->canDeleteContact());
    // Each type is built twice for the same contact, with the group and without it. The removal
    // entry must depend on the group alone and stand last in the menu.
    for (const unsigned type : {0u, 1u, 3u}) {
        const auto inGroup =
            nodesOf(*Menu::create(TestSupport::defaultContainerMainWindowSession(), bob, nullptr, type, {}, team));
        ASSERT_FALSE(inGroup.isEmpty());
        EXPECT_EQ(inGroup.last()->title(), QStringLiteral("Remove from Group")) << type;
        EXPECT_EQ(inGroup.last()->type(), Menu::CommandNodeType) << type;
        EXPECT_FALSE(nodeTitled(
            nodesOf(*Menu::create(TestSupport::defaultContainerMainWindowSession(), bob, nullptr, type, {}, nullptr)),
            QStringLiteral("Remove from Group")))
            << type;
    }
    // "Add to Group": a placeholder at once, then the groups as they are reported.
    auto bobsMenu = Menu::create(TestSupport::defaultContainerMainWindowSession(), bob, nullptr,
                                 VQX3ContactContextMenuTypeFull, {});
    const auto add = nodeTitled(nodesOf(*bobsMenu), QStringLiteral("Add to Group"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->type(), Menu::AddToGroupNodeType);
    EXPECT_FALSE(add->drawSeparator());
    // Until the groups are reported there is one child with an empty title. The menu is kept in a
    // variable, unlike the ones made for a single check, because its node is filled in later.
    ASSERT_EQ(add->children().size(), 1);
    EXPECT_TRUE(add->children().first()->title().isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return add->children().first()->title() == QStringLiteral("Team"); }));
    const auto teamNode = add->children().first();
    EXPECT_EQ(teamNode->type(), Menu::GroupNodeType);
    EXPECT_EQ(teamNode->identifier(), QStringLiteral("Team"));
    EXPECT_FALSE(teamNode->enabled()) << "the group holds Bob already";
    // The tooltip is a function that may be unset, so it is checked before it is called.
    ASSERT_TRUE(teamNode->customTooltipMessageBlock());
    EXPECT_EQ(teamNode->customTooltipMessageBlock()(), QStringLiteral("The contact is already in this group"));

    // A dragged group leaves no drag behind it: once the list deselects, its group rows
    // fold and unfold again.
    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    VQX3ContactListTableView table(0, session->sharedAudioFeatureManager(), session->sharedVideoFeatureManager());
    table.setProvider(&provider);
    provider.refreshContactsList();
    int groupRow = -1;
    for (std::size_t i = 0; i < provider.rows().size(); ++i) {
        if (provider.rows()[i].kind == VQX3ContactListRow::Kind::Group) {
            groupRow = int(i);
        }
    }
    ASSERT_GE(groupRow, 0);
    // Clearing an empty selection would change nothing, so the group row is selected first.
    table.selectionModel()->select(provider.index(groupRow), QItemSelectionModel::ClearAndSelect);
    // The caller owns the mime data. Only the side effect matters here, the manager's switch to
    // dragging a group, so the data is deleted at once.
    delete provider.mimeData({provider.index(groupRow)});
    EXPECT_EQ(manager->draggingState(), VQX3ContactsDraggingState::ContactGroup);
    table.clearSelection();
    EXPECT_EQ(manager->draggingState(), VQX3ContactsDraggingState::Contacts);
    const bool expanded = team->expanded();
    provider.expandGroupAtRow(groupRow);
    // The group would not have toggled while the manager was still in the group dragging state.
    // The change shows that clearing the selection really ended that state.
    EXPECT_NE(team->expanded(), expanded);
}

TEST_F(ContactListsTest, ASearchOfTheDirectoryListsThePeopleFoundByNameAndByNumber) {
    load(true);
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    // Runs one search to its end and returns the names from the directory part. The local and the
    // enterprise search finish separately, so both must be over, and the events are processed so
    // that the rows hold the final results.
    const auto search = [&](const QString& phrase) {
        manager->searchPhrase(phrase);
        EXPECT_TRUE(TestSupport::runUntil(
            [&] { return !manager->isEnterpriseSearching() && !manager->isLocalSearching(); }, 10000));
        TestSupport::processEvents();
        QStringList directory;
        bool inDirectory = false;
        for (const auto& row : provider.rows()) {
            if (row.kind == VQX3ContactListRow::Kind::SearchHeader) {
                // Each search header starts a new part of the list, and section 1 is the
                // directory. A contact found locally stands under another header and is left out.
                inDirectory = row.section == 1;
            } else if (inDirectory && row.contact) {
                directory << row.contact->displayName();
            }
        }
        return directory;
    };
    const QStringList byName = search(QStringLiteral("castillo"));
    EXPECT_TRUE(byName.contains(QStringLiteral("Carol Castillo"))) << byName.join(", ").toStdString();
    EXPECT_TRUE(byName.contains(QStringLiteral("Chloe Castillo"))) << byName.join(", ").toStdString();
    EXPECT_EQ(provider.rows().front().kind, VQX3ContactListRow::Kind::SearchHeader);
    const QStringList byNumber = search(QStringLiteral("5550101003"));
    // An exact comparison, unlike the one for the name: the digits must find Carol and nobody else
    // in the directory.
    EXPECT_EQ(byNumber, QStringList{QStringLiteral("Carol Castillo")});
    // A directory result asks for the savable contact's form, not the contact's.
    struct Delegate : VQX3ContactsTableViewDataProviderDelegate {
        // Two separate fields tell which of the two requests arrived. Either one alone would not
        // show that the other was not sent as well.
        VQX3ContactPtr savable, saved;
        void contactsTableViewDataProviderDidRequestDetailsForSavableContact(VQX3ContactsTableViewBaseDataProvider&,
                                                                             const VQX3ContactPtr& c) override {
            savable = c;
        }
        void contactsTableViewDataProviderDidRequestDetailsForContact(VQX3ContactsTableViewBaseDataProvider&,
                                                                      const VQX3ContactPtr& c) override {
            saved = c;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    provider.setDelegate(delegate);
    int carol = -1;
    // The last search left only Carol in the directory part, so the last contact row of section 1
    // is hers.
    for (std::size_t i = 0; i < provider.rows().size(); ++i) {
        if (provider.rows()[i].contact && provider.rows()[i].section == 1) {
            carol = int(i);
        }
    }
    ASSERT_GE(carol, 0);
    provider.openDetailsForContactAtRow(carol);
    EXPECT_TRUE(delegate->savable);
    EXPECT_FALSE(delegate->saved);

    // Clearing the results empties the list at once.
    manager->clearSearchResults();
    // No events are processed after the clearing, so the rows must already be gone when the call
    // returns.
    EXPECT_EQ(provider.rowCount(), 0);
}

// The group row's chevron says what it does and does it, even right after the group was
// dragged (a click on the row then leaves the group as it is).
TEST_F(ContactListsTest, TheGroupsChevronTellsAndTogglesItsGroupAlsoAfterADrag) {
    load();
    const auto bob = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(bob);
    SimulatedDeployment::shared().store<SimulatedContactGroups>().create(listsUser, QStringLiteral("Crew"),
                                                                         {bob->kxContact()->contactId()});
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedContactGroups().isEmpty(); }, 5000));
    const auto crew = manager->sortedContactGroups().first();
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(480, 400);
    tab.show();
    auto* provider = qobject_cast<VQX3ContactsTableViewDataProvider*>(tab.dataProvider());
    ASSERT_TRUE(provider);
    provider->refreshContactsList();
    // Looked up anew at each use, because folding or refreshing the list can move the group's row.
    const auto groupRow = [&] {
        for (std::size_t i = 0; i < provider->rows().size(); ++i) {
            if (provider->rows()[i].kind == VQX3ContactListRow::Kind::Group) {
                return int(i);
            }
        }
        return -1;
    };
    ASSERT_GE(groupRow(), 0);
    const bool before = crew->expanded();
    // The chevron button belongs to the view that is laid over the hovered row, so the row has to
    // be hovered before the button can be found.
    tab.tableView()->setHoveredIndex(provider->index(groupRow()));
    auto* view = qobject_cast<VQX3ContactGroupListRowView*>(tab.tableView()->hoverView());
    ASSERT_TRUE(view);
    auto* chevron = view->findChild<VQX3HoverButton*>(VQX3AutomationContactGroupListChevronButtonIdentifier);
    ASSERT_TRUE(chevron && chevron->isVisible());
    const auto tooltipFor = [](bool expanded) {
        return expanded ? QStringLiteral("Close contact group.") : QStringLiteral("Open contact group.");
    };
    EXPECT_EQ(chevron->customToolTip(), tooltipFor(before));
    EXPECT_EQ(chevron->accessibleName(), tooltipFor(before));
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        tab.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/contact-group-row.png"));
    }

    // Puts the manager into the state a group drag leaves behind, without making a drag. The row
    // click is then ignored, while the chevron must toggle the group and set the state back to
    // contacts.
    manager->setDraggingState(VQX3ContactsDraggingState::ContactGroup);
    provider->expandGroupAtRow(groupRow());
    EXPECT_EQ(crew->expanded(), before) << "a row click during a group drag changes nothing";
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_NE(crew->expanded(), before);
    EXPECT_EQ(manager->draggingState(), VQX3ContactsDraggingState::Contacts);
    // The row is hovered again and the view fetched again after the toggle, because the list may
    // have been rebuilt and the earlier pointer must not be relied on.
    tab.tableView()->setHoveredIndex(provider->index(groupRow()));
    view = qobject_cast<VQX3ContactGroupListRowView*>(tab.tableView()->hoverView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->chevronButton()->customToolTip(), tooltipFor(!before));

    // The group's buttons show their pictures and are read by their words.
    EXPECT_EQ(view->callButton()->normalImage(),
              VQX3ToolkitImages::imageNamed(QStringLiteral("contact-action-phone-normal")));
    EXPECT_EQ(view->moreButton()->hoverImage(),
              VQX3ToolkitImages::imageNamed(QStringLiteral("contact-action-more-hover")));
    EXPECT_EQ(view->callButton()->accessibleName(), QStringLiteral("Call"));

    // A conversation with a group none of whose members has a messaging address still
    // says who is left out; its OK starts nothing.
    QWidget mainWindow;
    // The object name marks this widget as the main window for code that looks the main window up
    // by its identifier.
    mainWindow.setObjectName(VQX3NSWindowExtension::MainWindowIdentifier);
    mainWindow.resize(480, 400);
    mainWindow.show();
    // Sent directly in place of a button click, with an empty list of members to talk to and Bob
    // as the one left out.
    emit view->groupConversationRequested(provider->index(groupRow()), {}, {bob});
    const auto open = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_FALSE(open.isEmpty());
    EXPECT_EQ(open.last()->title(), QStringLiteral("Invalid Messaging Address"));
    // While the question is open, the list's window ignores right clicks, so no row menu can open
    // over rows the question is about. Pressing the alert's button must lift this again, or the
    // lists would stay without menus.
    EXPECT_TRUE(VQX3NSWindowExtension::ignoresRightClick(tab.window()));
    open.last()->pressButton(0);
    EXPECT_FALSE(VQX3NSWindowExtension::ignoresRightClick(tab.window()));
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    // The group's call button offers its member's numbers first; nothing is called yet.
    ASSERT_TRUE(tab.tap2CallMainController()) << "made with the list";
    EXPECT_FALSE(tab.tap2CallMainController()->isOpen());
    QTest::mouseClick(view->callButton(), Qt::LeftButton);
    auto menu = tab.tap2CallMainController()->contextMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isMenuOpen());
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu->menuWindow()->isVisible(); }));
    // Closed here because the menu window would otherwise still be open when the tab goes away.
    menu->menuWindow()->close();
}

// Each chevron shows the picture of its state: on a group at rest and, white, under the pointer; white on
// the section headers; the pair turns as the group or section opens.
TEST_F(ContactListsTest, TheChevronsShowThePicturesOfTheirState) {
    load();
    const auto bob = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(bob);
    SimulatedDeployment::shared().store<SimulatedContactGroups>().create(listsUser, QStringLiteral("Crew"),
                                                                         {bob->kxContact()->contactId()});
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedContactGroups().isEmpty(); }, 5000));
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(480, 400);
    tab.show();
    auto* provider = qobject_cast<VQX3ContactsTableViewDataProvider*>(tab.dataProvider());
    ASSERT_TRUE(provider);
    provider->refreshContactsList();
    auto* table = tab.tableView();
    auto* delegate = qobject_cast<VQX3ContactListRowDelegate*>(table->rowDelegate());
    ASSERT_TRUE(delegate);
    using Kind = VQX3ContactListRow::Kind;
    // Gives the first row of a kind, or -1. It is asked again for the group at each step, since
    // toggling can change the rows.
    const auto rowOfKind = [&](Kind kind) {
        for (std::size_t i = 0; i < provider->rows().size(); ++i) {
            if (provider->rows()[i].kind == kind) {
                return int(i);
            }
        }
        return -1;
    };
    // The chevron's box as the row paints it, and the same box with only the tile and the named picture.
    const auto painted = [&](int row, bool hovered) {
        // Paints one row through the delegate into an image of its own, as if the row began at 0,
        // 0, and cuts out the chevron's box. In a group row 480 wide the tile ends at x 469 and
        // the box covers 441 to 464. In a header it covers 445 to 468. The hover is set first,
        // because the delegate chooses the picture by it.
        const QModelIndex index = provider->index(row);
        table->setHoveredIndex(hovered ? index : QModelIndex());
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(), table->visualRect(index).size());
        option.widget = table;
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, index);
        }
        const bool group = provider->rows()[std::size_t(row)].kind == Kind::Group;
        const QRect tile = group ? option.rect.adjusted(10, 4, -10, -4) : option.rect.adjusted(10, 10, -10, 0);
        return image.copy(QRect(tile.right() - (group ? 28 : 24), tile.top(), 24, tile.height()));
    };
    // Builds the reference from the painted box itself: its corner pixel gives the tile's colour
    // and the named picture is drawn in the middle. A picture 16 wide starts at (24 - 16) / 2 = 4.
    // The images are compared exactly, so a shifted picture, or a further mark in the box, fails
    // the test.
    const auto expected = [](const QImage& box, const QString& name) {
        const QImage picture = VQX3ToolkitImages::imageNamed(name);
        EXPECT_FALSE(picture.isNull()) << name.toStdString();
        QImage image(box.size(), box.format());
        image.fill(box.pixel(0, 0)); // the tile's colour
        QPainter painter(&image);
        painter.drawImage(QPointF((24 - picture.width()) / 2.0, (image.height() - picture.height()) / 2.0), picture);
        return image;
    };
    const int group = rowOfKind(Kind::Group);
    const int header = rowOfKind(Kind::SectionHeader);
    ASSERT_GE(group, 0);
    ASSERT_GE(header, 0);
    const auto crew = manager->sortedContactGroups().first();
    // The first turn checks the state the group starts in and the second the opposite one,
    // whichever came first. After two toggles the group is as it was, so the header's row number
    // taken above still holds.
    for (int turn = 0; turn < 2; ++turn) {
        const bool open = crew->expanded();
        const QString rest = open ? QStringLiteral("contact-hide-n") : QStringLiteral("contact-expand-n");
        const QString white = open ? QStringLiteral("contact-list-chevron-white-hide")
                                   : QStringLiteral("contact-list-chevron-white-show");
        QImage box = painted(rowOfKind(Kind::Group), false);
        EXPECT_EQ(box, expected(box, rest)) << "group at rest, open " << open;
        box = painted(rowOfKind(Kind::Group), true);
        EXPECT_EQ(box, expected(box, white)) << "group under the pointer, open " << open;
        provider->expandGroupAtRow(rowOfKind(Kind::Group));
        ASSERT_NE(crew->expanded(), open);
    }
    const bool headerOpen = provider->index(header).data(VQX3ContactsTableViewBaseDataProvider::ExpandedRole).toBool();
    const QImage box = painted(header, false);
    EXPECT_EQ(box, expected(box, headerOpen ? QStringLiteral("contact-list-chevron-white-hide")
                                            : QStringLiteral("contact-list-chevron-white-show")));
}

// A group just made comes to the top of the list once the list has its row.
TEST_F(ContactListsTest, AGroupNamedByTheChangeComesToTheTopOfTheList) {
    load();
    // Extra contacts make the list taller than the tab, which is only 60 high further down.
    // Without them the list could not be scrolled away from the group.
    for (const QString& name : {QStringLiteral("Ada"), QStringLiteral("Ben"), QStringLiteral("Cy")}) {
        addLocal(name, QString());
    }
    const auto bob = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(bob);
    SimulatedDeployment::shared().store<SimulatedContactGroups>().create(listsUser, QStringLiteral("Crew"),
                                                                         {bob->kxContact()->contactId()});
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedContactGroups().isEmpty(); }, 5000));
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(320, 60);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    auto* provider = qobject_cast<VQX3ContactsTableViewDataProvider*>(tab.dataProvider());
    provider->refreshContactsList();
    auto* table = tab.tableView();
    table->scrollToBottom();
    // Asks the view which row lies just inside its top left corner, so the result reflects the
    // scroll position and not only the model.
    const auto topRowKind = [&] {
        return VQX3ContactListRow::Kind(
            table->indexAt(QPoint(5, 2)).data(VQX3ContactsTableViewBaseDataProvider::KindRole).toInt());
    };
    ASSERT_NE(topRowKind(), VQX3ContactListRow::Kind::Group);
    {
        // An object that is neither a name nor a group changes nothing.
        TestSupport::LogCapture log;
        QSignalSpy resets(provider, &QAbstractItemModel::modelReset);
        // A number is neither a name nor a group and is dropped before any work: no group is
        // logged and the model is not reset. The name in the next call is accepted even though no
        // group has it, which the log shows.
        provider->refreshContactGroupsList(QVariant(42));
        EXPECT_TRUE(log.textsAt(KXULogLevel::Debug).filter(QStringLiteral(" 1 - ")).isEmpty()) << "no groups logged";
        EXPECT_EQ(resets.count(), 0);
        provider->refreshContactGroupsList(QStringLiteral("Nobody"));
        EXPECT_FALSE(log.textsAt(KXULogLevel::Debug).filter(QStringLiteral(" 1 - ")).isEmpty());
    }
    // The main window hands the tab each change of the groups.
    tab.refreshContactGroupsList(QStringLiteral("Nobody"));
    TestSupport::processEvents();
    EXPECT_NE(topRowKind(), VQX3ContactListRow::Kind::Group) << "no group of that name";
    // The list scrolls once the named group has its row, so the test waits for the position
    // instead of reading it directly after the call.
    tab.refreshContactGroupsList(QStringLiteral("Crew"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return topRowKind() == VQX3ContactListRow::Kind::Group; }));
    // A change that names the group itself brings it up too.
    table->scrollToBottom();
    ASSERT_NE(topRowKind(), VQX3ContactListRow::Kind::Group);
    // Here the variant carries the group object in place of its name, and the result must be the
    // same.
    tab.refreshContactGroupsList(QVariant::fromValue(manager->sortedContactGroups().first()));
    EXPECT_TRUE(TestSupport::runUntil([&] { return topRowKind() == VQX3ContactListRow::Kind::Group; }));
}

// A right click on a row brings its window forward and opens the row's menu (a group's
// own menu on a group row), unless the window is asking a question about its rows.
TEST_F(ContactListsTest, ARightClickOpensTheRowsMenuUnlessTheWindowIgnoresRightClicks) {
    load();
    const auto bob = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(bob);
    SimulatedDeployment::shared().store<SimulatedContactGroups>().create(listsUser, QStringLiteral("Crew"),
                                                                         {bob->kxContact()->contactId()});
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedContactGroups().isEmpty(); }, 5000));
    VQX3ContactsListViewController tab(false, TestSupport::defaultContainerMainWindowSession(), manager);
    tab.resize(480, 400);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    auto* provider = qobject_cast<VQX3ContactsTableViewDataProvider*>(tab.dataProvider());
    provider->refreshContactsList();
    auto* table = tab.tableView();
    const auto rowOfKind = [&](VQX3ContactListRow::Kind kind) {
        for (std::size_t i = 0; i < provider->rows().size(); ++i) {
            if (provider->rows()[i].kind == kind) {
                return int(i);
            }
        }
        return -1;
    };
    const int contactRow = rowOfKind(VQX3ContactListRow::Kind::Contact);
    const int groupRow = rowOfKind(VQX3ContactListRow::Kind::Group);
    ASSERT_GE(contactRow, 0);
    ASSERT_GE(groupRow, 0);
    // Sends the context menu event to the viewport at the middle of the row, with the matching
    // global position. Nothing else is simulated, so what follows comes from the list's own
    // handling of this event.
    const auto rightClick = [&](int row) {
        const QPoint at = table->visualRect(provider->index(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
    };
    QSignalSpy groupMenus(table, &VQX3ContactListTableView::groupMenuRequested);

    // The same flag an open question sets on the window. Both kinds of row are tried, because a
    // contact row's menu comes from the provider, while a group row only emits a request that the
    // tab answers.
    VQX3NSWindowExtension::setIgnoresRightClick(tab.window(), true);
    rightClick(contactRow);
    rightClick(groupRow);
    EXPECT_FALSE(provider->contextMenu()) << "no menu while the window ignores right clicks";
    EXPECT_EQ(groupMenus.count(), 0);

    VQX3NSWindowExtension::setIgnoresRightClick(tab.window(), false);
    rightClick(contactRow);
    ASSERT_TRUE(provider->contextMenu());
    EXPECT_TRUE(TestSupport::runUntil([&] { return provider->contextMenu()->menuWindow()->isVisible(); }));
    // The contact's menu is closed before the group row is tried, so that the two menus do not
    // meet.
    provider->closeContextMenu();
    rightClick(groupRow);
    EXPECT_EQ(groupMenus.count(), 1);
    // The group's menu window, below its button, with the three entries; the row keeps
    // its highlight meanwhile; a right click again closes it.
    ASSERT_TRUE(tab.groupMenuWindow());
    EXPECT_TRUE(TestSupport::runUntil([&] { return tab.groupMenuWindow()->isVisible(); }));
    EXPECT_TRUE(tab.isGroupMenuOpen());
    // The tab remembers the row while its menu is open, and the row goes back to -1 when the menu
    // closes.
    EXPECT_EQ(tab.groupMenuRow(), groupRow);
    EXPECT_EQ(tab.groupMenuWindow()->edgeMask(), VQX3PopoverPlacement::Below);
    QStringList entries;
    for (const auto& node : tab.groupMenuWindow()->rootMenuNode()->children()) {
        entries << node->title();
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Edit Group Name"), QStringLiteral("Add Contact to Group"),
                                    QStringLiteral("Remove Group")}));
    EXPECT_TRUE(tab.groupMenuWindow()->rootMenuNode()->children().at(1)->drawSeparator());
    // With the menu open, a right click on the same row closes it and does not open it a second
    // time.
    rightClick(groupRow);
    EXPECT_FALSE(tab.isGroupMenuOpen());
    EXPECT_EQ(tab.groupMenuRow(), -1);
}

// The search field searches what the user typed once the typing pauses; Escape ends
// it; what reaches the directory matches only what it spells.
TEST_F(ContactListsTest, TheSearchFieldFindsTheDirectoryPeopleByWhatIsTypedAndEscapeEndsIt) {
    load(true);
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), manager);
    // Counts what the search controller reports, so the test can tell keystrokes, searches
    // actually started and cancellations apart.
    struct Host : VQX3UnifiedSearchViewControllerDelegate {
        int typed = 0, started = 0, cancelled = 0;
        void didStartType() override { ++typed; }
        void didStartSearch() override { ++started; }
        void didCancelSearch() override { ++cancelled; }
    };
    auto host = std::make_shared<Host>();
    QLineEdit field;
    VQX3UnifiedSearchViewController search(
        &field, manager,
        std::make_shared<VQX3UnifiedSearchViewController::Actions>(TestSupport::defaultContainerMainWindowSession()),
        host);
    // Names from all parts of the result, local and directory alike, in contrast to the directory
    // search test.
    const auto shown = [&] {
        QStringList names;
        for (const auto& row : provider.rows()) {
            if (row.contact) {
                names << row.contact->displayName();
            }
        }
        return names;
    };
    // Types a text and follows it to the result. The search must still be pending right after the
    // last key, then start by itself after the pause, and both searches must end before the rows
    // are read.
    const auto typeAndWait = [&](const QString& text) {
        QTest::keyClicks(&field, text);
        EXPECT_TRUE(search.isSearchPending()) << "the search waits for a pause";
        EXPECT_TRUE(TestSupport::runUntil([&] { return !search.isSearchPending(); }, 2000));
        EXPECT_TRUE(TestSupport::runUntil(
            [&] { return !manager->isEnterpriseSearching() && !manager->isLocalSearching(); }, 10000));
        TestSupport::processEvents();
    };
    typeAndWait(QStringLiteral("car"));
    EXPECT_EQ(search.searchState(), VQX3UnifiedSearchViewController::Typing);
    // Three letters give three reports of typing but only one search, since each key puts the
    // start off again.
    EXPECT_EQ(host->typed, 3) << "each keystroke";
    EXPECT_EQ(host->started, 1) << "one search after the pause";
    EXPECT_TRUE(shown().contains(QStringLiteral("Carol Castillo"))) << shown().join(", ").toStdString();

    // Filter characters and a backslash are searched as the letters they are.
    for (const QString& phrase : {QStringLiteral("*)("), QStringLiteral("car\\"), QStringLiteral("*")}) {
        // The field is emptied first so that each phrase is searched alone and not appended to the
        // one before.
        field.clear();
        typeAndWait(phrase);
        // If the characters worked as a filter, "*" would match everyone, Carol included. Read as
        // plain text, none of the three phrases is part of her entry.
        EXPECT_FALSE(shown().contains(QStringLiteral("Carol Castillo")))
            << phrase.toStdString() << ": " << shown().join(", ").toStdString();
    }

    // Escape must do all of it at once: report the cancellation, empty the field, return to idle
    // and leave no search waiting.
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(host->cancelled, 1);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(search.searchState(), VQX3UnifiedSearchViewController::Idle);
    EXPECT_FALSE(search.isSearchPending());

    // In message-search mode the phrase goes to the messaging search, not to contacts.
    QStringList messageSearches;
    struct Search final : VQX3UnifiedSearchViewController::MessageSearch {
        // Keeps a reference to the test's list, so the phrases can be read there after the object
        // has been handed to the controller.
        explicit Search(QStringList& phrases) : phrases(phrases) {}
        void searchPhrase(const QString& phrase) override { phrases << phrase; }
        QStringList& phrases;
    };
    search.setMessageSearch(std::make_shared<Search>(messageSearches));
    search.setQibMessagesSearchActive(true);
    typeAndWait(QStringLiteral("lunch"));
    EXPECT_EQ(messageSearches, QStringList{QStringLiteral("lunch")});
    // One search for "car" and one for each of the three phrases make 4. The word typed in message
    // search mode must not add a fifth.
    EXPECT_EQ(host->started, 1 + 3) << "no contact search in message-search mode";
}

} // namespace contact_lists
