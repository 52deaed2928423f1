/*
 * Fills a simulated call server with scripted numbers and meetings, and makes some of them react
 * to what people write. setUp registers the remote parties and conferences, then starts a
 * repeating timer that moves the talking flag around the first meeting and keeps its chat listener
 * alive. Chat and message texts are matched by regular expressions, and a match schedules a
 * delayed action on the current Clock. The delayed actions hold weak pointers to the bridge or
 * server and do nothing once it is gone.
 */
#include "SimulatedTelephonyDemo.h"

#include "SimulatedCallServer.h"
#include "SimulatedConferenceBridge.h"
#include "SimulatedConferenceEvent.h"
#include "SimulatedConferenceListener.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"

#include "Platform/Foundation/Clock.h"

#include <QRegularExpression>

namespace SimulatedTelephonyDemo {

namespace {

// The meeting's first participant shares when someone asks in the chat.
class ShareWhenAsked : public SimulatedConferenceListener {
public:
    ShareWhenAsked(std::weak_ptr<SimulatedConferenceBridge> bridge, QString presenterId)
        : m_bridge(std::move(bridge)), m_presenterId(std::move(presenterId)) {}
    // Reacts to chat messages from anyone but the presenter, whose own words must not start or
    // stop the sharing.
    void conferenceBridgeDidChange(const SimulatedConferenceEvent& event) override {
        if (event.type != SimulatedConferenceEvent::Type::ChatMessage ||
            event.participant.participantId == m_presenterId) {
            return;
        }
        const int asked = asksToShare(event.text);
        if (asked < 0) {
            return;
        }
        // The timer captures copies and a weak bridge instead of this, so its callback does not
        // depend on the listener still existing.
        std::weak_ptr<SimulatedConferenceBridge> weak = m_bridge;
        const QString presenter = m_presenterId;
        m_timer = Clock::current().schedule(ShareWhenAskedDelay, false, [weak, presenter, asked] {
            auto bridge = weak.lock();
            // The meeting can end during the delay, so this is checked when the timer fires and
            // not when it is set.
            if (!bridge || bridge->isEnded()) {
                return;
            }
            // A stop request counts only while the presenter is the one sharing; a picture shared
            // by another participant stays.
            if (asked == 1) {
                bridge->shareTestPicture(presenter);
            } else if (bridge->sharingParticipantId() == presenter) {
                bridge->stopSharing();
            }
        });
    }

private:
    std::weak_ptr<SimulatedConferenceBridge> m_bridge;
    QString m_presenterId;
    // Holds the latest request's timer; a new request replaces the handle of the one before.
    std::shared_ptr<ScheduledTimer> m_timer;
};

} // namespace

int asksToShare(const QString& body) {
    static const QRegularExpression stop(QStringLiteral("\\bstop (the )?shar(e|ing)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression share(QStringLiteral("\\bshare\\b|\\bsharing\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Stop is tested first because its phrases also match the share pattern: "stop sharing" gives
    // 0 here but would give 1 below. Word boundaries keep "shared" from matching, so that gives
    // -1.
    if (stop.match(body).hasMatch()) {
        return 0;
    }
    return share.match(body).hasMatch() ? 1 : -1;
}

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

    // Without an address to call from there is nobody to call back, so the number is not
    // registered at all.
    if (!callBackAddress.isEmpty()) {
        SimulatedRemotePartyScript callBack;
        callBack.displayName = callBackDisplayName;
        callBack.alertDelay = 0.3;
        callBack.answerDelay = 1.0;
        // Measured from the call reaching the server, the line rings at 0.3 s, answers at 1.3 s
        // and hangs up at 2.3 s. The call back at 5 s thus comes about 2.7 s after the hang-up,
        // when the caller's line is free again.
        callBack.hangUpAfter = 1.0;
        callBack.callBackAfter = CallBackDelay;
        callBack.callBackAddress = callBackAddress;
        callBack.callBackDisplayName = callBackDisplayName;
        server.addRemoteParty(CallBackNumber, callBack);
    }

    auto bridge = server.addConference(ConferenceNumber, QStringLiteral("Weekly Planning"));
    // The order matters: the first id is the presenter who shares on request, and the talking
    // turns follow this list.
    const QStringList ids{
        bridge->addParticipant(QStringLiteral("Avery Quinn"), QStringLiteral("avery.quinn@lorimel.test"), true),
        bridge->addParticipant(QStringLiteral("Jordan Blake"), QStringLiteral("jordan.blake@lorimel.test")),
        bridge->addParticipant(QStringLiteral("Riley Chen"), QStringLiteral("riley.chen@lorimel.test")),
    };
    // Every few seconds the next person talks.
    std::weak_ptr<SimulatedConferenceBridge> weak = bridge;
    // The counter is shared so that it survives from one tick to the next, even if the callback is
    // copied.
    auto turn = std::make_shared<int>(0);
    auto sharing = std::make_shared<ShareWhenAsked>(weak, ids.first());
    bridge->addListener(sharing);
    // The talking turns hold the chat's listener as long as the demo runs.
    server.keepTimer(Clock::current().schedule(4.0, true, [weak, ids, turn, sharing] {
        // The weak pointer keeps this timer, which the server holds, from keeping the bridge
        // alive.
        auto strong = weak.lock();
        if (!strong || strong->isEnded()) {
            return;
        }
        // Silences the current person before the next one starts, so the turns leave one talker at
        // a time. The first tick, at 4 s, clears index 0 and sets index 1; the second sets index
        // 2, and the third wraps round to index 0.
        strong->setTalking(ids.at(*turn % ids.size()), false);
        *turn += 1;
        strong->setTalking(ids.at(*turn % ids.size()), true);
    }));
    auto composed = server.addConference(ComposedConferenceNumber, QStringLiteral("Design Review"));
    composed->setMultiStream(false);
    composed->addParticipant(QStringLiteral("Morgan Hale"), QStringLiteral("morgan.hale@lorimel.test"), true);
    composed->addParticipant(QStringLiteral("Sam Ortiz"), QStringLiteral("sam.ortiz@lorimel.test"));
    // The demo users' own meeting rooms on the portal, empty until someone starts one.
    for (const auto& [number, name] : OwnRoomNumbers) {
        server.addConference(QLatin1String(number), QLatin1String(name));
    }
}

bool asksForACall(const QString& body) {
    // The word boundaries apply to the whole group, so "Call me later" matches but "call meeting"
    // and "recall me" do not.
    static const QRegularExpression asking(
        QStringLiteral("\\b(call me|call back|call me back|give me a call|ring me)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return asking.match(body).hasMatch();
}

int callWhenAskedInMessage(SimulatedMessagingServer& messaging, const std::shared_ptr<SimulatedCallServer>& server,
                           const QString& messagingAddress, const QString& callAddress, const QString& displayName) {
    // The lower-cased address is both the key the listener is registered under and the value that
    // the sender is compared with.
    const QString colleague = messagingAddress.toLower();
    std::weak_ptr<SimulatedCallServer> weak = server;
    // A plain pointer is enough as long as the messaging server outlives the listener registered
    // with it.
    SimulatedMessagingServer* reading = &messaging;
    return messaging.addListener(colleague, [reading, weak, colleague, callAddress,
                                             displayName](const SimulatedMessagingEvent& event) {
        if (event.kind != SimulatedMessagingEvent::MessageAdded) {
            return;
        }
        // The event carries only ids, so the text and the sender have to be looked up, and the
        // message may not be found.
        const auto message = reading->message(event.conversationId, event.messageId);
        auto calls = weak.lock();
        // Skipping the colleague's own messages prevents a call to the colleague when they write
        // "call me" themselves. Messages of a type other than 0 are ignored as well.
        if (!calls || !message || message->type != 0 || message->from == colleague || !asksForACall(message->body)) {
            return;
        }
        const QString caller = message->from;
        // The server keeps the timer, since no handle outlives this callback. The sender's address
        // is captured by value because the message is not kept either.
        calls->keepTimer(Clock::current().schedule(CallWhenAskedDelay, false, [weak, callAddress, displayName, caller] {
            if (auto self = weak.lock()) {
                self->placeIncomingCall(callAddress, displayName, caller);
            }
        }));
    });
}

QList<std::pair<QString, QString>> describedNumbers(const QString& callBackDisplayName) {
    // Takes the first word of the name, so "Jordan Blake" reads as "Jordan's line". Both %1
    // markers are filled by the one argument, and %2 becomes 5.
    const QString colleague = callBackDisplayName.section(QLatin1Char(' '), 0, 0);
    return {
        {AnsweringNumber, QStringLiteral("the test line: it answers")},
        {BusyNumber, QStringLiteral("a busy line")},
        {CallBackNumber, QStringLiteral("%1's line: it answers, hangs up, and %1 calls you back %2 s later")
                             .arg(colleague)
                             .arg(CallBackDelay)},
        {ConferenceNumber, QStringLiteral("the \"Weekly Planning\" conference, with three people in it on video; "
                                          "ask in its chat to share, and one of them shares a test picture")},
        {ComposedConferenceNumber,
         QStringLiteral("the \"Design Review\" conference, whose server composes the video in a layout you choose")},
    };
}

} // namespace SimulatedTelephonyDemo
