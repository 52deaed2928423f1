// Directory search results follow their presence on the simulated presence server while
// they are shown: from delivery until the next search, the clearing of the results or
// sign-out. The list's own contacts among the results keep their subscription; resolved
// people outside the list follow theirs too; searches are measured. Run against the
// deployment's directory and a private slapd with the same people.

#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"

#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "support/SlapdServer.h"
#include "ContactsTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs each test once with the simulated directory and once with LDAP. SetUp brings presence up
// first, then loads a list that holds Bob and waits until he is followed, so a test starts with
// one known list subscription. Searches then go through the contacts manager or, for independent
// parties, through its search manager, and the outcome is read from the contacts, the presence
// server or the calls a party recorded. Switches thrown in the shared simulated directory are set
// back by the test that threw them.
const QString searchPresenceUser = QStringLiteral("alice@demo.lorimel.test");

class ContactSearchResultsTest : public testing::TestWithParam<KXDirectoryType> {
protected:
    void SetUp() override {
        VQX3PresenceManager::setConfigurationValueProvider([](const QString&) { return QVariant(false); });
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        SimulatedPersonalContact personal;
        // Bob's personal contact is made from his directory entry, so a later directory search
        // finds the same person that the list already holds.
        personal.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
        directory.storePersonalContact(searchPresenceUser, personal);

        presenceService = KXPresenceService::create(searchPresenceUser);
        presenceManager = VQX3PresenceManager::create(presenceService);
        presenceService->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));

        service = KXContactService::create(searchPresenceUser,
                                           TestSupport::homeDirectory() + QStringLiteral("/search-presence.sqlite"));
        // Only the LDAP run sets a configuration here. The server is filled and running before its
        // address is read, and the configuration is in place before the contact service starts.
        if (GetParam() == KXDirectoryType::LDAP) {
            // A machine without slapd fails the LDAP run with this hint instead of skipping it.
            ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
                << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
            ASSERT_TRUE(slapd.start(directory.people())) << slapd.error().toStdString();
            service->setDirectoryConfiguration(ldapConfiguration(TestSupport::SlapdServer::readerPassword()));
        }
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }));
        // An empty list gives null here, which the next line catches. Tests later compare against
        // this very object.
        bob = manager->contacts().value(0);
        ASSERT_TRUE(bob);
        // The baseline for the tests: his count must already be 1 before a search can disturb it.
        ASSERT_TRUE(TestSupport::runUntil([&] { return followers(bob) == 1; }));
    }
    void TearDown() override {
        manager.reset();
        service.reset();
        // TearDown also runs when an ASSERT in SetUp has failed, so the manager may not exist yet.
        if (presenceManager) {
            presenceManager->cleanup();
        }
        presenceManager.reset();
        presenceService.reset();
        VQX3PresenceManager::setConfigurationValueProvider({});
    }

    // The password is the only part callers vary; address and search base come from the running
    // server, so slapd has to be started first.
    KXDirectoryConfiguration ldapConfiguration(const QString& password) const {
        KXDirectoryConfiguration c;
        c.type = KXDirectoryType::LDAP;
        c.serverAddress = slapd.address();
        c.requiresTls = false; // this slapd offers no TLS
        c.searchBase = slapd.searchBase();
        c.bindDn = TestSupport::SlapdServer::readerDn();
        c.password = password;
        c.timeoutSeconds = 5;
        return c;
    }
    // Produces the same failure for both directories: LDAP is given a wrong password, the
    // simulated one is told to refuse. Each caller must undo it with false, since the simulated
    // switch sits in the shared deployment.
    void refuseBind(bool refuse) {
        if (GetParam() == KXDirectoryType::LDAP) {
            service->setDirectoryConfiguration(
                ldapConfiguration(refuse ? QStringLiteral("wrong") : TestSupport::SlapdServer::readerPassword()));
        } else {
            SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesBind(refuse);
        }
    }
    // The feature hits queued since `from` lines, as "type:action-or-name:label".
    static QStringList featureHits(qsizetype from) {
        // Stays empty when the queue file cannot be opened, so a missing file reads as no hits.
        QStringList hits;
        QFile queue(KXUAnalyticsTracker::sharedInstance().queueFilePath());
        if (!queue.open(QIODevice::ReadOnly)) {
            return hits;
        }
        // The piece after the final newline is empty; it parses to an empty map, has no category
        // and is dropped by the check below.
        const auto lines = queue.readAll().split('\n');
        for (qsizetype i = from; i < lines.size(); ++i) {
            const auto hit = QJsonDocument::fromJson(lines.at(i)).toVariant().toMap();
            if (hit.value(QStringLiteral("category")) != QStringLiteral("feature")) {
                continue;
            }
            // Timing hits carry their subject under "name", other types under "action". A finished
            // search thus becomes timing:directorySearchDuration:enterpriseContacts.
            const QString type = hit.value(QStringLiteral("type")).toString();
            hits << type + QLatin1Char(':') +
                        hit.value(type == QStringLiteral("timing") ? QStringLiteral("name") : QStringLiteral("action"))
                            .toString() +
                        QLatin1Char(':') + hit.value(QStringLiteral("label")).toString();
        }
        return hits;
    }
    // Splitting "a\nb\n" gives three pieces for two lines, hence the minus one. The result is the
    // index of the next line to be written, which is what featureHits takes as its start.
    static qsizetype queuedLines() {
        QFile queue(KXUAnalyticsTracker::sharedInstance().queueFilePath());
        return queue.open(QIODevice::ReadOnly) ? queue.readAll().split('\n').size() - 1 : 0;
    }

    // Waits for both parts of the search, runs what is still pending, and returns the directory
    // results only. Local results have to be read from the manager.
    QList<VQX3ContactPtr> search(const QString& phrase) {
        manager->searchPhrase(phrase);
        EXPECT_TRUE(TestSupport::runUntil(
            [&] { return !manager->isEnterpriseSearching() && !manager->isLocalSearching(); }, 10000));
        TestSupport::processEvents();
        return manager->sortedEnterpriseSearchedContacts();
    }
    static SimulatedPresenceServer& server() { return SimulatedDeployment::shared().store<SimulatedPresenceServer>(); }
    static int followers(const VQX3ContactPtr& contact) {
        return server().contactSubscriptionCount(contact->details().uniqueAddressForMatching());
    }
    // The results that are not list contacts, each followed once.
    static bool allFollowed(const QList<VQX3ContactPtr>& results) {
        // An empty list also counts as followed, so the size of the results has to be checked
        // separately.
        return std::all_of(results.begin(), results.end(), [](const VQX3ContactPtr& contact) {
            return contact->isPresenceSubscriptionStarted() && followers(contact) == 1;
        });
    }
    // Not the opposite of allFollowed: with one of two results followed, both are false. It asks
    // for the flag to be down and the server's count to be 0 for every result.
    static bool noneFollowed(const QList<VQX3ContactPtr>& results) {
        return std::all_of(results.begin(), results.end(), [](const VQX3ContactPtr& contact) {
            return !contact->isPresenceSubscriptionStarted() && followers(contact) == 0;
        });
    }

    // Started only in the LDAP run. As the first member declared it is destroyed last, after the
    // service that connects to it.
    TestSupport::SlapdServer slapd;
    std::shared_ptr<KXPresenceService> presenceService;
    std::shared_ptr<VQX3PresenceManager> presenceManager;
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<ContactsTestSupport::LoadCountingDelegate> delegate =
        std::make_shared<ContactsTestSupport::LoadCountingDelegate>();
    VQX3ContactPtr bob;
};

