#pragma once

#include <QString>

class SimulatedCallServer;

// The far ends of the demo deployment: a test line that answers, a busy line, and
// a meeting with a few people who take turns talking.
namespace SimulatedTelephonyDemo {

inline const QString AnsweringNumber = QStringLiteral("5000");
inline const QString BusyNumber = QStringLiteral("5001");
inline const QString ConferenceNumber = QStringLiteral("7000");

void setUp(SimulatedCallServer& server);

} // namespace SimulatedTelephonyDemo
