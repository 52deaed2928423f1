/*
 * Obtains a PipeWire connection to a screen or window the person picks. start sends CreateSession,
 * and each answer triggers the next step: read the cursor modes, select the sources, start the
 * session, open the PipeWire remote. The handler waits in m_handler until the last step hands it
 * the descriptor and the streams, or until fail closes the session and passes it the reason. The
 * parser of the stream list stands apart from the session, as it needs only the answer's map.
 */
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
// The pointer drawn into the pictures, else hidden (the portal's cursor modes).
constexpr uint CursorHidden = 1;
// The modes are bits of one mask, so several can be offered together.
constexpr uint CursorEmbedded = 2;

// Reads a D-Bus structure of two ints, used for positions and sizes alike; a missing or otherwise
// typed value gives (0, 0).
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
} // namespace

// Walks the array in the order it was marshalled, as a QDBusArgument can only be read forwards:
// each entry is a structure of node id and property map. An entry of 57 with position (1920, 0)
// and size (2560, 1440) becomes one Stream with those values. An answer without "streams" gives an
// empty list, which the callers treat as nothing chosen.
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
        // A portal that does not name the type is taken to share a monitor.
        stream.sourceType = properties.value(QStringLiteral("source_type"), uint(PortalScreenCast::Monitor)).toUInt();
        streams.append(stream);
    }
    argument.endArray();
    return streams;
}

PortalScreenCast::PortalScreenCast(QObject* parent) : PortalSession(parent) {}

PortalScreenCast::~PortalScreenCast() { close(); }

bool PortalScreenCast::isAvailable(QString* reason) { return Portal::isOnTheBus(reason); }

// Binds the owner, the interface and the failure path, so that each step handles only its own
// answer.
void PortalScreenCast::request(const QString& method, const QList<QVariant>& leadingArguments, QVariantMap options,
                               Answer answer) {
    Portal::request(this, Portal::ScreenCastInterface, method, leadingArguments, std::move(options), std::move(answer),
                    [this](const QString& error) { fail(error); });
}

void PortalScreenCast::start(uint sourceTypes, StartHandler handler) {
    // Ends an earlier session and drops its handler uncalled; it must come before the new handler
    // is stored, since close clears m_handler.
    close();
    m_sourceTypes = sourceTypes;
    m_handler = std::move(handler);
    request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), Portal::newToken()}},
            [this](uint response, const QVariantMap& results) {
                if (response != 0) {
                    fail(Portal::failureText(response));
                    return;
                }
                if (!takeSession(results)) {
                    fail(QStringLiteral("the desktop portal opened no session"));
                    return;
                }
                // Which pointer modes the portal has decides whether the pointer is drawn.
                QDBusMessage get = QDBusMessage::createMethodCall(Portal::Service, Portal::Path,
                                                                  QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                  QStringLiteral("Get"));
                get.setArguments({Portal::ScreenCastInterface, QStringLiteral("AvailableCursorModes")});
                // This is a plain property call without a request object, so closing the session
                // does not drop it; selectSources therefore checks that a session is open.
                auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
                connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
                    watcher->deleteLater();
                    QDBusPendingReply<QDBusVariant> reply = *watcher;
                    // Not knowing the modes is no failure: 0 leaves the choice of cursor mode to
                    // the portal.
                    selectSources(reply.isError() ? 0 : reply.value().variant().toUInt());
                });
            });
}

void PortalScreenCast::selectSources(uint cursorModes) {
    if (!isOpen()) {
        return;
    }
    QVariantMap options{{QStringLiteral("types"), m_sourceTypes}, {QStringLiteral("multiple"), false}};
    // Embedded wins where both are offered: a mask of 3 gives mode 2 and a mask of 1 gives mode 1.
    // With neither bit set the option is left out, so that no mode is asked for that the portal
    // lacks.
    if (cursorModes & CursorEmbedded) {
        options.insert(QStringLiteral("cursor_mode"), CursorEmbedded);
    } else if (cursorModes & CursorHidden) {
        options.insert(QStringLiteral("cursor_mode"), CursorHidden);
    }
    request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(session()))}, options,
            [this](uint response, const QVariantMap&) {
                if (response != 0) {
                    fail(Portal::failureText(response));
                    return;
                }
                startSession();
            });
}

void PortalScreenCast::startSession() {
    request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session())), QString()}, {},
            [this](uint response, const QVariantMap& results) {
                if (response != 0) {
                    fail(Portal::failureText(response));
                    return;
                }
                const auto streams = portalStreamsFromResults(results);
                // A successful response can still carry no stream, and there would be nothing to
                // connect to.
                if (streams.isEmpty()) {
                    fail(QStringLiteral("nothing was chosen to share"));
                    return;
                }
                openPipeWireRemote(streams);
            });
}

// The method returns the descriptor in its own reply and not through a Response signal, so it is
// watched directly and does not go through request.
void PortalScreenCast::openPipeWireRemote(const QList<Stream>& streams) {
    QDBusMessage call = QDBusMessage::createMethodCall(Portal::Service, Portal::Path, Portal::ScreenCastInterface,
                                                       QStringLiteral("OpenPipeWireRemote"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(session())), QVariantMap()});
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
        // The duplicate is numbered 3 or higher, clear of the standard streams, and closes on
        // exec. It fails, for example, when the process has no descriptors left.
        if (fd < 0) {
            fail(QStringLiteral("the PipeWire connection could not be taken"));
            return;
        }
        // Set before the handler runs, so that a Closed signal from here on is reported through
        // closed and not as a failed start.
        setStarted();
        // The handler becomes the descriptor's owner; with no handler left, the duplicate is
        // closed here or it would stay open.
        if (auto handler = std::exchange(m_handler, nullptr)) {
            handler(fd, streams, QString());
        } else {
            ::close(fd);
        }
    });
}

void PortalScreenCast::fail(const QString& error) {
    // Taken out first, as close would clear it; called last, so that the handler may start again.
    auto handler = std::exchange(m_handler, nullptr);
    close();
    if (handler) {
        handler(-1, {}, error);
    }
}
