#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class SimulatedCallServer;
class SimulatedMessagingServer;

// The far ends of the demo deployment: a test line that answers, a busy line, a
// colleague who calls back, and a meeting with a few people who take turns talking, whose
// first participant shares a test picture when asked to in the meeting's chat.
namespace SimulatedTelephonyDemo {

inline const QString AnsweringNumber = QStringLiteral("5000");
inline const QString BusyNumber = QStringLiteral("5001");
inline const QString ConferenceNumber = QStringLiteral("7000");
// A meeting whose bridge composes one picture, in the layout its participants choose.
inline const QString ComposedConferenceNumber = QStringLiteral("7001");
// The bridges of the demo users' own portal rooms.
inline constexpr std::pair<const char*, const char*> OwnRoomNumbers[] = {{"7100", "Alice's Meeting Room"},
                                                                         {"7101", "Alice's Team Room"},
                                                                         {"7200", "Bob's Meeting Room"},
                                                                         {"7300", "Carol's Meeting Room"}};
// A colleague's "call me back" line: it answers, hangs up after a moment, and the
// colleague calls the caller back a few seconds later.
inline const QString CallBackNumber = QStringLiteral("5002");

// The call-back line calls back this many seconds after the call reached it.
inline constexpr double CallBackDelay = 5.0;
// A colleague asked for a call in a message calls this many seconds after it arrived.
inline constexpr double CallWhenAskedDelay = 3.0;

// Sets the far ends up; the call-back line calls back from callBackAddress.
void setUp(SimulatedCallServer& server, const QString& callBackAddress, const QString& callBackDisplayName);

// A meeting participant asked to share in the meeting's chat shares this many seconds later.
inline constexpr double ShareWhenAskedDelay = 1.0;

// Whether a chat message asks the meeting to share ("share your screen", "please
// share", …) or to stop ("stop sharing"): 1 share, 0 stop, -1 neither.
int asksToShare(const QString& body);

// Whether a message asks its reader for a call: "call me", "call back", "give me a call"
// or "ring me", in any case.
bool asksForACall(const QString& body);

// The colleague at messagingAddress calls whoever sends a message asking for a call
// (asksForACall) into one of the colleague's conversations, from callAddress, after
// CallWhenAskedDelay. Answers the messaging listener's token.
int callWhenAskedInMessage(SimulatedMessagingServer& messaging, const std::shared_ptr<SimulatedCallServer>& server,
                           const QString& messagingAddress, const QString& callAddress, const QString& displayName);

// The demo's numbers, each with what it does, for the person trying the demo.
QList<std::pair<QString, QString>> describedNumbers(const QString& callBackDisplayName);

} // namespace SimulatedTelephonyDemo
