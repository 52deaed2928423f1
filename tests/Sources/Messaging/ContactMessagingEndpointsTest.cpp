/*
 * Checks which messaging addresses a contact offers and how a panel and a menu use them, against a
 * manager signed in to the shared simulated server. Addresses are checked per provider, type 0
 * being the messaging server and type 1 the cloud service, and the resulting lists are stored in
 * the contact. Enabled providers decide which endpoints appear, while available ones decide the
 * default address and the actions. Manager and server are therefore set up before a contact is
 * asked. The last two tests carry this into the add-participants panel and the contact's
 * conversation menu.
 */
#include "Sources/Messaging/VQX3ConversationMenuSelection.h"
#include "Sources/Messaging/VQX3ParticipantSelectionMenuViewController.h"
#include "Sources/Messaging/VQX3QIBConversationPopUpMenuViewController.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include <QListView>
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "MessagingUserFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Its own namespace: the suite's files are compiled together.
namespace ContactMessagingEndpointsTesting {
using TestSupport::runUntil;

namespace {
const QString alice = QStringLiteral("alice@demo.lorimel.test");
// The messaging server routes the user's own domain; the cloud service reaches any
// address.
const QString bob = QStringLiteral("bob@demo.lorimel.test");
const QString bobChat = QStringLiteral("bob.chat@demo.lorimel.test");
const QString bobAway = QStringLiteral("bob@away.test");
const QString bobAwayChat = QStringLiteral("bob.chat@away.test");

std::shared_ptr<VQX3Contact> makeContact(const QStringList& mails, const QStringList& ims, const QString& firstName,
                                         std::shared_ptr<const VQX3ContactsMessaging> messaging) {
    KXContactData data;
    data.contactId = QStringLiteral("endpoints-") + mails.join(QLatin1Char(',')) + ims.join(QLatin1Char(','));
    data.firstName = firstName;
    for (qsizetype i = 0; i < mails.size(); ++i) {
        // Work first, then Home: the e-mail address shown is the first one.
        data.emailAddresses.append(
            {mails.at(i), i == 0 ? KXContactEmailAddressType::Work : KXContactEmailAddressType::Home, true});
    }
    for (const auto& im : ims) {
        data.IMAddresses.append({im, QStringLiteral("chat"), true});
    }
    return VQX3Contact::create(KXContact::create(data), false, std::move(messaging));
}

QStringList addressesOf(const QList<VQX3ContactEndpoint>& endpoints) {
    QStringList addresses;
    for (const auto& endpoint : endpoints) {
        EXPECT_EQ(endpoint.endpointType(), unsigned(VQX3ContactEndpoint::Messaging));
        addresses.append(endpoint.address());
    }
    return addresses;
}

} // namespace

// A contact's messaging endpoints against the signed-in user's messaging manager on the
// simulated messaging server.
class ContactMessagingEndpointsTest : public testing::Test {
protected:
    void SetUp() override {
        MessagingUserFixture::useLocalPreferences();
        bool running = false;
        const auto messaging = MessagingUserFixture::start(alice, &running);
        service = messaging.service;
        manager = messaging.manager;
        // The result is tested last, after the members are assigned, because TearDown() runs even
        // after a fatal failure here and works with the manager.
        ASSERT_TRUE(running);
    }
    void TearDown() override {
        // Some cases end with a provider switched off, and the server is shared, so both are
        // brought back for the next test.
        setAvailable(0, true);
        setAvailable(1, true);
    }
    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }
    void setAvailable(unsigned type, bool available) {
        if (server().isProviderAvailable(int(type)) == available) {
            return;
        }
        server().setProviderAvailable(int(type), available);
        // The manager learns of the change in its own time. Returning before it has caught up
        // would let the next check run against the old availability.
        ASSERT_TRUE(runUntil([&] { return manager->serviceAvailableForProviderType(type) == available; }));
    }

