// The contacts manager's life with the contact service: what loading, reloading and the
// data set's changes write to the log, where the resolver looks, the filter and sort
// names, and the lookups of an address among the endpoints.

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3ContactResolver.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Contacts/KXContactGroup.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "ContactsTestSupport.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString lifecycleTestUser = QStringLiteral("alice@demo.lorimel.test");

// SetUp leaves the service created but neither bound nor started, so a test can look at the
// manager before, during and after loading. load() does the binding and starting for tests that
// begin with a filled list.
class ContactsManagerLifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        // Bob is stored before the service exists, so the first load finds exactly one contact.
        // Several tests count on that number.
        ContactsTestSupport::storeBobInList(lifecycleTestUser);
        service = KXContactService::create(lifecycleTestUser,
                                           TestSupport::homeDirectory() + QStringLiteral("/lifecycle.sqlite"));
        manager = ContactsTestSupport::managerOverDefaultContainer();
        manager->setDelegate(delegate);
    }
    // Some tests put a container of their own in place, and the reset keeps it from reaching the
    // next test.
    void TearDown() override { VQX3Container::resetDefaultContainer(); }
    void load() {
        // Binding comes before starting so that the manager hears of every source as it loads.
        // Started the other way round, it could miss the report that all sources are done.
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }));
    }
    // Turns the asynchronous save into a call that returns the saved contact, or null when saving
    // failed. It uses EXPECT throughout because ASSERT can only be used in functions that return
    // void.
    std::shared_ptr<KXContact> save(const std::shared_ptr<KXEditableContact>& editable) {
        bool done = false;
        std::shared_ptr<KXContact> saved;
        manager->saveContact(editable, 0,
                             [&](const std::shared_ptr<KXContact>& contact, const std::optional<Error>& e) {
                                 EXPECT_FALSE(e);
                                 saved = contact;
                                 done = true;
                             });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return saved;
    }
    VQX3ContactPtr bob() const { return ContactsTestSupport::firstEnterpriseContact(*manager); }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<ContactsTestSupport::LoadCountingDelegate> delegate =
        std::make_shared<ContactsTestSupport::LoadCountingDelegate>();
};

