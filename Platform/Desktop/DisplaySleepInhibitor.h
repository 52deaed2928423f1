#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>

// Keeps the display awake while held: a freedesktop screen-saver inhibit
// (org.freedesktop.ScreenSaver Inhibit / UnInhibit) on the session bus. The calls are
// asynchronous; a release that comes before the inhibit's answer releases the
// cookie as soon as it arrives. Without a session bus nothing is asked and take()
// answers false.
class DisplaySleepInhibitor {
public:
    inline static const QString ServiceName = QStringLiteral("org.freedesktop.ScreenSaver");
    inline static const QString ObjectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    inline static const QString InterfaceName = QStringLiteral("org.freedesktop.ScreenSaver");

    explicit DisplaySleepInhibitor(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~DisplaySleepInhibitor();
    DisplaySleepInhibitor(const DisplaySleepInhibitor&) = delete;
    DisplaySleepInhibitor& operator=(const DisplaySleepInhibitor&) = delete;

    // Asks for the inhibit; true when the request went out (or one is already held).
    bool take(const QString& applicationName, const QString& reason);
    // Gives the inhibit back; true when one was taken (held, still asked for, or
    // refused by the screen saver, which leaves nothing to give back).
    bool release();
    bool isHeld() const;
    // Whether there is a session bus to ask at all.
    bool isAvailable() const { return m_bus.isConnected(); }

    // The desktop's inhibitor; tests install one on their own bus.
    static std::shared_ptr<DisplaySleepInhibitor> current();
    static void setCurrent(std::shared_ptr<DisplaySleepInhibitor> inhibitor);

private:
    struct State;
    QDBusConnection m_bus;
    std::shared_ptr<State> m_state;
};
