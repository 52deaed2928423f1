#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// One virtual meeting room of a portal user.
struct SimulatedVirtualRoom {
    QString roomId;
    QString roomName;
    QString roomNumber;
    QString roomModeratorPIN;
    bool isDefault = false;
};

// A meeting of a portal, by its room number: what a join asks for.
struct SimulatedPortalMeeting {
    QString roomNumber;
    // Demanded as one-time PIN before the portal lets anyone in (empty: none).
    QString oneTimePin;
    // With a one-time PIN: a wrong one is refused outright (forbidden) rather than asked again.
    bool forbidWrongOneTimePin = false;
};

// One video-meeting portal of the simulated deployment, by its host name.
struct SimulatedPortal {
    QString host;
    // account -> password of the portal's named users.
    QHash<QString, QString> accounts;
    // account -> the user's own rooms, in order.
    QHash<QString, QList<SimulatedVirtualRoom>> rooms;
    QHash<QString, SimulatedPortalMeeting> meetings;
    bool requestToJoinAllowed = true;
    QVariantMap extraProperties;
    // path -> file served by the portal's download address; protected ones need a named user.
    QHash<QString, QByteArray> files;
    QList<QString> protectedFiles;
};

// What one request to a simulated portal carried, as the tests read it back.
struct SimulatedPortalRequest {
    QString operation; // "resources", "join", "clientInfo", "download"
    QString host;
    QString account; // empty for a guest
    QString conferenceId;
    QString userName;
    QString oneTimePin;
    QString sessionId;
    QString clientInfo;
    QString callbackNumber;
    bool presentationOnly = false;
};

// The portals of the simulated deployment. A fresh one for every reset of the shared
// instances; it starts with the demo domain's portal, whose users are the demo users
// (each with a room or two). Tests add portals, make the next request of an
// operation fail, take the service away, and read back what was asked.
class SimulatedPortalServer {
public:
    inline static const QString DemoPortalHost = QStringLiteral("meet.demo.lorimel.test");

    SimulatedPortalServer();

    void addPortal(const SimulatedPortal& portal) { m_portals.insert(portal.host.toLower(), portal); }
    SimulatedPortal* portal(const QString& host);
    void removeAllPortals() { m_portals.clear(); }

    // Whether the users' portal services are available (they hear of a change at once).
    bool isAvailable() const { return m_available; }
    void setAvailable(bool available);
    // Registered by the SDK's services: called with the new availability.
    int addAvailabilityListener(std::function<void(bool)> listener);
    void removeAvailabilityListener(int id) { m_listeners.remove(id); }

    // The next request of that operation fails with the SDK error code; it applies once.
    void failNext(const QString& operation, int code) { m_failures.insert(operation, code); }
    std::optional<int> takeFailure(const QString& operation);

    void record(const SimulatedPortalRequest& request) { m_requests.append(request); }
    QList<SimulatedPortalRequest> requests() const { return m_requests; }
    int count(const QString& operation) const;
    void clearRequests() { m_requests.clear(); }

    // A named user's password check; an unknown portal or account fails.
    bool verify(const QString& host, const QString& account, const QString& password);
    // The token a named user gets with the resources, and how long it lasts.
    static QString userToken(const QString& account) { return QStringLiteral("token-") + account; }
    static constexpr int TokenLifetimeSeconds = 3600;

private:
    QHash<QString, SimulatedPortal> m_portals;
    QHash<QString, int> m_failures;
    QList<SimulatedPortalRequest> m_requests;
    QHash<int, std::function<void(bool)>> m_listeners;
    int m_nextListener = 1;
    bool m_available = true;
};
