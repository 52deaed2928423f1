#include "SessionBusName.h"

#include "Platform/Foundation/Dispatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QThread>

namespace {

constexpr int AnswerTimeoutMs = 5000;

} // namespace

void askWhetherSessionBusNameHasOwner(const QString& name, std::function<void(bool running)> answer) {
    if (!answer) {
        return;
    }
    auto* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    if (QThread::currentThread() != app->thread()) {
        dispatchMain([name, answer = std::move(answer)]() mutable {
            askWhetherSessionBusNameHasOwner(name, std::move(answer));
        });
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (name.isEmpty() || !bus.isConnected()) {
        dispatchMain([answer = std::move(answer)] { answer(false); });
        return;
    }
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << name;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, AnswerTimeoutMs), app);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, app,
                     [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<bool> reply = *finished;
                         answer(!reply.isError() && reply.value());
                     });
}
