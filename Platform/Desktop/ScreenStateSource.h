#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// What happens to the screen and the user's session.
enum class ScreenStateEvent {
    ScreenLocked = 0,
    ScreenUnlocked = 1,
    ScreenSaverStarted = 2,
    ScreenSaverStopped = 3,
    ScreensSlept = 4,
    ScreensWoke = 5,
    SessionBecameActive = 6,
    SessionResignedActive = 7,
};

// Hands screen and session events to its subscribers on the main thread.
class ScreenStateSource {
public:
    using Handler = std::function<void(ScreenStateEvent)>;

    virtual ~ScreenStateSource();

    // Events reach the handler for as long as the returned handle lives.
    [[nodiscard]] std::shared_ptr<void> subscribe(Handler handler);
    // Gives one event to every subscriber, in subscription order.
    void deliver(ScreenStateEvent event);

    // The desktop's source (over D-Bus); tests install their own.
    static std::shared_ptr<ScreenStateSource> current();
    static void setCurrent(std::shared_ptr<ScreenStateSource> source);

private:
    std::vector<std::weak_ptr<Handler>> m_handlers;
};

// The freedesktop screen saver on the session bus (ActiveChanged) and logind on
// the system bus: the own session's Lock and Unlock, its Active property, and
// PrepareForSleep. A bus that is not there is skipped without a word.
class DBusScreenStateSource : public QObject, public ScreenStateSource {
    Q_OBJECT
public:
    DBusScreenStateSource(const QDBusConnection& sessionBus, const QDBusConnection& systemBus);
    ~DBusScreenStateSource() override;

private Q_SLOTS:
    void screenSaverActiveChanged(bool active);
    void sessionLocked();
    void sessionUnlocked();
    void sessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList&);
    void prepareForSleep(bool starting);

private:
    void watchSession(const QString& sessionPath);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
};
