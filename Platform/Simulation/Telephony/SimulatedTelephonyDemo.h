#pragma once

#include <QString>

#include <utility>

class SimulatedCallServer;

// The far ends of the demo deployment: a test line that answers, a busy line, a
// colleague who calls back, and a meeting with a few people who take turns talking.
namespace SimulatedTelephonyDemo {

inline const QString AnsweringNumber = QStringLiteral("5000");
inline const QString BusyNumber = QStringLiteral("5001");
inline const QString ConferenceNumber = QStringLiteral("7000");
// The bridges of the demo users' own portal rooms.
inline constexpr std::pair<const char*, const char*> OwnRoomNumbers[] = {{"7100", "Alice's Meeting Room"},
                                                                         {"7101", "Alice's Team Room"},
                                                                         {"7200", "Bob's Meeting Room"},
                                                                         {"7300", "Carol's Meeting Room"}};
// A colleague's "call me back" line: it answers, hangs up after a moment, and the
// colleague calls the caller back a few seconds later.
inline const QString CallBackNumber = QStringLiteral("5002");

// Sets the far ends up; the call-back line calls back from callBackAddress.
void setUp(SimulatedCallServer& server, const QString& callBackAddress, const QString& callBackDisplayName);

} // namespace SimulatedTelephonyDemo
