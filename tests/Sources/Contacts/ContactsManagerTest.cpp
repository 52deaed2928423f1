/*
 * Runs the contacts manager against a simulated deployment and checks its list, indexes, sorting,
 * favorites, search, number resolution, user details, presence, messaging checks and error
 * entries. The fixtures load a manager over a contact service and a database file; a test then
 * starts an asynchronous operation, pumps the event loop with runUntil until the callback sets a
 * flag, and compares the manager's answers with expected values. Locale, default container,
 * notification center, error center and simulated servers are reached through process-wide access
 * points, so several tests put a changed setting back as their last step. One parameterized
 * fixture repeats the directory tests against the simulated directory and a real slapd, and the
 * last test builds its managers without any fixture.
 */
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Contacts/VQX3ContactsSession.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3ErrorPosting.h"
#include "Sources/Support/VQX3NSString.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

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
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The address the fixtures sign in with. Tests that make a second contact service for the same
// database, or a presence service, use it again, so that these belong to the same user as the
// loaded list.
const QString managerTestUser = QStringLiteral("alice@demo.lorimel.test");

// Signs in and loads the list before each test; manager, service and delegate come from the base
// class. Right after loading the list holds one contact, the enterprise contact Bob, and the
// expected names and counts in the tests build on that: two additions give three shown contacts.
class ContactsManagerTest : public ContactsTestSupport::LoadedManagerTest {
protected:
    void SetUp() override { loadFor(managerTestUser, QStringLiteral("ab.sqlite")); }

    // Saves a contact to the local address book and blocks until the save is reported. What comes
    // back is the wrapper the manager itself keeps for the saved contact, looked up after the
    // save, so tests may compare it by pointer with later answers of the manager. The result may
    // be null when the lookup finds nothing, which is why callers assert it first.
    VQX3ContactPtr addLocal(const QString& first, const QString& last, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(last);
        editable->phoneNumbers().append({number, KXContactPhoneNumberType::Mobile, false, true});
        editable->setTargetSource(KXContactSourceType::Local);
        bool done = false;
        std::shared_ptr<KXContact> saved;
        // The callback only stores its result; the lookup below needs the saved contact, because
        // its identifier is not known to the editable one built here. Waiting for the flag before
        // reading `saved` keeps the order right whether the callback runs at once or from the
        // event loop.
        manager->saveContact(editable, 0,
                             [&](const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error) {
                                 EXPECT_FALSE(error);
                                 saved = contact;
                                 done = true;
                             });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return manager->wrappedContactContainingContact(saved);
    }
    // Identifiers in the order of the manager's unsorted list. Compared with serviceIds() this
    // checks positions as well as membership, since two string lists are equal only with the same
    // elements in the same order.
    QStringList listIds() const {
        QStringList ids;
        for (const auto& contact : manager->contacts()) {
            ids << contact->kxContact()->contactId();
        }
        return ids;
    }
    // Identifiers in the order the contact service holds its data set, the reference that
    // listIds() has to equal after insertions and deletions.
    QStringList serviceIds() const {
        QStringList ids;
        for (const auto& contact : service->allContacts()) {
            ids << contact->contactId();
        }
        return ids;
    }
    // Keeps the order and any duplicates of the list given, so a comparison with literal names
    // checks the sort order too.
    static QStringList firstNames(const QList<VQX3ContactPtr>& contacts) {
        QStringList names;
        for (const auto& contact : contacts) {
            names << contact->firstName();
        }
        return names;
    }
};

// A list over a session whose sign-in gets its messaging manager later, and loses it.
class ContactsMessagingSideTest : public ContactsTestSupport::LoadedManagerTest {
protected:
    // Provider type 0, available and reaching every address.
    struct Messaging final : VQX3MessagingAddressValidation {
        bool serviceAvailable() const override { return true; }
        // Reports completion at once and marks no address on the contacts. What the test below
        // sees as a messaging address therefore comes from the provider queries, not from a
        // validation run that stored something earlier.
        void validateContacts(const QList<VQX3ContactPtr>&, std::function<void()> done) override { done(); }
        QList<unsigned> prioritizedAvailableProviderTypes() const override { return {0}; }
        bool serviceAvailableForProviderType(unsigned type) const override { return type == 0; }
        QList<unsigned> enabledProviderTypes() const override { return {0}; }
        QStringList locallyValidatedAddresses(const QStringList& addresses, unsigned) const override {
            return addresses;
        }
    };
    // A session whose messaging side can be swapped while the list is in use. `validation` starts
    // as null, which stands for a sign-in without a messaging manager, and the getter hands out
    // whatever is set at the moment it is asked.
    struct Session final : TestSupport::DefaultContainerContactsSession {
        std::shared_ptr<VQX3MessagingAddressValidation> messagingAddressValidation() override { return validation; }
        std::shared_ptr<VQX3MessagingAddressValidation> validation;
    };
    void SetUp() override { loadFor(managerTestUser, QStringLiteral("ab.sqlite"), session); }

    // Created with the fixture object, which gtest constructs before it calls SetUp, so the
    // session exists when loadFor receives it. The test keeps this pointer to change `validation`
    // under a manager that is already loaded.
    const std::shared_ptr<Session> session = std::make_shared<Session>();
};

// Takes one contact from the list and one wrapped for a person outside it, and asks both for their
// messaging address and actions in three states: no messaging side, one present, and gone again.
// Neither the contacts nor the list are rebuilt in between, so an answer remembered from an
// earlier state would fail the next check.
TEST_F(ContactsMessagingSideTest, TheListsContactsAreMessagedThroughTheMessagingSideOfItsSignInAtEachUse) {
    const auto listed = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(listed);
    ASSERT_FALSE(listed->emailAddress().isEmpty());
    KXContactData data;
    data.contactId = QStringLiteral("unlisted-erin");
    data.firstName = QStringLiteral("Erin");
    data.emailAddresses.append({QStringLiteral("erin@demo.lorimel.test"), KXContactEmailAddressType::Work, true});
    const auto unlisted = manager->vqx3ContactForKXContact(KXContact::create(data), true);
    ASSERT_TRUE(unlisted);
    // No messaging manager yet: nothing can be messaged.
    for (const auto& contact : {listed, unlisted}) {
        // A null and an empty QString compare equal in Qt, so this accepts either as "no address".
        EXPECT_EQ(contact->defaultMessagingAddress(), QString());
        EXPECT_TRUE(VQX3ContactUtils::messagingActionsForContactAddress(contact->emailAddress(), *contact).isEmpty());
    }
    // Set after both contacts were made, and without any notification: the next question alone has
    // to reach the new messaging side through the session.
    session->validation = std::make_shared<Messaging>();
    for (const auto& contact : {listed, unlisted}) {
        EXPECT_EQ(contact->defaultMessagingAddress(), contact->emailAddress());
        EXPECT_EQ(VQX3ContactUtils::messagingActionsForContactAddress(contact->emailAddress(), *contact),
                  QList<unsigned>{0});
    }
    session->validation = nullptr;
    EXPECT_EQ(listed->defaultMessagingAddress(), QString());
}

// Checks that a caller's number is matched as a whole number in its different spellings, and that
// a shared ending is no match. The spellings include national ones, so the result depends on the
// region of the default locale.
TEST_F(ContactsManagerTest, ACallerIsFoundByTheSameNumberWrittenInAnotherFormButNotByItsEnd) {
    // A default-constructed QLocale is a copy of the current default. It is taken before the
    // change because setDefault works for the whole process, and the last statement of the test
    // puts it back.
    const QLocale locale;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto dora = addLocal(QStringLiteral("Dora"), QStringLiteral("Diehl"), QStringLiteral("+49 30 1234567"));
    // The extension 4567 is also the end of Dora's number 1234567. A lookup that compared only the
    // last digits could mix up the two contacts, and the checks below would show it.
    const auto ext = addLocal(QStringLiteral("Eli"), QStringLiteral("Ext"), QStringLiteral("4567"));
    ASSERT_TRUE(dora && ext);
    // Three spellings of +49 30 1234567 as seen from Germany: 030 has the national prefix 0 in
    // place of +49, 0049 has the international prefix 00 in place of the plus sign, and the third
    // only adds dashes and a scheme. The SIP form carries the number as the user part before the
    // @.
    for (const char* address : {"030 1234567", "sip:0049301234567@demo.lorimel.test", "tel:+49-30-123-4567"}) {
        EXPECT_EQ(manager->contactForPhoneNumberAddress(QString::fromUtf8(address)), dora) << address;
    }
    // The first number differs from Dora's in its last digit alone. The second is her number
    // without the area code, so it is a true ending of hers and still must find nobody.
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("030 1234568")));
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("1234567")));
    EXPECT_EQ(manager->contactForPhoneNumberAddress(QStringLiteral("sip:4567@demo.lorimel.test")), ext)
        << "an extension matches by its digits, never as the end of a longer number";
    manager->searchPhrase(QStringLiteral("030 123 4567"));
    // Results arrive through the event loop, so the test waits for the first ones instead of
    // reading them right after searchPhrase.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedLocalSearchedContacts().isEmpty(); }));
    EXPECT_TRUE(manager->sortedLocalSearchedContacts().contains(dora)) << "the search finds it too";
    manager->cancelSearch();
    bool deleted = false;
    manager->deleteContact(dora, [&](const std::optional<Error>&) { deleted = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return deleted; }));
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("030 1234567")));
    QLocale::setDefault(locale);
}

