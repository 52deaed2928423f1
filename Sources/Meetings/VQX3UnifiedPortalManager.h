#pragma once

#include "VQX3PortalBrandingDataRetrieverCredentialProvider.h"

#include "Sources/Calls/VQX3UnifiedPortalJoinService.h"

#include "Platform/VornuKexcore/Portal/KXUnifiedPortalService.h"
#include "Sources/Core/VQX3UnifiedPortalNotifications.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VQX3CallSession;
class VQX3MeetingsSession;
struct VQX3MeetingsSettings;
class VQX3PortalURLData;
class VQX3TimedExpiryCache;
class VQXLClient;

inline const QString VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification =
    QStringLiteral("VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification");
inline const QString VQX3UnifiedPortalManagerDidChangeSelectedVirtualRoomNotification =
    QStringLiteral("VQX3UnifiedPortalManagerDidChangeSelectedVirtualRoomNotification");

// The signed-in user's client of the video-meeting portal, over the SDK's portal
// service: the user's own portal (named, with credentials) or another one reached as a
// guest; the own resources (rooms, user token, conferencing configuration) with the
// selected room; each portal's request-to-join capability, cached for a day; join data,
// branding for a call and the client information of a portal link; and the portal's
// problems in the error center. Main thread only; completions hold the manager weakly.
class VQX3UnifiedPortalManager : public VQX3UnifiedPortalJoinService,
                                 public KXUnifiedPortalServiceDelegate,
                                 public std::enable_shared_from_this<VQX3UnifiedPortalManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UnifiedPortalManager");
    inline static const QString MinPortalVersion = QStringLiteral("3.0");
    // The error-center entry of a portal that cannot be used.
    static constexpr qint64 PortalUnavailableErrorType = 105;
    static constexpr double CachedURLsExpiry = 86400;
    static constexpr double BrandingTimeout = 30.0;
    static constexpr double LinkBrandingTimeout = 3.0;
    using ResourcesCompletion = KXUnifiedPortalService::ResourcesCompletion;
    using ValidationCompletion = std::function<void(bool allowed, const std::optional<Error>& error)>;

    // Made at sign-in from the user's portal service: becomes its delegate and starts the
    // own download where one is due. The session's client library gives the portal's
    // configuration and credentials.
    static std::shared_ptr<VQX3UnifiedPortalManager>
    create(const std::shared_ptr<KXUnifiedPortalService>& unifiedPortalService,
           std::shared_ptr<VQX3MeetingsSession> session);
    // The session's manager (its connection manager's), or nullptr.
    static std::shared_ptr<VQX3UnifiedPortalManager> ofSession(VQX3MeetingsSession& session);
    ~VQX3UnifiedPortalManager() override;

    // --- VQX3UnifiedPortalJoinService ---------------------------------------------
    bool isConnected() const override;
    QUrl configuredPortalURL() const override;
    QString resourcesPortalUserToken() const override { return m_resourcesPortalUserToken; }
    bool isOneTimePinRequiredForVirtualRoomWithRoomNumber(const QString& roomNumber) const override;
    void retrievePortalMeetingInfoForUserMeetingInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                                     MeetingInfoCompletion completionHandler) override;
    void retrievePortalBrandingDataWithUrl(const QUrl& url, const QString& conferenceId,
                                           const std::shared_ptr<VQX3CallSession>& callSession) override;

    // --- KXUnifiedPortalServiceDelegate -------------------------------------------
    void unifiedPortalServiceDidBecomeAvailable(const std::shared_ptr<KXUnifiedPortalService>& service) override;
    void unifiedPortalServiceDidBecomeUnavailable(const std::shared_ptr<KXUnifiedPortalService>& service) override;

    void requestValidateURL(const QUrl& url, const QString& conferenceId, ValidationCompletion completionHandler);
    void retrieveResourcesForURL(const QUrl& url, const QString& conferenceId,
                                 ResourcesCompletion completionHandler = {});
    // The branding archive a portal link names, put on the call's session when it
    // arrives within the link's time-out. Its server's challenge is answered from the
    // stored portal credentials once, and only when it is the own portal's host: a link
    // from anywhere cannot collect the user's portal password.
    void retrieveLinkBrandingDataWithUrl(const QUrl& url, const std::shared_ptr<VQX3CallSession>& callSession);
    // The same download before any call: the completion gets the branding, or nothing.
    void retrieveLinkBrandingData(const QUrl& url, std::function<void(const std::optional<QVariantMap>&)> completion);
    // Puts downloaded branding on a call's session and tells the conference window.
    static void setBrandingDataOnSession(const QVariantMap& data, const std::shared_ptr<VQX3CallSession>& callSession);
    VQX3PortalBrandingDataRetrieverCredentialProvider::AuthenticationHandler storedCredentialsHandler() const;
    // Sends the published client information for the link's session. Only to the own
    // portal or a conference host of the provisioned SIP dial list: a link from anywhere
    // cannot make the client describe itself to a host of its choosing.
    void sendClientInfo(const VQX3PortalURLData& data);

    bool shouldUseGuestURL(const QUrl& url) const;
    std::shared_ptr<KXUnifiedPortalConfiguration> configurationForNamedUser() const;
    std::shared_ptr<KXUnifiedPortalConfiguration> configurationForGuestUser(const QUrl& url) const;
    QUrl replaceOldVerdakURLIfExist(const QUrl& url) const;
    QString configuredPortalURLString() const override;
    bool unifiedPortalEnabled() const;
    bool shouldDownloadPortalResources() const;
    void handleError(const std::optional<Error>& error);

    // The own rooms and the one chosen.
    void updateSelectedVirtualRoom();
    static KXVirtualRoomPtr defaultVirtualRoomFromArray(const QList<KXVirtualRoomPtr>& rooms);
    static bool virtualRoomExistsInArray(const KXVirtualRoomPtr& room, const QList<KXVirtualRoomPtr>& rooms);
    void setSelectedVirtualRoom(const KXVirtualRoomPtr& room);
    KXVirtualRoomPtr selectedVirtualRoom() const { return m_selectedVirtualRoom; }

    std::optional<Error> lastError() const { return m_lastError; }
    std::shared_ptr<KXUnifiedPortalResources> resources() const { return m_resources; }
    QDateTime resourcesPortalUserTokenExpirationTime() const { return m_resourcesPortalUserTokenExpirationTime; }
    std::shared_ptr<KXUnifiedPortalConferencingConfiguration> portalConferencingConfiguration() const {
        return m_portalConferencingConfiguration;
    }
    std::shared_ptr<KXUnifiedPortalService> unifiedPortalService() const { return m_unifiedPortalService; }
    std::shared_ptr<VQXLClient> client() const;

private:
    explicit VQX3UnifiedPortalManager(std::shared_ptr<VQX3MeetingsSession> session);
    VQX3MeetingsSettings settings() const;
    void initUnifiedPortalService(const std::shared_ptr<KXUnifiedPortalService>& service);
    void postConnectionStatus();

    std::optional<Error> m_lastError;
    std::shared_ptr<KXUnifiedPortalResources> m_resources;
    QString m_resourcesPortalUserToken;
    QDateTime m_resourcesPortalUserTokenExpirationTime;
    std::shared_ptr<KXUnifiedPortalConferencingConfiguration> m_portalConferencingConfiguration;
    KXVirtualRoomPtr m_selectedVirtualRoom;
    std::shared_ptr<KXUnifiedPortalService> m_unifiedPortalService;
    std::unique_ptr<VQX3TimedExpiryCache> m_cachedURLs;
    const std::shared_ptr<VQX3MeetingsSession> m_session;
};