TEST_F(ContactsManagerLifecycleTest, LoadingAndEveryDataSetChangeAreLoggedByDescriptionsWithoutPersonalData) {
    // The capture begins before load(), as the lines of the first load are part of what is
    // checked.
    TestSupport::LogCapture log;
    load();
    const auto info = log.textsAt(KXULogLevel::Info).join(QLatin1Char('\n'));
    for (const auto* text :
         {"[VQX3ContactsManager] Contact service KXContactService=", "Load contacts for source type Local.",
          "Load contacts for source type Enterprise.", "Done loading all sources: YES",
          "[VQX3ContactsManager] Retrieving contacts from service KXContactService=",
          "[VQX3ContactsManager] Data retrieval did change from (null) to KXDataRetrieval=",
          "[VQX3ContactsManager] Dataset did change from (null) to KXDataSet=", "did complete. { Called from: ",
          "did add 1 contacts. { Called from: "}) {
        // The texts stop where an object's address or the caller's place would follow, since these
        // differ between runs.
        EXPECT_TRUE(info.contains(QString::fromLatin1(text))) << text;
    }
    EXPECT_FALSE(info.contains(QStringLiteral("source type 0"))) << "source types go by their names";
    // The back reference demands the same number on both sides of the slash: "1/1. " matches,
    // "0/1. " does not. So the progress must have reached its total at least once.
    const auto progress = QRegularExpression(QStringLiteral("did update progress: (\\d+)/\\1\\. ")).match(info);
    EXPECT_TRUE(progress.hasMatch());

    auto editable = std::make_shared<KXEditableContact>();
    editable->setFirstName(QStringLiteral("Mirjam"));
    editable->setLastName(QStringLiteral("Lindqvist"));
    editable->phoneNumbers().append({QStringLiteral("+47 222 33 444"), KXContactPhoneNumberType::Mobile, false, true});
    // A local target gives the test a contact it can save, change and delete without touching Bob.
    editable->setTargetSource(KXContactSourceType::Local);
    const auto saved = save(editable);
    ASSERT_TRUE(saved);
    // Saving returns the service's contact, while deleteContact() takes the manager's wrapper
    // around it, so the wrapper is looked up here.
    const auto local = manager->wrappedContactContainingContact(saved);
    ASSERT_TRUE(local);

    // The editable copy is made from the saved contact, which makes the next step an update of
    // that contact and not a second save.
    auto changed = service->createEditableContactFromContact(saved);
    changed->setFirstName(QStringLiteral("Mirja"));
    bool updated = false;
    manager->updateContact(changed, [&](const auto&, const std::optional<Error>& e) {
        EXPECT_FALSE(e);
        updated = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return updated; }));

    bool deleted = false;
    manager->deleteContact(local, [&](const std::optional<Error>& e) {
        EXPECT_FALSE(e);
        deleted = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return deleted; }));
    // The line about the deletion comes from the data set, which may report after the callback has
    // run.
    ASSERT_TRUE(TestSupport::runUntil([&] { return log.contains(QStringLiteral("did delete 1 contacts.")); }));

    const QString dataSet = QStringLiteral("[VQX3ContactsManager] Dataset KXDataSet=");
    // Both levels are joined, so that a change logged once at each level would be counted twice
    // and noticed.
    const auto all = log.textsAt(KXULogLevel::Info) + log.textsAt(KXULogLevel::Debug);
    for (const auto& [type, dump] :
         {std::pair{"Added", "Contact added (DataSet=0x"}, std::pair{"Updated", "Contact updated (DataSet=0x"},
          std::pair{"Deleted", "Contact deleted (DataSet=0x"}}) {
        // One addition, one update and one deletion were made, so each type must appear exactly
        // once. The capture covers the load as well: if the contacts read there were reported as
        // such a change, the count would be too high.
        EXPECT_EQ(all.filter(dataSet).filter(QStringLiteral(". Change type: %1.").arg(QLatin1String(type))).size(), 1)
            << type;
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ContactLogger] VQX3ContactsManager (CONTACT DUMP) ") +
                                     QLatin1String(dump),
                                 KXULogLevel::Debug))
            << dump;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("(CONTACT DUMP) Saving contact: KXEditableContact="), KXULogLevel::Debug));
    EXPECT_TRUE(
        log.contains(QStringLiteral("(CONTACT DUMP) Updating contact: KXEditableContact="), KXULogLevel::Debug));
    // "Mirja" is also the beginning of "Mirjam", so this one search covers the first name before
    // and after the update. The number is searched by a part of it.
    for (const auto& personal : {QStringLiteral("Mirja"), QStringLiteral("Lindqvist"), QStringLiteral("222 33")}) {
        EXPECT_FALSE(log.contains(personal)) << personal.toStdString();
    }

    // Invalidation is reported by hand with the manager's own data set; nothing on the service has
    // to go wrong for it.
    manager->dataSetInvalidated(manager->dataSet());
    EXPECT_TRUE(log.contains(dataSet, KXULogLevel::Info) &&
                log.contains(QStringLiteral(" invalidated. { Called from: ")));
}