// Works with two orders at once. The manager's raw list follows the service's data set, here Ada,
// Cy, Bob, while the sorted list goes by first name, Ada, Bob, Cy. Additions and a deletion must
// keep the first equal to the service and the second sorted, and the number lookup has to follow
// both.
TEST_F(ContactsManagerTest, TheListFollowsTheDataSetByPositionAlsoForInsertionsInTheMiddleAndDeletions) {
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("222 222"));
    ASSERT_TRUE(ada && cy);
    // Local contacts come before the enterprise ones: Cy went in at position 1.
    EXPECT_EQ(listIds(), serviceIds());
    EXPECT_EQ(firstNames(manager->sortedContacts()),
              (QStringList{QStringLiteral("Ada"), QStringLiteral("Bob"), QStringLiteral("Cy")}));
    // Cy's insertion moved Bob one position further in the raw list. A number index that still
    // pointed at Bob's old position would answer with Cy here.
    EXPECT_EQ(
        manager->contactForPhoneNumberAddress(QStringLiteral("sip:+1-555-020-1002@demo.lorimel.test"))->firstName(),
        QStringLiteral("Bob"));
    EXPECT_EQ(manager->contactForPhoneNumberAddress(QStringLiteral("222222")), cy);

    bool deleted = false;
    // Ada stands first in the list, so removing her shifts the position of every contact that
    // remains. The identifiers are compared again below, and her number must no longer find
    // anyone.
    manager->deleteContact(ada, [&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        deleted = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return deleted; }));
    EXPECT_EQ(listIds(), serviceIds());
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("+4711111111")));

    // The filter narrows the shown, sorted list by source. With Ada gone one contact is left on
    // either side: Cy as the local one, Bob as the enterprise one.
    manager->setCurrentFilter(VQX3ContactsManager::LocalContacts);
    EXPECT_EQ(firstNames(manager->sortedContacts()), QStringList{QStringLiteral("Cy")});
    manager->setCurrentFilter(VQX3ContactsManager::EnterpriseContacts);
    EXPECT_EQ(firstNames(manager->sortedContacts()), QStringList{QStringLiteral("Bob")});
}

// A local contact is not starred in place: it becomes an enterprise contact with the
// flag (the confirmation is not asked here), and the new favorites reorder by rank.
TEST_F(ContactsManagerTest, LocalContactsBecomeEnterpriseFavoritesAndAreReorderedByRank) {
    // Has to precede the first setFavoriteFlag call: nobody in the test could answer a
    // confirmation, and the callbacks below are expected to arrive without one.
    VQX3UserDefaultsUtil::disableShowingAlertForKey(VQX3DontShowAddLocalContactToFavoritesAlert);
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("111"));
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("222"));
    ASSERT_TRUE(ada && cy && ada->capabilities().isUpdateAllowed());
    EXPECT_TRUE(manager->isFavoriteFlagEditableForContact(ada));
    // A null contact is a permitted question and is answered with false.
    EXPECT_FALSE(manager->isFavoriteFlagEditableForContact(nullptr));
    // Waits for one contact to finish before the next is started, so the enterprise copies are
    // made in a fixed order, Ada before Cy. Each flagging must report a created contact, not a
    // changed one, and hand over the new enterprise contact.
    for (const auto& contact : {ada, cy}) {
        bool done = false;
        manager->setFavoriteFlag(
            true, contact, std::nullopt,
            [&](VQX3ContactsManager::FavoriteFlagUpdateStatus status, const auto& made, const auto& error) {
                EXPECT_EQ(status, VQX3ContactsManager::ContactCreated);
                EXPECT_FALSE(error);
                EXPECT_TRUE(made && made->hasContactSourceType(KXContactSourceType::Enterprise));
                done = true;
            });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    }
    // The favorites group is filled from the data set's changes and not by the callback itself, so
    // its count is awaited separately from the two completions.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->favoriteContacts().count() == 2; }));
    const auto favorites = manager->favoriteContacts().contacts();
    EXPECT_EQ(firstNames(favorites), (QStringList{QStringLiteral("Ada"), QStringLiteral("Cy")}));
    EXPECT_FALSE(ada->details().isFavorite()) << "the local contact itself is left as it is";
    const auto favoriteAda = favorites.value(0);
    const auto favoriteCy = favorites.value(1);
    ASSERT_TRUE(favoriteAda->isEnterpriseContact() && favoriteCy->isEnterpriseContact());
    // An address-book contact has no extended details: only the flag is written, no rank.
    EXPECT_FALSE(favoriteAda->rank());
    EXPECT_FALSE(favoriteCy->rank());

    bool written = false;
    // Moves Cy in front of Ada. The reported count is 1, the number of contacts dragged, although
    // neither favorite had a rank before. The group may take the new order after the write is
    // reported, so the order is polled afterwards instead of being read in the callback.
    manager->updateRanksOfDraggedContacts({favoriteCy}, favoriteAda, [&](int count, const std::optional<Error>& error) {
        EXPECT_EQ(count, 1);
        EXPECT_FALSE(error);
        written = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return written; }));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return firstNames(manager->favoriteContacts().contacts()) ==
               (QStringList{QStringLiteral("Cy"), QStringLiteral("Ada")});
    }));

    bool again = false;
    // The contact already carries the flag, so the request ends with the status for an unchanged
    // contact. The callback still has to come, which is why the test waits for it.
    manager->setFavoriteFlag(true, favoriteCy, std::nullopt, [&](auto status, const auto&, const auto&) {
        EXPECT_EQ(status, VQX3ContactsManager::ContactIsUpToDate);
        again = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return again; }));
}

// The indexes and the shown list follow each change of the data set in place; they must
// answer as if they were built again from the list.
TEST_F(ContactsManagerTest, IndexesAndTheShownListFollowAdditionsDeletionsAndUpdatesInPlace) {
    // Compares the manager's incremental state with one worked out from scratch. The shown list
    // must equal a fresh sort of the raw list, and a number must lead to the first contact in list
    // order that has it, found here by a plain scan. With two contacts sharing a number, returning
    // the later one is thus a failure. Finally, looking up a contact's underlying record must give
    // back the very same wrapper.
    const auto consistent = [&] {
        auto shown = manager->contacts();
        EXPECT_EQ(manager->sortedContacts(), manager->sortedContactsArrayFromArray(shown));
        for (const auto& contact : manager->contacts()) {
            for (const auto& number : contact->dialableNumbers()) {
                VQX3ContactPtr first;
                for (const auto& candidate : manager->contacts()) {
                    if (candidate->dialableNumbers().contains(number)) {
                        first = candidate;
                        break;
                    }
                }
                EXPECT_EQ(manager->contactForPhoneNumberAddress(number), first) << number.toStdString();
            }
            EXPECT_EQ(manager->wrappedContactContainingContact(contact->kxContact()), contact);
        }
    };
    // The indexes are built before the changes come.
    EXPECT_TRUE(manager->contactForPhoneNumberAddress(QStringLiteral("+1-555-020-1002")));
    // Zed and Ada are given the same number on purpose of the next step: the number index has to
    // hold two candidates and answer with the one that comes first in the raw list.
    const auto zed = addLocal(QStringLiteral("Zed"), QStringLiteral("Zeller"), QStringLiteral("333 333"));
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("333 333"));
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("444 444"));
    ASSERT_TRUE(zed && ada && cy);
    consistent();
    EXPECT_EQ(listIds(), serviceIds());

    // The contact that had a shared number first goes: the next one in list order has it.
    const auto first = manager->contactForPhoneNumberAddress(QStringLiteral("333333"));
    // Which of the two comes first is taken from the manager itself, so the check after the
    // deletion holds for either order: if Zed was first Ada must answer now, and the other way
    // round.
    bool deleted = false;
    manager->deleteContact(first, [&](const auto&) { deleted = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return deleted; }));
    consistent();
    EXPECT_EQ(manager->contactForPhoneNumberAddress(QStringLiteral("333333")), first == zed ? ada : zed);

    // A new number and name: found under the new ones only, and shown in its new place.
    auto editable = manager->editableContactForContact(cy);
    editable->setFirstName(QStringLiteral("Aaron"));
    // Replaces the contact's single number in place. The old number 444 444 must then lead
    // nowhere, while the new one has to be found without a rebuild of the index.
    editable->phoneNumbers()[0].phoneNumber = QStringLiteral("555 555");
    bool updated = false;
    manager->updateContact(editable, [&](const auto&, const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        updated = true;
    });
    // Completion of the update and the arrival of the change in the index are two events with no
    // order assumed between them, so both are part of the condition.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return updated && manager->contactForPhoneNumberAddress(QStringLiteral("555555")); }));
    consistent();
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("444444")));
    // The same wrapper object is expected, now renamed: an update changes the listed contact
    // instead of replacing it. As Aaron it sorts before Ada, Bob and Zed, whichever of them are
    // still listed.
    EXPECT_EQ(manager->sortedContacts().first(), cy);
}

// A directory answer's people are matched to the list by identifier alone, without the
// numbers' index: that lookup follows the changes too.
TEST_F(ContactsManagerTest, ContactsByIdentifierFollowChangesWithoutTheNumbersIndex) {
    // Each listed contact's underlying record must lead back to its own wrapper. Numbers are
    // deliberately not asked for in this test, because such a question could build the other index
    // and hide a gap in this one.
    const auto byIdentifier = [&] {
        for (const auto& contact : manager->contacts()) {
            EXPECT_EQ(manager->wrappedContactContainingContact(contact->kxContact()), contact);
        }
    };
    // Each addition is looked up by identifier (addLocal) right after it comes.
    const auto zed = addLocal(QStringLiteral("Zed"), QStringLiteral("Zeller"), QStringLiteral("333 333"));
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("444 444"));
    ASSERT_TRUE(zed && ada);
    byIdentifier();

    bool deleted = false;
    // Keeps the underlying record beyond the deletion, as it is the key for asking afterwards
    // whether the identifier is really forgotten.
    const auto gone = zed->kxContact();
    manager->deleteContact(zed, [&](const auto&) { deleted = true; });
    // Waits for the list as well as for the callback, because the lookup below is meaningful only
    // once the contact has left the list.
    ASSERT_TRUE(TestSupport::runUntil([&] { return deleted && !manager->contacts().contains(zed); }));
    EXPECT_FALSE(manager->wrappedContactContainingContact(gone));
    byIdentifier();

    auto editable = manager->editableContactForContact(ada);
    editable->setFirstName(QStringLiteral("Aaron"));
    bool updated = false;
    manager->updateContact(editable, [&](const auto&, const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        updated = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return updated && ada->firstName() == QStringLiteral("Aaron"); }));
    byIdentifier();
}

