#pragma once

#include <QString>

#include <functional>

// Asks the session bus whether a service runs under the name now, without starting it
// (a name that the bus could start on demand is not running). The answer comes later,
// on the main thread; false without a session bus.
void askWhetherSessionBusNameHasOwner(const QString& name, std::function<void(bool running)> answer);
