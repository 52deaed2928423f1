// The contact list of a heavy user: 10,000 local plus 2,000 enterprise contacts,
// loaded, wrapped and sorted, and 1,000 lookups by phone number, next to the bare limit
// of the same work (std::sort over precomputed collation keys, a hash lookup).

#include "Sources/Contacts/Model/VQX3ContactsManager.h"

#include "Platform/VornuKexcore/Contacts/Internal/KXLocalAddressBook.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int benchLocalCount = 10000;
constexpr int benchEnterpriseCount = 2000;
constexpr int benchLookupCount = 1000;
const QString benchUser = QStringLiteral("bench@demo.lorimel.test");

const char* const benchFirstNames[] = {"Ada",    "Émile", "Zoë",  "Björn", "Chloé",
                                       "Dmitri", "Ines",  "Liam", "Noor",  "Oskar"};
const char* const benchLastNames[] = {"Archer", "Østergaard", "Castillo", "Nguyễn",
                                      "Müller", "Smith",      "Åberg",    "Kowalski"};

KXContactData benchContact(int i, bool local) {
    KXContactData data;
    data.firstName = QString::fromUtf8(benchFirstNames[i % 10]) + QString::number(i % 97);
    data.lastName = QString::fromUtf8(benchLastNames[(i / 10) % 8]) + QString::number(i);
    data.phoneNumbers.append({QStringLiteral("+1 (555) %1-%2").arg(local ? 3 : 4).arg(i, 6, 10, QLatin1Char('0')),
                              KXContactPhoneNumberType::Mobile, true, true});
    data.emailAddresses.append({QStringLiteral("person%1@example.org").arg(i), KXContactEmailAddressType::Work, true});
    return data;
}

// Long enough for the setup under an instruction counter: a wait that gave up would leave
// the handlers of the seeding writing to the locals of a finished scope.
bool benchRunUntil(const std::function<bool()>& condition, int timeoutMs = 900000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class BenchDelegate : public VQX3ContactsManagerDelegate {
public:
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

// The address book on disk and the enterprise list on the server, made once.
struct BenchWorld {
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<BenchDelegate> delegate = std::make_shared<BenchDelegate>();

    BenchWorld() {
        path = folder.path() + QStringLiteral("/AddressBook.sqlite");
        {
            KXLocalAddressBook book(path);
            QList<KXContactData> contacts;
            for (int i = 0; i < benchLocalCount; ++i) {
                contacts.append(benchContact(i, true));
            }
            bool done = false;
            book.insertAll(contacts, [&](const auto&, const auto&) { done = true; });
            benchRunUntil([&] { return done; });
        }
        auto seeding = KXContactService::create(benchUser, path);
        seeding->start();
        benchRunUntil([&] { return seeding->serviceAvailable(); });
        int added = 0;
        for (int i = 0; i < benchEnterpriseCount; ++i) {
            auto editable = std::make_shared<KXEditableContact>(benchContact(i, false));
            seeding->addContact(editable, [&](const auto&, bool, const auto&) { ++added; });
        }
        benchRunUntil([&] { return added == benchEnterpriseCount; });
        load();
    }
    // A fresh service and manager over the same data, loaded.
    void load() {
        service = KXContactService::create(benchUser, path);
        manager = std::make_shared<VQX3ContactsManager>();
        delegate = std::make_shared<BenchDelegate>();
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        benchRunUntil([&] { return delegate->loads > 0; });
    }
    static BenchWorld& shared() {
        static BenchWorld world;
        return world;
    }
};

QStringList benchLookupAddresses() {
    QStringList addresses;
    for (int i = 0; i < benchLookupCount; ++i) {
        const int n = (i * 37) % benchLocalCount;
        addresses << QStringLiteral("sip:+1555%1@demo.lorimel.test").arg(3000000 + n);
    }
    return addresses;
}

} // namespace

// Everything from a fresh sign-in: the address book read from SQLite, the enterprise
// list, the retrieval, the wrappers, favorites, filter and sort.
static void BM_ContactsLoadFromServiceEndToEnd(benchmark::State& state) {
    auto& world = BenchWorld::shared();
    for (auto _ : state) {
        world.load();
        benchmark::DoNotOptimize(world.manager->sortedContacts().size());
    }
    state.counters["contacts"] = double(world.manager->contactsCount());
}
BENCHMARK(BM_ContactsLoadFromServiceEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The manager's part of a load: wrap 12,000 SDK contacts, hand them to the favorites,
// and sort them (sort strings and collation keys computed here).
static void BM_ContactsWrapAndSort(benchmark::State& state) {
    auto& world = BenchWorld::shared();
    const auto sdkContacts = world.service->allContacts();
    QList<VQX3ContactPtr> wrapped;
    QList<VQX3ContactPtr> sorted;
    std::optional<VQX3FavoriteContactsManager> favorites;
    for (auto _ : state) {
        // The previous round's list goes away outside the timing: a load makes a list,
        // it does not also destroy one.
        state.PauseTiming();
        sorted.clear();
        wrapped.clear();
        favorites.reset();
        state.ResumeTiming();
        wrapped.reserve(sdkContacts.size());
        for (const auto& kx : sdkContacts) {
            wrapped.append(VQX3Contact::create(kx, false));
            // What the lookup index needs of each contact.
            benchmark::DoNotOptimize(wrapped.last()->dialableNumberSet().size());
        }
        favorites.emplace();
        favorites->updateContacts(wrapped);
        sorted = world.manager->sortedContactsArrayFromArray(wrapped);
        benchmark::DoNotOptimize(sorted.size());
    }
    sorted.clear();
    wrapped.clear();
    favorites.reset();
    // Hand the SDK contacts back to the list's wrappers.
    world.load();
}
BENCHMARK(BM_ContactsWrapAndSort)->Unit(benchmark::kMillisecond);

// A rebuild of the shown list over the loaded wrappers (filter or sort-order change,
// data-set change): the contacts' collation keys are kept from the load.
static void BM_ContactsResortOfLoadedList(benchmark::State& state) {
    auto& world = BenchWorld::shared();
    auto contacts = world.manager->contacts();
    std::mt19937 random(3);
    std::shuffle(contacts.begin(), contacts.end(), random);
    for (auto _ : state) {
        const auto sorted = world.manager->sortedContactsArrayFromArray(contacts);
        benchmark::DoNotOptimize(sorted.size());
    }
}
BENCHMARK(BM_ContactsResortOfLoadedList)->Unit(benchmark::kMillisecond);

// The limit: std::sort of 12,000 precomputed collation keys.
static void BM_BareSortOfPrecomputedKeys(benchmark::State& state) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    for (int i = 0; i < benchLocalCount + benchEnterpriseCount; ++i) {
        keys.emplace_back(collator.sortKey(benchContact(i % benchLocalCount, i < benchLocalCount).firstName), i);
    }
    std::mt19937 random(3);
    std::shuffle(keys.begin(), keys.end(), random);
    for (auto _ : state) {
        auto copy = keys;
        std::sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) {
            const int order = a.first.compare(b.first);
            return order != 0 ? order < 0 : a.second < b.second;
        });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BareSortOfPrecomputedKeys)->Unit(benchmark::kMillisecond);

