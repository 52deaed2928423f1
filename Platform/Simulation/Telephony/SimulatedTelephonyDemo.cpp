#include "SimulatedTelephonyDemo.h"

#include "SimulatedCallServer.h"
#include "SimulatedConferenceBridge.h"

#include "Platform/Foundation/Clock.h"

namespace SimulatedTelephonyDemo {

void setUp(SimulatedCallServer& server, const QString& callBackAddress, const QString& callBackDisplayName) {
    SimulatedRemotePartyScript answering;
    answering.displayName = QStringLiteral("Lorimel Test Line");
    answering.alertDelay = 0.3;
    answering.answerDelay = 2.0;
    server.addRemoteParty(AnsweringNumber, answering);

    SimulatedRemotePartyScript busy;
    busy.displayName = QStringLiteral("Busy Line");
    busy.behavior = SimulatedRemotePartyScript::Behavior::Busy;
    busy.alertDelay = 0.5;
    server.addRemoteParty(BusyNumber, busy);

    if (!callBackAddress.isEmpty()) {
        SimulatedRemotePartyScript callBack;
        callBack.displayName = callBackDisplayName;
        callBack.alertDelay = 0.3;
        callBack.answerDelay = 1.0;
        callBack.hangUpAfter = 1.0;
        callBack.callBackAfter = 5.0;
        callBack.callBackAddress = callBackAddress;
        callBack.callBackDisplayName = callBackDisplayName;
        server.addRemoteParty(CallBackNumber, callBack);
    }

    auto bridge = server.addConference(ConferenceNumber, QStringLiteral("Weekly Planning"));
    const QStringList ids{
        bridge->addParticipant(QStringLiteral("Avery Quinn"), QStringLiteral("avery.quinn@lorimel.test"), true),
        bridge->addParticipant(QStringLiteral("Jordan Blake"), QStringLiteral("jordan.blake@lorimel.test")),
        bridge->addParticipant(QStringLiteral("Riley Chen"), QStringLiteral("riley.chen@lorimel.test")),
    };
    // Every few seconds the next person talks.
    std::weak_ptr<SimulatedConferenceBridge> weak = bridge;
    auto turn = std::make_shared<int>(0);
    server.keepTimer(Clock::current().schedule(4.0, true, [weak, ids, turn] {
        auto strong = weak.lock();
        if (!strong || strong->isEnded()) {
            return;
        }
        strong->setTalking(ids.at(*turn % ids.size()), false);
        *turn += 1;
        strong->setTalking(ids.at(*turn % ids.size()), true);
    }));
    // The demo users' own meeting rooms on the portal, empty until someone starts one.
    for (const auto& [number, name] : OwnRoomNumbers) {
        server.addConference(QLatin1String(number), QLatin1String(name));
    }
}

} // namespace SimulatedTelephonyDemo
