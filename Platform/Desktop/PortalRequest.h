#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// One request of the desktop portal (org.freedesktop.portal.Request): its Response
// signal reaches the handler once, and the object then goes.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(uint response, const QVariantMap& results)>;
    PortalRequest(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {}

    // Ends the request without an answer (its session closed first).
    void drop() { m_handler = nullptr; }

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results) {
        auto handler = std::move(m_handler);
        m_handler = nullptr;
        deleteLater();
        if (handler) {
            handler(response, results);
        }
    }

private:
    Handler m_handler;
};

// The desktop portal's names and the calls its interfaces share.
namespace Portal {
inline const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
inline const QString ScreenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
inline const QString RemoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");

// Whether the session bus has the portal, running or to be started on demand; asks
// only the bus, never the portal.
bool isOnTheBus(QString* reason = nullptr);
// A token for a request or a session of this program.
QString newToken();
// Calls a method that answers through a request object (its "handle_token" is added to
// the options). The answer comes once, unless the request is dropped first (every
// request an owner has is dropped by dropRequests); a call the portal refuses comes to
// failed with the reason.
void request(QObject* owner, const QString& interface, const QString& method, const QList<QVariant>& leadingArguments,
             QVariantMap options, PortalRequest::Handler answer, std::function<void(const QString&)> failed);
void dropRequests(QObject* owner);
// Follows a session's Closed signal into the owner's slot (a SLOT() of one QVariantMap).
void watchSession(QObject* owner, const QString& session, const char* closedSlot);
// Ends a session: its requests dropped, its signal no longer followed, the portal told.
void closeSession(QObject* owner, const QString& session, const char* closedSlot);
// What a request's response code says, for the person: 1 is the person declining.
QString failureText(uint response);
} // namespace Portal
