#pragma once

class VQX3AppDelegate;

// The embedded demo deployment: the one place where the application meets the
// simulated deployment. It registers the demo accounts with the call server, lets
// the client library make SDK users for them and, until the sign-in window exists,
// answers the sign-in steps as the demo user would.
namespace DemoDeployment {

// Before launch finishes: the call server and its demo parties.
void prepare(VQX3AppDelegate& delegate);
// After launch finishes: the SDK user factory and the stand-in for the sign-in window.
void attach(VQX3AppDelegate& delegate);
void tearDown();

} // namespace DemoDeployment