// A load from all sources reports the counts of local, enterprise and all shown contacts.
TEST_F(ContactsManagerTest, AFinishedLoadReportsTheContactCounts) {
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    // Stored in ab.sqlite, so the second service opened on the same file finds this contact again.
    // Together with the enterprise contact Bob that gives the counts expected at the end: 1 local,
    // 1 enterprise, 2 in total.
    addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("111"));
    manager->setContactService(nullptr);
    auto again = KXContactService::create(managerTestUser, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
    // Read before the new service is attached and started. A later value above it proves a load
    // that finished for the new service and not the one done in SetUp.
    const int loads = delegate->loads;
    manager->setContactService(again);
    again->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > loads; }));
    QStringList reported;
    QFile queue(KXUAnalyticsTracker::sharedInstance().queueFilePath());
    ASSERT_TRUE(queue.open(QIODevice::ReadOnly));
    // The queue file holds one JSON object per line. The empty piece after a final line break
    // parses to an empty map, has no category and is skipped like hits of other categories.
    for (const QByteArray& line : queue.readAll().split('\n')) {
        const auto hit = QJsonDocument::fromJson(line).toVariant().toMap();
        if (hit.value(QStringLiteral("category")) == QStringLiteral("contacts")) {
            reported << hit.value(QStringLiteral("action")).toString() + QLatin1Char('=') +
                            hit.value(QStringLiteral("value")).toString();
        }
    }
    // Compares the complete list, so order and number of the hits matter. It also shows that
    // adding Ada, which happened with tracking already started, reported no counts of its own:
    // only the full load did.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("localContacts=1"), QStringLiteral("enterpriseContacts=1"),
                                     QStringLiteral("nativeTotalContacts=2")}));
}

// Participants' people are looked up once per address (in any case), a failed lookup
// may be tried again, and nothing of it outlives the sign-in.
TEST_F(ContactsManagerTest, ParticipantsAreLookedUpOnceAndForgottenAtSignOut) {
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    int found = 0;
    manager->setParticipantContactFoundHandler([&] { ++found; });
    const QString carol = QStringLiteral("carol@demo.lorimel.test");
    const QString nobody = QStringLiteral("nobody@demo.lorimel.test");
    // The directory's search counter may already stand above zero, so the test counts from this
    // value. The expectations below are differences to it.
    const int before = directory.searchCount();
    TestSupport::LogCapture log;
    // Four requests lead to two searches. The second spelling of Carol differs by capitals and a
    // leading space and must fall together with the first, and the separate call for her comes
    // while her search may still be running. That leaves one search for Carol and one for nobody,
    // hence `before + 2`.
    manager->searchContactsForActiveParticipants({carol, QStringLiteral(" Carol@Demo.Lorimel.Test"), nobody});
    manager->searchContactsForActiveParticipants({carol});
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return found == 1 && !manager->foundParticipantContact(nobody) && directory.searchCount() == before + 2;
    }));
    // Lets events that are still queued run, so that a surplus search or callback would have
    // happened before the following checks.
    TestSupport::processEvents();
    ASSERT_TRUE(manager->foundParticipantContact(carol));
    EXPECT_EQ(manager->foundParticipantContact(carol)->contactFirsLastNameInOrder(0), QStringLiteral("Carol Castillo"));
    EXPECT_TRUE(
        manager->foundParticipantContact(carol)->matchesParticipant(QStringLiteral("sip:carol@demo.lorimel.test"), {}));
    // The address asked about has a longer domain that merely begins with Carol's. Participants
    // must match on the whole address, not on its beginning.
    EXPECT_FALSE(manager->foundParticipantContact(carol)->matchesParticipant(
        QStringLiteral("sip:carol@demo.lorimel.test.evil"), {}));
    // A search that ended without a person still counts as done. This is what keeps the address
    // from being searched again by the next call, while foundParticipantContact stays null for it.
    EXPECT_TRUE(manager->isParticipantSearched(nobody));
    manager->searchContactsForActiveParticipants({carol, nobody});
    TestSupport::processEvents();
    EXPECT_EQ(directory.searchCount(), before + 2) << "found, or found to be nobody: not searched again";

    // Makes the lookup fail, as opposed to finding nobody. A failure must remove the "searched"
    // mark, which the wait below observes, so that the same address can be asked again once the
    // directory is back.
    directory.setUnreachable(true);
    const QString bob = QStringLiteral("bob@demo.lorimel.test");
    manager->searchContactsForActiveParticipants({bob});
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->isParticipantSearched(bob); }));
    directory.setUnreachable(false);
    manager->searchContactsForActiveParticipants({bob});
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->foundParticipantContact(bob) != nullptr; }));
    // Each finished lookup leaves the map of running ones (found and nobody alike), a
    // failed one leaves it altogether.
    const QStringList debug = log.textsAt(KXULogLevel::Debug);
    // Three lookups ended with an answer: Carol, nobody, and Bob at his second attempt. Bob's
    // first attempt failed and accounts for the single line of the other kind. The texts are
    // matched letter by letter, including their spelling and double space, so changing the log
    // message in the manager breaks these counts.
    EXPECT_EQ(debug.filter(QStringLiteral("[VQX3ContactsManager] Remove warcher from  dictionary.")).size(), 3);
    EXPECT_EQ(debug.filter(QStringLiteral("[VQX3ContactsManager] Remove participant from  dictionary.")).size(), 1);
    // Participants' addresses must not appear readable in the log.
    EXPECT_FALSE(log.contains(QStringLiteral("carol@")));

    // Taking the service away is the sign-out. Both kinds of memory have to go: the person found
    // and the mark that an address was searched without success.
    manager->setContactService(nullptr);
    EXPECT_FALSE(manager->foundParticipantContact(carol));
    EXPECT_FALSE(manager->isParticipantSearched(nobody));
}

// The user's own details: the empty record until a refresh, the best source that
// answers, a better earlier record kept when its source fails, the own card of the
// local address book, and one notification per real change.
TEST_F(ContactsManagerTest, TheUserDetailsComeFromTheBestSourceThatAnswersAndChangesArePostedOnce) {
    int posts = 0;
    const auto watch = NotificationCenter::defaultCenter().addObserver(VQX3UserDetailsDidChangeNotification,
                                                                       [&](const Notification&) { ++posts; });
    const auto fresh = std::make_shared<VQX3UserDetailsProvider>();
    EXPECT_EQ(fresh->userDetails()->source(), VQX3UserDetailsSource::None);
    EXPECT_TRUE(fresh->userDetails()->displayName().isEmpty());
    // The name is empty but not null, so code that tells the two apart sees a real string even
    // before the first refresh.
    EXPECT_FALSE(fresh->userDetails()->displayName().isNull());
    EXPECT_FALSE(fresh->userDetails()->avatarImage().isNull()) << "the person picture stands in";
    EXPECT_FALSE(fresh->userDetails()->hasAvatarImage());
    fresh->clear();
    EXPECT_EQ(posts, 0) << "clearing an empty record posts nothing";

    // Signed in as alice: the SDK's own contact is found first.
    auto provider = std::make_shared<VQX3UserDetailsProvider>(service, QString(), QString(), QString(),
                                                              VQX3Contact::FirstNameFirst);
    // The first refresh turns the empty record into Alice's, which is a real change and therefore
    // worth exactly one notification.
    provider->refresh();
    ASSERT_TRUE(TestSupport::runUntil([&] { return posts == 1; }));
    EXPECT_EQ(provider->userDetails()->source(), VQX3UserDetailsSource::KXSDKSelfContact);
    EXPECT_EQ(provider->displayName(), QStringLiteral("Alice Archer"));
    {
        // An unchanged record sends no notification, so there is no post to wait for. The success
        // message in the log marks the end of the second refresh instead, and only then can the
        // unchanged count mean anything.
        TestSupport::LogCapture again;
        provider->refresh();
        ASSERT_TRUE(TestSupport::runUntil([&] { return again.contains(QStringLiteral("Successfully retrieved")); }));
        TestSupport::processEvents();
        EXPECT_EQ(posts, 1) << "an equal record is stored without a post";
    }
    provider->clear();
    // Clearing a filled record is a change and posts, in contrast to clearing the empty one above.
    EXPECT_EQ(posts, 2);

    // Signed in by her line, as the deployment's registration names her: her own
    // contact is found by that address as well.
    auto line = KXContactService::create(QStringLiteral("1001@demo.lorimel.test"),
                                         TestSupport::homeDirectory() + QStringLiteral("/line.sqlite"));
    line->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return line->serviceAvailable(); }));
    auto byLine = std::make_shared<VQX3UserDetailsProvider>(line, QString(), QString(), QStringLiteral("1001"),
                                                            VQX3Contact::FirstNameFirst);
    byLine->refresh();
    ASSERT_TRUE(TestSupport::runUntil([&] { return posts == 3; }));
    EXPECT_EQ(byLine->userDetails()->source(), VQX3UserDetailsSource::KXSDKSelfContact);
    EXPECT_EQ(byLine->userDetails()->firstName(), QStringLiteral("Alice"));
    EXPECT_EQ(byLine->userDetails()->lastName(), QStringLiteral("Archer"));
    byLine.reset();

    // Someone the directory does not know, with their own card in the local address
    // book: the card answers (source 3); a record of a better source is kept.
    const QString nobody = QStringLiteral("nobody@demo.lorimel.test");
    auto own = KXContactService::create(nobody, TestSupport::homeDirectory() + QStringLiteral("/own.sqlite"));
    own->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return own->serviceAvailable(); }));
    auto card = own->createEditableContact();
    card->setFirstName(QStringLiteral("Nora"));
    // The address on the card is written in capitals while the provider is given the lower-case
    // form. The card counts as the user's own only if addresses are compared regardless of case.
    card->emailAddresses().append({nobody.toUpper(), KXContactEmailAddressType::Work, true});
    card->setTargetSource(KXContactSourceType::Local);
    bool added = false;
    own->addContact(card, [&](const auto&, bool, const auto& error) { added = !error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return added; }));
    auto byCard = std::make_shared<VQX3UserDetailsProvider>(own, nobody, QString(), QStringLiteral("1234567890"),
                                                            VQX3Contact::LastNameFirst);
    // Checked up front, so that a later failure to use the card cannot be confused with not having
    // found it.
    ASSERT_TRUE(byCard->ownCard());
    const VQX3UserDetails better(VQX3UserDetailsSource::KXSDKSelfContact, QStringLiteral("N"), QString(),
                                 QStringLiteral("N"), QString(), QImage());
    // Places a record of the best source directly, as though an earlier refresh had found it. The
    // counter is reset afterwards, so a post caused by this step does not count.
    byCard->setUserDetails(std::make_shared<VQX3UserDetails>(better));
    posts = 0;
    TestSupport::LogCapture log;
    // This user is unknown to the directory, so the best answer available is the card, which ranks
    // below the record in place. The refresh must end with the existing record kept, and the log
    // line is the sign that the decision was made.
    byCard->refresh();
    ASSERT_TRUE(TestSupport::runUntil([&] { return log.contains(QStringLiteral("Existing user details")); }));
    EXPECT_EQ(byCard->userDetails()->displayName(), QStringLiteral("N")) << "source 0 ranks above the card";
    // With the better record cleared the card is allowed to win. Clearing posts a change of its
    // own, so the counter goes back to zero before the refresh whose single post is awaited.
    byCard->clear();
    posts = 0;
    byCard->refresh();
    ASSERT_TRUE(TestSupport::runUntil([&] { return posts == 1; }));
    EXPECT_EQ(byCard->userDetails()->source(), VQX3UserDetailsSource::OSSelfContact);
    EXPECT_EQ(byCard->userDetails()->displayName(), QStringLiteral("Nora")) << "first name alone, last name first";
    // The card does have an e-mail address, yet the record made from it carries none.
    EXPECT_TRUE(byCard->userDetails()->emailAddress().isEmpty());

    // Without a service every source fails and the record stays.
    TestSupport::LogCapture failing;
    fresh->refresh();
    ASSERT_TRUE(TestSupport::runUntil([&] { return failing.contains(QStringLiteral("Refresh failed with error")); }));
    EXPECT_EQ(fresh->userDetails()->source(), VQX3UserDetailsSource::None);
    manager->setContactService(nullptr);
    ASSERT_TRUE(manager->userDetailsProvider());
}

