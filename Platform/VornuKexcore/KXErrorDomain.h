#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>

// The SDK's error domain, the user-info key that carries the protocol status next to
// a failure, and the codes the stand-in reports.
inline const QString KXErrorDomain = QStringLiteral("KXErrorDomain");
inline const QString KXProtocolErrorCode = QStringLiteral("KXProtocolErrorCode");
inline const QString KXVideoCaptureErrorDomain = QStringLiteral("KXVideoCaptureErrorDomain");

enum KXError : int {
    KXErrorUnknown = -1,
    KXErrorNone = 0,
    KXErrorFailed = 1,
    KXErrorTimeout = 4,
    KXErrorInvalidState = 5,
    KXErrorNotSupported = 6,
    KXErrorAuthenticationFailure = 7,
    KXErrorCancelled = 9,
    KXErrorNoAnswer = 16,
    KXErrorNotAllowed = 17,
    KXErrorIncorrectPasscodeTryAgain = 18,
    KXErrorIncorrectPasscodeDisconnecting = 19,
    KXErrorPendingApproval = 20,
    KXErrorCapabilityDenied = 22,
    KXErrorOneTimePinRequired = 31,
    KXErrorForbiddenOneTimePinRequired = 32,
    KXErrorVirtualRoomNotFound = 37,
    // The server could not be reached: refused, no such host, the connection lost.
    KXErrorConnectionFailure = 100,
    // The server's certificate did not verify; only ever a certificate failure.
    KXErrorServerUntrusted = 101,
    KXErrorInvalidParameter = 200,
    KXErrorNotRegistered = 300,
    KXErrorServerEnded = 302,
    KXErrorMaximumRegistrationsExceeded = 304,
    KXErrorRejected = 305,
    KXErrorBusy = 306,
    KXErrorUserNotFound = 309,
    KXErrorUserTemporarilyUnavailable = 310,
    KXErrorCallTerminated = 318,
    KXErrorOneTimePINRequiredForVirtualRoomAccess = 320,
    KXErrorOneTimePINRequiredForOwnerVirtualRoomAccess = 321,
    KXErrorMediaCreationFailure = 400,
    KXErrorNoProviderMatch = 618,
    KXErrorContactNotFound = 619,
    KXErrorMediaStartFailure = 401,
    // The far end and this side do not agree on media encryption.
    KXErrorEncryptionFailure = 727,
    KXErrorSharedControlInvalidError = 800,
    KXErrorSharedControlLocallyDisconnected = 801,
    KXErrorSharedControlControlledEndpointEnded = 802,
    KXErrorSharedControlLinkDownError = 803,
    KXErrorSharedControlAuthenticationError = 804,
    KXErrorSharedControlConnectionError = 805,
    KXErrorSharedControlInvalidStateError = 806,
    KXErrorSharedControlServerError = 807,
    KXErrorSharedControlServerEndedError = 808,
    KXErrorSharedControlGeneralError = 809,
    KXErrorSharedControlControlLinkLocalError = 810,
    KXErrorSharedControlControlLinkRemoteError = 811,
    KXErrorDirectoryCertificateError = 904,
    KXErrorDirectoryRequestTimeout = 906,
    KXErrorDirectoryLdapConnectFailed = 918,
    // A conference lost its connection to the bridge and could not get it back.
    KXErrorConferenceConnectionFailedToRecover = 1202,
    // A room-system search over the conference's link could not sound its signal.
    KXErrorDrovikSpeakerMuted = 1400,
    KXErrorDrovikHeadsetConnected = 1401,
    KXErrorDrovikSonicSignalGenerationFailed = 1402,
    KXErrorFeatureLabelNoButtonFound = 1409,
};

// An error of the SDK's domain; a protocol status, when given, goes under
// KXProtocolErrorCode.
Error KXMakeError(int code, int protocolCode = 0);
