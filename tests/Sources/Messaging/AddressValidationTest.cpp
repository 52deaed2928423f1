/*
 * Exercises how messaging addresses are judged valid, first by the job that checks them locally
 * and then on a simulated server, and how the messaging manager uses the answers. The fixture
 * signs alice in and keeps the resulting manager, while tests steer the server by refusing
 * addresses, failing operations or switching providers off. Results come back through completions,
 * notifications, alerts and opened conversations, so most steps start something and then pump
 * events with runUntil before reading state. Provider type 0 is the messaging server and type 1
 * the cloud service throughout. The config, alert handler and server are shared objects, which is
 * why tests put failures and flags back.
 */
#include "Sources/Messaging/VQX3QIBAddressValidator.h"
#include "Sources/Messaging/VQX3QIBAddressesValidatorManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "MessagingUserFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

// Its own namespace: the suite's files are compiled together.
namespace AddressValidationTesting {
using TestSupport::runUntil;

namespace {
// All four share the domain that is routable for provider 0 by default, so they pass the local
// check and differ in just what a test makes the server refuse. Alice is the signed-in user; the
// others are people to reach.
const QString alice = QStringLiteral("alice@demo.lorimel.test");
const QString bob = QStringLiteral("bob@demo.lorimel.test");
const QString carol = QStringLiteral("carol@demo.lorimel.test");
const QString dave = QStringLiteral("dave@demo.lorimel.test");

// The contact id is derived from the first name, "Bob" giving "local-Bob", so two contacts made
// with the same first name would share an id. The last name is fixed, which is why an alert about
// Dave reads "Dave Tester". An empty mail list gives a contact without addresses.
std::shared_ptr<VQX3Contact> contactWith(const QString& first, const QStringList& mails) {
    KXContactData data;
    data.contactId = QStringLiteral("local-") + first;
    data.firstName = first;
    data.lastName = QStringLiteral("Tester");
    for (const auto& mail : mails) {
        KXContactEmailAddressField field;
        field.address = mail;
        data.emailAddresses.append(field);
    }
    return VQX3Contact::create(KXContact::create(data), false);
}

// Returns the first open alert with exactly this title, or null when there is none. Null is an
// ordinary answer here, because tests poll this inside runUntil until the alert turns up.
std::shared_ptr<VQX3Alert> openAlertTitled(const QString& title) {
    for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
        if (alert->title() == title) {
            return alert;
        }
    }
    return nullptr;
}
} // namespace

// Each test gets a fresh fixture with a signed-in manager, the config factory and a visible main
// window. The service is kept as well, so that a test can hand it to the manager in a provider
// callback.
class AddressValidationTest : public testing::Test {
protected:
    // The order matters: the notification center and the local preferences are in place before the
    // config is read and the user is started. A failed ASSERT here ends the setup, and the test
    // body is then not run.
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        MessagingUserFixture::useLocalPreferences();
        factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
        ASSERT_TRUE(factory);
        ASSERT_TRUE(factory->currentConfig());
        // Filled in by start() through the pointer. It is checked after the service and manager
        // are stored, and a false value stops the test before it works with a user who is not
        // running.
        bool running = false;
        const auto messaging = MessagingUserFixture::start(alice, &running);
        service = messaging.service;
        manager = messaging.manager;
        ASSERT_TRUE(running);
        // The alerts need a window to go over.
        mainWindow.setObjectName(QStringLiteral("VQX3MainWindowIdentifier"));
        mainWindow.resize(400, 300);
        mainWindow.show();
    }
    // The alert handler and the default notification center outlive the fixture, so alerts left
    // open would be found by the next test's openAlertTitled.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }

    // Returns a reference into the shared deployment, so refusals, failures and domains set
    // through it act on the server the signed-in user talks to.
    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }
    // Sets the consent flag on the current config object without saving it. The flag matters for
    // provider 0; the cloud service is asked whatever its value.
    void allowRemoteChecks(bool allowed) {
        factory->currentConfig()->contacts().setMessagingAddressValidation(allowed);
    }

    // One job to its end.
    QStringList validate(const QStringList& addresses, unsigned type) {
        auto validator = VQX3QIBAddressValidator::create(addresses, type, factory, manager);
        // The optional tells "not answered yet" from "answered with an empty list", which is a
        // legitimate result.
        std::optional<QStringList> result;
        validator->requestFullValidationWithCompletionHandler([&](const QStringList& valid) { result = valid; });
        // EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
        // a value. The run therefore continues after a timeout, and the fallback below has to
        // cover it.
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        // Once the completion has run, the job must have let go of its request.
        EXPECT_FALSE(validator->dataRetrieval());
        // The placeholder entry keeps a run that never answered from passing as an empty result,
        // since several tests expect exactly an empty list.
        return result.value_or(QStringList{QStringLiteral("no answer")});
    }

    // Declared first, so it is destroyed after the shared pointers below it.
    QWidget mainWindow;
    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<VQX3ConfigFactory> factory;
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
};

