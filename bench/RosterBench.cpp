// The roster of a conference with 500 participants while 50 of them change their
// talking a second: one update pass (filter, sort, and the diff of the rows in sight)
// beside a bare sort of the same participant records by the same key.

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListViewController.h"
#include "Sources/ConferenceUI/VQX3RosterPanel.h"
#include "Sources/Core/Container/VQX3Container.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "fixtures/Collaboration/GivenCollaborationSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

namespace {

// Measures one refresh of a conference roster with 500 participants against a plain sort of the
// same people. Both benchmarks build a LargeMeeting, which registers a user with a simulated
// server, calls a simulated conference and shows the roster panel in a small window. Everything
// runs through the Qt event loop, so the setup waits in rosterRunUntil for each stage before it
// starts the next. The roster benchmark then changes the talkers off the clock and times only the
// refresh.
const QString RosterAccount = QStringLiteral("roster@lorimel.test");
constexpr int Participants = 500;
constexpr int TalkersPerSecond = 50;

// Keeps events flowing in slices of up to 5 ms until the condition holds, and gives up with false
// after 60 seconds. The condition is tested first, so one that already holds returns without
// handling events.
bool rosterRunUntil(const std::function<bool()>& condition) {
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

// The local user in a meeting of 500 on the simulated bridge, its roster on screen.
struct LargeMeeting {
    LargeMeeting() {
        resetSharedInstances();
        VQX3Container::containerWithAssemblies({})->makeDefault();
        KXULogConfiguration logging;
        logging.setLoggingDirectoryPath(logFolder.path());
        logging.setApplicationLogFilePrefix(QStringLiteral("bench"));
        KXULoggerFactory::configure(logging);
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(RosterAccount, QStringLiteral("roster-secret"), QStringLiteral("Rosa Roster"));
        bridge = server->addConference(QStringLiteral("7500"), QStringLiteral("All Hands"));
        // Starts at 1 because the local user is the 500th participant, so ids holds 499 entries.
        // Multiplying by 7919 scatters the names without repeating one: i = 1 gives Participant
        // 919 and i = 2 gives Participant 838. The sort therefore gets unsorted input, and the
        // padding to three digits makes text order equal number order.
        for (int i = 1; i < Participants; ++i) {
            ids.append(
                bridge->addParticipant(QStringLiteral("Participant %1").arg((i * 7919) % 1000, 3, 10, QLatin1Char('0')),
                                       QStringLiteral("p%1@lorimel.test").arg(i)));
        }
        KXUserConfiguration configuration;
        configuration.address = RosterAccount;
        configuration.password = QStringLiteral("roster-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        manager = std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                           VQX3AudioHelper::sharedInstance());
        manager->setUser(user);
        user->start();
        // The call is placed only once the registration is through.
        rosterRunUntil([this] { return user->isRegistered(); });
        session = manager->startCallWithNumber(QStringLiteral("7500"), std::nullopt, nullptr);
        // The conference can still be null while the call is being set up, so it is tested before
        // its participants are counted.
        rosterRunUntil([this] {
            return session->callState() == KXCallState::Established && session->conference() &&
                   session->conference()->participants().size() == Participants;
        });
        window.resize(320, 700);
        menus = TestSupport::givenCallMenus(TestSupport::defaultContainerMainWindowSession());
        // The window is the panel's parent, but the destructor deletes the panel itself, ahead of
        // the session and menus it was given. Qt then takes it off the window's list of children,
        // so it is not deleted twice.
        panel = new VQX3RosterPanel(menus->session, std::make_shared<TestSupport::GivenCollaborationSession>(), menus,
                                    session, &window);
        panel->resize(320, 700);
        window.show();
        QCoreApplication::processEvents();
    }
    // Takes things down roughly in reverse. The call must end while manager and user still exist,
    // since the wait needs events and asks the manager for its count. Logging is reset here in the
    // body, before the members go and the temporary log folder is removed with them.
    ~LargeMeeting() {
        delete panel;
        session->endCall();
        rosterRunUntil([this] { return manager->numberOfCallsIncludingPreparativeCalls(false) == 0; });
        menus.reset();
        session.reset();
        manager.reset();
        user->stop();
        QCoreApplication::processEvents();
        user.reset();
        bridge.reset();
        server.reset();
        KXULoggerFactory::reset();
        resetSharedInstances();
    }
    // The next second's talkers: 50 participants, moving through the meeting.
    QStringList talkers(int second) const {
        QStringList batch;
        for (int i = 0; i < TalkersPerSecond; ++i) {
            // Steps of 13 wrap around the 499 ids: in second 0, i = 38 gives 494 and i = 39 gives
            // 507, which becomes 8. The 50 talkers of a batch are all different, because 499 is
            // prime. Two batches in a row share nobody, so each pass replaces the whole set of
            // talkers.
            batch << ids.at((second * TalkersPerSecond + i * 13) % ids.size());
        }
        return batch;
    }

    QTemporaryDir logFolder;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3CallSessionManager> manager;
    std::shared_ptr<VQX3CallSession> session;
    std::shared_ptr<TestSupport::GivenCallMenus> menus;
    QStringList ids;
    QWidget window;
    VQX3RosterPanel* panel = nullptr;
};

} // namespace

// One pass of the roster after a second of talker changes: the recent talkers'
// filter read fresh, sorted by name, and the rows in sight brought up to date.
static void BM_RosterUpdatePassFiveHundred(benchmark::State& state) {
    LargeMeeting meeting;
    auto roster = meeting.panel->controller();
    roster->participantsFilter()->setSortCriterion(1, true);
    int second = 0;
    for (auto _ : state) {
        // Setting the talkers and handling the events that follow stay off the clock, which leaves
        // the refresh alone to be timed.
        state.PauseTiming();
        meeting.bridge->setTalkers(meeting.talkers(second++));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        roster->refreshList();
        benchmark::DoNotOptimize(roster->tableView()->rowViewCount());
    }
    // Counts the participants that pass the filter after the last pass, not the rows in sight.
    state.counters["rows"] = double(roster->participantsFilter()->filteredParticipants().size());
}
BENCHMARK(BM_RosterUpdatePassFiveHundred)->Unit(benchmark::kMicrosecond);

// The limit: std::sort of the same 500 participant records by display name.
static void BM_BareSortFiveHundred(benchmark::State& state) {
    LargeMeeting meeting;
    const auto records = meeting.session->conference()->activeParticipants()->array();
    for (auto _ : state) {
        // Sorts a new copy each time; otherwise every iteration after the first would get sorted
        // input. Copying the pointers is part of the measured time.
        std::vector<std::shared_ptr<KXParticipant>> copy(records.begin(), records.end());
        std::sort(copy.begin(), copy.end(),
                  [](const auto& a, const auto& b) { return a->displayName() < b->displayName(); });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BareSortFiveHundred)->Unit(benchmark::kMicrosecond);
