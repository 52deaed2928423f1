/*
 * Opens a remote-desktop session through a chain of portal requests, each sent from the answer to
 * the one before: create the session, choose devices, choose a screen, start. A refusal or an
 * error along the way ends in fail, which closes the session and answers the waiting handler. The
 * stream id and position kept from the last answer then turn desktop points into stream positions,
 * and the input methods send their events through notify, which drops them until the session has
 * started.
 */
#include "PortalRemoteDesktop.h"

#include "PortalRequest.h"
#include "PortalScreenCast.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

#include <utility>

PortalRemoteDesktop::PortalRemoteDesktop(QObject* parent) : PortalSession(parent) {}

// Closed here and not left to the base class: close calls the virtual dropStartHandler, and this
// class's override is reached only while the object is still whole.
PortalRemoteDesktop::~PortalRemoteDesktop() { close(); }

// Tells only that the portal service is there or can be started; a portal without the
// remote-desktop interface shows up later, as an error reply to CreateSession.
bool PortalRemoteDesktop::isAvailable(QString* reason) { return Portal::isOnTheBus(reason); }

void PortalRemoteDesktop::start(ReadyHandler ready) {
    // close clears the handler, so the new one is stored after it; one still waiting from an
    // earlier start is dropped without being called.
    close();
    m_readyHandler = std::move(ready);
    auto failed = [this](const QString& error) { fail(error); };
    Portal::request(
        this, Portal::RemoteDesktopInterface, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), Portal::newToken()}},
        [this, failed](uint response, const QVariantMap& results) {
            if (response != 0) {
                fail(Portal::failureText(response));
                return;
            }
            if (!takeSession(results)) {
                fail(QStringLiteral("the desktop portal opened no session"));
                return;
            }
            // The later steps capture this by value, since the locals of this answer are gone when
            // theirs arrive.
            const QVariant session = QVariant::fromValue(QDBusObjectPath(this->session()));
            Portal::request(
                this, Portal::RemoteDesktopInterface, QStringLiteral("SelectDevices"), {session},
                {{QStringLiteral("types"), uint(Keyboard | Pointer)}},
                [this, session, failed](uint response, const QVariantMap&) {
                    if (response != 0) {
                        fail(Portal::failureText(response));
                        return;
                    }
                    // The screen the pointer moves on, so that positions are absolute.
                    Portal::request(
                        this, Portal::ScreenCastInterface, QStringLiteral("SelectSources"), {session},
                        {{QStringLiteral("types"), uint(PortalScreenCast::Monitor)},
                         {QStringLiteral("multiple"), false}},
                        [this, session, failed](uint response, const QVariantMap&) {
                            if (response != 0) {
                                fail(Portal::failureText(response));
                                return;
                            }
                            Portal::request(
                                this, Portal::RemoteDesktopInterface, QStringLiteral("Start"), {session, QString()}, {},
                                [this](uint response, const QVariantMap& results) {
                                    if (response != 0) {
                                        fail(Portal::failureText(response));
                                        return;
                                    }
                                    const auto streams = portalStreamsFromResults(results);
                                    if (streams.isEmpty()) {
                                        fail(QStringLiteral("no screen was chosen to control"));
                                        return;
                                    }
                                    // Only one source was asked for, so the first stream is taken.
                                    // Its id and position are in place before setStarted, as the
                                    // handler may send events at once.
                                    m_stream = streams.first().nodeId;
                                    m_streamPosition = streams.first().position;
                                    setStarted();
                                    if (auto handler = std::exchange(m_readyHandler, nullptr)) {
                                        handler(true, QString());
                                    }
                                },
                                failed);
                        },
                        failed);
                },
                failed);
        },
        failed);
}

void PortalRemoteDesktop::fail(const QString& error) {
    // Taken out before close, which would clear it, and called last, so that the handler may call
    // start again.
    auto handler = std::exchange(m_readyHandler, nullptr);
    close();
    if (handler) {
        handler(false, error);
    }
}

void PortalRemoteDesktop::notify(const QString& method, const QList<QVariant>& arguments) {
    if (!isStarted()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(Portal::Service, Portal::Path, Portal::RemoteDesktopInterface, method);
    QList<QVariant> all{QVariant::fromValue(QDBusObjectPath(session())), QVariantMap()};
    all.append(arguments);
    call.setArguments(all);
    // The events are sent in order on the one connection; none is answered.
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().asyncCall(call);
}

void PortalRemoteDesktop::movePointer(const QPoint& desktopPosition) {
    // With the stream at (1920, 0), the desktop point (2000, 300) becomes (80, 300). The result is
    // not clamped to the screen.
    const QPoint onStream = desktopPosition - m_streamPosition;
    notify(QStringLiteral("NotifyPointerMotionAbsolute"), {m_stream, double(onStream.x()), double(onStream.y())});
}

void PortalRemoteDesktop::button(int code, bool pressed) {
    // The C++ types matter here: the D-Bus signature is built from them, int for the code and uint
    // for the state.
    notify(QStringLiteral("NotifyPointerButton"), {code, uint(pressed ? 1 : 0)});
}

void PortalRemoteDesktop::scroll(int steps) { notify(QStringLiteral("NotifyPointerAxisDiscrete"), {uint(0), steps}); }

void PortalRemoteDesktop::key(quint32 keysym, bool pressed) {
    notify(QStringLiteral("NotifyKeyboardKeysym"), {int(keysym), uint(pressed ? 1 : 0)});
}
