// A certificate error of the directory is filed under the server the client library's
// configuration points the directory at: the device-services server when it is switched
// on with a server and a port, else the presence server.

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Contacts/KXDirectoryConfiguration.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "ContactsTestSupport.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/SlapdServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Every test gets its own client, registered as the one component of the default container. data
// is the configuration object of that same client, so whatever configure() writes is what a
// manager made over the default container reads.
class ContactsManagerCertificatesTest : public testing::Test {
protected:
    void SetUp() override {
        client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        // The container becomes the default here, before any test builds a manager, because the
        // managers are made over the default container.
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client)})
            ->makeDefault();
        data = client->configurationManager()->configurationData();
        // A fatal failure in SetUp keeps the test body from running, so configure() never works on
        // a null data.
        ASSERT_TRUE(data);
    }
    // The default container is global state. Without the reset, the next test in the process would
    // still find this test's client.
    void TearDown() override { VQX3Container::resetDefaultContainer(); }
    // All three values are written on each call, so a row of a table inherits nothing from the row
    // before it.
    void configure(bool enabled, const QString& server, int port) {
        data->setValueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.vyrEnabled"), enabled);
        data->setValueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.vyrSrvr"), server);
        data->setValueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.vyrPort"), port);
    }
    // Each source owns a block of four entry types, counted from the base type, and the expired
    // certificate is the first of its block. A source with the enum value 1 therefore gives the
    // base plus 4.
    static qint64 expiredServerCertificateEntry(VQX3CertificateErrorSource source) {
        return VQX3ErrorCenter::ServerCertificateBaseType + 4 * qint64(source);
    }

    std::shared_ptr<VQXLClient> client;
    std::shared_ptr<VQXLXSDConfigurationData> data;
};

TEST_F(ContactsManagerCertificatesTest, TheSourceIsTheDeviceServicesServerOnlyWhenItIsFullyConfigured) {
    using Source = VQX3CertificateErrorSource;
    // One row has everything switched on and filled in; the others leave out the switch, the
    // server or the port, and each of those falls back to QVJ. The row with a single space still
    // gives WUVO: only an empty server counts as missing, and the text is not trimmed before the
    // check.
    const struct {
        bool enabled;
        QString server;
        int port;
        Source source;
    } cases[] = {
        {false, QString(), 0, Source::QVJ},
        {true, QStringLiteral("devices.example.com"), 443, Source::WUVO},
        {false, QStringLiteral("devices.example.com"), 443, Source::QVJ},
        {true, QString(), 443, Source::QVJ},
        {true, QStringLiteral(" "), 443, Source::WUVO},
        {true, QStringLiteral("devices.example.com"), 0, Source::QVJ},
    };
    for (const auto& c : cases) {
        // The configuration is written before the manager is built, and each row gets a new
        // manager, so no source worked out for an earlier row can leak into this one.
        configure(c.enabled, c.server, c.port);
        EXPECT_EQ(ContactsTestSupport::managerOverDefaultContainer()->certificateErrorSource(), c.source)
            << c.enabled << " '" << c.server.toStdString() << "' " << c.port;
    }
}

TEST_F(ContactsManagerCertificatesTest,
       ADirectoryCertificateErrorIsFiledUnderTheDeviceServicesServerAndClearedOnReload) {
    configure(true, QStringLiteral("devices.example.com"), 443);
    auto service = KXContactService::create(QStringLiteral("alice@demo.lorimel.test"),
                                            TestSupport::homeDirectory() + QStringLiteral("/certificates.sqlite"));
    auto manager = ContactsTestSupport::managerOverDefaultContainer();
    // The manager is bound before the service starts, so it is already in place for what the
    // service reports while starting.
    manager->setContactService(service);
    service->start();
    // The service is available before its sources are: the reload below clears the
    // directory's entries only once the directory is one of them.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return service->serviceAvailable() &&
               service->availableContactSourceTypes().contains(KXContactSourceType::Enterprise);
    }));
    auto& center = VQX3ErrorCenter::sharedInstance();
    const auto deviceServices = expiredServerCertificateEntry(VQX3CertificateErrorSource::WUVO);
    const auto presence = expiredServerCertificateEntry(VQX3CertificateErrorSource::QVJ);

    // An expired server certificate of the directory.
    manager->contactServiceProviderForSourceTypeDidFailWithError(service, KXContactSourceType::Enterprise,
                                                                 Error(KXErrorDomain, 702));
    // The failure was handed to the manager by calling its callback directly, so no server with an
    // expired certificate is needed and the entry is expected at once. The two checks after it
    // show that the error is filed only once: neither under the presence server nor as a general
    // provider failure.
    EXPECT_TRUE(center.hasNotification(deviceServices));
    EXPECT_FALSE(center.hasNotification(presence));
    EXPECT_FALSE(center.hasNotification(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry));

    // The reload is reported by hand as well, and the entry has to be gone when the call returns.
    manager->contactServiceDidReloadData(service);
    EXPECT_FALSE(center.hasNotification(deviceServices));
    manager->setContactService(nullptr);
}