// A search answers with its error, its one contact or no match; a SIP name is searched
// only from eleven characters.
TEST_F(ContactsManagerTest, AUserDetailsSearchAnswersWithOneContactOnly) {
    auto provider = std::make_shared<VQX3UserDetailsProvider>(service, QString(), QString(), QStringLiteral("1001"),
                                                              VQX3Contact::FirstNameFirst);
    // The first contact of the list serves merely as a search hit. The cases below depend on how
    // many hits there are, not on who it is.
    const auto alice = manager->sortedContacts().value(0);
    ASSERT_TRUE(alice && alice->kxContact());
    // Four outcomes of a search. An error wins even though a contact was found as well; no contact
    // and two contacts both end as "no match", because two would be ambiguous; exactly one contact
    // without an error gives a record.
    struct Case {
        QHash<QString, Error> errors;
        int contacts;
        int code; // 0: a record
    } cases[] = {{{{QStringLiteral("q"), KXMakeError(KXErrorTimeout)}}, 1, KXErrorTimeout},
                 {{}, 0, KXErrorNoProviderMatch},
                 {{}, 2, KXErrorNoProviderMatch},
                 {{}, 1, 0}};
    for (const auto& c : cases) {
        QHash<QString, QList<std::shared_ptr<KXContact>>> contacts;
        // Appends the same contact repeatedly, so the case with two holds duplicates. They are
        // counted as two hits and still make the answer ambiguous.
        for (int i = 0; i < c.contacts; ++i) {
            contacts[QStringLiteral("q")].append(alice->kxContact());
        }
        std::optional<int> code;
        // Feeds prepared results straight into the step that evaluates them, so no directory takes
        // part and each combination of errors and hits can be produced exactly.
        provider->completeSearchWithQuery(
            QStringLiteral("q"), VQX3UserDetailsSource::SearchSIPUsername, c.errors, contacts,
            [&](const VQX3UserDetailsPtr& details, const auto& error) { code = details ? 0 : error->code(); });
        ASSERT_TRUE(TestSupport::runUntil([&] { return code.has_value(); }));
        EXPECT_EQ(*code, c.code) << c.contacts;
    }
    // The two names sit on either side of the limit. With ten characters the search is refused as
    // an invalid state before it starts; with eleven it runs and ends without a match, since
    // nobody has that number. The different error codes are what tells the two apart.
    for (const auto& [sip, code] : {std::pair{QStringLiteral("1234567890"), int(KXErrorInvalidState)},
                                    std::pair{QStringLiteral("12345678901"), int(KXErrorNoProviderMatch)}}) {
        auto bySip = std::make_shared<VQX3UserDetailsProvider>(service, QString(), QString(), sip, 0);
        std::optional<int> answer;
        bySip->retrieveUserDetailsFromSource(
            5, [&](const VQX3UserDetailsPtr& details, const auto& error) { answer = details ? 0 : error->code(); });
        ASSERT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }, 10000));
        EXPECT_EQ(*answer, code) << sip.toStdString();
    }
}

// Messaging addresses are checked by the messaging side once it has announced itself
// and is available: the whole shown list at the announcement, a new contact alone.
TEST_F(ContactsManagerTest, MessagingAddressesAreValidatedOnlyWhenTheMessagingSideCan) {
    // A messaging side that can be switched off and that notes the size of each batch it is given,
    // so the test can tell a run over the whole list from one for a single contact.
    struct Validation : VQX3MessagingAddressValidation {
        bool available = true;
        QList<int> runs;
        bool serviceAvailable() const override { return available; }
        void validateContacts(const QList<VQX3ContactPtr>& contacts, std::function<void()> done) override {
            runs << int(contacts.size());
            for (const auto& contact : contacts) {
                // Accepts all addresses of the contact, for provider type 0 only. That is why the
                // test later finds no valid addresses for type 1.
                contact->setValidMessagingAddresses(contact->allMessagingAddresses(), 0);
            }
            // Completion goes through the main queue, so the manager gets it after
            // validateContacts has returned and not from within its own call.
            dispatchMain(std::move(done));
        }
    };
    int validated = 0;
    const auto watch = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactsManagerDidValidateContactsMessagingAddressesNotification,
        [&](const Notification&) { ++validated; });
    // A direct request and a configuration change both come before any announcement. Neither may
    // produce a finished validation, as there is nobody yet to do the checking.
    manager->validateContactsMessagingAddresses(manager->sortedContacts());
    NotificationCenter::defaultCenter().post(VQX3ConfigDidChangeQIBAddressValidationNotification);
    TestSupport::processEvents();
    EXPECT_EQ(validated, 0) << "nobody announced a messaging service yet";

    auto validation = std::make_shared<Validation>();
    TestSupport::LogCapture log;
    // The pointer is converted to the interface type before it goes into the QVariant. A variant
    // holding a pointer to the local struct has another type, and a receiver asking for the
    // interface pointer would get null.
    NotificationCenter::defaultCenter().post(
        VQX3MessagingManagerDidChangeProviderAvailability,
        QVariant::fromValue(std::shared_ptr<VQX3MessagingAddressValidation>(validation)));
    ASSERT_TRUE(TestSupport::runUntil([&] { return validated == 1; }));
    EXPECT_EQ(validation->runs, QList<int>{int(manager->sortedContacts().size())});
    const auto bob = manager->sortedContacts().value(0);
    ASSERT_TRUE(bob);
    // The address was stored in its own spelling and is asked for with capitals, so the comparison
    // has to ignore case.
    EXPECT_TRUE(bob->isValidMessageAddress(QStringLiteral("BOB@demo.lorimel.test"), 0));
    EXPECT_FALSE(bob->validMessagingAddressesForProviderType(1));

    addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("111"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return validated == 2; }));
    // The list has two contacts by now; a batch of one shows that the addition alone was checked
    // and Bob was not validated a second time.
    EXPECT_EQ(validation->runs.last(), 1);

    validation->available = false;
    // This notification would normally start another run. With the messaging side unavailable the
    // count has to stay at two, although the log lines below show that the notification was
    // received.
    NotificationCenter::defaultCenter().post(VQX3MessagingServiceDidChangeRoutableDomainsNotification);
    TestSupport::processEvents();
    EXPECT_EQ(validated, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ContactsManager] Received notification with updated messaging "
                                            "service 0x")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[VQX3ContactsManager] Called method: didChangeMessagingRoutableDomains:.")));
}

