/*
 * Observers are registered with a notification centre, notifications are posted, and a log or
 * counter shows who was called and in what order. Delivery happens inside post(), so results are
 * checked on the next line without an event loop. A registration lasts as long as its token, which
 * is why tokens are kept in variables even where nothing reads them. The last test wraps callbacks
 * so that they also depend on the life of the object they act on.
 */
#include "Platform/Foundation/Notifications.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

TEST(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderAndFiltersByNameAndObject) {
    NotificationCenter center;
    QStringList calls;
    auto a = center.addObserver("A", [&](const Notification& n) { calls << "first:" + n.object.toString(); });
    // An empty name matches every notification, and this observer keeps its place in the order
    // between the two for "A".
    auto all = center.addObserver({}, [&](const Notification& n) { calls << "all:" + n.name; });
    auto b =
        center.addObserver("A", [&](const Notification& n) { calls << "second:" + n.userInfo.value("k").toString(); });
    // The null argument is the owner, left out here; the value after it limits delivery to
    // notifications whose object is 42, so the post with 7 passes it by.
    auto filtered = center.addObserver(
        "A", [&](const Notification&) { calls << "only-42"; }, nullptr, QVariant(42));

    center.post("A", QVariant(7), {{"k", "v"}});
    EXPECT_EQ(calls, QStringList({"first:7", "all:A", "second:v"}));
    calls.clear();
    // Posted without user info, so the second observer finds no "k" and logs an empty text.
    center.post("A", QVariant(42));
    EXPECT_EQ(calls, QStringList({"first:42", "all:A", "second:", "only-42"}));
    calls.clear();
    center.post("B");
    EXPECT_EQ(calls, QStringList({"all:B"}));
}

TEST(NotificationCenterTest, TokensUnregisterWhenDestroyedMovedOrReset) {
    NotificationCenter center;
    int count = 0;
    {
        auto token = center.addObserver("N", [&](const Notification&) { ++count; });
        center.post("N");
        // The registration moves with the token: the next post still counts once, and the centre
        // still has one observer. When the block ends, the emptied token has nothing left to
        // remove.
        ObserverToken moved = std::move(token);
        center.post("N");
        EXPECT_EQ(center.observerCount(), 1);
    }
    center.post("N");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(center.observerCount(), 0);

    auto token = center.addObserver("N", [&](const Notification&) { ++count; });
    token.reset();
    EXPECT_FALSE(token.isRegistered());
    center.post("N");
    EXPECT_EQ(count, 2);
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalledAndOwnersAreRemovedTogether) {
    NotificationCenter center;
    int owner = 0;
    int secondCalls = 0;
    // Declared before the first observer because that callback refers to it, and filled
    // afterwards. The first callback then removes the second observer in the middle of the
    // delivery that was about to reach it.
    std::optional<ObserverToken> second;
    auto first = center.addObserver("N", [&](const Notification&) { second.reset(); });
    second = center.addObserver("N", [&](const Notification&) { ++secondCalls; });
    center.post("N");
    EXPECT_EQ(secondCalls, 0);

    int ownedCalls = 0;
    // The address of owner serves as a mere key, so an int will do. One removal takes both
    // registrations, although they have different names, and the tokens report it.
    auto x = center.addObserver(
        "N", [&](const Notification&) { ++ownedCalls; }, &owner);
    auto y = center.addObserver(
        "M", [&](const Notification&) { ++ownedCalls; }, &owner);
    center.removeObserver(&owner);
    center.post("N");
    center.post("M");
    EXPECT_EQ(ownedCalls, 0);
    EXPECT_FALSE(x.isRegistered());
}

TEST(NotificationCenterTest, TokenOutlivingItsCenterIsHarmless) {
    auto center = std::make_unique<NotificationCenter>();
    ObserverToken token = center->addObserver("N", [](const Notification&) {});
    // The centre goes first on purpose, while the token still holds a registration.
    center.reset();
    token.reset(); // must not touch the destroyed centre
    SUCCEED();
}

namespace {

// Keeps a reference to the log, so the list must outlive it. Its two methods cover both callback
// shapes, without and with the notification; QObject is the base because QPointer needs one.
struct Watcher : QObject {
    explicit Watcher(QStringList& log) : seen(log) {}
    QStringList& seen;
    void reload() { seen << QStringLiteral("reload"); }
    void changed(const Notification& n) { seen << n.name + QLatin1Char(':') + n.object.toString(); }
};

} // namespace

TEST(NotificationCenterTest, GuardedObserversActOnlyWhileTheirObjectLives) {
    NotificationCenter center;
    QStringList seen;
    // Through a weak pointer: the object is kept alive for the call and left alone once released.
    auto shared = std::make_shared<Watcher>(seen);
    // The observers get the weak pointer, which leaves shared as the sole owner between calls.
    std::weak_ptr<Watcher> weak = shared;
    auto a = center.addObserver("A", guardedObserver(weak, &Watcher::reload));
    auto b = center.addObserver("A", guardedObserver(weak, &Watcher::changed));
    auto c = center.addObserver("A", guardedObserver(weak, [](Watcher& w, const Notification& n) {
                                    w.seen << QStringLiteral("lambda:") + n.userInfo.value("k").toString();
                                }));
    // Has to be registered last: it drops the only outside reference, and any observer after it
    // would find the object gone. Writing to the log after the reset works because the wrapper
    // holds its own reference during the call.
    auto d = center.addObserver("A", guardedObserver(weak, [&shared](Watcher& w) {
                                    shared.reset(); // the call still holds it
                                    w.seen << QStringLiteral("last");
                                }));
    center.post("A", QVariant(7), {{"k", "v"}});
    EXPECT_EQ(seen, QStringList({"reload", "A:7", "lambda:v", "last"}));
    EXPECT_TRUE(weak.expired());
    // All four registrations are still in place, yet the log stays at four entries because the
    // object has expired.
    center.post("A");
    EXPECT_EQ(seen.size(), 4);

    // Through a QPointer: left alone once the object is deleted.
    seen.clear();
    // Deleted by hand below, since a QPointer notices the deletion but does not own the object.
    // The registrations remain, and the post with 4 must leave no entry.
    auto* object = new Watcher(seen);
    QPointer<Watcher> pointer(object);
    auto e = center.addObserver("B", guardedObserver(pointer, &Watcher::changed));
    auto f = center.addObserver("B", guardedObserver(pointer, &Watcher::reload));
    center.post("B", QVariant(3));
    delete object;
    center.post("B", QVariant(4));
    EXPECT_EQ(seen, QStringList({"B:3", "reload"}));
}