TEST_P(ContactSearchResultsTest, ResultsFollowTheirPresenceUntilTheyAreReplacedOrCleared) {
    // The test keeps its own list of the results, so their flags and counts can still be read once
    // the manager has replaced them.
    const auto castillos = search(QStringLiteral("castillo"));
    ASSERT_EQ(castillos.size(), 2);
    ASSERT_TRUE(TestSupport::runUntil([&] { return allFollowed(castillos); }));
    SimulatedPresence away;
    away.overallState = 5;
    // Changed at the server, so the state can reach the result only through its subscription.
    server().setPresence(castillos.at(0)->details().uniqueAddressForMatching(), away);
    EXPECT_TRUE(TestSupport::runUntil([&] { return castillos.at(0)->presenceState() == KXPresenceState::Away; }));

    // The next search ends the shown results' subscriptions; Bob, a list contact among
    // the new results, keeps his one subscription.
    const auto brennans = search(QStringLiteral("brennan"));
    ASSERT_EQ(brennans.size(), 2);
    // Compares pointers: the search has to return the list's own Bob and not a second object for
    // the same person.
    ASSERT_TRUE(brennans.contains(bob));
    EXPECT_TRUE(TestSupport::runUntil([&] { return noneFollowed(castillos); }));
    // Bob is taken out because his subscription belongs to the list; the one person left must
    // follow by virtue of the search.
    QList<VQX3ContactPtr> others = brennans;
    others.removeAll(bob);
    EXPECT_TRUE(TestSupport::runUntil([&] { return allFollowed(others); }));
    EXPECT_EQ(followers(bob), 1);
    EXPECT_TRUE(bob->isPresenceSubscriptionStarted());

    // Cancelling ends them, not the list's; the results stay for the list until the
    // next search or until they are cleared.
    manager->cancelSearch();
    EXPECT_TRUE(TestSupport::runUntil([&] { return noneFollowed(others); }));
    // Bob's count was 1 before the cancelling too, so pending work is run first to let a wrongly
    // sent stop take effect.
    TestSupport::processEvents();
    EXPECT_EQ(followers(bob), 1);
    EXPECT_EQ(manager->contactDisplaySource(), 0);
    // The cancelled search had already delivered, so the manager still has to give the same
    // contacts in the same order.
    EXPECT_EQ(manager->sortedEnterpriseSearchedContacts(), brennans);
    manager->clearSearchResults();
    EXPECT_TRUE(manager->sortedEnterpriseSearchedContacts().isEmpty());
    EXPECT_TRUE(manager->sortedLocalSearchedContacts().isEmpty());
}