    // A contact of the user's sign-in, whose messaging side is the user's messaging
    // manager while signed in.
    std::shared_ptr<VQX3Contact> contactWith(const QStringList& mails, const QStringList& ims,
                                             const QString& firstName = QStringLiteral("Bob")) const {
        return makeContact(mails, ims, firstName, messaging);
    }

    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    bool signedIn = true;
    // The manager is looked up through a function at call time, because this member is initialised
    // before SetUp() has set a manager. It also lets a test clear signedIn, after which its
    // contacts find no address validation.
    const std::shared_ptr<const VQX3ContactsMessaging> messaging =
        std::make_shared<VQX3ContactsMessaging>([this]() -> std::shared_ptr<VQX3MessagingAddressValidation> {
            return signedIn && manager ? manager->addressValidation() : nullptr;
        });
};

TEST_F(ContactMessagingEndpointsTest, TheEndpointRules) {
    struct Case {
        const char* name;
        QStringList mails;
        QStringList ims;
        // The two sets differ in effect: a provider that is enabled but down still adds endpoints,
        // yet it cannot supply the default address.
        QSet<unsigned> enabled;
        QSet<unsigned> available;
        // Lists stored before the contact is asked (a run of the full validation).
        QHash<unsigned, QStringList> stored;
        QStringList endpoints;
        QString defaultAddress;
    };
    const QSet<unsigned> both{0u, 1u};
    // Provider 0 accepts addresses at the user's own domain and prefers mails: with bobAway as
    // mail and bobChat as messaging address, the mail fails and bobChat is the result. Provider 1
    // takes foreign domains too and puts messaging addresses first, so bobAwayChat comes before
    // bobAway. With both enabled, type 0 leads: the stored lists {bob} and {bobAway} give bob,
    // bobAway, and the default is bob until type 0 goes down, when it becomes bobAway.
    const QList<Case> cases{
        {"a mail at the routable domain, checked locally", {bob}, {}, both, both, {}, {bob}, bob},
        {"the messaging server offers the mails and not the messaging addresses",
         {bob},
         {bobChat},
         {0u},
         both,
         {},
         {bob},
         bob},
        {"without a valid mail the messaging server offers the messaging addresses",
         {bobAway},
         {bobChat},
         {0u},
         both,
         {},
         {bobChat},
         bobChat},
        {"valid only for the cloud service, which is not enabled", {bobAway}, {}, {0u}, both, {}, {}, QString()},
        {"the cloud service offers the messaging addresses, then the mails",
         {bobAway},
         {bobAwayChat},
         {1u},
         both,
         {},
         {bobAwayChat, bobAway},
         bobAwayChat},
        {"an address that is both a mail and a messaging address is one endpoint",
         {bob},
         {bob},
         {1u},
         both,
         {},
         {bob},
         bob},
        {"nothing valid anywhere", {bobAway}, {}, both, both, {{0u, {}}, {1u, {}}}, {}, QString()},
        {"the default goes through the most wanted available provider",
         {bob, bobAway},
         {},
         both,
         both,
         {{0u, {bob}}, {1u, {bobAway}}},
         {bob, bobAway},
         bob},
        {"with the messaging server down the cloud service's address is the default",
         {bob, bobAway},
         {},
         both,
         {1u},
         {{0u, {bob}}, {1u, {bobAway}}},
         {bob, bobAway},
         bobAway},
        {"no provider available: endpoints but no default",
         {bob},
         {},
         both,
         {},
         {{0u, {bob}}, {1u, {bob}}},
         {bob},
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setEnabledProviderTypes(c.enabled);
        for (unsigned type : {0u, 1u}) {
            setAvailable(type, c.available.contains(type));
        }
        // A new contact for each case, because the first question stores lists that would carry
        // over into the next case. The providers are set before it, so that question already meets
        // the state the case describes.
        auto contact = contactWith(c.mails, c.ims);
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it) {
            contact->setValidMessagingAddresses(it.value(), it.key());
        }
        EXPECT_EQ(addressesOf(contact->validMessagingEndpoints()), c.endpoints);
        EXPECT_EQ(addressesOf(contact->endpointsForEndpointType(VQX3ContactEndpoint::Messaging)), c.endpoints);
        EXPECT_EQ(contact->defaultMessagingAddress(), c.defaultAddress);
        const auto endpoint = contact->defaultMessagingEndpoint();
        EXPECT_EQ(endpoint ? endpoint->address() : QString(), c.defaultAddress);
    }
}

