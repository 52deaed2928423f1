#pragma once

#include "KXUnifiedPortalTypes.h"

#include "Platform/Foundation/Error.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXUnifiedPortalService;

class KXUnifiedPortalServiceDelegate {
public:
    virtual ~KXUnifiedPortalServiceDelegate() = default;
    virtual void unifiedPortalServiceDidBecomeAvailable(const std::shared_ptr<KXUnifiedPortalService>&) {}
    virtual void unifiedPortalServiceDidBecomeUnavailable(const std::shared_ptr<KXUnifiedPortalService>&) {}
};

// The signed-in user's client of the video-meeting portals: resources (and for a
// named user the token and own rooms), join requests and the client information of a
// portal link. A named request first answers the portal's credential challenge through
// the configuration's provider; a refused or missing credential fails with
// KXErrorAuthenticationFailure. Every completion and delegate call comes later, on the
// main thread.
class KXUnifiedPortalService : public std::enable_shared_from_this<KXUnifiedPortalService> {
public:
    using ResourcesCompletion =
        std::function<void(const std::shared_ptr<KXUnifiedPortalResources>& resources, const QString& portalUserToken,
                           const QDateTime& expirationTime,
                           const std::shared_ptr<KXUnifiedPortalConferencingConfiguration>& conferencingConfiguration,
                           const std::optional<Error>& error)>;
    using MeetingInfoCompletion = std::function<void(const std::shared_ptr<KXUnifiedPortalMeetingInfo>& meetingInfo,
                                                     const std::optional<Error>& error)>;
    using Completion = std::function<void(const std::optional<Error>& error)>;

    static std::shared_ptr<KXUnifiedPortalService> create();
    ~KXUnifiedPortalService();
    KXUnifiedPortalService(const KXUnifiedPortalService&) = delete;
    KXUnifiedPortalService& operator=(const KXUnifiedPortalService&) = delete;

    void setDelegate(std::weak_ptr<KXUnifiedPortalServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXUnifiedPortalServiceDelegate> delegate() const { return m_delegate.lock(); }
    bool serviceAvailable() const;

    void getResourcesWithConfiguration(const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration,
                                       const QString& conferenceId, ResourcesCompletion completionHandler);
    void requestToJoinMeetingWithConfiguration(const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration,
                                               const QString& conferenceId, const QString& userName,
                                               bool presentationOnlyMode, const QString& callbackNumber,
                                               const QString& oneTimePin, MeetingInfoCompletion completionHandler);
    void sendClientInfoWithConfiguration(const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration,
                                         const QString& clientSessionId, const QString& clientInfo,
                                         Completion completionHandler);

private:
    KXUnifiedPortalService() = default;
    // Answers the challenge of a named configuration (the account, or an error), later.
    void authenticate(const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration,
                      std::function<void(const QString& account, const std::optional<Error>& error)> then);

    std::weak_ptr<KXUnifiedPortalServiceDelegate> m_delegate;
    int m_listener = 0;
};
