/*
 * Checks that the call history and the staging area reach the signed-in user's messaging manager
 * through the hooks of the launched application. SetUp builds the chain in order: an account on
 * the simulated call server, the application, a user registered with that account, and then the
 * messaging setting, after which the manager loads. The tests call the hooks and compare the
 * outcome with the manager or the simulated messaging server. Results come through callbacks or as
 * newly opened conversations, so they are awaited in the event loop.
 */
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/CallHistory/VQX3CallLogMessaging.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include <typeinfo>
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3StagingAreaMessaging.h"
#include "Sources/Messaging/VQX3LastConversationController.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include "support/TestSupport.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

#include <gtest/gtest.h>

namespace history_messaging_hook {

const QString Alice = QStringLiteral("alice@lorimel.test");
const QString Bob = QStringLiteral("bob@lorimel.test");

// The launched application with a signed-in user: the history reaches that user's
// messaging manager through the hooks the application installs.
class CallHistoryMessagingHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = SimulatedCallServer::sharedInstance();
        // Added before the sign-in below, which has to present this same address and password to
        // get registered.
        server->addAccount(Alice, QStringLiteral("alice-secret"));
        delegate = std::make_shared<VQX3AppDelegate>();
        VQX3AppDelegate::setInstance(delegate);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching(
            {QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
        KXUserConfiguration configuration;
        configuration.address = Alice;
        configuration.password = QStringLiteral("alice-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        auto connection = delegate->connectionManager();
        ASSERT_TRUE(connection->configureConnectionForUser(user, QStringLiteral("alice"), nullptr));
        connection->connectToServer(false, {});
        ASSERT_TRUE(TestSupport::runUntil([&] { return user->isRegistered(); }));
        manager = connection->messagingManager();
        ASSERT_TRUE(manager);
        // The provisioned configuration enables the messaging server.
        auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
        ASSERT_TRUE(client && client->configurationManager() && client->configurationManager()->configurationData());
        client->configurationManager()->configurationData()->setValueForKeyPath(
            QStringLiteral("qibConfiguration.esmEnabled"), true);
        // The tests use the manager straight away, so SetUp ends only when it has loaded with the
        // setting made above.
        ASSERT_TRUE(TestSupport::runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    }
    // Lets queued events run while the fixture's members are still alive, as they are destroyed
    // after TearDown.
    void TearDown() override { TestSupport::processEvents(); }

    // A person as the signed-in user's contacts manager wraps them: a contact of the
    // user's sign-in, with its messaging side.
    VQX3ContactPtr contactWithMail(const QString& address) const {
        KXContactData data;
        data.contactId = QStringLiteral("hook-") + address;
        data.firstName = address.section(QLatin1Char('@'), 0, 0);
        data.emailAddresses.append({address, KXContactEmailAddressType::Work, true});
        data.contactSources = {KXContactSourceType::Enterprise};
        const auto contacts = delegate->connectionManager()->contactsManager();
        EXPECT_TRUE(contacts);
        return contacts ? contacts->vqx3ContactForKXContact(KXContact::create(data), false) : nullptr;
    }

    static SimulatedMessagingServer& messagingServer() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }

    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<VQX3AppDelegate> delegate;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
};

TEST_F(CallHistoryMessagingHookTest, TheHistoryListsOpensAndStartsTheUsersConversations) {
    const auto& hooks = VQX3CallLogMessaging::hooks();
    // typeid on a reference to a polymorphic class gives the type of the actual object. Anything
    // other than the plain Hooks base shows that the application has put its own hooks in place.
    ASSERT_TRUE(typeid(hooks) != typeid(VQX3CallLogMessaging::Hooks)) << "the history's messaging is installed";
    EXPECT_EQ(VQX3CallLogMessaging::isMessagingAvailable(), manager->isMessagingAvailable());

    QString id;
    // Created on the server in Bob's name with Alice as participant, so it reaches her manager
    // from outside. The result 0 stands for success, and id then names the conversation.
    ASSERT_EQ(messagingServer().createConversation(Bob, {Alice}, {}, 0, &id), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->conversationWithId(id) != nullptr; }));