TEST_F(ContactsManagerLifecycleTest, UpdatesReportedTogetherAreTakenInAscendingOrderOfPosition) {
    load();
    // With Bob from the load, these two make the three contacts that the positions below refer to.
    for (const auto* name : {"Ines", "Jonas"}) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(QString::fromLatin1(name));
        editable->setTargetSource(KXContactSourceType::Local);
        ASSERT_TRUE(save(editable));
    }
    const auto contacts = manager->contacts();
    ASSERT_GE(contacts.size(), 3);
    QList<VQX3ContactPtr> told;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactUpdatedNotification,
        [&](const Notification& notification) { told << notification.object.value<VQX3ContactPtr>(); });
    // The positions arrive as 2, 0, 1 and the contacts must be announced as 0, 1, 2. No contact
    // has really changed: the report is made by hand, and the notifications are expected before
    // the call returns.
    manager->dataSetDidChange(manager->dataSet(), KXDataSetChangeType::Updated, {2, 0, 1});
    EXPECT_EQ(told, (QList<VQX3ContactPtr>{contacts.at(0), contacts.at(1), contacts.at(2)}));
}

TEST_F(ContactsManagerLifecycleTest, OnlyAnAllSourcesReportRetrievesAndASecondOneStartsOverWithAnEmptyList) {
    load();
    // Kept to show at the end that the second retrieval brought a new data set and did not refill
    // this one.
    const auto first = manager->dataSet();
    ASSERT_TRUE(first);
    ASSERT_EQ(manager->contactsCount(), 1);
    int capabilityPosts = 0;
    bool withoutObject = false;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactServiceDidChangeCapabilitiesNotification, [&](const Notification& notification) {
            ++capabilityPosts;
            // The notification is expected to carry no object, so observers have to ask the
            // manager for the new state.
            withoutObject = !notification.object.isValid();
        });

    TestSupport::LogCapture log;
    // The last argument says whether all sources are done. With false the list stays as it is and
    // nothing is retrieved.
    manager->contactServiceLoadContactsCompleteForSource(service, KXContactSourceType::Local, false);
    EXPECT_FALSE(log.contains(QStringLiteral("Retrieving contacts")));
    EXPECT_EQ(manager->contactsCount(), 1);

    // Taken before the report, so the wait below ends at a further load and not at the one made by
    // load().
    const int loads = delegate->loads;
    manager->contactServiceLoadContactsCompleteForSource(service, KXContactSourceType::Enterprise, true);
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ContactsManager] Removing existing contacts."), KXULogLevel::Info));
    // Checked before the event loop runs again: the list and the favorites are emptied at once,
    // and the new contacts follow later.
    EXPECT_EQ(manager->contactsCount(), 0);
    EXPECT_TRUE(manager->favoriteContacts().contacts().isEmpty());
    EXPECT_EQ(capabilityPosts, 1);
    EXPECT_TRUE(withoutObject);
    // The old retrieval is still known when the new one replaces it. The data set is different: it
    // was dropped together with the contacts, so its change is logged as coming from (null).
    EXPECT_TRUE(log.contains(QStringLiteral("Data retrieval did change from KXDataRetrieval=")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > loads; }));
    EXPECT_EQ(manager->contactsCount(), 1);
    EXPECT_NE(manager->dataSet(), first);
    EXPECT_TRUE(log.contains(QStringLiteral("Dataset did change from (null) to KXDataSet=")))
        << "the old one was dropped";
}

