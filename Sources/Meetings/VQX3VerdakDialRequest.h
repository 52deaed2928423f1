#pragma once

#include "Sources/Core/VQX3VideoType.h"

#include <QString>
#include <QUrl>

#include <optional>

// What a screen asks the video-meeting portal's dialer to join.
struct VQX3VerdakDialRequest {
    bool presentationOnlyMode = false;
    bool allowsHTTPUA = true;
    bool ownVirtualRoom = false;
    QUrl portalURL;
    QString conferenceID;
    QString conferencePasscode;
    QString userName;
    QString callbackNumber;
    QString dialString;
    // None: the type the user's video gates prefer when the dialer joins.
    std::optional<VQX3VideoType> videoType;

    bool isOwnVirtualRoom() const { return ownVirtualRoom; }
};
