#pragma once

// Why the local user's mute control is drawn as it is, first reason first: the other
// phone carries the audio, a lecture the user does not give, the server muted the user,
// the desk phone shares control of the call, or the call only shows a presentation.
enum class VQX3AudioMuteMode : int {
    Unrestricted = 0,
    MutedByServer = 1,
    LectureMode = 2,
    SharedControl = 3,
    PresentationOnly = 4,
    OtherPhone = 5
};

// Why the local user's camera control is drawn as blocked: the server blocked the video,
// or a lecture the user does not give.
enum class VQX3CameraBlockMode : int { Unrestricted = 0, BlockedByServer = 1, LectureMode = 2 };
