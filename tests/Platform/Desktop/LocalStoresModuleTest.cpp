// The desktop's address books and calendars come from a module that the stores load the
// first time they read a running service.

#include "Platform/Desktop/AddressBookStore.h"
#include "Platform/Desktop/LocalCalendarStore.h"
#include "Platform/Desktop/LocalStoresModule.h"
#include "support/TestSupport.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A name on the test run's private bus that stands for the stores' registry service, so
// that the stores go on to read.
const QString Registry = QStringLiteral("com.vornu.lorimel.test.LocalStoresRegistry");

class LocalStoresModuleTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus (run the tests through scripts/test)";
        }
        LocalStoresModule::searchIn({});
        for (const char* name : RegistryVariables) {
            kept.append(qgetenv(name));
        }
    }
    void TearDown() override {
        for (int i = 0; i < kept.size(); ++i) {
            qputenv(RegistryVariables[i], kept.at(i));
        }
        if (owner) {
            owner->unregisterService(Registry);
            owner.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("local-stores-registry"));
        }
        LocalStoresModule::searchIn({});
    }
    void offerRegistry() {
        owner = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("local-stores-registry")));
        ASSERT_TRUE(owner->isConnected());
        ASSERT_TRUE(owner->registerService(Registry));
    }
    // The stores of this run look for the registry under the name (the test run names
    // none, to keep the machine's stores out).
    static void useRegistry(const QString& registry) {
        for (const char* name : RegistryVariables) {
            qputenv(name, registry.toUtf8());
        }
    }
    std::optional<AddressBookSnapshot> fetchAddressBooks(const QString& registry) {
        useRegistry(registry);
        std::optional<AddressBookSnapshot> answer;
        EDSAddressBookStore store(registry);
        store.fetch([&](const AddressBookSnapshot& snapshot) { answer = snapshot; });
        TestSupport::runUntil([&] { return answer.has_value(); }, 20000);
        return answer;
    }
    std::optional<LocalCalendarSnapshot> fetchCalendars(const QString& registry) {
        useRegistry(registry);
        std::optional<LocalCalendarSnapshot> answer;
        EDSCalendarStore store(registry);
        const QDateTime now = QDateTime::currentDateTime();
        store.fetch(now, now.addDays(7), [&](const LocalCalendarSnapshot& snapshot) { answer = snapshot; });
        TestSupport::runUntil([&] { return answer.has_value(); }, 20000);
        return answer;
    }
    static constexpr const char* RegistryVariables[] = {"LORIMEL_ADDRESS_BOOK_REGISTRY_SERVICE",
                                                        "LORIMEL_CALENDAR_REGISTRY_SERVICE"};
    QList<QByteArray> kept;
    std::unique_ptr<QDBusConnection> owner;
};

TEST_F(LocalStoresModuleTest, TheModuleIsLoadedOnFirstUseAndNeverWhereNoServiceRuns) {
    // No service: both stores answer empty and never load the module.
    const QString absent = QStringLiteral("com.vornu.lorimel.test.NoRegistry");
    const auto books = fetchAddressBooks(absent);
    ASSERT_TRUE(books.has_value());
    EXPECT_TRUE(books->persons.isEmpty());
    const auto calendars = fetchCalendars(absent);
    ASSERT_TRUE(calendars.has_value());
    EXPECT_TRUE(calendars->calendars.isEmpty());
    EXPECT_FALSE(LocalStoresModule::loaded());

    // The first vCard read loads it, found in the build as an installed program finds it
    // beside itself.
    TestSupport::LogCapture log;
    QString error;
    const auto persons =
        AddressBookVCard::read(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dora\r\nEND:VCARD\r\n"), &error);
    ASSERT_EQ(persons.size(), 1) << error.toStdString();
    EXPECT_EQ(persons.first().fullName, QStringLiteral("Dora"));
    EXPECT_TRUE(LocalStoresModule::loaded());
    EXPECT_TRUE(log.contains(QStringLiteral("[LocalStoresModule] Local address books and calendars loaded from"),
                             KXULogLevel::Info));
}

TEST_F(LocalStoresModuleTest, WithoutTheModuleTheStoresAreEmptyAndTheLogSaysWhy) {
    LocalStoresModule::searchIn({QStringLiteral("/nonexistent/LorimelLocalStores")});
    offerRegistry();
    TestSupport::LogCapture log;
    const QString missing = QStringLiteral("[LocalStoresModule] Could not load the local address books and calendars:");
    // The calendars' watch is the first to look for it: it starts nothing and calls nobody.
    bool changed = false;
    {
        useRegistry(Registry);
        EDSCalendarStore store(Registry);
        store.setChangeHandler([&] { changed = true; });
        EXPECT_TRUE(TestSupport::runUntil([&] { return log.contains(missing, KXULogLevel::Error); }, 20000));
    }
    const auto books = fetchAddressBooks(Registry);
    ASSERT_TRUE(books.has_value());
    EXPECT_TRUE(books->persons.isEmpty());
    EXPECT_FALSE(books->self.has_value());
    const auto calendars = fetchCalendars(Registry);
    ASSERT_TRUE(calendars.has_value());
    EXPECT_TRUE(calendars->calendars.isEmpty());
    EXPECT_TRUE(calendars->events.isEmpty());
    EXPECT_FALSE(changed);
    // vCards cannot be read or written, and say so.
    QString error;
    EXPECT_TRUE(AddressBookVCard::read(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dora\r\nEND:VCARD\r\n"), &error)
                    .isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(
        AddressBookVCard::write({AddressBookPerson{.uid = QStringLiteral("1"), .fullName = QStringLiteral("Dora")}})
            .isEmpty());
    EXPECT_FALSE(LocalStoresModule::loaded());
    // One clear line, however many callers found it missing.
    const QStringList errors = log.textsAt(KXULogLevel::Error);
    EXPECT_EQ(errors.filter(missing).size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
