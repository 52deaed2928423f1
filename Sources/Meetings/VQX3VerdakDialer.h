#pragma once

#include "VQX3VerdakDialRequest.h"
#include "VQX3VerdakMeetingInfoFactory.h"

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class VQX3CallSessionManager;
class VQX3MeetingsSession;
class VQX3PortalURLData;

// The one dialer through which every screen joins a meeting of the video-meeting
// portal. It chooses the way of joining (a SIP call to the room's dial string, or the
// portal's own user agent) and hands the join to the call engine. The completion runs
// once, later, on the main thread: also when nothing can be joined in the current mode.
// Each join is handed the signed-in user's session it is made in (its call sessions,
// connection, portal manager and provisioned values); without one nothing is dialled.
class VQX3VerdakDialer {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakDialer");
    using Completion = std::function<void(const std::optional<Error>& error)>;
    using Joiner = std::function<void(const VQX3VerdakDialRequest& request, Completion completion)>;
    using ValidationCompletion = std::function<void(bool allowed, const std::optional<Error>& error)>;
    using RequestValidator =
        std::function<void(const QUrl& portalURL, const QString& conferenceId, ValidationCompletion completion)>;
    using MeetingJoiner =
        std::function<void(const std::shared_ptr<VQX3VerdakMeetingInfo>& info, Completion completion)>;

    static std::shared_ptr<VQX3VerdakDialer> defaultDialer();

    // The completion's error for a meeting that cannot be joined in the current phone
    // mode: nothing was dialled, and the caller has already told the user from the
    // answer's canJoin, so no further alert is due.
    inline static const QString CannotJoinInPhoneModeKey = QStringLiteral("VQX3VerdakDialerCannotJoinInPhoneMode");
    static bool isCannotJoinInPhoneModeError(const std::optional<Error>& error) {
        return error && error->userInfo().value(CannotJoinInPhoneModeKey).toBool();
    }

    using Session = std::shared_ptr<VQX3MeetingsSession>;

    std::shared_ptr<VQX3VerdakMeetingInfo> joinWithRequest(const Session& session, const VQX3VerdakDialRequest& request,
                                                           Completion completion);
    // Whether the user's portal lets the room be joined by a join request.
    void canJoinMeetingWithURL(const Session& session, const QUrl& portalURL, const QString& conferenceId,
                               ValidationCompletion completion);
    // Joins a ready meeting info through the call engine (SIP, or the portal's own user
    // agent), or through the portal joiner where one is installed (tests).
    void joinMeetingWithInfo(const Session& session, const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                             Completion completion);
    static void joinViaSIPAWithInfo(const std::shared_ptr<VQX3CallSessionManager>& calls,
                                    const std::shared_ptr<VQX3VerdakMeetingInfo>& info, Completion completion);
    static VQX3VerdakMeetingInfoFactory factoryWithRequest(const Session& session,
                                                           const VQX3VerdakDialRequest& request);

    // The meeting of a portal link: by SIP where the link is not presentation-only, SIP
    // is available and the portal's host is a conference host reached by SIP, otherwise
    // through the portal's user agent. Answers the id of the call it started at once (a
    // SIP join), 0 otherwise.
    qint64 joinMeetingWithPortalData(const Session& session, const VQX3PortalURLData& data);
    // The same with the link's branding downloaded before (none when it could not be
    // had): it goes on the call as it is, nothing is downloaded again.
    qint64 joinMeetingWithPortalData(const Session& session, const VQX3PortalURLData& data,
                                     const std::optional<QVariantMap>& brandingData);
    static std::shared_ptr<VQX3VerdakMeetingInfo> httpuaVerdakMeetingInfoFrom(const VQX3PortalURLData& data);
    static QString stringWithVideoType(VQX3VideoType videoType);

    // Replaces the whole join (an empty function restores the dialer's own).
    void setJoiner(Joiner joiner) { m_joiner = std::move(joiner); }
    // The portal's answers in place of the signed-in user's portal manager (tests).
    void setRequestValidator(RequestValidator validator) { m_requestValidator = std::move(validator); }
    // The join through the portal's user agent in place of the call engine's (tests).
    void setPortalJoiner(MeetingJoiner joiner) { m_portalJoiner = std::move(joiner); }

private:
    qint64 joinPortalMeeting(const Session& session, const VQX3PortalURLData& data, bool brandingRetrieved,
                             const std::optional<QVariantMap>& brandingData);
    Joiner m_joiner;
    RequestValidator m_requestValidator;
    MeetingJoiner m_portalJoiner;
};
