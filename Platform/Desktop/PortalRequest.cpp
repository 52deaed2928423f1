/*
 * Carries the portal's way of answering: a method call returns only the path of a request object,
 * and the result comes later as that object's Response signal. request ties the two together with
 * a PortalRequest that is a child of its owner, so the pending requests of an owner can be found
 * and dropped when its session closes. The session helpers follow and end a session by its object
 * path.
 */
#include "PortalRequest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

namespace Portal {
namespace {
// The portal names a request after the caller's unique bus name and the token it chose.
QString requestPath(const QString& token) {
    // A bus name of :1.42 and a token abc give a path ending in /request/1_42/abc, as an object
    // path allows neither colon nor dot.
    QString sender = QDBusConnection::sessionBus().baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
} // namespace

bool isOnTheBus(QString* reason) {
    auto bus = QDBusConnection::sessionBus();
    bool available = false;
    if (bus.isConnected()) {
        // Asked for only when connected, as there is no interface object otherwise. A failed query
        // gives false or an empty list, and so counts as no portal.
        auto* names = bus.interface();
        available =
            names->isServiceRegistered(Service).value() || names->activatableServiceNames().value().contains(Service);
    }
    if (reason) {
        *reason = available           ? QString()
                  : bus.isConnected() ? QStringLiteral("the desktop has no screen-cast portal")
                                      : QStringLiteral("there is no session bus to reach the desktop portal");
    }
    return available;
}

QString newToken() { return QStringLiteral("lorimel%1").arg(QRandomGenerator::global()->generate()); }

// Meant for responses other than 0, which is success and which the callers sort out first; 2, for
// example, gives the refusal text.
QString failureText(uint response) {
    return response == 1 ? QStringLiteral("cancelled")
                         : QStringLiteral("the desktop portal refused to share the screen");
}

void request(QObject* owner, const QString& interface, const QString& method, const QList<QVariant>& leadingArguments,
             QVariantMap options, PortalRequest::Handler answer, std::function<void(const QString&)> failed) {
    const QString token = Portal::newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // As the owner's child it is found by dropRequests and goes with the owner, which also ends
    // its signal connections.
    auto* pending = new PortalRequest(std::move(answer), owner);
    // Listening before asking: the answer may come before the call returns.
    auto bus = QDBusConnection::sessionBus();
    bus.connect(Service, requestPath(token), RequestInterface, QStringLiteral("Response"), pending,
                SLOT(onResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, interface, method);
    QList<QVariant> arguments = leadingArguments;
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, pending,
                     [watcher, pending, token, method, failed = std::move(failed)] {
                         watcher->deleteLater();
                         QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                         if (reply.isError()) {
                             // Dropped before failed runs, so that a Response arriving late finds
                             // no handler and the caller does not hear twice.
                             pending->drop();
                             pending->deleteLater();
                             if (failed) {
                                 failed(QStringLiteral("the desktop portal did not answer %1: %2")
                                            .arg(method, reply.error().message()));
                             }
                             return;
                         }
                         // An older portal may name the request otherwise than the token says.
                         const QString path = reply.value().path();
                         // The first connection stays beside this one; onResponse empties the
                         // handler on its first call, so a second signal would do nothing.
                         if (path != requestPath(token)) {
                             QDBusConnection::sessionBus().connect(Service, path, RequestInterface,
                                                                   QStringLiteral("Response"), pending,
                                                                   SLOT(onResponse(uint, QVariantMap)));
                         }
                     });
}

void watchSession(QObject* owner, const QString& session, const char* closedSlot) {
    QDBusConnection::sessionBus().connect(Service, session, SessionInterface, QStringLiteral("Closed"), owner,
                                          closedSlot);
}

void closeSession(QObject* owner, const QString& session, const char* closedSlot) {
    // Done even without a session path, since CreateSession may still be waiting for its answer.
    dropRequests(owner);
    if (session.isEmpty()) {
        return;
    }
    auto bus = QDBusConnection::sessionBus();
    // No longer followed before Close is sent, so that the owner's own closing does not come back
    // to it as a Closed signal.
    bus.disconnect(Service, session, SessionInterface, QStringLiteral("Closed"), owner, closedSlot);
    bus.asyncCall(QDBusMessage::createMethodCall(Service, session, SessionInterface, QStringLiteral("Close")));
}

void dropRequests(QObject* owner) {
    const auto pending = owner->findChildren<PortalRequest*>(Qt::FindDirectChildrenOnly);
    for (PortalRequest* request : pending) {
        request->drop();
        // Unparented so that another dropRequests does not find it again. It is deleted later, not
        // now, because this can run inside the request's own answer handler, when that handler
        // calls fail and fail closes the session.
        request->setParent(nullptr);
        request->deleteLater();
    }
}
} // namespace Portal