TEST_F(ContactsManagerLifecycleTest, TheResolverLooksWhereTheContactMatchingSettingAndNetworkSearchAllow) {
    // Each row is the configured value, whether network search is allowed, and the location
    // expected from them. The value 3 gives 1 with the network and 0 without, 2 gives 0 even with
    // it, and 4 gives 2 without it. The unlisted value 9 behaves like 0 and 1 when the network is
    // allowed.
    const struct {
        unsigned configured;
        bool network;
        unsigned location;
    } cases[] = {{0, true, 2}, {0, false, 0}, {1, true, 2},  {1, false, 0}, {2, true, 0},
                 {3, true, 1}, {3, false, 0}, {4, false, 2}, {9, true, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3ContactsManager::resolverSearchLocation(c.configured, c.network), c.location)
            << c.configured << " " << c.network;
    }

    // Read from the client library's configuration at binding and at capability changes.
    const auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    // The fixture's manager was built before this container became the default, yet it must use
    // this client: the client is looked up when the manager needs it, not when it is built.
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client)})
        ->makeDefault();
    const auto data = client->configurationManager()->configurationData();
    ASSERT_TRUE(data->setValueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.contactMatchingSearchLocation"), 3));
    manager->setContactService(service); // not started: network search is denied
    // The configured 3 without network search gives 0, as in the table.
    EXPECT_EQ(manager->contactResolver()->searchLocation(), 0u);
    service->start();
    // Starting the service allows network search, and the same setting now gives 1. The manager
    // must notice by itself, so the test only waits.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->contactResolver()->searchLocation() == 1u; }));
    data->setValueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.contactMatchingSearchLocation"), 2);
    // Writing the setting does not reach the resolver by itself. The report of a capability change
    // makes the manager read it again, and 2 gives 0 although the network is still allowed.
    manager->contactServiceDidChangeCapabilities(service);
    EXPECT_EQ(manager->contactResolver()->searchLocation(), 0u);
}

TEST_F(ContactsManagerLifecycleTest, ANewManagerTakesTheConfiguredDisplayAndSortOrder) {
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQX3ConfigFactory>>(QStringLiteral("configFactory"))})
        ->makeDefault();
    // The factory must hand the manager the same configuration object, otherwise the two values
    // set below would be lost.
    const auto config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    ASSERT_TRUE(config);
    // Both values differ from the defaults checked at the end of the test, so a manager that
    // ignored the configuration would fail.
    config->contacts().setContactSortOrder(VQX3Contact::ByLastName);
    config->contacts().setContactDisplayOrder(VQX3Contact::LastNameFirst);
    const auto configured = ContactsTestSupport::managerOverDefaultContainer();
    EXPECT_EQ(configured->contactsSortOrder(), VQX3Contact::ByLastName);
    EXPECT_EQ(configured->contactDisplayOrder(), unsigned(VQX3Contact::LastNameFirst));
    // Without a session the list reads nothing of the program: the defaults.
    const VQX3ContactsManager unconfigured;
    // The container with the configuration is still the default at this point, so these defaults
    // show that a manager built without a session does not look there.
    EXPECT_EQ(unconfigured.contactsSortOrder(), VQX3Contact::ByFirstName);
    EXPECT_EQ(unconfigured.contactDisplayOrder(), unsigned(VQX3Contact::FirstNameFirst));
}

TEST_F(ContactsManagerLifecycleTest, FilterAndSortChangesAreNamedAndAFilterChangeReloadsTheList) {
    // One number is put through three separate name tables. The value 2 is a known filter but
    // neither a known sort order nor a known source, and -1 is unknown to all three. The colon in
    // "AllContacts:" belongs to the name.
    for (const auto& [value, filter, order, source] :
         {std::tuple{0, "AllContacts", "FirstName", "AllContacts:"},
          std::tuple{1, "EnterpriseContacts", "LastName", "SearchResult"},
          std::tuple{2, "LocalContacts", "Unknown", "Unknown"}, std::tuple{-1, "Unknown", "Unknown", "Unknown"}}) {
        EXPECT_EQ(VQX3ContactsManager::stringWithContactsFilter(value), QLatin1String(filter));
        EXPECT_EQ(VQX3ContactsManager::stringWithContactsSortOrder(value), QLatin1String(order));
        EXPECT_EQ(VQX3ContactsManager::stringWithContactsDisplaySource(value), QLatin1String(source));
    }
    load();
    QStringList posted;
    // One observer collects both notifications, so the list also keeps the order in which they
    // were posted.
    const auto token = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& n) {
        if (n.name == VQX3ContactReloadedNotification || n.name == VQX3ContactListDidChangeFilterNotification) {
            posted << n.name;
        }
    });
    TestSupport::LogCapture log;
    manager->setCurrentFilter(VQX3ContactsManager::AllContacts);
    // AllContacts is already the current filter, so setting it again must not reload anything.
    EXPECT_TRUE(posted.isEmpty());
    manager->setCurrentFilter(VQX3ContactsManager::LocalContacts);
    // The reload is posted first, so whoever hears of the filter change finds the list already
    // filtered.
    EXPECT_EQ(posted, (QStringList{VQX3ContactReloadedNotification, VQX3ContactListDidChangeFilterNotification}));
    EXPECT_TRUE(manager->sortedContacts().isEmpty()) << "Bob has no local source";
    EXPECT_TRUE(log.contains(QStringLiteral("Contacts filter did change from 'AllContacts' to 'LocalContacts'.")));
    // The value 1 is the order named LastName in the table above.
    manager->setContactsSortOrder(1);
    EXPECT_TRUE(log.contains(QStringLiteral("Contacts sort order did change from 'FirstName' to 'LastName'.")));
}

