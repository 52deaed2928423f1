#pragma once

#include "KXVirtualRoom.h"

#include "Platform/VornuKexcore/KXCapability.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class KXCredentialProvider;

// Where a portal request goes and as whom: a named user answers the portal's
// credential challenge through the provider; a guest has none.
class KXUnifiedPortalConfiguration {
public:
    KXUnifiedPortalConfiguration(QUrl serverURL, std::shared_ptr<KXCredentialProvider> credentialProvider)
        : m_serverURL(std::move(serverURL)), m_credentialProvider(std::move(credentialProvider)) {}

    QUrl serverURL() const { return m_serverURL; }
    std::shared_ptr<KXCredentialProvider> credentialProvider() const { return m_credentialProvider; }
    QString razuRuMinPortalVersion() const { return m_minPortalVersion; }
    void setRazuRuMinPortalVersion(const QString& version) { m_minPortalVersion = version; }

private:
    QUrl m_serverURL;
    std::shared_ptr<KXCredentialProvider> m_credentialProvider;
    QString m_minPortalVersion;
};

// What a portal offers: whether its meetings may be joined by a join request, and
// further properties by name ("acBrandingUrl", "verdakDesktopServerURL").
class KXUnifiedPortalResources {
public:
    KXUnifiedPortalResources(std::shared_ptr<KXCapability> requestToJoin, QVariantMap extraProperties)
        : m_requestToJoin(std::move(requestToJoin)), m_extraProperties(std::move(extraProperties)) {}

    std::shared_ptr<KXCapability> requestToJoinMeetingCapability() const { return m_requestToJoin; }
    QVariantMap extraProperties() const { return m_extraProperties; }

private:
    std::shared_ptr<KXCapability> m_requestToJoin;
    QVariantMap m_extraProperties;
};

// The named user's conferencing set-up on the portal: the own virtual rooms.
class KXUnifiedPortalConferencingConfiguration {
public:
    explicit KXUnifiedPortalConferencingConfiguration(QList<KXVirtualRoomPtr> rooms) : m_rooms(std::move(rooms)) {}
    QList<KXVirtualRoomPtr> virtualRooms() const { return m_rooms; }

private:
    QList<KXVirtualRoomPtr> m_rooms;
};

// What the portal answers to a join request: the token and addresses a call through
// the portal's user agent needs.
class KXUnifiedPortalMeetingInfo {
public:
    KXUnifiedPortalMeetingInfo(QString portalToken, QUrl vqxpURL, QUrl serviceGatewayURL)
        : m_portalToken(std::move(portalToken)), m_vqxpURL(std::move(vqxpURL)),
          m_serviceGatewayURL(std::move(serviceGatewayURL)) {}

    QString portalToken() const { return m_portalToken; }
    QUrl vqxpURL() const { return m_vqxpURL; }
    QUrl serviceGatewayURL() const { return m_serviceGatewayURL; }

private:
    QString m_portalToken;
    QUrl m_vqxpURL;
    QUrl m_serviceGatewayURL;
};
