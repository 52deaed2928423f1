#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

// Shared instances register how to return to their first state, so that a test
// never sees another test's leftovers. resetSharedInstances() runs every handler
// in registration order.
void registerSharedInstanceReset(std::function<void()> reset);
void resetSharedInstances();

// A slot that can tell whether it holds anything besides its first state (a hook
// installed, an instance made). filledSharedInstances() names those that do, by the
// type of their value, so that a test can check that one reset empties them all.
void registerSharedInstanceProbe(std::function<bool()> filled, std::string typeName);
std::vector<std::string> filledSharedInstances();

// Whether a value holds something: a callable or pointer that is set, a container or
// text that is not empty, a weak reference that still points, a table of hooks with
// any of its entries set (a table names them, "auto entries() const { return
// std::tie(a, b); }").
template <class T>
concept SharedSlotProbe =
    requires(const T& value) { value.entries(); } || requires(const T& value) { value.expired(); } ||
    requires(const T& value) { value.isEmpty(); } || requires(const T& value) { value.empty(); } ||
    requires(const T& value) { static_cast<bool>(value); };

template <SharedSlotProbe T>
bool sharedSlotFilled(const T& value) {
    if constexpr (requires { value.entries(); }) {
        return std::apply([](const auto&... entries) { return (sharedSlotFilled(entries) || ...); }, value.entries());
    } else if constexpr (requires { value.expired(); }) {
        return !value.expired();
    } else if constexpr (requires { value.isEmpty(); }) {
        return !value.isEmpty();
    } else if constexpr (requires { value.empty(); }) {
        return !value.empty();
    } else {
        return static_cast<bool>(value);
    }
}

// Whether a table of hooks holds an entry other than the one its first state holds: a
// callable of another kind, or one set where the first state has none.
template <class T>
    requires requires(const T& value) { value.entries(); }
bool sharedSlotReplaced(const T& value, const T& first) {
    const auto now = value.entries();
    const auto before = first.entries();
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        const auto replaced = [](const auto& entry, const auto& firstEntry) {
            if constexpr (requires { entry.target_type(); }) {
                return entry.target_type() != firstEntry.target_type();
            } else {
                return sharedSlotFilled(entry) != sharedSlotFilled(firstEntry);
            }
        };
        return (replaced(std::get<I>(now), std::get<I>(before)) || ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(now)>>());
}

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
    SharedSlot() : SharedSlot([](T& value) { value = T(); }) { probeFirstState(); }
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
          }) {
        probeFirstState();
    }
    // Starts from first() and goes back to it at every reset (a table of hooks with
    // defaults); the probe asks whether an entry was replaced.
    explicit SharedSlot(T (*first)())
        : SharedSlot(std::make_shared<T>(first()), [first](T& value) { value = first(); }) {
        if constexpr (requires(const T& value) { sharedSlotReplaced(value, value); }) {
            registerSharedInstanceProbe(
                [weak = std::weak_ptr<T>(m_value), first] {
                    const auto value = weak.lock();
                    return value && sharedSlotReplaced(*value, first());
                },
                typeid(T).name());
        }
    }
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
    // A slot that goes back to T() is empty after a reset; the probe says whether it is.
    void probeFirstState() {
        if constexpr (SharedSlotProbe<T>) {
            registerSharedInstanceProbe(
                [weak = std::weak_ptr<T>(m_value)] {
                    const auto value = weak.lock();
                    return value && sharedSlotFilled(*value);
                },
                typeid(T).name());
        }
    }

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
