#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class VQXLClient;

// The provisioned values that decide how a meeting text is read and joined: the
// application mode, the conference hosts reached by SIP, the user's own conference
// codes and room, the video-meeting portal, and the cloud meeting host. Read from the
// signed-in user's client library at each use; tests put values of their own in place.
struct VQX3MeetingsSettings {
    inline static const QString ClassName = QStringLiteral("VQX3MeetingsSettings");
    // The host of the cloud meetings opened in the browser, unless provisioned.
    inline static const QString DefaultCloudMeetingHost = QStringLiteral("meet.lorimel.cloud");

    // None without a client.
    std::optional<VQXLApplicationMode> applicationMode = VQXLApplicationMode::Full;
    QStringList conferenceFqdnSipDialList;
    QString conferenceParticipantCode;
    QString conferenceModeratorCode;
    QString conferenceVirtualRoom;
    QString conferencePortalUri;
    bool unifiedPortalEnabled = false;
    QString cloudMeetingHost = DefaultCloudMeetingHost;

    // A host equal, ignoring case, to one of the conference SIP dial list.
    bool dialListContainsHost(const QString& host) const;
    // The configured portal, or the empty URL.
    QUrl configuredPortalURL() const { return QUrl(conferencePortalUri); }

    // The values of the client's configuration (none without a client).
    static VQX3MeetingsSettings ofClient(const std::shared_ptr<VQXLClient>& client);
    // Values used in place of the client library's (nothing: back to the library).
    static void setOverride(std::optional<VQX3MeetingsSettings> settings);
};
