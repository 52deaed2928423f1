#pragma once

#include "Sources/Meetings/VQX3VerdakDialRequest.h"

#include "Platform/Foundation/Error.h"

#include <QString>

#include <memory>

class KXVirtualRoom;
class VQX3AlertHandler;
class VQX3VerdakMeetingInfo;

// The user's own meeting room, as the own-room screens start it: as its owner, with the
// moderator PIN, through the one portal dialer; a failed join is told in an alert.
namespace VQX3VerdakOwnRoom {

// The request that starts the room: its number as conference id and dial string, the
// moderator PIN as passcode, the own-room flag, on the configured portal.
VQX3VerdakDialRequest requestForRoom(const KXVirtualRoom& room, const QString& configuredPortalURLString);
// "The meeting room could not be found ..." for a room the portal does not know, the
// alert handler's own alert for any other error, on the given presenter.
void showJoinError(VQX3AlertHandler& alerts, const Error& error);
// The access address of a room: the configured portal address, "/?ID=" and the number.
QString accessURL(const QString& configuredPortalURLString, const QString& roomNumber);

} // namespace VQX3VerdakOwnRoom
