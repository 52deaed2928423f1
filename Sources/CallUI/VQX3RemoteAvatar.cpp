#include "VQX3RemoteAvatar.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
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
