#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include <QPointer>
#include <QWidget>

#include "Sources/Calls/VQX3CallsSession.h"

#include <memory>

// Windows kept one per call: the first ask for a call makes its controller, later asks
// get the same one, and the call's end closes the window and drops the controller.
template <class Controller>
class VQX3PerCallWindows {
public:
    // The user's call session manager keeps the controller under the call's id, of the
    // given kind.
    static std::shared_ptr<Controller> forSession(VQX3CallsSession& userSession,
                                                  const std::shared_ptr<VQX3CallSession>& session,
                                                  VQX3CallSessionManager::CallWindowKind kind) {
        auto manager = userSession.callSessionManager();
        if (!session || !manager) {
            return nullptr;
        }
        return std::static_pointer_cast<Controller>(manager->callWindowControllerForCallSession(
            kind, session, [session]() -> std::shared_ptr<void> { return std::make_shared<Controller>(session); }));
    }

    // Closes the window when its call ends; the manager drops the controller with the
    // call's session.
    static ObserverToken closeWithItsCall(QWidget* window, const std::weak_ptr<VQX3CallSession>& session) {
        const auto held = session.lock();
        const qint64 callId = held ? held->callId() : qint64(-1);
        QPointer<QWidget> guard(window);
        return NotificationCenter::defaultCenter().addObserver(
            VQX3CallDidEndNotification, [guard, callId](const Notification& notification) {
                if (guard && notification.object.toLongLong() == callId) {
                    guard->close();
                }
            });
    }
};
