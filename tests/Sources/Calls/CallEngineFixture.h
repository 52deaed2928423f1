#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class KXUser;
class VQX3Config;

// Every sound started and stopped, as "play:N" and "stop:N", with the thread check.
class RecordingPlayer : public VQX3AudioHelper::Player {
public:
    void play(int audioType, const QString& soundFile, bool loops) override;
    void stop(int audioType) override;
    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
    bool onMainThreadOnly = true;
};

// A screen saver on the test run's session bus that hands out cookies.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    int held = 0;

public Q_SLOTS:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason);
    Q_SCRIPTABLE void UnInhibit(uint cookie);

private:
    uint m_next = 41;
};

// The application's call notifications in order, by name; the duration ticks, the
// network-quality samples and the display-name refreshes are left out.
class CallNotificationRecorder {
public:
    CallNotificationRecorder();
    QStringList take() { return std::exchange(names, {}); }
    QStringList names;
    QList<Notification> notifications;

private:
    ObserverToken m_token;
};

// A signed-in user on the simulated call server, the call session manager wired to
// it, a manual clock, a recording sound player and a main window for alerts.
class CallEngineTest : public ::testing::Test {
protected:
    inline static const QString Alice = QStringLiteral("alice@lorimel.test");
    inline static const QString AnswersNumber = QStringLiteral("5000");
    inline static const QString BusyNumber = QStringLiteral("5001");
    inline static const QString Rejects403Number = QStringLiteral("5002");
    inline static const QString DeclinesNumber = QStringLiteral("5003");
    inline static const QString NeverAnswersNumber = QStringLiteral("5004");

    void SetUp() override;
    void TearDown() override;

    void settle();
    void advance(double seconds);
    // Waits for the worker thread's start of the call to reach the server.
    bool waitUntilStarted(const std::shared_ptr<VQX3CallSession>& session);
    std::shared_ptr<VQX3CallSession> placeAnsweredCall();
    std::shared_ptr<VQX3CallSession> receiveCall(const QString& from, const QString& displayName);
    // The current local preferences.
    static std::shared_ptr<VQX3Config> preferences();

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3CallSessionManager> manager;
    std::shared_ptr<RecordingPlayer> player;
    std::unique_ptr<CallNotificationRecorder> recorder;
    std::unique_ptr<VQX3BaseWindow> mainWindow;
    QVariantMap configuration;
};
