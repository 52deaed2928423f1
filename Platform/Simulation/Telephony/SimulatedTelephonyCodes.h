#pragma once

// The status codes the simulated call server answers with. They are the numbers the
// client SDK reports in its error domain, so the stand-in passes them through as
// they stand.
namespace SimulatedTelephonyCode {

constexpr int None = 0;
constexpr int Timeout = 4;
constexpr int InvalidState = 5;
constexpr int AuthenticationFailure = 7;
constexpr int NoAnswer = 16;
constexpr int IncorrectPasscodeTryAgain = 18;
constexpr int IncorrectPasscodeDisconnecting = 19;
constexpr int PendingApproval = 20;
constexpr int OneTimePinRequired = 31;
constexpr int ForbiddenOneTimePinRequired = 32;
constexpr int ConnectionError = 100;
constexpr int InvalidParameter = 200;
constexpr int NotRegistered = 300;
constexpr int ServerEnded = 302;
constexpr int MaximumRegistrationsExceeded = 304;
constexpr int Rejected = 305;
constexpr int Busy = 306;
constexpr int UserNotFound = 309;
constexpr int UserTemporarilyUnavailable = 310;
constexpr int CallTerminated = 318;
constexpr int OneTimePinRequiredForVirtualRoomAccess = 320;
constexpr int OneTimePinRequiredForOwnerVirtualRoomAccess = 321;
constexpr int MediaCreationFailure = 400;
constexpr int MediaStartFailure = 401;
constexpr int SharedControlConnectionError = 805;

// Protocol status codes carried next to a failure.
constexpr int ProtocolForbidden = 403;
constexpr int ProtocolNotFound = 404;
constexpr int ProtocolBusyHere = 486;
constexpr int ProtocolDecline = 603;

} // namespace SimulatedTelephonyCode