TEST_P(ContactSearchResultsTest, SignOutEndsTheSubscriptionsOfShownResults) {
    const auto castillos = search(QStringLiteral("castillo"));
    ASSERT_EQ(castillos.size(), 2);
    ASSERT_TRUE(TestSupport::runUntil([&] { return allFollowed(castillos); }));
    // Taking the service away stands for signing out. Unlike cancelling, it ends Bob's list
    // subscription as well as those of the results.
    manager->setContactService(nullptr);
    EXPECT_TRUE(TestSupport::runUntil([&] { return noneFollowed(castillos) && followers(bob) == 0; }));
}

TEST_P(ContactSearchResultsTest, ResultsShownWhileThePresenceServiceWasDownFollowFromTheNextSearch) {
    server().setAvailable(searchPresenceUser, false);
    // The search must not begin before the manager has noticed the outage, or its results could
    // still be subscribed.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !presenceManager->isPresenceAvailable(); }));
    const auto castillos = search(QStringLiteral("castillo"));
    ASSERT_EQ(castillos.size(), 2);
    TestSupport::processEvents();
    EXPECT_TRUE(noneFollowed(castillos));
    // The service coming up subscribes the list's contacts; the results follow once
    // they are searched again.
    server().setAvailable(searchPresenceUser, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return followers(bob) == 1; }));
    // Bob's return shows that the list has been handled; one more round of events gives the old
    // results their chance to be subscribed by mistake.
    TestSupport::processEvents();
    EXPECT_TRUE(noneFollowed(castillos));
    // The same phrase delivers its results afresh, now with presence available, and that delivery
    // starts the subscriptions.
    const auto again = search(QStringLiteral("castillo"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return allFollowed(again); }));
}

