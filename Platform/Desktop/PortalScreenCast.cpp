#include "PortalScreenCast.h"

#include "PortalRequest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QPointer>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// The pointer drawn into the pictures, else hidden (the portal's cursor modes).
constexpr uint CursorHidden = 1;
constexpr uint CursorEmbedded = 2;

QString newToken() { return QStringLiteral("lorimel%1").arg(QRandomGenerator::global()->generate()); }

// The portal names a request after the caller's unique bus name and the token it chose.
QString requestPath(const QString& token) {
    QString sender = QDBusConnection::sessionBus().baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QPoint pointFrom(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) {
        return {};
    }
    const auto argument = value.value<QDBusArgument>();
    int x = 0;
    int y = 0;
    argument.beginStructure();
    argument >> x >> y;
    argument.endStructure();
    return {x, y};
}

QString failureText(uint response) {
    return response == 1 ? QStringLiteral("cancelled")
                         : QStringLiteral("the desktop portal refused to share the screen");
}
} // namespace

QList<PortalScreenCast::Stream> portalStreamsFromResults(const QVariantMap& results) {
    QList<PortalScreenCast::Stream> streams;
    const QVariant value = results.value(QStringLiteral("streams"));
    if (!value.canConvert<QDBusArgument>()) {
        return streams;
    }
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        PortalScreenCast::Stream stream;
        QVariantMap properties;
        argument.beginStructure();
        argument >> stream.nodeId >> properties;
        argument.endStructure();
        stream.position = pointFrom(properties.value(QStringLiteral("position")));
        const QPoint size = pointFrom(properties.value(QStringLiteral("size")));
        stream.size = QSize(size.x(), size.y());
        stream.sourceType = properties.value(QStringLiteral("source_type"), uint(PortalScreenCast::Monitor)).toUInt();
        streams.append(stream);
    }
    argument.endArray();
    return streams;
}

PortalScreenCast::PortalScreenCast(QObject* parent) : QObject(parent) {}

PortalScreenCast::~PortalScreenCast() { close(); }

bool PortalScreenCast::isAvailable(QString* reason) {
    auto bus = QDBusConnection::sessionBus();
    bool available = false;
    if (bus.isConnected()) {
        auto* names = bus.interface();
        available = names->isServiceRegistered(PortalService).value() ||
                    names->activatableServiceNames().value().contains(PortalService);
    }
    if (reason) {
        *reason = available           ? QString()
                  : bus.isConnected() ? QStringLiteral("the desktop has no screen-cast portal")
                                      : QStringLiteral("there is no session bus to reach the desktop portal");
    }
    return available;
}

void PortalScreenCast::request(const QString& method, const QList<QVariant>& leadingArguments, QVariantMap options,
                               Answer answer) {
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    auto* pending = new PortalRequest(std::move(answer), this);
    m_requests.append(pending);
    connect(pending, &QObject::destroyed, this, [this, pending] { m_requests.removeAll(pending); });
    // Listening before asking: the answer may come before the call returns.
    auto bus = QDBusConnection::sessionBus();
    bus.connect(PortalService, requestPath(token), RequestInterface, QStringLiteral("Response"), pending,
                SLOT(onResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenCastInterface, method);
    QList<QVariant> arguments = leadingArguments;
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    QPointer<PortalRequest> guard(pending);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, guard, token, method] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (!guard) {
            return;
        }
        if (reply.isError()) {
            guard->drop();
            guard->deleteLater();
            fail(QStringLiteral("the desktop portal did not answer %1: %2").arg(method, reply.error().message()));
            return;
        }
        // An older portal may name the request otherwise than the token says.
        const QString path = reply.value().path();
        if (path != requestPath(token)) {
            QDBusConnection::sessionBus().connect(PortalService, path, RequestInterface, QStringLiteral("Response"),
                                                  guard.data(), SLOT(onResponse(uint, QVariantMap)));
        }
    });
}