TEST_F(ContactMessagingEndpointsTest, AddressesAreCheckedLocallyOnceAndARemovedListMeansNothingValid) {
    auto contact = contactWith({bob, bobAway}, {});
    // Before the first question the list has no value at all, which differs from an empty list.
    // Asking for the endpoints fills both: type 0 keeps bob and drops bobAway for its domain, type
    // 1 keeps the two of them.
    EXPECT_FALSE(contact->validMessagingAddressesForProviderType(0));
    EXPECT_EQ(addressesOf(contact->validMessagingEndpoints()), (QStringList{bob, bobAway}));
    EXPECT_EQ(contact->validMessagingAddressesForProviderType(0), QStringList{bob});
    EXPECT_EQ(contact->validMessagingAddressesForProviderType(1), (QStringList{bob, bobAway}));

    // The kept lists answer from now on, even after the server routes other domains.
    QList<unsigned> changed;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3MessagingServiceDidChangeRoutableDomainsNotification, [&](const Notification& notification) {
            changed.append(notification.userInfo.value(VQX3QIBMessagingManager::ServiceProviderKey).toUInt());
        });
    server().setRoutableDomains(0, QStringList{QStringLiteral("away.test")});
    ASSERT_TRUE(runUntil([&] { return !changed.isEmpty(); }));
    // A check made now would go by away.test instead of the user's own domain. That type 0 still
    // answers bob shows that the stored list is used.
    EXPECT_EQ(contact->validMessagingAddressesForProviderType(0), QStringList{bob});
    EXPECT_EQ(contact->defaultMessagingAddress(), bob);
    server().setRoutableDomains(0, std::nullopt);
    // The override has just been lifted on the shared server, and its notification is awaited so
    // that it does not arrive during the steps below.
    ASSERT_TRUE(runUntil([&] { return changed.size() == 2; }));

    // A removed list counts as checked with nothing valid: no local check fills it again.
    contact->setValidMessagingAddresses(std::nullopt, 1);
    // Here the answer is an empty list, not the missing value seen at the start. It is asked again
    // after the endpoints, because that question is the one that filled the lists before. The map
    // still holds both types, with type 1 empty.
    EXPECT_EQ(contact->validMessagingAddressesForProviderType(1), QStringList());
    EXPECT_EQ(addressesOf(contact->validMessagingEndpoints()), QStringList{bob});
    EXPECT_EQ(contact->validMessagingAddressesForProviderType(1), QStringList());
    EXPECT_EQ(contact->messagingProviderTypeToValidAddressListMap().size(), 2);
}

