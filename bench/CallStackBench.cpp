// The call stack with 50 simultaneous calls: built, then 1,000 state changes, each
// turning one call's row from plain to active or back; beside it a bare loop over
// the same records that decides the same rows and makes the same row widgets without
// the list.

#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStackActiveItemViewController.h"
#include "Sources/CallUI/VQX3CallStackItemViewController.h"
#include "Sources/CallUI/VQX3CallStackRules.h"
#include "Sources/CallUI/VQX3CallStackViewController.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

namespace {

const QString StackAccount = QStringLiteral("stack@lorimel.test");
const QString StackParty = QStringLiteral("7100");
constexpr int Calls = 50;
// 1,000 changes over 50 calls are 20 rounds, so each call is changed 20 times: ten times to active
// and ten times back.
constexpr int Changes = 1000;

// Processes events until the condition holds, or gives up with false after 60 seconds. The fixture
// ignores the result, so a timeout lets it carry on with whatever state has been reached.
bool callStackRunUntil(const std::function<bool()>& condition) {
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

// A registered user with 50 calls ringing at the far end.
struct FiftyCalls {
    // Everything slow is done here, outside the timed loops: registering, starting the calls and
    // waiting for them. The container is made the default before the menus and the manager are
    // built, and the server has its account and party before the user starts.
    FiftyCalls() {
        resetSharedInstances();
        VQX3Container::containerWithAssemblies({})->makeDefault();
        menus = TestSupport::givenCallMenus(TestSupport::defaultContainerMainWindowSession());
        KXULogConfiguration logging;
        logging.setLoggingDirectoryPath(logFolder.path());
        logging.setApplicationLogFilePrefix(QStringLiteral("bench"));
        KXULoggerFactory::configure(logging);
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(StackAccount, QStringLiteral("stack-secret"));
        SimulatedRemotePartyScript party;
        party.behavior = SimulatedRemotePartyScript::Behavior::NoAnswer;
        server->addRemoteParty(StackParty, party);
        KXUserConfiguration configuration;
        configuration.address = StackAccount;
        configuration.password = QStringLiteral("stack-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        manager = std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                           VQX3AudioHelper::sharedInstance());
        manager->setUser(user);
        user->start();
        callStackRunUntil([this] { return user->isRegistered(); });
        // The ids are kept in the order of starting; both benchmarks pick their calls by position
        // in this list.
        for (int i = 0; i < Calls; ++i) {
            ids.append(manager->startCallWithNumber(StackParty, std::nullopt, nullptr)->callId());
        }
        // No call may still be Idle when timing begins, as the bare benchmark reads each call's
        // state to decide its row.
        callStackRunUntil([this] {
            const auto sessions = manager->sortedCallSessions();
            return std::all_of(sessions.begin(), sessions.end(),
                               [](const auto& session) { return session->callState() != KXCallState::Idle; });
        });
    }
    // The calls are ended first, while the user and the server can still carry that out. Only then
    // are the menus and the manager released, the user stopped, and the logger and the shared
    // instances reset.
    ~FiftyCalls() {
        manager->endAllCalls();
        callStackRunUntil([this] { return manager->numberOfCallsIncludingPreparativeCalls(false) == 0; });
        menus.reset();
        manager.reset();
        user->stop();
        QCoreApplication::processEvents();
        user.reset();
        server.reset();
        KXULoggerFactory::reset();
        resetSharedInstances();
    }
    // The change of step i: even steps make the call's row active, odd ones plain.
    QString change(int step) const {
        // The kind changes with each round of 50 steps: steps 0 to 49 all establish, 50 to 99 all
        // hold, 100 to 149 establish again. Step 73 gives 73 / 50 = 1, which is odd, so a hold. As
        // the callers take call step % 50, each round touches every call once and turns it the
        // other way from the round before.
        return step / Calls % 2 == 0 ? VQX3NotificationCallDidEstablish : VQX3CallDidHoldNotification;
    }

    // Destroyed after the members below it, by which time the destructor's body has reset the
    // logger that writes here.
    QTemporaryDir logFolder;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3CallSessionManager> manager;
    std::shared_ptr<TestSupport::GivenCallMenus> menus;
    QList<qint64> ids;
};

} // namespace

// Drives the stack through notifications alone. The calls themselves stay as the fixture left
// them; only the news of a change is posted, so the time is that of the list and not of the call
// engine.
static void BM_CallStackFiftyCallsThousandChanges(benchmark::State& state) {
    FiftyCalls calls;
    auto& center = NotificationCenter::defaultCenter();
    for (auto _ : state) {
        // Made afresh in each iteration, so every one starts with an empty stack, and the taking
        // down is measured too. The window is not shown.
        QWidget window;
        window.resize(320, 400);
        // Given the window as its parent, which is why nothing here deletes it.
        auto* stack = new VQX3CallStackViewController(calls.menus->session, calls.menus, &window);
        stack->resize(320, 400);
        for (qint64 id : std::as_const(calls.ids)) {
            // The calls were created before this stack existed, so their creation is announced
            // again for it to make its 50 rows.
            center.post(VQX3CallSessionManagerDidCreateCallNotification, id);
        }
        for (int step = 0; step < Changes; ++step) {
            center.post(calls.change(step), calls.ids[step % Calls]);
        }
        // Work the stack has put off to the event loop is done here, inside the measured time.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(stack->itemViewControllers().size());
    }
    // Each iteration counts 1,050 items: 50 rows made and 1,000 changes.
    state.SetItemsProcessed(state.iterations() * (Calls + Changes));
}
BENCHMARK(BM_CallStackFiftyCallsThousandChanges)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same records without the list: the row decision for each change and the row
// widget it asks for, kept under the call id as the list keeps it.
static void BM_BareRowsThousandChanges(benchmark::State& state) {
    FiftyCalls calls;
    for (auto _ : state) {
        QWidget window;
        window.resize(320, 400);
        // Declared after the window and so destroyed before it: the row controllers go while the
        // window that holds their views still exists.
        std::map<qint64, std::unique_ptr<VQX3CallStackItemViewController>> rows;
        // Does for one notification what is needed for a row: gathers the facts, asks the rules,
        // then makes the widget. The call must still be live, as its session is used directly.
        const auto apply = [&](qint64 id, const QString& name) {
            auto session = calls.manager->callSessionWithID(id);
            VQX3CallStackRules::CallFacts facts;
            facts.callState = session->callState();
            auto found = rows.find(id);
            // On a call's first notification there is no row yet, and existing keeps its default
            // value.
            if (found != rows.end()) {
                facts.existing = found->second->isActiveRow() ? VQX3CallStackRules::ExistingRow::Active
                                                              : VQX3CallStackRules::ExistingRow::Plain;
            }
            std::unique_ptr<VQX3CallStackItemViewController> row;
            switch (VQX3CallStackRules::rowForNotification(name, facts)) {
            case VQX3CallStackRules::RowKind::Plain:
                row = std::make_unique<VQX3CallStackItemViewController>(calls.menus->session, calls.menus, id);
                break;
            case VQX3CallStackRules::RowKind::Active:
                row = std::make_unique<VQX3CallStackActiveItemViewController>(calls.menus->session, calls.menus, id);
                break;
            // No new row is asked for, so whatever row the call has stays in the map untouched.
            case VQX3CallStackRules::RowKind::None:
                return;
            }
            // The parent is set before show(), as a widget without one would open as a window of
            // its own.
            row->view()->setParent(&window);
            row->view()->show();
            // Replaces the call's earlier row, which is destroyed only now, when the new one is
            // already built.
            rows[id] = std::move(row);
        };
        for (qint64 id : std::as_const(calls.ids)) {
            apply(id, VQX3CallSessionManagerDidCreateCallNotification);
        }
        // The same calls and notification names in the same order as in the benchmark of the list,
        // so that the two can be compared.
        for (int step = 0; step < Changes; ++step) {
            apply(calls.ids[step % Calls], calls.change(step));
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * (Calls + Changes));
}
BENCHMARK(BM_BareRowsThousandChanges)->Unit(benchmark::kMillisecond)->Iterations(3);