TEST_P(ContactSearchResultsTest, AResolvedPersonOutsideTheListFollowsItsPresence) {
    VQX3ContactPtr carol;
    bool answered = false;
    // The completion writes to locals by reference and may bring a null contact, so the answer is
    // awaited first and the contact checked afterwards.
    manager->resolveContact(QStringLiteral("+1 555 010 1003"), 0, [&](const VQX3ContactPtr& contact, const auto&) {
        carol = contact;
        answered = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }, 10000));
    ASSERT_TRUE(carol);
    // A condition for the test to mean anything: a list contact would be followed through the
    // list, not because it was resolved.
    ASSERT_FALSE(manager->isListContact(carol));
    EXPECT_TRUE(TestSupport::runUntil([&] { return carol->isPresenceSubscriptionStarted() && followers(carol) == 1; }));
    // The presence service coming up again keeps the one subscription.
    server().setAvailable(searchPresenceUser, false);
    TestSupport::processEvents();
    server().setAvailable(searchPresenceUser, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));
    // Run before counting, so that a second subscription made on the service's return would show
    // as 2.
    TestSupport::processEvents();
    EXPECT_EQ(followers(carol), 1);
}

TEST_P(ContactSearchResultsTest, DirectorySearchesAreMeasuredAsFinishedCancelledOrFailed) {
    // The tracking ID is stored before tracking is initialised and started.
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    // Taken after the start, so hits queued while tracking came up are left out of the comparison.
    const qsizetype from = queuedLines();
    // Three searches follow, one for each outcome: this one finishes, the next is cancelled and
    // the last fails. Their measurements are expected in that order.
    search(QStringLiteral("castillo"));
    manager->searchPhrase(QStringLiteral("brennan"));
    // No event-loop turn lies between asking and cancelling, so the search is cancelled before its
    // results are handled.
    manager->cancelSearch();
    refuseBind(true);
    search(QStringLiteral("carol"));
    refuseBind(false);
    QStringList measured = featureHits(from);
    // The plain search events are removed so that only the three outcome hits remain to be
    // counted.
    measured.removeAll(QStringLiteral("event:directorySearch:localContacts"));
    measured.removeAll(QStringLiteral("event:directorySearch:enterpriseContacts"));
    ASSERT_EQ(measured.size(), 3) << measured.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(measured.at(0), QStringLiteral("timing:directorySearchDuration:enterpriseContacts"));
    EXPECT_EQ(measured.at(1), QStringLiteral("timing:cancelDirectorySearchDuration:enterpriseContacts"));
    // The failure is labelled with the location and the name of the error's code.
    const QString failed = QStringLiteral("event:directorySearchFailed:enterpriseContacts_");
    // The size check demands some text after the prefix without fixing which error name it is, as
    // the two directories need not fail alike.
    EXPECT_TRUE(measured.at(2).startsWith(failed) && measured.at(2).size() > failed.size())
        << measured.at(2).toStdString();
}

