#include "UserNotificationCenter.h"

#include "UserNotificationServerSignals.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// The reason the server gives when the user closed the notification.
constexpr uint ClosedByUser = 2;
// A server that does not answer within this time counts as not there.
constexpr int NotifyTimeoutMs = 5000;

SharedSlot<std::shared_ptr<UserNotificationCenter>>& installedCenter() {
    static SharedSlot<std::shared_ptr<UserNotificationCenter>> center;
    return center;
}

} // namespace

struct UserNotificationCenter::Private {
    explicit Private(const QDBusConnection& connection) : bus(connection) {}

    QDBusConnection bus;
    UserNotificationServerSignals serverSignals;
    // Delivered and not yet removed or closed, oldest first, whether or not the
    // server shows them.
    QList<UserNotificationPtr> records;
    // Those the server shows, by its id.
    QHash<uint, UserNotificationPtr> delivered;
    // Handed to the server, id not yet known; true when the application has
    // already removed it.
    QList<QPair<UserNotificationPtr, bool>> pending;
    bool reportedMissingServer = false;
    // Whether the server takes typed replies in the notification ("inline-reply" among
    // its capabilities); asked once, with the first notification.
    bool askedCapabilities = false;
    bool serverRepliesInline = false;

    UserNotificationPtr take(uint id) {
        UserNotificationPtr notification = delivered.take(id);
        records.removeOne(notification);
        return notification;
    }
    quint64 nextIdentifier = 1;
};

UserNotificationCenter::UserNotificationCenter(const QDBusConnection& bus) : d(std::make_unique<Private>(bus)) {
    if (d->bus.isConnected()) {
        d->bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), &d->serverSignals,
                       SLOT(onActionInvoked(uint, QString)));
        d->bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), &d->serverSignals,
                       SLOT(onNotificationClosed(uint, uint)));
        d->bus.connect(Service, Path, Interface, QStringLiteral("NotificationReplied"), &d->serverSignals,
                       SLOT(onNotificationReplied(uint, QString)));
    }
    d->serverSignals.actionInvoked = [this](uint id, const QString& key) {
        const UserNotificationPtr notification = d->delivered.value(id);
        if (!notification) {
            return; // not ours, or already gone
        }
        if (key == InlineReplyActionKey && d->serverRepliesInline) {
            return; // the reply itself follows as its own signal
        }
        // A server that cannot take the text shows the reply as a plain button: it opens
        // what the notification is about, where the reply is written.
        const bool contents = key == DefaultActionKey || key == InlineReplyActionKey;
        notification->activatedAction = contents ? QString() : key;
        notification->activationType = contents ? UserNotification::ActivationType::ContentsClicked
                                                : UserNotification::ActivationType::ActionButtonClicked;
        if (auto delegate = m_delegate.lock()) {
            delegate->userNotificationCenterDidActivateNotification(*this, notification);
        }
    };
    d->serverSignals.notificationReplied = [this](uint id, const QString& text) {
        const UserNotificationPtr notification = d->delivered.value(id);
        if (!notification) {
            return;
        }
        notification->activationType = UserNotification::ActivationType::Replied;
        notification->activatedAction = InlineReplyActionKey;
        notification->response = text;
        if (auto delegate = m_delegate.lock()) {
            delegate->userNotificationCenterDidActivateNotification(*this, notification);
        }
    };
    d->serverSignals.notificationClosed = [this](uint id, uint reason) {
        const UserNotificationPtr notification = d->take(id);
        if (!notification) {
            return;
        }
        notification->isPresented = false;
        if (reason == ClosedByUser) {
            if (auto delegate = m_delegate.lock()) {
                delegate->userNotificationCenterDidDismissAlert(*this, notification);
            }
        }
    };
}

UserNotificationCenter::~UserNotificationCenter() = default;

QStringList UserNotificationCenter::actionsOf(const UserNotification& notification) {
    // Keys alternate with labels, and every action has one: some servers list them all,
    // the body's click ("default") among them. The reply button stands for the action
    // button, as one button.
    QStringList actions{DefaultActionKey, VQX3LocalizedString("UserNotificationCenter.Open", "Open")};
    if (notification.hasReplyButton) {
        actions << InlineReplyActionKey << VQX3LocalizedString("VQX3Common.Reply", "Reply");
    } else if (notification.hasActionButton) {
        actions << ActionButtonKey
                << (notification.actionButtonTitle.isEmpty() ? VQX3LocalizedString("VQX3Common.Show", "Show")
                                                             : notification.actionButtonTitle);
    }
    for (const auto& [key, label] : notification.additionalActions) {
        if (!key.isEmpty() && !label.isEmpty()) {
            actions << key << label;
        }
    }
    return actions;
}

void UserNotificationCenter::askServerCapabilities() {
    if (d->askedCapabilities || !d->bus.isConnected()) {
        return;
    }
    d->askedCapabilities = true;
    auto* watcher = new QDBusPendingCallWatcher(
        d->bus.asyncCall(QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities")),
                         NotifyTimeoutMs),
        &d->serverSignals);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &d->serverSignals, [this](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<QStringList> reply = *finished;
            d->serverRepliesInline = !reply.isError() && reply.value().contains(QStringLiteral("inline-reply"));
        });
}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::defaultUserNotificationCenter() {
    return installedCenter().made(
        [] { return std::make_shared<UserNotificationCenter>(QDBusConnection::sessionBus()); });
}

void UserNotificationCenter::setDefaultUserNotificationCenter(std::shared_ptr<UserNotificationCenter> center) {
    *installedCenter() = std::move(center);
}

