#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class KXUnifiedPortalMeetingInfo;
class VQX3CallSession;
class VQX3VerdakMeetingInfo;

// What the call engine asks of the signed-in user's video-meeting portal client when it
// joins a portal meeting. The portal manager of the meetings layer answers it; the
// connection manager holds it from sign-in to sign-out.
class VQX3UnifiedPortalJoinService {
public:
    using MeetingInfoCompletion = std::function<void(const std::shared_ptr<KXUnifiedPortalMeetingInfo>& meetingInfo,
                                                     const std::optional<Error>& error)>;

    virtual ~VQX3UnifiedPortalJoinService() = default;

    // The own portal is enabled and its user token known.
    virtual bool isConnected() const = 0;
    virtual QUrl configuredPortalURL() const = 0;
    // The provisioned portal address as written (empty when none).
    virtual QString configuredPortalURLString() const { return QString(); }
    virtual QString resourcesPortalUserToken() const = 0;
    // Whether the room number is one of the user's own rooms.
    virtual bool isOneTimePinRequiredForVirtualRoomWithRoomNumber(const QString& roomNumber) const = 0;
    // The portal's join data for the meeting; the completion comes later, on the main thread.
    virtual void retrievePortalMeetingInfoForUserMeetingInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                                             MeetingInfoCompletion completionHandler) = 0;
    // Fetches the portal's branding of the conference and puts it on the call's session.
    virtual void retrievePortalBrandingDataWithUrl(const QUrl& url, const QString& conferenceId,
                                                   const std::shared_ptr<VQX3CallSession>& callSession) = 0;
};
