// The contact-list filter is the user's saved choice only while the filter menu is
// offered: local contacts configured and the service up with its enterprise source.

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "ContactsTestSupport.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs one scenario twice, with local contacts on and off, and compares the manager's current
// filter with the stored one. SetUp fixes the setting and a saved filter before a manager exists;
// load() then builds the service and the manager and waits for the first load. Where the menu is
// not offered, the two values drift apart, and the test pins down both.
const QString filterTestUser = QStringLiteral("alice@demo.lorimel.test");

// The parameter is the local-contacts setting and, once the service is up, also the expected
// answer of isContactsMenuAvailable().
class ContactsFilterMenuTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ContactsTestSupport::storeBobInList(filterTestUser);
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQX3ConfigFactory>>(QStringLiteral("configFactory"))})
            ->makeDefault();
        const auto config = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
        ASSERT_TRUE(config);
        config->contacts().setUseLocalContacts(GetParam());
        // Enterprise differs from the fallback, AllContacts, so the test can tell a saved value
        // that was taken from one that was ignored.
        VQX3ListDefaults::saveSelectedContactFilter(VQX3ContactsManager::EnterpriseContacts);
    }
    void TearDown() override {
        manager.reset();
        service.reset();
        VQX3Container::resetDefaultContainer();
    }
    void load() {
        service =
            KXContactService::create(filterTestUser, TestSupport::homeDirectory() + QStringLiteral("/filter.sqlite"));
        manager = ContactsTestSupport::managerOverDefaultContainer();
        // The delegate is attached before the service starts, so the first load is counted.
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }));
    }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<ContactsTestSupport::LoadCountingDelegate> delegate =
        std::make_shared<ContactsTestSupport::LoadCountingDelegate>();
};

TEST_P(ContactsFilterMenuTest, TheSavedFilterIsTakenAndKeptOnlyWhileTheMenuIsOffered) {
    const bool offered = GetParam();
    EXPECT_FALSE(VQX3ContactsManager().isContactsMenuAvailable()); // no service yet
    load();
    EXPECT_EQ(manager->isContactsMenuAvailable(), offered);
    EXPECT_EQ(manager->currentFilter(),
              offered ? int(VQX3ContactsManager::EnterpriseContacts) : int(VQX3ContactsManager::AllContacts));

    // Offered: the stored value becomes LocalContacts. Not offered: the EnterpriseContacts stored
    // by SetUp survives the call.
    manager->setCurrentFilter(VQX3ContactsManager::LocalContacts);
    EXPECT_EQ(VQX3ListDefaults::selectedContactFilter(),
              offered ? int(VQX3ContactsManager::LocalContacts) : int(VQX3ContactsManager::EnterpriseContacts));

    // The service coming back takes the saved filter again where the menu is offered.
    manager->setCurrentFilter(VQX3ContactsManager::AllContacts);
    // Written past the manager, whose filter is now AllContacts; only reading the stored value
    // again can turn it into EnterpriseContacts.
    VQX3ListDefaults::saveSelectedContactFilter(VQX3ContactsManager::EnterpriseContacts);
    manager->contactServiceAvailable(service);
    EXPECT_EQ(manager->currentFilter(),
              offered ? int(VQX3ContactsManager::EnterpriseContacts) : int(VQX3ContactsManager::AllContacts));

    // Sign-out shows all contacts where no menu is offered any more.
    manager->setContactService(nullptr);
    // In the offered run this is a change from EnterpriseContacts; in the other run the filter was
    // AllContacts already.
    EXPECT_EQ(manager->currentFilter(), int(VQX3ContactsManager::AllContacts));
}

INSTANTIATE_TEST_SUITE_P(Menu, ContactsFilterMenuTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Offered" : "NotOffered"; });

} // namespace
