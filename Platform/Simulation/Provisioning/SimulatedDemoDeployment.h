#pragma once

class SimulatedProvisioning;

// The built-in demo deployment: the domain "demo.lorimel.test" with a few users whose
// settings, SIP accounts and passwords let an unconfigured run sign in at once.
// Demo passwords are demo data of the simulation, not secrets of anyone.
namespace SimulatedDemoDeployment {

void install(SimulatedProvisioning& provisioning);

} // namespace SimulatedDemoDeployment
