// The Accounts page's sign-out in the meetings-only form of a named user: once the
// sign-out is done the named meeting data and the cloud and OAuth user tokens go, in
// memory and in the Secret Service.

#include "fixtures/ComponentAssembly/DefaultContainerSettingsSession.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Settings/VQX3ConfigurationRightSettingDataSource.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "support/SecretStoreTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The save below and the later lookups share this account name, so lookup(service, Account) reads
// back the very entry that cache->save() wrote.
const QString Account = QStringLiteral("alice");

} // namespace

// Runs one sign-out per mode and compares what is left. A pass fills two places with the token,
// the configuration section in memory and the Secret Service through the credential cache, then
// presses sign-out and looks in both. The Full pass is the control: it shows that the removal
// hangs on the mode and not on signing out as such.
TEST(SettingsLogoutTest, ANamedMeetingsOnlySignOutRemovesTheUserTokensOnceItIsDone) {
    for (const auto& [mode, forgets] :
         {std::pair{VQXLApplicationMode::NamedMeetingOnly, true}, std::pair{VQXLApplicationMode::Full, false}}) {
        SCOPED_TRACE(int(mode));
        auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        // The configuration data must be in place before the sections are taken from it below;
        // they are kept in a list and read again after the sign-out.
        client->configurationManager()->setConfigurationData(std::make_shared<VQXLXSDConfigurationData>());
        client->configurationManager()->setApplicationMode(mode);
        // The container gets this same client, so what is looked up there and what the test holds
        // share one set of data. It becomes the default before the hosts are built, because the
        // Client host takes its session from the default container.
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client),
             std::make_shared<TestSupport::ComponentAssembly<VQX3CloudManager>>(
                 QStringLiteral("cloudManager"), TestSupport::makerOverDefaultContainer<VQX3CloudManager>()),
             std::make_shared<TestSupport::ComponentAssembly<VQX3OAuthManager>>(
                 QStringLiteral("oAuthManager"), TestSupport::makerOverDefaultContainer<VQX3OAuthManager>())})
            ->makeDefault();
        const auto data = client->configurationManager()->configurationData();
        QList<std::shared_ptr<VQXLXSDConfigurationSection>> sections{data->prukConfiguration(),
                                                                     data->oAuthConfiguration()};
        for (const auto& section : sections) {
            ASSERT_TRUE(section);
            section->item(section->passwordKey())->setValue(QStringLiteral("token"));
            auto cache = client->credentialMediator()->credentialCacheForService(section->credentialServiceName());
            cache->setAccount(Account);
            cache->setPassword(QStringLiteral("token"));
            // The save answers through a callback, perhaps later, and the callback writes to this
            // local. Waiting for it keeps the reference valid and makes sure there is a stored
            // secret to remove.
            bool saved = false;
            cache->save([&](bool done) { saved = done; });
            ASSERT_TRUE(TestSupport::runUntil([&] { return saved; }));
        }
        bool signedOut = false;
        // The settings over this client; signing out is only noted.
        class Client final : public VQX3SettingsHosts::DefaultConfiguration {
        public:
            explicit Client(std::shared_ptr<VQXLClient> client)
                : DefaultConfiguration(TestSupport::defaultContainerSettingsSession()), m_client(std::move(client)) {}
            std::shared_ptr<VQXLClient> client() override { return m_client; }

        private:
            std::shared_ptr<VQXLClient> m_client;
        };
        // Completes the sign-out in the same call, so what the page does afterwards can start
        // before didClickLogoutButton returns. The reference to the pass's flag is good because
        // the host is taken out before the pass ends.
        class SignOut final : public VQX3SettingsHosts::NeutralApplication {
        public:
            explicit SignOut(bool& signedOut) : m_signedOut(signedOut) {}
            void logoutWithCompletionHandler(VQX3SettingsHosts::Completion done) override {
                m_signedOut = true;
                done();
            }

        private:
            bool& m_signedOut;
        };
        VQX3SettingsHosts::install(std::make_shared<Client>(client));
        VQX3SettingsHosts::install(std::make_shared<SignOut>(signedOut));

        auto source = VQX3ConfigurationRightSettingDataSource::create({});
        source->didClickLogoutButton(nullptr);
        ASSERT_TRUE(signedOut);
        for (const auto& section : sections) {
            SCOPED_TRACE(section->key().toStdString());
            const QString service = section->credentialServiceName();
            auto cache = client->credentialMediator()->credentialCacheForService(service);
            if (forgets) {
                // The stored secret may go later than the click, so its removal is waited for.
                ASSERT_TRUE(TestSupport::runUntil([&] { return !SecretStoreTesting::lookup(service, Account); }));
                EXPECT_TRUE(cache->password().isEmpty());
                EXPECT_TRUE(section->stringValue(section->passwordKey()).isEmpty());
            } else {
                // An absent effect gives nothing to wait for; running the pending events gives a
                // removal the chance to happen before the tokens are checked.
                TestSupport::processEvents();
                EXPECT_EQ(SecretStoreTesting::lookup(service, Account), QStringLiteral("token"));
                EXPECT_EQ(section->stringValue(section->passwordKey()), QStringLiteral("token"));
            }
            // The Full pass leaves its tokens in place, so the store is emptied here for whatever
            // runs next.
            SecretStoreTesting::removeAll(service);
        }
        // The null pointers are typed so that the overload for the right host is chosen.
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Configuration>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Application>());
        VQX3Container::resetDefaultContainer();
    }
}