// A directory server that has stopped is a provider that fails, once in the error
// center however often it is searched, and never a server certificate problem.
TEST_F(ContactsManagerCertificatesTest, AStoppedDirectoryServerIsOneProviderFailureAndNoCertificateEntry) {
    // A machine without slapd fails the test instead of skipping it, and the message says how to
    // get it.
    ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
        << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
    TestSupport::SlapdServer slapd;
    ASSERT_TRUE(slapd.start({})) << slapd.error().toStdString();
    // The server is started only to be stopped again: this yields a real address and search base
    // with nothing answering behind them any more.
    slapd.stop();
    auto service = KXContactService::create(QStringLiteral("alice@demo.lorimel.test"),
                                            TestSupport::homeDirectory() + QStringLiteral("/stopped.sqlite"));
    auto manager = ContactsTestSupport::managerOverDefaultContainer();
    manager->setContactService(service);
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->serviceAvailable(); }));
    KXDirectoryConfiguration configuration;
    configuration.type = KXDirectoryType::LDAP;
    configuration.serverAddress = slapd.address();
    configuration.searchBase = slapd.searchBase();
    configuration.bindDn = TestSupport::SlapdServer::readerDn();
    configuration.password = TestSupport::SlapdServer::readerPassword();
    // This limit is well below the 15000 milliseconds each search is given further down, so a
    // connection that times out instead of being refused still reports its error within the wait.
    configuration.timeoutSeconds = 5;
    service->setDirectoryConfiguration(configuration);

    // Only errors are recorded. A search that completes leaves error empty, so the wait for it
    // runs out and the test fails.
    struct Listener : KXContactDataRetrievalWatcherDelegate {
        std::optional<Error> error;
        void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>&) override {}
        void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>&,
                                                  const Error& e) override {
            error = e;
        }
    };
    auto& center = VQX3ErrorCenter::sharedInstance();
    // Types are collected with their duplicates, so two entries of the same type would be counted
    // as 2 below.
    const auto entries = [&] {
        QList<qint64> types;
        for (const auto& entry : center.notifications()) {
            types << entry->type();
        }
        return types;
    };
    for (const QString& text : {QStringLiteral("Carol"), QStringLiteral("Bob"), QStringLiteral("Ben")}) {
        // A new watcher and listener for each text: with a shared listener the error of the first
        // search would end the wait of the second at once.
        auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
        auto listener = std::make_shared<Listener>();
        watcher->addDelegate(listener);
        service->searchContacts(text, KXContactSearchScope::Name, KXContactSearchLocation::Network, 51, 5, watcher);
        ASSERT_TRUE(TestSupport::runUntil([&] { return listener->error.has_value(); }, 15000)) << text.toStdString();
        EXPECT_EQ(listener->error->code(), KXErrorDirectoryLdapConnectFailed);
        EXPECT_FALSE(VQX3ErrorCenter::isCertificateError(listener->error));
    }
    // Three searches have failed by now, yet the provider failure must be listed once.
    const QList<qint64> types = entries();
    EXPECT_EQ(types.count(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry), 1);
    // The whole list is checked, not just the directory's own entry types, so a certificate entry
    // filed under another source would be caught too.
    for (const qint64 type : types) {
        EXPECT_FALSE(VQX3ErrorNotificationTypes::isCertificateError(type)) << type;
    }
    manager->setContactService(nullptr);
}

} // namespace
