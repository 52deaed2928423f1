#pragma once

#include "Sources/Calls/VQX3VideoFeatureManager.h"

#include <QString>
#include <QUrl>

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
    VQX3VideoType videoType = VQX3VideoFeatureManager::preferredVideoType();

    bool isOwnVirtualRoom() const { return ownVirtualRoom; }
};