// Directory results get their messaging addresses checked when they arrive and again,
// after the shown list, when the validation setting or the routable domains change.
TEST_P(ContactSearchResultsTest, DirectoryResultsHaveTheirMessagingAddressesChecked) {
    // Records the contacts of each run and accepts all their addresses. The completion is posted
    // to the main queue, so a caller never sees it run inside its own call.
    struct Validation : VQX3MessagingAddressValidation {
        QList<QList<VQX3ContactPtr>> runs;
        bool serviceAvailable() const override { return true; }
        void validateContacts(const QList<VQX3ContactPtr>& contacts, std::function<void()> done) override {
            runs << contacts;
            for (const auto& contact : contacts) {
                contact->setValidMessagingAddresses(contact->allMessagingAddresses(), 0);
            }
            dispatchMain(std::move(done));
        }
    };
    auto validation = std::make_shared<Validation>();
    // The variant is made with the base class pointer type, because a receiver gets a value out by
    // its exact type. It is posted before the search, so a checker is known when the results
    // arrive.
    NotificationCenter::defaultCenter().post(
        VQX3MessagingManagerDidChangeProviderAvailability,
        QVariant::fromValue(std::shared_ptr<VQX3MessagingAddressValidation>(validation)));
    const auto castillos = search(QStringLiteral("castillo"));
    ASSERT_EQ(castillos.size(), 2);
    ASSERT_FALSE(validation->runs.isEmpty());
    // Only the last run is compared, since earlier ones may have checked other contacts.
    EXPECT_EQ(validation->runs.last(), castillos);
    const QString address = castillos.at(0)->allMessagingAddresses().value(0);
    ASSERT_FALSE(address.isEmpty());
    // The stub accepted each address it was given, so a valid answer here shows that the result
    // was passed through it.
    EXPECT_TRUE(castillos.at(0)->isValidMessageAddress(address, 0));

    // Clears the runs of the search, so what remains below was caused by the notification alone.
    validation->runs.clear();
    NotificationCenter::defaultCenter().post(VQX3MessagingServiceDidChangeRoutableDomainsNotification);
    TestSupport::processEvents();
    // Compares whole runs, so it fixes their number, their contents and their order: first the
    // list, then the shown results.
    EXPECT_EQ(validation->runs, (QList<QList<VQX3ContactPtr>>{manager->sortedContacts(), castillos}));
}

// A searching party of its own (the add-participant windows): what it hears, in order.
using ContactsTestSupport::RecordingSearchParty;

// Keeps order and duplicates, so a comparison also notices a person delivered twice.
QStringList firstNamesOf(const QList<VQX3ContactPtr>& contacts) {
    QStringList names;
    for (const auto& contact : contacts) {
        names << contact->firstName();
    }
    return names;
}

TEST_P(ContactSearchResultsTest, EachPartySearchesOnItsOwnAndANewPhraseCancelsItsRunningSearch) {
    auto& searches = manager->searchManager();
    const auto first = std::make_shared<RecordingSearchParty>();
    const auto second = std::make_shared<RecordingSearchParty>();
    EXPECT_TRUE(searches.isEnterpriseSearchAllowed());
    // The three calls follow without an event-loop turn, so the first party's castillo search is
    // still unanswered when its second phrase arrives.
    searches.searchPhrase(QStringLiteral("castillo"), first);
    searches.searchPhrase(QStringLiteral("brennan"), second);
    searches.searchPhrase(QStringLiteral("carol"), first); // before the first one answered
    const QStringList started{QStringLiteral("startLocal"), QStringLiteral("startEnterprise")};
    // Checked straight after the calls, so these notices must come while searchPhrase runs: two
    // starts, a cancel and two more starts make five. The second party's search must not add to
    // them.
    EXPECT_EQ(first->heard, started + QStringList{QStringLiteral("cancel")} + started);
    // The first party has heard five entries so far and the second two; the answers are awaited
    // beyond those.
    ASSERT_TRUE(TestSupport::runUntil([&] { return first->heardBoth(5) && second->heardBoth(2); }, 10000));
    TestSupport::processEvents();
    // Five notices and two answers make seven. An answer from the cancelled castillo search would
    // make it more, which is why events are run once more before counting.
    EXPECT_EQ(first->heard.size(), 7) << first->heard.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(firstNamesOf(first->enterprise), QStringList{QStringLiteral("Carol")});
    // Bob is in the list: both parts deliver the list's own contact.
    EXPECT_TRUE(second->enterprise.contains(bob));
    EXPECT_TRUE(second->local.contains(bob));

    // The second party's search has already answered, yet cancelling still tells the party and
    // drops its request. The first party's request has to survive this.
    searches.cancelSearchWithDelegate(second);
    EXPECT_EQ(second->heard.last(), QStringLiteral("cancel"));
    EXPECT_FALSE(searches.requestForDelegate(second));
    ASSERT_TRUE(searches.requestForDelegate(first));
    EXPECT_EQ(searches.requestForDelegate(first)->enterpriseSearchedContacts(), first->enterprise);

    // A failing directory reaches the party as a failed ENTERPRISE part only.
    TestSupport::LogCapture log;
    // Refused before the search begins, so the local part can answer while the directory part
    // fails.
    refuseBind(true);
    searches.searchPhrase(QStringLiteral("castillo"), first);
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return first->heard.last() == QStringLiteral("enterpriseFailed"); }, 10000));
    // The first seven entries belong to the search for Carol, so skipping them makes sure this
    // local answer comes from the failing search.
    EXPECT_TRUE(first->heard.mid(7).contains(QStringLiteral("local")));
    // Carol was delivered before, so an empty list shows that the failure does not leave earlier
    // results standing.
    EXPECT_TRUE(first->enterprise.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ContactSearchRequest] ENTERPRISE search data retrieval watcher did "
                                            "fail with error: "),
                             KXULogLevel::Error));
    refuseBind(false);
}

