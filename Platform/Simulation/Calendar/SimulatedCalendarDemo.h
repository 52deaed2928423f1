#pragma once

class QObject;
class SimulatedCalendarServer;
class SimulatedProvisioning;

// The demo domain's calendar server: an account for every user of the demo domain and a
// week of meetings from today, some of them with the details to join by a click.
namespace SimulatedCalendarDemo {
// Listens on the loopback interface; lives as long as the parent.
SimulatedCalendarServer* start(SimulatedProvisioning& provisioning, QObject* parent);
} // namespace SimulatedCalendarDemo
