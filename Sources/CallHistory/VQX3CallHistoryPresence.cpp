#include "VQX3CallHistoryPresence.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QPointer>

namespace VQX3CallHistoryPresence {

std::unique_ptr<ObserverToken> showPresenceOfContact(const std::shared_ptr<VQX3Contact>& contact,
                                                     VQX3RoundImageView* badge, QObject* context) {
    if (!badge) {
        return nullptr;
    }
    QPointer<VQX3RoundImageView> guard(badge);
    const auto show = [guard](KXPresenceState state) {
        if (!guard) {
            return;
        }
        // A badge shown again with the picture it has draws nothing anew.
        const QImage image = VQX3Presence::imageForPresenceState(state);
        if (guard->image() != image) {
            guard->setImage(image);
        }
        guard->setVisible(!image.isNull());
    };
    if (!contact) {
        badge->hide();
        return nullptr;
    }
    show(contact->presenceState());
    std::weak_ptr<VQX3Contact> weak = contact;
    return std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3Contact::PresenceLoadedNotification,
        [weak, show](const Notification& notification) {
            auto current = weak.lock();
            if (current && notification.object.value<VQX3ContactPtr>() == current) {
                show(current->presenceState());
            }
        },
        context));
}

std::unique_ptr<ObserverToken> showAvatarOfContact(const std::shared_ptr<VQX3Contact>& contact,
                                                   VQX3RoundImageView* avatar, QObject* context) {
    if (!avatar || !contact) {
        return nullptr;
    }
    if (const QImage image = contact->avatarImage(); avatar->image() != image) {
        avatar->setImage(image);
    }
    QPointer<VQX3RoundImageView> guard(avatar);
    std::weak_ptr<VQX3Contact> weak = contact;
    return std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactAvatarDidChangeNotification,
        [weak, guard](const Notification& notification) {
            auto current = weak.lock();
            if (guard && current && notification.object.value<VQX3ContactPtr>() == current) {
                guard->setImage(current->avatarImage());
            }
        },
        context));
}

} // namespace VQX3CallHistoryPresence
