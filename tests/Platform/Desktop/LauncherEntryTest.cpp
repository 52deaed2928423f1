/*
 * Watches the session bus while a launcher entry is given the counts 3, 3 and 0, and expects two
 * updates: one that shows 3 and one that hides the count. The listener keeps each signal's
 * arguments in order, and the test reads them once the event loop has delivered them.
 */
#include "Platform/Desktop/LauncherEntry.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QObject>

#include <gtest/gtest.h>

namespace {
class LauncherListener : public QObject {
    Q_OBJECT
public:
    QList<QVariantList> updates;
public slots:
    void update(const QDBusMessage& message) { updates.append(message.arguments()); }
};
} // namespace

TEST(LauncherEntryTest, SendsTheCountOnlyWhenItChanges) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus";
    }
    LauncherListener listener;
    // An empty service and path match any sender; the subscription comes before the first count,
    // since a signal sent earlier would be lost.
    ASSERT_TRUE(bus.connect(QString(), QString(), LauncherEntry::Interface, LauncherEntry::Member, &listener,
                            SLOT(update(QDBusMessage))));
    LauncherEntry entry(QStringLiteral("com.lorimel.Lorimel.desktop"));
    entry.setCount(3);
    entry.setCount(3);
    entry.setCount(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return listener.updates.size() == 2; }));
    // Another turn of the event loop lets a surplus third update arrive before the exact count is
    // checked.
    TestSupport::processEvents();
    ASSERT_EQ(listener.updates.size(), 2);
    EXPECT_EQ(listener.updates[0].value(0).toString(), QStringLiteral("application://com.lorimel.Lorimel.desktop"));
    const auto shown = qdbus_cast<QVariantMap>(listener.updates[0].value(1));
    EXPECT_EQ(shown.value(QStringLiteral("count")).toLongLong(), 3);
    EXPECT_TRUE(shown.value(QStringLiteral("count-visible")).toBool());
    const auto hidden = qdbus_cast<QVariantMap>(listener.updates[1].value(1));
    EXPECT_FALSE(hidden.value(QStringLiteral("count-visible")).toBool());
    bus.disconnect(QString(), QString(), LauncherEntry::Interface, LauncherEntry::Member, &listener,
                   SLOT(update(QDBusMessage)));
}

#include "LauncherEntryTest.moc"
