#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QDBusConnection;
class QObject;
class UserNotificationCenter;

// One system notification: what the desktop shows, the actions it offers, the
// sender's own user info, and, once the user has acted on it, how.
class UserNotification {
public:
    // How the user acted on a delivered notification.
    enum class ActivationType : int { None = 0, ContentsClicked = 1, ActionButtonClicked = 2, Replied = 3 };
    // One button: the key the desktop reports back and its title.
    using Action = QPair<QString, QString>;

    QString identifier;
    QString title;
    QString subtitle;
    QString informativeText;
    // A sound theme name (freedesktop sound naming), or empty for none.
    QString soundName;
    inline static const QString DefaultSoundName = QStringLiteral("message-new-instant");
    bool hasActionButton = false;
    QString actionButtonTitle;
    bool hasReplyButton = false;
    // The hint shown in the empty reply field.
    QString responsePlaceholder;
    // Further buttons; each reports its key as the activated action.
    QList<Action> additionalActions;
    QVariantMap userInfo;
    // How urgent it is, in the server's levels: a critical one stays until it is acted on.
    enum class Urgency : int { Low = 0, Normal = 1, Critical = 2 };
    Urgency urgency = Urgency::Normal;
    // The kind of event, a freedesktop.org notification category ("im.received",
    // "call.incoming"); empty for none.
    QString category;
    inline static const QString IncomingCallCategory = QStringLiteral("call.incoming");
    // The picture shown with the text, and a local file of it handed to the desktop.
    QImage contentImage;
    QString contentImagePath;

    // Filled by the centre.
    QDateTime deliveryDate;
    bool isPresented = false;
    ActivationType activationType = ActivationType::None;
    // The key of the button pressed (empty for a click on the body).
    QString activatedAction;
    // The typed reply, for a reply.
    QString response;
};

using UserNotificationPtr = std::shared_ptr<UserNotification>;

// The answers a delivering application gives the centre. Every call comes on the
// main thread.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    virtual bool userNotificationCenterShouldPresentNotification(UserNotificationCenter&, const UserNotificationPtr&) {
        return false;
    }
    virtual void userNotificationCenterDidDeliverNotification(UserNotificationCenter&, const UserNotificationPtr&) {}
    virtual void userNotificationCenterDidActivateNotification(UserNotificationCenter&, const UserNotificationPtr&) {}
    virtual void userNotificationCenterDidDismissAlert(UserNotificationCenter&, const UserNotificationPtr&) {}
};

// The desktop's notification server (org.freedesktop.Notifications on the session
// bus) as a notification centre. The server cannot list what it shows, so the
// centre keeps its own record of the notifications it delivered until the server
// reports them closed or the application removes them, with the server's id of
// each one it shows. Where no server runs, a delivery is only recorded; nothing
// fails. A delivery without an identifier is given one; a delivery under a known
// identifier replaces the notification delivered under it.
class UserNotificationCenter {
public:
    inline static const QString ClassName = QStringLiteral("UserNotificationCenter");
    inline static const QString Service = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    inline static const QString Interface = QStringLiteral("org.freedesktop.Notifications");
    // The action key of a click on the notification's body.
    inline static const QString DefaultActionKey = QStringLiteral("default");
    // The action key of an inline reply, where the server offers one.
    inline static const QString InlineReplyActionKey = QStringLiteral("inline-reply");
    // The action key of the one action button.
    inline static const QString ActionButtonKey = QStringLiteral("action");

    explicit UserNotificationCenter(const QDBusConnection& bus);
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // The centre on the session bus, made on first use.
    static std::shared_ptr<UserNotificationCenter> defaultUserNotificationCenter();
    static void setDefaultUserNotificationCenter(std::shared_ptr<UserNotificationCenter> center);

    std::weak_ptr<UserNotificationCenterDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) { m_delegate = std::move(delegate); }
    // The application's name as the server shows it.
    void setApplicationName(const QString& name) { m_applicationName = name; }
    // The application's icon on every notification: an icon name or a "file://" URI.
    void setApplicationIcon(const QString& icon) { m_applicationIcon = icon; }
    QString applicationIcon() const { return m_applicationIcon; }
    // The desktop entry (its name without ".desktop") the server files the
    // notifications under.
    void setDesktopEntry(const QString& entry) { m_desktopEntry = entry; }
    // The sound theme's name of a notification's sound: a name of the theme as it is, a
    // sound file of the program's (an incoming message's) the theme's "message-new-instant",
    // anything else (the default) the theme's "message".
    static QString themeSoundName(const QString& soundName);

    // Records the notification and hands it to the server, unless the delegate
    // declines to present it.
    void deliverNotification(const UserNotificationPtr& notification);
    // Closes it on the server and drops it from the registry; a notification whose
    // id has not come back yet is closed as soon as it does.
    void removeDeliveredNotification(const UserNotificationPtr& notification);
    void removeAllDeliveredNotifications();
    QList<UserNotificationPtr> deliveredNotifications() const;

    // The actions handed to the server, key then label for each.
    static QStringList actionsOf(const UserNotification& notification);

private:
    void askServerCapabilities();
    struct Private;
    std::unique_ptr<Private> d;
    std::weak_ptr<UserNotificationCenterDelegate> m_delegate;
    QString m_applicationName = QStringLiteral("Vornu Lorimel");
    QString m_applicationIcon;
    QString m_desktopEntry;
};
