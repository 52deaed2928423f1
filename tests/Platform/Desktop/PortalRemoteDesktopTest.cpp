// A remote controller's input in a Wayland session goes through the desktop portal's
// remote desktop. The portal here is a recording one on the test's own bus (no
// compositor of Debian's has a remote-desktop portal that runs headless): it answers
// every request as the portal's protocol has it and keeps the events it is sent.

#include "Platform/Desktop/InputInjector.h"
#include "support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QPoint>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One entry of the streams that Start returns: the node's number and its properties, on the bus a
// structure of the form (ua{sv}).
struct PortalStream {
    uint node = 0;
    QVariantMap properties;
};

// The order of the fields here sets the structure's signature, so it must stay the same as in the
// reading operator.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalStream& stream) {
    argument.beginStructure();
    argument << stream.node << stream.properties;
    argument.endStructure();
    return argument;
}

// Nothing here reads a stream back, but qDBusRegisterMetaType needs both operators.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalStream& stream) {
    argument.beginStructure();
    argument >> stream.node >> stream.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a template of Qt's at global scope, so the anonymous namespace is closed
// before it and opened again after.
Q_DECLARE_METATYPE(PortalStream)

namespace {

// Takes every call below the portal's path and sorts it in three: a session's Close, a Notify
// event, and anything else, which is treated as a request. Closes and events get an empty reply; a
// request gets its path at once and its Response signal later.
class RecordingPortal : public QDBusVirtualObject {
public:
    explicit RecordingPortal(QDBusConnection connection) : m_connection(connection) {}

    QStringList setUp;
    QList<QDBusMessage> events;
    QStringList closedSessions;
    // The response of Start: 0 allows, 1 is the person declining.
    uint startResponse = 0;

    QString introspect(const QString&) const override { return {}; }

    // Returns true on every path, which tells QtDBus that the call was answered here and needs no
    // error reply.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
            member == QLatin1String("Close")) {
            closedSessions << message.path();
            m_connection.send(message.createReply());
            return true;
        }
        if (member.startsWith(QLatin1String("Notify"))) {
            events << message;
            m_connection.send(message.createReply());
            return true;
        }
        // Keeps the interface's last part, so org.freedesktop.portal.ScreenCast with SelectSources
        // becomes "ScreenCast.SelectSources".
        setUp << message.interface().section(QLatin1Char('.'), -1) + QLatin1Char('.') + member;
        // The options are the last argument of each request; a call without arguments must not get
        // this far.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        // The request's path is built from the caller's bus name and token: ":1.42" loses its
        // colon and becomes "1_42". The caller can thus work out the path and listen on it before
        // it calls.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        m_connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        uint response = 0;
        if (member == QLatin1String("CreateSession")) {
            results.insert(QStringLiteral("session_handle"),
                           QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                               .arg(sender, options.value(QStringLiteral("session_handle_token")).toString()));
        } else if (member == QLatin1String("SelectDevices")) {
            devices = options.value(QStringLiteral("types")).toUInt();
        } else if (member == QLatin1String("Start")) {
            response = startResponse;
            // The streams are filled in even when Start is declined, so only the response code
            // tells the two apart.
            PortalStream stream{42,
                                {{QStringLiteral("position"), QPoint(100, 50)},
                                 {QStringLiteral("size"), QSize(640, 480)},
                                 {QStringLiteral("source_type"), uint(1)}}};
            results.insert(QStringLiteral("streams"), QVariant::fromValue(QList<PortalStream>{stream}));
        }
        // Waits for the next turn of the event loop, so the Response follows the reply sent above.
        // The lambda holds copies and not the portal, as the locals are gone by then.
        QTimer::singleShot(0, [connection = m_connection, request, response, results]() mutable {
            QDBusMessage answer = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            answer << response << results;
            connection.send(answer);
        });
        return true;
    }

    uint devices = 0;

private:
    QDBusConnection m_connection;
};

class PortalRemoteDesktopTest : public testing::Test {
protected:
    // The portal gets a named connection of its own, which makes it a separate peer from the
    // session bus connection. The stream types are registered before any Start has to send them.
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus (run the tests through scripts/test)";
        }
        qDBusRegisterMetaType<PortalStream>();
        qDBusRegisterMetaType<QList<PortalStream>>();
        services = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("recording-portal")));
        portal = std::make_unique<RecordingPortal>(*services);
        // SubPath also brings in calls to the paths below, such as Close on a session's own path.
        ASSERT_TRUE(services->registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get(),
                                                    QDBusConnection::SubPath));
        // The name is taken after the object is in place, so whoever finds the name finds the
        // portal answering.
        ASSERT_TRUE(services->registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
            << "the portal's name is taken: this suite needs a bus of its own";
        qputenv("WAYLAND_DISPLAY", "wayland-lorimel-test");
    }
    // Runs after a skipped SetUp too, when there is no connection to take down.
    void TearDown() override {
        qunsetenv("WAYLAND_DISPLAY");
        if (services) {
            services->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            services->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QDBusConnection::UnregisterTree);
        }
        services.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("recording-portal"));
    }

    std::unique_ptr<QDBusConnection> services;
    std::unique_ptr<RecordingPortal> portal;
};

