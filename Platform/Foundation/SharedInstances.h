#pragma once

#include <functional>

// Shared instances register how to return to their first state, so that a test
// never sees another test's leftovers. resetSharedInstances() runs every handler
// in registration order.
void registerSharedInstanceReset(std::function<void()> reset);
void resetSharedInstances();
