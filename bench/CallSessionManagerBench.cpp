// The call session manager on every call's path: starting and ending calls against
// the simulated call server, and finding sessions by call id.

#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Devices/VQX3Devices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The components the call engine asks for on every call, as the program has them.
class CallEngineBenchAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("CallEngineBenchAssembly"); }
    // The client and the connection manager come with a factory because their constructors are
    // given an argument; the other two are named by class alone.
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQXLClient>(
                    QStringLiteral("client"), VQX3Scope::LazySingleton,
                    [](VQX3Resolution&) { return std::make_shared<VQXLClient>(VQX3DeviceData::sharedInstance()); }),
                VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::LazySingleton),
                VQX3Definition::withClass<VQX3ConnectionManager>(
                    QStringLiteral("connectionManager"), VQX3Scope::LazySingleton, [](VQX3Resolution&) {
                        return std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
                    })};
    }
};

const QString BenchAccount = QStringLiteral("bench@lorimel.test");
// Every call goes to this one party, so the sessions are told apart by call id and not by number.
const QString BenchParty = QStringLiteral("7000");

// A registered user on a fresh simulated server, its calls owned by a manager; the
// log goes to rolling files, as in the running program.
struct SignedInManager {
    // The order matters: old shared state is cleared first, the container is in place before the
    // user and the manager are made, and the server knows the account and the party before the
    // user registers or a call is placed.
    SignedInManager() {
        resetSharedInstances();
        VQX3Container::containerWithAssemblies({std::make_shared<CallEngineBenchAssembly>()})->makeDefault();
        KXULogConfiguration logging;
        // The log files go to a temporary folder, which is removed with the fixture.
        logging.setLoggingDirectoryPath(logFolder.path());
        logging.setApplicationLogFilePrefix(QStringLiteral("bench"));
        KXULoggerFactory::configure(logging);
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(BenchAccount, QStringLiteral("bench-secret"));
        SimulatedRemotePartyScript party;
        // The party does not pick up, so the benchmarks wait for calls to leave Idle and not for
        // them to be established.
        party.behavior = SimulatedRemotePartyScript::Behavior::NoAnswer;
        server->addRemoteParty(BenchParty, party);
        KXUserConfiguration configuration;
        configuration.address = BenchAccount;
        // Must be the same password as the one given to the server's account above, or the
        // registration would not match it.
        configuration.password = QStringLiteral("bench-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        manager = std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                           VQX3AudioHelper::sharedInstance());
        // The manager gets its user before the user starts, so it is already attached when
        // registration and calls begin.
        manager->setUser(user);
        user->start();
        // The result is not looked at: after 60 seconds without registration the constructor
        // returns all the same.
        runUntil([this] { return user->isRegistered(); });
    }
    // Takes things down in the reverse order of their use: the manager lets go of the user, the
    // user stops while the server still exists, and the logger and the shared instances are reset
    // last.
    ~SignedInManager() {
        manager.reset();
        user->stop();
        // Delivers what stopping left in the event queue while this fixture still holds the user
        // and the server.
        QCoreApplication::processEvents();
        user.reset();
        server.reset();
        KXULoggerFactory::reset();
        resetSharedInstances();
    }
    // Runs the main thread's event loop until the condition holds, which is what lets work posted
    // back to this thread be carried out. It returns false after 60 seconds, and true at once,
    // without processing events, if the condition already holds.
    static bool runUntil(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 60000) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Declared first and so destroyed last, after the destructor's body has reset the logger that
    // writes into it.
    QTemporaryDir logFolder;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3CallSessionManager> manager;
};

} // namespace

