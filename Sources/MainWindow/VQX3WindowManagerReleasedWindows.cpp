#include "VQX3WindowManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches a released window and says once when it has closed (a refused close keeps
// it open). It belongs to the window manager, not to the window, so that dropping the
// window's controller from it is safe.
class ReleasedWindowWatcher : public QObject {
public:
    ReleasedWindowWatcher(QWidget* window, QObject* owner, std::function<void()> closed)
        : QObject(owner), m_window(window), m_closed(std::move(closed)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Close) {
            // Whether the close went through is known once the event is handled.
            QTimer::singleShot(0, this, [this] {
                if (m_window && m_window->isVisible()) {
                    return;
                }
                auto closed = std::move(m_closed);
                deleteLater();
                if (closed) {
                    closed();
                }
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_closed;
};

} // namespace

void VQX3WindowManager::closeVideoCallWindowWithCallId(qint64 callId) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("closeVideoCallWindowWithCallId:"));
    auto controller = m_callIDToVideoCallWindowControllerMap.take(QString::number(callId));
    if (!controller) {
        return;
    }
    QWidget* window = controller->callWindow();
    if (!window || !window->isVisible()) {
        return; // nothing open to keep
    }
    m_releasedVideoCallWindowControllers << controller;
    std::weak_ptr<VQX3P2PVideoCallWindowController> released = controller;
    new ReleasedWindowWatcher(window, m_deferredContext.get(), [this, released] {
        // Destroyed on the next turn, outside the window's own close handling.
        if (auto kept = released.lock()) {
            QTimer::singleShot(0, m_deferredContext.get(),
                               [this, kept] { m_releasedVideoCallWindowControllers.removeAll(kept); });
        }
    });
}
