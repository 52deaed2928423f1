#include "MprisPlayers.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString PlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString PlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// A player that does not answer within this time counts as not there.
const int CallTimeoutMs = 2000;

// Runs work when a pending call finishes, in the context's thread, unless the context
// is gone by then. The watcher is not the context's child: the work may hold the
// last reference to the context's owner, which then goes with the watcher.
void whenFinished(const QDBusPendingCall& pending, QObject* context,
                  std::function<void(const QDBusPendingCall&)> work) {
    auto* watcher = new QDBusPendingCallWatcher(pending);
    watcher->moveToThread(context->thread());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [guard = QPointer<QObject>(context), work = std::move(work)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         if (guard) {
                             work(*call);
                         }
                     });
}

} // namespace

namespace {
SharedSlot<std::shared_ptr<MprisPlayers>>& installedPlayers() {
    static SharedSlot<std::shared_ptr<MprisPlayers>> players;
    return players;
}
} // namespace

std::shared_ptr<MprisPlayers> MprisPlayers::current() {
    return installedPlayers().made([] { return std::make_shared<DBusMprisPlayers>(QDBusConnection::sessionBus()); });
}

void MprisPlayers::setCurrent(std::shared_ptr<MprisPlayers> players) { *installedPlayers() = std::move(players); }

DBusMprisPlayers::DBusMprisPlayers(const QDBusConnection& sessionBus)
    : m_bus(sessionBus), m_context(std::make_unique<QObject>()) {}

DBusMprisPlayers::~DBusMprisPlayers() = default;

MprisPlayers::PlaybackStatus DBusMprisPlayers::statusFromText(const QString& text) {
    if (text == QLatin1String("Playing")) {
        return PlaybackStatus::Playing;
    }
    if (text == QLatin1String("Paused")) {
        return PlaybackStatus::Paused;
    }
    if (text == QLatin1String("Stopped")) {
        return PlaybackStatus::Stopped;
    }
    return PlaybackStatus::Unknown;
}

void DBusMprisPlayers::listPlayers(std::function<void(const QList<Player>&)> done) {
    if (!m_bus.isConnected()) {
        dispatchMain(m_context.get(), [done = std::move(done)] { done({}); });
        return;
    }
    const QDBusMessage listNames =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    whenFinished(m_bus.asyncCall(listNames, CallTimeoutMs), m_context.get(),
                 [this, done = std::move(done)](const QDBusPendingCall& call) {
                     const QDBusPendingReply<QStringList> reply = call;
                     QStringList names;
                     for (const QString& name : reply.isError() ? QStringList() : reply.value()) {
                         if (name.startsWith(PlayerPrefix)) {
                             names << name;
                         }
                     }
                     if (names.isEmpty()) {
                         done({});
                         return;
                     }
                     // Ask every player at once; answer when the last one has answered.
                     struct Gathering {
                         QList<Player> players;
                         qsizetype waiting = 0;
                         std::function<void(const QList<Player>&)> done;
                     };
                     auto gathering = std::make_shared<Gathering>();
                     gathering->waiting = names.size();
                     gathering->done = done;
                     for (const QString& name : names) {
                         gathering->players.append(Player{name, PlaybackStatus::Unknown});
                     }
                     for (qsizetype index = 0; index < names.size(); ++index) {
                         QDBusMessage get = QDBusMessage::createMethodCall(
                             names[index], PlayerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("Get"));
                         get << PlayerInterface << QStringLiteral("PlaybackStatus");
                         whenFinished(m_bus.asyncCall(get, CallTimeoutMs), m_context.get(),
                                      [gathering, index](const QDBusPendingCall& answer) {
                                          const QDBusPendingReply<QDBusVariant> status = answer;
                                          if (!status.isError()) {
                                              gathering->players[index].status =
                                                  statusFromText(status.value().variant().toString());
                                          }
                                          if (--gathering->waiting == 0) {
                                              gathering->done(gathering->players);
                                          }
                                      });
                     }
                 });
}

void DBusMprisPlayers::pause(const QString& busName, std::function<void()> done) {
    call(busName, QStringLiteral("Pause"), std::move(done));
}

void DBusMprisPlayers::play(const QString& busName, std::function<void()> done) {
    call(busName, QStringLiteral("Play"), std::move(done));
}

void DBusMprisPlayers::call(const QString& busName, const QString& method, std::function<void()> done) {
    if (!m_bus.isConnected()) {
        dispatchMain(m_context.get(), [done = std::move(done)] {
            if (done) {
                done();
            }
        });
        return;
    }
    const QDBusMessage message = QDBusMessage::createMethodCall(busName, PlayerPath, PlayerInterface, method);
    whenFinished(m_bus.asyncCall(message, CallTimeoutMs), m_context.get(),
                 [done = std::move(done)](const QDBusPendingCall&) {
                     if (done) {
                         done();
                     }
                 });
}