// The contact service's state reaches the error center until it recovers, and a change
// of its capabilities is announced once the resolver searches under the new ones.
TEST_F(ContactsManagerTest, TheServiceStateBecomesErrorCenterEntriesUntilItRecovers) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    auto& notifications = NotificationCenter::defaultCenter();
    TestSupport::LogCapture log;
    std::vector<QVariant> available;
    const auto watchAvailable =
        notifications.addObserver(VQX3ContactServiceDidBecomeAvailableNotification,
                                  [&](const Notification& notification) { available.push_back(notification.object); });
    // The service's reports are simulated by calling the manager's handlers directly, so the
    // states follow each other in a known order without a real outage.
    manager->contactServiceUnavailable(service);
    EXPECT_TRUE(center.hasNotification(VQX3ContactsManager::ContactServiceUnavailableEntry));
    manager->contactServiceAvailable(service);
    EXPECT_FALSE(center.hasNotification(VQX3ContactsManager::ContactServiceUnavailableEntry));
    ASSERT_EQ(available.size(), 1u);
    EXPECT_EQ(available.front().value<std::shared_ptr<KXContactService>>(), service);

    // Each provider failure keeps the error itself as its entry's data: the same error
    // again changes nothing, another one updates the entry.
    int updates = 0;
    const auto watchUpdates =
        notifications.addObserver(VQX3ErrorCenterDidUpdateNotification, [&](const Notification&) { ++updates; });
    // Reports a failure of the local source. The enterprise source has an entry of its own, which
    // must stay untouched by it.
    const auto failWith = [&](const Error& error) {
        manager->contactServiceProviderForSourceTypeDidFailWithError(service, KXContactSourceType::Local, error);
    };
    failWith(Error(QStringLiteral("Test"), 3));
    EXPECT_TRUE(center.hasNotification(VQX3ContactsManager::LocalContactsProviderFailedEntry));
    EXPECT_FALSE(center.hasNotification(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry));
    const auto local = center.notification(VQX3ContactsManager::LocalContactsProviderFailedEntry);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->data().value<Error>(), Error(QStringLiteral("Test"), 3));
    failWith(Error(QStringLiteral("Test"), 3));
    EXPECT_EQ(updates, 0);
    // Only the code differs from the stored error, and that is enough for an update. The entry
    // fetched earlier is read again below and must show the new code, so the entry is changed in
    // place and not replaced.
    failWith(Error(QStringLiteral("Test"), 4));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(local->data().value<Error>().code(), 4);
    // All three failures are logged, including the repeated one that left the entry as it was.
    EXPECT_EQ(
        log.textsAt(KXULogLevel::Error).filter(QStringLiteral("- Provider for source type Local did fail")).size(), 3);
    // A reload takes away the entry of a source that is available, so this condition has to hold
    // for the next check to make sense.
    ASSERT_TRUE(service->availableContactSourceTypes().contains(KXContactSourceType::Local));
    manager->contactServiceDidReloadData(service);
    EXPECT_FALSE(center.hasNotification(VQX3ContactsManager::LocalContactsProviderFailedEntry));

    // A resolution under the old capabilities is cancelled before the change is told.
    std::optional<Error> cancelled;
    // Starts a resolution and leaves it running, so that there is something to cancel when the
    // capabilities change.
    manager->contactResolver()->resolveContact(
        QStringLiteral("+15550101003"), 0, [&](const auto&, const std::optional<Error>& error) { cancelled = error; });
    int changes = 0;
    // The order is checked from inside the notification. By the time observers hear of the change,
    // the old request's handler must already have run with its cancellation error and no request
    // may be left, so an observer can start a new resolution at once under the new capabilities.
    const auto watchChanges =
        notifications.addObserver(VQX3ContactServiceDidChangeCapabilitiesNotification, [&](const Notification& n) {
            EXPECT_EQ(n.object.value<std::shared_ptr<KXContactService>>(), service);
            ASSERT_TRUE(cancelled);
            EXPECT_EQ(cancelled->code(), 89);
            EXPECT_EQ(manager->contactResolver()->requestsInProgressCount(), 0);
            ++changes;
        });
    manager->contactServiceDidChangeCapabilities(service);
    // Read without pumping the event loop: the cancellation and the notification both happen
    // within the call.
    EXPECT_EQ(changes, 1);
    const auto change = log.textsAt(KXULogLevel::Info).filter(QStringLiteral("did change capabilities:\n{\n"));
    ASSERT_EQ(change.size(), 1);
    EXPECT_TRUE(change.front().contains(QStringLiteral("    \"Search allowed\" = 1;\n")));
    EXPECT_TRUE(change.front().contains(QStringLiteral("    \"Create contact group\" = ")));
    // Each capability is written on a line of its own ending in a semicolon. A capability added to
    // the log output changes the count of ten.
    EXPECT_EQ(change.front().count(QStringLiteral(";\n")), 10);
}

// A search shows its results in place of the list: the local section, then the
// directory's, each under a header row; cancelling shows the list again.
TEST_F(ContactsManagerTest, SearchResultsAreShownInPlaceOfTheListByRow) {
    addLocal(QStringLiteral("Carla"), QStringLiteral("Castle"), QStringLiteral("777"));
    addLocal(QStringLiteral("Cara"), QStringLiteral("Cash"), QStringLiteral("778"));
    // Remembered to check that the delegate is told to reload when results take the place of the
    // list.
    const int loads = delegate->loads;
    manager->searchPhrase(QStringLiteral("ca"));
    // The display switches to the results as soon as the search is started, before any result is
    // in.
    EXPECT_EQ(manager->contactDisplaySource(), 1);
    EXPECT_TRUE(manager->isLocalSearching());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->isLocalSearching() && !manager->isEnterpriseSearching(); },
                                      10000));
    EXPECT_GT(delegate->loads, loads);
    const auto local = manager->sortedLocalSearchedContacts();
    const auto enterprise = manager->sortedEnterpriseSearchedContacts();
    ASSERT_EQ(local.size(), 2);
    ASSERT_FALSE(enterprise.isEmpty());
    // With l local and e enterprise results the rows are: 0 a header, 1 to l the local ones, l + 1
    // the second header, l + 2 to l + e + 1 the enterprise ones. For l = 2 and e = 1 the locals
    // are rows 1 and 2, the header is row 3 and the enterprise contact is row 4. A header row is
    // answered with null.
    const qint64 l = local.size();
    const qint64 e = enterprise.size();
    EXPECT_FALSE(manager->contactAtIndex(0));
    EXPECT_EQ(manager->contactAtIndex(1), local.at(0));
    EXPECT_EQ(manager->contactAtIndex(l), local.at(l - 1));
    EXPECT_FALSE(manager->contactAtIndex(l + 1));
    EXPECT_EQ(manager->contactAtIndex(l + 2), enterprise.at(0));
    EXPECT_EQ(manager->contactAtIndex(l + e + 1), enterprise.at(e - 1));
    {
        // The first row after the last result is answered with null and no complaint; one row
        // further is reported as an invalid index. With l = 2 and e = 1 these are rows 5 and 6.
        TestSupport::LogCapture log;
        EXPECT_FALSE(manager->contactAtIndex(l + e + 2));
        EXPECT_FALSE(log.contains("Invalid contact index"));
        EXPECT_FALSE(manager->contactAtIndex(l + e + 3));
        EXPECT_TRUE(log.contains("Invalid contact index"));
    }
    // Only a local result may be removed while results are shown.
    EXPECT_TRUE(manager->canRemoveContact(local.at(0)));
    const auto listedBob = manager->contactForPhoneNumberAddress(QStringLiteral("+1-555-020-1002"));
    ASSERT_TRUE(listedBob);
    // Removal is refused because the contact is not among the local results, so the check applies
    // only when the search did not return him there.
    if (!local.contains(listedBob)) {
        EXPECT_FALSE(manager->canRemoveContact(listedBob));
    }

    manager->cancelSearch();
    EXPECT_EQ(manager->contactDisplaySource(), 0);
    // The plain list has no header rows, so index 0 is the first contact again.
    EXPECT_EQ(manager->contactAtIndex(0), manager->sortedContacts().value(0));
    EXPECT_EQ(manager->sortedLocalSearchedContacts(), local) << "kept until cleared";
    manager->clearSearchResults();
    EXPECT_TRUE(manager->sortedLocalSearchedContacts().isEmpty());
}

// A contact known only by its number (as call history keeps them) is edited as a new
// contact with that number as its default work number.
TEST_F(ContactsManagerTest, AContactKnownOnlyByItsNumberIsEditedAsANewContactWithIt) {
    struct NumberOnly : VQX3Contact {
        // There is no underlying contact here, hence the null arguments. Editing cannot copy an
        // existing record and has to take what it needs from callEndpoints().
        NumberOnly() : VQX3Contact(nullptr, nullptr, false) {}
        QList<VQX3ContactEndpoint> callEndpoints() const override {
            return {VQX3ContactEndpoint(VQX3ContactEndpoint::Phone, true, QStringLiteral("Work"),
                                        QStringLiteral("+15550109999"), false, false, false)};
        }
    };
    const auto editable = manager->editableContactForContact(std::make_shared<NumberOnly>());
    ASSERT_TRUE(editable);
    ASSERT_EQ(editable->phoneNumbers().size(), 1);
    EXPECT_EQ(editable->phoneNumbers().first().phoneNumber, QStringLiteral("+15550109999"));
    EXPECT_EQ(editable->phoneNumbers().first().type, KXContactPhoneNumberType::Work);
    EXPECT_TRUE(editable->phoneNumbers().first().isDefaultPhoneNumber);
}