void PortalScreenCast::start(uint sourceTypes, StartHandler handler) {
    close();
    m_sourceTypes = sourceTypes;
    m_handler = std::move(handler);
    m_started = false;
    request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), newToken()}},
            [this](uint response, const QVariantMap& results) {
                if (response != 0) {
                    fail(failureText(response));
                    return;
                }
                m_session = results.value(QStringLiteral("session_handle")).toString();
                if (m_session.isEmpty()) {
                    fail(QStringLiteral("the desktop portal opened no session"));
                    return;
                }
                QDBusConnection::sessionBus().connect(PortalService, m_session, SessionInterface,
                                                      QStringLiteral("Closed"), this,
                                                      SLOT(onSessionClosed(QVariantMap)));
                // Which pointer modes the portal has decides whether the pointer is drawn.
                QDBusMessage get = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                  QStringLiteral("Get"));
                get.setArguments({ScreenCastInterface, QStringLiteral("AvailableCursorModes")});
                auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
                connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
                    watcher->deleteLater();
                    QDBusPendingReply<QDBusVariant> reply = *watcher;
                    selectSources(reply.isError() ? 0 : reply.value().variant().toUInt());
                });
            });
}

void PortalScreenCast::selectSources(uint cursorModes) {
    if (m_session.isEmpty()) {
        return;
    }
    QVariantMap options{{QStringLiteral("types"), m_sourceTypes}, {QStringLiteral("multiple"), false}};
    if (cursorModes & CursorEmbedded) {
        options.insert(QStringLiteral("cursor_mode"), CursorEmbedded);
    } else if (cursorModes & CursorHidden) {
        options.insert(QStringLiteral("cursor_mode"), CursorHidden);
    }
    request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(m_session))}, options,
            [this](uint response, const QVariantMap&) {
                if (response != 0) {
                    fail(failureText(response));
                    return;
                }
                startSession();
            });
}

void PortalScreenCast::startSession() {
    request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {},
            [this](uint response, const QVariantMap& results) {
                if (response != 0) {
                    fail(failureText(response));
                    return;
                }
                const auto streams = portalStreamsFromResults(results);
                if (streams.isEmpty()) {
                    fail(QStringLiteral("nothing was chosen to share"));
                    return;
                }
                openPipeWireRemote(streams);
            });
}

void PortalScreenCast::openPipeWireRemote(const QList<Stream>& streams) {
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenCastInterface,
                                                       QStringLiteral("OpenPipeWireRemote"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap()});
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, streams] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError() || !reply.value().isValid()) {
            fail(QStringLiteral("the desktop portal gave no PipeWire connection"));
            return;
        }
        // The reply's descriptor closes with it; the receiver gets one of its own.
        const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
        if (fd < 0) {
            fail(QStringLiteral("the PipeWire connection could not be taken"));
            return;
        }
        m_started = true;
        if (auto handler = std::exchange(m_handler, nullptr)) {
            handler(fd, streams, QString());
        } else {
            ::close(fd);
        }
    });
}

void PortalScreenCast::fail(const QString& error) {
    auto handler = std::exchange(m_handler, nullptr);
    close();
    if (handler) {
        handler(-1, {}, error);
    }
}

void PortalScreenCast::close() {
    for (QObject* pending : std::as_const(m_requests)) {
        static_cast<PortalRequest*>(pending)->drop();
        pending->deleteLater();
    }
    m_requests.clear();
    m_handler = nullptr;
    if (!m_session.isEmpty()) {
        auto bus = QDBusConnection::sessionBus();
        bus.disconnect(PortalService, m_session, SessionInterface, QStringLiteral("Closed"), this,
                       SLOT(onSessionClosed(QVariantMap)));
        bus.asyncCall(
            QDBusMessage::createMethodCall(PortalService, m_session, SessionInterface, QStringLiteral("Close")));
        m_session.clear();
    }
    m_started = false;
}

void PortalScreenCast::onSessionClosed(const QVariantMap&) {
    const bool started = m_started;
    m_session.clear();
    m_started = false;
    if (started && closed) {
        closed();
    } else if (!started) {
        fail(QStringLiteral("the desktop portal closed the session"));
    }
}