// 1,000 calls started (the SDK start on the worker, the ringback back on the main
// thread), each reaching the server, then each ended by id until the registry is
// empty again.
static void BM_StartAndEndThousandCalls(benchmark::State& state) {
    // Registration happens here, before the timed loop, so only the calls themselves are measured.
    SignedInManager fixture;
    auto& manager = *fixture.manager;
    QList<qint64> ids;
    ids.reserve(1000);
    for (auto _ : state) {
        // Ids of the last iteration belong to ended calls and must not be ended again.
        ids.clear();
        for (int i = 0; i < 1000; ++i) {
            auto session = manager.startCallWithNumber(BenchParty, std::nullopt, nullptr);
            ids.append(session->callId());
        }
        // All the starts are issued before any is waited for, so up to 1,000 calls are under way
        // together. Each poll fetches the sorted sessions and scans them until it meets one still
        // Idle, and that polling is part of the measured time.
        SignedInManager::runUntil([&] {
            const auto sessions = manager.sortedCallSessions();
            return std::all_of(sessions.begin(), sessions.end(),
                               [](const auto& session) { return session->callState() != KXCallState::Idle; });
        });
        for (qint64 id : std::as_const(ids)) {
            manager.endCallWithId(id);
        }
        // Waits for the count to reach zero, so that the next iteration does not begin with calls
        // left over from this one.
        SignedInManager::runUntil([&] { return manager.numberOfCallsIncludingPreparativeCalls(false) == 0; });
    }
    // An item is one call both started and ended: three iterations make 3,000 items.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StartAndEndThousandCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

// Finding sessions by id among 50 live ones, and the newest-first scan every lookup
// of the active call makes.
static void BM_FindSessionByIdAmongFifty(benchmark::State& state) {
    SignedInManager fixture;
    auto& manager = *fixture.manager;
    QList<qint64> ids;
    for (int i = 0; i < 50; ++i) {
        ids.append(manager.startCallWithNumber(BenchParty, std::nullopt, nullptr)->callId());
    }
    // The calls are settled before timing begins, so that no start is still being worked on during
    // the lookups.
    SignedInManager::runUntil([&] {
        const auto sessions = manager.sortedCallSessions();
        return std::all_of(sessions.begin(), sessions.end(),
                           [](const auto& session) { return session->callState() != KXCallState::Idle; });
    });
    // A fixed seed gives the same sequence of picks on every run, which keeps runs comparable.
    std::mt19937 random(7);
    // Both bounds are included, so 0 to 49 matches the 50 ids exactly.
    std::uniform_int_distribution<int> pick(0, 49);
    for (auto _ : state) {
        // The random pick is measured together with the lookup. DoNotOptimize keeps the compiler
        // from dropping a result that nobody uses.
        benchmark::DoNotOptimize(manager.callSessionWithID(ids[pick(random)]));
    }
    state.SetItemsProcessed(state.iterations());
    // The calls are ended after the loop, untimed, and before the fixture takes away the manager
    // and the user.
    manager.endAllCalls();
    SignedInManager::runUntil([&] { return manager.numberOfCallsIncludingPreparativeCalls(false) == 0; });
}
// With no fixed number of iterations the library picks one, and may run the function several times
// to find it; each run then builds a fixture and 50 calls of its own.
BENCHMARK(BM_FindSessionByIdAmongFifty);

// The same 50 unanswered calls, but the lookup takes no argument, so their ids need not be kept.
static void BM_FindActiveCallAmongFifty(benchmark::State& state) {
    SignedInManager fixture;
    auto& manager = *fixture.manager;
    for (int i = 0; i < 50; ++i) {
        manager.startCallWithNumber(BenchParty, std::nullopt, nullptr);
    }
    SignedInManager::runUntil([&] {
        const auto sessions = manager.sortedCallSessions();
        return std::all_of(sessions.begin(), sessions.end(),
                           [](const auto& session) { return session->callState() != KXCallState::Idle; });
    });
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.findActiveCall());
    }
    state.SetItemsProcessed(state.iterations());
    manager.endAllCalls();
    SignedInManager::runUntil([&] { return manager.numberOfCallsIncludingPreparativeCalls(false) == 0; });
}
BENCHMARK(BM_FindActiveCallAmongFifty);