void UserNotificationCenter::deliverNotification(const UserNotificationPtr& notification) {
    if (!notification) {
        return;
    }
    if (notification->identifier.isEmpty()) {
        notification->identifier = QStringLiteral("lorimel-notification-%1").arg(d->nextIdentifier++);
    }
    // A delivery under a known identifier replaces the notification delivered under it.
    const auto replaced = std::find_if(d->records.cbegin(), d->records.cend(), [&](const UserNotificationPtr& n) {
        return n != notification && n->identifier == notification->identifier;
    });
    if (replaced != d->records.cend()) {
        removeDeliveredNotification(*replaced);
    }
    if (!d->records.contains(notification)) {
        d->records.append(notification);
    }
    notification->deliveryDate = Clock::current().now();
    auto delegate = m_delegate.lock();
    if (!(delegate && delegate->userNotificationCenterShouldPresentNotification(*this, notification))) {
        VQX3Log::debug("[%@] Notification not presented: %@", ClassName, notification->identifier);
        if (delegate) {
            delegate->userNotificationCenterDidDeliverNotification(*this, notification);
        }
        return;
    }
    if (!d->bus.isConnected()) {
        if (!d->reportedMissingServer) {
            d->reportedMissingServer = true;
            VQX3Log::info("[%@] No session bus; system notifications are not shown.", ClassName);
        }
        delegate->userNotificationCenterDidDeliverNotification(*this, notification);
        return;
    }
    askServerCapabilities();
    const QStringList actions = actionsOf(*notification);
    QVariantMap hints;
    if (!notification->soundName.isEmpty()) {
        hints.insert(QStringLiteral("sound-name"), themeSoundName(notification->soundName));
    }
    if (!m_desktopEntry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    }
    if (notification->urgency != UserNotification::Urgency::Normal) {
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(notification->urgency)));
    }
    if (!notification->category.isEmpty()) {
        hints.insert(QStringLiteral("category"), notification->category);
    }
    if (notification->hasReplyButton && !notification->responsePlaceholder.isEmpty()) {
        hints.insert(QStringLiteral("x-kde-reply-placeholder-text"), notification->responsePlaceholder);
    }
    if (!notification->contentImagePath.isEmpty()) {
        hints.insert(QStringLiteral("image-path"), QUrl::fromLocalFile(notification->contentImagePath).toString());
    }
    const QString body = notification->subtitle.isEmpty()
                             ? notification->informativeText
                             : notification->subtitle + QLatin1Char('\n') + notification->informativeText;
    // Delivered again while the server shows it: the server replaces it in place.
    const uint shownId = d->delivered.key(notification, 0);
    d->delivered.remove(shownId);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call.setArguments(
        {m_applicationName, shownId, m_applicationIcon, notification->title, body, actions, hints, int(-1)});
    d->pending.append({notification, false});
    auto* watcher = new QDBusPendingCallWatcher(d->bus.asyncCall(call, NotifyTimeoutMs), &d->serverSignals);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &d->serverSignals,
        [this, notification](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            bool removed = false;
            for (int i = 0; i < d->pending.size(); ++i) {
                if (d->pending[i].first == notification) {
                    removed = d->pending.takeAt(i).second;
                    break;
                }
            }
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) {
                if (!d->reportedMissingServer) {
                    d->reportedMissingServer = true;
                    VQX3Log::info("[%@] The notification server did not take a notification: %@", ClassName,
                                  reply.error().name());
                }
                return;
            }
            d->reportedMissingServer = false;
            const uint id = reply.value();
            if (removed) {
                d->bus.asyncCall(
                    QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"))
                    << id);
                return;
            }
            notification->isPresented = true;
            d->delivered.insert(id, notification);
            if (auto current = m_delegate.lock()) {
                current->userNotificationCenterDidDeliverNotification(*this, notification);
            }
        });
}

void UserNotificationCenter::removeDeliveredNotification(const UserNotificationPtr& notification) {
    if (!notification) {
        return;
    }
    d->records.removeOne(notification);
    for (auto& entry : d->pending) {
        if (entry.first == notification) {
            entry.second = true;
            return;
        }
    }
    const uint id = d->delivered.key(notification, 0);
    if (id == 0) {
        return;
    }
    d->delivered.remove(id);
    notification->isPresented = false;
    d->bus.asyncCall(QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"))
                     << id);
}

void UserNotificationCenter::removeAllDeliveredNotifications() {
    for (auto& entry : d->pending) {
        entry.second = true;
    }
    const auto delivered = d->records;
    for (const auto& notification : delivered) {
        removeDeliveredNotification(notification);
    }
}

QList<UserNotificationPtr> UserNotificationCenter::deliveredNotifications() const { return d->records; }

QString UserNotificationCenter::themeSoundName(const QString& soundName) {
    static const QStringList themeNames{QStringLiteral("message-new-instant"),
                                        QStringLiteral("message"),
                                        QStringLiteral("message-new-email"),
                                        QStringLiteral("phone-incoming-call"),
                                        QStringLiteral("phone-outgoing-busy"),
                                        QStringLiteral("bell"),
                                        QStringLiteral("complete"),
                                        QStringLiteral("dialog-information"),
                                        QStringLiteral("dialog-warning")};
    if (themeNames.contains(soundName)) {
        return soundName;
    }
    if (soundName.startsWith(QLatin1String("incoming_im"))) {
        return QStringLiteral("message-new-instant");
    }
    return QStringLiteral("message");
}
