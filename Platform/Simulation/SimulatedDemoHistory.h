#pragma once

#include <QDateTime>
#include <QString>

class SimulatedCallLogServer;
class SimulatedMessagingServer;

// What the demo user did before the program's first start, so that a fresh run has
// something in every list: calls with colleagues and the demo conference in the call
// history, and a few conversations, one of them with an unread message.
namespace SimulatedDemoHistory {

// The user's calls on the server's history (by the user's line), dated back from now.
void addCalls(SimulatedCallLogServer& history, const QString& sipAddress, const QDateTime& now);
// The user's conversations (by the line, which is the user's messaging address too),
// unless the user has ever had some.
void addConversations(SimulatedMessagingServer& messaging, const QString& address, const QString& domain);

} // namespace SimulatedDemoHistory
