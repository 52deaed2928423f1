#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <QPushButton>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

class KXUser;
class VQX3CallSessionManager;

// Every sound started and stopped, as "play:N" and "stop:N"; nothing is heard.
class SoundEvents : public VQX3AudioHelper::Player {
public:
    void play(int audioType, const QString&, bool) override { events << QStringLiteral("play:%1").arg(audioType); }
    void stop(int audioType) override { events << QStringLiteral("stop:%1").arg(audioType); }
    QStringList take() { return std::exchange(events, {}); }
    QStringList events;
};

// Saves what a user sees; LORIMEL_GRAB_DIR keeps a copy after the run.
bool saveGrab(QWidget* widget, const QString& name);

// Alice signed in on the simulated call server, with the call session manager of the
// object graph, and a window with an anchor to open menus and sheets from. Calls to
// AnswersNumber are answered two seconds after they ring; the other numbers never
// answer.
class MessagingCallsTest : public testing::Test {
protected:
    inline static const QString Alice = QStringLiteral("alice@lorimel.test");
    inline static const QString AnswersNumber = QStringLiteral("5000");

    void SetUp() override;
    void TearDown() override;

    static void settle();
    void advance(double seconds);
    // Whether a call to the number reached the server.
    bool dialled(const QString& number) const;

    // The provisioned call-engine settings.
    QVariantMap configuration;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3CallSessionManager> calls;
    std::shared_ptr<SoundEvents> sounds;
    std::unique_ptr<VQX3BaseWindow> mainWindow;
    QPushButton* anchor = nullptr;
};
