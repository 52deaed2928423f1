// The D-Bus sources against the test run's private session bus, with small fake
// services (a media player, a screen saver, logind) registered on a second
// connection of their own.

#include "Platform/Desktop/MprisPlayers.h"
#include "Platform/Desktop/ScreenStateSource.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>

#include <gtest/gtest.h>

namespace {

class FakePlayer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
public:
    QString playbackStatus() const { return status; }
    QString status = QStringLiteral("Playing");
    QStringList calls;

public Q_SLOTS:
    Q_SCRIPTABLE void Pause() {
        calls << QStringLiteral("Pause");
        status = QStringLiteral("Paused");
    }
    Q_SCRIPTABLE void Play() {
        calls << QStringLiteral("Play");
        status = QStringLiteral("Playing");
    }
};

class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public Q_SLOTS:
    Q_SCRIPTABLE QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(SessionPath); }
    Q_SCRIPTABLE QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(SessionPath); }

public:
    inline static const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
};

class DesktopBusTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus (run the tests through scripts/test)";
        }
        services = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-services")));
        ASSERT_TRUE(services->isConnected());
    }
    void TearDown() override {
        if (services) {
            for (const QString& name : registered) {
                services->unregisterService(name);
            }
            services.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-services"));
        }
    }
    void offer(const QString& service, const QString& path, QObject* object) {
        ASSERT_TRUE(services->registerService(service)) << service.toStdString();
        registered << service;
        ASSERT_TRUE(services->registerObject(
            path, object, QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties));
    }
    void signal(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        ASSERT_TRUE(services->send(message));
    }

    std::unique_ptr<QDBusConnection> services;
    QStringList registered;
};

TEST_F(DesktopBusTest, PlayingPlayerIsPausedAndResumedOverMpris) {
    FakePlayer player;
    offer(QStringLiteral("org.mpris.MediaPlayer2.lorimeltest"), QStringLiteral("/org/mpris/MediaPlayer2"), &player);

    QList<MprisPlayers::Player> listed;
    bool answered = false;
    MprisPlayers::current()->listPlayers([&](const QList<MprisPlayers::Player>& players) {
        listed = players;
        answered = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].busName, "org.mpris.MediaPlayer2.lorimeltest");
    EXPECT_EQ(listed[0].status, MprisPlayers::PlaybackStatus::Playing);

    bool paused = false;
    MprisPlayers::current()->pause(listed[0].busName, [&] { paused = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return paused; }));
    EXPECT_EQ(player.calls, QStringList{"Pause"});

    bool resumed = false;
    MprisPlayers::current()->play(listed[0].busName, [&] { resumed = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return resumed; }));
    EXPECT_EQ(player.calls, (QStringList{"Pause", "Play"}));
}

TEST_F(DesktopBusTest, ScreenSaverAndLogindSignalsBecomeEvents) {
    QObject screenSaver;
    FakeLoginManager login;
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver);
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), &login);

    // The private session bus stands in for the system bus as well.
    DBusScreenStateSource source(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    QList<ScreenStateEvent> events;
    auto subscription = source.subscribe([&events](ScreenStateEvent event) { events << event; });

    // The source's match rules reach the bus a little after subscribing; keep sending
    // until both kinds have come through, then check their order on a fresh pair.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        signal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
        signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
        TestSupport::processEvents();
        return events.contains(ScreenStateEvent::ScreenSaverStarted) && events.contains(ScreenStateEvent::ScreensSlept);
    }));
    signal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false});
    ASSERT_TRUE(TestSupport::runUntil([&] { return events.last() == ScreenStateEvent::ScreenSaverStopped; }));
    events.clear();
    signal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
    ASSERT_TRUE(TestSupport::runUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (QList<ScreenStateEvent>{ScreenStateEvent::ScreenSaverStarted, ScreenStateEvent::ScreensSlept}));

    // The own session's signals count once its path has been looked up; keep
    // sending until the lookup has finished.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        signal(FakeLoginManager::SessionPath, "org.freedesktop.login1.Session", "Lock", {});
        TestSupport::processEvents();
        return events.contains(ScreenStateEvent::ScreenLocked);
    }));
    // Signals from one connection arrive in order: once this one is in, the extra Locks are too.
    signal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    ASSERT_TRUE(TestSupport::runUntil([&] { return events.last() == ScreenStateEvent::ScreenSaverStarted; }));
    events.clear();
    signal(FakeLoginManager::SessionPath, "org.freedesktop.login1.Session", "Unlock", {});
    signal(FakeLoginManager::SessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
           {QStringLiteral("org.freedesktop.login1.Session"), QVariantMap{{"Active", false}}, QStringList()});
    signal("/org/freedesktop/login1/session/_99", "org.freedesktop.login1.Session", "Lock", {}); // someone else's
    signal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false});
    ASSERT_TRUE(TestSupport::runUntil([&] { return events.size() >= 3; }));
    TestSupport::processEvents(10);
    EXPECT_EQ(events,
              (QList<ScreenStateEvent>{ScreenStateEvent::ScreenUnlocked, ScreenStateEvent::SessionResignedActive,
                                       ScreenStateEvent::ScreenSaverStopped}));
}

TEST(DesktopNoBusTest, WithoutABusThereAreNoPlayersAndNoEvents) {
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
    ASSERT_FALSE(none.isConnected());
    DBusMprisPlayers players(none);
    bool answered = false;
    players.listPlayers([&](const QList<MprisPlayers::Player>& list) {
        EXPECT_TRUE(list.isEmpty());
        answered = true;
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return answered; }));
    DBusScreenStateSource source(none, none);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

} // namespace

#include "DesktopBusTest.moc"
