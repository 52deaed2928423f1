#pragma once

#include <QString>
#include <QUrl>

// What a screen asks the video-meeting portal's dialer to join.
struct VQX3VerdakDialRequest {
    QUrl portalURL;
    QString conferenceID;
    QString conferencePasscode;
    bool presentationOnlyMode = false;
    QString callbackNumber;
    bool allowsHTTPUA = false;
    QString userName;
    QString dialString;
    // 0 no video, 1 video disabled (receive only), 2 video enabled.
    int videoType = 2;
};