TEST_F(ContactsManagerLifecycleTest, AnAddressIsLookedUpAmongTheMaskedKindsOfEndpointsOnly) {
    load();
    const auto listed = bob();
    ASSERT_TRUE(listed);
    ASSERT_FALSE(listed->mailEndpoints().isEmpty());
    ASSERT_FALSE(listed->callEndpoints().isEmpty());
    const QString mail = listed->mailEndpoints().first().address();
    const QString number = listed->callEndpoints().first().address();
    // The caller decides what counts as equal. Ignoring case here is what lets the upper-case mail
    // address of the first row be found.
    const VQX3ContactsManager::EndpointMatcher same = [](const QString& address, const VQX3ContactEndpoint& endpoint) {
        return address.compare(endpoint.address(), Qt::CaseInsensitive) == 0;
    };
    // The mask is a sum of bits, with 1 for call endpoints and 2 for mail. A mail address is found
    // with 2 and with 3 (1 + 2) but not with 1, and a number is not found with 6 because bit 1 is
    // missing. A missing address is found nowhere, even with 7.
    const struct {
        QString address;
        unsigned mask;
        bool found;
    } cases[] = {{mail.toUpper(), 2, true}, {mail, 1, false},   {mail, 3, true},
                 {number, 1, true},         {number, 6, false}, {QString(), 7, false}};
    for (const auto& c : cases) {
        // A hit must be the very object in the manager's list, not a copy with the same data.
        EXPECT_EQ(manager->contactForAddress(c.address, c.mask, same), c.found ? listed : nullptr)
            << c.address.toStdString() << " " << c.mask;
    }
    // A lookup without a matcher finds nothing. Calling an empty std::function would throw, so the
    // manager has to check for it first.
    EXPECT_FALSE(manager->contactForAddress(mail, 2, {}));
    EXPECT_FALSE(VQX3ContactsManager::endpointsContainAddress(listed->mailEndpoints(), QString(), same));
    TestSupport::LogCapture log;
    EXPECT_FALSE(manager->contactForAddress(QStringLiteral("nobody@example.com"), 2, same));
    // The address is written only in its encoded form, and the expected line is built with the
    // same encoding. The mask appears as a plain number.
    EXPECT_TRUE(log.contains(
        QStringLiteral("Contact for address: '%1' endpointTypeMask: '2' not found.")
            .arg(VQX3NSString::encodeConfidentialDataWithDefaultMethod(QStringLiteral("nobody@example.com")))));
    EXPECT_FALSE(log.contains(QStringLiteral("nobody@")));
}

TEST_F(ContactsManagerLifecycleTest, ANameAskedForByAManagerThatGoesAwayIsNeverAnswered) {
    load();
    const auto listed = bob();
    ASSERT_TRUE(listed);
    bool answered = false;
    ASSERT_FALSE(listed->callEndpoints().isEmpty());
    manager->retrieveContactNameWithAddress(listed->callEndpoints().first().address(),
                                            [&](const QString&) { answered = true; });
    // The manager is dropped before the event loop runs again, so the answer is still outstanding
    // at this moment.
    manager.reset();
    // The condition is never true, so this simply keeps the event loop running for 100
    // milliseconds, long enough for a late answer to show itself. The result is ignored on
    // purpose.
    TestSupport::runUntil([] { return false; }, 100);
    EXPECT_FALSE(answered);
}