// The limit of a first load, where no key exists yet: the collation keys of 12,000 names
// made, then sorted.
static void BM_BareKeysAndSort(benchmark::State& state) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList names;
    for (int i = 0; i < benchLocalCount + benchEnterpriseCount; ++i) {
        names << benchContact(i % benchLocalCount, i < benchLocalCount).firstName;
    }
    std::mt19937 random(3);
    std::shuffle(names.begin(), names.end(), random);
    for (auto _ : state) {
        std::vector<std::pair<QCollatorSortKey, int>> keys;
        keys.reserve(names.size());
        for (int i = 0; i < names.size(); ++i) {
            keys.emplace_back(collator.sortKey(names.at(i)), i);
        }
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
            const int order = a.first.compare(b.first);
            return order != 0 ? order < 0 : a.second < b.second;
        });
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_BareKeysAndSort)->Unit(benchmark::kMillisecond);

// 1,000 lookups by number in the loaded list (the index is built with the list, above).
static void BM_ContactsLookupByNumber(benchmark::State& state) {
    auto& world = BenchWorld::shared();
    const QStringList addresses = benchLookupAddresses();
    world.manager->contactForPhoneNumberAddress(addresses.first());
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& address : addresses) {
            found += world.manager->contactForPhoneNumberAddress(address) ? 1 : 0;
        }
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_ContactsLookupByNumber)->Unit(benchmark::kMicrosecond);

// The limit: 1,000 hash lookups of already dialable strings.
static void BM_BareHashLookup(benchmark::State& state) {
    QHash<QString, int> index;
    for (int i = 0; i < benchLocalCount + benchEnterpriseCount; ++i) {
        index.insert(QStringLiteral("1555%1").arg(3000000 + i), i);
    }
    QStringList keys;
    for (int i = 0; i < benchLookupCount; ++i) {
        keys << QStringLiteral("1555%1").arg(3000000 + (i * 37) % benchLocalCount);
    }
    for (auto _ : state) {
        int found = 0;
        for (const auto& key : keys) {
            found += index.contains(key) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareHashLookup)->Unit(benchmark::kMicrosecond);
