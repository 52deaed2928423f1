/*
 * Seeds the demo user's past: a call history dated back from a given moment, and conversations
 * whose messages carry their age in seconds. The two functions are independent of each other.
 * Conversations are added only for a user who never had any, while addCalls makes no such check
 * and hands over its whole list each time.
 */
#include "SimulatedDemoHistory.h"

#include "CallLog/SimulatedCallLogServer.h"
#include "Messaging/SimulatedMessagingServer.h"

namespace SimulatedDemoHistory {

void addCalls(SimulatedCallLogServer& history, const QString& sipAddress, const QDateTime& now) {
    // Turns an age in hours into a date: 7 * 24 + 2 is 170 hours, so the planning call is dated
    // 612000 seconds before now, with a length of 45 * 60 = 2700 seconds.
    const auto call = [&](const char* number, const char* name, int actionType, qint64 hoursAgo, int seconds,
                          bool conference = false) {
        return SimulatedCallLogEntry{QLatin1String(number),         QLatin1String(name), actionType,
                                     now.addSecs(-hoursAgo * 3600), double(seconds),     conference};
    };
    // Oldest first, as the calls were logged.
    history.setInitialHistory(sipAddress, {
                                              call("7000", "Weekly Planning", 4, 7 * 24 + 2, 45 * 60, true),
                                              call("1004", "Dmitri Dvorak", 3, 3 * 24 + 5, 7 * 60 + 31),
                                              call("1002", "Bob Brennan", 4, 26, 4 * 60 + 12),
                                              call("1002", "Bob Brennan", 3, 25, 95),
                                              call("1003", "Carol Castillo", 1, 2, 0),
                                          });
}

void addConversations(SimulatedMessagingServer& messaging, const QString& address, const QString& domain) {
    // This check has to precede the first add, as it alone keeps a repeated call from reaching the
    // adds below.
    if (messaging.hasHadConversations(address)) {
        return;
    }
    const QString me = address.toLower();
    const QString bob = QStringLiteral("bob@") + domain;
    const QString carol = QStringLiteral("carol@") + domain;
    const QString dmitri = QStringLiteral("dmitri@") + domain;
    using Message = SimulatedMessagingServer::EarlierMessage;
    // The last list of each message here names everyone but its sender; Carol's message further
    // down has an empty one, which leaves it unread.
    messaging.addEarlierConversation(
        {me, dmitri, bob}, QStringLiteral("Customer visit"), 0,
        {
            Message{dmitri, QStringLiteral("The customer visit moved to Friday, 10:00."), 26 * 3600, {me, bob}},
            Message{bob, QStringLiteral("Works for me."), 25 * 3600, {me, dmitri}},
            Message{me, QStringLiteral("I'll book the big meeting room."), 24 * 3600, {bob, dmitri}},
        });
    // Smaller ages are later: the answer at 3 * 3600 - 600 = 10200 seconds comes ten minutes after
    // the question, and Bob's reply at 10140 one minute after that. Keep the ages falling so that
    // the talk reads in order.
    messaging.addEarlierConversation(
        {me, bob}, QString(), 0,
        {
            Message{bob, QStringLiteral("Did you get the slides for Thursday?"), 3 * 3600, {me}},
            Message{me, QStringLiteral("Yes, thanks! I'll go through them tonight."), 3 * 3600 - 600, {bob}},
            Message{bob, QStringLiteral("Great, see you at the planning meeting."), 3 * 3600 - 660, {me}},
        });
    // Carol's question is still unread.
    messaging.addEarlierConversation(
        {me, carol}, QString(), 0,
        {Message{carol,
                 QStringLiteral("Could you review my change to the release notes when you have a minute?"),
                 40 * 60,
                 {}}});
}

} // namespace SimulatedDemoHistory