// Of the 200 contacts 67 have no name, 67 are called "same" and 66 "Émile", so most comparisons
// are ties that have to be settled by something other than the name. If ties were left open, the
// order would depend on the input and the shuffled lists would sort differently.
TEST_F(ContactsManagerTest, SortingIsATotalOrderWithMissingSortStringsLast) {
    QList<VQX3ContactPtr> contacts;
    for (int i = 0; i < 200; ++i) {
        KXContactData data;
        // The number is padded to three digits, s-000 to s-199, so the identifiers are distinct
        // and of equal length.
        data.contactId = QStringLiteral("s-%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i % 3 != 0) {
            data.firstName = i % 2 ? QStringLiteral("same") : QStringLiteral("Émile");
        }
        data.contactSources = {KXContactSourceType::Local};
        contacts.append(VQX3Contact::create(KXContact::create(data), false));
    }
    const auto sorted = manager->sortedContactsArrayFromArray(contacts);
    // A fixed seed gives the same five shuffles on each run with a given standard library, so a
    // failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(contacts.begin(), contacts.end(), random);
        EXPECT_EQ(manager->sortedContactsArrayFromArray(contacts), sorted);
    }
    // Contacts without a name have a null sort string and belong at the end, so the first must
    // have one and the last must not.
    EXPECT_FALSE(sorted.first()->sortStringForSortOrder(0).isNull());
    EXPECT_TRUE(sorted.last()->sortStringForSortOrder(0).isNull());
}

// The kept sort keys follow a rename, and a reload takes the configured orders.
TEST_F(ContactsManagerTest, ReloadTakesTheConfiguredOrdersAndKeptSortKeysFollowARename) {
    // First and last names are chosen to sort in opposite ways: by first name Ada comes before Cy,
    // by last name Abbot comes before Zeller. A sort by the wrong field is therefore visible at
    // once.
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Zeller"), QStringLiteral("111"));
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("Abbot"), QStringLiteral("222"));
    ASSERT_TRUE(ada && cy);
    EXPECT_EQ(firstNames(manager->sortedContacts()).first(), QStringLiteral("Ada"));

    auto editable = manager->editableContactForContact(ada);
    editable->setFirstName(QStringLiteral("Zoe"));
    bool updated = false;
    manager->updateContact(editable, [&](const auto&, const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        updated = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return updated; }));
    // The sort key has to be made anew from the changed name. With the old key the contact would
    // still stand first, as Ada, instead of last.
    ASSERT_TRUE(TestSupport::runUntil([&] { return ada->firstName() == QStringLiteral("Zoe"); }));
    EXPECT_EQ(firstNames(manager->sortedContacts()),
              (QStringList{QStringLiteral("Bob"), QStringLiteral("Cy"), QStringLiteral("Zoe")}));

    // Installs a default container with a configuration factory, where the manager can find the
    // orders set below. It is process-wide, so the test resets it at its end.
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQX3ConfigFactory>>(QStringLiteral("configFactory"))})
        ->makeDefault();
    const auto config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    ASSERT_TRUE(config);
    config->contacts().setContactSortOrder(VQX3Contact::ByLastName);
    config->contacts().setContactDisplayOrder(VQX3Contact::LastNameFirst);
    // Setting the configuration values alone is not what the test relies on; the orders are read
    // after this reload.
    manager->reloadContacts();
    EXPECT_EQ(manager->contactsSortOrder(), VQX3Contact::ByLastName);
    EXPECT_EQ(manager->contactDisplayOrder(), unsigned(VQX3Contact::LastNameFirst));
    EXPECT_EQ(manager->sortedContacts().first(), cy); // Abbot
    EXPECT_EQ(manager->sortedContacts().last(), ada); // Zeller
    // A value out of range falls back to the defaults.
    config->contacts().setContactSortOrder(7);
    config->contacts().setContactDisplayOrder(9);
    manager->reloadContacts();
    EXPECT_EQ(manager->contactsSortOrder(), VQX3Contact::ByFirstName);
    EXPECT_EQ(manager->contactDisplayOrder(), unsigned(VQX3Contact::FirstNameFirst));
    VQX3Container::resetDefaultContainer();
}

// Two requests for the same number are made before the event loop runs. The first starts a search,
// the second waits for it: one request in progress and one pending. Both handlers must then get
// the same contact object, and one record is cached.
TEST_F(ContactsManagerTest, ConcurrentResolutionsOfOneNumberSearchOnceAndEveryHandlerRunsOnce) {
    QList<VQX3ContactPtr> answers;
    int calls = 0;
    for (int i = 0; i < 2; ++i) {
        manager->resolveContact(QStringLiteral("+15550101003"), 0,
                                [&](const VQX3ContactPtr& contact, const auto& error) {
                                    EXPECT_FALSE(error);
                                    answers.append(contact);
                                    ++calls;
                                });
    }
    EXPECT_EQ(manager->contactResolver()->requestsInProgressCount(), 1);
    EXPECT_EQ(manager->contactResolver()->pendingRequestsCount(), 1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return calls == 2; }));
    // A handler called once too often would do so from the event loop, so the queue is run again
    // before the count is checked a second time.
    TestSupport::processEvents();
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(answers.at(0));
    EXPECT_EQ(answers.at(0), answers.at(1));
    EXPECT_TRUE(answers.at(0)->isEnterpriseContact());
    EXPECT_EQ(manager->contactResolver()->quickSearchCache()->queryRecordsCount(), 1);
}

// A number resolved at sign-in, before the contact list is built, is answered with a
// search contact of its own; once the list is there the same number is answered with the
// list's contact, whichever came first.
TEST_F(ContactsManagerTest, ANumberResolvedBeforeTheListIsBuiltIsAnsweredWithTheListsContactAfterwards) {
    // Bob's extension: the service finds him by it, the list's exact numbers do not.
    const QString extension = QStringLiteral("1002");
    // Detaches the loaded service and clears the list, so that a second service on the same
    // database can be followed from before its first load. It is attached before it is started,
    // otherwise its early notifications would be missed.
    manager->setContactService(nullptr);
    auto again = KXContactService::create(managerTestUser, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
    manager->setContactService(again);
    manager->clearContactList();
    const int loads = delegate->loads;
    VQX3ContactPtr early;
    bool asked = false;
    bool earlyDone = false;
    bool listEmptyWhenAnswered = false;
    // The notification about changed capabilities serves as the moment to ask: it comes from the
    // started service before the list is filled. The handler also records whether the list was
    // empty when the answer came, since the whole scenario depends on it.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactServiceDidChangeCapabilitiesNotification, [&](const Notification& notification) {
            // The notification may come more than once and from another service. Only the first
            // one from the new service starts the early request.
            if (asked || notification.object.value<std::shared_ptr<KXContactService>>() != again) {
                return;
            }
            asked = true;
            // The service is up and resolving is allowed; its sources have not loaded yet.
            manager->resolveContact(extension, 0, [&](const VQX3ContactPtr& contact, const auto&) {
                early = contact;
                listEmptyWhenAnswered = manager->contacts().isEmpty();
                earlyDone = true;
            });
        });
    again->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return earlyDone && delegate->loads > loads; }, 10000));
    const auto bob = manager->contactForPhoneNumberAddress(QStringLiteral("+15550101002"));
    ASSERT_TRUE(bob);
    ASSERT_TRUE(early) << "the directory knows bob";
    ASSERT_TRUE(listEmptyWhenAnswered) << "the first answer came before the list";
    // Two different objects for one person: the early answer was a contact made for the search.
    // The second request must not repeat that object from the cache but give the listed one, which
    // is compared by pointer below.
    EXPECT_NE(early.get(), bob.get());

    VQX3ContactPtr later;
    bool laterDone = false;
    manager->resolveContact(extension, 0, [&](const VQX3ContactPtr& contact, const auto&) {
        later = contact;
        laterDone = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return laterDone; }, 10000));
    EXPECT_EQ(later.get(), bob.get());
    EXPECT_TRUE(later && later->capabilities().isUpdateAllowed()) << "the list's contact, not the directory's copy";
}

// The cache emptied while a search runs (the list was built meanwhile) does not take that
// search's answer, which belongs to the state before; the caller still gets it.
TEST_F(ContactsManagerTest, AnAnswerFoundWhileTheCacheWasEmptiedIsGivenButNotKept) {
    const auto cache = manager->contactResolver()->quickSearchCache();
    // Carol is only in the directory; `meanwhile` runs while her search is under way.
    const auto resolveCarol = [&](const std::function<void()>& meanwhile) {
        // Starts the search, runs `meanwhile` before the event loop gets a turn, and then waits
        // for the answer. This makes sure that the cache is emptied after the search began and
        // before its result is handled.
        VQX3ContactPtr answer;
        bool done = false;
        manager->resolveContact(QStringLiteral("+15550101003"), 0, [&](const VQX3ContactPtr& contact, const auto&) {
            answer = contact;
            done = true;
        });
        meanwhile();
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
        return answer;
    };
    const auto first = resolveCarol([&] { cache->clear(); });
    ASSERT_TRUE(first && first->isEnterpriseContact());
    // The answer reached the caller but left no trace in the emptied cache, neither for the query
    // nor for the contact.
    EXPECT_EQ(cache->queryRecordsCount(), 0);
    EXPECT_EQ(cache->contactRecordsCount(), 0);
    // A search begun after the emptying is kept as usual.
    const auto second = resolveCarol([] {});
    ASSERT_TRUE(second);
    EXPECT_EQ(cache->queryRecordsCount(), 1);
    // The cached contact is the very object that was handed to the caller.
    EXPECT_EQ(cache->fetchEnterpriseContact(QStringLiteral("+15550101003"), 0), second);
}

