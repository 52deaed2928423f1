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
    QDateTime enterDate;
};
