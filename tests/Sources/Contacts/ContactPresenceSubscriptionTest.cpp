// The list contacts follow their presence on the simulated presence server: from the
// load or addition while the presence service is up, until they leave the list.

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "ContactsTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the contacts manager and the presence manager against the simulated presence server, and
// compares two views of a subscription: the flag the contact keeps and the count the server has
// for its address. The tests choose whether presence or the list comes up first, because contacts
// must start following in both orders. Work completes on the event loop, so a change is awaited
// with runUntil, while processEvents comes before checks that nothing more has happened. One user
// name ties the stored list, the contact service and the presence service together.
const QString subscriptionTestUser = QStringLiteral("alice@demo.lorimel.test");

class ContactPresenceSubscriptionTest : public testing::Test {
protected:
    void SetUp() override {
        // The provider answers false for whatever key is asked. It is set statically, not on one
        // manager, so it outlives the test unless TearDown replaces it.
        VQX3PresenceManager::setConfigurationValueProvider([](const QString&) { return QVariant(false); });
        // Bob has to be stored before loadList starts the contact service, since the tests look
        // him up right after the first load.
        ContactsTestSupport::storeBobInList(subscriptionTestUser);
    }
    void TearDown() override {
        manager.reset();
        service.reset();
        // A test can end before startPresence has made the manager, so cleanup needs this check;
        // the resets are harmless on null pointers.
        if (presenceManager) {
            presenceManager->cleanup();
        }
        presenceManager.reset();
        presenceService.reset();
        VQX3PresenceManager::setConfigurationValueProvider({});
    }

    // The manager is created before the service starts, so it is there when the service reports
    // itself available. A failed ASSERT in here leaves only this helper, not the calling test.
    void startPresence() {
        presenceService = KXPresenceService::create(subscriptionTestUser);
        presenceManager = VQX3PresenceManager::create(presenceService);
        presenceService->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));
    }
    // Delegate and service are both attached before the start, so the first load is counted. Any
    // number of loads above zero will do, as a later reload does not matter here.
    void loadList() {
        service = KXContactService::create(subscriptionTestUser,
                                           TestSupport::homeDirectory() + QStringLiteral("/subscriptions.sqlite"));
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }));
    }
    // Gives the first contact with that first name, or null when there is none, so callers assert
    // the result before using it.
    VQX3ContactPtr contactNamed(const QString& first) const {
        for (const auto& contact : manager->contacts()) {
            if (contact->firstName() == first) {
                return contact;
            }
        }
        return nullptr;
    }
    // Saves a contact with one work address and looks it up again in the list, which gives the
    // manager's own object. The first name must be new to the list, or the lookup could find an
    // older contact.
    VQX3ContactPtr add(const QString& first, const QString& email, KXContactSourceType source) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->emailAddresses().append({email, KXContactEmailAddressType::Work, true});
        editable->setTargetSource(source);
        bool done = false;
        manager->saveContact(editable, 0, [&](const auto&, const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            done = true;
        });
        // The completion writes to a local variable by reference, so the helper has to stay until
        // it has run.
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        TestSupport::processEvents();
        return contactNamed(first);
    }
    // True only when the completion came and carried no error; running out of time gives false as
    // well.
    bool remove(const VQX3ContactPtr& contact) {
        bool done = false;
        std::optional<Error> failure;
        manager->deleteContact(contact, [&](const std::optional<Error>& error) {
            failure = error;
            done = true;
        });
        return TestSupport::runUntil([&] { return done; }) && !failure;
    }
    static SimulatedPresenceServer& server() { return SimulatedDeployment::shared().store<SimulatedPresenceServer>(); }
    // Asks the server, not the contact, so it can disagree with the contact's flag. Tests compare
    // with exactly 1 because a doubled subscription must not pass.
    static int followers(const VQX3ContactPtr& contact) {
        return server().contactSubscriptionCount(contact->details().uniqueAddressForMatching());
    }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    // gtest builds a new fixture object for each test, so the load count that loadList waits on
    // belongs to this test alone.
    std::shared_ptr<ContactsTestSupport::LoadCountingDelegate> delegate =
        std::make_shared<ContactsTestSupport::LoadCountingDelegate>();
    std::shared_ptr<KXPresenceService> presenceService;
    std::shared_ptr<VQX3PresenceManager> presenceManager;
};

