#pragma once

#include <QDateTime>
#include <QString>

// One participant of a simulated conference bridge, in the lobby or in the meeting.
struct SimulatedConferenceParticipant {
    QString participantId;
    QString displayName;
    QString address;
    bool moderator = false;
    bool lecturer = false;
    bool presenter = false;
    bool talking = false;
    bool audioMutedByServer = false;
    bool videoBlockedByServer = false;
    bool handRaised = false;
    bool sendsVideo = true;
    // Dialled out by the meeting and not yet answering.
    bool connecting = false;
    bool applicationSharing = false;
    // The participant's room camera can be steered by a moderator.
    bool cameraControllable = false;
    QDateTime enterDate;
};
