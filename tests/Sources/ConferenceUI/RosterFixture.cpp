#include "RosterFixture.h"

#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QWidget>

void RosterTest::SetUp() {
    CallEngineTest::SetUp();
    bridge = server->addConference(QStringLiteral("7300"), QStringLiteral("Roster Review"));
    session = manager->startCallWithNumber(QStringLiteral("7300"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(waitUntilStarted(session));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return session->callState() == KXCallState::Established && session->conference() &&
               session->conference()->localParticipant() && session->conference()->isLocalUserModerator();
    }));
    settle();
}

void RosterTest::TearDown() {
    if (session) {
        session->endCall();
    }
    settle();
    CallEngineTest::TearDown();
}

std::shared_ptr<KXConference> RosterTest::conference() const { return session->conference(); }

QString RosterTest::join(const QString& name, const std::function<void(SimulatedConferenceParticipant&)>& change) {
    clock->advance(1.0);
    const QString address = name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@lorimel.test");
    const QString id = bridge->addParticipant(name, address);
    if (change) {
        bridge->updateParticipant(id, change);
    }
    EXPECT_TRUE(TestSupport::runUntil([&] { return conference()->activeParticipants()->indexOf(id) >= 0; }));
    settle();
    return id;
}

QString RosterTest::joinConnecting(const QString& name) {
    clock->advance(1.0);
    const QString id = bridge->addConnectingParticipant(name, name.toLower() + QStringLiteral("@lorimel.test"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return conference()->activeParticipants()->indexOf(id) >= 0; }));
    settle();
    return id;
}

void RosterTest::change(const QString& participantId,
                        const std::function<void(SimulatedConferenceParticipant&)>& change) {
    bridge->updateParticipant(participantId, change);
    settle();
}

std::shared_ptr<KXActiveParticipant> RosterTest::participant(const QString& participantId) const {
    for (const auto& p : conference()->participants()) {
        if (p->participantId() == participantId) {
            return p;
        }
    }
    return nullptr;
}

std::shared_ptr<KXActiveParticipant> RosterTest::participantNamed(const QString& name) const {
    for (const auto& p : conference()->participants()) {
        if (p->displayName() == name) {
            return p;
        }
    }
    return nullptr;
}

QString RosterTest::localParticipantId() const {
    auto local = conference()->localParticipant();
    return local ? local->participantId() : QString();
}

QString RosterTest::waitInLobby(const QString& name) {
    const QString id = bridge->addPendingParticipant(name, name.toLower() + QStringLiteral("@elsewhere.test"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return conference()->pendingParticipantsDS()->indexOf(id) >= 0; }));
    settle();
    return id;
}

void RosterTest::grab(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty() && widget) {
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}
