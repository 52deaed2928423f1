#pragma once

#include "Platform/Foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>

// The client SDK's enumerations, numbered as callers compare them, and the shape of
// its completions: every completion gets an error or nothing.
using KXCompletionHandler = std::function<void(const std::optional<Error>& error)>;

enum class KXCallState : int {
    Idle = 0,
    Initiating = 1,
    Alerting = 2,
    RemoteAlerting = 3,
    Established = 4,
    Holding = 5,
    Held = 6,
    Unholding = 7,
    VideoUpdating = 8,
    Transferring = 9,
    BeingTransferred = 10,
    Ignored = 11,
    Failed = 12,
    Ending = 13,
    Ended = 14,
    Renegotiating = 15,
    FarEndRenegotiating = 16,
};

enum class KXCallType : int { SIP = 0, HTTP = 1 };

// How an incoming call asks to be announced. The server may send other numbers; they
// all ring the ordinary way.
enum class KXCallAlertType : int { Normal = 0, NoRing = 1, AutomaticCallback = 6, CoverageRing = 14, DelayedRing = 15 };

// The SDK's numbering: 0 ended by this client, 1 the far end or the network ended it,
// 2 a conference moderator removed this participant, 3 the session timer ran out.
enum class KXCallEndReason : int {
    EndedLocally = 0,
    CallDisconnected = 1,
    DisconnectedByConferenceModerator = 2,
    SessionExpired = 3
};

enum class KXCallDenialReason : int { Forbidden = 0, TemporarilyUnavailable = 1, Busy = 2 };

enum class KXJoinStatus : int { None = 0, Started = 1, WaitingForMediaResources = 2, Completed = 3 };

enum class KXMediaDirection : int { Undefined = 0, SendOnly = 1, ReceiveOnly = 2, SendReceive = 3, Inactive = 4 };

// What an incoming call's offer says of video: nothing yet, no video, or video.
enum class KXIncomingVideoStatus : int { Unknown = 0, NotOffered = 1, Offered = 2 };

// What became of the application window being shared.
enum class KXApplicationWindowState : int { Unknown = 0, Minimized = 1, Restored = 2, Destroyed = 3 };

enum class KXVideoMode : int { None = 0, SendReceive = 1, ReceiveOnly = 2, SendOnly = 3, Inactive = 4, Disable = 5 };

enum class KXParticipantMediaStatus : int {
    ParticipantMediaNone = 0,
    ParticipantMediaSendOnly = 1,
    ParticipantMediaReceiveOnly = 2,
    ParticipantMediaSendReceive = 3,
    ParticipantMediaBlockedByServer = 4,
};

enum class KXDisabledReason : int {
    None = 0,
    LocalUser = 1,
    RemoteUser = 2,
    InsufficientBandwidth = 3,
    PlatformLimitations = 4,
    LayoutSelection = 5,
};

enum class KXOverloadVideoStatus : int { Normal = 0, ResolutionReduced = 1, DeactivationRequested = 2 };

enum class KXDataSetChangeType : int { Added = 0, Deleted = 1, Updated = 2 };

// The change types of the conference's participant-list callbacks.
enum class KXConferenceParticipantsChangeType : int { Added = 0, Updated = 1, Removed = 2, Cleared = 3 };

enum class KXCapabilityDenialReason : int {
    NotDenied = 0,
    InsufficientPermission = 1,
    NotSignedIn = 2,
    InvalidState = 3,
    NotSupported = 4,
    CallIsRemote = 5,
    CallIsNotRemote = 6,
    CallHasNoAudio = 7,
    CallHasNoVideo = 8,
    CellularCallInProgress = 9,
    OperationInProgress = 10,
    OtherOperationInProgress = 11,
    WifiUnavailable = 13,
    NetworkUnavailable = 14,
    ConferenceWaitingAdmission = 15,
    RejectedByServer = 16,
};

// 0-9 the digits, then *, #, A-D.
enum class KXDTMFTone : int {
    Zero = 0,
    One,
    Two,
    Three,
    Four,
    Five,
    Six,
    Seven,
    Eight,
    Nine,
    Star = 10,
    Pound = 11,
    A = 12,
    B = 13,
    C = 14,
    D = 15,
};

enum class KXTransferStatus : int {
    None = 0,
    Started = 1,
    Accepted = 2,
    RemoteCallStarted = 3,
    RemoteCallInProgress = 4,
    RemoteCallEstablished = 5,
    StatusCompleted = 6,
};

enum class KXConferenceRecordingStatus : int { NotRecording = 0, Recording = 1, Paused = 2 };
enum class KXConferenceStreamingStatus : int { NotStreamed = 0, Starting = 1, Streamed = 2 };
enum class KXConferenceEncryptionStatus : int { Encrypted = 3 };

enum class KXActiveParticipantConnectionStatus : int { Connected = 2, Connecting = 5 };

// The conference's video layouts: 0 none, 1 dynamic, 2-36 fixed layouts.
enum class KXVideoLayout : int {
    None = 0,
    Dynamic = 1,
    OneVideoWindowOptionOne = 2,
    OneVideoWindowOptionTwoWithPresentation = 3,
    TwoVideoWindowsOptionOne = 4,
    TwoVideoWindowsOptionTwo = 5,
    TwoVideoWindowsOptionThree = 6,
    TwoVideoWindowsOptionFour = 7,
    ThreeVideoWindowsOptionOne = 8,
    ThreeVideoWindowsOptionTwo = 9,
    ThreeVideoWindowsOptionThree = 10,
    ThreeVideoWindowsOptionFour = 11,
    FourVideoWindowsOptionOne = 12,
    FourVideoWindowsOptionTwo = 13,
    FourVideoWindowsOptionThree = 14,
    FourVideoWindowsOptionFour = 15,
    FiveVideoWindowsOptionOne = 16,
    FiveVideoWindowsOptionTwo = 17,
    FiveVideoWindowsOptionThreeWithPresentation = 18,
    FiveVideoWindowsOptionFourWithPresentation = 19,
    SixVideoWindowsOptionOne = 20,
    SixVideoWindowsOptionTwo = 21,
    SevenVideoWindowsOptionOne = 22,
    SevenVideoWindowsOptionTwoWithPresentation = 23,
    SevenVideoWindowsOptionThreeWithPresentation = 24,
    EightVideoWindowsOptionOne = 25,
    EightVideoWindowsOptionTwo = 26,
    NineVideoWindowsOptionOne = 27,
    NineVideoWindowsOptionTwo = 28,
    TenVideoWindowsOptionOne = 29,
    TwelveVideoWindowsOptionOne = 30,
    ThirteenVideoWindowsOptionOne = 31,
    ThirteenVideoWindowsOptionTwo = 32,
    SixteenVideoWindowsOptionOne = 33,
    TwentyOneVideoWindowsOptionOne = 34,
    TwentyOneVideoWindowsOptionTwo = 35,
    TwentyEightVideoWindowsOptionOne = 36,
};