TEST_F(PortalRemoteDesktopTest, InputAskedForBeforeThePersonAllowedItGoesToTheChosenScreenInOrder) {
    // Held by pointer so that the test can destroy it at the end while the portal still records.
    auto injector = std::make_unique<InputInjector>();
    ASSERT_TRUE(injector->isAvailable());
    // The controller moves, clicks, scrolls and types while the desktop still asks.
    EXPECT_TRUE(injector->movePointer(QPoint(150, 90)));
    EXPECT_TRUE(injector->button(1, true));
    EXPECT_TRUE(injector->button(1, false));
    // Button 5 is a wheel step: the press becomes one axis event and the release sends nothing, so
    // the seven calls here make six events.
    EXPECT_TRUE(injector->button(5, true));
    EXPECT_TRUE(injector->button(5, false));
    EXPECT_TRUE(injector->button(3, true));
    EXPECT_TRUE(injector->key(0x61, true));
    ASSERT_TRUE(TestSupport::runUntil([&] { return portal->events.size() >= 6; }, 10000));

    EXPECT_EQ(portal->setUp,
              (QStringList{QStringLiteral("RemoteDesktop.CreateSession"), QStringLiteral("RemoteDesktop.SelectDevices"),
                           QStringLiteral("ScreenCast.SelectSources"), QStringLiteral("RemoteDesktop.Start")}));
    EXPECT_EQ(portal->devices, 3u) << "the keyboard and the pointer";
    struct Expected {
        const char* member;
        QVariantList values;
    };
    // Buttons 1 and 3 arrive as 0x110 and 0x111, with 1 for pressed and 0 for released. The 42 is
    // the node of the stream from Start, and the position is 150 - 100 = 50 and 90 - 50 = 40.
    const Expected expected[] = {
        // The desktop's (150, 90) on the screen that starts at (100, 50).
        {"NotifyPointerMotionAbsolute", {42u, 50.0, 40.0}},
        {"NotifyPointerButton", {0x110, 1u}},
        {"NotifyPointerButton", {0x110, 0u}},
        {"NotifyPointerAxisDiscrete", {0u, 1}},
        {"NotifyPointerButton", {0x111, 1u}},
        {"NotifyKeyboardKeysym", {0x61, 1u}},
    };
    // Stops the test on a wrong count, as the loop below indexes the events by the expected list.
    ASSERT_EQ(portal->events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const QDBusMessage& event = portal->events.at(int(i));
        EXPECT_EQ(event.member(), QLatin1String(expected[i].member)) << i;
        // Skips the session's path and the options, which come first in each event.
        const QVariantList values = event.arguments().mid(2);
        EXPECT_EQ(values, expected[i].values) << expected[i].member;
    }
    // Once allowed, an event goes at once.
    EXPECT_TRUE(injector->key(0x61, false));
    ASSERT_TRUE(TestSupport::runUntil([&] { return portal->events.size() == 7; }));
    const QString session = portal->events.first().arguments().first().value<QDBusObjectPath>().path();

    // Control taken back: the session closes.
    injector.reset();
    EXPECT_TRUE(TestSupport::runUntil([&] { return portal->closedSessions.contains(session); }));
}

TEST_F(PortalRemoteDesktopTest, WhenThePersonDeclinesNothingIsSentAndTheInputIsRefused) {
    // Set before the event loop runs, since the portal reads it when Start arrives.
    portal->startResponse = 1;
    InputInjector injector;
    // Accepted because the answer is still open; once declined, this waiting move is dropped and
    // later input returns false.
    EXPECT_TRUE(injector.movePointer(QPoint(10, 10)));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !injector.isAvailable(); }, 10000));
    EXPECT_FALSE(injector.movePointer(QPoint(20, 20)));
    EXPECT_FALSE(injector.key(0x61, true));
    // Gives an event sent by mistake the time to reach the portal before the list is checked.
    TestSupport::processEvents();
    EXPECT_TRUE(portal->events.isEmpty());
}

} // namespace
