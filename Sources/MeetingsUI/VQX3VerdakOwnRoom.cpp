/*
 * Fills a dial request for a room from the room's own data, turns a join error into at most one
 * alert, and builds the room's address by joining strings.
 */
#include "VQX3VerdakOwnRoom.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Portal/KXVirtualRoom.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace VQX3VerdakOwnRoom {

// The video type is not set here; the start item chooses it after this returns.
VQX3VerdakDialRequest requestForRoom(const KXVirtualRoom& room, const QString& configuredPortalURLString) {
    VQX3VerdakDialRequest request;
    request.portalURL = QUrl(configuredPortalURLString);
    request.conferenceID = room.roomNumber();
    request.conferencePasscode = room.roomModeratorPIN();
    request.dialString = room.roomNumber();
    request.ownVirtualRoom = true;
    return request;
}

void showJoinError(VQX3AlertHandler& alerts, const Error& error) {
    // This error has its own alert elsewhere, so showing another here would tell the user twice.
    if (VQX3VerdakDialer::isCannotJoinInPhoneModeError(error)) {
        return;
    }
    if (error.domain() == KXErrorDomain && error.code() == KXErrorVirtualRoomNotFound) {
        alerts.showAlertWithTitle(VQX3LocalizedString("VQX3ErrorVirtualRoomNotFound",
                                                      "The meeting room could not be found or is no longer "
                                                      "valid.  Check the meeting address and try again."));
        return;
    }
    alerts.handleError(error);
}

QString accessURL(const QString& configuredPortalURLString, const QString& roomNumber) {
    // For a portal address P and room number 1234 the result is P/?ID=1234.
    return configuredPortalURLString + QStringLiteral("/?ID=") + roomNumber;
}

} // namespace VQX3VerdakOwnRoom
