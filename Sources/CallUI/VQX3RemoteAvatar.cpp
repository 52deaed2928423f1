#include "VQX3RemoteAvatar.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

void VQX3ShowRemoteAvatar(VQX3ContactsManager& contacts, const QString& remoteAddress, QLabel* avatar, QObject* owner,
                          std::function<void(const QImage&)> keep) {
    QPointer<QLabel> label(avatar);
    QPointer<QObject> alive(owner);
    contacts.resolveContact(
        remoteAddress, 0,
        [label, alive, keep = std::move(keep)](const VQX3ContactPtr& contact, const std::optional<Error>&) {
            if (!contact || contact->avatarImage().isNull()) {
                return;
            }
            if (alive && keep) {
                keep(contact->avatarImage());
            }
            if (label) {
                label->setPixmap(QPixmap::fromImage(contact->avatarImage()));
            }
        });
}

std::shared_ptr<VQX3RemoteAvatarFollow> VQX3FollowRemoteAvatar(VQX3ContactsManager& contacts,
                                                               const QString& remoteAddress,
                                                               std::function<void(const QImage&)> show) {
    auto follow = std::make_shared<VQX3RemoteAvatarFollow>();
    std::weak_ptr<VQX3RemoteAvatarFollow> weakFollow = follow;
    contacts.resolveContact(
        remoteAddress, 0,
        [weakFollow, show = std::move(show)](const VQX3ContactPtr& contact, const std::optional<Error>&) {
            auto held = weakFollow.lock();
            if (!held || !contact) {
                return;
            }
            if (!contact->avatarImage().isNull()) {
                show(contact->avatarImage());
            }
            std::weak_ptr<VQX3Contact> weakContact = contact;
            held->avatarChanges = NotificationCenter::defaultCenter().addObserver(
                VQX3ContactAvatarDidChangeNotification, [weakContact, show](const Notification& notification) {
                    auto current = weakContact.lock();
                    if (current && notification.object.value<VQX3ContactPtr>() == current &&
                        !current->avatarImage().isNull()) {
                        show(current->avatarImage());
                    }
                });
        });
    return follow;
}
