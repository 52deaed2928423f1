#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Shared instances register how to return to their first state, so that a test
// never sees another test's leftovers. resetSharedInstances() runs every handler
// in registration order.
void registerSharedInstanceReset(std::function<void()> reset);
void resetSharedInstances();

// A process-wide value, made on first use, that goes back to its first state
// whenever the shared instances are reset: by default it becomes T() again, or the
// given reset function brings it back. Hold it as a function-local static:
//     static SharedSlot<Services> services;
//     return *services;
// A lazily made shared instance is a slot of its pointer, made by the caller:
//     static SharedSlot<std::shared_ptr<Manager>> slot;
//     if (!*slot) { *slot = std::make_shared<Manager>(); }
// The value goes with the slot at the end of the process, as a static would; a
// reset after that does nothing.
template <class T>
class SharedSlot {
public:
    SharedSlot() : SharedSlot([](T& value) { value = T(); }) {}
    explicit SharedSlot(std::function<void(T&)> reset) : SharedSlot(std::make_shared<T>(), std::move(reset)) {}
    // Starts from the given value (for a first state other than T(), or a type that
    // only its own class can make).
    SharedSlot(std::shared_ptr<T> first, std::function<void(T&)> reset) : m_value(std::move(first)) {
        registerSharedInstanceReset([weak = std::weak_ptr<T>(m_value), reset = std::move(reset)] {
            if (const auto value = weak.lock()) {
                reset(*value);
            }
        });
    }
    // Resets to T() under the mutex that guards the value elsewhere; the old value
    // goes after the mutex is released.
    template <class Mutex>
        requires requires(Mutex& mutex) {
            mutex.lock();
            mutex.unlock();
        }
    explicit SharedSlot(Mutex& guard)
        : SharedSlot([&guard](T& value) {
              const T old = [&] {
                  std::lock_guard lock(guard);
                  return std::exchange(value, T());
              }();
          }) {}
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    T& operator*() const { return *m_value; }
    T* operator->() const { return m_value.get(); }

    // The value, made by make() when it is empty: a shared instance made on first
    // use and again after every reset.
    template <class Make>
    T& made(Make make) const {
        if (!*m_value) {
            *m_value = make();
        }
        return *m_value;
    }

private:
    std::shared_ptr<T> m_value;
};

// A SharedSlot with the mutex that guards its value: hold lock() while touching the
// value. A reset takes the old value out under the mutex and lets it go after.
template <class T>
class GuardedSharedSlot {
public:
    GuardedSharedSlot() : m_slot(m_mutex) {}
    GuardedSharedSlot(const GuardedSharedSlot&) = delete;
    GuardedSharedSlot& operator=(const GuardedSharedSlot&) = delete;

    [[nodiscard]] std::unique_lock<std::mutex> lock() const { return std::unique_lock(m_mutex); }
    T& operator*() const { return *m_slot; }
    template <class Make>
    T& made(Make make) const {
        return m_slot.made(std::move(make));
    }

private:
    mutable std::mutex m_mutex;
    SharedSlot<T> m_slot;
};