TEST_P(ContactSearchResultsTest, WithoutDirectorySearchOnlyTheLocalPartAnswers) {
    // Set in the shared directory and lifted further down, where the same test goes on to check
    // the allowed case.
    SimulatedDeployment::shared().store<SimulatedDirectory>().setDeniesNetworkSearch(true);
    auto& searches = manager->searchManager();
    EXPECT_FALSE(searches.isEnterpriseSearchAllowed());
    const auto party = std::make_shared<RecordingSearchParty>();
    TestSupport::LogCapture log;
    searches.searchPhrase(QStringLiteral("brennan"), party);
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ContactSearchRequest] ENTERPRISE search is not allowed!. { Called "
                                            "from: VQX3ContactSearchRequest="),
                             KXULogLevel::Warn));
    ASSERT_TRUE(TestSupport::runUntil([&] { return party->heard.size() == 2; }));
    // The two expected entries are already in; the extra round would let a directory answer show
    // up as a third.
    TestSupport::processEvents();
    EXPECT_EQ(party->heard, (QStringList{QStringLiteral("startLocal"), QStringLiteral("local")}));
    EXPECT_EQ(party->local, QList<VQX3ContactPtr>{bob});

    // An enhanced search has no LOCAL part: only its empty result.
    party->heard.clear();
    // The party's earlier search is complete, but its request still exists and is replaced, so a
    // cancel is heard first. The empty local result follows without a start notice.
    searches.enhancedSearch(QStringLiteral("Carol"), QString(), QString(), party);
    TestSupport::processEvents();
    EXPECT_EQ(party->heard, (QStringList{QStringLiteral("cancel"), QStringLiteral("local")}));
    EXPECT_TRUE(party->local.isEmpty());
    // The list's own search is not left waiting for a directory part.
    EXPECT_TRUE(search(QStringLiteral("brennan")).isEmpty());
    // The search helper returns directory results, hence the empty list above; Bob is found in the
    // local part instead.
    EXPECT_EQ(manager->sortedLocalSearchedContacts(), QList<VQX3ContactPtr>{bob});

    SimulatedDeployment::shared().store<SimulatedDirectory>().setDeniesNetworkSearch(false);
    party->heard.clear();
    searches.enhancedSearch(QStringLiteral("Carol"), QString(), QString(), party);
    // With the directory allowed again, the same call is heard as three entries before any event
    // runs; only the directory's answer has to be awaited as the fourth.
    EXPECT_EQ(party->heard,
              (QStringList{QStringLiteral("cancel"), QStringLiteral("local"), QStringLiteral("startEnterprise")}));
    ASSERT_TRUE(TestSupport::runUntil([&] { return party->heard.size() == 4; }, 10000));
    EXPECT_EQ(party->heard.last(), QStringLiteral("enterprise"));
    EXPECT_EQ(firstNamesOf(party->enterprise), QStringList{QStringLiteral("Carol")});
}

// Gives each test above two runs, and the name function ends their names in Simulated or Ldap, so
// one directory's runs can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Directories, ContactSearchResultsTest,
                         testing::Values(KXDirectoryType::Simulated, KXDirectoryType::LDAP),
                         [](const auto& info) { return info.param == KXDirectoryType::LDAP ? "Ldap" : "Simulated"; });

} // namespace
