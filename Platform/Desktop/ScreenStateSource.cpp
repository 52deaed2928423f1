/*
 * Turns D-Bus signals about the screen saver, the login session and sleep into ScreenStateEvent
 * values for a list of subscribers. The D-Bus source connects its slots in its constructor, except
 * for the session's own signals, which watchSession() connects once logind has answered with the
 * session's path. Each slot maps its signal to an event and calls deliver(), which runs the
 * handlers still alive. The list holds weak pointers, so a subscription ends when its subscriber
 * drops the handle.
 */
#include "ScreenStateSource.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace {

const QString ScreenStateClassName = QStringLiteral("DBusScreenStateSource");
const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString LoginSession = QStringLiteral("org.freedesktop.login1.Session");
const int LookupTimeoutMs = 5000;

} // namespace

// --- the subscriber list

ScreenStateSource::~ScreenStateSource() = default;

std::shared_ptr<void> ScreenStateSource::subscribe(Handler handler) {
    auto entry = std::make_shared<Handler>(std::move(handler));
    // Entries whose handle was dropped are cleared out here; deliver() just passes over them.
    std::erase_if(m_handlers, [](const std::weak_ptr<Handler>& weak) { return weak.expired(); });
    m_handlers.push_back(entry);
    return entry;
}

void ScreenStateSource::deliver(ScreenStateEvent event) {
    // A copy, because a handler may subscribe during the call and grow the list. A newcomer then
    // hears the next event, and one dropped by an earlier handler is skipped at lock().
    const std::vector<std::weak_ptr<Handler>> handlers = m_handlers;
    for (const std::weak_ptr<Handler>& weak : handlers) {
        if (const std::shared_ptr<Handler> handler = weak.lock()) {
            (*handler)(event);
        }
    }
}

namespace {
SharedSlot<std::shared_ptr<ScreenStateSource>>& installedScreenStateSource() {
    static SharedSlot<std::shared_ptr<ScreenStateSource>> source;
    return source;
}
} // namespace

std::shared_ptr<ScreenStateSource> ScreenStateSource::current() {
    return installedScreenStateSource().made([] {
        return std::make_shared<DBusScreenStateSource>(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    });
}

// Subscriptions stay in the source they were made on; they do not move to the new one.
void ScreenStateSource::setCurrent(std::shared_ptr<ScreenStateSource> source) {
    *installedScreenStateSource() = std::move(source);
}

// --- D-Bus

DBusScreenStateSource::DBusScreenStateSource(const QDBusConnection& sessionBus, const QDBusConnection& systemBus)
    : m_sessionBus(sessionBus), m_systemBus(systemBus) {
    if (m_sessionBus.isConnected()) {
        m_sessionBus.connect(ScreenSaverService, ScreenSaverPath, ScreenSaverService, QStringLiteral("ActiveChanged"),
                             this, SLOT(screenSaverActiveChanged(bool)));
    }
    if (!m_systemBus.isConnected()) {
        return;
    }
    m_systemBus.connect(LoginService, LoginPath, LoginManager, QStringLiteral("PrepareForSleep"), this,
                        SLOT(prepareForSleep(bool)));

    // Our own session: by its id when the environment names one, else by our process.
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage lookup =
        sessionId.isEmpty()
            ? QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager, QStringLiteral("GetSessionByPID"))
            : QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager, QStringLiteral("GetSession"));
    if (sessionId.isEmpty()) {
        // The D-Bus method takes an unsigned 32-bit number, and the argument's type has to match
        // its signature.
        lookup << static_cast<uint>(::getpid());
    } else {
        lookup << sessionId;
    }
    // Asked asynchronously so that construction does not wait for logind. The watcher is a child
    // of this object, so no answer arrives after its destruction.
    auto* watcher = new QDBusPendingCallWatcher(m_systemBus.asyncCall(lookup, LookupTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError()) {
            VQX3Log::debug("[%@] No login session to watch: %@", ScreenStateClassName, reply.error().message());
            return;
        }
        watchSession(reply.value().path());
    });
}

DBusScreenStateSource::~DBusScreenStateSource() = default;

void DBusScreenStateSource::watchSession(const QString& sessionPath) {
    m_systemBus.connect(LoginService, sessionPath, LoginSession, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    m_systemBus.connect(LoginService, sessionPath, LoginSession, QStringLiteral("Unlock"), this,
                        SLOT(sessionUnlocked()));
    // This signal covers every interface of the session object, hence the check of the name in
    // sessionPropertiesChanged().
    m_systemBus.connect(LoginService, sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void DBusScreenStateSource::screenSaverActiveChanged(bool active) {
    deliver(active ? ScreenStateEvent::ScreenSaverStarted : ScreenStateEvent::ScreenSaverStopped);
}

void DBusScreenStateSource::sessionLocked() { deliver(ScreenStateEvent::ScreenLocked); }

void DBusScreenStateSource::sessionUnlocked() { deliver(ScreenStateEvent::ScreenUnlocked); }

// Only properties named in the change produce events. If both are there, the session event is
// delivered before the lock event.
void DBusScreenStateSource::sessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                                     const QStringList&) {
    if (interfaceName != LoginSession) {
        return;
    }
    if (const auto active = changed.constFind(QStringLiteral("Active")); active != changed.constEnd()) {
        deliver(active->toBool() ? ScreenStateEvent::SessionBecameActive : ScreenStateEvent::SessionResignedActive);
    }
    // A lock can be reported both by this property and by the Lock signal; nothing here merges the
    // two, so subscribers have to bear a repeated ScreenLocked.
    if (const auto locked = changed.constFind(QStringLiteral("LockedHint")); locked != changed.constEnd()) {
        deliver(locked->toBool() ? ScreenStateEvent::ScreenLocked : ScreenStateEvent::ScreenUnlocked);
    }
}

// logind sends true before the sleep and false after the wake.
void DBusScreenStateSource::prepareForSleep(bool starting) {
    deliver(starting ? ScreenStateEvent::ScreensSlept : ScreenStateEvent::ScreensWoke);
}
