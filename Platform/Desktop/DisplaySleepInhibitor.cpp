/*
 * Keeps the display awake by asking the screen saver over D-Bus for an inhibit and handing its
 * cookie back on release. Calls are asynchronous, so take() returns before the answer and
 * release() may overtake it. Both sides therefore share a State through a shared pointer, which
 * the reply handler keeps alive even after the inhibitor is gone. A process-wide instance is
 * created on demand and can be replaced.
 */
#include "DisplaySleepInhibitor.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString InhibitorClassName = QStringLiteral("DisplaySleepInhibitor");
} // namespace

// One request's life: asked, then answered with a cookie, then released. A release
// before the answer marks it so that the answer's cookie is handed straight back.
struct DisplaySleepInhibitor::State {
    // Set from sending the request until it is refused or its cookie is handed back.
    bool requested = false;
    bool releaseWhenAnswered = false;
    // Empty until the answer arrives; release() uses that to choose between releasing now and
    // leaving it to the reply handler.
    std::optional<uint> cookie;
};

DisplaySleepInhibitor::DisplaySleepInhibitor(const QDBusConnection& bus) : m_bus(bus) {}

DisplaySleepInhibitor::~DisplaySleepInhibitor() { release(); }

namespace {
void sendUnInhibit(QDBusConnection bus, uint cookie) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(DisplaySleepInhibitor::ServiceName, DisplaySleepInhibitor::ObjectPath,
                                       DisplaySleepInhibitor::InterfaceName, QStringLiteral("UnInhibit"));
    message << cookie;
    bus.asyncCall(message);
}
} // namespace

// True means a request is out or already held, not that the screen saver agreed; a refusal arrives
// later and makes isHeld() false.
bool DisplaySleepInhibitor::take(const QString& applicationName, const QString& reason) {
    if (m_state && m_state->requested && !m_state->releaseWhenAnswered) {
        return true;
    }
    if (!m_bus.isConnected()) {
        return false;
    }
    // Each request gets its own State, so a late answer to an earlier, released request cannot
    // disturb this one.
    auto state = std::make_shared<State>();
    state->requested = true;
    m_state = state;
    QDBusMessage message =
        QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("Inhibit"));
    message << applicationName << reason;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message));
    // The handler captures a copy of the connection and not this, because the inhibitor may be
    // destroyed before the answer comes.
    QDBusConnection bus = m_bus;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [state, bus](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         QDBusPendingReply<uint> reply = *finished;
                         if (reply.isError()) {
                             VQX3Log::warn("[%@] The screen saver refused the inhibit: %@", InhibitorClassName,
                                           reply.error().message());
                             state->requested = false;
                             return;
                         }
                         // If release() came first and the answer is cookie 7, then 7 is returned
                         // here at once and never stored.
                         if (state->releaseWhenAnswered) {
                             sendUnInhibit(bus, reply.value());
                             state->requested = false;
                             return;
                         }
                         state->cookie = reply.value();
                     });
    return true;
}

bool DisplaySleepInhibitor::release() {
    if (!m_state) {
        return false;
    }
    // Detaching the state first makes a second release() return false, so a cookie is not given
    // back twice.
    auto state = std::exchange(m_state, nullptr);
    if (!state->requested) {
        // Refused by the screen saver: nothing to give back.
        return true;
    }
    if (state->cookie) {
        sendUnInhibit(m_bus, *state->cookie);
        state->requested = false;
    } else {
        state->releaseWhenAnswered = true;
    }
    return true;
}

// Counts an unanswered request as held.
bool DisplaySleepInhibitor::isHeld() const { return m_state && m_state->requested && !m_state->releaseWhenAnswered; }

namespace {
SharedSlot<std::shared_ptr<DisplaySleepInhibitor>>& inhibitorSlot() {
    static SharedSlot<std::shared_ptr<DisplaySleepInhibitor>> slot;
    return slot;
}
} // namespace

std::shared_ptr<DisplaySleepInhibitor> DisplaySleepInhibitor::current() {
    // A reference, so that the new instance is stored in the slot itself and later calls return
    // the same one.
    auto& inhibitor = *inhibitorSlot();
    if (!inhibitor) {
        inhibitor = std::make_shared<DisplaySleepInhibitor>();
    }
    return inhibitor;
}

// The replaced inhibitor releases its request on destruction, once no other owner holds it. After
// a null pointer is set, current() creates a new one.
void DisplaySleepInhibitor::setCurrent(std::shared_ptr<DisplaySleepInhibitor> inhibitor) {
    *inhibitorSlot() = std::move(inhibitor);
}
