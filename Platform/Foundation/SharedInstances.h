#pragma once

#include <functional>
#include <utility>

// Shared instances register how to return to their first state, so that a test
// never sees another test's leftovers. resetSharedInstances() runs every handler
// in registration order.
void registerSharedInstanceReset(std::function<void()> reset);
void resetSharedInstances();

// A process-wide value, made on first use, that goes back to its first state
// whenever the shared instances are reset (by default it becomes T() again). Hold
// it as a function-local static:
//     static SharedSlot<Services> services;
//     return *services;
template <class T>
class SharedSlot {
public:
    SharedSlot() : SharedSlot([](T& value) { value = T(); }) {}
    explicit SharedSlot(std::function<void(T&)> reset) : m_value(new T()) {
        registerSharedInstanceReset([value = m_value, reset = std::move(reset)] { reset(*value); });
    }
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    T& operator*() const { return *m_value; }
    T* operator->() const { return m_value; }

private:
    // Never freed: a reset may run at any time until the process ends.
    T* m_value;
};