TEST_F(ContactPresenceSubscriptionTest, LoadedAndAddedEnterpriseContactsFollowTheirPresenceUntilTheyAreRemoved) {
    startPresence();
    loadList();
    const auto bob = contactNamed(QStringLiteral("Bob"));
    ASSERT_TRUE(bob);
    // The flag and the server's count are awaited together, so the test goes on only when both
    // sides agree on one subscription.
    ASSERT_TRUE(TestSupport::runUntil([&] { return bob->isPresenceSubscriptionStarted() && followers(bob) == 1; }));
    SimulatedPresence away;
    away.overallState = 5;
    // The state is changed at the server, so Bob turning Away shows that his subscription really
    // delivers updates.
    server().setPresence(bob->details().uniqueAddressForMatching(), away);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bob->presenceState() == KXPresenceState::Away; }));

    // An added enterprise contact follows at once; a local one has no presence to follow.
    const auto dora =
        add(QStringLiteral("Dora"), QStringLiteral("dora@demo.lorimel.test"), KXContactSourceType::Enterprise);
    const auto ed = add(QStringLiteral("Ed"), QStringLiteral("ed@example.org"), KXContactSourceType::Local);
    ASSERT_TRUE(dora && ed);
    EXPECT_TRUE(TestSupport::runUntil([&] { return followers(dora) == 1; }));
    EXPECT_TRUE(dora->isPresenceSubscriptionStarted());
    // Read after the wait for Dora, so a subscription wrongly started for Ed has had time to show.
    EXPECT_FALSE(ed->isPresenceSubscriptionStarted());

    // The presence service coming up again keeps one subscription per contact.
    server().setAvailable(subscriptionTestUser, false);
    // Lets the outage be handled before the service returns; otherwise both changes would be made
    // without an event-loop turn between them.
    TestSupport::processEvents();
    server().setAvailable(subscriptionTestUser, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));
    // Availability alone is too early a moment to count: a second subscription per contact might
    // still be on its way and would make the count 2.
    TestSupport::processEvents();
    EXPECT_EQ(followers(bob), 1);
    EXPECT_EQ(followers(dora), 1);

    // A removed contact stops following; the others keep theirs.
    ASSERT_TRUE(remove(dora));
    // The test's own pointer keeps Dora alive after she has left the list, so her flag can still
    // be read.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !dora->isPresenceSubscriptionStarted(); }));
    EXPECT_EQ(followers(dora), 0);
    EXPECT_EQ(followers(bob), 1);
}

TEST_F(ContactPresenceSubscriptionTest, NothingIsFollowedBeforeThePresenceServiceIsAvailable) {
    loadList();
    const auto bob = contactNamed(QStringLiteral("Bob"));
    ASSERT_TRUE(bob);
    // There is no change to wait for here, so pending events are run to give an unwanted
    // subscription its chance to start.
    TestSupport::processEvents();
    EXPECT_FALSE(bob->isPresenceSubscriptionStarted());
    EXPECT_EQ(followers(bob), 0);
    // Removing a contact that never followed asks the server nothing.
    bob->unsubscribeFromPresence();
    EXPECT_FALSE(bob->isPresenceSubscriptionStarted());

    // Bob is already loaded at this point, so it is the service becoming available, not a load,
    // that has to start his subscription.
    startPresence();
    EXPECT_TRUE(TestSupport::runUntil([&] { return followers(bob) == 1; }));
    EXPECT_TRUE(bob->isPresenceSubscriptionStarted());
}

TEST_F(ContactPresenceSubscriptionTest, RefusedStartsAndStopsLeaveTheSubscriptionAsTheServerHasIt) {
    startPresence();
    // Has to come before loadList, because loading is what asks for the subscription. The
    // allowance of 1 is used up by that request, so the later retry goes through.
    server().refuseNextContactSubscriptionChanges(1);
    TestSupport::LogCapture log;
    loadList();
    const auto bob = contactNamed(QStringLiteral("Bob"));
    ASSERT_TRUE(bob);
    // The refused start is not taken as running: the next attempt asks again.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !bob->isPresenceSubscriptionStarted(); }));
    // The flag is false both before a start and after a refused one, so the refusal is given time
    // to arrive before the log and the count are read.
    TestSupport::processEvents();
    // The contact is dumped with the error, its names only in confidential form.
    EXPECT_EQ(log.textsAt(KXULogLevel::Error).filter(QStringLiteral("VQX3Contact (CONTACT DUMP) : ")).size(), 1);
    EXPECT_TRUE(log.textsAt(KXULogLevel::Error).filter(QStringLiteral("Bob")).isEmpty());
    EXPECT_FALSE(bob->isPresenceSubscriptionStarted());
    EXPECT_EQ(followers(bob), 0);
    // Nothing retries by itself in this test; the second attempt is made by hand and succeeds
    // because only one change was to be refused.
    bob->subscribeForPresence();
    EXPECT_TRUE(TestSupport::runUntil([&] { return followers(bob) == 1; }));
    TestSupport::processEvents();
    EXPECT_TRUE(bob->isPresenceSubscriptionStarted());

    // A refused stop keeps the subscription, and a later stop ends it.
    server().refuseNextContactSubscriptionChanges(1);
    bob->unsubscribeFromPresence();
    // A refused stop changes nothing that could be awaited, so events are run and the old state is
    // then expected unchanged.
    TestSupport::processEvents();
    EXPECT_TRUE(bob->isPresenceSubscriptionStarted());
    EXPECT_EQ(followers(bob), 1);
    bob->unsubscribeFromPresence();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !bob->isPresenceSubscriptionStarted(); }));
    EXPECT_EQ(followers(bob), 0);
}

