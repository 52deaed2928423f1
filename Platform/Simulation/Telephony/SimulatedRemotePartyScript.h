#pragma once

#include <QString>

// How a scripted remote party behaves when it is called. Delays are in seconds of
// the current Clock; a negative delay means "never".
struct SimulatedRemotePartyScript {
    enum class Behavior {
        Answer,      // rings, then answers
        Busy,        // refuses at once as busy
        Reject,      // rings, then declines (rejected, with protocolCode)
        NoAnswer,    // rings until the caller gives up or noAnswerTimeout passes
        Unavailable, // temporarily unavailable
    };

    Behavior behavior = Behavior::Answer;
    QString displayName;
    double alertDelay = 0.0;  // from the call reaching the server to ringing
    double answerDelay = 1.0; // from ringing to answering (Answer) or declining (Reject)
    double noAnswerTimeout = -1.0;
    double hangUpAfter = -1.0; // from answering to hanging up
    double holdAfter = -1.0;   // from answering to putting the call on hold
    double unholdAfter = -1.0; // from holding to resuming
    bool sendsVideo = true;
    // From the call reaching the party to callBackAddress calling the caller back; the
    // call back comes whether or not the first call was answered.
    double callBackAfter = -1.0;
    QString callBackAddress;
    QString callBackDisplayName;
    int protocolCode = 403; // carried with a rejection
};
