#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class KXUser;
class VQX3CallFeatureManager;
class VQX3Config;

// Every tone started and stopped, as "play:N" and "stop:N".
class FeatureTonePlayer : public VQX3AudioHelper::Player {
public:
    void play(int audioType, const QString&, bool) override { events << QStringLiteral("play:%1").arg(audioType); }
    void stop(int audioType) override { events << QStringLiteral("stop:%1").arg(audioType); }
    QStringList take() { return std::exchange(events, {}); }
    QStringList events;
};

// Hears the calls a user's call service creates and offers.
class CreatedCalls : public KXCallServiceDelegate {
public:
    QList<std::shared_ptr<KXCall>> created;
    QList<std::shared_ptr<KXCall>> incoming;
    void callServiceDidCreateCall(const Service&, const Call& call) override { created << call; }
    void callServiceDidReceiveIncomingCall(const Service&, const Call& call) override { incoming << call; }
};

// The call-feature manager's notifications in order, with their user info.
class FeatureNotificationRecorder {
public:
    FeatureNotificationRecorder();
    QStringList names() const;
    // The notifications of one name.
    QList<Notification> named(const QString& name) const;
    void clear() { notifications.clear(); }
    QList<Notification> notifications;

private:
    ObserverToken m_token;
};

// Alice signed in on the simulated call server, her call-feature manager, the call
// session manager of the object graph, a recording tone player and a main window for
// the alerts.
class CallFeaturesTest : public ::testing::Test {
protected:
    inline static const QString Alice = QStringLiteral("alice@lorimel.test");
    inline static const QString Bob = QStringLiteral("bob@lorimel.test");

    void SetUp() override;
    void TearDown() override;

    void settle();
    std::shared_ptr<KXUser> signIn(const QString& address,
                                   const std::function<void(const std::shared_ptr<KXUser>&)>& wire = {});
    SimulatedCallFeatures& features() { return server->callFeatures(); }
    // Gives Alice the buttons of her own features of these types.
    void provision(const QList<int>& featureTypes);
    static std::shared_ptr<VQX3Config> preferences();
    int openAlerts() const;

    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3CallFeatureManager> manager;
    std::shared_ptr<FeatureTonePlayer> player;
    std::unique_ptr<FeatureNotificationRecorder> recorder;
    std::unique_ptr<VQX3BaseWindow> mainWindow;
    std::vector<std::shared_ptr<KXUser>> others;
};