TEST_F(ContactMessagingEndpointsTest, MessagingActionsAndProvidersOfAnAddressFollowTheAvailableServices) {
    auto contact = contactWith({bob, bobAway}, {});
    contact->setValidMessagingAddresses(QStringList{bob}, 0);
    contact->setValidMessagingAddresses(QStringList{bob, bobAway}, 1);
    struct Case {
        QSet<unsigned> available;
        QString address;
        QList<unsigned> actions;
    };
    // An action shows up when its provider is available and its stored list holds the address.
    // bobAway is listed for type 1 alone, so it gives action 1 with both services up and nothing
    // when type 0 is the one left. Carol's address is in neither list. Where both apply, type 0
    // comes first.
    const QList<Case> cases{
        {{0u, 1u}, bob, {0u, 1u}},
        {{1u}, bob, {1u}},
        {{0u}, bob, {0u}},
        {{0u, 1u}, bobAway, {1u}},
        {{0u}, bobAway, {}},
        {{0u, 1u}, QStringLiteral("BOB@demo.lorimel.test"), {0u, 1u}}, // letter case does not matter
        {{0u, 1u}, QStringLiteral("carol@demo.lorimel.test"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " with " + std::to_string(c.available.size()) + " services");
        for (unsigned type : {0u, 1u}) {
            setAvailable(type, c.available.contains(type));
        }
        EXPECT_EQ(VQX3ContactUtils::messagingActionsForContactAddress(c.address, *contact), c.actions);
        EXPECT_EQ(contact->prioritizedAvailableProviderTypesForMessagingAddress(c.address), c.actions);
    }
    // Actions 0 and 1 map to the provider of the same number, while 2 and 7 fall back to provider
    // 0.
    for (const auto& [action, type] : QList<std::pair<unsigned, unsigned>>{{0, 0}, {1, 1}, {2, 0}, {7, 0}}) {
        EXPECT_EQ(VQX3ContactUtils::providerTypeForMessagingAction(action), type) << action;
    }
}

TEST_F(ContactMessagingEndpointsTest, AContactWithoutNamesShowsItsDefaultMessagingAddressInTheMessagingCase) {
    // The e-mail address shown is the Work one, the messaging server reaches the other.
    manager->setEnabledProviderTypes({0u});
    auto contact = contactWith({bobAway, bob}, {}, QString());
    EXPECT_EQ(contact->emailAddress(), bobAway);
    // Case 2 is the messaging one. With provider 0 alone enabled, bobAway fails on its domain and
    // bob becomes the name shown, while cases 0 and 1 show the first e-mail address, which is
    // bobAway.
    EXPECT_EQ(contact->contactDisplayForCase(2, VQX3Contact::FirstNameFirst), bob);
    EXPECT_EQ(contact->contactDisplayForCase(0, VQX3Contact::FirstNameFirst), bobAway);
    EXPECT_EQ(contact->contactDisplayForCase(1, VQX3Contact::FirstNameFirst), bobAway);
    // Without a messaging address the case falls back like the others.
    auto away = contactWith({bobAway}, {}, QString());
    EXPECT_EQ(away->contactDisplayForCase(2, VQX3Contact::FirstNameFirst), bobAway);
}

TEST_F(ContactMessagingEndpointsTest, NobodySignedInMeansNoMessagingEndpointsAndNothingStored) {
    signedIn = false;
    auto contact = contactWith({bob}, {bobChat});
    EXPECT_TRUE(contact->validMessagingEndpoints().isEmpty());
    // Nothing may be stored while signed out: an empty list would count as checked with nothing
    // valid, and no local check would fill it after a later sign-in.
    EXPECT_TRUE(contact->messagingProviderTypeToValidAddressListMap().isEmpty());
    EXPECT_EQ(contact->defaultMessagingAddress(), QString());
    EXPECT_TRUE(VQX3ContactUtils::messagingActionsForContactAddress(bob, *contact).isEmpty());
    EXPECT_EQ(contact->contactDisplayForCase(2, VQX3Contact::FirstNameFirst), QStringLiteral("Bob"));
}

TEST_F(ContactMessagingEndpointsTest, TheAddParticipantsPanelNeverOffersADimmedContact) {
    QString id;
    ASSERT_EQ(server().createConversation(bob, {alice}, {}, 0, &id), 0);
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    // The participants are compared below, so the conversation has to be downloaded first;
    // otherwise bob might not count as one yet.
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    const QString carolAddress = QStringLiteral("carol@demo.lorimel.test");
    const auto active = contactWith({bob}, {});
    const auto carol = contactWith({carolAddress}, {}, QStringLiteral("Carol"));
    const auto nowhere = contactWith({}, {}, QStringLiteral("Nemo"));
    ASSERT_TRUE(conversation->containsActiveParticipantEqualToContact(active));

    VQX3ParticipantSelectionMenuViewController panel(nullptr);
    panel.setContactsSource([&] { return QList<std::shared_ptr<VQX3Contact>>{active, carol, nowhere}; });
    panel.configureForConversation(conversation);
    QList<std::shared_ptr<VQX3Contact>> added;
    panel.setMenuDelegate(
        [&](const QList<std::shared_ptr<VQX3Contact>>& contacts, const std::shared_ptr<VQX3MessagingConversation>& to) {
            EXPECT_EQ(to, conversation);
            added = contacts;
        });
    // The search field: the magnifier before the text and the clear picture on its button.
    auto* search = panel.findChild<QLineEdit*>(VQX3ParticipantSelectionMenuViewController::SearchFieldIdentifier);
    ASSERT_TRUE(search);
    QStringList pictures;
    // The pictures are found by the imageName property on the field's actions. Actions without it
    // are passed over, and the names are sorted so that the order of the children plays no part.
    for (QAction* action : search->findChildren<QAction*>()) {
        if (action->property("imageName").isValid()) {
            pictures.append(action->property("imageName").toString());
        }
    }
    pictures.sort();
    EXPECT_EQ(pictures, (QStringList{"clear_icon", "qib-search"}));
    auto* list = panel.participantTableView();
    // The index is made anew on each call, because the list's content is replaced later and an old
    // index might no longer fit.
    const auto row = [list](int index) { return list->model()->index(index, 0); };
    ASSERT_EQ(list->model()->rowCount(), 3);
    // Rows follow the order of the source. Row 0 is dimmed because bob already takes part, row 2
    // because the contact has no address, and carol in row 1 is left to choose.
    EXPECT_FALSE(row(0).flags() & Qt::ItemIsEnabled) << "already in the conversation";
    EXPECT_TRUE(row(1).flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(row(2).flags() & Qt::ItemIsEnabled) << "no messaging address";
    EXPECT_FALSE(panel.addButton()->isEnabled());
    // The add button is white, orange under the pointer.
    EXPECT_EQ(panel.addButton()->normalTitleColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    EXPECT_EQ(panel.addButton()->hoverTitleColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));

    // Dimmed contacts are never checked nor returned; the button follows the checks.
    panel.setContactChecked(active, true);
    panel.setContactChecked(nowhere, true);
    EXPECT_TRUE(panel.getSelectedParticipants().isEmpty());
    EXPECT_FALSE(panel.addButton()->isEnabled());
    // A click on a row turns its check mark; a click on a dimmed row does nothing.
    panel.show();
    // visualRect() gives a place in viewport coordinates, so the click goes to the viewport and
    // not to the list itself. Row 1 turns on with the first click and off with the second, and the
    // add button follows both times.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row(1)).center());
    EXPECT_TRUE(panel.isContactChecked(carol));
    EXPECT_TRUE(panel.addButton()->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row(1)).center());
    EXPECT_FALSE(panel.addButton()->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row(0)).center());
    EXPECT_FALSE(panel.isContactChecked(active));
    panel.setContactChecked(carol, true);
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        // The picture is taken when the variable is set, and its value is the folder. DrawChildren
        // leaves out the panel's own background, so the pixmap is filled first.
        QPixmap shot(panel.size());
        shot.fill(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
        panel.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        shot.save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + QStringLiteral("/add-participants-rows.png"));
    }
    // A list read again keeps the check with its contact, not its row.
    panel.setContactsSource([&] { return QList<std::shared_ptr<VQX3Contact>>{nowhere, carol, active}; });
    EXPECT_EQ(row(1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(row(0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    QTest::mouseClick(panel.addButton(), Qt::LeftButton);
    // The check set by setContactChecked() survives the new list, so the click hands over carol
    // alone.
    EXPECT_EQ(added, (QList<std::shared_ptr<VQX3Contact>>{carol}));

    // A dial string starts no search; a name waits for the pause; clearing goes back.
    panel.searchParticipantField()->setText(QStringLiteral("+1 (555) 0100"));
    EXPECT_FALSE(panel.searchPending());
    panel.searchParticipantField()->setText(QStringLiteral("car"));
    EXPECT_TRUE(panel.searchPending());
    panel.searchParticipantField()->setText(QStringLiteral("caro"));
    EXPECT_TRUE(panel.searchPending()) << "every change starts the pause again";
    EXPECT_EQ(panel.searchedPhrase(), QStringLiteral("caro"));
    panel.searchParticipantField()->clear();
    EXPECT_FALSE(panel.searchPending());
    EXPECT_FALSE(panel.searchActive());
    // Clearing drops the waiting search, and the three contacts of the source are listed again.
    EXPECT_EQ(list->model()->rowCount(), 3);
}

TEST_F(ContactMessagingEndpointsTest, TheContactMenuOffersItsActiveOneToOneConversationsThenItsAddresses) {
    QString one;
    QString group;
    ASSERT_EQ(server().createConversation(bob, {alice}, {}, 0, &one), 0);
    ASSERT_EQ(server().createConversation(bob, {alice, QStringLiteral("carol@demo.lorimel.test")}, {}, 0, &group), 0);
    // Both conversations have to be known before the menu is built. If the group had not arrived
    // yet, its absence from the menu would prove nothing.
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(one) && manager->conversationWithId(group); }));
    const auto contact = contactWith({bob}, {});
    ASSERT_EQ(contact->defaultMessagingAddress(), bob);
    // The address is matched without regard to case.
    EXPECT_TRUE(VQX3ConversationMenuSelection::keepsConversation(*manager->conversationWithId(one), bob.toUpper()));

    auto selection = VQX3ConversationMenuSelection::create();
    QList<std::shared_ptr<VQX3MessagingConversation>> offered;
    std::shared_ptr<VQX3MenuNode> menu;
    qsizetype row = -1;
    std::shared_ptr<VQX3QIBConversationPopUpMenuViewController> popup;
    // The finished menu reaches the test through this delegate, after
    // configureWithMessagingManager() has gathered the conversations. It is therefore set before
    // that call, and its result is waited for.
    selection->setDelegate([&](const auto& controller, const auto& tree, qsizetype index) {
        popup = controller;
        offered = controller->conversations();
        menu = tree;
        row = index;
    });
    selection->setContactIndex(4);
    // Configuring gathers the conversations; the pop-up comes once the manager answered.
    selection->configureWithMessagingManager(manager, contact, false);
    ASSERT_TRUE(runUntil([&] { return menu != nullptr; }));
    EXPECT_EQ(popup, selection->conversationPopupMenuViewController());
    EXPECT_EQ(row, 4);
    ASSERT_EQ(offered.size(), 1) << "the group conversation is not offered";
    EXPECT_EQ(offered.first()->conversationId(), one);
    const auto entries = menu->children();
    // The four entries are a heading, the single one-to-one conversation with a separator, a
    // second heading and the contact's single address.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]->title(), QStringLiteral("Continue an active conversation:"));
    EXPECT_FALSE(entries[0]->enabled());
    EXPECT_EQ(entries[1]->type(), VQX3ConversationMenuSelection::ExistingConversationType);
    EXPECT_EQ(entries[1]->menuNodeDescription(), offered.first()->messagingConversationName());
    EXPECT_TRUE(entries[1]->drawSeparator());
    EXPECT_EQ(entries[2]->title(), QStringLiteral("Start a new conversation:"));
    EXPECT_EQ(entries[3]->type(), VQX3ConversationMenuSelection::NewConversationType);
    EXPECT_EQ(entries[3]->menuNodeDescription(), bob);
    EXPECT_TRUE(entries[3]->representedFeatureEnabled()) << "the default address is marked";

    // The pop-up's window, below or above the row, without an arrow; its closing is told.
    VQX3MenuWindow* window = popup->menuWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), VQX3QIBConversationPopUpMenuViewController::WindowIdentifier);
    EXPECT_EQ(window->edgeMask(), VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    EXPECT_EQ(popup->menuWindow(), window) << "one window, its tree built anew";
    int closings = 0;
    const auto observer = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("VQX3ContactContextMenuDidCloseNotification"), [&](const Notification&) { ++closings; });
    // The pop-up is marked open first, so that closeMenu() has a menu to close; the notification
    // has to come exactly once.
    popup->setMenuOpen(true);
    popup->closeMenu();
    EXPECT_EQ(closings, 1);

    // The cloud invite is refused with its line; a new-conversation row starts one.
    TestSupport::LogCapture log;
    // The node comes from the window's present tree, because menuWindow() built a new one and the
    // nodes in menu belong to the earlier tree.
    const auto address = window->rootMenuNode()->children().last();
    auto* rowView = VQX3MenuItemViewFactory::viewForMenuNode(address);
    ASSERT_TRUE(rowView);
    // The click handler learns the chosen action from this property on the row's view, so the view
    // must exist and carry the value before the handler runs. Value 2 is the invite, which is
    // refused with a log line.
    rowView->setProperty(VQX3QIBConversationPopUpMenuViewController::SelectedActionTypeProperty, 2u);
    address->onClickHandler()(address);
    EXPECT_TRUE(log.contains(QStringLiteral("chosen option 'send glimra invite' is not supported!")));
    delete rowView;
}

} // namespace ContactMessagingEndpointsTesting
