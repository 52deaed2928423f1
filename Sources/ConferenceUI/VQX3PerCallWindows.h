#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

// Windows kept one per call: the first ask for a call makes its controller, later asks
// get the same one, and the call's end closes the window and drops the controller.
template <class Controller>
class VQX3PerCallWindows {
public:
    static std::shared_ptr<Controller> forSession(const std::shared_ptr<VQX3CallSession>& session) {
        if (!session) {
            return nullptr;
        }
        auto existing = controllers().value(session->callId());
        if (!existing) {
            existing = std::make_shared<Controller>(session);
            controllers().insert(session->callId(), existing);
        }
        return existing;
    }

    // Closes the window when its call ends; the controller goes later, since the
    // observer that does this belongs to it.
    static ObserverToken closeWithItsCall(QWidget* window, const std::weak_ptr<VQX3CallSession>& session) {
        const auto held = session.lock();
        const qint64 callId = held ? held->callId() : qint64(-1);
        QPointer<QWidget> guard(window);
        return NotificationCenter::defaultCenter().addObserver(
            VQX3CallDidEndNotification, [guard, callId](const Notification& notification) {
                if (guard && notification.object.toLongLong() == callId) {
                    guard->close();
                    QMetaObject::invokeMethod(
                        qApp, [callId] { controllers().remove(callId); }, Qt::QueuedConnection);
                }
            });
    }

    static QHash<qint64, std::shared_ptr<Controller>>& controllers() {
        static QHash<qint64, std::shared_ptr<Controller>> byCallId;
        return byCallId;
    }
};
