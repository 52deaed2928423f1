// The floor of a call's CPU: one call placed to an answering line and ended once it is
// connected, through the SDK stand-in alone (a registered user on the simulated call
// server, no call engine, no window). The program's own figure for the same call comes
// from bench/program_cpu.py; the gap between the two is what the program adds.

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QString FloorAccount = QStringLiteral("floor@lorimel.test");
const QString FloorAnsweringLine = QStringLiteral("5000");

// Sleeps in the event loop until the condition holds: the waiting costs no CPU of its
// own beside a check every 20 ms.
bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    QTimer check;
    check.start(20);
    while (!condition()) {
        if (timer.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

// One call: dialled, ringing, answered by the line after its usual delay, ended by the
// caller, gone. The CPU column is the process's CPU per call; the time column is
// mostly the line's ringing.
static void BM_FloorCallPlacedAndEndedThroughTheSdk(benchmark::State& state) {
    resetSharedInstances();
    QTemporaryDir logFolder;
    KXULogConfiguration logging;
    logging.setLoggingDirectoryPath(logFolder.path());
    logging.setApplicationLogFilePrefix(QStringLiteral("bench"));
    KXULoggerFactory::configure(logging);
    auto server = SimulatedCallServer::sharedInstance();
    server->addAccount(FloorAccount, QStringLiteral("floor-secret"));
    SimulatedRemotePartyScript line;
    line.behavior = SimulatedRemotePartyScript::Behavior::Answer;
    line.answerDelay = 0.5;
    server->addRemoteParty(FloorAnsweringLine, line);
    KXUserConfiguration configuration;
    configuration.address = FloorAccount;
    configuration.password = QStringLiteral("floor-secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    auto user = KXUser::create(configuration, server);
    user->start();
    if (!runUntil([&] { return user->isRegistered(); })) {
        state.SkipWithError("the user did not register");
        return;
    }
    for (auto _ : state) {
        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(FloorAnsweringLine);
        auto call = user->callService()->createCallWithInfo(info);
        call->start();
        if (!runUntil([&] { return call->state() == KXCallState::Established; })) {
            state.SkipWithError("the call did not connect");
            break;
        }
        call->end();
        if (!runUntil([&] { return call->state() == KXCallState::Ended && user->callService()->calls().isEmpty(); })) {
            state.SkipWithError("the call did not end");
            break;
        }
    }
    user->stop();
    QCoreApplication::processEvents();
    user.reset();
    server.reset();
    KXULoggerFactory::reset();
    resetSharedInstances();
}
BENCHMARK(BM_FloorCallPlacedAndEndedThroughTheSdk)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->MeasureProcessCPUTime();
