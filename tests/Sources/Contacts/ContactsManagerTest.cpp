#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Notifications/VQX3ErrorCenter.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "support/SlapdServer.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

const QString managerTestUser = QStringLiteral("alice@demo.lorimel.test");

class ManagerTestDelegate : public VQX3ContactsManagerDelegate {
public:
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

class ContactsManagerTest : public testing::Test {
protected:
    void SetUp() override {
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        SimulatedPersonalContact bob;
        bob.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
        directory.storePersonalContact(managerTestUser, bob);
        service =
            KXContactService::create(managerTestUser, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }));
    }

    VQX3ContactPtr addLocal(const QString& first, const QString& last, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(last);
        editable->phoneNumbers().append({number, KXContactPhoneNumberType::Mobile, false, true});
        editable->setTargetSource(KXContactSourceType::Local);
        bool done = false;
        std::shared_ptr<KXContact> saved;
        manager->saveContact(editable, 0,
                             [&](const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error) {
                                 EXPECT_FALSE(error);
                                 saved = contact;
                                 done = true;
                             });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return manager->wrappedContactContainingContact(saved);
    }
    QStringList listIds() const {
        QStringList ids;
        for (const auto& contact : manager->contacts()) {
            ids << contact->kxContact()->contactId();
        }
        return ids;
    }
    QStringList serviceIds() const {
        QStringList ids;
        for (const auto& contact : service->allContacts()) {
            ids << contact->contactId();
        }
        return ids;
    }
    static QStringList firstNames(const QList<VQX3ContactPtr>& contacts) {
        QStringList names;
        for (const auto& contact : contacts) {
            names << contact->firstName();
        }
        return names;
    }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<ManagerTestDelegate> delegate = std::make_shared<ManagerTestDelegate>();
};

TEST_F(ContactsManagerTest, TheListFollowsTheDataSetByPositionAlsoForInsertionsInTheMiddleAndDeletions) {
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("222 222"));
    ASSERT_TRUE(ada && cy);
    // Local contacts come before the enterprise ones: Cy went in at position 1.
    EXPECT_EQ(listIds(), serviceIds());
    EXPECT_EQ(firstNames(manager->sortedContacts()),
              (QStringList{QStringLiteral("Ada"), QStringLiteral("Bob"), QStringLiteral("Cy")}));
    EXPECT_EQ(
        manager->contactForPhoneNumberAddress(QStringLiteral("sip:+1-555-020-1002@demo.lorimel.test"))->firstName(),
        QStringLiteral("Bob"));
    EXPECT_EQ(manager->contactForPhoneNumberAddress(QStringLiteral("222222")), cy);

    bool deleted = false;
    manager->deleteContact(ada, [&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        deleted = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return deleted; }));
    EXPECT_EQ(listIds(), serviceIds());
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("+4711111111")));

    manager->setCurrentFilter(VQX3ContactsManager::LocalContacts);
    EXPECT_EQ(firstNames(manager->sortedContacts()), QStringList{QStringLiteral("Cy")});
    manager->setCurrentFilter(VQX3ContactsManager::EnterpriseContacts);
    EXPECT_EQ(firstNames(manager->sortedContacts()), QStringList{QStringLiteral("Bob")});
}

TEST_F(ContactsManagerTest, LocalContactsAreMadeFavoritesAndReorderedByRank) {
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("111"));
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("222"));
    for (const auto& contact : {ada, cy}) {
        bool done = false;
        manager->setFavoriteFlag(
            true, contact, std::nullopt,
            [&](VQX3ContactsManager::FavoriteFlagUpdateStatus status, const auto&, const auto& error) {
                EXPECT_EQ(status, VQX3ContactsManager::ContactUpdated);
                EXPECT_FALSE(error);
                done = true;
            });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    }
    EXPECT_EQ(firstNames(manager->favoriteContacts().contacts()),
              (QStringList{QStringLiteral("Ada"), QStringLiteral("Cy")}));
    EXPECT_EQ(ada->rank(), std::optional<double>(10000));
    EXPECT_EQ(cy->rank(), std::optional<double>(9990));

    bool written = false;
    manager->updateRanksOfDraggedContacts({cy}, ada, [&](int count, const std::optional<Error>& error) {
        EXPECT_EQ(count, 1);
        EXPECT_FALSE(error);
        written = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return written; }));
    EXPECT_EQ(firstNames(manager->favoriteContacts().contacts()),
              (QStringList{QStringLiteral("Cy"), QStringLiteral("Ada")}));

    bool again = false;
    manager->setFavoriteFlag(true, cy, std::nullopt, [&](auto status, const auto&, const auto&) {
        EXPECT_EQ(status, VQX3ContactsManager::ContactIsUpToDate);
        again = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return again; }));
}

TEST_F(ContactsManagerTest, SortingIsATotalOrderWithMissingSortStringsLast) {
    QList<VQX3ContactPtr> contacts;
    for (int i = 0; i < 200; ++i) {
        KXContactData data;
        data.contactId = QStringLiteral("s-%1").arg(i, 3, 10, QLatin1Char('0'));
        if (i % 3 != 0) {
            data.firstName = i % 2 ? QStringLiteral("same") : QStringLiteral("Émile");
        }
        data.contactSources = {KXContactSourceType::Local};
        contacts.append(VQX3Contact::create(KXContact::create(data), false));
    }
    const auto sorted = manager->sortedContactsArrayFromArray(contacts);
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(contacts.begin(), contacts.end(), random);
        EXPECT_EQ(manager->sortedContactsArrayFromArray(contacts), sorted);
    }
    EXPECT_FALSE(sorted.first()->sortStringForSortOrder(0).isNull());
    EXPECT_TRUE(sorted.last()->sortStringForSortOrder(0).isNull());
}

class ManagerConfigAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("ManagerConfigAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {
            VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton)};
    }
};

// The kept sort keys follow a rename, and a reload takes the configured orders.
TEST_F(ContactsManagerTest, ReloadTakesTheConfiguredOrdersAndKeptSortKeysFollowARename) {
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
    ASSERT_TRUE(TestSupport::runUntil([&] { return ada->firstName() == QStringLiteral("Zoe"); }));
    EXPECT_EQ(firstNames(manager->sortedContacts()),
              (QStringList{QStringLiteral("Bob"), QStringLiteral("Cy"), QStringLiteral("Zoe")}));

    VQX3Container::containerWithAssemblies({std::make_shared<ManagerConfigAssembly>()})->makeDefault();
    const auto config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    ASSERT_TRUE(config);
    config->setContactSortOrder(VQX3Contact::ByLastName);
    config->setContactDisplayOrder(VQX3Contact::LastNameFirst);
    manager->reloadContacts();
    EXPECT_EQ(manager->contactsSortOrder(), VQX3Contact::ByLastName);
    EXPECT_EQ(manager->contactDisplayOrder(), unsigned(VQX3Contact::LastNameFirst));
    EXPECT_EQ(manager->sortedContacts().first(), cy); // Abbot
    EXPECT_EQ(manager->sortedContacts().last(), ada); // Zeller
    // A value out of range falls back to the defaults.
    config->setContactSortOrder(7);
    config->setContactDisplayOrder(9);
    manager->reloadContacts();
    EXPECT_EQ(manager->contactsSortOrder(), VQX3Contact::ByFirstName);
    EXPECT_EQ(manager->contactDisplayOrder(), unsigned(VQX3Contact::FirstNameFirst));
    VQX3Container::resetDefaultContainer();
}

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
    TestSupport::processEvents();
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(answers.at(0));
    EXPECT_EQ(answers.at(0), answers.at(1));
    EXPECT_TRUE(answers.at(0)->isEnterpriseContact());
    EXPECT_EQ(manager->contactResolver()->quickSearchCache()->queryRecordsCount(), 1);
}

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
    EXPECT_FALSE(manager->contactForPhoneNumberAddress(QStringLiteral("+15550201002")));

    bool searched = false;
    manager->searchManager().searchPhrase(QStringLiteral("carol"), {}, [&](const auto& contacts, const auto& error) {
        EXPECT_TRUE(contacts.isEmpty());
        EXPECT_TRUE(error);
        searched = true;
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return searched; }));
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
    TestSupport::processEvents();
    EXPECT_EQ(answers, 1);
}

// The directory through the manager: the deployment's own, and a private slapd with the
// same people.
class ManagerDirectoryTest : public ContactsManagerTest, public testing::WithParamInterface<KXDirectoryType> {
protected:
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
    KXDirectoryConfiguration configuration(const QString& password) const {
        KXDirectoryConfiguration c;
        c.type = KXDirectoryType::LDAP;
        c.serverAddress = slapd.address();
        c.searchBase = slapd.searchBase();
        c.bindDn = TestSupport::SlapdServer::readerDn();
        c.password = password;
        c.timeoutSeconds = 5;
        return c;
    }
    QStringList searchEnterprise(const QString& phrase, std::optional<Error>* failure = nullptr) {
        bool done = false;
        QStringList names;
        manager->searchManager().searchPhrase(phrase, {},
                                              [&](const QList<VQX3ContactPtr>& contacts, const auto& error) {
                                                  names = firstNames(contacts);
                                                  if (failure) {
                                                      *failure = error;
                                                  }
                                                  done = true;
                                              });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
        return names;
    }
    TestSupport::SlapdServer slapd;
};

TEST_P(ManagerDirectoryTest, SearchesByNameAndNumberAndResolvesANumberToAnEnterpriseContact) {
    EXPECT_EQ(searchEnterprise(QStringLiteral("castillo")),
              (QStringList{QStringLiteral("Carol"), QStringLiteral("Chloe")}));
    EXPECT_EQ(searchEnterprise(QStringLiteral("555 010 1001")), QStringList{QStringLiteral("Alice")});
    // Bob is in the list: the search shows the list's own contact.
    bool found = false;
    manager->searchManager().searchPhrase(QStringLiteral("brennan"), {}, [&](const auto& contacts, const auto&) {
        ASSERT_EQ(contacts.size(), 2);
        EXPECT_TRUE(contacts.contains(manager->contacts().value(0)));
        found = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return found; }, 10000));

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
    EXPECT_EQ(resolved->contactFirstLastNameInOrder(0), QStringLiteral("Carol Castillo"));
    EXPECT_TRUE(resolved->isEnterpriseContact());
}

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
    EXPECT_EQ(searchEnterprise(QStringLiteral("carol")), QStringList{QStringLiteral("Carol")});
    EXPECT_FALSE(
        VQX3ErrorCenter::sharedInstance().hasNotification(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry));
}

INSTANTIATE_TEST_SUITE_P(Directories, ManagerDirectoryTest,
                         testing::Values(KXDirectoryType::Simulated, KXDirectoryType::LDAP),
                         [](const auto& info) { return info.param == KXDirectoryType::LDAP ? "Ldap" : "Simulated"; });

} // namespace
