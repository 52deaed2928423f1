#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// One posted notification: its name, the object it is about (a call id, a shared
// SDK object, or nothing) and its user info.
struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class NotificationCenter;

// Keeps one observer registered for as long as it lives. Moving it moves the
// registration; destroying or resetting it unregisters.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();

    void reset();
    bool isRegistered() const;

private:
    friend class NotificationCenter;
    struct Entry;
    explicit ObserverToken(std::shared_ptr<Entry> entry);
    std::shared_ptr<Entry> m_entry;
};

// The process-wide notification centre. Observers are called synchronously, on the
// posting thread, in the order in which they registered. An observer may add or
// remove observers while it runs; one removed during a post is not called afterwards.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification. A non-null object filter only
    // passes notifications whose object equals it. The owner, when given, lets
    // removeObserver(owner) drop all of that owner's registrations at once.
    [[nodiscard]] ObserverToken addObserver(const QString& name, Callback callback, const void* owner = nullptr,
                                            const QVariant& objectFilter = QVariant());

    void post(const QString& name, const QVariant& object = QVariant(), const QVariantMap& userInfo = QVariantMap());
    void post(const Notification& notification);

    // Removes every registration made with this owner.
    void removeObserver(const void* owner);
    // Removes every registration; used between tests.
    void removeAllObservers();

    int observerCount() const;

private:
    friend class ObserverToken;
    void remove(const std::shared_ptr<ObserverToken::Entry>& entry);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<ObserverToken::Entry>> m_entries;
};

// An observer that acts on an object only while it lives: `guard` is a weak reference
// (a `std::weak_ptr` or a `QPointer`), and `handler` a member function of the guarded
// object, or a callable on it, that takes the notification or nothing. Once the object
// is gone the observer does nothing; a `std::weak_ptr` keeps the object alive for the
// length of the call.
//
//     m_token = center.addObserver(name, guardedObserver(weak, &VQX3Foo::reload));
template <class Guard, class Handler>
NotificationCenter::Callback guardedObserver(Guard guard, Handler handler) {
    return [guard = std::move(guard), handler = std::move(handler)](const Notification& notification) {
        const auto target = [&guard] {
            if constexpr (requires { guard.lock(); }) {
                return guard.lock();
            } else {
                return guard.data();
            }
        }();
        if (!target) {
            return;
        }
        auto& object = *target;
        if constexpr (std::is_invocable_v<const Handler&, decltype(object), const Notification&>) {
            std::invoke(handler, object, notification);
        } else {
            std::invoke(handler, object);
        }
    };
}
