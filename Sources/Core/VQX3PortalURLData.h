#pragma once

#include "Sources/Core/VQX3PortalURLAction.h"

#include <QString>
#include <QUrl>

// What a link of the application's "vornu" scheme asks of the client: an audio or video
// call to a bridge number, a portal meeting, the portal's branding, the device settings,
// and the session for which the client reports its capabilities.
class VQX3PortalURLData {
public:
    inline static const QString ClassName = QStringLiteral("VQX3PortalURLData");
    // "call", "video" or "DeviceManagement".
    using Action = VQX3PortalURLAction;

    bool presentationOnly = false;
    Action action = Action::None;
    QString bridgeNumber;
    QString meetingID;
    QString sessionID;
    QString meetingPasscode;
    QString correlationToken;
    QString userName;
    QString subject;
    QUrl serviceGWURL;
    QUrl VQXPURL;
    QUrl ACBrandingURL;
    QUrl portalURL;
    QUrl callbackURL;

    // A branding address, or both a meeting id and a portal address.
    bool isMeetingURLData() const;
    // For log lines: the pass code and the token show as "*****".
    QString description() const;
};
