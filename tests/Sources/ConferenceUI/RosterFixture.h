#pragma once

#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"

#include <QString>

#include <functional>
#include <memory>

class KXActiveParticipant;
class KXConference;
class VQX3CallSession;
class QWidget;

// A conference call on the simulated bridge with the local user (Alice) as its
// moderator; participants join a second apart, so that their arrival order is known.
class RosterTest : public CallEngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<KXConference> conference() const;
    // Joins and waits until the conference lists the participant; answers its id.
    QString join(const QString& name, const std::function<void(SimulatedConferenceParticipant&)>& change = {});
    QString joinConnecting(const QString& name);
    // Changes a participant on the bridge and waits until the conference shows it.
    void change(const QString& participantId, const std::function<void(SimulatedConferenceParticipant&)>& change);
    std::shared_ptr<KXActiveParticipant> participant(const QString& participantId) const;
    std::shared_ptr<KXActiveParticipant> participantNamed(const QString& name) const;
    QString localParticipantId() const;
    // A waiting guest in the lobby; waits for the conference to list it.
    QString waitInLobby(const QString& name);
    // Saves a picture of the widget under LORIMEL_GRAB_DIR, when that is set.
    static void grab(QWidget* widget, const QString& name);

    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<VQX3CallSession> session;
};