    // Bob's conversations, and none for someone Alice never wrote with.
    QList<VQX3CallLogConversation> found;
    bool answered = false;
    hooks.getAllConversationForContact(
        contactWithMail(Bob), [&](const QList<VQX3CallLogConversation>& conversations, const std::optional<Error>&) {
            found = conversations;
            answered = true;
        });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().conversationId, id);
    // Without this the next wait would end at once on the first answer. found still holds Bob's
    // conversation, so finding it empty shows that the second answer really came.
    answered = false;
    hooks.getAllConversationForContact(
        contactWithMail(QStringLiteral("dora@lorimel.test")),
        [&](const QList<VQX3CallLogConversation>& conversations, const std::optional<Error>&) {
            found = conversations;
            answered = true;
        });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    EXPECT_TRUE(found.isEmpty());

    // A contact's default messaging address comes from the user's messaging providers:
    // the configuration enables the messaging server only.
    const auto bobContact = contactWithMail(Bob);
    EXPECT_EQ(bobContact->defaultMessagingAddress(), Bob);
    EXPECT_EQ(bobContact->prioritizedAvailableProviderTypesForMessagingAddress(Bob), (QList<unsigned>{0u}));
    // The name before the @ is the same as Bob's, yet there is no default address: the whole
    // address decides.
    EXPECT_EQ(contactWithMail(QStringLiteral("bob@elsewhere.test"))->defaultMessagingAddress(), QString());

    // The message button opens Bob's conversation; a party without one gets a new one.
    // The lookups run while their callers keep them.
    auto lookup = VQX3CallLogMessaging::openLastConversation(contactWithMail(Bob));
    ASSERT_TRUE(lookup);
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto opened = manager->openedConversationArray();
        return std::any_of(opened.cbegin(), opened.cend(), [&](const auto& c) { return c->conversationId() == id; });
    }));
    // Each press is a lookup of its own: the earlier one is not re-aimed at the new party.
    const auto earlier = lookup;
    lookup = VQX3CallLogMessaging::openLastConversation(contactWithMail(QStringLiteral("dora@lorimel.test")), QString(),
                                                        0, earlier);
    ASSERT_TRUE(lookup);
    EXPECT_NE(lookup, earlier);
    // static_pointer_cast does no check at run time, so this line relies on openLastConversation
    // returning a VQX3LastConversationController.
    EXPECT_EQ(std::static_pointer_cast<VQX3LastConversationController>(earlier)->messagingAddress(), Bob);
    // The new conversation has no id known beforehand, so it is recognised by its participant.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto opened = manager->openedConversationArray();
        return std::any_of(opened.cbegin(), opened.cend(), [](const auto& c) {
            return c->participantAddresses().contains(QStringLiteral("dora@lorimel.test"), Qt::CaseInsensitive);
        });
    }));
}

// The staging area reaches the same messaging manager: its providers, its address
// validation and its start of a conversation; the bottom bar reads the contacts of
// the drag from the contacts manager.
TEST_F(CallHistoryMessagingHookTest, TheStagingAreaValidatesAndStartsConversationsThroughTheUsersMessaging) {
    const auto& hooks = VQX3StagingAreaMessaging::hooks();
    EXPECT_EQ(hooks.prioritizedAvailableProviderTypes(), manager->prioritizedAvailableProviderTypes());
    // Two empty lists would also have compared equal above, and first() needs at least one
    // element.
    ASSERT_FALSE(hooks.prioritizedAvailableProviderTypes().isEmpty());
    const unsigned type = hooks.prioritizedAvailableProviderTypes().first();

    VQX3StagingAreaMessaging::ValidationResult result;
    bool answered = false;
    hooks.validateAddress(Bob, [&](const VQX3StagingAreaMessaging::ValidationResult& valid) {
        result = valid;
        answered = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    // The answer is grouped by provider type, and Bob's address must be listed under the very type
    // the conversation is started with below.
    EXPECT_TRUE(result.value(type).contains(Bob, Qt::CaseInsensitive));

    const auto bob = contactWithMail(Bob);
    hooks.startMessagingForProviderType(type, {Bob}, {bob}, true);
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto opened = manager->openedConversationArray();
        return std::any_of(opened.cbegin(), opened.cend(),
                           [](const auto& c) { return c->participantAddresses().contains(Bob, Qt::CaseInsensitive); });
    }));

    auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
    ASSERT_TRUE(contacts);
    // The contacts manager is the only link here: the drag is stored in it, and the bottom bar's
    // host must read the same contact back, wrapped in a QVariant.
    contacts->setDraggedContacts({bob});
    const QVariantList dragged = VQX3MainWindowHosts::contactsAndDevices().draggedContacts();
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged.first().value<VQX3ContactPtr>(), bob);
    // Empties the drag again so that it does not stay behind in the container's contacts manager.
    contacts->setDraggedContacts({});
}

} // namespace history_messaging_hook