// Resolves the number of a local contact twice in a row. The address book's answer must come both
// times without being stored for the query, so the second round goes through the same two passes,
// local and network. The log must show these steps without revealing number or name.
TEST_F(ContactsManagerTest, AnAddressBookAnswerIsFoundAgainEveryTimeAndQueriesAreLoggedEncoded) {
    const auto local = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    ASSERT_TRUE(local);
    const auto resolver = manager->contactResolver();
    // The log lines checked below depend on this setting: both a local and a network pass are
    // expected, and the location is written as 'All'.
    ASSERT_EQ(resolver->searchLocation(), 2u);
    const QString query = QStringLiteral("+4711111111");
    TestSupport::LogCapture log;
    // The address book's answer of the first pass stands when the directory knows nobody,
    // and it is not remembered for the query.
    for (int round = 0; round < 2; ++round) {
        bool done = false;
        resolver->resolveContact(query, 0, [&](const VQX3ContactPtr& contact, const std::optional<Error>& error) {
            EXPECT_EQ(contact, local);
            EXPECT_FALSE(error);
            done = true;
        });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
        EXPECT_EQ(resolver->quickSearchCache()->queryRecordsCount(), 0);
    }
    const QStringList info = log.textsAt(KXULogLevel::Info);
    const QStringList debug = log.textsAt(KXULogLevel::Debug);
    // The log was captured over both rounds, so each step appears twice. If the second round were
    // answered from the cache, these counts would be 1.
    EXPECT_EQ(
        info.filter(QStringLiteral("[VQX3ContactResolver] Created new request: {VQX3ContactResolverRequest=")).size(),
        2);
    EXPECT_EQ(info.filter(QStringLiteral("with scope: 'Number' location: 'All' and queries: ")).size(), 2);
    EXPECT_EQ(info.filter(QStringLiteral("[VQX3ContactResolver] Request: {VQX3ContactResolverRequest=")).size(), 2);
    EXPECT_EQ(debug
                  .filter(QStringLiteral("[VQX3ContactResolverRequest] Starting provider search with location: "
                                         "'LocalCache'"))
                  .size(),
              2);
    EXPECT_EQ(debug.filter(QStringLiteral("Starting provider search with location: 'Network'")).size(), 2);
    EXPECT_EQ(debug.filter(QStringLiteral("[VQX3ContactResolverRequest] Search time: ")).size(), 2);
    // The number and the surname must not be readable in the log, while the encoded form of the
    // number has to be there so that a request can still be followed.
    EXPECT_FALSE(log.contains(query));
    EXPECT_FALSE(log.contains(QStringLiteral("Alder")));
    EXPECT_TRUE(log.contains(VQX3NSString::encodeConfidentialDataWithDefaultMethod(query)));
}

// Signs out with a resolution under way. Its handler must still be called, once, with an error and
// no contact, and afterwards neither the list, the indexes nor the cache may hold anything of the
// user. The error code is the same one a capability change gives to the requests it cancels.
TEST_F(ContactsManagerTest, SignOutCancelsRunningResolutionsAndDropsEverythingOfTheUser) {
    std::vector<std::optional<Error>> errors;
    manager->resolveContact(QStringLiteral("+15550101001"), 0,
                            [&](const VQX3ContactPtr& contact, const std::optional<Error>& error) {
                                EXPECT_FALSE(contact);
                                errors.push_back(error);
                            });
    manager->setContactService(nullptr);
    TestSupport::processEvents(10);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_TRUE(errors.front());
    EXPECT_EQ(errors.front()->code(), 89);
    EXPECT_EQ(manager->contactResolver()->quickSearchCache()->queryRecordsCount(), 0);
    EXPECT_TRUE(manager->contacts().isEmpty());
    EXPECT_TRUE(manager->sortedContacts().isEmpty());
    // This is Bob's number, which was found while he was listed.
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("+15550201002")));

    // Without a service the search fails; no directory part starts.
    const auto party = std::make_shared<ContactsTestSupport::RecordingSearchParty>();
    // The failure is reported for the local part. The directory part must not even announce
    // itself, so the recorder is also checked for the absence of its start.
    manager->searchManager().searchPhrase(QStringLiteral("carol"), party);
    EXPECT_TRUE(TestSupport::runUntil([&] { return party->heard.contains(QStringLiteral("localFailed")); }));
    EXPECT_TRUE(party->local.isEmpty());
    EXPECT_FALSE(party->heard.contains(QStringLiteral("startEnterprise")));
}

// The list is loaded before any presence service exists, so contacts cannot subscribe at first.
// When presence comes up the manager has to catch up for the listed contacts, including those
// hidden by the filter, and a reconnect must not subscribe them twice.
TEST_F(ContactsManagerTest, ListContactsSubscribeTheirPresenceWhenThePresenceServiceComesUp) {
    VQX3PresenceManager::setConfigurationValueProvider([](const QString&) { return QVariant(false); });
    auto& server = SimulatedDeployment::shared().store<SimulatedPresenceServer>();
    const auto bob = manager->sortedContacts().value(0);
    ASSERT_TRUE(bob);
    ASSERT_FALSE(bob->details().uniqueAddressForMatching().isEmpty());
    // The server holds this state before anyone subscribes. When the contact later shows Away, the
    // subscription has therefore delivered the current state and not just changes.
    SimulatedPresence away;
    away.overallState = 5;
    server.setPresence(bob->details().uniqueAddressForMatching(), away);
    // The list is hidden behind a filter: the subscription is for every contact all the same.
    manager->setCurrentFilter(VQX3ContactsManager::LocalContacts);
    ASSERT_TRUE(manager->sortedContacts().isEmpty());
    TestSupport::processEvents();
    // With no presence service there is nothing to subscribe to, even though the events have been
    // processed.
    EXPECT_FALSE(bob->kxContact()->isPresenceStarted());

    int loaded = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3Contact::PresenceLoadedNotification,
                                                                 [&](const Notification& n) {
                                                                     if (n.object.value<VQX3ContactPtr>() == bob) {
                                                                         ++loaded;
                                                                     }
                                                                 });
    auto presenceService = KXPresenceService::create(managerTestUser);
    // The presence manager is set up before the service is started, so it is there when the
    // service reports that it is available.
    auto presenceManager = VQX3PresenceManager::create(presenceService);
    presenceService->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return bob->presenceState() == KXPresenceState::Away; }));
    EXPECT_TRUE(bob->kxContact()->isPresenceStarted());

    // The service going away and coming back keeps one subscription: a change is heard once.
    server.setAvailable(managerTestUser, false);
    // Lets the loss of the service be handled before it returns. Without this step the two
    // switches could be seen as no change at all.
    TestSupport::processEvents();
    server.setAvailable(managerTestUser, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return presenceManager->isPresenceAvailable(); }));
    // Resets the count after the reconnect, so that only the following change to Busy is counted.
    // With two subscriptions it would be heard twice.
    loaded = 0;
    SimulatedPresence busy;
    busy.overallState = 4;
    server.setPresence(bob->details().uniqueAddressForMatching(), busy);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bob->presenceState() == KXPresenceState::Busy; }));
    TestSupport::processEvents();
    EXPECT_EQ(loaded, 1);

    // Takes the presence manager down before the service it was created with, then removes the
    // configuration provider, which is set statically and would otherwise stay for later tests.
    presenceManager->cleanup();
    presenceManager.reset();
    presenceService.reset();
    VQX3PresenceManager::setConfigurationValueProvider({});
}

TEST_F(ContactsManagerTest, ContactGroupOperationsAnswerOnceWithAnErrorWhileNoGroupServiceExists) {
    int answers = 0;
    // Groups live on the contact service: without one there is nothing to create them on.
    manager->contactGroupManager().setContactService(nullptr);
    manager->contactGroupManager().createGroupWithName(QStringLiteral("Team"), {},
                                                       [&](const auto& group, const auto& error) {
                                                           EXPECT_FALSE(group);
                                                           EXPECT_TRUE(error);
                                                           ++answers;
                                                       });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answers == 1; }));
    // Gives a second answer the chance to arrive before the count is checked again.
    TestSupport::processEvents();
    EXPECT_EQ(answers, 1);
}

// The local contact has Bob's name and number but no e-mail address, which is not enough to be
// taken for the same person. The search for a twin must come to the same result with and without
// logging, and what it logs must not contain names or addresses in readable form.
TEST_F(ContactsManagerTest, LookingForTheEnterpriseTwinLogsBothSidesOnlyWhenAskedAndOnlyEncoded) {
    const auto local = addLocal(QStringLiteral("Bob"), QStringLiteral("Brennan"), QStringLiteral("+1 555 020 1002"));
    ASSERT_TRUE(local);
    {
        TestSupport::LogCapture quiet;
        EXPECT_FALSE(manager->lorimelContactMatchingContact(local)); // no e-mail: not Bob's twin
        EXPECT_FALSE(quiet.contains(QStringLiteral("similar")));
    }

    TestSupport::LogCapture log;
    EXPECT_FALSE(manager->lorimelContactMatchingContact(local, true));
    const QStringList debug = log.textsAt(KXULogLevel::Debug);
    const auto first = debug.indexOf(
        QStringLiteral("[VQX3ContactsManager] Checking if we have already an Lorimel contact similar to:"));
    const auto evaluating = debug.indexOf(QStringLiteral("[VQX3ContactsManager] Evaluating contact for similarity:"));
    // Both headings must be present, the contact asked about first and the candidate after it. If
    // the first were missing, its index would be -1 and the four lines taken below would mean
    // nothing.
    ASSERT_GE(first, 0);
    ASSERT_GT(evaluating, first);
    // Each heading is followed directly by four lines describing the contact. Adding or dropping a
    // line in that description breaks both counts.
    EXPECT_EQ(debug.mid(first + 1, 4).filter(QStringLiteral("[VQX3Contact] ")).size(), 4);
    EXPECT_EQ(debug.mid(evaluating + 1, 4).filter(QStringLiteral("[VQX3Contact] ")).size(), 4);
    EXPECT_FALSE(log.contains(QStringLiteral("Brennan")));
    EXPECT_FALSE(log.contains(QStringLiteral("bob@")));
}