TEST_F(ContactsManagerLifecycleTest, GroupsMadeOrRemovedOnTheServerAreLoggedEncodedAndTellTheGroupManager) {
    load();
    int groupChanges = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(ContactGroupManager::DidChangeNotification,
                                                                       [&](const Notification&) { ++groupChanges; });
    TestSupport::LogCapture log;
    std::shared_ptr<KXContactGroup> made;
    // The group is made on the service directly and not through the manager, which must learn of
    // it from the service's report.
    service->createContactGroupWithName(
        QStringLiteral("Kvartett"), {},
        [&](const std::shared_ptr<KXContactGroup>& group, const auto&) { made = group; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return made != nullptr; }));
    const QString encoded = VQX3NSString::encodeConfidentialDataWithDefaultMethod(QStringLiteral("Kvartett"));
    EXPECT_TRUE(log.contains(QStringLiteral("didAddContactGroups [KXContactGroup=0x"), KXULogLevel::Info));
    // The name appears encoded between the quotes, and the plain name is searched for at the end
    // of the test.
    EXPECT_TRUE(log.contains(QStringLiteral("{ name='%1' }]").arg(encoded)));
    // At least one notification is asked for, not exactly one, since a single change may be
    // announced more than once.
    EXPECT_GE(groupChanges, 1);

    const int before = groupChanges;
    bool removed = false;
    service->deleteContactGroup(made, [&](const auto&) { removed = true; });
    // The callback and the manager's log line arrive independently, so the wait asks for both
    // before the count is compared.
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return removed && log.contains(QStringLiteral("didDeleteContactGroups")); }));
    EXPECT_GT(groupChanges, before);
    EXPECT_FALSE(log.contains(QStringLiteral("Kvartett")));
}

TEST_F(ContactsManagerLifecycleTest, TheEditFormIsOfferedWorkForMailOnlyBelowTheWorkMailLimit) {
    load();
    const QString work = QStringLiteral("Work");
    const QString other = QStringLiteral("Other");
    // The two mail endpoints share the endpoint type 1. Only the work mail counts towards the
    // limit, as the row with homeMail shows.
    const VQX3ContactEndpoint workMail(1, true, work, QStringLiteral("a@example.com"), true, true, true);
    const VQX3ContactEndpoint homeMail(1, false, QStringLiteral("Home"), QStringLiteral("b@example.com"), true, true,
                                       true);
    const struct {
        bool extended;
        QList<VQX3ContactEndpoint> endpoints;
        QStringList offered;
        QString defaultName;
        // The name the first endpoint may keep, given all endpoints of its row. It stays empty in
        // the row without endpoints, where it is not checked.
        QString valid; // of the first endpoint
    } cases[] = {
        {false, {workMail, workMail}, {other, work}, work, work},
        {true, {}, {other, work}, work, QString()},
        {true, {workMail}, {other}, other, work},
        {true, {workMail, workMail}, {other}, other, other},
        {true, {homeMail}, {other, work}, work, work},
    };
    // Without extended details two work mails change nothing. With them, one work mail takes Work
    // off the offer but keeps its own label, and with two of them even the first is told to become
    // Other. A home mail leaves Work on offer.
    for (const auto& c : cases) {
        EXPECT_EQ(manager->supportedTypesForEndpointType(1, c.extended, c.endpoints), c.offered) << c.extended;
        EXPECT_EQ(manager->defaultTypeNameForEndpointType(1, c.extended, c.endpoints), c.defaultName) << c.extended;
        // The row without endpoints has no first one to ask about.
        if (!c.endpoints.isEmpty()) {
            EXPECT_EQ(manager->validTypeNameForEndpoint(c.endpoints.first(), c.extended, c.endpoints), c.valid)
                << c.extended << " " << c.endpoints.size();
        }
    }
    // Messaging is offered the mail labels, phones the service's phone types, nothing else any.
    EXPECT_EQ(manager->supportedTypesForEndpointType(2, true, {workMail}), (QStringList{other, work}));
    const QStringList phones = manager->supportedTypesForEndpointType(0, true, {});
    // The service decides which phone types exist, so only two of them and the sorted order are
    // checked, not the complete list.
    EXPECT_TRUE(phones.contains(QStringLiteral("Mobile")) && phones.contains(work));
    EXPECT_TRUE(std::is_sorted(phones.begin(), phones.end()));
    // An unknown endpoint type gets an empty list, and its default name is empty too.
    EXPECT_TRUE(manager->supportedTypesForEndpointType(3).isEmpty());
    EXPECT_EQ(manager->defaultTypeNameForEndpointType(3, true, {}), QString());
}

