// The Contacts list of a heavy user (10,000 local plus 2,000 enterprise contacts): the
// rows made from the manager's list, a scroll through every row reading each role a
// row paints, next to the limit of the same reads from a bare vector of the display
// strings, and a search typed one letter at a time until its rows are shown.

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/ContactsUI/VQX3ContactsTableViewDataProvider.h"

#include "Platform/VornuKexcore/Contacts/Internal/KXLocalAddressBook.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSize>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

namespace {

constexpr int listBenchLocal = 10000;
constexpr int listBenchEnterprise = 2000;
const QString listBenchUser = QStringLiteral("listbench@demo.lorimel.test");

// Several names have letters outside ASCII, so the list's sorting and searching meet more than
// plain English text. They are read back as UTF-8 below.
const char* const listBenchFirst[] = {"Ada",    "Émile", "Zoë",  "Björn", "Chloé",
                                      "Dmitri", "Ines",  "Liam", "Noor",  "Oskar"};
const char* const listBenchLast[] = {"Archer", "Østergaard", "Castillo", "Nguyễn",
                                     "Müller", "Smith",      "Åberg",    "Kowalski"};

// Makes contact i the same way on every run. For i = 1234 the first name is entry 4 with 1234 % 97
// = 70, "Chloé70", and the last name is entry 123 % 8 = 3 with i itself, "Nguyễn1234". The number
// in the last name keeps names distinct within a set, but local and enterprise contact i share
// their name and email address.
KXContactData listBenchContact(int i, bool local) {
    KXContactData data;
    data.firstName = QString::fromUtf8(listBenchFirst[i % 10]) + QString::number(i % 97);
    data.lastName = QString::fromUtf8(listBenchLast[(i / 10) % 8]) + QString::number(i);
    // Only the digit after the area code tells the sets apart: contact 1234 has 5-001234 when
    // local and 6-001234 when enterprise.
    data.phoneNumbers.append({QStringLiteral("+1 (555) %1-%2").arg(local ? 5 : 6).arg(i, 6, 10, QLatin1Char('0')),
                              KXContactPhoneNumberType::Mobile, true, true});
    data.emailAddresses.append({QStringLiteral("member%1@example.org").arg(i), KXContactEmailAddressType::Work, true});
    return data;
}

// Processes events until the condition holds, since the address book and the service answer
// through callbacks. False means the time ran out.
bool listBenchRunUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

class ListBenchLoads : public VQX3ContactsManagerDelegate {
public:
    // Counts finished loads, so that the setup can wait for the first one instead of guessing how
    // long it takes.
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

struct ListBenchWorld {
    QTemporaryDir folder;
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    // Held here as well as given to the manager, so the delegate lives as long as the world does.
    std::shared_ptr<ListBenchLoads> loads = std::make_shared<ListBenchLoads>();

    // Fills the store in two stages before the manager sees it: the local contacts straight into
    // the address book file, then the enterprise ones through a running service. A second service
    // on the same path then loads the result for the manager.
    ListBenchWorld() {
        const QString path = folder.path() + QStringLiteral("/AddressBook.sqlite");
        {
            // The inner block closes this book before the service opens the same file.
            KXLocalAddressBook book(path);
            QList<KXContactData> contacts;
            for (int i = 0; i < listBenchLocal; ++i) {
                contacts.append(listBenchContact(i, true));
            }
            bool done = false;
            // Inserts the local contacts with one call, then waits for its single answer.
            book.insertAll(contacts, [&](const auto&, const auto&) { done = true; });
            listBenchRunUntil([&] { return done; });
        }
        service = KXContactService::create(listBenchUser, path);
        service->start();
        listBenchRunUntil([&] { return service->serviceAvailable(); });
        int added = 0;
        for (int i = 0; i < listBenchEnterprise; ++i) {
            // Each answer is counted whatever its result flag says, so the wait below is for 2,000
            // answers.
            service->addContact(std::make_shared<KXEditableContact>(listBenchContact(i, false)),
                                [&](const auto&, bool, const auto&) { ++added; });
        }
        listBenchRunUntil([&] { return added == listBenchEnterprise; });
        // A new service takes the first one's place, so the manager starts from a plain load and
        // not from the stream of additions.
        service = KXContactService::create(listBenchUser, path);
        manager = std::make_shared<VQX3ContactsManager>();
        // The delegate and the service are set before the start, so that the first load can't
        // finish unnoticed.
        manager->setDelegate(loads);
        manager->setContactService(service);
        service->start();
        // Needs both a finished load and at least the 10,000 local contacts; the benchmarks' rows
        // counters tell how many rows there really were.
        listBenchRunUntil([&] { return loads->loads > 0 && manager->contactsCount() >= listBenchLocal; });
    }
    // Built on first use and kept until the program ends, so the costly setup is done once. Since
    // all the benchmarks share it, one that changes the manager's state has to put it back.
    static ListBenchWorld& shared() {
        static ListBenchWorld world;
        return world;
    }
};

// The roles a contact row paints.
const int listBenchRoles[] = {Qt::DisplayRole,
                              Qt::SizeHintRole,
                              VQX3ContactsTableViewBaseDataProvider::KindRole,
                              VQX3ContactsTableViewBaseDataProvider::NoteRole,
                              VQX3ContactsTableViewBaseDataProvider::PresenceStateRole,
                              VQX3ContactsTableViewBaseDataProvider::FavoriteRole,
                              VQX3ContactsTableViewBaseDataProvider::BottomSeparatorRole,
                              VQX3ContactsTableViewBaseDataProvider::ContactRole};

} // namespace

// The rows made from the manager's 12,000 contacts (a refresh after a list event).
static void BM_ContactListRefreshOf12000(benchmark::State& state) {
    auto& world = ListBenchWorld::shared();
    // The provider is made outside the loop, so only the refresh is measured and not the first
    // filling.
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), world.manager);
    for (auto _ : state) {
        provider.refreshContactsList();
        benchmark::DoNotOptimize(provider.rowCount());
    }
    state.counters["rows"] = provider.rowCount();
}
BENCHMARK(BM_ContactListRefreshOf12000)->Unit(benchmark::kMillisecond);