// The directory through the manager: the deployment's own, and a private slapd with the
// same people.
class ManagerDirectoryTest : public ContactsManagerTest, public testing::WithParamInterface<KXDirectoryType> {
protected:
    // The base fixture has to be set up first, because the service configured here is created by
    // it. In the LDAP case slapd is filled with the simulated directory's own people, so the same
    // expectations hold for both parameters.
    void SetUp() override {
        ContactsManagerTest::SetUp();
        if (GetParam() == KXDirectoryType::LDAP) {
            ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
                << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
            ASSERT_TRUE(slapd.start(SimulatedDeployment::shared().store<SimulatedDirectory>().people()))
                << slapd.error().toStdString();
            service->setDirectoryConfiguration(configuration(TestSupport::SlapdServer::readerPassword()));
        }
    }
    // Builds the settings for the private slapd. The password is a parameter so that a test can
    // make the bind fail by changing it alone.
    KXDirectoryConfiguration configuration(const QString& password) const {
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
    // Searches through the manager and waits until the directory part has answered, with results
    // or with an error. It returns the first names in the order received; a caller that passes
    // `failure` also gets the error, empty on success.
    QStringList searchEnterprise(const QString& phrase, std::optional<Error>* failure = nullptr) {
        const auto party = std::make_shared<ContactsTestSupport::RecordingSearchParty>();
        manager->searchManager().searchPhrase(phrase, party);
        EXPECT_TRUE(TestSupport::runUntil([&] { return party->enterpriseAnswered(); }, 10000));
        if (failure) {
            *failure = party->enterpriseError;
        }
        return firstNames(party->enterprise);
    }
    // One server object per test, as gtest makes a new fixture for each. It is started only for
    // the LDAP parameter.
    TestSupport::SlapdServer slapd;
};

// Runs for both kinds of directory. Names and numbers must find the same people in either, and the
// number is given without its country code in one search and with it in the resolution.
TEST_P(ManagerDirectoryTest, SearchesByNameAndNumberAndResolvesANumberToAnEnterpriseContact) {
    EXPECT_EQ(searchEnterprise(QStringLiteral("castillo")),
              (QStringList{QStringLiteral("Carol"), QStringLiteral("Chloe")}));
    EXPECT_EQ(searchEnterprise(QStringLiteral("555 010 1001")), QStringList{QStringLiteral("Alice")});
    // Bob is in the list: the search shows the list's own contact.
    const auto party = std::make_shared<ContactsTestSupport::RecordingSearchParty>();
    manager->searchManager().searchPhrase(QStringLiteral("brennan"), party);
    ASSERT_TRUE(TestSupport::runUntil([&] { return party->enterpriseAnswered(); }, 10000));
    ASSERT_EQ(party->enterprise.size(), 2);
    // The list holds only Bob here, so its first contact is the listed wrapper. The search result
    // contains that very object beside the other Brennan, who comes from the directory.
    EXPECT_TRUE(party->enterprise.contains(manager->contacts().value(0)));

    VQX3ContactPtr resolved;
    bool answered = false;
    manager->resolveContact(QStringLiteral("+1 555 010 1003"), 0,
                            [&](const VQX3ContactPtr& contact, const auto& error) {
                                EXPECT_FALSE(error);
                                resolved = contact;
                                answered = true;
                            });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }, 10000));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->contactFirsLastNameInOrder(0), QStringLiteral("Carol Castillo"));
    EXPECT_TRUE(resolved->isEnterpriseContact());
}

// Makes the directory refuse the login in the way each kind allows, a wrong password for slapd and
// a switch for the simulated one. The entry in the error center has to appear with the failed
// search and disappear with the next one that succeeds.
TEST_P(ManagerDirectoryTest, ARefusedBindReachesTheErrorCenterAndARecoveryRemovesIt) {
    if (GetParam() == KXDirectoryType::LDAP) {
        service->setDirectoryConfiguration(configuration(QStringLiteral("wrong")));
    } else {
        SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesBind(true);
    }
    std::optional<Error> failure;
    EXPECT_TRUE(searchEnterprise(QStringLiteral("carol"), &failure).isEmpty());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(
        VQX3ErrorCenter::sharedInstance().hasNotification(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry));

    if (GetParam() == KXDirectoryType::LDAP) {
        service->setDirectoryConfiguration(configuration(TestSupport::SlapdServer::readerPassword()));
    } else {
        SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesBind(false);
    }
    // The successful search is part of the recovery: the entry is checked after it, not right
    // after the settings were corrected.
    EXPECT_EQ(searchEnterprise(QStringLiteral("carol")), QStringList{QStringLiteral("Carol")});
    EXPECT_FALSE(
        VQX3ErrorCenter::sharedInstance().hasNotification(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry));
}

// This slapd offers no TLS: with TLS asked for, the search fails before any bind, the
// error center names the cause and the password stays.
TEST_P(ManagerDirectoryTest, ARefusedStartTlsReachesTheErrorCenterWithItsCause) {
    if (GetParam() != KXDirectoryType::LDAP) {
        GTEST_SKIP() << "StartTLS is LDAP's";
    }
    auto c = configuration(TestSupport::SlapdServer::readerPassword());
    // Password, address and search base stay correct, so asking for TLS is the one reason left for
    // the search to fail.
    c.requiresTls = true;
    service->setDirectoryConfiguration(c);
    std::optional<Error> failure;
    EXPECT_TRUE(searchEnterprise(QStringLiteral("carol"), &failure).isEmpty());
    ASSERT_TRUE(failure);
    const auto entry =
        VQX3ErrorCenter::sharedInstance().notification(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry);
    ASSERT_TRUE(entry);
    // The type is checked before the value is read, because QVariant returns a default-constructed
    // Error when it holds something else, and the failure would then look like a missing
    // description.
    ASSERT_EQ(entry->data().metaType(), QMetaType::fromType<Error>()) << "the entry keeps the error itself";
    EXPECT_TRUE(entry->data().value<Error>().localizedDescription().contains(QStringLiteral("refused to start TLS")))
        << entry->data().value<Error>().description().toStdString();
    EXPECT_EQ(service->directoryConfiguration().password, TestSupport::SlapdServer::readerPassword());
}

// The last argument names the two variants, so they appear as .../Simulated and .../Ldap and can
// be chosen by test filter. Tests of the base fixture are not repeated for the parameters; only
// those written with TEST_P are.
INSTANTIATE_TEST_SUITE_P(Directories, ManagerDirectoryTest,
                         testing::Values(KXDirectoryType::Simulated, KXDirectoryType::LDAP),
                         [](const auto& info) { return info.param == KXDirectoryType::LDAP ? "Ldap" : "Simulated"; });

} // namespace

// The list posts its service's problems to the errors its session answers, and nowhere
// without a session: never to the process's error centre behind the session's back.
TEST(ContactsManagerErrorPostsTest, TheListPostsToItsSessionsErrorsAndNowhereWithoutOne) {
    // Notes the entry types in the order they are posted and keeps nothing else, which is enough
    // to compare them with an expected list.
    class Recorded final : public VQX3ErrorPosting {
    public:
        void addNotification(VQX3ErrorNotificationType type, const QVariant&) override { added.append(type); }
        void removeNotification(VQX3ErrorNotificationType type) override { removed.append(type); }
        VQX3ErrorNotificationType errorNotificationForCredentialService(const QString&) override { return 1; }
        QList<qint64> added;
        QList<qint64> removed;
    };
    // Answers null for everything except the errors, so the reporting below has to work without a
    // client, a configuration or a messaging side. The errors are handed out by reference to a
    // member and live as long as the session.
    class OwnErrors final : public VQX3ContactsSession {
    public:
        std::shared_ptr<VQXLClient> client() override { return nullptr; }
        std::shared_ptr<VQX3ConfigFactory> configFactory() override { return nullptr; }
        VQX3ErrorPosting& errorPosts() override { return errors; }
        std::shared_ptr<VQX3MessagingAddressValidation> messagingAddressValidation() override { return nullptr; }
        Recorded errors;
    };
    // The manager receives only a weak pointer. This variable keeps the session alive for the
    // test; without it the posts would have no session to go to.
    const auto session = std::make_shared<OwnErrors>();
    const auto manager = std::make_shared<VQX3ContactsManager>(std::weak_ptr<VQX3ContactsSession>(session));
    // Called with a null service: what is posted depends on the kind of report and the source
    // type, not on the service object.
    manager->contactServiceUnavailable(nullptr);
    manager->contactServiceProviderForSourceTypeDidFailWithError(nullptr, KXContactSourceType::Local,
                                                                 Error(QStringLiteral("Test"), 3));
    // Equality of the lists means one post per report, in the order of the calls.
    EXPECT_EQ(session->errors.added, (QList<qint64>{VQX3ContactsManager::ContactServiceUnavailableEntry,
                                                    VQX3ContactsManager::LocalContactsProviderFailedEntry}));
    // The shared error center is looked at to make sure the posts did not go there in addition.
    auto& center = VQX3ErrorCenter::sharedInstance();
    EXPECT_FALSE(center.hasNotification(VQX3ContactsManager::ContactServiceUnavailableEntry));
    EXPECT_FALSE(center.hasNotification(VQX3ContactsManager::LocalContactsProviderFailedEntry));

    // Without a session the report is dropped. It neither fails nor falls back on the shared error
    // center.
    const auto unbound = std::make_shared<VQX3ContactsManager>();
    unbound->contactServiceUnavailable(nullptr);
    EXPECT_FALSE(center.hasNotification(VQX3ContactsManager::ContactServiceUnavailableEntry));
}