// No fixture is needed: the two editing steps are static and work on the contact they are given.
TEST(ContactsManagerEditingLogTest, PhoneNumbersThatCannotBeWrittenOrBecomeDefaultAreLoggedEncoded) {
    KXEditableContact contact;
    // The first number cannot be written and the second can; neither is the default yet.
    contact.phoneNumbers().append({QStringLiteral("+47 (555) 01"), KXContactPhoneNumberType::Work, false, false});
    contact.phoneNumbers().append({QStringLiteral("555 02"), KXContactPhoneNumberType::Mobile, false, true});
    TestSupport::LogCapture log;
    // Works on the contact in place. A number that cannot be written is skipped with a warning and
    // keeps its spaces and brackets.
    VQX3ContactsManager::normalizePhoneNumbersForContact(contact);
    EXPECT_EQ(contact.phoneNumbers().at(0).phoneNumber, QStringLiteral("+47 (555) 01")) << "left as it was";
    EXPECT_TRUE(
        log.contains(QStringLiteral("[VQX3ContactsManager] Cannot normalize phone number '%1': Write "
                                    "capability is denied - ")
                         .arg(VQX3NSString::encodeConfidentialDataWithDefaultMethod(QStringLiteral("+47 (555) 01"))),
                     KXULogLevel::Warn));

    // With no default set, one has to be chosen, and it must be a number that can be written. The
    // first number is therefore passed over although it comes earlier in the list.
    VQX3ContactsManager::specifyDefaultPhoneNumber(contact);
    const auto& phones = contact.phoneNumbers();
    const auto chosen =
        std::find_if(phones.begin(), phones.end(), [](const auto& p) { return p.isDefaultPhoneNumber; });
    // Checked before chosen is used, because end() must not be dereferenced.
    ASSERT_NE(chosen, phones.end());
    EXPECT_TRUE(chosen->writable);
    // The expected text is built from the number as it stands after normalizing, so the check does
    // not depend on the form normalizing gives it.
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ContactsManager] Setting prefered phone number: '%1' as default..")
                                 .arg(VQX3NSString::encodeConfidentialDataWithDefaultMethod(chosen->phoneNumber)),
                             KXULogLevel::Info));
    // The brackets occur only in the unwritable number as it was typed, so finding them would mean
    // it had been logged without encoding.
    EXPECT_FALSE(log.contains(QStringLiteral("(555)")));

    // Without a service there is no editable contact, and the log says so.
    const auto unbound = std::make_shared<VQX3ContactsManager>();
    // A null contact normally asks for a new, empty editable contact, so the message covers both
    // cases and shows (null) for the contact.
    EXPECT_FALSE(unbound->editableContactForContact(nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to create an empty editable contact or from contact: (null)."),
                             KXULogLevel::Error));
}

} // namespace