// A scroll through every row: data() for every role a row paints.
static void BM_ContactListScrollAllRoles(benchmark::State& state) {
    auto& world = ListBenchWorld::shared();
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), world.manager);
    // Read once, as nothing in the loop changes the list.
    const int rows = provider.rowCount();
    for (auto _ : state) {
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = provider.index(row);
            // Eight roles per row: 12,000 rows would make 96,000 calls of data() in one iteration.
            for (int role : listBenchRoles) {
                benchmark::DoNotOptimize(provider.data(index, role));
            }
        }
    }
    state.counters["rows"] = rows;
    // An item is a row with all its roles, not a single read; the bare vector counts the same way.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ContactListScrollAllRoles)->Unit(benchmark::kMillisecond);

// The limit: as many reads per row, each a display string from a bare vector.
static void BM_BareVectorScrollSameReads(benchmark::State& state) {
    auto& world = ListBenchWorld::shared();
    // The names are collected before timing, so the loop below does not touch the contacts at all.
    std::vector<QString> names;
    for (const auto& contact : world.manager->sortedContacts()) {
        names.push_back(contact->displayName());
    }
    for (auto _ : state) {
        for (const QString& name : names) {
            // The role's value is not used; the loop only makes the number of reads equal to that
            // of the provider's scroll.
            for (std::size_t role = 0; role < std::size(listBenchRoles); ++role) {
                // A QString shares its text when copied, so this costs the making of a QVariant
                // and not a copy of the letters.
                benchmark::DoNotOptimize(QVariant(name));
            }
        }
    }
    state.counters["rows"] = double(names.size());
    state.SetItemsProcessed(state.iterations() * qint64(names.size()));
}
BENCHMARK(BM_BareVectorScrollSameReads)->Unit(benchmark::kMillisecond);

// A name typed one letter at a time: each keystroke runs the search and shows its rows.
static void BM_ContactListFilterPerKeystroke(benchmark::State& state) {
    auto& world = ListBenchWorld::shared();
    VQX3ContactsTableViewDataProvider provider(TestSupport::defaultContainerMainWindowSession(), world.manager);
    // Chosen to end on a few contacts: local 1788 and 9548 are named "Noor42 Castillo" followed by
    // their number. The 13 letters over three iterations make 39 keystrokes.
    const QString typed = QStringLiteral("Noor42 Castil");
    qint64 keystrokes = 0;
    double slowestMs = 0;
    for (auto _ : state) {
        for (int length = 1; length <= typed.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            // Each step searches for everything typed so far, "N", "No", "Noo" and so on, as a
            // search field would.
            world.manager->searchPhrase(typed.left(length));
            // Waits for the local search only. The time is taken right after it, before the rows
            // are counted.
            listBenchRunUntil([&] { return !world.manager->isLocalSearching(); });
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            slowestMs = std::max(slowestMs, ms);
            benchmark::DoNotOptimize(provider.rowCount());
            ++keystrokes;
        }
        // Puts the shared manager back to its unsearched list for the next iteration and for other
        // benchmarks. It adds to the iteration's time but not to slowest_ms.
        world.manager->cancelSearch();
    }
    state.counters["keystrokes"] = double(keystrokes);
    state.counters["slowest_ms"] = slowestMs;
    state.SetItemsProcessed(keystrokes);
}
BENCHMARK(BM_ContactListFilterPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);