// Creates one job per address and reads the local result without starting a request. For type 0
// the address must be an email whose domain equals a routable domain, ignoring letter case; for
// type 1 there is no such filter.
TEST_F(AddressValidationTest, TheLocalCheckWantsAnEmailAtARoutableDomainAndKeepsTheLetterCase) {
    // The user's own domain is the messaging server's routable domain here.
    ASSERT_EQ(manager->routableDomainsForProviderType(0), QStringList{QStringLiteral("demo.lorimel.test")});
    struct Case {
        QString address;
        bool valid;
    };
    // The rejected domains each rule out a looser match: "sub.demo.lorimel.test" and
    // "xdemo.lorimel.test" both end with the routable domain, and "demo.lorimel.test.example"
    // starts with it. The last two cases have no domain at all, one of them being a null string.
    const QList<Case> cases = {
        {QStringLiteral("Bob@DEMO.Lorimel.test"), true},
        {QStringLiteral("bob@sub.demo.lorimel.test"), false},
        {QStringLiteral("bob@demo.lorimel.test.example"), false},
        {QStringLiteral("bob@xdemo.lorimel.test"), false},
        {QStringLiteral("not an address"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        auto validator = VQX3QIBAddressValidator::create({c.address}, 0, factory, manager);
        EXPECT_EQ(validator->locallyValidatedAddresses(), c.valid ? QStringList{c.address} : QStringList())
            << c.address.toStdString();
    }
    // The cloud service takes every address locally; the log shows them only encoded.
    auto cloud = VQX3QIBAddressValidator::create({QStringLiteral("anything"), bob}, 1, factory, manager);
    // "anything" is not an email address, yet it is kept, in its original position.
    EXPECT_EQ(cloud->locallyValidatedAddresses(), (QStringList{QStringLiteral("anything"), bob}));
    // The encoded entries are joined so that one search covers them all.
    EXPECT_FALSE(cloud->encodedAddresses().join(' ').contains(QStringLiteral("bob")));
    // No addresses: answered at once, empty.
    EXPECT_TRUE(validate({}, 0).isEmpty());
}

// Compares the same pair of addresses with consent off and on. Bob passes the local check but is
// refused by the server, so his presence in the result shows whether the server was asked.
TEST_F(AddressValidationTest, TheServerIsAskedOnlyWithTheUsersConsentForTheMessagingServer) {
    // Refusals are kept per provider type, so bob has to be refused twice.
    server().setAddressRefused(0, bob, true);
    server().setAddressRefused(1, bob, true);
    // Without consent the local result is final for the messaging server...
    allowRemoteChecks(false);
    // Bob stays in although the server would refuse him, because the local result was taken as it
    // was.
    EXPECT_EQ(validate({bob, carol}, 0), (QStringList{bob, carol}));
    // ... while the cloud service is always asked.
    EXPECT_EQ(validate({bob, carol}, 1), QStringList{carol});
    allowRemoteChecks(true);
    // With consent the server's refusal removes bob: {bob, carol} becomes {carol}.
    EXPECT_EQ(validate({bob, carol}, 0), QStringList{carol});

    // A failed request yields nothing valid and is only logged.
    TestSupport::LogCapture log;
    // Carol was valid a moment ago, so an empty answer now comes from the failure. The local
    // result is not used as a fallback when the request fails.
    server().setFailure(SimulatedMessagingOperation::ValidateAddresses, 500);
    EXPECT_TRUE(validate({carol}, 0).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Remote validation failed with error")));
    // Zero clears the failure for the operation.
    server().setFailure(SimulatedMessagingOperation::ValidateAddresses, 0);
}

// Runs whole batches through the validator manager, which checks them for both providers and calls
// one completion at the end. Contacts store their own results, while plain addresses get theirs in
// a result keyed by provider type.
TEST_F(AddressValidationTest, RunsOverContactsAndAddressesCollectEveryProvidersResult) {
    allowRemoteChecks(true);
    server().setAddressRefused(0, carol, true);
    server().setAddressRefused(1, dave, true);
    auto validators =
        std::make_shared<VQX3QIBAddressesValidatorManager>([this] { return manager; }, [this] { return factory; });
    // Bob's contact also holds carol, whom provider 0 refuses. His list is therefore {bob} for
    // type 0, while both addresses remain for type 1, where dave is the one refused.
    auto bobContact = contactWith(QStringLiteral("Bob"), {bob, carol});
    auto nobody = contactWith(QStringLiteral("Nobody"), {});
    // A counter instead of a flag, so that a completion called once per contact or per provider
    // would show up as a number above one.
    int done = 0;
    validators->validateContacts({bobContact, nobody}, [&] { ++done; });
    ASSERT_TRUE(runUntil([&] { return done == 1; }));
    // Pumps events once more after the first completion, giving a surplus second call the chance
    // to arrive before the count is checked.
    TestSupport::processEvents();
    EXPECT_EQ(done, 1);
    // A finished batch must no longer be counted as running.
    EXPECT_EQ(validators->runningValidations(), 0);
    EXPECT_EQ(bobContact->validMessagingAddressesForProviderType(0), QStringList{bob});
    // Every messaging address of a contact counts for the cloud service.
    EXPECT_EQ(bobContact->validMessagingAddressesForProviderType(1), (QStringList{bob, carol}));
    // A contact without addresses takes part in the batch without holding up the completion and
    // ends with an empty list.
    EXPECT_EQ(nobody->validMessagingAddressesForProviderType(0), QStringList());

    std::optional<VQX3QIBAddressesValidatorManager::Result> result;
    validators->validateAddresses({bob, carol, dave}, [&](const auto& found) { result = found; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    // Each provider drops its own refusal from {bob, carol, dave}: type 0 loses carol and type 1
    // loses dave. The order of the input is kept.
    EXPECT_EQ(result->value(0), (QStringList{bob, dave}));
    EXPECT_EQ(result->value(1), (QStringList{bob, carol}));
    // Without a completion nothing runs.
    validators->validateAddresses({bob}, {});
    // An empty completion means nobody could receive the result, so the call must not leave a job
    // behind.
    EXPECT_EQ(validators->runningValidations(), 0);
}

// Follows a provider change from its source to the contact list: the notification carries the
// validation object, and that object can then validate contacts directly.
TEST_F(AddressValidationTest, TheContactListGetsTheValidationWithEveryProviderChange) {
    std::shared_ptr<VQX3MessagingAddressValidation> announced;
    // The observer writes into locals of the test, so its token is kept in the same scope.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3QIBMessagingManager::DidChangeProviderAvailabilityNotification, [&](const Notification& notification) {
            announced = notification.object.value<std::shared_ptr<VQX3MessagingAddressValidation>>();
        });
    // The callback is invoked directly and the announcement is checked without pumping events, so
    // the notification has to be posted before the call returns.
    manager->messagingServiceProviderAvailable(service, 0);
    ASSERT_TRUE(announced);
    // The object sent along must be the one the manager itself hands out, so listeners and direct
    // callers use the same validation.
    EXPECT_EQ(announced, manager->addressValidation());
    EXPECT_TRUE(announced->serviceAvailable());

    // The service reports the provider changes of the server.
    std::optional<unsigned> changedType;
    const auto keyToken = NotificationCenter::defaultCenter().addObserver(
        VQX3QIBMessagingManager::DidChangeProviderAvailabilityNotification, [&](const Notification& notification) {
            changedType = notification.userInfo.value(VQX3QIBMessagingManager::ServiceProviderKey).toUInt();
        });
    server().setProviderAvailable(1, false);
    // An empty optional compares unequal to 1u, so the poll simply goes on until a notification
    // has arrived.
    ASSERT_TRUE(runUntil([&] { return changedType == 1u; }));
    // Without the reset, the value left by the switch to unavailable would satisfy the next wait
    // at once.
    changedType.reset();
    server().setProviderAvailable(1, true);
    ASSERT_TRUE(runUntil([&] { return changedType == 1u; }));
    EXPECT_TRUE(manager->serviceAvailableForProviderType(1));

    auto bobContact = contactWith(QStringLiteral("Bob"), {bob});
    bool done = false;
    // Works through the object received in the notification instead of asking the manager, as a
    // listener would.
    announced->validateContacts({bobContact}, [&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(bobContact->isValidMessageAddress(bob, 0));
    EXPECT_TRUE(bobContact->isValidMessageAddress(bob, 1));
}

// Moves the routable domain of provider 0 from the user's own to a partner's and back, validating
// the same contact after each change. Erin has one address in each domain, so exactly one of the
// two is valid at any stage.
TEST_F(AddressValidationTest, ChangedRoutableDomainsHaveTheContactListCheckItsAddressesAgain) {
    // The domain is written with a capital P, so it must match "partner.test" regardless of letter
    // case.
    const QString partner = QStringLiteral("Erin@Partner.test");
    auto erin = contactWith(QStringLiteral("Erin"), {partner, bob});
    // The contact holds the result of its last validation, so this has to run again after each
    // domain change before the contact is read. The validation object is fetched from the manager
    // afresh each time.
    const auto validateErin = [&] {
        bool done = false;
        manager->addressValidation()->validateContacts({erin}, [&] { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
    };
    validateErin();
    EXPECT_FALSE(erin->isValidMessageAddress(partner, 0)) << "the messaging server routes its own domain only";
    EXPECT_TRUE(erin->isValidMessageAddress(bob, 0));

    // The server's change reaches the contact list as the notification that has it check
    // its contacts again, with the provider type and what to validate with.
    QList<unsigned> changedTypes;
    std::shared_ptr<VQX3MessagingAddressValidation> announced;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3MessagingServiceDidChangeRoutableDomainsNotification, [&](const Notification& notification) {
            changedTypes.append(notification.userInfo.value(VQX3QIBMessagingManager::ServiceProviderKey).toUInt());
            announced = notification.object.value<std::shared_ptr<VQX3MessagingAddressValidation>>();
        });
    // The new list replaces the default instead of adding to it, which is why bob's address
    // becomes invalid below.
    server().setRoutableDomains(0, QStringList{QStringLiteral("partner.test")});
    ASSERT_TRUE(runUntil([&] { return !changedTypes.isEmpty(); }));
    // One change on the server gives one notification, and its type says which provider it
    // concerns.
    EXPECT_EQ(changedTypes, QList<unsigned>{0u});
    EXPECT_EQ(announced, manager->addressValidation());
    EXPECT_EQ(manager->routableDomainsForProviderType(0), QStringList{QStringLiteral("partner.test")});
    validateErin();
    EXPECT_TRUE(erin->isValidMessageAddress(partner, 0));
    EXPECT_FALSE(erin->isValidMessageAddress(bob, 0));

    // Back to the default: the own domain again; the cloud service's change is its own.
    server().setRoutableDomains(0, std::nullopt);
    // An empty list is a setting of its own, unlike nullopt, which goes back to the default.
    server().setRoutableDomains(1, QStringList{});
    // One notification is already recorded, and the two changes above add one each: {0}, then {0,
    // 0, 1}.
    ASSERT_TRUE(runUntil([&] { return changedTypes.size() == 3; }));
    EXPECT_EQ(changedTypes, (QList<unsigned>{0u, 0u, 1u}));
    EXPECT_EQ(manager->routableDomainsForProviderType(0), QStringList{QStringLiteral("demo.lorimel.test")});
    validateErin();
    EXPECT_FALSE(erin->isValidMessageAddress(partner, 0));
    EXPECT_TRUE(erin->isValidMessageAddress(bob, 0));
}

// Feeds ready-made validation results to the manager's choice of provider, so neither the server
// nor the event loop is involved.
TEST_F(AddressValidationTest, DirectMessagingChoosesTheProviderThatReachesMostAddresses) {
    const QStringList three = {bob, carol, dave};
    // The valid hash maps a provider type to the addresses it can reach. A preferred value of -1
    // means that no provider reaches anyone.
    struct Case {
        const char* name;
        QStringList addresses;
        QHash<unsigned, QStringList> valid;
        int preferred;
        QStringList validForPreferred;
    };
    // In the first case the cloud reaches 3 of 3 addresses and the messaging server 2, yet 0 is
    // chosen. In the tie both reach 1 and type 0 wins. In the last case two spellings of bob's
    // address count as one, and type 1 is absent from the hash altogether.
    const QList<Case> cases = {
        // The cloud service takes one participant only and is skipped for three.
        {"limited", three, {{0u, {bob, carol}}, {1u, three}}, 0, {bob, carol}},
        {"tie keeps the higher priority", {bob}, {{0u, {bob}}, {1u, {bob}}}, 0, {bob}},
        {"only the cloud", {bob}, {{0u, {}}, {1u, {bob}}}, 1, {bob}},
        {"nobody", {bob}, {{0u, {}}, {1u, {}}}, -1, {}},
        {"any letter case, no duplicates", {QStringLiteral("Bob@demo.lorimel.test"), bob}, {{0u, {bob}}}, 0, {bob}},
    };
    for (const auto& c : cases) {
        QStringList valid;
        // The chosen type is the return value; the addresses it reaches come back through the
        // pointer.
        EXPECT_EQ(manager->processValidMessagingInfoForAddresses(c.addresses, c.valid, &valid), c.preferred) << c.name;
        if (c.preferred >= 0) {
            // Compares the number of addresses, so the spelling and order of the returned list are
            // left open. When nobody is reachable the list is not looked at.
            EXPECT_EQ(valid.size(), c.validForPreferred.size()) << c.name;
        }
    }
}

// Starts direct messaging three times: with one of two people reachable, forced with a reachable
// one, and with nobody reachable. The callback reports whether anyone was found, through which
// providers, and which addresses are valid.
TEST_F(AddressValidationTest, DirectMessagingStartsOnlyWhenEveryAddressIsReachedOrForced) {
    allowRemoteChecks(true);
    server().setAddressRefused(0, dave, true);
    server().setAddressRefused(1, dave, true);
    // Holds the callback's three arguments together so that they can be inspected after the wait.
    struct Answer {
        bool found = false;
        QList<unsigned> types;
        QStringList valid;
    };
    // Reset before each further start, because a leftover answer would end the next wait
    // immediately.
    std::optional<Answer> answer;
    auto record = [&](bool found, const QList<unsigned>& types, const QStringList& valid) {
        answer = Answer{found, types, valid};
    };

    // Dave is not reachable: nothing starts, and the caller hears who is.
    manager->startDirectMessagingWithAddresses({bob, dave}, QStringLiteral("Plans"), QStringLiteral("Hi"), {}, false,
                                               record);
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    // Found is true as soon as somebody is reachable, here bob, even though the start was held
    // back because of dave.
    EXPECT_TRUE(answer->found);
    EXPECT_EQ(answer->valid, QStringList{bob});
    EXPECT_TRUE(answer->types.contains(0u));
    // A partial result must not open a conversation; it is left to the caller to start again with
    // force.
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());

    // Forced with the reachable one: a conversation of the messaging server starts with
    // the subject and the message waiting in its composer.
    answer.reset();
    // The fifth argument set to true is the force flag, which starts with the given addresses
    // instead of just reporting.
    manager->startDirectMessagingWithAddresses({bob}, QStringLiteral("Plans"), QStringLiteral("Hi"), {}, true, record);
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    // It opens once the server started it.
    ASSERT_TRUE(runUntil([&] { return manager->openedConversationArray().size() == 1; }));
    auto conversation = manager->openedConversationArray().first();
    // Bob is reachable through both providers, so the tie goes to type 0.
    EXPECT_EQ(conversation->providerType(), 0u);
    EXPECT_EQ(conversation->entryMessage(), QStringLiteral("Hi"));
    EXPECT_EQ(conversation->remoteParticipantAddresses(), QStringList{bob});

    // Nobody reachable at all.
    answer.reset();
    manager->startDirectMessagingWithAddresses({dave}, {}, {}, {}, false, record);
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    // With dave refused by both providers, found is false and the list is empty, though the
    // callback still runs.
    EXPECT_FALSE(answer->found);
    EXPECT_TRUE(answer->valid.isEmpty());
}

// Creates cloud conversations for a refused and for a reachable address. The refusal ends in an
// alert whose text depends on whether a contact came with the address, and no conversation is
// opened.
TEST_F(AddressValidationTest, ACloudConversationWithOnePersonChecksTheAddressFirst) {
    server().setAddressRefused(1, dave, true);
    auto daveContact = contactWith(QStringLiteral("Dave"), {dave});
    manager->createConversationForProviderType(1, {dave}, {daveContact}, {}, {}, {});
    ASSERT_TRUE(runUntil([] { return openAlertTitled(QStringLiteral("Messaging Error")) != nullptr; }));
    // With a contact the message names the person, first name and last name joined.
    EXPECT_EQ(openAlertTitled(QStringLiteral("Messaging Error"))->message(),
              QStringLiteral("Dave Tester does not have a valid messaging address."));
    // The next failure uses the same title, so the first alert must be gone or the wait below
    // would find it.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    // The same refused address without a contact gives the general wording, as there is no name to
    // show.
    manager->createConversationForProviderType(1, {dave}, {}, {}, {}, {});
    ASSERT_TRUE(runUntil([] { return openAlertTitled(QStringLiteral("Messaging Error")) != nullptr; }));
    EXPECT_EQ(openAlertTitled(QStringLiteral("Messaging Error"))->message(),
              QStringLiteral("Participant address is incorrect"));
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());

    // A reachable address gets its conversation.
    manager->createConversationForProviderType(1, QString(bob), contactWith(QStringLiteral("Bob"), {bob}));
    ASSERT_TRUE(runUntil([&] { return !manager->openedConversationArray().isEmpty(); }));
    EXPECT_EQ(manager->openedConversationArray().first()->providerType(), 1u);
    // Without an address nothing happens.
    manager->createConversationForProviderType(1, QString(), nullptr);
    // The null address adds nothing, so bob's conversation remains the single one.
    EXPECT_EQ(manager->openedConversationArray().size(), 1);
}

// Walks through what starting with a contact can lead to, in turn: an existing conversation, a new
// one, a draft after a failed start, and that draft again. Later steps build on the tabs and
// drafts of earlier ones, so their order cannot be changed freely.
TEST_F(AddressValidationTest, StartingWithAContactOpensItsDraftOrItsConversationOrANewOne) {
    auto bobContact = contactWith(QStringLiteral("Bob"), {bob});
    // A conversation of bob and alice on the server is found and opened.
    QString id;
    // Bob creates the conversation and invites alice, so the manager has to learn of it from the
    // server. The return value 0 means success, and the id is written through the pointer.
    ASSERT_EQ(server().createConversation(bob, {alice}, {}, 0, &id), 0);
    // The manager must know the conversation before the start below, which is expected to find it.
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    manager->startMessagingForProviderType(0, {bob}, {bobContact}, QStringLiteral("ignored"));
    ASSERT_TRUE(runUntil([&] { return !manager->openedConversationArray().isEmpty(); }));
    // The equal id shows that the existing conversation was opened and no second one created.
    EXPECT_EQ(manager->openedConversationArray().first()->conversationId(), id);

    // With carol there is none: a new one, without the subject that was given.
    auto carolContact = contactWith(QStringLiteral("Carol"), {carol});
    manager->startMessagingForProviderType(0, {carol}, {carolContact}, QStringLiteral("Subject"), false,
                                           QStringLiteral("Entry"));
    // It opens once the server started it.
    ASSERT_TRUE(runUntil([&] { return manager->openedConversationArray().size() == 2; }));
    // A newly opened conversation goes to the front, so first() is carol's and bob's has moved
    // back.
    auto created = manager->openedConversationArray().first();
    EXPECT_FALSE(created->isDraft());
    // The entry text passed in is not put into the composer here, unlike with
    // startDirectMessagingWithAddresses.
    EXPECT_TRUE(created->entryMessage().isEmpty());
    EXPECT_EQ(created->remoteParticipantAddresses(), QStringList{carol});
    ASSERT_TRUE(server().conversation(created->conversationId()).has_value());
    EXPECT_TRUE(server().conversation(created->conversationId())->subject.isEmpty());
    // Once the server has started the conversation it no longer counts as a draft.
    EXPECT_TRUE(manager->commonDraftsForContacts({carolContact}, 0).isEmpty());

    // One the server would not start stays a draft, in no tab.
    auto daveContact = contactWith(QStringLiteral("Dave"), {dave});
    // Makes the server fail the creation, so the start for dave ends with an error and leaves its
    // draft behind.
    server().setFailure(SimulatedMessagingOperation::Create, KXErrorFailed);
    manager->startMessagingForProviderType(0, {dave}, {daveContact});
    ASSERT_TRUE(runUntil([&] { return manager->commonDraftsForContacts({daveContact}, 0).size() == 1; }));
    // Taking the first element relies on the wait above having seen exactly one draft.
    auto draft = *manager->commonDraftsForContacts({daveContact}, 0).begin();
    // The failed start is shown.
    ASSERT_TRUE(runUntil([&] { return VQX3AlertHandler::sharedInstance().openAlerts().size() == 1; }));
    // Cleared after the alert has appeared, so the failure is in force for the whole of dave's
    // start.
    server().setFailure(SimulatedMessagingOperation::Create, 0);
    EXPECT_TRUE(draft->isDraft());
    // Still bob's and carol's conversations; the failed one got no tab.
    EXPECT_EQ(manager->openedConversationArray().size(), 2);
    // A draft has to be common to all contacts given. Dave's does not include bob, so the pair has
    // none.
    EXPECT_TRUE(manager->commonDraftsForContacts({daveContact, bobContact}, 0).isEmpty());

    // The next start with dave opens that draft at once, without asking the server.
    server().setFailure(SimulatedMessagingOperation::Retrieve, 500);
    manager->startMessagingForProviderType(0, {dave}, {daveContact});
    // Checked without pumping events, and with retrieval set to fail, so the draft must come from
    // what the manager already holds.
    EXPECT_EQ(manager->openedConversationArray().first(), draft);

    // When retrieval fails for everyone the contact's conversations cannot be listed.
    std::optional<Error> error;
    manager->getAllConversationForContact(bobContact, 0, [&](const auto&, const std::optional<Error>& e) {
        // Substitutes an error with code 0 when none is given, so the wait ends on any completion
        // and the code check below can then tell a success from the expected 500.
        error = e.value_or(Error(QStringLiteral("none"), 0));
    });
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->code(), 500);
    server().setFailure(SimulatedMessagingOperation::Retrieve, 0);
    // With both providers gone, the overload without a provider type has nobody to ask.
    server().setProviderAvailable(0, false);
    server().setProviderAvailable(1, false);
    error.reset();
    manager->getAllConversationForContact(bobContact, [&](const auto& found, const std::optional<Error>& e) {
        // No list at all, as opposed to an empty one, which would mean that the contact has no
        // conversations.
        EXPECT_FALSE(found.has_value());
        error = e;
    });
    // Asserted without pumping events: with no provider available the completion runs before the
    // call returns.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), KXErrorDomain);
    EXPECT_EQ(error->code(), 17);
    // Both providers are switched back on, since the server is shared.
    server().setProviderAvailable(0, true);
    server().setProviderAvailable(1, true);
}

// Follows the consent question through its states: declined, already asked, and allowed. It
// appears when the server refuses a participant while advance checks are off, and the stored
// opt-out decides whether it may appear again.
TEST_F(AddressValidationTest, RefusedParticipantsAskOnceWhetherAddressesMayBeCheckedInAdvance) {
    allowRemoteChecks(false);
    VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(false);
    server().setAddressRefused(0, dave, true);
    const QString consentTitle = QStringLiteral("Vornu Lorimel would Like to Access Your Contacts");
    // Closes old alerts first, so the alert found afterwards belongs to this start. The
    // conversation is returned at once, before the server has refused dave, which lets the test
    // follow its id.
    auto refusedStart = [&] {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        auto conversation = manager->startMessaging(0, {dave});
        EXPECT_TRUE(conversation);
        return conversation;
    };

    // Never asked: the question comes; Don't Allow drops the conversation and is kept.
    auto first = refusedStart();
    ASSERT_TRUE(runUntil([&] { return openAlertTitled(consentTitle) != nullptr; }));
    auto question = openAlertTitled(consentTitle);
    // Button 1 is Don't Allow and button 0, pressed further down, is Allow Access.
    question->pressButton(1);
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());
    // The service lets go of it, and the manager hears it is gone.
    ASSERT_TRUE(runUntil([&] { return !manager->conversationWithId(first->conversationId()); }));
    EXPECT_FALSE(server().conversation(first->conversationId()).has_value());
    // Declining is remembered in the user defaults, which is what keeps the question away on the
    // second start.
    EXPECT_TRUE(VQX3UserDefaultsUtil::qibAddressValidationManualOptOut());

    // Asked before: the address is simply reported incorrect.
    auto second = refusedStart();
    ASSERT_TRUE(runUntil([] { return openAlertTitled(QStringLiteral("Unexpected error")) != nullptr; }));
    EXPECT_EQ(openAlertTitled(QStringLiteral("Unexpected error"))->message(),
              QStringLiteral("Participant address is incorrect"));
    EXPECT_FALSE(openAlertTitled(consentTitle));
    // The refused conversation is given up here as well, though no button was pressed.
    ASSERT_TRUE(runUntil([&] { return !manager->conversationWithId(second->conversationId()); }));
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());

    // Allow Access turns the checks on and tells the contact list.
    VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(false);
    int changes = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ConfigDidChangeQIBAddressValidationNotification, [&](const Notification&) { ++changes; });
    auto third = refusedStart();
    ASSERT_TRUE(runUntil([&] { return openAlertTitled(consentTitle) != nullptr; }));
    openAlertTitled(consentTitle)->pressButton(0);
    // The notification is posted while the button press is handled, and once, so the contact list
    // does not check twice.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(factory->currentConfig()->contacts().messagingAddressValidation());
    // It is then started, which a conversation nobody but the user joined cannot be:
    // it stays registered, in no tab and not on the server.
    TestSupport::processEvents(10);
    EXPECT_EQ(manager->conversationWithId(third->conversationId()), third);
    EXPECT_TRUE(third->isDraft());
    EXPECT_FALSE(third->startAllowed());
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());
    EXPECT_FALSE(server().conversation(third->conversationId()).has_value());

    // Reachable participants raise no question.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    auto fine = manager->startMessaging(0, {carol});
    // value(0) gives a null pointer for an empty list, where first() would not be allowed, so it
    // can be polled before anything has opened.
    ASSERT_TRUE(runUntil([&] { return manager->openedConversationArray().value(0) == fine; }));
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    EXPECT_EQ(manager->conversationWithId(fine->conversationId()), fine);
    EXPECT_FALSE(fine->isDraft());
    // The stored preferences go back to how the other tests expect them.
    factory->currentConfig()->contacts().setMessagingAddressValidation(false);
    EXPECT_TRUE(factory->currentConfig()->save());
}

} // namespace AddressValidationTesting