// What a contact shows of the presence its SDK contact holds: nothing for a local-only
// contact, nothing while the overall state is 0 (automatic, as nobody else's presence).
TEST_F(ContactPresenceSubscriptionTest, PresenceIsHiddenForLocalOnlyContactsAndForOverallStateZero) {
    startPresence();
    // One row gives the contact's sources, the state the server reports, and whether the contact
    // should pass that state on.
    struct Case {
        const char* name;
        QList<KXContactSourceType> sources;
        int overallState;
        bool shown;
    };
    // The last row shows that one Enterprise source is enough even beside a Local one; the second
    // shows that state 0 stays hidden although the source would allow it.
    const Case cases[] = {
        {"local only", {KXContactSourceType::Local}, 5, false},
        {"enterprise, state 0", {KXContactSourceType::Enterprise}, 0, false},
        {"enterprise, away", {KXContactSourceType::Enterprise}, 5, true},
        {"local and enterprise, away", {KXContactSourceType::Local, KXContactSourceType::Enterprise}, 5, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KXContactData data;
        data.contactId = QStringLiteral("shown-%1").arg(++n);
        data.firstName = QStringLiteral("Shown");
        data.contactSources = c.sources;
        data.uniqueAddressForMatching = QStringLiteral("shown%1@demo.lorimel.test").arg(n);
        const auto sdk = KXContact::create(data);
        // The contact wraps the same SDK object that is started below, so whatever presence that
        // object receives is there for the contact to show or hide.
        const auto contact = VQX3Contact::create(sdk, false);
        SimulatedPresence presence;
        presence.overallState = c.overallState;
        server().setPresence(data.uniqueAddressForMatching, presence);
        // Started on the SDK contact itself, so that it holds a presence whatever its sources.
        bool started = false;
        sdk->startPresenceWithAccessControlBehavior(0, [&](const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            started = true;
        });
        // Both conditions are needed. Without a presence on the SDK contact, the hidden rows would
        // pass merely because nothing had arrived yet.
        ASSERT_TRUE(TestSupport::runUntil([&] { return started && sdk->presence(); }));
        EXPECT_EQ(contact->presence() != nullptr, c.shown);
        // A shown state is the server's number cast to the enum, so 5 reads as Away; a hidden one
        // reads as NoPresence, not as the number 0.
        EXPECT_EQ(contact->presenceState(), c.shown ? KXPresenceState(c.overallState) : KXPresenceState::NoPresence);
        EXPECT_EQ(contact->presenceNote(), c.shown ? QStringLiteral("Away") : QString());
        EXPECT_EQ(contact->presenceImage().isNull(), !c.shown);
        sdk->stopPresenceWithCompletionHandler({});
    }
}

// The SDK's did-start and did-stop callbacks keep the flag as the server has it, also for
// a subscription ended by the SDK contact's other users.
TEST_F(ContactPresenceSubscriptionTest, TheServiceEndingASubscriptionLetsTheContactStartItAgain) {
    startPresence();
    loadList();
    const auto bob = contactNamed(QStringLiteral("Bob"));
    ASSERT_TRUE(bob);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bob->isPresenceSubscriptionStarted() && followers(bob) == 1; }));
    // Goes round the contact's own unsubscribe method, so the flag can fall only if the contact
    // hears of the stop from the SDK object.
    bob->kxContact()->stopPresenceWithCompletionHandler({});
    EXPECT_TRUE(TestSupport::runUntil([&] { return !bob->isPresenceSubscriptionStarted(); }));
    EXPECT_EQ(followers(bob), 0);
    bob->subscribeForPresence();
    EXPECT_TRUE(TestSupport::runUntil([&] { return followers(bob) == 1; }));
    EXPECT_TRUE(bob->isPresenceSubscriptionStarted());
    // Started from outside, the contact knows it follows and stops it when asked.
    bob->kxContact()->stopPresenceWithCompletionHandler({});
    ASSERT_TRUE(TestSupport::runUntil([&] { return !bob->isPresenceSubscriptionStarted(); }));
    // The start also bypasses the contact. Its flag must rise all the same, and the unsubscribe
    // that follows must then really reach the server.
    bob->kxContact()->startPresenceWithAccessControlBehavior(0, {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return bob->isPresenceSubscriptionStarted(); }));
    bob->unsubscribeFromPresence();
    EXPECT_TRUE(TestSupport::runUntil([&] { return followers(bob) == 0 && !bob->isPresenceSubscriptionStarted(); }));
}

} // namespace
