#include "Sources/Support/VQX3ApplicationEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Writes its name and each kind it is handed into a shared journal; then does what it is told.
class Watcher : public QObject {
public:
    Watcher(QString name, std::vector<QString>& journal) : m_name(std::move(name)), m_journal(journal) {}
    std::function<bool(QEvent*)> act = [](QEvent*) { return false; };

    bool eventFilter(QObject*, QEvent* event) override {
        m_journal.push_back(m_name + QLatin1Char(':') + QString::number(event->type()));
        return act(event);
    }

private:
    QString m_name;
    std::vector<QString>& m_journal;
};

class Receiver : public QObject {
public:
    explicit Receiver(std::vector<QString>& journal) : m_journal(journal) {}
    bool event(QEvent* event) override {
        m_journal.push_back(QStringLiteral("receiver:") + QString::number(event->type()));
        return true;
    }

private:
    std::vector<QString>& m_journal;
};

} // namespace

// One kind below the hub's quick look-up (a key release, which nothing else in this
// suite watches) and one registered kind above it.
TEST(ApplicationEventsTest, WatchersAreHandedTheirKindsOnlyTheLatestFirstAndMayStopThem) {
    std::vector<QString> journal;
    const auto custom = QEvent::Type(QEvent::registerEventType());
    const QString release = QString::number(QEvent::KeyRelease);
    const QString mine = QString::number(custom);
    Receiver receiver(journal);
    auto first = std::make_unique<Watcher>(QStringLiteral("first"), journal);
    auto second = std::make_unique<Watcher>(QStringLiteral("second"), journal);
    VQX3ApplicationEvents::watch(first.get(), {QEvent::KeyRelease, custom});
    VQX3ApplicationEvents::watch(second.get(), {QEvent::KeyRelease});

    const auto send = [&](QEvent::Type type) {
        journal.clear();
        QEvent event(type);
        QCoreApplication::sendEvent(&receiver, &event);
        return journal;
    };
    using Journal = std::vector<QString>;
    EXPECT_EQ(send(QEvent::KeyRelease), (Journal{"second:" + release, "first:" + release, "receiver:" + release}));
    EXPECT_EQ(send(custom), (Journal{"first:" + mine, "receiver:" + mine}));
    EXPECT_EQ(send(QEvent::UpdateLater), (Journal{"receiver:" + QString::number(QEvent::UpdateLater)}))
        << "a kind no one watches goes to its receiver alone";

    second->act = [](QEvent*) { return true; };
    EXPECT_EQ(send(QEvent::KeyRelease), (Journal{"second:" + release})) << "stopped by the latest watcher";

    second.reset();
    EXPECT_EQ(send(QEvent::KeyRelease), (Journal{"first:" + release, "receiver:" + release}))
        << "a destroyed watcher is dropped";

    // A watcher that ends an earlier one while it is handed an event: the ended one is
    // not asked, and is dropped once the event is handed on.
    auto ender = std::make_unique<Watcher>(QStringLiteral("ender"), journal);
    VQX3ApplicationEvents::watch(ender.get(), {QEvent::KeyRelease});
    ender->act = [&first](QEvent*) {
        first.reset();
        return false;
    };
    EXPECT_EQ(send(QEvent::KeyRelease), (Journal{"ender:" + release, "receiver:" + release}));
    ender->act = [](QEvent*) { return false; };
    EXPECT_EQ(send(custom), (Journal{"receiver:" + mine}));
    EXPECT_EQ(send(QEvent::KeyRelease), (Journal{"ender:" + release, "receiver:" + release}));
}
