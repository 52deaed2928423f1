#pragma once

#include "SimulatedConferenceParticipant.h"

#include <QDateTime>
#include <QStringList>

// What a conference bridge tells the clients attached to it.
struct SimulatedConferenceEvent {
    enum class Type {
        ParticipantJoined,
        ParticipantLeft,
        ParticipantUpdated,
        TalkersChanged,   // talkerIds: who is talking now, loudest first
        PendingAdded,     // participant waits in the lobby
        PendingRemoved,   // value: 1 admitted, 2 refused, 3 gave up
        RecordingChanged, // value: 0 not recording, 1 recording, 2 paused
        LockChanged,      // value: 1 locked
        LectureModeChanged,
        SubjectChanged,
        LayoutChanged, // value: the layout number
        Ended,
        EntryExitToneChanged,    // value: 1 on
        ContinuationChanged,     // value: 1 the meeting goes on without its moderator
        StreamingChanged,        // value: 0 not streamed, 1 starting, 2 streamed
        Started,                 // a meeting that waited for its moderator began
        ChatMessage,             // participant: the sender; recipientId empty for everyone; text
        ChatAvailabilityChanged, // value: 1 available
        MeetingEndTimeChanged,   // endTime: the scheduled end, null for none
        SharingChanged,          // participant: who shares a test picture now; value 0 when nobody does
        ServiceChanged,          // value: 1 the bridge serves the meeting again, 0 it lost it (errorCode: why)
    };

    Type type = Type::ParticipantUpdated;
    SimulatedConferenceParticipant participant;
    QStringList talkerIds;
    int value = 0;
    QString text;
    QString recipientId;
    QDateTime endTime;
    int errorCode = 0;
};
