/*
 * Delays opening and closing a widget, then passes the request to the delegate unless it was
 * discarded or the widget has gone. Requests wait side by side in m_pending, and a new one does
 * not replace an earlier one.
 */
#include "VQX3EngagementBarHoverOpenController.h"

#include "Platform/Foundation/Clock.h"

VQX3EngagementBarHoverOpenController::~VQX3EngagementBarHoverOpenController() {
    for (const auto& pending : std::as_const(m_pending)) {
        pending.timer->cancel();
    }
}

void VQX3EngagementBarHoverOpenController::request(QWidget* widget, bool open) {
    std::weak_ptr<int> alive = m_alive;
    // The callback must recognise its own timer, which exists only after schedule() returns, so
    // the holder is filled afterwards. The weak pointer keeps timer and callback from owning each
    // other.
    auto holder = std::make_shared<std::weak_ptr<ScheduledTimer>>();
    QPointer<QWidget> guard(widget);
    auto timer = Clock::current().schedule(Delay, false, [this, alive, holder, guard, open] {
        if (alive.expired()) {
            return;
        }
        for (int i = 0; i < m_pending.size(); ++i) {
            if (m_pending[i].timer == holder->lock()) {
                // The entry goes before the delegate is called, so the delegate can safely add or
                // discard requests.
                m_pending.removeAt(i);
                break;
            }
        }
        if (!guard || !m_delegate) {
            return;
        }
        if (open) {
            m_delegate->openWidget(guard);
        } else {
            m_delegate->closeWidget(guard);
        }
    });
    *holder = timer;
    m_pending.append({guard, timer});
}

void VQX3EngagementBarHoverOpenController::discardRequestsForWidget(QWidget* widget) {
    // Counting down keeps the remaining indexes valid after a removal.
    for (int i = int(m_pending.size()) - 1; i >= 0; --i) {
        if (m_pending[i].widget == widget) {
            m_pending[i].timer->cancel();
            m_pending.removeAt(i);
        }
    }
}
